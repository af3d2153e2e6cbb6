#pragma once
// The questions that span several tables of the game database: rosters of game modes and
// categories, riders by performance, graphic entities, presets by number, career rewards and
// experience levels. Nothing changes the database; absent records give null, keys the null
// identifier and numbers 0.
#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"

namespace TextLib {
class TextEntry;
}

namespace DB {

struct AiDifficulty;
struct AutoBrakesPreset;
struct Category;
struct CareerEvent;
struct Championship;
struct GameEntityVehicle;
struct GameMode;
struct PlayerTitleToReputation;
class IRoster;

// The roster of the first game-mode category record, in global order, naming both keys.
IRoster* FindRosterOfGameModeCategory(const CObjectId& gameModeKey, const CObjectId& categoryKey);
// The roster of "Official_Championship" for the category.
IRoster* FindDefaultModeCategoryRoster(const CObjectId& categoryKey);
// Clears out, then the category of each game-mode category record of the mode, in global order.
void GetCategoriesOfGameMode(const CObjectId& gameModeKey, KIV::CGrowableArray<CObjectId>& out);
// The first category whose key folded to 32 bits (low word XOR high word) is the number.
const Category* FindCategoryByNumber(KIV::uint32 number);
const Championship* GetChampionshipAt(KIV::uint32 index);
int GetChampionshipCount();

const AiDifficulty* FindAiDifficultyByNumber(KIV::uint32 number);
// The text of the first difficulty of the value; "EMPTY_STRING", row 0, when none has it.
const TextLib::TextEntry& FindAiDifficultySettings(KIV::int32 value);
const AutoBrakesPreset* GetAutoBrakesPresetAt(KIV::uint32 index);
int GetAutoBrakesPresetCount();
// Every kind races the quick-race mode.
const GameMode* FindGameModeForKind(KIV::int32 kind);

const CObjectId& GetPilotGameEntity(const CObjectId& riderKey);
// "NO_TEAM" without a record of its own uses "GFX_Tarvex_No_Team".
const CObjectId& GetTeamGameEntity(const CObjectId& teamKey);
const GameEntityVehicle* GetGameEntityVehicleAt(KIV::uint32 index);
int GetGameEntityVehicleCount();
const CObjectId& GetVehicleGameEntity(const CObjectId& vehicleKey);
const CObjectId& GetVehiclePhysicsProperties(const CObjectId& vehicleKey);

const CareerEvent* GetCareerSeasonEventAt(const CObjectId& seasonKey, KIV::uint32 index);
int GetCareerSeasonEventCount(const CObjectId& seasonKey);
const CObjectId& GetCareerSeasonItemId(const CObjectId& seasonKey, KIV::uint32 index);
// Clears out, then the weekend of each event of the season, in order.
void CollectCareerSeasonEvents(KIV::CGrowableArray<CObjectId>& out, const CObjectId& seasonKey);
// The reward of the first record of the category and the two teams' career levels.
KIV::int32 GetCareerSpOpponentReward(const CObjectId& categoryKey, const CObjectId& playerTeamKey,
                                     const CObjectId& opponentTeamKey, bool achieved);
// The first entry for position + 1, + 2, ... up to the largest number of opponents, over the
// records of the category and the team's career level.
KIV::int32 GetCareerTeamReward(const CObjectId& categoryKey, const CObjectId& teamKey, bool achieved,
                               KIV::int32 position);
// The largest requested points among the entries whose threshold is at most the average (compared
// unsigned); the last entry's points when none qualifies.
KIV::int32 GetCareerTeamLevelRequestedPoints(const CObjectId& levelKey, KIV::uint32 averagePoints);
// The first title whose reputation level (unsigned) is at least the reputation.
const PlayerTitleToReputation* FindPlayerTitleForReputation(KIV::uint32 reputation);
// The largest level whose threshold (unsigned) is at most the points.
KIV::int32 GetXPLevelForPoints(KIV::uint32 points);
KIV::int32 GetXPThresholdForLevel(KIV::int32 level);

}  // namespace DB

// The requested points of the career team's level; 0 for a team without a career record.
KIV::int32 GetCareerTeamRequestedPoints(const CObjectId& teamKey, KIV::uint32 averagePoints);

// A key with the rider it stands for.
struct PilotOfKey {
  CObjectId m_Key;
  CObjectId m_Pilot;
};
// The rider of the first pair with the key; "INVALID_PILOT" when none has it.
const CObjectId& FindRiderOfPair(const PilotOfKey* pairs, int count, const CObjectId& key);

// The riders of the game mode's roster for the category whose career performance is at least
// 0.95, in roster order (out cleared first; nothing appended without out); returns the roster.
DB::IRoster* CollectTopPerformanceRiders(const CObjectId& gameModeKey, const CObjectId& categoryKey,
                                         KIV::CGrowableArray<CObjectId>* out);
