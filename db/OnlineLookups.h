#pragma once
// The database's online lookups: the online configuration, the match-parameter configurations with
// their lobby modes and options, and the sprint-season leaderboard binding. Each answers null or 0
// without a database or for an unknown key.
#include "genericlib/CObjectId.h"
#include "kiv/core/Types.h"

namespace DB {

class OnlineConfig;
struct NamedDescribed;
struct OLLeaderboardBinding;
struct OLMatchParamsConfig;
struct OLMatchParamsConfigOption;

OnlineConfig* GetOnlineConfig();

const OLMatchParamsConfig* FindOLMatchParamsConfig(const CObjectId& key);
// The lobby-mode record of the configuration's lobby-mode entry at the index.
const NamedDescribed* GetOLMatchParamsConfigLobbyModeAt(const CObjectId& configKey, KIV::uint32 index);
// The number of lobby-mode entries of the configuration.
int GetOLMatchParamsConfigItemCount(const CObjectId& configKey);
// The options of the configuration's entry for the lobby mode; nothing for "InvalidLobbyMode".
const OLMatchParamsConfigOption* GetMatchParamsOption(const CObjectId& configKey, const CObjectId& lobbyModeKey,
                                                      KIV::uint32 index);
int GetMatchParamsOptionCount(const CObjectId& configKey, const CObjectId& lobbyModeKey);

// The leaderboard binding keyed "Sprint_Season".
const OLLeaderboardBinding* FindSprintSeasonLeaderboardBinding();

}  // namespace DB
