#pragma once
// OL_TimerStateBehaviour: its state times out ("ONTIMEOUT") 15 s after entry. The clock advances as
// a local clock of the session's clock module, so without a session it never runs out.
#include "flow/states/StateBehaviour.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "genericlib/events/SynchronizableTimerClock.h"

class OL_TimerStateBehaviour : public StateBehaviour {
 public:
  static const ClassID s_ClassID;  // "OL_TimerStateBehaviour", parent StateBehaviour
  static constexpr const char* kClockEvent = "TimerClock/BhTimerFinished";
  static constexpr KIV::uint32 kTimeoutMs = 15000;

  OL_TimerStateBehaviour();
  ~OL_TimerStateBehaviour() override;

  const ClassID& GetClassID() const override { return s_ClassID; }
  void OnEnter() override;
  void OnExit() override;
  void Update() override {}

  SynchronizableTimerClock& GetClock() { return m_Clock; }
  bool IsClockListed() const { return m_bListed; }

  static StateBehaviour* Create();

 private:
  // Every timer behaviour's clock raises the same event: only the behaviour whose own clock ran out
  // (expiring stops it) while its state is entered times out, once.
  void OnClockFinished() {
    if (!m_bEntered || m_bTimedOut || m_Clock.IsRunning()) return;
    m_bTimedOut = true;
    SignalResult("ONTIMEOUT");
  }
  void RemoveClock();

  SynchronizableTimerClock m_Clock;
  RegistryMethodHandler<OL_TimerStateBehaviour, void> m_ClockHandler;
  bool m_bListed = false;
  bool m_bEntered = false;
  bool m_bTimedOut = false;
};
