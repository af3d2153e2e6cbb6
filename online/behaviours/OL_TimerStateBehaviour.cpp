/*
 * Runs a fixed-length local clock while the state is active, listed with the session's clock
 * module when there is one. OnEnter lists and starts the clock, and the constructor binds the
 * handler for the clock's event. The module is given a pointer to a member, so OnExit or the
 * destructor must take the clock off the list before this object goes.
 */
#include "online/behaviours/OL_TimerStateBehaviour.h"

#include "genericlib/MemoryHelpers.h"
#include "online/LoginOnlineAccess.h"
#include "online/OnlineManagerBase.h"
#include "online/session/OnlineSessionBase.h"
#include "online/session/TimerClockModule.h"

const ClassID OL_TimerStateBehaviour::s_ClassID("OL_TimerStateBehaviour", &StateBehaviour::s_ClassID);

StateBehaviour* OL_TimerStateBehaviour::Create() { return MemNew<OL_TimerStateBehaviour>(); }

static ONLINE::ITimerClockModule* SessionClocks() {
  ONLINE::OnlineManagerBase* manager = ONLINE::GetLoginOnlineManager();
  ONLINE::OnlineSessionBase* session = manager != nullptr ? manager->GetSession() : nullptr;
  return session != nullptr ? session->Find<ONLINE::ITimerClockModule>() : nullptr;
}

OL_TimerStateBehaviour::OL_TimerStateBehaviour() : m_Clock(CObjectId("OL_TimerStateBehaviour"), kClockEvent) {
  m_ClockHandler.Subscribe(kClockEvent);
  m_ClockHandler.Bind(this, &OL_TimerStateBehaviour::OnClockFinished);
}

OL_TimerStateBehaviour::~OL_TimerStateBehaviour() {
  RemoveClock();
  m_ClockHandler.Leave();
}

void OL_TimerStateBehaviour::OnEnter() {
  m_Clock.SetDuration(kTimeoutMs);
  if (ONLINE::ITimerClockModule* clocks = SessionClocks()) {
    clocks->AddLocalClock(&m_Clock);
    m_bListed = true;
  }
  // The clock is started even when no session was there to list it.
  m_Clock.Start();
  m_bEntered = true;
  m_bTimedOut = false;
}

void OL_TimerStateBehaviour::OnExit() {
  m_bEntered = false;
  RemoveClock();
}

// The session (and its clock module) may have gone first.
void OL_TimerStateBehaviour::RemoveClock() {
  // Makes removal happen once per listing: after OnExit the destructor's call ends here.
  if (!m_bListed) return;
  m_bListed = false;
  if (ONLINE::ITimerClockModule* clocks = SessionClocks()) clocks->RemoveLocalClock(&m_Clock);
}
