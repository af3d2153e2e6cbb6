#pragma once
// The race HUD's behaviour classes in the page factory: each creator and its descriptor keys, for
// the game's own inheritance cycle (the caller frames it).
namespace Widgets::Descriptors {
class CPageFactory;
}

namespace Widgets::Hud {
void RegisterHudBehaviours(Descriptors::CPageFactory* pages);
}
