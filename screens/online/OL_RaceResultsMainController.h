#pragma once
// OL_RaceResultsMainController: the root of the results screen after an online race. Once the race
// has closed it waits until the player's statistics are saved online, then lets the player go on
// and goes on by itself 20 seconds later; after an online error it goes on at once, as soon as the
// error's dialog has been shown.
#include "genericlib/IObject.h"
#include "genericlib/events/SynchronizableTimerClock.h"
#include "screens/online/OL_BaseController.h"

class BaseRaceMacroController;
class OnlineRaceMacroController;

class OL_RaceResultsMainController : public OL_BaseController, public IObject {
 public:
  static const ClassID& StaticClassId();  // "OL_RaceResultsMainController", parent OL_BaseController
  static constexpr const char* kDataView = "OL_ResultsDataView";
  static constexpr KIV::uint32 kInitialMs = 15000;
  static constexpr KIV::uint32 kCountdownMs = 20000;

  explicit OL_RaceResultsMainController(const ViewControllerCreationArgs& args);
  ~OL_RaceResultsMainController() override;

  const ClassID& GetClassID() const override { return StaticClassId(); }
  void OnEnter() override;
  void OnExit() override;
  void OnAction(const ActionName& name, const KIV::GVariant& argument) override;
  void Update(float elapsed) override;
  void OnNotify(IObject* source, int code, int value) override;
  void OnNotifyPointer(IObject* source, int code, const void* value) override {
    (void)value;
    OnNotify(source, code, 0);
  }

  bool IsReady() const { return m_bReady; }
  bool IsWaiting() const { return m_bPleaseWait; }
  // The countdown; the session's clock list advances it once it runs.
  SynchronizableTimerClock& GetClock() { return m_Clock; }

 private:
  void SetPleaseWait();
  void BecomeReady();
  bool InError() const;
  bool ErrorSeen() const;

  BaseRaceMacroController* m_pRace = nullptr;
  OnlineRaceMacroController* m_pOnlineRace = nullptr;
  SynchronizableTimerClock m_Clock;
  bool m_bClockListed = false;
  bool m_bDone = false;
  bool m_bPleaseWait = false;
  bool m_bReady = false;
  bool m_bProceedSent = false;
  bool m_bProceedPending = false;
  bool m_bNotePending = false;
};
