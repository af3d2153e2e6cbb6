/*
 * Looks up the shared registry's table that translates match description keys.
 */
#include "gamedata/online/GameToPlatform.h"

NamedXmlDataRegistry::Element& GetGameToPlatformMap() {
  return NamedXmlDataRegistry::GetInstance().Get("game_to_platform");
}
