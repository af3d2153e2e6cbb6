/*
 * Fills weekend and weather-settings records from XML elements. The two list classes are built
 * from table formats that pair an element name with a reader and a key function; WeatherConfList
 * also holds the list of changes and sends each part of a weekend's weather to the right list. The
 * nested settings go through AppendSubRecord instead, which allocates a sub-record, reads it and
 * hands it to the owning list. Readers fill a record that already exists, so its defaults are in
 * place before they run.
 */
#include "db/records/WeekendRecords.h"

#include "db/XmlColumns.h"
#include "xmllib/ZL_XmlDoc.h"

namespace DB {

namespace {

// The key is the starting condition alone, so changes can share it: A to B and A to C both give A.
const CObjectId& ChangeKey(const WeatherChange& record) { return record.GetId(); }
const CObjectId& ConfKey(const WeatherConf& record) { return record.m_Key; }

// Callback for AppendSubRecord, which passes a freshly built category. Children are matched by
// tag, so their order does not matter, and a tag other than the three below is passed over.
void ReadWeatherCategory(WeatherCategory& category, CZL_XmlElement* element) {
  ReadKeyAttribute(category.m_Weather, element, u"WheatherId");
  ReadBoolAttribute(category.m_DynamicRain, element, u"DynamicRain");
  ForEachChild(element, [&](CZL_XmlElement* child) {
    if (TagIs(child, u"InitialStatus")) {
      ReadWeatherStatus(category.m_InitialStatus, child);
    } else if (TagIs(child, u"FinalStatus")) {
      ReadWeatherStatus(category.m_FinalStatus, child);
    } else if (TagIs(child, u"RainfallEvolving")) {
      ReadRainfallEvolving(category.m_Rainfall, child);
    }
  });
}

void ReadSessionWeather(SessionWeather& session, CZL_XmlElement* element) {
  ReadKeyAttribute(session.m_Session, element, u"SessionId");
  ForEachChild(element, [&](CZL_XmlElement* child) {
    // Each "WeatherCategories" element is itself one category, not a container of them: three such
    // elements append three entries.
    if (TagIs(child, u"WeatherCategories")) AppendSubRecord(session.m_Categories.m_Entries, child, &ReadWeatherCategory);
  });
}

}  // namespace

// Built on the first call, so other static initializers can use it whatever the order they run in.
const CObjectId& DefaultPackageId() {
  static const CObjectId id("DEFAULT_PACKAGE_ID");
  return id;
}

void ReadWeatherConf(WeatherConf& record, CZL_XmlElement* element) {
  ReadKeyAttribute(record.m_Key, element, u"WeatherCondition_Key");
  ReadIntAttribute(record.m_StartingProbabilityPerc, element, u"StartingProbabilityPerc_Val");
  // The names are tried in turn and || stops at the first reader that returns true, so a child
  // fills one field at most. The cast discards the chain's result: a child that matches none is
  // not an error.
  ForEachChild(element, [&](CZL_XmlElement* child) {
    (void)(ReadXmlIntIfNamed(record.m_AirTemperatureDegrC, child, u"UI_AirTemperatureDegrC_Val") ||
           ReadXmlIntIfNamed(record.m_GroundTemperatureDegrC, child, u"UI_GroundTemperatureDegrC_Val") ||
           ReadXmlIntIfNamed(record.m_HumidityPerc, child, u"UI_HumidityPerc_Val") ||
           ReadXmlIntIfNamed(record.m_WindSpeedKmH, child, u"UI_WindSpeedKmH_Val"));
  });
}

void ReadWeatherChange(WeatherChange& record, CZL_XmlElement* element) {
  ReadKeyAttribute(record.m_From, element, u"From");
  ReadKeyAttribute(record.m_To, element, u"To");
  record.m_Weight = element->GetInt(record.m_Weight);
}

// Appending is needed because the key is m_From alone: given A to B and then A to C, replacing by
// key would keep just the second.
WeatherChangeList::WeatherChangeList()
    : ContentList(MakeTableFormat<WeatherChange, WeatherChange, &ReadWeatherChange, &ChangeKey>(u"WeatherChange",
                                                                                                RepeatRule::kAppend)) {}

WeatherConfList::WeatherConfList()
    : ContentList(MakeTableFormat<WeatherConf, WeatherConf, &ReadWeatherConf, &ConfKey>(u"WeatherConf",
                                                                                        RepeatRule::kReplace)) {}

void WeatherConfList::ReadWeekendWeather(CZL_XmlElement* element) {
  ForEachChild(element, [&](CZL_XmlElement* child) {
    if (TagIs(child, u"WeatherConfigurations")) {
      // Both lists load under the same package identifier, so code looking up a weekend's own
      // records has to use DefaultPackageId() as well.
      LoadElement(child, DefaultPackageId());
    } else if (TagIs(child, u"WeatherChanges")) {
      m_Changes.LoadElement(child, DefaultPackageId());
    }
  });
}

void Weekend::Read(CZL_XmlElement* element) {
  ReadKeyAttribute(m_Key, element, u"Key");
  ReadKeyAttribute(m_Track, element, u"Track_Key");
  ReadKeyAttribute(m_LightCondition, element, u"LightCondition_Key");
  ForEachChild(element, [&](CZL_XmlElement* child) {
    // This return leaves the lambda for the current child; it does not end Weekend::Read.
    if (ReadTextEntryElement(m_Name, child, u"UI_Name_Txt")) return;
    if (TagIs(child, u"WeekendWeatherConf")) m_Weather.ReadWeekendWeather(child);
  });
}

void ReadWeekend(Weekend& record, CZL_XmlElement* element) { record.Read(element); }

// Serves both the initial and the final status of a category, so an attribute added here applies
// to both. A new status holds -1 in each field before the read.
void ReadWeatherStatus(WeatherStatus& status, CZL_XmlElement* element) {
  ReadFloatAttribute(status.m_Cloudiness, element, u"Cloudiness");
  ReadFloatAttribute(status.m_Wind, element, u"Wind");
  ReadFloatAttribute(status.m_Rainfall, element, u"Rainfall");
  ReadFloatAttribute(status.m_AsphaltWet, element, u"AsphaltWet");
  ReadFloatAttribute(status.m_TrackWet, element, u"TrackWet");
  ReadFloatAttribute(status.m_AsphaltRubber, element, u"AsphaltRubber");
  ReadFloatAttribute(status.m_AirTemperature, element, u"AirTemperature");
  ReadFloatAttribute(status.m_AsphaltTemperature, element, u"AsphaltTemperature");
  ReadFloatAttribute(status.m_SplineWet, element, u"SplineWet");
}

void ReadRainfallEvolving(RainfallEvolving& rainfall, CZL_XmlElement* element) {
  ReadFloatAttribute(rainfall.m_Min, element, u"Min");
  ReadFloatAttribute(rainfall.m_Max, element, u"Max");
  ReadFloatAttribute(rainfall.m_ChangeMinPeriod, element, u"ChangeMinPeriod");
  ReadFloatAttribute(rainfall.m_ChangeMaxPeriod, element, u"ChangeMaxPeriod");
  ReadFloatAttribute(rainfall.m_MinChange, element, u"MinChange");
  ReadFloatAttribute(rainfall.m_MaxChange, element, u"MaxChange");
}

void WeatherSettings::Read(CZL_XmlElement* root) {
  ReadFloatAttribute(m_RainWetningSpeed, root, u"RainWetningSpeed");
  ReadFloatAttribute(m_GfxRubberLevelGamma, root, u"GfxRubberLevelGamma");
  ForEachChild(root, [&](CZL_XmlElement* child) {
    // Two levels of lists are built here: each "Sessions" element becomes one SessionWeather,
    // whose reader appends its own categories. Two such elements with three categories each give
    // two entries of three. Reading another root into the same settings adds sessions to those
    // already held.
    if (TagIs(child, u"Sessions")) AppendSubRecord(m_Sessions.m_Entries, child, &ReadSessionWeather);
  });
}

}  // namespace DB
