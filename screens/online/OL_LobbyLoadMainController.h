#pragma once
// OL_LobbyLoadMainController: the page shown while the player enters a match. It waits for the
// online manager to report the session, then moves on into the lobby (or the spectator page); when
// no match was found or the player backs out, it leaves and goes back once the match-maker is idle.
#include "genericlib/IObject.h"
#include "screens/online/OL_BaseController.h"

class OL_LobbyLoadMainController : public OL_BaseController, public IObject {
 public:
  static const ClassID& StaticClassId();  // "OL_LobbyLoadMainController", parent OL_BaseController
  // The manager's notification that quick match found nothing, and its value.
  static constexpr int kNoteMatchSearch = 5;
  static constexpr int kMatchNotFound = 1;

  explicit OL_LobbyLoadMainController(const ViewControllerCreationArgs& args);
  ~OL_LobbyLoadMainController() override;

  const ClassID& GetClassID() const override { return StaticClassId(); }
  void Update(float frameTime) override;
  // "GO_BACK", "MATCH_NOT_FOUND".
  void OnAction(const ActionName& name, const KIV::GVariant& argument) override;
  void OnNotify(IObject* source, int code, int value) override;

  bool IsLeaving() const { return m_bLeaving != 0; }

 private:
  KIV::uint8 m_bLeaving = 0;
  KIV::uint8 m_bTransitionRaised = 0;
};
