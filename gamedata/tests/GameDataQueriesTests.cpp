// Questions asked of the database and the profile: session flags and race-session counting over a
// weekend, riders by number, the custom rider's look in a vehicle configuration, career team interest,
// medal texts and the online key table; the voice-over memory and the photo presets.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "db/DataBaseMng.h"
#include "db/DBLookups.h"
#include "db/ProfileLookups.h"
#include "db/RaceLookups.h"
#include "db/records/ProfileRecords.h"
#include "db/tests/DbTestSupport.h"
#include "gamedata/common/GameDataQueries.h"
#include "gamedata/common/PilotLookups.h"
#include "gamedata/online/GameToPlatform.h"
#include "gamedata/profile/DynamicPhotoAfxPreset.h"
#include "gamedata/profile/DynamicPilot.h"
#include "gamedata/profile/VoiceOverData.h"
#include "genericlib/text/TextEntry.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Property.h"
#include "vehicle/VehicleCfg.h"

namespace {

using namespace GameData;

// The sample database, with a second session sequence that lacks the second race.
class SampleQueriesTest : public dbtest::DbFolderTest {
 public:
  // The paths are relative, so the base SetUp runs first and settles the folder they refer to. The
  // tests work on a copy, which keeps the sample data unchanged when the extra sequence is written
  // into it.
  void SetUp() override {
    dbtest::DbFolderTest::SetUp();
    namespace fs = std::filesystem;
    fs::create_directories("Data/DB");
    fs::copy(fs::path(ZEPH_SAMPLE_DATA) / "DB", "Data/DB", fs::copy_options::recursive);
    {
      // The whole file is in memory before the same path is opened again with trunc. The
      // surrounding block closes the output stream, so the text is fully written before the
      // database reads it.
      std::ifstream in("Data/DB/DB_WeekendSessionsSequences.xml");
      std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      const std::string shortSequence =
          "<WeekendSessionsSequence Key=\"SEQ_SHORT\">"
          "<WeekendSessionConf><WeekendSession_Key>Qualifying</WeekendSession_Key></WeekendSessionConf>"
          "<WeekendSessionConf><WeekendSession_Key>Race1</WeekendSession_Key></WeekendSessionConf>"
          "</WeekendSessionsSequence>";
      // The last closing tag is the place to insert, which makes the new sequence the final child
      // of the root. Without the check, a missing tag would make insert throw.
      const size_t end = text.rfind("</WeekendSessionsSequences>");
      ASSERT_NE(end, std::string::npos);
      text.insert(end, shortSequence);
      std::ofstream out("Data/DB/DB_WeekendSessionsSequences.xml", std::ios::trunc);
      out << text;
    }
    // Set before the database is created and loaded, so that it is in force while the tables are
    // parsed.
    CZL_XmlMng::GetInstance()->SetOptions(CZL_AbsXmlMng::kOptionParseText);
    ASSERT_NE(DB::CreateDataBase("Data\\DB\\"), nullptr);
    DB::LoadDataContents();
    DB::Load();
  }
};

// A flag counts only if the sequence contains the session and the option set has it too. In the
// full set Race1 has the gate flag alone, Race2 has both and Qualifying has neither. An unknown
// sequence or set gives false for both questions.
TEST_F(SampleQueriesTest, SessionFlagsNeedASessionTheSequenceEnables) {
  const CObjectId standard("SEQ_STANDARD"), shortSeq("SEQ_SHORT"), full("OWSS_FULL_WEEKEND");
  struct Case {
    CObjectId sequence, set, session;
    bool gate, cutScene;
  };
  const Case cases[] = {
      {standard, full, CObjectId("Race1"), true, false},
      {standard, full, CObjectId("Race2"), true, true},
      {standard, full, CObjectId("Qualifying"), false, false},
      // The set holds Race2 with both flags, the sequence does not.
      {shortSeq, full, CObjectId("Race2"), false, false},
      // The sequence holds FreePractice, the race-only set does not.
      {standard, CObjectId("OWSS_RACE_ONLY"), CObjectId("FreePractice"), false, false},
      {CObjectId("SEQ_UNKNOWN"), full, CObjectId("Race1"), false, false},
      {standard, CObjectId("OWSS_UNKNOWN"), CObjectId("Race1"), false, false},
  };
  for (const Case& c : cases) {
    // The identifier is printed on failure because the cases have no names of their own.
    EXPECT_EQ(IsGateSelectionRequired(c.sequence, c.set, c.session), c.gate) << c.session.ToUInt64();
    EXPECT_EQ(IsEndRaceCutSceneRequired(c.sequence, c.set, c.session), c.cutScene) << c.session.ToUInt64();
  }
}

TEST_F(SampleQueriesTest, RaceSessionsAreCountedAndIndexedAmongTheEnabledOnes) {
  const CObjectId standard("SEQ_STANDARD"), full("OWSS_FULL_WEEKEND");
  // Race1 and Race2 are both in the sequence and in the full set. The short sequence loses Race2,
  // so its count drops to 1.
  EXPECT_EQ(CountEnabledRaceSessions(standard, full), 2u);
  EXPECT_EQ(CountEnabledRaceSessions(CObjectId("SEQ_SHORT"), full), 1u);
  // The one race in this set is not Race2, as the index check for that session further down shows.
  EXPECT_EQ(CountEnabledRaceSessions(standard, CObjectId("OWSS_RACE_ONLY")), 1u);
  EXPECT_EQ(CountEnabledRaceSessions(CObjectId("SEQ_UNKNOWN"), full), 0u);
  EXPECT_EQ(CountEnabledRaceSessions(standard, CObjectId("OWSS_UNKNOWN")), 0u);

  // The index starts at 0 and counts races only, so Qualifying does not push Race1 to 1. The value
  // -1 covers a session that is no race, one the set lacks and an unknown sequence alike.
  EXPECT_EQ(GetEnabledRaceSessionIndex(standard, full, CObjectId("Race1")), 0);
  EXPECT_EQ(GetEnabledRaceSessionIndex(standard, full, CObjectId("Race2")), 1);
  EXPECT_EQ(GetEnabledRaceSessionIndex(standard, full, CObjectId("Qualifying")), -1) << "enabled, not a race";
  EXPECT_EQ(GetEnabledRaceSessionIndex(standard, CObjectId("OWSS_RACE_ONLY"), CObjectId("Race2")), -1);
  EXPECT_EQ(GetEnabledRaceSessionIndex(CObjectId("SEQ_UNKNOWN"), full, CObjectId("Race1")), -1);
}

TEST_F(SampleQueriesTest, RidersByNumberPreferTheCustomRiders) {
  DynamicPilot custom;
  // Makes sure that the database has a rider with this number too; otherwise the test would not
  // show which of the two is preferred.
  ASSERT_NE(DB::FindPilotByXLastId(101), nullptr);
  custom.XLastId = 101;
  PilotArray list;
  list.PushBack(&custom);
  // The list is registered globally and holds a pointer to a local rider, so it must be
  // unregistered before the test returns.
  RegisterDynamicPilotArray(&list);
  EXPECT_EQ(FindPilotByNumber(101), &custom);
  // No custom rider has 102, so the search goes on to the database. A number that neither source
  // knows gives null.
  EXPECT_EQ(FindPilotByNumber(102), DB::FindPilotByXLastId(102));
  EXPECT_EQ(FindPilotByNumber(98765), nullptr);
  UnregisterDynamicPilotArray(&list);
  // The database rider was only hidden by the custom one and is found again once the list is gone.
  EXPECT_EQ(FindPilotByNumber(101), DB::FindPilotByXLastId(101));
}

TEST_F(SampleQueriesTest, CustomRiderLookGoesIntoTheConfiguration) {
  DynamicPilot custom;
  custom.Height = 181;
  custom.HelmetId = CObjectId("UNL_HELMET_GOLD");
  custom.Color = CObjectId("COL_RED");
  custom.RidingStyleId = CObjectId("STYLE_AGGRESSIVE");
  custom.Font = CObjectId("FONT_BLOCK");
  custom.RaceNumber = 33;
  // Longer than the configuration's name field, to show that the name is cut rather than written
  // past the end.
  const std::u16string longName(40, u'N');
  custom.SetNickName(longName.c_str());
  PilotArray list;
  list.PushBack(&custom);
  RegisterDynamicPilotArray(&list);

  CVehicleCfg config;
  // The key belongs to no rider in the registered list, so the configuration must stay untouched,
  // including its custom flag.
  FillCustomRiderDetails(CObjectId("PIL_01"), config);
  EXPECT_FALSE(config.m_CustomRider.m_bCustom) << "no custom rider has that key";
  FillCustomRiderDetails(custom.GetId(), config);
  // The list is gone before the values are checked, so the configuration must not depend on it.
  UnregisterDynamicPilotArray(&list);

  const CVehicleCfg::CustomRiderDetails& d = config.m_CustomRider;
  EXPECT_TRUE(d.m_bCustom);
  EXPECT_EQ(d.m_Height, 181);
  EXPECT_EQ(d.m_Helmet, CObjectId("UNL_HELMET_GOLD"));
  // The rider stores only a colour key; the channels come from the database entry, here 200, 30
  // and 30. Alpha becomes 255 in the same step and stays 0 below, where the colour is not found.
  EXPECT_EQ(d.m_Red, 200);
  EXPECT_EQ(d.m_Green, 30);
  EXPECT_EQ(d.m_Blue, 30);
  EXPECT_EQ(d.m_Alpha, 255);
  // The configuration takes the style's number from the database, not its key.
  EXPECT_EQ(d.m_RidingStyleValue, 1);
  EXPECT_EQ(d.m_Font, CObjectId("FONT_BLOCK"));
  EXPECT_EQ(d.m_RaceNumber, 33);
  // The 32-character name holds the first 31 and the terminator.
  EXPECT_EQ(std::u16string(d.m_NickName), std::u16string(31, u'N'));

  // A colour or riding style the database lacks leaves those values as they were.
  custom.Color = CObjectId("COL_NONE");
  custom.RidingStyleId = CObjectId("STYLE_NONE");
  CVehicleCfg other;
  // Called on the rider directly, so no registered list is needed. The custom flag is set even
  // though both lookups fail.
  custom.FillRiderDetails(other);
  EXPECT_EQ(other.m_CustomRider.m_Alpha, 0);
  EXPECT_EQ(other.m_CustomRider.m_RidingStyleValue, 0);
  EXPECT_TRUE(other.m_CustomRider.m_bCustom);
}

TEST_F(SampleQueriesTest, CareerTeamInterestFollowsTheTeamTable) {
  // Levels ranked most interested first: TIL_HIGH, TIL_MEDIUM, TIL_LOW; hiring at TIL_MEDIUM, firing at TIL_LOW.
  // TEAM_VORTA: TIL_HIGH from 5000, TIL_MEDIUM from 2000 with a delta of 0, TIL_LOW from 0.
  const CObjectId vorta("TEAM_VORTA"), kestrel("TEAM_KESTREL");
  struct Case {
    CObjectId team;
    int reputation, delta;
    const char* level;  // null: the null id
  };
  // The team's entries are tried in order, and the first one whose reputation and delta are both
  // met decides. For 2500 with -1, TIL_HIGH fails on 5000, TIL_MEDIUM passes 2000 but fails on the
  // delta, and TIL_LOW is met. Limits are inclusive: a delta of -30 passes for the second team and
  // -31 does not.
  const Case cases[] = {
      {vorta, 6000, 5, "TIL_HIGH"},     // the first level reached in table order
      {vorta, 6000, -5, "TIL_HIGH"},
      {vorta, 2500, 0, "TIL_MEDIUM"},
      {vorta, 2500, -1, "TIL_LOW"},     // the medium entry wants a delta of 0
      {vorta, 1000, 50, "TIL_LOW"},
      {vorta, -1, 0, nullptr},          // below every entry
      {kestrel, 0, -30, "TIL_LOW"},
      {kestrel, 800, -30, "TIL_MEDIUM"},
      {kestrel, 0, -31, nullptr},       // below the default delta
      {CObjectId("TEAM_NOBODY"), 9999, 99, nullptr},
  };
  for (const Case& c : cases) {
    // CObjectId cannot be built from the null level, so the null id is chosen explicitly.
    const CObjectId expected = c.level != nullptr ? CObjectId(c.level) : CObjectId();
    EXPECT_EQ(GetCareerTeamInterestLevel(c.team, c.reputation, c.delta), expected) << c.reputation << " " << c.delta;
  }
  // The reputation asked for by the team's entry at the hiring level, TIL_MEDIUM. A team without a
  // table gives -1, which cannot be mistaken for a real limit of 0.
  EXPECT_EQ(GetTeamHiringReputation(vorta), 2000);
  EXPECT_EQ(GetTeamHiringReputation(kestrel), 800);
  EXPECT_EQ(GetTeamHiringReputation(CObjectId("TEAM_NOBODY")), -1);

  // Above and below refer to the position in the ranking, not to the strength of the interest:
  // TIL_HIGH is at 0, TIL_MEDIUM at 1 and TIL_LOW at 2. Firing starts at position 2, so TIL_LOW is
  // already there.
  EXPECT_TRUE(IsAtOrAboveFiringThreshold(CObjectId("TIL_LOW")));
  EXPECT_FALSE(IsAtOrAboveFiringThreshold(CObjectId("TIL_MEDIUM")));
  EXPECT_FALSE(IsAtOrAboveFiringThreshold(CObjectId("TIL_HIGH")));
  // An unknown level or the null id counts as less interested than every ranked level, so it is
  // within firing range and never within hiring range.
  EXPECT_TRUE(IsAtOrAboveFiringThreshold(CObjectId("TIL_UNKNOWN")));
  EXPECT_TRUE(IsAtOrAboveFiringThreshold(CObjectId()));
  EXPECT_FALSE(IsAtOrBelowHiringThreshold(CObjectId("TIL_LOW")));
  EXPECT_TRUE(IsAtOrBelowHiringThreshold(CObjectId("TIL_MEDIUM")));
  EXPECT_TRUE(IsAtOrBelowHiringThreshold(CObjectId("TIL_HIGH")));
  // The counterpart for hiring: positions 0 and 1 qualify, an unknown level does not.
  EXPECT_FALSE(IsAtOrBelowHiringThreshold(CObjectId("TIL_UNKNOWN")));
}

TEST_F(SampleQueriesTest, SmallLookups) {
  const TextLib::TextEntry& gold = GetMedalText(0);
  EXPECT_EQ(gold.GetKey(), CObjectId("GOLD"));
  EXPECT_EQ(GetMedalText(1).GetKey(), CObjectId("SILVER"));
  // Only 0 and 1 are told apart from the rest; other places, even negative ones, get the bronze
  // text.
  EXPECT_EQ(GetMedalText(7).GetKey(), CObjectId("BRONZE"));
  EXPECT_EQ(GetMedalText(-1).GetKey(), CObjectId("BRONZE"));
  // The addresses are compared, not the texts, so a caller may keep the reference.
  EXPECT_EQ(&GetMedalText(0), &gold) << "built once and kept";

  ASSERT_NE(DB::FindAudioKit(CObjectId("KIT_VORTA_450")), nullptr);
  EXPECT_EQ(DB::FindAudioKit(CObjectId("KIT_NONE")), nullptr);
  // Both functions must agree even on a key that is not a level, where it would be easy for them
  // to answer differently.
  EXPECT_EQ(GetSimulationLevelIndex(CObjectId("SIM_NOT_A_LEVEL")), DB::GetSimulationLevelIndex(CObjectId("SIM_NOT_A_LEVEL")));
}

TEST_F(SampleQueriesTest, VoiceOverItemsMirrorTheDatabase) {
  VoiceOverData data;
  data.ResetItems();
  ASSERT_EQ(data.Items.Count(), VoiceOverData::kItemCount);
  const int n = DB::GetVoiceOverCount();
  ASSERT_GE(n, 2);
  // The number of items is fixed: the first n follow the database order and the rest are free,
  // with a null id. The condition keeps the loop from asking the database for an entry past its
  // end.
  for (int i = 0; i < VoiceOverData::kItemCount; ++i) {
    const CObjectId expected = i < n ? DB::GetVoiceOverAt(static_cast<KIV::uint32>(i))->m_Key : CObjectId();
    EXPECT_EQ(data.Items[i].Id, expected) << i;
    EXPECT_EQ(data.Items[i].Count, 0);
  }
  VoiceOverItem* welcome = data.FindItem(CObjectId("VO_WELCOME"));
  VoiceOverItem* wins = data.FindItem(CObjectId("VO_TEN_WINS"));
  ASSERT_NE(welcome, nullptr);
  ASSERT_NE(wins, nullptr);
  EXPECT_EQ(data.FindItem(CObjectId("VO_NOT_THERE")), nullptr);

  welcome->Count = 3;
  wins->Count = 4;
  // Index n is the first item without a voice-over, which requires the sample to have fewer
  // entries than there are items.
  data.Items[n].Count = 5;  // a free item
  // With a mode, only items whose database entry has that mode are cleared: the second voice-over
  // goes from 4 to 0 and the first keeps its 3.
  data.ResetCounts(CObjectId("VO_MODE_RACE"));
  EXPECT_EQ(welcome->Count, 3);
  EXPECT_EQ(wins->Count, 0);
  EXPECT_EQ(data.Items[n].Count, 5) << "a free item has no database mode";
  // The null id means no filter, so the free item is cleared as well.
  data.ResetCounts(CObjectId());
  EXPECT_EQ(welcome->Count, 0);
  EXPECT_EQ(data.Items[n].Count, 0);

  // A second reset starts again from 70 items.
  data.Items.Resize(3);
  data.ResetItems();
  EXPECT_EQ(data.Items.Count(), VoiceOverData::kItemCount);
}

// Uses the bare folder fixture, because the voice-over table is written by the test itself and the
// sample data must not be mixed in.
class ManyVoiceOversTest : public dbtest::DbFolderTest {};

TEST_F(ManyVoiceOversTest, OnlyTheFirstSeventyAreMirrored) {
  std::string body;
  for (int i = 0; i < 75; ++i) body += "<VoiceOver Key=\"V" + std::to_string(i) + "\"><Event>E</Event></VoiceOver>";
  WriteTable("Data/DB/DB_VoiceOver.xml", body);
  ASSERT_NE(DB::CreateDataBase("Data\\DB\\"), nullptr);
  DB::LoadDataContents();
  DB::Load();
  // The database keeps all 75 entries, so the cut to 70 happens in the mirror. The keys run from
  // V0 to V74, and V69 fills the last item.
  ASSERT_EQ(DB::GetVoiceOverCount(), 75);
  VoiceOverData data;
  data.ResetItems();
  ASSERT_EQ(data.Items.Count(), VoiceOverData::kItemCount);
  EXPECT_EQ(data.Items[69].Id, CObjectId("V69"));
}

TEST(GameDataPhotoPresetTest, NewPresetIsEmptyAndSetsItsNameAndKey) {
  DynamicPhotoAfxPreset preset;
  EXPECT_TRUE(preset.IsEmpty);
  EXPECT_TRUE(preset.GetId().IsEmpty());
  // Reads go through the database interface while writes go to the preset itself, so the checks
  // cover the getters as well as the fields.
  const DB::IPhotoAfxPreset& base = preset;
  const int values[] = {base.GetColorSetting(), base.GetVignetting(), base.GetContrast(), base.GetSaturation(),
                        base.GetGamma(), base.GetMotionBlur(), base.GetExposition(), base.GetCustomValue1(),
                        base.GetCustomValue2(), base.GetCustomValue3(), base.GetCustomValue4(),
                        base.GetCustomValue5()};
  for (int v : values) EXPECT_EQ(v, 0);
  preset.SetKey(CObjectId("PHOTO_1"));
  preset.SetName(TextLib::TextEntry(CObjectId("PHOTO_NAME"), 2));
  preset.Gamma = 7;
  // A negative value shows that the custom values keep their sign.
  preset.CustomValue5 = -3;
  EXPECT_EQ(base.GetId(), CObjectId("PHOTO_1"));
  EXPECT_EQ(base.GetName().GetKey(), CObjectId("PHOTO_NAME"));
  EXPECT_EQ(base.GetGamma(), 7);
  EXPECT_EQ(base.GetCustomValue5(), -3);

  DynamicPhotoAfxPresetAddon presets;
  EXPECT_EQ(presets.Addons.Count(), 0);
  ASSERT_TRUE(presets.Addons.Resize(2));
  // Memory that was merely zeroed would read as false here, so true proves that the new elements
  // were constructed.
  EXPECT_TRUE(presets.Addons[1].IsEmpty) << "grown presets take the defaults";
}

TEST(GameDataPhotoPresetTest, SavedFieldsInTheirOrder) {
  const KIV::Metadata::Class* cls = DynamicPhotoAfxPreset::GetMetadata();
  // The names are compared by position, so adding, removing or moving a saved field has to be
  // matched here. The order is not that of the getters in the test above.
  const char* names[] = {"IsEmpty",    "Key",          "Name",         "Contrast",     "Saturation",
                         "ColorSetting", "Vignetting", "Gamma",        "MotionBlur",   "Exposition",
                         "CustomValue1", "CustomValue2", "CustomValue3", "CustomValue4", "CustomValue5"};
  EXPECT_STREQ(cls->GetName(), "GameData::DynamicPhotoAfxPreset");
  // Asserted, not just expected, because the loop below asks for a property at every index up to
  // 14.
  ASSERT_EQ(cls->GetPropertyCount(), 15);
  for (int i = 0; i < 15; ++i) EXPECT_STREQ(cls->GetPropertyAt(i)->GetName(), names[i]);
  EXPECT_STREQ(DynamicPhotoAfxPresetAddon::GetMetadata()->GetPropertyAt(0)->GetName(), "Addons");

  const KIV::Metadata::Class* vo = VoiceOverData::GetMetadata();
  const char* voNames[] = {"Items", "CareerVoiceOverData", "MainMenuVoiceOverData", "TrackPreviewVoiceOverData"};
  ASSERT_EQ(vo->GetPropertyCount(), 4) << "the cut-scene record is not saved";
  for (int i = 0; i < 4; ++i) EXPECT_STREQ(vo->GetPropertyAt(i)->GetName(), voNames[i]);
  EXPECT_STREQ(TrackPreviewVoiceOverData::GetMetadata()->GetPropertyAt(1)->GetName(), "CurrentTrackId");
  // The cut-scene record has metadata of its own, although it is not among the saved properties
  // checked above.
  EXPECT_STREQ(CutSceneVoiceOverData::GetMetadata()->GetName(), "GameData::CutSceneVoiceOverData");
}

TEST(GameDataGameToPlatformTest, TheTableComesFromTheNamedData) {
  // The registry is one shared object, so it is cleared before the test to drop earlier entries
  // and again afterwards to leave none behind.
  NamedXmlDataRegistry::GetInstance().Clear();
  EXPECT_EQ(GetGameToPlatformMap().children.Count(), 0) << "an empty table without a file";
  // The function returns the registry's own entry and not a copy, so both ways of asking lead to
  // the same object.
  EXPECT_EQ(&GetGameToPlatformMap(), &NamedXmlDataRegistry::GetInstance().Get("game_to_platform"));
  NamedXmlDataRegistry::GetInstance().Clear();
}

}  // namespace
