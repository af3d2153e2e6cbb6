#pragma once
// OL_SkipStartingMainController: the start of an online race on the fast paths. The local player
// reaches the grid at once ("SYNC_START"), the menu moves to the start stage when the race's start
// moment comes ("START_STAGE"), and the page waits for the race to end ("FINISHED"). "EXIT" asks
// the usual leave-race confirmation; "CONFIRM_LEAVE_RACE" leaves.
//
// It watches the race controller, the race, the race's network manager and the session; each
// notification arrives on the main thread.
#include "genericlib/IObject.h"
#include "flow/controllers/ViewController.h"

class BaseRaceMacroController;

class OL_SkipStartingMainController : public ViewController, public IObject {
 public:
  static const ClassID& StaticClassId();  // "OL_SkipStartingMainController", parent ViewController
  // The session's synchronised confirmation of the grid.
  static constexpr KIV::uint32 kGridSyncKey = 2;
  // Session notifications the page follows (9: a player left).
  static constexpr int kNoteNoRaceSession = 35;

  using ViewController::ViewController;
  ~OL_SkipStartingMainController() override;

  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override;
  void OnAction(const ActionName& name, const KIV::GVariant& argument) override;
  void OnNotify(IObject* source, int code, int value) override;
  // The session tells of players with their id's address (9: a player left).
  void OnNotifyPointer(IObject* source, int code, const void* value) override {
    (void)value;
    OnNotify(source, code, 0);
  }

  bool HasNoRaceSession() const { return m_bNoRaceSession != 0; }
  BaseRaceMacroController* GetObservedRaceController() const { return m_pRaceController; }

 private:
  KIV::uint8 m_bNoRaceSession = 0;
  BaseRaceMacroController* m_pRaceController = nullptr;
};
