#pragma once
// WeatherConditionsModule: the weather of the game mode's next event by time period, as the menus
// and the race set-up read it. The conditions are the game mode's (bound by the owner, not owned).
#include "modules/ModuleInterfaces.h"

namespace GameData {
class WeatherConditions;
}

class WeatherConditionsModule : public IWeatherConditionsModule {
 public:
  static const ClassID s_ClassID;  // "WeatherConditionsModule", parent "IWeatherConditionsModule"
  explicit WeatherConditionsModule(GameData::WeatherConditions* conditions = nullptr) : m_pConditions(conditions) {}
  const ClassID& GetClassID() const override { return s_ClassID; }
  void SetConditions(GameData::WeatherConditions* conditions) { m_pConditions = conditions; }

  CObjectId GetWeatherId(const CObjectId& period) const override;
  KIV::int32 GetAirTemperature(const CObjectId& period) const override;
  KIV::int32 GetGroundTemperature(const CObjectId& period) const override;
  KIV::int32 GetWindSpeed(const CObjectId& period) const override;
  CObjectId GetWindDirection(const CObjectId& period) const override;

 private:
  GameData::WeatherConditions* m_pConditions;
};
