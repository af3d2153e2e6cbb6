// The reflected classes of the weekend weather: member names are the save fields, in save order.
#include <cstddef>

#include "gamedata/options/WeatherConditions.h"
#include "genericlib/meta/DescribeClass.h"

namespace GameData {

KIV::Metadata::Class* WeatherConditions::WeatherData::GetMetadata() {
  using T = WeatherData;
  return DescribeClass<T, 6>({"GameData::WeatherConditions::WeatherData"}, [](ClassProperties& p) {
    p.Add<CObjectId>("WeatherId", offsetof(T, WeatherId), sizeof(CObjectId));
    p.Add<GInt>("AirTemperature", offsetof(T, AirTemperature), sizeof(GInt));
    p.Add<GInt>("GroundTemperature", offsetof(T, GroundTemperature), sizeof(GInt));
    p.Add<GInt>("WindSpeed", offsetof(T, WindSpeed), sizeof(GInt));
    p.Add<CObjectId>("WindDirection", offsetof(T, WindDirection), sizeof(CObjectId));
    p.Add<GInt>("Humidity", offsetof(T, Humidity), sizeof(GInt));
  });
}

KIV::Metadata::Class* WeatherConditions::TimePeriodWeatherPair::GetMetadata() {
  using T = TimePeriodWeatherPair;
  return DescribeClass<T, 2>({"GameData::WeatherConditions::TimePeriodWeatherPair"}, [](ClassProperties& p) {
    p.Add<CObjectId>("TimePeriod", offsetof(T, TimePeriod), sizeof(CObjectId));
    p.Add<WeatherData>("Weather", offsetof(T, Weather), sizeof(WeatherData));
  });
}

KIV::Metadata::Class* WeatherConditions::GetMetadata() {
  using T = WeatherConditions;
  return DescribeClass<T, 3>({"GameData::WeatherConditions"}, [](ClassProperties& p) {
    // The array accessor grows the map with cleared entries when a save holds more of them.
    p.AddArray<TimePeriodWeatherPair>("WeatherMap", offsetof(T, WeatherMap), sizeof(T::WeatherMap));
    p.Add<GInt>("RandomSeed", offsetof(T, RandomSeed), sizeof(GInt));
    p.Add<GBool>("Generate", offsetof(T, Generate), sizeof(GBool));
  });
}

// Built before main, as every reflected class of the game data.
extern const KIV::Metadata::Class* const g_WeatherClasses[];
const KIV::Metadata::Class* const g_WeatherClasses[] = {
    WeatherConditions::WeatherData::GetMetadata(),
    WeatherConditions::TimePeriodWeatherPair::GetMetadata(),
    WeatherConditions::GetMetadata(),
};

}  // namespace GameData
