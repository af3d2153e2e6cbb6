// The game constants' blocks, the per-track game settings and the named float tables.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "gamelib/config/GameConfig.h"
#include "gamelib/config/NamedFloatTables.h"
#include "kiv/meta/Class.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace {

// Parses configuration text through the XML fixture's folder and hands tests the root element to
// read from.
class GameConfigTest : public xmltest::XmlFolderTest {
 public:
  // The root of the document made of body.
  CZL_XmlElement* Root(const std::string& body) {
    // A text that does not parse gives null, so tests assert on the root before reading. The
    // declaration is added here and the body starts at its root element.
    CZL_XmlDoc* doc = Parse("config.xml", "<?xml version=\"1.0\"?>\n" + body);
    return doc != nullptr ? doc->GetRoot() : nullptr;
  }
};

// The block names are written in mixed case on purpose: DAMAGEHARD must be found whatever its
// case. Angles become cosines and speeds go from km/h to m/s, for values in the document and for
// defaults alike.
TEST_F(GameConfigTest, DamageHardConvertsEveryValueAndNormalisesTheFractions) {
  CZL_XmlElement* root = Root(R"(<GameConfig>
      <DamageEasy><HumanMaxDamage>10</HumanMaxDamage></DamageEasy>
      <damagenormal><HumanMaxDamage>20</HumanMaxDamage></damagenormal>
      <DAMAGEHARD>
        <HumanMaxDamage>90</HumanMaxDamage>
        <EngineDamageMinFraction>0.5</EngineDamageMinFraction>
        <BrakeDamageMinFraction>0.5</BrakeDamageMinFraction>
        <DamperDamageMinFraction>0.5</DamperDamageMinFraction>
        <BikeCollisionAngle>60</BikeCollisionAngle>
        <HiAngleCollisionSpeed>36</HiAngleCollisionSpeed>
      </DAMAGEHARD>
    </GameConfig>)");
  ASSERT_NE(root, nullptr);
  CZL_GameConfig config;
  EXPECT_EQ(config.m_Damage.SceneCollisionAngle, 35.0f);  // unconverted until a block is read
  config.Read(root);
  const GameConfigDamage& damage = config.m_Damage;
  EXPECT_EQ(damage.HumanMaxDamage, 90.0f);  // the easy and normal blocks are skipped
  // The three fractions add up to 1.5, so each is divided by that sum: 0.5 / 1.5 = 1/3.
  EXPECT_FLOAT_EQ(damage.EngineDamageMinFraction, 1.0f / 3.0f);
  EXPECT_FLOAT_EQ(damage.BrakeDamageMinFraction, 1.0f / 3.0f);
  EXPECT_FLOAT_EQ(damage.DamperDamageMinFraction, 1.0f / 3.0f);
  EXPECT_NEAR(damage.SceneCollisionAngle, std::cos(35.0 * M_PI / 180.0), 1e-6);  // absent: the default converted
  // The cosine of 60 degrees.
  EXPECT_NEAR(damage.BikeCollisionAngle, 0.5f, 1e-6);
  // 36 km/h / 3.6 = 10 m/s.
  EXPECT_NEAR(damage.HiAngleCollisionSpeed, 10.0f, 1e-5);
  // Not in the document: the default of 40 km/h is converted too, to about 11.1 m/s.
  EXPECT_NEAR(damage.VisualSpeedThreshold, 40.0f / 3.6f, 1e-5);
  EXPECT_FLOAT_EQ(damage.VehicleDamageSpeedMultiplier, 0.012f);
  EXPECT_FLOAT_EQ(damage.OutOfTrackDamageMult, 0.024f);
  EXPECT_EQ(damage.BikeBikeCollisionImpulse, 1.7f);
  // The scene's angle is read in degrees and kept as its cosine, as the bikes' is.
  CZL_XmlElement* scene = Root("<DamageHard><SceneCollisionAngle>60</SceneCollisionAngle></DamageHard>");
  ASSERT_NE(scene, nullptr);
  GameConfigDamage read;
  // Read is given the damage block itself here, while CZL_GameConfig::Read above was given its
  // parent and picked the block out.
  read.Read(scene);
  EXPECT_NEAR(read.SceneCollisionAngle, 0.5f, 1e-6);
}

TEST_F(GameConfigTest, FractionsThatDoNotExceedOneAreKept) {
  // The sum decides. 0.6 + 0.6 + 0.3 = 1.5 exceeds 1, so each is divided by 1.5, giving 0.4, 0.4
  // and 0.2. A sum of 0.6 is kept and not scaled up, and a sum of exactly 1 is the boundary that
  // is still kept.
  const struct {
    const char* fractions;
    float engine, brake, damper;
  } kCases[] = {{"0.6 0.6 0.3", 0.4f, 0.4f, 0.2f}, {"0.2 0.2 0.2", 0.2f, 0.2f, 0.2f}, {"0.5 0.25 0.25", 0.5f, 0.25f, 0.25f}};
  for (const auto& c : kCases) {
    float e = 0, b = 0, d = 0;
    // The fractions stay one string so that the same text can name the case in a failure message.
    std::sscanf(c.fractions, "%f %f %f", &e, &b, &d);
    char body[512];
    std::snprintf(body, sizeof body,
                  "<DamageHard><EngineDamageMinFraction>%g</EngineDamageMinFraction><BrakeDamageMinFraction>%g"
                  "</BrakeDamageMinFraction><DamperDamageMinFraction>%g</DamperDamageMinFraction></DamageHard>",
                  e, b, d);
    CZL_XmlElement* root = Root(body);
    ASSERT_NE(root, nullptr);
    // A new object for each case, so no fraction carries over from the one before.
    GameConfigDamage damage;
    damage.Read(root);
    EXPECT_FLOAT_EQ(damage.EngineDamageMinFraction, c.engine) << c.fractions;
    EXPECT_FLOAT_EQ(damage.BrakeDamageMinFraction, c.brake) << c.fractions;
    EXPECT_FLOAT_EQ(damage.DamperDamageMinFraction, c.damper) << c.fractions;
  }
}

// Every block leaves some children out, so the checks alternate between a value from the document
// and a neighbour that must still hold its default.
TEST_F(GameConfigTest, BlocksKeepTheirValuesForMissingChildrenAndResetRestoresTheDefaults) {
  CZL_XmlElement* root = Root(R"(<GameConfig>
      <PaceNoteIconConfig>
        <PaceNote type="4" Bitmap="First.dds"/><PaceNote type="4" Bitmap="Second.dds"/>
        <ToIndex type="4" key="HAIRPIN"/><NoteDelay key="4" delay="300"/>
        <NotesSpecialDistance>80</NotesSpecialDistance>
      </PaceNoteIconConfig>
      <SplineConfig><SplineWidth>0.75</SplineWidth></SplineConfig>
      <Threshold><OvertakeValid>0.25</OvertakeValid></Threshold>
      <Replay><SkipBtnTimeout>2</SkipBtnTimeout></Replay>
      <Rewind><OpeningSpeed>0.8</OpeningSpeed></Rewind>
      <Unknown><SplineWidth>9</SplineWidth></Unknown>
    </GameConfig>)");
  ASSERT_NE(root, nullptr);
  CZL_GameConfig config;
  config.Read(root);
  EXPECT_STREQ(config.FindPaceNoteIcon(4)->c_str(), "First.dds");  // the first of a type is kept
  // The key attribute is looked up by its CObjectId and leads back to the note type, 4.
  EXPECT_EQ(config.FindPaceNoteIndex(CObjectId("HAIRPIN")), 4);
  EXPECT_EQ(config.FindNoteDelay(4), 300);
  EXPECT_EQ(config.m_NotesSpecialDistance, 80u);
  // The pace note block has no element for this one, so the default stays.
  EXPECT_EQ(config.m_fHideDistanceFromEnd, 50.0f);
  // The Unknown block also holds a SplineWidth, of 9; getting 0.75 shows that a child counts only
  // inside a block the reader knows.
  EXPECT_EQ(config.m_Spline.SplineWidth, 0.75f);
  EXPECT_EQ(config.m_Spline.SplineTrackOffset, 0.1f);
  EXPECT_EQ(config.m_Thresholds.OvertakeValid, 0.25f);
  EXPECT_EQ(config.m_Thresholds.PowerSlideThreshold, 1.3f);
  EXPECT_EQ(config.m_SkipButton.SkipBtnTimeout, 2.0f);
  EXPECT_EQ(config.m_Rewind.OpeningSpeed, 0.8f);
  EXPECT_EQ(config.m_Rewind.ExitFadeSpeed, 0.1f);
  const KIV::Metadata::Class* rewind = CZL_GameConfig::SZL_Rewind::GetMetadata();
  // The metadata knows the field under a name of its own, with a prefix the XML element lacks.
  // Reading through it must give the same 0.8, so the property is tied to the right member.
  EXPECT_EQ(*static_cast<const float*>(rewind->GetProperty("RW_OpeningSpeed")->GetDataPtr(&config.m_Rewind, 0)), 0.8f);

  config.Reset();
  // Reset empties the icon list as well as restoring the single values.
  EXPECT_EQ(config.FindPaceNoteIcon(4), nullptr);
  EXPECT_EQ(config.m_NotesSpecialDistance, 100u);
  EXPECT_EQ(config.m_Thresholds.OvertakeValid, 0.0f);
  EXPECT_EQ(config.m_Rewind.OpeningSpeed, 0.5f);
  EXPECT_EQ(config.m_SkipButton.SkipBtnTimeout, 1.0f);
  EXPECT_EQ(config.m_Spline.SplineWidth, 0.75f);  // the spline block is not reset
}

TEST_F(GameConfigTest, TrackGameSettings) {
  CZL_XmlElement* root = Root(R"(<Game>
      <ResultBackgroundCamera><Position>1, 2, 3</Position><Focal>45</Focal></ResultBackgroundCamera>
      <RespawnData><RespawnDistance>15</RespawnDistance></RespawnData>
      <StartClockData><StartClockHour>18</StartClockHour></StartClockData>
    </Game>)");
  ASSERT_NE(root, nullptr);
  CZL_GameConfig::TrackGame track;
  // Checked before reading, so that the 18 found later can only have come from the document.
  EXPECT_EQ(track.m_StartClock.StartClockHour, 12);
  EXPECT_EQ(track.m_ResultBackgroundCamera.Up.x, 1.0f);
  CZL_GameConfig::ReadTrackGame(root, track);
  // The vector is one comma-separated text; its third number lands in z.
  EXPECT_EQ(track.m_ResultBackgroundCamera.Position.z, 3.0f);
  // Interest is missing from the camera block and keeps its zero, although its neighbours Position
  // and Focal were read.
  EXPECT_EQ(track.m_ResultBackgroundCamera.Interest.x, 0.0f);
  EXPECT_EQ(track.m_ResultBackgroundCamera.Focal, 45.0f);
  EXPECT_EQ(track.m_Respawn.RespawnDistance, 15.0f);
  EXPECT_EQ(track.m_StartClock.StartClockHour, 18);
}

// The tables are global to the process, so they are cleared before and after each test; otherwise
// one test's tables would show up in the next one's count.
class NamedFloatTablesTest : public ::testing::Test {
 protected:
  void SetUp() override { ClearNamedFloatTables(); }
  void TearDown() override { ClearNamedFloatTables(); }
  // The length is passed explicitly, so an empty string reaches the loader as a size of 0.
  static bool Load(const std::string& text) { return LoadNamedFloatTablesFromText(text.data(), text.size()); }
};

TEST_F(NamedFloatTablesTest, RowsValuesAndReplacedTables) {
  ASSERT_TRUE(Load(R"(<Tables>
      <T name="WallColli"><R><V val="1"/><V val="2"/></R></T>
      <T name="Ford"><R><V val="0.5"/></R><R><V/><V val="3"/></R><R/></T>
      <T name="WallColli"><R><V val="7"/></R></T>
      <T><R><V val="9"/></R></T>
    </Tables>)"));
  EXPECT_TRUE(AreNamedFloatTablesLoaded());
  // Four T elements make three tables: the two named WallColli share a place, and the nameless one
  // counts as a table of its own.
  EXPECT_EQ(GetNamedFloatTableCount(), 3);
  const NamedFloatTable* wall = FindNamedFloatTable(RumbleEffectIds::kWallColli);
  ASSERT_NE(wall, nullptr);
  ASSERT_EQ(wall->size(), 1u);  // the later table of the name replaced the first
  // The later table replaces the whole earlier one, with no merging: one row holding 7 is left,
  // and neither 1 nor 2 survives.
  EXPECT_EQ((*wall)[0].m_Values, std::vector<float>{7.0f});
  const NamedFloatTable* ford = FindNamedFloatTable(RumbleEffectIds::kFord);
  ASSERT_NE(ford, nullptr);
  ASSERT_EQ(ford->size(), 3u);
  // m_Row counts from 1, so the row at index 1 carries number 2.
  EXPECT_EQ((*ford)[1].m_Row, 2);
  EXPECT_EQ((*ford)[1].m_Values, (std::vector<float>{0.0f, 3.0f}));  // a missing value reads 0
  // A row without values is still stored, so it counts towards the size of 3 and the maximum row
  // count below.
  EXPECT_TRUE((*ford)[2].m_Values.empty());
  EXPECT_EQ(GetNamedFloatTablesMaxRows(), 3);
  ASSERT_NE(FindNamedFloatTable(CObjectId()), nullptr);  // the table without a name
}

// Three ways to fail follow one good load: an unclosed element, an empty text and a missing file.
// Each must return false and leave the loaded table in place, so a loader may not clear the old
// tables before the new document has parsed.
TEST_F(NamedFloatTablesTest, ADocumentThatDoesNotLoadChangesNothing) {
  ASSERT_TRUE(Load("<Tables><T name=\"Ford\"><R><V val=\"1\"/></R></T></Tables>"));
  EXPECT_FALSE(Load("<Tables><T name=\"Ford\">"));
  EXPECT_FALSE(Load(""));
  EXPECT_FALSE(LoadNamedFloatTables("NoSuchFolder/none.qdl"));
  EXPECT_EQ(GetNamedFloatTableCount(), 1);
  EXPECT_EQ((*FindNamedFloatTable(RumbleEffectIds::kFord))[0].m_Values[0], 1.0f);
}

}  // namespace
