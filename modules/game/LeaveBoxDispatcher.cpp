#include "modules/game/LeaveBoxDispatcher.h"

#include "gamelib/AbsRace/AbsRace.h"
#include "kiv/core/LogContext.h"

const ClassID LeaveBoxDispatcher::s_ClassID("LeaveBoxDispatcher", &ILeaveBoxDispatcher::s_ClassID);

namespace {

const KIV::LogContext& LeaveBoxLog() {
  static const KIV::LogContext log("/GAME/MODULES/LEAVE_BOX");
  return log;
}

}  // namespace

LeaveBoxDispatcher::~LeaveBoxDispatcher() { Unsubscribe(); }

bool LeaveBoxDispatcher::TakeLeaveRequest() {
  if (!m_bEnabled || !m_bRequested) return false;
  m_bRequested = false;
  return true;
}

void LeaveBoxDispatcher::Subscribe() {
  CAbsRace* race = GetCurrentRace();
  if (race == m_pRace) return;
  Unsubscribe();
  m_pRace = race;
  if (m_pRace != nullptr) m_pRace->AddObserver(this);
}

void LeaveBoxDispatcher::Unsubscribe() {
  // A race already gone took its observer list with it.
  if (m_pRace != nullptr && GetCurrentRace() == m_pRace) m_pRace->RemoveObserver(this);
  m_pRace = nullptr;
}

void LeaveBoxDispatcher::OnNotify(IObject* source, int code, int argument) {
  (void)argument;
  if (m_pRace == nullptr || source != static_cast<IObject*>(m_pRace) || code != kTimeOutInBoxMessage) return;
  m_bRequested = true;
  LeaveBoxLog().Info("the session's time ran out in the box: the player is to leave it");
}
