#pragma once
// The identifiers of the local players and the order in which players and riders are listed.
#include "genericlib/CObjectId.h"

namespace GameData {

// "Player0" to "Player3"; the empty-name identifier for any other index.
CObjectId GetPlayerId(int localPlayer);
// Local players 0 and 1 first, by player index; then the riders by their database index.
bool LessByPlayerOrder(const CObjectId& a, const CObjectId& b);

}  // namespace GameData
