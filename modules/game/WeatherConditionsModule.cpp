#include "modules/game/WeatherConditionsModule.h"

#include "gamedata/options/WeatherConditions.h"

const ClassID WeatherConditionsModule::s_ClassID("WeatherConditionsModule", &IWeatherConditionsModule::s_ClassID);

namespace {
const GameData::WeatherConditions::WeatherData* Find(const GameData::WeatherConditions* conditions,
                                                     const CObjectId& period) {
  const auto* pair = conditions != nullptr ? conditions->FindTimePeriodWeather(period) : nullptr;
  return pair != nullptr ? &pair->Weather : nullptr;
}
}  // namespace

CObjectId WeatherConditionsModule::GetWeatherId(const CObjectId& period) const {
  const auto* weather = Find(m_pConditions, period);
  return weather != nullptr ? weather->WeatherId : CObjectId();
}

KIV::int32 WeatherConditionsModule::GetAirTemperature(const CObjectId& period) const {
  const auto* weather = Find(m_pConditions, period);
  return weather != nullptr ? weather->AirTemperature : 0;
}

KIV::int32 WeatherConditionsModule::GetGroundTemperature(const CObjectId& period) const {
  const auto* weather = Find(m_pConditions, period);
  return weather != nullptr ? weather->GroundTemperature : 0;
}

KIV::int32 WeatherConditionsModule::GetWindSpeed(const CObjectId& period) const {
  const auto* weather = Find(m_pConditions, period);
  return weather != nullptr ? weather->WindSpeed : 0;
}

CObjectId WeatherConditionsModule::GetWindDirection(const CObjectId& period) const {
  const auto* weather = Find(m_pConditions, period);
  return weather != nullptr ? weather->WindDirection : CObjectId();
}
