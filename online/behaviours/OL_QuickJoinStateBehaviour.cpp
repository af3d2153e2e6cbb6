#include "online/behaviours/OL_QuickJoinStateBehaviour.h"

#include "genericlib/MemoryHelpers.h"
#include "kiv/core/LogContext.h"
#include "online/LoginOnlineAccess.h"
#include "online/OnlineManagerBase.h"
#include "online/OnlineMatchMakerAccess.h"

const ClassID OL_QuickJoinStateBehaviour::s_ClassID("OL_QuickJoinStateBehaviour", &StateBehaviour::s_ClassID);

namespace {
const KIV::LogContext& QuickJoinLog() {
  static const KIV::LogContext log("/GAME/ONLINE/SESSION");
  return log;
}
}  // namespace

StateBehaviour* OL_QuickJoinStateBehaviour::Create() { return MemNew<OL_QuickJoinStateBehaviour>(); }

void OL_QuickJoinStateBehaviour::OnEnter() {
  m_bHandled = false;
  const ONLINE::OnlineManagerBase* manager = ONLINE::GetLoginOnlineManager();
  if (manager == nullptr) return;
  if (ONLINE::IOnlineMatchMakerAccess* matchMaker = manager->GetOnlineMatchMaker())
    matchMaker->SetQuickJoinFlags(true, false);
}

void OL_QuickJoinStateBehaviour::Update() {
  if (m_bHandled) return;
  const ONLINE::OnlineManagerBase* manager = ONLINE::GetLoginOnlineManager();
  if (manager == nullptr) return;
  ONLINE::IOnlineMatchMakerAccess* matchMaker = manager->GetOnlineMatchMaker();
  const char* label = nullptr;
  if (matchMaker == nullptr || matchMaker->GetState() == ONLINE::kMMFailed ||
      matchMaker->GetState() == ONLINE::kMMLeaving)
    label = "BACK_TO_ONLINE_MENU";
  else if (matchMaker->GetSecondQuickJoinFlag())
    label = "BACK_TO_QUICK_MATCH";
  else if (matchMaker->GetState() == ONLINE::kMMInSession || matchMaker->GetState() == ONLINE::kMMInSession2)
    label = manager->GetSession() != nullptr ? "GT_DECS_AF_LOBBY_LOAD" : "BACK_TO_ONLINE_MENU";
  if (label == nullptr) {
    // The quick-match page left once the quick join had found its candidate or was about to make its
    // own session: the match is entered here, so the waiting quick join goes on (again after a
    // candidate that refused the join).
    if (matchMaker->IsQuickJoinWaiting()) {
      QuickJoinLog().Info("quick join: the match-maker waits, given its go-ahead");
      matchMaker->QuickJoinProceed();
    }
    return;
  }
  m_bHandled = true;
  SignalResult(label);
}
