/*
 * Fills a map with one weather entry per time period of a race weekend and answers questions about
 * it. GenerateWeather clears the map, then walks the periods in order; unless the options fix the
 * weather, each pick depends on the entry before it. PickWeighted chooses the weather id, and
 * RandomiseWeather then varies the configured figures around it. Both take their random numbers
 * from RandomSeed, so the order and number of draws decide the result. The session methods and
 * temperature getters only read the map, so they need it generated or loaded first.
 */
#include "gamedata/options/WeatherConditions.h"

#include <algorithm>

#include "db/RaceLookups.h"
#include "db/records/OptionRecords.h"
#include "db/records/WeekendRecords.h"
#include "gamedata/GameDataIds.h"
#include "gamedata/options/GameModeConfigs.h"
#include "gamedata/options/PlayerChoice.h"
#include "gamedata/options/RaceOptions.h"
#include "gamedata/options/WeekendSessionSets.h"
#include "genericlib/math/Ran0Random.h"

namespace GameData {

namespace {

const CObjectId& RandomWeatherId() { return GameDataIds::kRandom; }

// An unknown weather yields the null id, so two unknown weathers compare as the same track
// condition. The static keeps the returned reference valid after the call.
const CObjectId& TrackConditionOf(const CObjectId& weatherId) {
  static const CObjectId none;
  const DB::WeatherCondition* condition = DB::FindWeatherCondition(weatherId);
  return condition != nullptr ? condition->m_TrackCondition : none;
}

// (2r - 1) x spread, truncated toward zero, plus the base value; in single precision.
KIV::int32 VaryWeatherValue(float r, KIV::uint32 spread, KIV::int32 base) {
  // With r = 0.75, spread 5 and base 20 the offset is 2.5, cut to 2, giving 22; r = 0.25 gives
  // -2.5, cut to -2, so 18.
  const float offset = (2.0f * r - 1.0f) * static_cast<float>(static_cast<KIV::int32>(spread));
  return static_cast<KIV::int32>(offset) + base;
}

}  // namespace

WeatherConditions::WeatherConditions()
    : RandomSeed(static_cast<KIV::int32>(ModeSeedMicroseconds())) {
  WeatherMap.Resize(kMapEntries);
}

float WeatherConditions::Draw() { return Ran0Random::NextFloat(RandomSeed); }

void WeatherConditions::ClearMap() {
  for (TimePeriodWeatherPair& entry : WeatherMap) entry = TimePeriodWeatherPair();
}

CObjectId WeatherConditions::PickWeighted(const KIV::CGrowableArray<DB::KeyValue>& candidates) {
  const float r = Draw();
  KIV::uint32 total = 0;
  for (const DB::KeyValue& candidate : candidates) total += static_cast<KIV::uint32>(candidate.m_Value);
  // With weights 30 and 70, r = 0.25 gives threshold 25 and the first candidate's sum of 30
  // reaches it; r = 0.5 gives 50, which only the second reaches at 100. A threshold of 0 takes the
  // first candidate.
  const KIV::uint32 threshold = static_cast<KIV::uint32>(r * static_cast<float>(total));
  KIV::uint32 sum = 0;
  for (const DB::KeyValue& candidate : candidates) {
    sum += static_cast<KIV::uint32>(candidate.m_Value);
    if (sum >= threshold) return candidate.m_Key;
  }
  return CObjectId();
}

void WeatherConditions::RandomiseWeather(WeatherData& weather, const DB::Weekend& weekend) {
  // Without a weather id, or a configuration for it in this weekend, the figures stay as they are
  // and no random number is used up.
  if (weather.WeatherId.IsEmpty()) return;
  const DB::WeatherConf* conf = weekend.m_Weather.Find(weather.WeatherId);
  if (conf == nullptr) return;
  const float r1 = Draw();
  weather.AirTemperature = VaryWeatherValue(r1, DB::GetAirTemperatureRandom(), conf->m_AirTemperatureDegrC);
  const float r2 = Draw();
  weather.GroundTemperature = VaryWeatherValue(r2, DB::GetGroundTemperatureRandom(), conf->m_GroundTemperatureDegrC);
  const float r3 = Draw();
  weather.Humidity = VaryWeatherValue(r3, DB::GetHumidityRandom(), conf->m_HumidityPerc);
  const float r4 = Draw();
  weather.WindSpeed = VaryWeatherValue(r4, DB::GetWindSpeedRandom(), conf->m_WindSpeedKmH);
  // Every direction can be drawn, each as often: min(trunc(r x count), count - 1).
  const float r5 = Draw();
  const int count = DB::GetWindDirectionCount();
  if (count <= 0) return;
  // With 8 directions, r = 0.5 gives index 4; the cap matters for r = 1.0, where the product 8
  // would lie past the end.
  const int index = std::min(static_cast<int>(r5 * static_cast<float>(count)), count - 1);
  if (const DB::WindDirection* direction = DB::GetWindDirectionAt(static_cast<KIV::uint32>(index))) {
    weather.WindDirection = direction->m_Key;
  }
}

void WeatherConditions::GenerateWeather(const PlayerChoice* choice, const RaceOptions* options) {
  if (!Generate) return;
  if (WeatherMap.Count() < kMapEntries) WeatherMap.Resize(kMapEntries);
  // Cleared before the checks on choice and weekend, so a failed generation leaves an empty map
  // rather than the previous weekend's weather.
  ClearMap();
  if (choice == nullptr) return;
  const int periods = std::min(DB::GetTimePeriodCount(), static_cast<int>(kMapEntries));
  const DB::Weekend* weekend = DB::FindWeekend(choice->WeekendId);
  if (weekend == nullptr) return;
  const bool fixed = options != nullptr && options->WeatherCondition != RandomWeatherId();
  KIV::CGrowableArray<DB::KeyValue> candidates;
  for (int i = 0; i < periods; ++i) {
    TimePeriodWeatherPair& entry = WeatherMap[i];
    const DB::TimePeriod* period = DB::GetTimePeriodAt(static_cast<KIV::uint32>(i));
    if (fixed) {
      if (period != nullptr) entry.TimePeriod = period->m_Key;
      entry.Weather.WeatherId = options->WeatherCondition;
      RandomiseWeather(entry.Weather, *weekend);
      continue;
    }
    candidates.Clear();
    // Later periods follow the changes allowed from the preceding weather. The first period, or
    // one after an entry left empty, starts again from the weekend's own probabilities.
    if (i > 0 && !WeatherMap[i - 1].Weather.WeatherId.IsEmpty()) {
      DB::CollectWeatherChangesFrom(candidates, *weekend, WeatherMap[i - 1].Weather.WeatherId);
    } else {
      DB::CollectWeekendWeatherProbabilities(candidates, *weekend);
    }
    // The entry stays cleared, time period included, so a search for this period will not find it.
    if (candidates.IsEmpty()) continue;
    if (period != nullptr) entry.TimePeriod = period->m_Key;
    entry.Weather.WeatherId = PickWeighted(candidates);
    RandomiseWeather(entry.Weather, *weekend);
  }
}

void WeatherConditions::ApplySessionWeather(PlayerChoice& choice) const {
  const DB::WeatherCondition* starting = DB::GetWeekendStartingWeather(choice.WeekendId);
  // Set first as the fallback that stays when the session has no time period or the map has no
  // entry for it.
  choice.CurrentWeather = starting != nullptr ? starting->m_Key : CObjectId();
  const DB::TimePeriod* period =
      DB::GetSessionTimePeriod(choice.WeekendId, choice.CategoryId, choice.CurrentWeekendSessionId);
  if (period == nullptr) return;
  const int count = std::min(WeatherMap.Count(), static_cast<int>(kMapEntries));
  for (int i = 0; i < count; ++i) {
    // The loop runs on after a match, so the last entry of a repeated period counts here, while
    // FindTimePeriodWeather returns the first.
    if (WeatherMap[i].TimePeriod == period->m_Key) choice.CurrentWeather = WeatherMap[i].Weather.WeatherId;
  }
}

// The index only bounds the request and detects the first session; the period compared comes from
// the choice's CurrentWeekendSessionId, so both must mean the same session.
void WeatherConditions::UpdateWeatherChangedFlag(int sessionIndex, PlayerChoice& choice,
                                                 const RaceOptions* options) const {
  KIV::CGrowableArray<CObjectId> enabled;
  GetEnabledWeekendSessions(enabled, choice.WeekendSessionSequenceId,
                            options != nullptr ? options->WeekendSession : CObjectId());
  if (sessionIndex < 0 || sessionIndex >= enabled.Count()) return;
  // Find turns a repeated session into its first position: with sessions A, B, A, index 2 gives k
  // = 0 and counts as the first session.
  const int k = enabled.Find(enabled[sessionIndex]);
  if (k >= WeatherMap.Count()) return;
  if (k == 0) {
    choice.m_bWeatherChanged = true;
    return;
  }
  const DB::TimePeriod* period =
      DB::GetSessionTimePeriod(choice.WeekendId, choice.CategoryId, choice.CurrentWeekendSessionId);
  if (period == nullptr) return;
  // Starts at 1 because each entry is compared with its predecessor; a session in the map's first
  // period leaves the flag untouched.
  for (int i = 1; i < WeatherMap.Count(); ++i) {
    const TimePeriodWeatherPair& entry = WeatherMap[i];
    if (entry.TimePeriod != period->m_Key) continue;
    const CObjectId& previous = WeatherMap[i - 1].Weather.WeatherId;
    if (entry.Weather.WeatherId == previous) {
      choice.m_bWeatherChanged = false;
      continue;
    }
    // Different weather ids alone are not enough: the flag is raised only when their track
    // conditions differ too.
    choice.m_bWeatherChanged = TrackConditionOf(entry.Weather.WeatherId) != TrackConditionOf(previous);
    return;
  }
}

const WeatherConditions::TimePeriodWeatherPair* WeatherConditions::FindTimePeriodWeather(
    const CObjectId& timePeriodId) const {
  const int count = std::min(WeatherMap.Count(), static_cast<int>(kMapEntries));
  for (int i = 0; i < count; ++i) {
    if (WeatherMap[i].TimePeriod == timePeriodId) return &WeatherMap[i];
  }
  return nullptr;
}

// A result of 0 can mean zero degrees or a period the map does not have; FindTimePeriodWeather
// tells them apart.
KIV::int32 WeatherConditions::GetAirTemperature(const CObjectId& timePeriodId) const {
  const TimePeriodWeatherPair* entry = FindTimePeriodWeather(timePeriodId);
  return entry != nullptr ? entry->Weather.AirTemperature : 0;
}

KIV::int32 WeatherConditions::GetGroundTemperature(const CObjectId& timePeriodId) const {
  const TimePeriodWeatherPair* entry = FindTimePeriodWeather(timePeriodId);
  return entry != nullptr ? entry->Weather.GroundTemperature : 0;
}

}  // namespace GameData
