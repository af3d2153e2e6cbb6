#include "screens/online/OnlinePages.h"

#include "kiv/core/LogContext.h"
#include "screens/common/PageContract.h"
#include "screens/online/OL_BaseController.h"

const KIV::LogContext& OnlinePagesLog() {
  static const KIV::LogContext log("/UI/ONLINE");
  return log;
}

void RegisterOnlinePageControllers(CFSMFactory* factory) {
  if (factory == nullptr) return;
  Screens::RegisterPage<OL_BaseController>(factory);
  OnlinePagesLog().Info("online page controllers registered: OL_BaseController");
}
