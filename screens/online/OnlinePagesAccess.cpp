/*
 * Gives the online pages one way to reach the session, the managers and the matchmaker through an
 * installed access object that may be absent. The yes-or-no queries build on the getters and
 * decide what absence means for each question.
 */
#include "screens/online/OnlinePagesAccess.h"

#include "online/OnlineManagerBase.h"
#include "online/race/CRaceOnline.h"
#include "online/session/OnlineSessionBase.h"

namespace Screens {

namespace {
// Borrowed; it must outlive its installation.
IOnlinePagesAccess* g_pOnlinePagesAccess = nullptr;
}  // namespace

void SetOnlinePagesAccess(IOnlinePagesAccess* access) { g_pOnlinePagesAccess = access; }
IOnlinePagesAccess* GetOnlinePagesAccess() { return g_pOnlinePagesAccess; }

ONLINE::OnlineSessionBase* GetCurrentOnlineSession() {
  return g_pOnlinePagesAccess != nullptr ? g_pOnlinePagesAccess->GetSession() : nullptr;
}

ONLINE::SearchManagerBase* GetOnlineSearchManager() {
  return g_pOnlinePagesAccess != nullptr ? g_pOnlinePagesAccess->GetSearchManager() : nullptr;
}

ONLINE::OnlineManagerBase* GetOnlineManager() {
  return g_pOnlinePagesAccess != nullptr ? g_pOnlinePagesAccess->GetOnlineManager() : nullptr;
}

ONLINE::NetRaceMng* GetRaceNetManager(CAbsRace* race) {
  // An online race answers for itself, even with no access installed. A null race fails the cast
  // and ends as null below.
  if (auto* online = dynamic_cast<CRaceOnline*>(race)) return online->GetNetworkManager();
  return g_pOnlinePagesAccess != nullptr && race != nullptr ? g_pOnlinePagesAccess->GetRaceNetManager(race) : nullptr;
}

bool IsOnlineSessionHost() {
  const ONLINE::OnlineSessionBase* session = GetCurrentOnlineSession();
  return session != nullptr && session->IsHost();
}

bool IsActionableManagerNote(IObject* source, int code) {
  ONLINE::OnlineManagerBase* manager = GetOnlineManager();
  // A null manager is ruled out first, so a null source cannot match it.
  if (manager == nullptr || source != manager || code == ONLINE::OnlineManagerBase::kErrorSession) return false;
  return !manager->HasFirstError() && !manager->GetGeneralError().IsSet();
}

bool IsOnlineMatchMakerIdle() {
  ONLINE::OnlineManagerBase* manager = GetOnlineManager();
  const ONLINE::IOnlineMatchMakerAccess* matchMaker = manager != nullptr ? manager->GetOnlineMatchMaker() : nullptr;
  // Without a matchmaker no search can be running, so this counts as idle; a failed one has
  // likewise finished.
  if (matchMaker == nullptr) return true;
  const KIV::uint32 state = matchMaker->GetState();
  return state == ONLINE::kMMIdle || state == ONLINE::kMMFailed;
}

}  // namespace Screens
