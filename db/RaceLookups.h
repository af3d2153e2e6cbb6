#pragma once
// The lookups of the race tables and of the single-file objects: weekends and their weather,
// tracks, game modes, weekend sessions with their sets, sequences and calendars, time periods,
// weather conditions, default options, static values and position points, with the nations,
// teams and vehicles. Absent records give null, counts and indices 0, keys the null identifier.
#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"

class IDefaultGlobalVehicleSettingsModule;

namespace TextLib {
class TextEntry;
}

namespace DB {

struct Championship;
struct DefaultRaceOptionsContext;
struct DefaultVideoOptions;
class DefaultRaceOptionsContextList;
struct GameMode;
struct IdealTrackTimes;
struct NamedDescribed;
struct OLLeaderboardBinding;
struct OLMatchParamsConfigOptionType;
struct PlayerTitleToReputation;
struct SwitchPreset;
struct UnlockableType;
struct ValueRange;
struct Nation;
struct OptionWeekendSessionSet;
struct PositionPoints;
struct RiderOptionsPreset;
struct RosterForRaceMembersByCategory;
struct SimulationLevel;
struct SprintSeasonDivision;
struct StaticValues;
struct Team;
struct TimePeriod;
struct Track;
struct Vehicle;
struct VehiclesConstructor;
struct WeatherCondition;
struct WeatherSettings;
struct Weekend;
struct WeekendSession;
struct WeekendSessionConf;
struct WeekendSessionsCalendar;
struct WeekendSessionsSequence;
struct WindDirection;
struct RealEvent;

// A key with a 32-bit value: a starting probability or a change's weight.
struct KeyValue {
  CObjectId m_Key;
  KIV::int32 m_Value = 0;
};

const Weekend* FindWeekend(const CObjectId& key);
const Weekend* GetWeekendAt(KIV::uint32 index);
int GetWeekendCount();
const CObjectId& GetWeekendTrackId(const CObjectId& weekendKey);
const Track* FindWeekendTrack(const CObjectId& weekendKey);
// The nation of the weekend's track.
const Nation* FindWeekendNation(const CObjectId& weekendKey);
// Clears out, then the weather-condition key of each weather configuration of the weekend.
void CollectWeekendWeatherConditions(const CObjectId& weekendKey, KIV::CGrowableArray<CObjectId>& out);
// The weather condition of the weekend's first configuration; null when the weekend has none or
// the condition is unknown.
const WeatherCondition* GetWeekendStartingWeather(const CObjectId& weekendKey);
// Append one entry per configuration (its starting probability) / per change from the condition
// (its "To" key and weight), in the weekend's order.
void CollectWeekendWeatherProbabilities(KIV::CGrowableArray<KeyValue>& out, const Weekend& weekend);
void CollectWeatherChangesFrom(KIV::CGrowableArray<KeyValue>& out, const Weekend& weekend, const CObjectId& conditionKey);

const Track* FindTrack(const CObjectId& key);
const Track* GetTrackAt(KIV::uint32 index);
int GetTrackCount();
int GetTrackIndex(const CObjectId& key);
// The key of the track's ideal set-up for a track condition ("Dry", "Wet"); the null identifier
// when the track or its set-up for that condition is unknown.
const CObjectId& GetTrackIdealSettingsId(const CObjectId& trackKey, const CObjectId& trackCondition);
// The track whose key's 32-bit hash is number; never "RANDOM_TRACK" nor "INVALID_TRACK".
const Track* FindTrackByNumber(KIV::uint32 number);
const CObjectId& RandomTrackId();
const CObjectId& InvalidTrackId();

const GameMode* FindGameMode(const CObjectId& key);
const GameMode* FindGameModeByNumber(KIV::uint32 number);
// "Online_Championship" for 102, "Online_Season" for 103, "Online_QuickRace" for any other code.
const GameMode* FindOnlineGameModeByCode(KIV::int32 code);
// Copies the game mode's name into out; out is left alone when there is no such game mode.
void GetGameModeText(const CObjectId& gameModeKey, TextLib::TextEntry& out);
int CountCategoryRostersOfGameMode(const CObjectId& gameModeKey);
// A category and the roster a game mode races it with.
struct CategoryRoster {
  CObjectId m_Category;
  CObjectId m_Roster;
};
// Clears out, then the (category, roster) pairs the game-mode category rosters list for the mode,
// in table order.
void GetCategoryRostersOfGameMode(const CObjectId& gameModeKey, KIV::CGrowableArray<CategoryRoster>& out);
const OptionWeekendSessionSet* FindOptionWeekendSessionSet(const CObjectId& key);

const WeekendSession* FindWeekendSession(const CObjectId& key);
const WeekendSession* FindWeekendSessionByNumber(KIV::uint32 number);
// "EMPTY_STRING" for an absent session; "SESSION_RACE" in the set "SESSION_SET_SINGLE_RACE";
// otherwise the session's name.
TextLib::TextEntry GetWeekendSessionName(const CObjectId& sessionKey, const CObjectId& sessionSetKey);
// The session's exit-to-race transition, or null when there is no such session.
const char* GetExitToRaceTransition(const CObjectId& sessionKey);
// The session record's own key, or the null identifier when there is no such session.
const CObjectId& GetWeekendSessionId(const CObjectId& sessionKey);
bool IsARaceSession(const CObjectId& sessionKey);
float GetSessionTimeOutSec(const CObjectId& sessionKey);
const WeekendSessionsSequence* FindWeekendSessionsSequence(const CObjectId& key);
const WeekendSessionConf* FindSessionInSequence(const CObjectId& sequenceKey, const CObjectId& sessionKey);
const WeekendSessionsCalendar* FindWeekendSessionsCalendar(const CObjectId& key);

const TimePeriod* FindTimePeriod(const CObjectId& key);
const TimePeriod* GetTimePeriodAt(KIV::uint32 index);
int GetTimePeriodCount();
// The time of day the category's championship gives a session of a weekend ("TimeAttack": the
// first period); null when any step fails.
const TimePeriod* GetSessionTimePeriod(const CObjectId& weekendKey, const CObjectId& categoryKey,
                                       const CObjectId& sessionKey);

const WeatherCondition* FindWeatherCondition(const CObjectId& key);
// The condition's "TrackCondition_Key"; the null identifier when there is no such condition.
const CObjectId& GetWeatherConditionLinkedId(const CObjectId& conditionKey);
const WindDirection* FindWindDirection(const CObjectId& key);
const WindDirection* GetWindDirectionAt(KIV::uint32 index);
int GetWindDirectionCount();
const RealEvent* FindRealEvent(const CObjectId& key);
const RealEvent* GetRealEventAt(KIV::uint32 index);
int GetRealEventCount();

const RosterForRaceMembersByCategory* FindRosterForRaceMembersByCategory(const CObjectId& categoryKey);
// The ideal times of the track (per category, "Dry" and "Wet" time lists), or null.
const IdealTrackTimes* FindIdealTrackTime(const CObjectId& trackKey);

// Clears out, then the weekend keys of the championship in calendar order.
void GetChampionshipEntryIds(KIV::CGrowableArray<CObjectId>& out, const CObjectId& championshipKey);
const CObjectId& GetCategoryChampionshipId(const CObjectId& categoryKey);
const Championship* FindChampionshipOfCategory(const CObjectId& categoryKey);
// The weekend's lap count in the category's championship scaled by factor, rounded up; at least 3
// (also for a negative or not-a-number product), at most the largest int32.
KIV::int32 GetChampionshipWeekendLaps(float factor, const CObjectId& categoryKey, const CObjectId& weekendKey);

const DefaultRaceOptionsContextList* GetDefaultOptions();
const DefaultRaceOptionsContext* FindDefaultRaceOptionsContext(const CObjectId& contextKey);
const DefaultVideoOptions* GetDefaultVideoOptions();
const ValueRange* GetDefaultGammaOptions();
const StaticValues* GetStaticValues();
float GetMaxDamageTimeInSec();
KIV::uint32 GetAirTemperatureRandom();
KIV::uint32 GetGroundTemperatureRandom();
KIV::uint32 GetHumidityRandom();
KIV::uint32 GetWindSpeedRandom();
const PositionPoints* GetPositionPoints();
// The points of the entry for position + 1; the default points when there is none.
KIV::uint32 GetPointsForPosition(KIV::uint32 position);
const WeatherSettings* GetRaceWeathers();

const Nation* FindNation(const CObjectId& key);
const Nation* GetNationAt(KIV::uint32 index);
int GetNationCount();
int GetNationIndex(const CObjectId& key);
const Team* FindTeam(const CObjectId& key);
const Team* GetTeamAt(KIV::uint32 index);
int GetTeamCount();
// The first record whose number (the 32-bit value after its key) is the number.
const Team* FindTeamByNumber(KIV::uint32 number);
const Vehicle* FindVehicle(const CObjectId& key);
const VehiclesConstructor* FindVehiclesConstructor(const CObjectId& key);
const Vehicle* FindVehicleByNumber(KIV::uint32 number);
const VehiclesConstructor* FindVehicleConstructorOfVehicle(const CObjectId& vehicleKey);
const SimulationLevel* FindSimulationLevel(const CObjectId& key);
const SimulationLevel* GetSimulationLevelAt(KIV::uint32 index);
int GetSimulationLevelCount();
int GetSimulationLevelIndex(const CObjectId& key);
const SimulationLevel* FindSimulationLevelByNumber(KIV::uint32 number);
const RiderOptionsPreset* FindRiderOptionsPreset(const CObjectId& simulationLevelKey);
const RiderOptionsPreset* GetRiderOptionsPresetAt(KIV::uint32 index);
int GetRiderOptionsPresetCount();
const SwitchPreset* FindIdealTrajectoryPreset(const CObjectId& key);
const SwitchPreset* FindTechnicalProblemPreset(const CObjectId& key);
const NamedDescribed* FindVehicleSettingProperty(const CObjectId& key);
const PlayerTitleToReputation* GetPlayerTitleToReputationAt(KIV::uint32 index);
int GetPlayerTitleToReputationCount();
const UnlockableType* FindUnlockableType(const CObjectId& key);
const UnlockableType* GetUnlockableTypeAt(KIV::uint32 index);
int GetUnlockableTypeCount();

const NamedDescribed* FindOLLobbyMode(const CObjectId& key);
const NamedDescribed* GetOLLobbyModeAt(KIV::uint32 index);
int GetOLLobbyModeCount();
const NamedDescribed* FindOLLobbyModeByNumber(KIV::uint32 number);
const NamedDescribed* FindOLStageSelectionPolicy(const CObjectId& key);
const NamedDescribed* GetOLStageSelectionPolicyAt(KIV::uint32 index);
int GetOLStageSelectionPolicyCount();
const NamedDescribed* FindOLStageSelectionPolicyByNumber(KIV::uint32 number);
const OLMatchParamsConfigOptionType* FindOLMatchParamsConfigOptionType(const CObjectId& key);
const OLMatchParamsConfigOptionType* GetOLMatchParamsConfigOptionTypeAt(KIV::uint32 index);
int GetOLMatchParamsConfigOptionTypeCount();
int GetOLMatchParamsConfigOptionTypeIndex(const CObjectId& key);
// The first binding whose track and category are the pair, in that order; null when none.
const OLLeaderboardBinding* FindOLLeaderboardBinding(const CObjectId& trackKey, const CObjectId& categoryKey);
const SprintSeasonDivision* GetSprintSeasonDivisionAt(KIV::uint32 index);
int GetSprintSeasonDivisionCount();

}  // namespace DB

// The game's global vehicle-settings module, set by the default module while it exists.
void SetGlobalVehicleSettings(IDefaultGlobalVehicleSettingsModule* module);
void ClearGlobalVehicleSettings();
IDefaultGlobalVehicleSettingsModule* GetGlobalVehicleSettings();

namespace GameData {

// The identifier of local player 0 to 3 ("Player0" ...), the null identifier for another index.
const CObjectId& GetPlayerId(int playerIndex);
// 0 to 3 for the local players' identifiers, -1 for any other.
int GetPlayerIndex(const CObjectId& id);
// "CUSTOM_PILOT" and "REMOTE_CUSTOM_PILOT1" to "REMOTE_CUSTOM_PILOT11".
bool IsCustomPilotId(const CObjectId& id);
bool IsLocalPlayerOneOrTwo(const CObjectId& id);
template <class Record>
bool IsRecordOfLocalPlayerOneOrTwo(const Record& record) {
  return IsLocalPlayerOneOrTwo(record.GetId());
}
// Local players 0 and 1 first, by player index; then the riders by their index in the database.
bool LessByPlayerOrder(const CObjectId& a, const CObjectId& b);

// Clears out, then the track of each weekend of the championship in calendar order (weekends or
// tracks that are unknown add nothing).
void CollectChampionshipTracks(KIV::CGrowableArray<CObjectId>& out, const CObjectId& championshipKey);
// Appends the tracks of every championship that out does not hold yet (out is not cleared).
void CollectAllChampionshipTracks(KIV::CGrowableArray<CObjectId>& out);

}  // namespace GameData
