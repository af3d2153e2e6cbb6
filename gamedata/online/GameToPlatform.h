#pragma once
// The names under which the online service knows the keys of a match description.
#include "gamelibs/data/NamedXmlDataRegistry.h"

// The "game_to_platform" table of the named XML data (an empty table when no file gave one).
NamedXmlDataRegistry::Element& GetGameToPlatformMap();
