/*
 * Polls the match-maker and the online module each frame and sends the menu onward when both are
 * ready for the race.
 */
#include "screens/online/OL_GoingToRaceMainController.h"

#include "modules/ModuleInterfaces.h"
#include "online/OnlineManagerBase.h"
#include "online/session/SessionMatchMakerAccess.h"
#include "screens/common/PageContract.h"
#include "screens/online/OnlinePagesAccess.h"

const ClassID& OL_GoingToRaceMainController::StaticClassId() {
  static const Screens::PageClassId id("OL_GoingToRaceMainController", OL_BaseController::StaticClassId());
  return id;
}

void OL_GoingToRaceMainController::Update(float frameTime) {
  (void)frameTime;
  const IOnlineModule* online = Screens::FindPageModule<IOnlineModule>(GetMacroController());
  ONLINE::OnlineManagerBase* manager = Screens::GetOnlineManager();
  const ONLINE::ISessionMatchMakerAccess* matchMaker = manager != nullptr ? manager->GetMatchMaker() : nullptr;
  // Any of the three may be absent, and the page then simply waits for a later frame.
  if (online == nullptr || matchMaker == nullptr || GetActionSink() == nullptr) return;
  // Both conditions are needed: a match-maker in game while the online module's state is still 0
  // keeps the page waiting.
  if (matchMaker->GetState() != ONLINE::kMMInGame || online->GetState() == 0) return;
  SendAction("PROCEED");
}
