// The reflected classes of options, choices, set-ups and the event tree: their names and the order of
// their members are the saved profile's and the bindings' field names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gamedata/events/EventConfig.h"
#include "gamedata/events/EventContainer.h"
#include "gamedata/events/EventPool.h"
#include "gamedata/options/Options.h"
#include "gamedata/options/PlayerChoice.h"
#include "gamedata/options/RaceOptions.h"
#include "gamedata/options/WeatherConditions.h"
#include "gamedata/profile/DynamicPilot.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Property.h"

namespace {

using namespace GameData;

// Checks the reflected shape of the game-data classes against written-out expectations. A table
// pairs each class's metadata with its name and its member names, and a loop compares them; the
// member list is flattened into strings in index order, so one vector comparison shows a renamed,
// added, removed or moved member. Some array lengths are then checked by property index. The event
// container has a test of its own, which fixes only the start and the end of its list.
std::vector<std::string> Names(const KIV::Metadata::Class* cls) {
  std::vector<std::string> names;
  for (int i = 0; i < cls->GetPropertyCount(); ++i) names.push_back(cls->GetPropertyAt(i)->GetName());
  return names;
}

TEST(GameDataMetadataTest, SavedFieldsInTheirOrder) {
  // One row per class. The metadata pointer is only borrowed, and the fields must be listed in
  // property index order, because the comparison goes by position as well as by text.
  struct Case {
    KIV::Metadata::Class* cls;
    const char* name;
    std::vector<std::string> fields;
  };
  // The names are the registered ones and need not follow the C++ nesting: Options::SoundOptions
  // is expected as "GameData::SoundOptions" and DynamicPilot without a namespace, while
  // DynamicPreset::DynamicPresetData keeps its outer class. Spellings such as "Partecipant" and
  // "m_poControllerConfig" are part of the expected text, so changing one here alone makes its row
  // fail.
  const Case cases[] = {
      {RaceOptions::GetMetadata(), "GameData::RaceOptions",
       {"TractionHelp", "ESC", "AiDifficulty", "RaceLengthPercentage", "WeekendSession", "WeatherCondition", "BikeDamage",
        "TechProblem", "TyreWear", "RewindsCount", "DisciplinaryFlags", "CollisionsEnabled"}},
      {RaceOptionsSettings::GetMetadata(), "GameData::RaceOptionsSettings",
       {"AiDifficulty", "RaceLengthPercentage", "WeekendSession", "WeatherCondition", "BikeDamage", "TechProblem",
        "TyreWear", "RewindsCount", "DisciplinaryFlags", "LapsCount", "ForceLaps"}},
      {RaceOptionsContextSettingsSet::RaceOptionsContextSettings::GetMetadata(),
       "GameData::RaceOptionsContextSettingsSet::RaceOptionsContextSettings", {"ContextId", "RaceOptionsSettings"}},
      {RaceOptionsContextSettingsSet::GetMetadata(), "GameData::RaceOptionsContextSettingsSet",
       {"RaceOptionsContextSettingsArray"}},
      {PlayerChoice::GetMetadata(), "GameData::PlayerChoice",
       {"CategoryId", "RosterId", "PilotId", "TrackId", "NumPlayers", "WeekendId", "ChampionshipId", "CurrentWeather",
        "CurrentWeekendSessionId", "WeekendSessionSequenceId"}},
      {ParticipantStartingPos::GetMetadata(), "GameData::ParticipantStartingPos", {"Partecipant", "Pos"}},
      {UIPlayerSelections::GetMetadata(), "GameData::UIPlayerSelections",
       {"QuickRaceCategoryId", "ChampionshipCategoryId", "OLCategoryId", "ZE1PilotId", "ZE2PilotId", "ZE1TeamId",
        "ZE2TeamId", "TrackId", "OLTrackId", "ChampConfig", "ChampTrackCount", "OLGameModeId"}},
      {CustomIdealSettingPair::GetMetadata(), "GameData::CustomIdealSettingPair", {"Key", "Value"}},
      {DynamicPreset::DynamicPresetData::GetMetadata(), "GameData::DynamicPreset::DynamicPresetData",
       {"Settings", "Key", "Name", "Category", "Track", "Weather", "Date", "Time", "Empty"}},
      {DynamicPreset::GetMetadata(), "GameData::DynamicPreset", {"Data"}},
      {DynamicPresetAddon::GetMetadata(), "GameData::DynamicPresetAddon", {"Addons"}},
      {EventContainer::EventParticipants::GetMetadata(), "GameData::EventContainer::EventParticipants",
       {"Size", "Capacity", "ParticipantIds"}},
      {EventConfig::GetMetadata(), "GameData::EventConfig", {"ClassID", "EventSimulationRequired"}},
      {EventPool::GetMetadata(), "GameData::EventPool", {"Pool"}},
      {EventPool::EventContainerItemList::GetMetadata(), "GameData::EventPool::EventContainerItemList", {"Events"}},
      {EventPool::EventContainerItem::GetMetadata(), "GameData::EventPool::EventContainerItem", {"EventContainer", "Used"}},
      {WeatherConditions::WeatherData::GetMetadata(), "GameData::WeatherConditions::WeatherData",
       {"WeatherId", "AirTemperature", "GroundTemperature", "WindSpeed", "WindDirection", "Humidity"}},
      {WeatherConditions::TimePeriodWeatherPair::GetMetadata(), "GameData::WeatherConditions::TimePeriodWeatherPair",
       {"TimePeriod", "Weather"}},
      {WeatherConditions::GetMetadata(), "GameData::WeatherConditions", {"WeatherMap", "RandomSeed", "Generate"}},
      {Options::GetMetadata(), "GameData::Options", {"PlayerOptions", "SoundOptions", "m_poControllerConfig"}},
      {Options::SoundOptions::GetMetadata(), "GameData::SoundOptions",
       {"RaceEffectsVolume", "MenuEffectsVolume", "MusicRaceVolume", "MusicMenuVolume", "EngineVolume", "SpeechVolume",
        "SpecialEffectsVolume"}},
      {Options::PlayerOptions::GetMetadata(), "GameData::PlayerOptions",
       {"VideoOptions", "WheelOptions", "RidingHelps", "CameraIndex", "RidingHelpsOnline", "m_bIsOnline"}},
      {Options::WheelOptions::GetMetadata(), "GameData::WheelOptions",
       {"AccDeadzone", "AccSensitivity", "BrakeDeadzone", "BrakeSensitivity", "SteeringLinearity", "SteeringDeadzone"}},
      {Options::VideoOptions::GetMetadata(), "GameData::VideoOptions",
       {"HudAlpha", "MeterUnit", "CelsiusUnit", "MapDirectional", "ArrowsDirectional", "PositionIndicator", "Timing",
        "LapIndicator", "Gauge", "ShowPlayerIndicator", "InfoBox", "GammaCorrection", "RewindHudEnabled",
        "CustomCameraDist"}},
      {Options::RidingHelps::GetMetadata(), "GameData::RidingHelps",
       {"SimulationLevelId", "JointBrakes", "AutoBrake", "SteeringHelp", "AutoRiderWeight", "AutoTransmission",
        "IdealTrajectoryEnabled", "IdealTrajectoryAllTrackEnabled", "RewindsCount", "OLSimulationLevelId"}},
      {DynamicPilot::GetMetadata(), "DynamicPilot",
       {"Key", "Name", "Surname", "NickName", "ShortName", "XLastId", "NationKey", "TeamKey", "EngineerKey", "Poles",
        "Races", "Wins", "Age", "HelmetId", "RidingStyleId", "Font", "Color", "Portrait", "PersonalManager", "Height",
        "RaceNumber"}},
  };
  for (const Case& c : cases) {
    // Has to come first, since both checks after it dereference the class. A null class ends the
    // whole test and the later rows are not reached, while a wrong name or field list lets the
    // loop go on.
    ASSERT_NE(c.cls, nullptr);
    EXPECT_STREQ(c.cls->GetName(), c.name);
    // Vector equality covers length and order: "Value" before "Key" in CustomIdealSettingPair
    // would fail although both names are present.
    EXPECT_EQ(Names(c.cls), c.fields) << c.name;
  }
  // Text fields of the set-ups hold 32 wide characters.
  EXPECT_EQ(DynamicPreset::DynamicPresetData::GetMetadata()->GetPropertyAt(2)->GetCount(), 32);
  // Index 2 is "PilotId", after "CategoryId" and "RosterId". The lengths are looked up by index,
  // so a member inserted ahead of it would make this line test another property.
  EXPECT_EQ(PlayerChoice::GetMetadata()->GetPropertyAt(2)->GetCount(), 2) << "one id per local player";
  // Index 1 is "Name", after "Key". The count is in elements, so 64 means characters and not
  // bytes.
  EXPECT_EQ(DynamicPilot::GetMetadata()->GetPropertyAt(1)->GetCount(), 64) << "wide names of 64 characters";
}

// Members between "WeatherConditions" and "Options" may change without touching this test; the
// first eight and the last two may not.
TEST(GameDataMetadataTest, TheContainerIsIdentifiedByItsClass) {
  const KIV::Metadata::Class* cls = EventContainer::GetMetadata();
  // The type key is given by name, and the same name heads the list below, so renaming that member
  // means changing both places.
  EXPECT_STREQ(cls->GetTypeKeyPropertyName(), "ClassID");
  const std::vector<std::string> names = Names(cls);
  const std::vector<std::string> head = {"ClassID", "ParentEvent", "EventInProgress", "EventEnded", "Results", "Pool",
                                         "PlayerChoice", "WeatherConditions"};
  // Guards the iterator arithmetic below: begin() + 8 on a shorter vector would be undefined
  // behaviour, so the test stops here instead.
  ASSERT_GE(names.size(), head.size());
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + head.size()), head);
  // size() is unsigned, so with a single name size() - 2 would wrap round to a huge index.
  ASSERT_GE(names.size(), 2u);
  EXPECT_EQ(names[names.size() - 2], "Options");
  EXPECT_EQ(names.back(), "RaceOptions");
  // The class can be described through its metadata, but no object can be made from it that way.
  EXPECT_EQ(cls->GetInstancer(), nullptr) << "abstract";
}

}  // namespace
