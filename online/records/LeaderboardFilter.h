#pragma once
// ONLINE::LeaderboardFilter: the filter values of a leaderboard page ("Category", "Track"), kept
// sorted by key so the table finders look them up by binary search.
#include "genericlib/CObjectId.h"
#include "kiv/core/MapArray.h"
#include "kiv/core/ObjectId.h"

namespace ONLINE {

using LeaderboardFilter = KIV::MapArray<CObjectId, CObjectId, CObjectIdLess>;

inline constexpr KIV::uint32 kNoLeaderboardTable = 0xFFFFFFFFu;

}  // namespace ONLINE
