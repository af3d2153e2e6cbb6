#pragma once
// The weekend record with its own weather tables, and the weather settings of "Data/Race/Weathers.xml".
#include "db/ContentList.h"
#include "db/records/RaceRecords.h"

namespace DB {

// A weather condition a weekend can start with, its chance and the values shown for it.
struct WeatherConf {
  CObjectId m_Key;  // the weather condition
  KIV::int32 m_StartingProbabilityPerc = 100;
  KIV::int32 m_AirTemperatureDegrC = 15;
  KIV::int32 m_GroundTemperatureDegrC = 15;
  KIV::int32 m_HumidityPerc = 30;
  KIV::int32 m_WindSpeedKmH = 10;
};

// A possible change between two weather conditions; its weight is the element's text.
struct WeatherChange {
  const CObjectId& GetId() const { return m_From; }
  CObjectId m_From;
  CObjectId m_To;
  KIV::int32 m_Weight = 0;
};

void ReadWeatherConf(WeatherConf& record, CZL_XmlElement* element);
void ReadWeatherChange(WeatherChange& record, CZL_XmlElement* element);

// Every change is kept, repeats too.
class WeatherChangeList : public ContentList<WeatherChange> {
 public:
  WeatherChangeList();
};

// The weather configurations of one weekend (a repeated condition replaces the earlier one in
// place) and its embedded changes; both hold their records in the package "DEFAULT_PACKAGE_ID".
class WeatherConfList : public ContentList<WeatherConf> {
 public:
  WeatherConfList();
  // Reads a "WeekendWeatherConf" element: "WeatherConfigurations" and "WeatherChanges" children.
  void ReadWeekendWeather(CZL_XmlElement* element);

  WeatherChangeList m_Changes;
};

struct Weekend {
  CObjectId m_Key;
  CObjectId m_Track;
  CObjectId m_LightCondition;
  TextLib::TextEntry m_Name;
  WeatherConfList m_Weather;

  void Read(CZL_XmlElement* element);
};

void ReadWeekend(Weekend& record, CZL_XmlElement* element);

// The package of records a weekend or the default options read themselves, "DEFAULT_PACKAGE_ID".
const CObjectId& DefaultPackageId();

struct WeatherStatus {
  float m_Cloudiness = -1.0f;
  float m_Wind = -1.0f;
  float m_Rainfall = -1.0f;
  float m_AsphaltWet = -1.0f;
  float m_TrackWet = -1.0f;
  float m_AsphaltRubber = -1.0f;
  float m_AirTemperature = -1.0f;
  float m_AsphaltTemperature = -1.0f;
  float m_SplineWet = -1.0f;
};

struct RainfallEvolving {
  float m_Min = -1.0f;
  float m_Max = -1.0f;
  float m_ChangeMinPeriod = -1.0f;
  float m_ChangeMaxPeriod = -1.0f;
  float m_MinChange = -1.0f;
  float m_MaxChange = -1.0f;
};

struct WeatherCategory {
  CObjectId m_Weather;
  bool m_DynamicRain = false;
  WeatherStatus m_InitialStatus;
  WeatherStatus m_FinalStatus;
  RainfallEvolving m_Rainfall;
};

struct SessionWeather {
  CObjectId m_Session;
  OwnedList<WeatherCategory> m_Categories;
};

// The race weathers: wetting speed, rubber gamma and the weather categories of each session.
struct WeatherSettings {
  void Read(CZL_XmlElement* root);

  float m_RainWetningSpeed = -1.0f;
  float m_GfxRubberLevelGamma = -1.0f;
  OwnedList<SessionWeather> m_Sessions;
};

void ReadWeatherStatus(WeatherStatus& status, CZL_XmlElement* element);
void ReadRainfallEvolving(RainfallEvolving& rainfall, CZL_XmlElement* element);

}  // namespace DB
