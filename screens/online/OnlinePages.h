#pragma once
// The online menus' page controllers, registered with the controller factory under their class
// names.
class CFSMFactory;

namespace KIV {
class LogContext;
}

void RegisterOnlinePageControllers(CFSMFactory* factory);

// "/UI/ONLINE".
const KIV::LogContext& OnlinePagesLog();
