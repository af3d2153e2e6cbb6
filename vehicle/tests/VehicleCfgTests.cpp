// The participant's vehicle configuration.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "gamelib/play/PlayElement.h"
#include "gamelib/setup/BoxSettings.h"
#include "genericlib/MemoryHelpers.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Property.h"
#include "vehicle/VehicleCfg.h"

namespace {

// Checks a participant's vehicle configuration from three sides: its defaults and reflected
// property table, the reading of its driver flags, and its ownership of box settings and
// play-element settings. The table test fixes the property names, their order and which are marked
// as saved, so adding, moving or reflagging a property means changing the lists here too. The
// ownership test ends by deleting the configuration, which must release what it was given.
TEST(VehicleCfgTest, DefaultsAndPropertyTable) {
  CVehicleCfg config;
  EXPECT_EQ(config.PlayerIndex, -1);
  EXPECT_TRUE(config.CodriverIsMan);
  EXPECT_EQ(config.Flags, 0);
  for (const CObjectId* id : std::initializer_list<const CObjectId*>{&config.Pilot, &config.GfxPilot, &config.Team, &config.GfxTeam, &config.Vehicle,
                              &config.GfxVehicle, &config.PhysicsVehicleProperties, &config.FrontTyre,
                              &config.RearTyre, &config.GetAIDriverId()}) {
    EXPECT_TRUE(id->IsEmpty());
  }
  EXPECT_EQ(config.FindPlayElement(CObjectId("Skills")), nullptr);

  const KIV::Metadata::Class* cls = CVehicleCfg::GetMetadata();
  const char* const kOrder[] = {"DriverName", "Results", "ParticipantHash", "Pilot", "GfxPilot", "Team", "GfxTeam",
                                "Vehicle", "GfxVehicle", "FrontTyre", "RearTyre", "PhysicsVehicleProperties",
                                "Flags", "CodriverIsMan", "BoxSettings", "PlayerIndex", "UpgradeSettings",
                                "PhysicsRealismSettings", "PlayElement", "NickName", "AdditionalPlayerText",
                                "PlayerInfo"};
  // ASSERT, because the loop below indexes the class's properties up to 21 and must not run on a
  // shorter table.
  ASSERT_EQ(cls->GetPropertyCount(), 22);
  // Names are looked up with a space on either side, so part of a name does not match. Without the
  // outer spaces, Results and PlayerInfo would count as saved.
  const std::string kUnflagged = " Results CodriverIsMan UpgradeSettings PhysicsRealismSettings PlayElement NickName "
                                 "AdditionalPlayerText PlayerInfo ";
  for (int i = 0; i < 22; ++i) {
    const KIV::Metadata::Property* property = cls->GetPropertyAt(i);
    EXPECT_STREQ(property->GetName(), kOrder[i]);
    const bool flagged = kUnflagged.find(std::string(" ") + kOrder[i] + " ") == std::string::npos;
    EXPECT_EQ(property->HasFlag(KIV::Metadata::kPropertySaved), flagged) << kOrder[i];
  }
}

TEST(VehicleCfgTest, DrivingFlags) {
  const struct {
    KIV::uint8 flags;
    bool localHuman;
    bool human;
    bool ai;
  } kCases[] = {{0x01, true, true, false}, {0x03, false, true, false}, {0x20, false, false, true}, {0x00, false, false, false}};
  // 0x01 is a local human, adding 0x02 leaves a human who is not local, and 0x20 is an AI. 0 is
  // none of these, so "not human" does not imply AI.
  for (const auto& c : kCases) {
    CVehicleCfg config;
    config.Flags = c.flags;
    // The int() makes the flags print as a number; a uint8 would stream as a character.
    EXPECT_EQ(config.IsLocalHuman(), c.localHuman) << int(c.flags);
    EXPECT_EQ(config.IsHuman(), c.human) << int(c.flags);
    EXPECT_EQ(config.IsAI(), c.ai) << int(c.flags);
  }
}

TEST(VehicleCfgTest, OwnsItsSetUpAndPlayElementSettings) {
  BoxSettings::Setting::Properties described;
  described.id = CObjectId("TCS");
  described.numValues = 4;
  BoxSettings::Properties group;
  group.m_Settings.PushBack(&described);
  BoxSettings source(&group);
  source.FindSetting(CObjectId("TCS"))->SetValue(3);

  auto* config = MemNew<CVehicleCfg>();
  config->SetBoxSettings(&source);
  ASSERT_NE(config->GetBoxSettings(), nullptr);
  EXPECT_NE(config->GetBoxSettings(), &source);
  EXPECT_EQ(config->GetBoxSettings()->FindSetting(CObjectId("TCS"))->GetValue(), 3);
  config->SetBoxSettings(nullptr);
  EXPECT_EQ(config->GetBoxSettings(), nullptr);
  // Set again so that the delete below has a copy to release.
  config->SetBoxSettings(&source);

  auto* skills = MemNew<PlayElement::Settings>();
  skills->Id = CObjectId("Skills");
  // An entry without the wanted id comes first, so the search has to go past it.
  config->m_PlayElements.PushBack(MemNew<PlayElement::Settings>());
  config->m_PlayElements.PushBack(skills);
  EXPECT_EQ(config->FindPlayElement(CObjectId("Skills")), skills);
  config->SetFrontTyre(CObjectId("TYRE_Soft"));
  // Hands the setter its own current value, which must survive.
  config->SetFrontTyre(config->GetFrontTyre());
  EXPECT_EQ(config->GetFrontTyre(), CObjectId("TYRE_Soft"));
  MemDelete(config);  // the sanitizer build checks that nothing leaks
  group.m_Settings.Clear();               // the group does not own the stack record
}

}  // namespace
