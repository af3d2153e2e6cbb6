#include "screens/online/OnlinePages.h"

#include "kiv/core/LogContext.h"
#include "screens/common/PageContract.h"
#include "screens/online/OL_BaseController.h"
#include "screens/online/OL_LoginMainController.h"
#include "screens/online/OL_MainPageController.h"
#include "screens/online/OL_SearchSessionMainController.h"
#include "screens/online/OL_SkipLobbyMainController.h"
#include "screens/online/OL_SkipMenuMainController.h"
#include "screens/online/OL_SkipStartingMainController.h"

const KIV::LogContext& OnlinePagesLog() {
  static const KIV::LogContext log("/UI/ONLINE");
  return log;
}

void RegisterOnlinePageControllers(CFSMFactory* factory) {
  if (factory == nullptr) return;
  Screens::RegisterPage<OL_BaseController>(factory);
  OnlinePagesLog().Info("online page controllers registered: OL_BaseController");
  Screens::RegisterPage<OL_MainPageController>(factory);
  Screens::RegisterPage<OL_LoginMainController>(factory);
  Screens::RegisterPage<OL_SkipMenuMainController>(factory);
  Screens::RegisterPage<OL_SearchSessionMainController>(factory);
  Screens::RegisterPage<OL_SkipLobbyMainController>(factory);
  Screens::RegisterPage<OL_SkipStartingMainController>(factory);
  OnlinePagesLog().Info(
      "online page controllers registered: OL_MainPageController, OL_LoginMainController, OL_SkipMenuMainController, "
      "OL_SearchSessionMainController, OL_SkipLobbyMainController, OL_SkipStartingMainController");
}
