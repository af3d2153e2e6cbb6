#pragma once
// Shared pieces of the game-data tests.
#include <string>

#include "gamelib/race/ParticipantId.h"

namespace gamedatatest {

// A participant made from the name "R<i>".
inline ParticipantId Rider(int i) { return ParticipantId(CObjectId(("R" + std::to_string(i)).c_str())); }

}  // namespace gamedatatest
