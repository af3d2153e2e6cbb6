// The game file manager's two files.
#include <gtest/gtest.h>

#include <string>

#include "gclib/ZL_GameFileMng.h"
#include "kiv/core/Hash.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace {

// Loads game configuration and vehicle files through one file manager and reads the resulting
// records back. Each test writes its XML with Image, loads it by file name and element name, then
// inspects the records through the pointers the manager hands out. Loads add up in the same
// manager: a later element or file changes the values it states and leaves the others as they
// were. A configuration pointer taken after one load is read again after a failed one, so the
// record must stay where it is.
class GameFileMngTest : public xmltest::XmlFolderTest {
 public:
  // Prepends the XML declaration, so a test's text starts directly at its root element.
  void Image(const std::string& name, const std::string& body) {
    ASSERT_TRUE(MakeImage(name, "<?xml version=\"1.0\"?>\n" + body)) << name;
  }
  // The test framework builds a new fixture for each test, so no records carry over from one test
  // to the next.
  CZL_GameFileMng m_files;
};

TEST_F(GameFileMngTest, EveryGameConfigElementIsReadInOrder) {
  Image("GameConfig.xml", R"(<Root>
      <GameConfig><Threshold><WheelieThreshold>0.5</WheelieThreshold></Threshold></GameConfig>
      <Other><Threshold><StoppieThreshold>9</StoppieThreshold></Threshold></Other>
      <gameconfig><Threshold><WheelieThreshold>0.6</WheelieThreshold></Threshold>
        <DamageHard><SceneCollisionAngle>60</SceneCollisionAngle></DamageHard></gameconfig>
    </Root>)");
  ASSERT_TRUE(m_files.ReadGameConfig("GameConfig.xml", "GameConfig"));
  const CZL_GameConfig* config = m_files.GetGameConfig();
  EXPECT_EQ(config->m_Thresholds.WheelieThreshold, 0.6f);
  // The 9 sits under Other, whose name does not match, and neither matching element states this
  // value, so the default 0.35 remains.
  EXPECT_EQ(config->m_Thresholds.StoppieThreshold, 0.35f);
  // The file's 60 comes back as 0.5, which is the cosine of 60 degrees; the tolerance allows for
  // rounding in that conversion.
  EXPECT_NEAR(config->m_Damage.SceneCollisionAngle, 0.5f, 1e-6);
  EXPECT_FALSE(m_files.ReadGameConfig("Missing.xml", "GameConfig"));
  EXPECT_EQ(config->m_Thresholds.WheelieThreshold, 0.6f);  // a missing file leaves the records
}

TEST_F(GameFileMngTest, ASecondLoadOverwritesValuesAndOnlyAddsMapEntries) {
  Image("First.xml", R"(<Root><GameConfig>
      <PaceNoteIconConfig><PaceNote type="1" Bitmap="One.dds"/><NotesSpecialDistance>7</NotesSpecialDistance></PaceNoteIconConfig>
      <Threshold><WheelieThreshold>0.5</WheelieThreshold></Threshold></GameConfig></Root>)");
  Image("Second.xml", R"(<Root><GameConfig>
      <PaceNoteIconConfig><PaceNote type="1" Bitmap="Replaced.dds"/><PaceNote type="2" Bitmap="Two.dds"/>
        <NotesSpecialDistance>9</NotesSpecialDistance></PaceNoteIconConfig>
      <Threshold><WheelieThreshold>0.7</WheelieThreshold></Threshold></GameConfig></Root>)");
  ASSERT_TRUE(m_files.ReadGameConfig("First.xml", "GameConfig"));
  // Plain values take the later file's number, 0.5 to 0.7 and 7 to 9, while type 1 is already in
  // the icon map and only type 2 is inserted.
  ASSERT_TRUE(m_files.ReadGameConfig("Second.xml", "GameConfig"));
  const CZL_GameConfig* config = m_files.GetGameConfig();
  EXPECT_EQ(config->m_Thresholds.WheelieThreshold, 0.7f);
  EXPECT_EQ(config->m_NotesSpecialDistance, 9u);
  ASSERT_NE(config->FindPaceNoteIcon(1), nullptr);
  EXPECT_STREQ(config->FindPaceNoteIcon(1)->c_str(), "One.dds") << "the first element of a key stays";
  ASSERT_NE(config->FindPaceNoteIcon(2), nullptr);
  EXPECT_STREQ(config->FindPaceNoteIcon(2)->c_str(), "Two.dds");
}

TEST_F(GameFileMngTest, VehicleRecordsByKey) {
  Image("Vehicles.xml", R"(<Vehicles>
      <Vehicle key="BIKE_A"><Cockpit><MaxRPM>12000</MaxRPM><FloorRPM>1000</FloorRPM></Cockpit></Vehicle>
      <Vehicle key="BIKE_B"><Cockpit/></Vehicle>
      <Vehicle key="BIKE_A"><Cockpit><MaxAngle>270</MaxAngle></Cockpit></Vehicle>
      <Vehicle><Cockpit><MaxRPM>5</MaxRPM></Cockpit></Vehicle>
    </Vehicles>)");
  ASSERT_TRUE(m_files.ReadVehicles("Vehicles.xml", "Vehicle"));
  // Four elements give three records: BIKE_A appears twice and shares one, and the element without
  // a key gets its own.
  EXPECT_EQ(m_files.GetVehicleCount(), 3);
  const CZL_GameConfig::VehicleRecord* a = m_files.FindVehicle(CObjectId("BIKE_A"));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->m_KeyHash, KIV::Hash32("BIKE_A"));
  EXPECT_EQ(a->m_Cockpit.MaxRPM, 12000);  // a repeated key reads into the same record
  EXPECT_EQ(a->m_Cockpit.FloorRPM, 1000);
  // The second BIKE_A element states only this value, so the two RPM checks above prove that
  // reading it did not reset the record.
  EXPECT_EQ(a->m_Cockpit.MaxAngle, 270);
  const CZL_GameConfig::VehicleRecord* b = m_files.FindVehicle(CObjectId("BIKE_B"));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->m_Cockpit.MaxRPM, 1);  // the new record's defaults
  EXPECT_EQ(b->m_Cockpit.MaxAngle, 1);
  ASSERT_NE(m_files.FindVehicle(CObjectId()), nullptr);  // no key: the empty name
  EXPECT_EQ(m_files.FindVehicle(CObjectId())->m_Cockpit.MaxRPM, 5);
  // An unknown key gives null, not a record filled with defaults.
  EXPECT_EQ(m_files.FindVehicle(CObjectId("BIKE_C")), nullptr);
}

}  // namespace
