/*
 * Answers the race-side questions put to the database: weekends, tracks, sessions, weather,
 * championships, teams, vehicles, presets and online lists. Most functions hand a table member of
 * DataBaseMng to a shared helper; the others follow keys from record to record, for example from
 * weekend to track to nation, and stop at the first missing link with null, a null id or a neutral
 * value. Apart from the registered vehicle-settings module and a flag that limits one warning, no
 * state is kept here. The GameData part adds player ids, their sort order and the tracks of
 * championships on top of these lookups.
 */
#include "db/RaceLookups.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <limits>

#include "db/DBLog.h"
#include "db/DBLookups.h"
#include "db/LookupSupport.h"
#include "db/Tables.h"
#include "db/records/SubLists.h"
#include "gamedata/GameDataIds.h"

namespace DB {

using namespace lookup;

namespace {

// Lets the lookups that return a reference answer for a missing record: the static outlives the
// call, where a local id would leave the reference dangling.
const CObjectId& NullId() {
  static const CObjectId id;
  return id;
}

// Matcher for FindTrackByNumber, so the record must be a Track. The random and invalid entries are
// refused even when their hash equals the number, so a number never resolves to a placeholder
// instead of a real track.
bool PlayableTrackHashIs(const void* record, const void* number) {
  const CObjectId& key = static_cast<const Track*>(record)->m_Key;
  return key != RandomTrackId() && key != InvalidTrackId() && KeyHashIs<Track>(record, number);
}

// Teams and vehicles carry a 32-bit number after their key ("XLastId_Val").
template <class T>
bool XLastIdIs(const void* record, const void* number) {
  // Both sides are compared as 32 unsigned bits, so a stored -1 matches the number 4294967295. The
  // second pointer must lead to a KIV::uint32.
  return static_cast<KIV::uint32>(static_cast<const T*>(record)->m_XLastId) == *static_cast<const KIV::uint32*>(number);
}

// Appends, growing to the larger of twice the count and 16 entries when full.
void AppendKeyValue(KIV::CGrowableArray<KeyValue>& out, const CObjectId& key, KIV::int32 value) {
  if (out.Count() == out.Capacity()) {
    const int grown = out.Count() * 2 > 16 ? out.Count() * 2 : 16;
    // A pair that finds no room is dropped silently and the earlier ones stay. A full list of 16
    // pairs asks for 32, a full list of 5 for 16.
    if (!out.Reserve(grown)) return;
  }
  out.PushBack(KeyValue{key, value});
}

// Accepts a null championship so that callers can pass on the result of a lookup unchecked. The
// first entry with the key wins.
const WeekendConf* FindWeekendEntry(const Championship* championship, const CObjectId& weekendKey) {
  if (championship == nullptr) return nullptr;
  for (const WeekendConf* entry : championship->m_Weekends) {
    if (entry->m_Key == weekendKey) return entry;
  }
  return nullptr;
}

}  // namespace

// The table is named by a pointer to its member, which leaves the check for a missing database or
// table to the shared helper. The lookups of this form below work the same way.
const Weekend* FindWeekend(const CObjectId& key) { return Find(&DataBaseMng::m_pWeekendList, key); }
const Weekend* GetWeekendAt(KIV::uint32 index) { return At(&DataBaseMng::m_pWeekendList, index); }
int GetWeekendCount() { return Count(&DataBaseMng::m_pWeekendList); }

// Returns a reference into the weekend's record, or the shared null id; copy it if it has to
// outlast the table.
const CObjectId& GetWeekendTrackId(const CObjectId& weekendKey) {
  const Weekend* weekend = FindWeekend(weekendKey);
  return weekend != nullptr ? weekend->m_Track : NullId();
}

// Null has two causes here: an unknown weekend, or a weekend whose track key is not in the track
// table.
const Track* FindWeekendTrack(const CObjectId& weekendKey) {
  const Weekend* weekend = FindWeekend(weekendKey);
  return weekend != nullptr ? FindTrack(weekend->m_Track) : nullptr;
}

const Nation* FindWeekendNation(const CObjectId& weekendKey) {
  const Track* track = FindWeekendTrack(weekendKey);
  return track != nullptr ? FindNation(track->m_Nation) : nullptr;
}

// The output is emptied before the weekend is looked up, so an unknown weekend leaves an empty
// list and not the result of an earlier call.
void CollectWeekendWeatherConditions(const CObjectId& weekendKey, KIV::CGrowableArray<CObjectId>& out) {
  out.Clear();
  const Weekend* weekend = FindWeekend(weekendKey);
  if (weekend == nullptr) return;
  for (int i = 0; i < weekend->m_Weather.CountRecords(); ++i) {
    out.PushBack(weekend->m_Weather.GetAt(static_cast<KIV::uint32>(i))->m_Key);
  }
}

// The starting weather is the first condition listed for the weekend, whatever the starting
// probabilities say. A weekend that is unknown or has no weather gives null.
const WeatherCondition* GetWeekendStartingWeather(const CObjectId& weekendKey) {
  KIV::CGrowableArray<CObjectId> conditions;
  CollectWeekendWeatherConditions(weekendKey, conditions);
  return conditions.Count() > 0 ? FindWeatherCondition(conditions[0]) : nullptr;
}

// Appends without clearing, unlike CollectWeekendWeatherConditions, so a caller that wants this
// weekend alone passes an empty list. The percentages are handed on as stored, with no check that
// they add up to 100.
void CollectWeekendWeatherProbabilities(KIV::CGrowableArray<KeyValue>& out, const Weekend& weekend) {
  for (int i = 0; i < weekend.m_Weather.CountRecords(); ++i) {
    const WeatherConf* conf = weekend.m_Weather.GetAt(static_cast<KIV::uint32>(i));
    AppendKeyValue(out, conf->m_Key, conf->m_StartingProbabilityPerc);
  }
}

// Also appends without clearing. With the changes A to B weight 30, A to C weight 70 and B to A
// weight 10, the condition A adds B with 30 and C with 70.
void CollectWeatherChangesFrom(KIV::CGrowableArray<KeyValue>& out, const Weekend& weekend, const CObjectId& conditionKey) {
  const WeatherChangeList& changes = weekend.m_Weather.m_Changes;
  for (int i = 0; i < changes.CountRecords(); ++i) {
    const WeatherChange* change = changes.GetAt(static_cast<KIV::uint32>(i));
    if (change->m_From == conditionKey) AppendKeyValue(out, change->m_To, change->m_Weight);
  }
}

const CObjectId& RandomTrackId() { return GameDataIds::kRandomTrack; }
const CObjectId& InvalidTrackId() { return GameDataIds::kInvalidTrack; }

const Track* FindTrack(const CObjectId& key) { return Find(&DataBaseMng::m_pTrackList, key); }
const Track* GetTrackAt(KIV::uint32 index) { return At(&DataBaseMng::m_pTrackList, index); }
int GetTrackCount() { return Count(&DataBaseMng::m_pTrackList); }
int GetTrackIndex(const CObjectId& key) { return IndexOf(&DataBaseMng::m_pTrackList, key); }
// The ideal settings are held per track condition inside the track's record. An unknown track and
// a condition without an entry both give the null id, so the result alone does not tell them
// apart.
const CObjectId& GetTrackIdealSettingsId(const CObjectId& trackKey, const CObjectId& trackCondition) {
  static const CObjectId s_none;
  const Track* track = FindTrack(trackKey);
  if (track == nullptr) return s_none;
  for (const TrackIdealSettings* entry : track->m_IdealSettings.m_Entries) {
    // Entries may be null and are passed over; the first one for the condition decides.
    if (entry != nullptr && entry->m_Key == trackCondition) return entry->m_IdealSettings;
  }
  return s_none;
}
// Goes through PlayableTrackHashIs instead of the plain number comparison, which keeps the
// placeholder tracks out.
const Track* FindTrackByNumber(KIV::uint32 number) {
  return FindByNumber(&DataBaseMng::m_pTrackList, number, &PlayableTrackHashIs);
}

const GameMode* FindGameMode(const CObjectId& key) { return Find(&DataBaseMng::m_pGameModeList, key); }
const GameMode* FindGameModeByNumber(KIV::uint32 number) { return FindByNumber(&DataBaseMng::m_pGameModeList, number); }

// Codes 102 and 103 choose the championship and the season; any other code, 0 and negative ones
// included, falls back to the quick race. The result is null only when the chosen mode has no
// record.
const GameMode* FindOnlineGameModeByCode(KIV::int32 code) {
  return FindGameMode(code == 102   ? GameDataIds::kOnlineChampionship
                      : code == 103 ? GameDataIds::kOnlineSeason
                                    : GameDataIds::kOnlineQuickRace);
}

// An unknown mode leaves the text as it was, so the caller sets a fallback before the call.
void GetGameModeText(const CObjectId& gameModeKey, TextLib::TextEntry& out) {
  if (const GameMode* mode = FindGameMode(gameModeKey)) out = mode->m_Name;
}

// Uses the same test as GetCategoryRostersOfGameMode, so the count equals the length of the list
// that function builds; change the two together.
int CountCategoryRostersOfGameMode(const CObjectId& gameModeKey) {
  const GameModeCategoryRosterList* table = TableOf(&DataBaseMng::m_pGameModeCategoryRosterList);
  if (table == nullptr) return 0;
  int count = 0;
  for (int i = 0; i < table->CountRecords(); ++i) {
    if (table->GetAt(static_cast<KIV::uint32>(i))->m_GameMode == gameModeKey) ++count;
  }
  return count;
}

void GetCategoryRostersOfGameMode(const CObjectId& gameModeKey, KIV::CGrowableArray<CategoryRoster>& out) {
  out.Clear();
  const GameModeCategoryRosterList* table = TableOf(&DataBaseMng::m_pGameModeCategoryRosterList);
  // A missing table counts as empty, which skips the loop and so keeps the null pointer from being
  // used.
  const int count = table != nullptr ? table->CountRecords() : 0;
  for (int i = 0; i < count; ++i) {
    const GameModeCategoryRoster* record = table->GetAt(static_cast<KIV::uint32>(i));
    if (record->m_GameMode == gameModeKey) out.PushBack(CategoryRoster{record->m_Category, record->m_Roster});
  }
}

const OptionWeekendSessionSet* FindOptionWeekendSessionSet(const CObjectId& key) {
  return Find(&DataBaseMng::m_pOptionWeekendSessionSetList, key);
}

const WeekendSession* FindWeekendSession(const CObjectId& key) { return Find(&DataBaseMng::m_pWeekendSessionList, key); }
const WeekendSession* FindWeekendSessionByNumber(KIV::uint32 number) {
  return FindByNumber(&DataBaseMng::m_pWeekendSessionList, number);
}

// The order of the tests matters: an unknown session gets the "EMPTY_STRING" text even in the
// single-race set. For a known session that set replaces the session's own name with
// "SESSION_RACE", whichever session it is.
TextLib::TextEntry GetWeekendSessionName(const CObjectId& sessionKey, const CObjectId& sessionSetKey) {
  TextLib::TextEntry name;
  const WeekendSession* session = FindWeekendSession(sessionKey);
  if (session == nullptr) {
    name.SetKey(CObjectId("EMPTY_STRING"), 0);
  } else if (sessionSetKey == GameDataIds::kSessionSetSingleRace) {
    name.SetKey(CObjectId("SESSION_RACE"), 0);
  } else {
    name = session->m_Name;
  }
  return name;
}

// The pointer leads into the session's record and is not the caller's to free. Null means an
// unknown session.
const char* GetExitToRaceTransition(const CObjectId& sessionKey) {
  const WeekendSession* session = FindWeekendSession(sessionKey);
  return session != nullptr ? session->m_ExitToRaceTransition.c_str() : nullptr;
}

// Gives back the key it was asked for, but only if the table has such a session; otherwise the
// null id. This makes it a check of a key as much as a lookup.
const CObjectId& GetWeekendSessionId(const CObjectId& sessionKey) {
  const WeekendSession* session = FindWeekendSession(sessionKey);
  return session != nullptr ? session->m_Key : NullId();
}

// An unknown session counts as no race.
bool IsARaceSession(const CObjectId& sessionKey) {
  const WeekendSession* session = FindWeekendSession(sessionKey);
  return session != nullptr && session->m_IsARaceSession;
}

// 0 is returned for an unknown session as well as for one whose record says 0.
float GetSessionTimeOutSec(const CObjectId& sessionKey) {
  const WeekendSession* session = FindWeekendSession(sessionKey);
  return session != nullptr ? session->m_TimeOutSec : 0.0f;
}

const WeekendSessionsSequence* FindWeekendSessionsSequence(const CObjectId& key) {
  return Find(&DataBaseMng::m_pWeekendSessionsSequenceList, key);
}

// Finds the session's entry within one sequence, not the general WeekendSession record: the same
// session can have an entry in several sequences. Null if the sequence or the entry is missing.
const WeekendSessionConf* FindSessionInSequence(const CObjectId& sequenceKey, const CObjectId& sessionKey) {
  const WeekendSessionsSequence* sequence = FindWeekendSessionsSequence(sequenceKey);
  return sequence != nullptr ? FindEntryById(sequence->m_Sessions.m_Entries, sessionKey) : nullptr;
}

const WeekendSessionsCalendar* FindWeekendSessionsCalendar(const CObjectId& key) {
  return Find(&DataBaseMng::m_pWeekendSessionsCalendarList, key);
}

const TimePeriod* FindTimePeriod(const CObjectId& key) { return Find(&DataBaseMng::m_pTimePeriodList, key); }
const TimePeriod* GetTimePeriodAt(KIV::uint32 index) { return At(&DataBaseMng::m_pTimePeriodList, index); }
int GetTimePeriodCount() { return Count(&DataBaseMng::m_pTimePeriodList); }

// Follows the category to its championship, the championship to its entry for the weekend, that
// entry to its sessions calendar and the calendar to the session's period. Any missing link gives
// null.
const TimePeriod* GetSessionTimePeriod(const CObjectId& weekendKey, const CObjectId& categoryKey,
                                       const CObjectId& sessionKey) {
  static const CObjectId timeAttack("TimeAttack");
  const Category* category = FindCategory(categoryKey);
  if (category == nullptr) return nullptr;
  // Time attack takes the first period of the table whatever the weekend, so it needs no
  // championship entry. The category is tested earlier, so an unknown one gives null even here.
  if (sessionKey == timeAttack) return GetTimePeriodAt(0);
  const WeekendConf* entry = FindWeekendEntry(FindChampionship(category->m_Championship), weekendKey);
  if (entry == nullptr) return nullptr;
  const WeekendSessionsCalendar* calendar = FindWeekendSessionsCalendar(entry->m_WeekendSessionCalendar);
  if (calendar == nullptr) return nullptr;
  // The first row for the session wins; its key may still be missing from the time-period table,
  // which gives null.
  for (const WeekendSessionsTimePeriod* period : calendar->m_Periods.m_Entries) {
    if (period->m_WeekendSession == sessionKey) return FindTimePeriod(period->m_TimePeriod);
  }
  return nullptr;
}

const WeatherCondition* FindWeatherCondition(const CObjectId& key) {
  return Find(&DataBaseMng::m_pWeatherConditionList, key);
}

// The linked id is the track condition that belongs to the weather condition; the null id for an
// unknown weather.
const CObjectId& GetWeatherConditionLinkedId(const CObjectId& conditionKey) {
  const WeatherCondition* condition = FindWeatherCondition(conditionKey);
  return condition != nullptr ? condition->m_TrackCondition : NullId();
}

const WindDirection* FindWindDirection(const CObjectId& key) { return Find(&DataBaseMng::m_pWindDirectionList, key); }
const WindDirection* GetWindDirectionAt(KIV::uint32 index) { return At(&DataBaseMng::m_pWindDirectionList, index); }
int GetWindDirectionCount() { return Count(&DataBaseMng::m_pWindDirectionList); }
const RealEvent* FindRealEvent(const CObjectId& key) { return Find(&DataBaseMng::m_pRealEventList, key); }
const RealEvent* GetRealEventAt(KIV::uint32 index) { return At(&DataBaseMng::m_pRealEventList, index); }
int GetRealEventCount() { return Count(&DataBaseMng::m_pRealEventList); }

// This table and the ideal track times have no keys of their own: records are found by the
// category's key and the track's key.
const RosterForRaceMembersByCategory* FindRosterForRaceMembersByCategory(const CObjectId& categoryKey) {
  return Find(&DataBaseMng::m_pRosterForRaceMembersByCategoryList, categoryKey);
}

const IdealTrackTimes* FindIdealTrackTime(const CObjectId& trackKey) {
  return Find(&DataBaseMng::m_pIdealTrackTimesList, trackKey);
}

// Lists the weekend keys in the championship's own order, repeated ones included. The output is
// emptied even when the championship is unknown.
void GetChampionshipEntryIds(KIV::CGrowableArray<CObjectId>& out, const CObjectId& championshipKey) {
  out.Clear();
  const Championship* championship = FindChampionship(championshipKey);
  if (championship == nullptr) return;
  for (const WeekendConf* entry : championship->m_Weekends) out.PushBack(entry->m_Key);
}

const CObjectId& GetCategoryChampionshipId(const CObjectId& categoryKey) {
  const Category* category = FindCategory(categoryKey);
  return category != nullptr ? category->m_Championship : NullId();
}

// Null both for an unknown category and for a category whose championship key has no record.
const Championship* FindChampionshipOfCategory(const CObjectId& categoryKey) {
  const Category* category = FindCategory(categoryKey);
  return category != nullptr ? FindChampionship(category->m_Championship) : nullptr;
}

// Scales the weekend's full race distance by the factor and rounds up to whole laps, with 3 as the
// lower bound. 22 laps at 0.25 make 5.5 and so 6; 20 laps at 0.05 make 1, raised to 3. A category
// or weekend without an entry also gives 3.
KIV::int32 GetChampionshipWeekendLaps(float factor, const CObjectId& categoryKey, const CObjectId& weekendKey) {
  static constexpr KIV::int32 kMinimumLaps = 3;
  const WeekendConf* entry = FindWeekendEntry(FindChampionshipOfCategory(categoryKey), weekendKey);
  if (entry == nullptr) return kMinimumLaps;
  // The product is rounded to single precision first, so 1.1 x 10 gives 11, not 12.
  const float product = static_cast<float>(static_cast<double>(static_cast<float>(entry->m_MaxLaps)) * factor);
  const double laps = std::ceil(static_cast<double>(product));
  // Compared signed: a negative or not-a-number product gives the minimum, not a huge count.
  if (!(laps >= kMinimumLaps)) return kMinimumLaps;
  // Converting a double beyond the range of KIV::int32 is undefined, so large products are capped
  // at 2147483647 before the cast.
  if (laps >= static_cast<double>(std::numeric_limits<KIV::int32>::max())) return std::numeric_limits<KIV::int32>::max();
  return static_cast<KIV::int32>(laps);
}

const DefaultRaceOptionsContextList* GetDefaultOptions() { return TableOf(&DataBaseMng::m_pDefaultOptions); }

const DefaultRaceOptionsContext* FindDefaultRaceOptionsContext(const CObjectId& contextKey) {
  return Find(&DataBaseMng::m_pDefaultOptions, contextKey);
}

// The video and gamma defaults are parts of the options table itself, so the pointers stay good
// only as long as the table does.
const DefaultVideoOptions* GetDefaultVideoOptions() {
  const DefaultRaceOptionsContextList* options = GetDefaultOptions();
  return options != nullptr ? &options->m_Video : nullptr;
}
const ValueRange* GetDefaultGammaOptions() {
  const DefaultRaceOptionsContextList* options = GetDefaultOptions();
  return options != nullptr ? &options->m_Gamma : nullptr;
}

const StaticValues* GetStaticValues() { return TableOf(&DataBaseMng::m_pStaticValues); }
// Without the static values the time is 0, the same answer as a stored 0.
float GetMaxDamageTimeInSec() {
  const StaticValues* values = GetStaticValues();
  return values != nullptr ? values->m_MaxDamageTimeInSec : 0.0f;
}

namespace {
// Reads one integer field chosen by a member pointer, so the null check is written once for the
// four getters below. The cast keeps the bits: a stored -1 would come out as 4294967295.
KIV::uint32 StaticValue(KIV::int32 StaticValues::*member) {
  const StaticValues* values = GetStaticValues();
  return values != nullptr ? static_cast<KIV::uint32>(values->*member) : 0;
}
}  // namespace

// The four random values are returned as stored; nothing is drawn at random here.
KIV::uint32 GetAirTemperatureRandom() { return StaticValue(&StaticValues::m_AirTemperatureRandom); }
KIV::uint32 GetGroundTemperatureRandom() { return StaticValue(&StaticValues::m_GroundTemperatureRandom); }
KIV::uint32 GetHumidityRandom() { return StaticValue(&StaticValues::m_HumidityRandom); }
KIV::uint32 GetWindSpeedRandom() { return StaticValue(&StaticValues::m_WindSpeedRandom); }

const PositionPoints* GetPositionPoints() { return TableOf(&DataBaseMng::m_pPositionPoints); }

// Positions count from 0 while the table counts from 1: position 0 looks up place 1, position 4
// looks up place 5. A place without an entry takes the table's default points.
KIV::uint32 GetPointsForPosition(KIV::uint32 position) {
  const PositionPoints* points = GetPositionPoints();
  if (points == nullptr) return 0;
  // The table object can exist without its data having been read; this case is told apart from a
  // table that merely lacks the place.
  if (!points->m_bRead) {
    // Without its table every place scores nothing; said once a session, not once a rider.
    static std::atomic<bool> s_warned{false};
    // exchange sets the flag and returns its old value in one step, so of several threads arriving
    // together only one logs the warning.
    if (!s_warned.exchange(true)) {
      DatabaseLog().Warning("DB_PositionPoints.xml: no points table was read; every place scores 0 points");
    }
    return 0;
  }
  const PositionPointsEntry* entry = points->Find(static_cast<KIV::int32>(position + 1));
  const KIV::int32 value = entry != nullptr ? entry->m_Points : points->m_DefaultPoints;
  // A place the table leaves without points (no default, a negative entry) scores 0.
  return value > 0 ? static_cast<KIV::uint32>(value) : 0u;
}

const WeatherSettings* GetRaceWeathers() { return TableOf(&DataBaseMng::m_pRaceWeathers); }

const Nation* FindNation(const CObjectId& key) { return Find(&DataBaseMng::m_pNationList, key); }
const Nation* GetNationAt(KIV::uint32 index) { return At(&DataBaseMng::m_pNationList, index); }
int GetNationCount() { return Count(&DataBaseMng::m_pNationList); }
int GetNationIndex(const CObjectId& key) { return IndexOf(&DataBaseMng::m_pNationList, key); }
const Team* FindTeam(const CObjectId& key) { return Find(&DataBaseMng::m_pTeamList, key); }
const Team* GetTeamAt(KIV::uint32 index) { return At(&DataBaseMng::m_pTeamList, index); }
int GetTeamCount() { return Count(&DataBaseMng::m_pTeamList); }
// Teams and vehicles are matched by the number stored in their record through XLastIdIs, not by a
// hash of the key as tracks are, so the two kinds of number must not be mixed.
const Team* FindTeamByNumber(KIV::uint32 number) {
  return FindByNumber(&DataBaseMng::m_pTeamList, number, &XLastIdIs<Team>);
}
const Vehicle* FindVehicle(const CObjectId& key) { return Find(&DataBaseMng::m_pVehicleList, key); }
const Vehicle* FindVehicleByNumber(KIV::uint32 number) {
  return FindByNumber(&DataBaseMng::m_pVehicleList, number, &XLastIdIs<Vehicle>);
}

const VehiclesConstructor* FindVehiclesConstructor(const CObjectId& key) {
  return Find(&DataBaseMng::m_pVehiclesConstructorList, key);
}

// Null when either the vehicle or the constructor it names is missing.
const VehiclesConstructor* FindVehicleConstructorOfVehicle(const CObjectId& vehicleKey) {
  const Vehicle* vehicle = FindVehicle(vehicleKey);
  return vehicle != nullptr ? FindVehiclesConstructor(vehicle->m_VehiclesConstructor) : nullptr;
}

const SimulationLevel* FindSimulationLevel(const CObjectId& key) { return Find(&DataBaseMng::m_pSimulationLevelList, key); }
const SimulationLevel* GetSimulationLevelAt(KIV::uint32 index) { return At(&DataBaseMng::m_pSimulationLevelList, index); }
int GetSimulationLevelCount() { return Count(&DataBaseMng::m_pSimulationLevelList); }
int GetSimulationLevelIndex(const CObjectId& key) { return IndexOf(&DataBaseMng::m_pSimulationLevelList, key); }
const SimulationLevel* FindSimulationLevelByNumber(KIV::uint32 number) {
  return FindByNumber(&DataBaseMng::m_pSimulationLevelList, number);
}
// A preset is filed under the key of its simulation level, so a level's key can be passed straight
// in.
const RiderOptionsPreset* FindRiderOptionsPreset(const CObjectId& simulationLevelKey) {
  return Find(&DataBaseMng::m_pRiderOptionsPresetList, simulationLevelKey);
}
const RiderOptionsPreset* GetRiderOptionsPresetAt(KIV::uint32 index) {
  return At(&DataBaseMng::m_pRiderOptionsPresetList, index);
}
int GetRiderOptionsPresetCount() { return Count(&DataBaseMng::m_pRiderOptionsPresetList); }
// Trajectory and technical-problem presets share a record type but live in two tables; a key of
// one is not searched for in the other.
const SwitchPreset* FindIdealTrajectoryPreset(const CObjectId& key) {
  return Find(&DataBaseMng::m_pIdealTrajectoryPresetList, key);
}
const SwitchPreset* FindTechnicalProblemPreset(const CObjectId& key) {
  return Find(&DataBaseMng::m_pTechnicalProblemPresetList, key);
}
const NamedDescribed* FindVehicleSettingProperty(const CObjectId& key) {
  return Find(&DataBaseMng::m_pVehicleSettingPropertyList, key);
}
const PlayerTitleToReputation* GetPlayerTitleToReputationAt(KIV::uint32 index) {
  return At(&DataBaseMng::m_pPlayerTitleToReputationList, index);
}
int GetPlayerTitleToReputationCount() { return Count(&DataBaseMng::m_pPlayerTitleToReputationList); }
const UnlockableType* FindUnlockableType(const CObjectId& key) { return Find(&DataBaseMng::m_pUnlockableTypeList, key); }
const UnlockableType* GetUnlockableTypeAt(KIV::uint32 index) { return At(&DataBaseMng::m_pUnlockableTypeList, index); }
int GetUnlockableTypeCount() { return Count(&DataBaseMng::m_pUnlockableTypeList); }

// Also resolves the mode keys held by the match-parameter configurations, so a mode removed from
// this table comes back as null there.
const NamedDescribed* FindOLLobbyMode(const CObjectId& key) { return Find(&DataBaseMng::m_pOLLobbyModeList, key); }
const NamedDescribed* GetOLLobbyModeAt(KIV::uint32 index) { return At(&DataBaseMng::m_pOLLobbyModeList, index); }
int GetOLLobbyModeCount() { return Count(&DataBaseMng::m_pOLLobbyModeList); }
const NamedDescribed* FindOLLobbyModeByNumber(KIV::uint32 number) {
  return FindByNumber(&DataBaseMng::m_pOLLobbyModeList, number);
}
const NamedDescribed* FindOLStageSelectionPolicy(const CObjectId& key) {
  return Find(&DataBaseMng::m_pOLStageSelectionPolicyList, key);
}
const NamedDescribed* GetOLStageSelectionPolicyAt(KIV::uint32 index) {
  return At(&DataBaseMng::m_pOLStageSelectionPolicyList, index);
}
int GetOLStageSelectionPolicyCount() { return Count(&DataBaseMng::m_pOLStageSelectionPolicyList); }
const NamedDescribed* FindOLStageSelectionPolicyByNumber(KIV::uint32 number) {
  return FindByNumber(&DataBaseMng::m_pOLStageSelectionPolicyList, number);
}
const OLMatchParamsConfigOptionType* FindOLMatchParamsConfigOptionType(const CObjectId& key) {
  return Find(&DataBaseMng::m_pOLMatchParamsConfigOptionTypeList, key);
}
const OLMatchParamsConfigOptionType* GetOLMatchParamsConfigOptionTypeAt(KIV::uint32 index) {
  return At(&DataBaseMng::m_pOLMatchParamsConfigOptionTypeList, index);
}
int GetOLMatchParamsConfigOptionTypeCount() { return Count(&DataBaseMng::m_pOLMatchParamsConfigOptionTypeList); }
int GetOLMatchParamsConfigOptionTypeIndex(const CObjectId& key) {
  return IndexOf(&DataBaseMng::m_pOLMatchParamsConfigOptionTypeList, key);
}

// Searches by track and category together, which the keyed lookup cannot do, hence the pass over
// the whole table. Both must match, and the first such binding in table order is returned.
const OLLeaderboardBinding* FindOLLeaderboardBinding(const CObjectId& trackKey, const CObjectId& categoryKey) {
  const OLLeaderboardBindingList* table = TableOf(&DataBaseMng::m_pOLLeaderboardBindingList);
  const int count = table != nullptr ? table->CountRecords() : 0;
  for (int i = 0; i < count; ++i) {
    const OLLeaderboardBinding* binding = table->GetAt(static_cast<KIV::uint32>(i));
    if (binding->m_Track == trackKey && binding->m_Category == categoryKey) return binding;
  }
  return nullptr;
}
const SprintSeasonDivision* GetSprintSeasonDivisionAt(KIV::uint32 index) {
  return At(&DataBaseMng::m_pSprintSeasonDivisionList, index);
}
int GetSprintSeasonDivisionCount() { return Count(&DataBaseMng::m_pSprintSeasonDivisionList); }

namespace {
// Borrowed, not owned: it is set and cleared from outside and never deleted here. It is a plain
// pointer without a lock, so setting it while another thread reads it needs outside ordering.
IDefaultGlobalVehicleSettingsModule* g_pGlobalVehicleSettings = nullptr;
}  // namespace

}  // namespace DB

// A second call replaces the first module without any notice to it. The module has to stay alive
// until it is replaced or ClearGlobalVehicleSettings is called.
void SetGlobalVehicleSettings(IDefaultGlobalVehicleSettingsModule* module) { DB::g_pGlobalVehicleSettings = module; }
void ClearGlobalVehicleSettings() { DB::g_pGlobalVehicleSettings = nullptr; }
// Null before a module is set and after it is cleared, so callers check the result.
IDefaultGlobalVehicleSettingsModule* GetGlobalVehicleSettings() { return DB::g_pGlobalVehicleSettings; }

namespace GameData {

namespace {
// Indices outside 0 to 3 give a null id instead of reading past the player array; -1, the "not
// found" answer of GetPlayerIndex, can therefore be passed in.
const CObjectId& PlayerIdAt(int index) {
  static const CObjectId none;
  return index >= 0 && index < 4 ? GameDataIds::kPlayers[index] : none;
}
}  // namespace

const CObjectId& GetPlayerId(int playerIndex) { return PlayerIdAt(playerIndex); }

// The inverse of GetPlayerId for the indices 0 to 3; -1 for an id that is none of the four
// players.
int GetPlayerIndex(const CObjectId& id) {
  for (int i = 0; i < 4; ++i) {
    if (PlayerIdAt(i) == id) return i;
  }
  return -1;
}

// Compares with the fixed list of custom pilot ids only; the pilot table is not asked.
bool IsCustomPilotId(const CObjectId& id) {
  for (const CObjectId& custom : GameDataIds::kCustomPilots) {
    if (custom == id) return true;
  }
  return false;
}

// True for the player indices 0 and 1. The players at 2 and 3 give false just like an ordinary
// pilot, and so does the -1 of an unknown id.
bool IsLocalPlayerOneOrTwo(const CObjectId& id) {
  const int index = GetPlayerIndex(id);
  return index == 0 || index == 1;
}

// Ordering for a sort: the first two players come first, by player index, and the rest follow by
// pilot index. Pilot 5, player index 1, pilot 2 and player index 0 end up as player 0, player 1,
// pilot 2, pilot 5. Equal ids give false both ways, as a sort requires.
bool LessByPlayerOrder(const CObjectId& a, const CObjectId& b) {
  const bool aPlayer = IsLocalPlayerOneOrTwo(a);
  const bool bPlayer = IsLocalPlayerOneOrTwo(b);
  if (aPlayer && bPlayer) return GetPlayerIndex(a) < GetPlayerIndex(b);
  // Exactly one of the two is a player here, so the answer is whether that one is a.
  if (aPlayer != bPlayer) return aPlayer;
  // Unsigned comparison puts a negative index behind the valid ones: -1 compares as 4294967295.
  return static_cast<KIV::uint32>(DB::GetPilotIndex(a)) < static_cast<KIV::uint32>(DB::GetPilotIndex(b));
}

// One track per weekend, in the championship's order. Weekends without a record or a known track
// are left out, so the list can be shorter than that of GetChampionshipEntryIds and positions in
// the two need not agree. A track used by two weekends appears twice.
void CollectChampionshipTracks(KIV::CGrowableArray<CObjectId>& out, const CObjectId& championshipKey) {
  out.Clear();
  const DB::Championship* championship = DB::FindChampionship(championshipKey);
  if (championship == nullptr) return;
  for (const DB::WeekendConf* entry : championship->m_Weekends) {
    const DB::Weekend* weekend = DB::FindWeekend(entry->m_Key);
    const DB::Track* track = weekend != nullptr ? DB::FindTrack(weekend->m_Track) : nullptr;
    if (track != nullptr) out.PushBack(track->m_Key);
  }
}

// Adds to the output without clearing it, and keys already there are not added again.
// Championships with the tracks A, B and B, C give A, B, C, in order of first appearance.
void CollectAllChampionshipTracks(KIV::CGrowableArray<CObjectId>& out) {
  KIV::CGrowableArray<CObjectId> tracks;
  const DB::ChampionshipList* table = DB::lookup::TableOf(&DB::DataBaseMng::m_pChampionshipList);
  const int count = table != nullptr ? table->CountRecords() : 0;
  for (int i = 0; i < count; ++i) {
    // The scratch list can be reused because CollectChampionshipTracks empties it at the start of
    // each call.
    CollectChampionshipTracks(tracks, table->GetAt(static_cast<KIV::uint32>(i))->m_Key);
    for (const CObjectId& track : tracks) DB::lookup::AppendIfMissing(out, track);
  }
}

}  // namespace GameData
