// The statistics in the saved profile: the main-menu configuration registers its container and makes
// the race statistics observer; a profile saved and loaded again, or read from a profile file, gets its
// derived totals worked out from its rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "career/stats/RaceStatsObserver.h"
#include "career/stats/ZEPHStats.h"
#include "career/tests/StatsTestSupport.h"
#include "db/save/ObjectIdSerializer.h"
#include "gamedata/profile/MainMenuConfig.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/meta/Action.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/MetadataRegistry.h"
#include "savesystem/stream/Serializer.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {

using namespace statstest;
using GameData::MainMenuConfig;

// Saves a main-menu profile to bytes or reads one from XML, runs its post-load action, and
// compares the statistics with what was written or with the sum of the track rows. The fixture
// supplies one serializer context, which reads its serializers from a registry held beside it.
// Loading takes two steps in a fixed order: fill the object, then invoke the action that works the
// totals out again. Profiles register themselves under fixed names while they live, so the tests
// that save one let it go before making the one they load into.
class ProfileStatsTest : public StatsDbTest {
 protected:
  void SetUp() override {
    StatsDbTest::SetUp();
    DB::ObjectIdSerializer::Register(m_registry);
    m_context.registry = &m_registry;
  }
  // The buffer is sized by a first pass over the same metadata, so the size and the write must see
  // an unchanged profile. A size of zero or less gives an empty vector, and a failed write is
  // reported without stopping the calling test.
  std::vector<KIV::uint8> Save(MainMenuConfig& config) {
    const KIV::int32 size = m_context.CalculateSize(MainMenuConfig::GetMetadata(), &config);
    std::vector<KIV::uint8> bytes(static_cast<size_t>(size > 0 ? size : 0));
    EXPECT_EQ(m_context.Serialize(MainMenuConfig::GetMetadata(), &config, bytes.data(), static_cast<KIV::uint32>(size)), 0);
    return bytes;
  }
  // Finds the action by name through the metadata, as a loader with no knowledge of the type
  // would. The assertion leaves just this helper when the name is missing; the calling test goes
  // on and fails on its totals.
  void PostLoad(MainMenuConfig& config) {
    const KIV::Metadata::Action* action = MainMenuConfig::GetMetadata()->GetAction("OnPostLoad");
    ASSERT_NE(action, nullptr);
    action->Invoke(&config);
  }
  // Declared before the context because the context keeps a pointer to it: members are destroyed
  // in reverse order, so the registry outlives its user.
  SaveSystem::SerializerRegistry m_registry;
  SaveSystem::SerializerContext m_context;
};

TEST_F(ProfileStatsTest, TheProfileRegistersItsContainerAndMakesItsObserverWhileItLives) {
  // Counted before the profile exists, so the test checks the difference of one and does not
  // depend on how many observers are already registered.
  const int observers = dblib::GetObserverRegistry().Count();
  {
    MainMenuConfig config(nullptr);
    EXPECT_EQ(ZEPHStats::FindStatsContainer(), &config.GetZEPHStats());
    const KIV::MetadataRegistryContext::Entry* entry = KIV::MetadataRegistry::GetEntry("ZEPHStats::StatsContainer");
    ASSERT_NE(entry, nullptr);
    // The registry must point at the profile's own member; a copy would pass a null check but miss
    // later changes.
    EXPECT_EQ(entry->m_pObject, &config.GetZEPHStats());
    ASSERT_NE(config.GetRaceStatsObserver(), nullptr);
    EXPECT_EQ(config.GetRaceStatsObserver()->GetContainer(), &config.GetZEPHStats());
    EXPECT_EQ(dblib::GetObserverRegistry().Count(), observers + 1);
    // The race record and the tracks' ten best are where the race's end looks for them.
    EXPECT_EQ(GameStats::FindStatsContainer(), &config.GetGameStats());
    EXPECT_EQ(dblib::GetStatisticsRegistry().Find(GameStats::kTracksRecordStatsId), &config.GetRecordsStats());
    EXPECT_EQ(config.GetGameStats().m_GameStats.CategoriesStats.Count(), 4);
  }
  // The block has ended and destroyed the profile, so each lookup by name must come back empty and
  // leave no pointer to the dead object.
  EXPECT_EQ(ZEPHStats::FindStatsContainer(), nullptr);
  EXPECT_EQ(GameStats::FindStatsContainer(), nullptr);
  EXPECT_EQ(KIV::MetadataRegistry::GetEntry("ZEPHStats::StatsContainer"), nullptr);
  EXPECT_EQ(dblib::GetObserverRegistry().Count(), observers);
}

TEST_F(ProfileStatsTest, ASavedProfileComesBackWithItsStatisticsAndTotalsWorkedOutFromTheRows) {
  std::vector<KIV::uint8> bytes;
  {
    MainMenuConfig config(nullptr);
    ZEPHStats::StatsContainer& stats = config.GetZEPHStats();
    ZEPHStats::CategoryStats& mx2 = *stats.m_oSinglePlayerStats.m_oAllGameModesStats.FindCategory(Id("MX2"));
    mx2.FindTrack(Id("T2"))->m_uiRaceWon = 2;
    mx2.FindTrack(Id("T3"))->m_uiRaceWon = 1;
    mx2.FindTrack(Id("T3"))->m_uiGPThird = 4;
    // The rows above hold 2 and 1 wins, so 40 can't be their sum; if it came back after loading,
    // the totals were read and not worked out.
    mx2.m_uiRaceWon = 40;  // a stale total
    mx2.m_fLongestJump = 31.5f;
    // Just the row is set here, not the career's own total, so the 6 expected after loading has to
    // come from adding up the rows.
    stats.m_oSinglePlayerStats.m_oCareerStats.GetTrackAt(0)->m_uiPolePositions = 6;
    stats.m_oRaceStats.m_fOverallTotalRacedKMs = 12.25f;
    stats.m_oAchievementStats.m_bTimeInAirAchieved = true;
    stats.m_oOnlineStats.SSRaces = 9;
    config.GetGameStats().m_oCareerStats.uiFalls = 5;
    config.GetGameStats().Race.TrackTime.RecordTime = 88.0f;
    bytes = Save(config);
  }
  MainMenuConfig loaded(nullptr);
  ASSERT_EQ(m_context.Deserialize(MainMenuConfig::GetMetadata(), &loaded, bytes.data(), static_cast<KIV::uint32>(bytes.size())),
            0);
  PostLoad(loaded);
  ZEPHStats::StatsContainer& stats = loaded.GetZEPHStats();
  ZEPHStats::CategoryStats& mx2 = *stats.m_oSinglePlayerStats.m_oAllGameModesStats.FindCategory(Id("MX2"));
  // 2 from T2 and 1 from T3 make 3, replacing the saved 40.
  EXPECT_EQ(mx2.m_uiRaceWon, 3);
  EXPECT_EQ(mx2.m_uiGPThird, 4);
  // The longest jump was set on the category and on no row, so working out the totals must leave
  // it as loaded.
  EXPECT_FLOAT_EQ(mx2.m_fLongestJump, 31.5f);
  EXPECT_EQ(stats.m_oSinglePlayerStats.m_oCareerStats.m_uiPolePositions, 6);
  EXPECT_FLOAT_EQ(stats.m_oRaceStats.m_fOverallTotalRacedKMs, 12.25f);
  EXPECT_TRUE(stats.m_oAchievementStats.m_bTimeInAirAchieved);
  EXPECT_EQ(stats.m_oOnlineStats.SSRaces, 9);
  EXPECT_EQ(loaded.GetGameStats().m_oCareerStats.uiFalls, 5);
  EXPECT_FLOAT_EQ(loaded.GetGameStats().Race.TrackTime.RecordTime, 88.0f);
}

TEST_F(ProfileStatsTest, AProfileFileWithMoreRowsThanTracksKeepsThemAndCountsThemAll) {
  CZL_XmlDoc* doc = Build("Data/Profile.xml", R"(<?xml version="1.0"?>
<Profile>
  <ZEPHStats>
    <m_oSinglePlayerStats>
      <m_oAllGameModesStats>
        <m_aoCategoryStats m_oCategoryId="Any" m_uiRaceWon="99"/>
        <m_aoCategoryStats m_oCategoryId="MX1"/>
        <m_aoCategoryStats m_oCategoryId="MX2" m_uiRacedTimes="99">
          <m_aoTrackStats m_oTrackId="T1" m_uiRacedTimes="1"/>
          <m_aoTrackStats m_oTrackId="T2" m_uiRacedTimes="2"/>
          <m_aoTrackStats m_oTrackId="T3" m_uiRacedTimes="3"/>
          <m_aoTrackStats m_oTrackId="T8" m_uiRacedTimes="4"/>
          <m_aoTrackStats m_oTrackId="T9" m_uiRacedTimes="5"/>
        </m_aoCategoryStats>
      </m_oAllGameModesStats>
    </m_oSinglePlayerStats>
  </ZEPHStats>
</Profile>)", false);
  ASSERT_NE(doc, nullptr);
  MainMenuConfig config(nullptr);
  XmlMetadataReader reader;
  // The reader hands back the object it filled, so comparing with the address of the profile shows
  // that it read into this one and made no other.
  ASSERT_EQ(reader.ReadElement(doc->GetRoot(), &config, MainMenuConfig::GetMetadata()), &config);
  PostLoad(config);
  ZEPHStats::AllGameModesStats& modes = config.GetZEPHStats().m_oSinglePlayerStats.m_oAllGameModesStats;
  ZEPHStats::CategoryStats* mx2 = modes.FindCategory(Id("MX2"));
  ASSERT_NE(mx2, nullptr);
  EXPECT_EQ(mx2->m_aoTrackStats.Count(), 5);
  // The rows add up to 1 + 2 + 3 + 4 + 5 = 15, with T8 and T9 included, and this replaces the 99
  // written on the category.
  EXPECT_EQ(mx2->m_uiRacedTimes, 15);
  // Rows are numbered from 0, so 5 is the first index past the five rows and must give null.
  EXPECT_EQ(mx2->GetTrackAt(5), nullptr);
  // The file gives "Any" 99 wins but no row with a win, so its total drops to 0.
  EXPECT_EQ(modes.FindCategory(Id("Any"))->m_uiRaceWon, 0);
}

}  // namespace

namespace {

// Laps in the tracks' ten best on two tracks: each track's list is longer than a new profile's
// (empty) one, and the profile still verifies and reads back with both laps.
TEST_F(ProfileStatsTest, TrackRecordsOnTwoTracksVerifyAndReadBack) {
  std::vector<KIV::uint8> bytes;
  {
    MainMenuConfig config(nullptr);
    auto& tracks = config.GetRecordsStats().TrackRecords;
    // Stops the test before the loop indexes tracks 0 and 1.
    ASSERT_GE(tracks.Count(), 2);
    for (int t = 0; t < 2; ++t) {
      GameStats::TrackRecord lap;
      // The laps differ, 60 on the first track and 61 on the second, so records that come back on
      // the wrong track are noticed.
      lap.RecordTime = 60.0f + static_cast<float>(t);
      tracks[t].Records.PushBack(lap);
    }
    bytes = Save(config);
  }
  ASSERT_FALSE(bytes.empty());
  MainMenuConfig loaded(nullptr);
  // Checked against a fresh profile whose record lists are still empty, so the check must accept
  // saved lists longer than the target's. The same object is then loaded into.
  EXPECT_TRUE(m_context.Verify(MainMenuConfig::GetMetadata(), &loaded, bytes.data(), static_cast<KIV::uint32>(bytes.size())));
  ASSERT_EQ(m_context.Deserialize(MainMenuConfig::GetMetadata(), &loaded, bytes.data(), static_cast<KIV::uint32>(bytes.size())), 0);
  const auto& tracks = loaded.GetRecordsStats().TrackRecords;
  for (int t = 0; t < 2; ++t) {
    // Fatal, because the next line reads element 0 and an empty list has none.
    ASSERT_EQ(tracks[t].Records.Count(), 1) << t;
    EXPECT_EQ(tracks[t].Records[0].RecordTime, 60.0f + static_cast<float>(t)) << t;
  }
}

}  // namespace
