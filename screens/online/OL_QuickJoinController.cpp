/*
 * Turns "GO_BACK" into a cancellation in two stages that share m_bCancelling. OnAction starts the
 * leaving or cancelling and raises the flag; Update then polls the match-maker and sends
 * "BACK_TO_ONLINE_MENU" when it has stopped. While the flag is down, Update does nothing.
 */
#include "screens/online/OL_QuickJoinController.h"

#include "kiv/core/LogContext.h"
#include "online/OnlineManagerBase.h"
#include "online/OnlineMatchMakerAccess.h"
#include "screens/common/PageContract.h"
#include "screens/online/OnlinePages.h"
#include "screens/online/OnlinePagesAccess.h"

const ClassID& OL_QuickJoinController::StaticClassId() {
  static const Screens::PageClassId id("OL_QuickJoinController", OL_BaseController::StaticClassId());
  return id;
}

OL_QuickJoinController::~OL_QuickJoinController() = default;

void OL_QuickJoinController::OnAction(const ActionName& name, const KIV::GVariant& argument) {
  (void)argument;
  if (!name.Equals("GO_BACK")) return;
  ONLINE::OnlineManagerBase* manager = Screens::GetOnlineManager();
  if (manager == nullptr) return;
  // An existing session takes precedence: it is left, and CancelQuickJoin is called only when
  // there is none.
  if (manager->GetSession() != nullptr) {
    OnlinePagesLog().Info("quick match: given up, the session is left");
    manager->Leave();
  } else if (ONLINE::IOnlineMatchMakerAccess* matchMaker = manager->GetOnlineMatchMaker()) {
    OnlinePagesLog().Info("quick match: given up, the match-making is cancelled");
    matchMaker->CancelQuickJoin();
  }
  m_bCancelling = 1;
}

void OL_QuickJoinController::Update(float frameTime) {
  (void)frameTime;
  if (m_bCancelling == 0) return;
  ONLINE::OnlineManagerBase* manager = Screens::GetOnlineManager();
  ONLINE::IOnlineMatchMakerAccess* matchMaker = manager != nullptr ? manager->GetOnlineMatchMaker() : nullptr;
  if (matchMaker == nullptr) return;
  const KIV::uint32 state = matchMaker->GetState();
  // A failed match-maker counts as stopped too; waiting for idle alone would hold the page after a
  // failure.
  if (state != ONLINE::kMMIdle && state != ONLINE::kMMFailed) return;
  // Lowered before the action is sent, so one cancellation leads back to the menu once.
  m_bCancelling = 0;
  OnlinePagesLog().Info("quick match: the match-maker has stopped (state %u), back to the online menu",
                        static_cast<unsigned>(state));
  if (GetActionSink() != nullptr) SendAction("BACK_TO_ONLINE_MENU");
}
