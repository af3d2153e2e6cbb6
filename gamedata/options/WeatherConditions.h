#pragma once
// The weather of each time period of a race weekend, drawn when the weekend starts from the weekend's
// weather table and a seeded generator whose state is saved with the record, so that a loaded weekend
// goes on with the same weather.
#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"

namespace KIV::Metadata {
class Class;
}
namespace DB {
struct Weekend;
struct KeyValue;
}  // namespace DB

namespace GameData {

class PlayerChoice;
class RaceOptions;

class WeatherConditions {
 public:
  static constexpr int kMapEntries = 10;

  struct WeatherData {
    static KIV::Metadata::Class* GetMetadata();
    CObjectId WeatherId;
    KIV::int32 AirTemperature = 0;     // degrees Celsius
    KIV::int32 GroundTemperature = 0;  // degrees Celsius
    KIV::int32 WindSpeed = 0;          // km/h
    CObjectId WindDirection;
    KIV::int32 Humidity = 0;  // percent
  };

  struct TimePeriodWeatherPair {
    static KIV::Metadata::Class* GetMetadata();
    CObjectId TimePeriod;
    WeatherData Weather;
  };

  // Ten cleared entries, the seed from the performance counter, generation on.
  WeatherConditions();

  // Draws the weather of every time period of the choice's weekend (nothing while Generate is
  // false). Race options with a fixed weather give every period that weather; null options or
  // "RANDOM" draw it from the weekend's table and its changes.
  void GenerateWeather(const PlayerChoice* choice, const RaceOptions* options);
  // The choice's CurrentWeather for its current session: the weekend's starting weather, replaced by
  // the weather of the session's time period when the map has it.
  void ApplySessionWeather(PlayerChoice& choice) const;
  // Whether the weather of the session (an index among the enabled sessions) differs from the one
  // before it, into the choice's weather-changed flag; the flag keeps its value where nothing says.
  void UpdateWeatherChangedFlag(int sessionIndex, PlayerChoice& choice, const RaceOptions* options) const;

  // The first entry of the period; null when none.
  const TimePeriodWeatherPair* FindTimePeriodWeather(const CObjectId& timePeriodId) const;
  KIV::int32 GetAirTemperature(const CObjectId& timePeriodId) const;
  KIV::int32 GetGroundTemperature(const CObjectId& timePeriodId) const;

  // One weighted draw: the first candidate whose running weight reaches trunc(r x total); the null
  // id when none does.
  CObjectId PickWeighted(const KIV::CGrowableArray<DB::KeyValue>& candidates);
  // Varies the weather around its configuration in the weekend's table, and draws a wind direction.
  void RandomiseWeather(WeatherData& weather, const DB::Weekend& weekend);

  static KIV::Metadata::Class* GetMetadata();

  KIV::CGrowableArray<TimePeriodWeatherPair> WeatherMap;
  KIV::int32 RandomSeed = 0;
  bool Generate = true;

 private:
  float Draw();
  void ClearMap();
};

}  // namespace GameData
