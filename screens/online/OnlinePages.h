#pragma once
// The online menus' page controllers, registered with the controller factory under their class
// names.
#include <cstddef>
#include <string>

class CFSMFactory;

namespace Widgets::Descriptors {
class CPageFactory;
}

namespace KIV {
class LogContext;
}

void RegisterOnlinePageControllers(CFSMFactory* factory);
// The online pages' own views (the friends list) in the page factory, in the game's inheritance
// cycle.
void RegisterOnlineViews(Widgets::Descriptors::CPageFactory* pages);
// The online race HUD's behaviours in the page factory, each creator with its descriptor keys (the
// caller frames the game's inheritance cycle), after the race HUD's own.
void RegisterOnlineHudBehaviours(Widgets::Descriptors::CPageFactory* pages);
// The online state behaviours in the machine factory.
void RegisterOnlineStateBehaviours(CFSMFactory* factory);

// A name another peer or the online service sent (a host's, a player's), as a page shows it: at most
// kMaxShownNameLength characters, cut before a terminating zero, without control characters, and
// with a broken surrogate pair shown as U+FFFD.
inline constexpr size_t kMaxShownNameLength = 32;
std::u16string BoundOnlineName(const std::u16string& name);

// "/UI/ONLINE".
const KIV::LogContext& OnlinePagesLog();
