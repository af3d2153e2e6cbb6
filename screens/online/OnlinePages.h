#pragma once
// The online menus' page controllers, registered with the controller factory under their class
// names.
class CFSMFactory;

namespace Widgets::Descriptors {
class CPageFactory;
}

namespace KIV {
class LogContext;
}

void RegisterOnlinePageControllers(CFSMFactory* factory);
// The online race HUD's behaviours in the page factory, each creator with its descriptor keys (the
// caller frames the game's inheritance cycle), after the race HUD's own.
void RegisterOnlineHudBehaviours(Widgets::Descriptors::CPageFactory* pages);
// The online state behaviours in the machine factory.
void RegisterOnlineStateBehaviours(CFSMFactory* factory);

// "/UI/ONLINE".
const KIV::LogContext& OnlinePagesLog();
