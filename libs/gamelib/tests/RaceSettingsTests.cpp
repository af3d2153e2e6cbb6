// The race settings record with its participants' configurations, the challenge rules and the base
// settings records of the race and play elements.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "gamelib/elements/RaceElement.h"
#include "gamelib/race/ChallengeSettings.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/race/WeatherStatus.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Enum.h"
#include "kiv/meta/Property.h"
#include "vehicle/VehicleCfg.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace {

// Takes the folder from ZEPH_TEST_DATA, or "data" under the working directory when that is not
// set. The file is read in binary mode, so its line ends arrive unchanged. One that cannot be
// opened gives an empty string, and the failure shows up later, in the test that parses it.
std::string ReadTestData(const char* name) {
  const char* folder = std::getenv("ZEPH_TEST_DATA");
  std::ifstream in(std::string(folder != nullptr ? folder : "data") + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(RaceSettingsTest, DefaultsAndPropertyTable) {
  CAbsRaceSettings settings;
  EXPECT_EQ(settings.MaxRaceTime, -1.0f);
  EXPECT_EQ(settings.MaxRaceExtraTime, -1.0f);
  EXPECT_EQ(settings.Weather, CObjectId("Clear"));
  EXPECT_TRUE(settings.GameMode.IsEmpty());
  EXPECT_EQ(settings.AIDamageImpulseMultiplier, 0.0f);
  EXPECT_TRUE(settings.AllowVehicleCollision && settings.UseLowFreqWorld && settings.ShowPhantoms);
  EXPECT_EQ(settings.SplitScreenPlayers, 1);
  // A lower bound, because a container may reserve more than was asked for.
  EXPECT_GE(settings.Partecipant.Capacity(), CAbsRaceSettings::kMaxVehicles);
  // With no participants listed even index 0 is out of range, and the getter answers with null.
  EXPECT_EQ(settings.GetParticipant(0), nullptr);

  const KIV::Metadata::Class* cls = CAbsRaceSettings::GetMetadata();
  // The metadata name differs from the C++ class name. It is also the root element of the XML in
  // the challenge test below.
  EXPECT_STREQ(cls->GetName(), "RaceSettings");
  ASSERT_EQ(cls->GetPropertyCount(), 41);
  // The properties that must have the saved flag. The loop checks both directions: a listed one
  // without the flag fails, and so does a flagged one that is not listed.
  const char* const kFlagged[] = {"NumVehicles", "NumGhosts", "NumRewind", "MaxRaceTime", "EStartType", "RaceType",
                                  "AllowVehicleCollision", "UseFullEvolvePredictedWorld", "UseLowFreqWorld",
                                  "UseInputPrediction", "SimulateAllPhysicsObjects", "DifficultyLevel",
                                  "DamageMultiplier", "GraphicalDamageMultiplier", "DamageImpulseMultiplier",
                                  "Weather", "WetCondition", "Terrains", "Track", "TyresCatalog", "Partecipant"};
  int flagged = 0;
  for (int i = 0; i < cls->GetPropertyCount(); ++i) {
    const KIV::Metadata::Property* property = cls->GetPropertyAt(i);
    bool listed = false;
    for (const char* name : kFlagged) listed = listed || std::string(name) == property->GetName();
    EXPECT_EQ(property->HasFlag(KIV::Metadata::kPropertySaved), listed) << property->GetName();
    flagged += listed ? 1 : 0;
  }
  // Catches what the loop cannot: a listed name that no property has would match nothing and go
  // unnoticed, but would leave the count below 21.
  EXPECT_EQ(flagged, 21);
  // Samples of the table's order, including its first and last index. An inserted or moved
  // property shifts the ones after it and fails here, even if the total stays 41.
  const struct {
    int index;
    const char* name;
  } kOrder[] = {{0, "GameMode"}, {7, "EStartType"}, {8, "RaceType"}, {21, "AIDamageImpulseMultiplier"},
                {22, "Weather"}, {32, "ChallengeSettings"}, {33, "Terrains"}, {36, "Partecipant"},
                {38, "RaceElement"}, {40, "Category"}};
  for (const auto& row : kOrder) EXPECT_STREQ(cls->GetPropertyAt(row.index)->GetName(), row.name);
}

TEST(RaceSettingsTest, RaceTypesAreFlags) {
  const KIV::Metadata::Enum* types = GetEnumMetadata(EStandard);
  // The values combine bits: 17 is 16 + 1, 18 is 16 + 2, 24 is 16 + 8 and 34 is 32 + 2. The online
  // rows are those containing 16, the time attack rows those containing 1, so 17 is both and 34 is
  // neither.
  const struct {
    const char* name;
    int value;
    bool online;
    bool timeAttack;
  } kCases[] = {{"EStandard", 0, false, false},         {"ETimeAttack", 1, false, true},
                {"EOnlineQuickRace", 18, true, false},  {"EOnlineTimeAttack", 17, true, true},
                {"EOnlineQualification", 24, true, false}, {"EInstantRace", 34, false, false}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // Fatal because the result is dereferenced two lines below.
    ASSERT_NE(types->FindByName(c.name), nullptr);
    CAbsRaceSettings settings;
    settings.RaceType = static_cast<ERaceType>(types->FindByName(c.name)->value);
    EXPECT_EQ(settings.RaceType, c.value);
    EXPECT_EQ(settings.IsOnlineRace(), c.online);
    EXPECT_EQ(settings.IsTimeAttack(), c.timeAttack);
  }
  // The name stands twice in the table: 0 prints as the first.
  EXPECT_STREQ(types->FindByValue(0)->name, "EStandard");
}

class RaceSettingsFileTest : public xmltest::XmlFolderTest {};

TEST_F(RaceSettingsFileTest, TwentyTwoParticipantsReadByPropertyName) {
  ASSERT_TRUE(MakeImage("RaceSettings22.xml", ReadTestData("RaceSettings22.xml")));
  XmlMetadataReader reader;
  // The reader returns an untyped pointer to an object the test then owns. It has to be given back
  // through the class's instancer, as the last line does, and not with a plain delete.
  auto* settings = static_cast<CAbsRaceSettings*>(reader.ReadFile("RaceSettings22.xml", nullptr, CAbsRaceSettings::GetMetadata()));
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(settings->NumVehicles, 22);
  EXPECT_EQ(settings->RaceType, EQuickRace);
  EXPECT_EQ(settings->StartType, ETLight);
  EXPECT_EQ(settings->Weather, CObjectId("Cloudy"));
  EXPECT_EQ(settings->MaxRaceTime, 600.0f);
  EXPECT_EQ(settings->MaxRaceExtraTime, -1.0f);  // not in the file: the default stays
  EXPECT_STREQ(settings->Terrains, "Mud");
  ASSERT_EQ(settings->Partecipant.Count(), 22);
  const CVehicleCfg* human = settings->GetParticipant(0);
  EXPECT_TRUE(human->IsLocalHuman());
  EXPECT_EQ(human->PlayerIndex, 0);
  EXPECT_TRUE(human->m_PlayerInfo.LocalPlayer);
  EXPECT_EQ(human->Pilot, CObjectId("PIL_Player"));
  EXPECT_STREQ(human->DriverName.c_str(), "Player");
  int ai = 0;
  for (int i = 1; i < 22; ++i) {
    const CVehicleCfg* rider = settings->GetParticipant(i);
    // A rider counts only if all four conditions hold, the last being that its stored index equals
    // its position in the list. Entry 0 is the human, which leaves 21.
    ai += rider->IsAI() && !rider->IsHuman() && rider->PlayerIndex == -1 && rider->m_PlayerInfo.Index == i ? 1 : 0;
  }
  EXPECT_EQ(ai, 21);
  CAbsRaceSettings::GetMetadata()->GetInstancer()->Destroy(settings);
}

// The rules read with the settings belong to them (the sanitizer build checks that they are freed).
TEST_F(RaceSettingsFileTest, ChallengeRulesReadWithTheSettingsBelongToThem) {
  ASSERT_TRUE(MakeImage("Challenge.xml", R"(<?xml version="1.0"?>
<RaceSettings RaceType="EChallenge"><ChallengeSettings MaxRaceTime="90" CheckFall="true"/></RaceSettings>
)"));
  XmlMetadataReader reader;
  const KIV::Metadata::Class* cls = CAbsRaceSettings::GetMetadata();
  auto* settings = static_cast<CAbsRaceSettings*>(reader.ReadFile("Challenge.xml", nullptr, cls));
  ASSERT_NE(settings, nullptr);
  ASSERT_NE(settings->ChallengeSettings, nullptr);
  // The settings have a MaxRaceTime of their own. This shows that the nested element's 90 reached
  // the rules' property of that name.
  EXPECT_EQ(settings->ChallengeSettings->MaxRaceTime, 90.0f);
  EXPECT_TRUE(settings->ChallengeSettings->CheckFall);
  // CheckTime does not appear in the file, so it keeps its default.
  EXPECT_FALSE(settings->ChallengeSettings->CheckTime);
  cls->GetInstancer()->Destroy(settings);
}

TEST(ChallengeSettingsTest, DefaultsAndSectionData) {
  CZL_ChallengeSettings challenge;
  EXPECT_EQ(challenge.MaxRaceTime, -1.0f);
  EXPECT_FALSE(challenge.CheckTime);
  // The last element of the array, whose 29 entries are checked through the metadata below.
  EXPECT_EQ(challenge.StartPosition[28], 0.0f);
  EXPECT_STREQ(challenge.GhostFilename, "");
  EXPECT_TRUE(challenge.m_Ids[3].IsEmpty());
  EXPECT_EQ(challenge.GetSectionEntryCount(), 0);
  // With one entry, index 0 is the only valid one. 1 lies just behind the end and -1 before the
  // start, and both give null.
  challenge.m_SectionEntries.PushBack(CZL_ChallengeSettings::SectionEntry{3, 1, 2, 4.5f});
  EXPECT_EQ(challenge.GetSectionEntry(0)->m_fValue, 4.5f);
  EXPECT_EQ(challenge.GetSectionEntry(1), nullptr);
  EXPECT_EQ(challenge.GetSectionEntry(-1), nullptr);
  const KIV::Metadata::Class* cls = CZL_ChallengeSettings::GetMetadata();
  EXPECT_STREQ(cls->GetPropertyAt(cls->GetPropertyCount() - 1)->GetName(), "GhostFilename");
  EXPECT_EQ(cls->GetProperty("StartPosition")->GetCount(), 29);
  EXPECT_EQ(WeatherStatus::GetMetadata()->GetPropertyCount(), 9);
}

TEST(RaceElementSettingsTest, ClassIdentifierIsReadThroughTheGetter) {
  RaceElement::Settings settings;
  EXPECT_TRUE(settings.m_bEnabled);
  const KIV::Metadata::Class* cls = RaceElement::Settings::GetMetadata();
  EXPECT_STREQ(cls->GetName(), "RaceElementSettings");
  EXPECT_STREQ(cls->GetTypeKeyPropertyName(), "ClassID");
  // The property table is asked for the address of the value, as generic code would do it. What it
  // points to must be the 64-bit form of the id made from the class name.
  const void* key = cls->GetProperty("ClassID")->GetDataPtr(&settings, 0);
  ASSERT_NE(key, nullptr);
  EXPECT_EQ(*static_cast<const KIV::uint64*>(key), CObjectId("RaceElementSettings").ToUInt64());
  // There is no instancer here, unlike the race settings, so code that holds just this metadata
  // cannot use one to destroy an instance.
  EXPECT_EQ(cls->GetInstancer(), nullptr);
}

}  // namespace
