/*
 * Leaving is spread over three hooks. Entry sets the leaving flags, attaches the delegate to the
 * session and asks the manager to leave. Updates wait as long as the delegate listens and a
 * session exists, then choose the label; exit detaches the delegate and clears the manager's flag.
 */
#include "modules/states/OnlineLeaveMatchState.h"

#include "gamelib/AbsRace/AbsRace.h"
#include "kiv/core/LogContext.h"
#include "online/CZL_OnlineManager.h"
#include "online/LoginOnlineAccess.h"
#include "online/OnlineManagerBase.h"
#include "online/session/OnlineSessionBase.h"

const ClassID OnlineLeaveMatchState::s_ClassID("OnlineLeaveMatchState", &DefaultState::s_ClassID);

namespace {

const KIV::LogContext& LeaveLog() {
  static const KIV::LogContext log("/GAME/ONLINE/SESSION");
  return log;
}

// The leaving flag and the fatal-error latch belong to the game's manager only.
ONLINE::CZL_OnlineManager* GameManager(ONLINE::OnlineManagerBase* manager) {
  return dynamic_cast<ONLINE::CZL_OnlineManager*>(manager);
}

}  // namespace

void OnlineLeaveMatchState::SessionListenerDelegate::Start(ONLINE::OnlineSessionBase* session) {
  // Dropping the earlier session first keeps the delegate on one session at a time when the state
  // is entered again.
  Stop();
  if (session == nullptr) return;
  session->AddObserver(this);
  m_pSession = session;
  m_bListening = true;
}

OnlineLeaveMatchState::SessionListenerDelegate::~SessionListenerDelegate() { Stop(); }

void OnlineLeaveMatchState::SessionListenerDelegate::Stop() {
  const ONLINE::OnlineManagerBase* manager = ONLINE::GetLoginOnlineManager();
  // The delegate does not own the session, so its pointer is only compared until the manager
  // proves to hold that same session; following it earlier could reach a destroyed object.
  if (m_pSession != nullptr && manager != nullptr && manager->GetSession() == m_pSession) {
    m_pSession->RemoveObserver(this);
  }
  m_pSession = nullptr;
  m_bListening = false;
}

void OnlineLeaveMatchState::SessionListenerDelegate::OnNotify(IObject* source, int code, int /*argument*/) {
  // The null test matters: a stopped delegate has a null session, which a null source would match,
  // and the call below would go through it.
  if (code != kSessionClosed || source == nullptr || source != static_cast<IObject*>(m_pSession)) return;
  m_pSession->RemoveObserver(this);
  m_pSession = nullptr;
  m_bListening = false;
}

void OnlineLeaveMatchState::OnEnterHook() {
  ONLINE::OnlineManagerBase* manager = ONLINE::GetLoginOnlineManager();
  if (ONLINE::CZL_OnlineManager* game = GameManager(manager)) game->SetLeaving(true);
  if (CAbsRace* race = GetCurrentRace()) race->SetPlayerLeaving(true);
  ONLINE::OnlineSessionBase* session = manager != nullptr ? manager->GetSession() : nullptr;
  if (session == nullptr) {
    // With the delegate stopped, the next update does not wait.
    m_Delegate.Stop();
    return;
  }
  // Listening first: the leave may close the session at once.
  m_Delegate.Start(session);
  LeaveLog().Info("%s: the session is left", GetName());
  manager->Leave();
}

void OnlineLeaveMatchState::OnUpdateHook() {
  ONLINE::OnlineManagerBase* manager = ONLINE::GetLoginOnlineManager();
  const bool hasSession = manager != nullptr && manager->GetSession() != nullptr;
  if (m_Delegate.IsListening() && hasSession) return;
  // The session was dropped without a word: nothing to hear from any more.
  m_Delegate.Stop();
  if (!m_bOnlineMenuMode) {
    RaiseLabel("PROCEED");
    return;
  }
  const ONLINE::CZL_OnlineManager* game = GameManager(manager);
  // No label is raised while the fatal error is latched; later updates come back to this test.
  if (game != nullptr && game->IsFatalLatched()) return;
  switch (manager != nullptr ? manager->GetEntryKind() : ONLINE::OnlineManagerBase::kEntryNone) {
    case ONLINE::OnlineManagerBase::kEntryCreated: RaiseLabel("LEAVE_LOBBY_HOST"); break;
    case 3:
    case ONLINE::OnlineManagerBase::kEntryQuickMatch: RaiseLabel("LEAVE_LOBBY_CLIENT_QUICK"); break;
    case ONLINE::OnlineManagerBase::kEntryFriends: RaiseLabel("LEAVE_LOBBY_CLIENT_FRIENDS"); break;
    default: RaiseLabel("LEAVE_LOBBY_CLIENT"); break;
  }
}

void OnlineLeaveMatchState::OnExitHook() {
  m_Delegate.Stop();
  // The flag is cleared on exit, not when the label is raised, so it covers the whole stay in the
  // state.
  if (ONLINE::CZL_OnlineManager* game = GameManager(ONLINE::GetLoginOnlineManager())) game->SetLeaving(false);
}
