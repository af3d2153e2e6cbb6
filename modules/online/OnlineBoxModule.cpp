/*
 * Runs the pre-race box countdown on a clock lent to the session's clock module, and turns its
 * expiry into the event that empties the box. The clock fires its own registry event, to which the
 * handler here is subscribed, and that leads to OnClockExpired.
 */
#include "modules/online/OnlineBoxModule.h"

#include "kiv/core/LogContext.h"
#include "online/LoginOnlineAccess.h"
#include "online/OnlineManagerBase.h"
#include "online/session/OnlineSessionBase.h"
#include "online/session/TimerClockModule.h"

const ClassID OnlineBoxModule::s_ClassID("OnlineBoxModule", &IOnlineBoxModule::s_ClassID);

namespace {

const KIV::LogContext& BoxLog() {
  static const KIV::LogContext log("/GAME/MODULES/ONLINE_BOX");
  return log;
}

}  // namespace

OnlineBoxModule::OnlineBoxModule() : m_Clock(CObjectId(kClockName), kClockEvent) {
  m_ClockHandler.Subscribe(kClockEvent);
  m_ClockHandler.Bind(this, &OnlineBoxModule::OnClockExpired);
  // The session gets the address of a member, so the clock must be taken out again before this
  // object dies; the destructor does it first.
  if (ONLINE::ITimerClockModule* clocks = SessionClocks()) clocks->AddSyncClock(&m_Clock);
}

OnlineBoxModule::~OnlineBoxModule() {
  StopPreRaceTimer();
  m_ClockHandler.Leave();
  if (m_pForceLeaveEvent != nullptr) {
    if (EventRegistry* registry = EventRegistry::GetInstance()) registry->ReleaseNode(m_pForceLeaveEvent);
    m_pForceLeaveEvent = nullptr;
  }
}

// Looked up on each call, since the session can change or end; null when the manager, the session
// or its clock module is absent.
ONLINE::ITimerClockModule* OnlineBoxModule::SessionClocks() {
  ONLINE::OnlineManagerBase* manager = ONLINE::GetLoginOnlineManager();
  ONLINE::OnlineSessionBase* session = manager != nullptr ? manager->GetSession() : nullptr;
  return session != nullptr ? session->Find<ONLINE::ITimerClockModule>() : nullptr;
}

void OnlineBoxModule::StartPreRaceTimer() {
  m_Clock.SetDuration(kBoxTimeMs);
  if (SessionClocks() == nullptr) return;
  m_Clock.Start();
  BoxLog().Info("pre-race box timer started: %u ms", kBoxTimeMs);
}

void OnlineBoxModule::StopPreRaceTimer() {
  if (ONLINE::ITimerClockModule* clocks = SessionClocks()) clocks->RemoveSyncClock(&m_Clock);
}

void OnlineBoxModule::OnClockExpired() {
  EventRegistry* registry = EventRegistry::GetInstance();
  if (registry == nullptr) return;
  // Acquired at the first expiry and kept for later ones; the destructor releases it.
  if (m_pForceLeaveEvent == nullptr) m_pForceLeaveEvent = registry->AcquireNode(kForceLeaveEvent, 0, false);
  if (m_pForceLeaveEvent == nullptr) return;
  BoxLog().Info("pre-race box time over: every rider leaves the box");
  m_pForceLeaveEvent->Fire(nullptr, nullptr);
}
