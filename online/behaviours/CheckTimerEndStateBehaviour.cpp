/*
 * Watches one application clock from state entry and signals a transition when its remaining time
 * is zero. OnEnter resolves the descriptor's clock name, and Update polls until it has reported
 * once.
 */
#include "online/behaviours/CheckTimerEndStateBehaviour.h"

#include "app/ZL_App.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/events/TimerClockBase.h"
#include "kiv/core/LogContext.h"
#include "online/OnlineRaceMacroController.h"

const ClassID CheckTimerEndStateBehaviour::s_ClassID("CheckTimerEndStateBehaviour", &StateBehaviour::s_ClassID);

StateBehaviour* CheckTimerEndStateBehaviour::Create() { return MemNew<CheckTimerEndStateBehaviour>(); }

namespace {

const KIV::LogContext& TimerEndLog() {
  static const KIV::LogContext log("/GAME/ONLINE");
  return log;
}

TimerClockBase* FindApplicationClock(const CObjectId& id) {
  CZL_App* app = CZL_App::GetApp();
  return app != nullptr ? app->GetClocks().Find(id) : nullptr;
}

}  // namespace

void CheckTimerEndStateBehaviour::OnEnter() {
  // Cleared on each entry, so the behaviour can report again when its state is re-entered.
  m_bDone = false;
  const char* name = nullptr;
  m_TimerId = GetDescriptorValue("TimerId", &name) ? CObjectId(name) : CObjectId();
  m_bFound = FindApplicationClock(m_TimerId) != nullptr;
  if (!m_bFound) {
    TimerEndLog().Warning("timer end check: no application clock \"%s\", the state waits", name != nullptr ? name : "");
  }
}

void CheckTimerEndStateBehaviour::Update() {
  // A clock missing on entry is not searched for again until the next entry.
  if (!m_bFound || m_bDone) return;
  const TimerClockBase* clock = FindApplicationClock(m_TimerId);
  // None of these cases sets the done flag, so the check repeats at the next update.
  if (clock == nullptr || clock->GetRemaining() != 0 || OnlineRaceMacroController::IsOnlineRaceAborted()) return;
  const char* transition = nullptr;
  if (GetDescriptorValue("Transition", &transition))
    SignalResult(transition);
  else
    TimerEndLog().Warning("timer end check: the clock ran out but the state names no \"Transition\"");
  // Set even without a transition name, so the warning is logged once and not at every update.
  m_bDone = true;
}
