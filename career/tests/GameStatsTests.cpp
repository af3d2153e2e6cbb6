// The rally-line statistics family: what a new profile holds, the race record's reset, how the records
// are described, the companions' refresh after a load, and the custom vehicle results record.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "career/stats/BraskCustomResults.h"
#include "career/stats/GameStats.h"
#include "career/tests/StatsTestSupport.h"
#include "genericlib/MemoryHelpers.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Property.h"

namespace {

using namespace statstest;

// Adds nothing to its base; the name only groups the cases that build a StatsContainer or an
// AchievementStats, whose rows come from the database the base prepares. The plain TEST cases
// below work on single records and metadata and need no rows.
class GameStatsTest : public StatsDbTest {};

TEST_F(GameStatsTest, ANewContainerHasFourZeroedCategoriesAResetRaceAndTheCareerRows) {
  GameStats::StatsContainer stats;
  const KIV::CGrowableArray<GameStats::CategoryStats>& categories = stats.m_GameStats.CategoriesStats;
  // Fatal on purpose: the loop below indexes the array up to 3, so a shorter one must stop the
  // test here.
  ASSERT_EQ(categories.Count(), 4);
  const char* const names[] = {"MX1", "MX2", "MX1_ELITE", "Any"};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(names[i]);
    const GameStats::CategoryStats& c = categories[i];
    EXPECT_EQ(c.Id, Id(names[i]));
    // The category tables hold T1 to T3 only, while the gate rows further down have a fourth entry
    // for T4. The two counts differ by design and can't be swapped.
    ASSERT_EQ(c.General.Tracks.Count(), 3);
    EXPECT_EQ(c.General.Tracks[0].Id, Id("T1"));
    EXPECT_EQ(c.General.Tracks[2].Id, Id("T3"));
    for (const GameStats::TrackStats& row : c.General.Tracks) EXPECT_EQ(row.RacedTimes + row.Won + row.PolePositions, 0);
    EXPECT_EQ(c.General.Pilots.Count() + c.General.Vehicles.Count(), 0);
    // The favourites are kept as plain 64-bit integers, so the null id has to be converted before
    // the comparison.
    EXPECT_EQ(c.SinglePlayerOnlyStats.FavouriteRally, CObjectId().ToUInt64());
    EXPECT_EQ(c.General.FavouriteStage, CObjectId().ToUInt64());
  }
  // Unset values differ by field: the record time and the start position are -1, the counters 0.
  // Filling the memory with zeros would therefore not give a reset race.
  EXPECT_EQ(stats.Race.TrackTime.RecordTime, -1.0f);
  EXPECT_STREQ(stats.Race.TrackTime.PlayerName, "");
  EXPECT_EQ(stats.Race.HumanStartPosition, -1);

  const GameStats::CareerStats& career = stats.m_oCareerStats;
  // Event indexes start at 0, so -1 is the value that lies before the first event.
  EXPECT_EQ(career.iLastUpdateEventIndex, -1);
  EXPECT_EQ(career.uiFalls + career.uiRaceFirstPosCount + career.uiSeasonEndedCount, 0);
  ASSERT_EQ(career.aoTracks.Count(), 3);
  EXPECT_EQ(career.aoTracks[1].Id, Id("T2"));

  // 22 gate-selection rows, each with one null entry per track record (T4 too).
  const GameStats::AchievementStats& achievements = stats.m_oAchievementStats;
  ASSERT_EQ(achievements.m_GateSelectionStats.Count(), GameStats::kGateSelectionRows);
  for (const GameStats::AchGateStats& gate : achievements.m_GateSelectionStats) {
    // The counter and the array are separate things: a new row already has its four entries, all
    // null, while its count of tracks is still 0.
    EXPECT_EQ(gate.m_TracksCount, 0);
    ASSERT_EQ(gate.m_aTracks.Count(), 4);
    EXPECT_TRUE(gate.m_aTracks[3].IsEmpty());
  }
}

TEST_F(GameStatsTest, AResizedGateSelectionBuildsItsNewRowsAndDropsTheSurplus) {
  GameStats::AchievementStats achievements;
  // The resize goes through the property's accessor, found by name, and takes the address of the
  // owning record, not of the array.
  const KIV::Metadata::Property* gates = GameStats::AchievementStats::GetMetadata()->GetProperty("m_GateSelectionStats");
  ASSERT_NE(gates, nullptr);
  ASSERT_NE(gates->GetAccessor(), nullptr);
  // Growing from 22 rows to 25 adds the indexes 22 to 24. The last one is checked for its four
  // track entries, since a new row must be built like the first ones and not left with an empty
  // array.
  ASSERT_TRUE(gates->GetAccessor()->Resize(&achievements, 25));
  EXPECT_EQ(achievements.m_GateSelectionStats[24].m_aTracks.Count(), 4);
  ASSERT_TRUE(gates->GetAccessor()->Resize(&achievements, 2));
  EXPECT_EQ(achievements.m_GateSelectionStats.Count(), 2);
}

TEST(GameStatsRaceTest, ResetClearsEveryValueAndTheTrackTime) {
  GameStats::RaceStats race;
  // Every value set before the reset differs from its cleared state, so a field that Reset forgets
  // still shows its old value in the sums below.
  race.Pilot = race.Track = race.Vehicle = 9;
  race.TrackTime.RecordTime = 70.0f;
  race.TrackTime.UsedCar = 4;
  // One character is enough to make the name non-empty; the string check after the reset needs the
  // terminator back at index 0.
  race.TrackTime.PlayerName[0] = 'A';
  race.IsOnline = race.VehicleDamaged = race.PlayerFinished = true;
  race.HumanStartPosition = 3;
  race.Falls = race.Holeshots = race.Scrubs = 2;
  race.MaxVelocity = race.JumpTime = race.RanDistance = 5.0f;
  race.Category = 8;
  race.Reset();
  EXPECT_EQ(race.Pilot + race.Track + race.Vehicle + race.Category, 0u);
  EXPECT_EQ(race.TrackTime.RecordTime, -1.0f);
  EXPECT_EQ(race.TrackTime.UsedCar, 0u);
  EXPECT_STREQ(race.TrackTime.PlayerName, "");
  EXPECT_FALSE(race.IsOnline || race.VehicleDamaged || race.PlayerFinished);
  EXPECT_EQ(race.HumanStartPosition, -1);
  EXPECT_EQ(race.HumanStartPositionReverse, -1);
  EXPECT_EQ(race.Falls + race.Holeshots + race.Scrubs, 0);
  EXPECT_EQ(race.MaxVelocity + race.JumpTime + race.RanDistance, 0.0f);
}

TEST(GameStatsMetadataTest, RecordsCarryTheIdentifierOfTheirShortNameAndTheRaceItsOwnOrder) {
  // Each row pairs a description with its expected full name and the short name behind its
  // identifier. The full names follow no single pattern: some use "::", some "_", some have no
  // prefix, and AchTrackStats is described as "AchChampCompleted", so none can be worked out from
  // the C++ name.
  const struct {
    const KIV::Metadata::Class* c;
    const char* name;
    const char* id;  // null: a plain record without the statistics base
  } rows[] = {
      {GameStats::PilotStats::GetMetadata(), "GameStats::PilotStats", "PilotStats"},
      {GameStats::TrackRecord::GetMetadata(), "GameStats::TrackRecord", "TrackRecord"},
      {GameStats::TracksRecordStats::GetMetadata(), "GameStats::TracksRecordStats", "TracksRecordStats"},
      {GameStats::CategoryStats::GetMetadata(), "GameStats_CategoryStats", "CategoryStats"},
      {GameStats::GlobalStats::GetMetadata(), "GameStats_GlobalStats", "GlobalStats"},
      {GameStats::StatsContainer::GetMetadata(), "GameStats_StatsContainer", "StatsContainer"},
      {GameStats::AchTrackStats::GetMetadata(), "AchChampCompleted", nullptr},
      {GameStats::AchGateStats::GetMetadata(), "AchGateStats", nullptr},
      {GameStats::AchievementStats::GetMetadata(), "AchievementStats", nullptr},
      {GameStats::CareerStats::GetMetadata(), "CareerStats", nullptr},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_STREQ(row.c->GetName(), row.name);
    // The id column decides two things: a record with an id must have the Statistic base as
    // parent, one without must have no parent at all.
    EXPECT_EQ(row.c->GetParent(), row.id != nullptr ? dblib::Statistic::GetMetadata() : nullptr);
    if (row.id != nullptr) {
      // The key is the hash of the short name, not of the described one: "GameStats_CategoryStats"
      // has the key of "CategoryStats". Changing the short name changes the key.
      EXPECT_EQ(row.c->GetTypeKey(), KIV::Hash64(row.id));
    }
  }
  // The vectors are compared by length and order, so a property that is added, removed or merely
  // moved in the description fails here.
  const std::vector<std::string> race = {
      "Pilot", "Track", "Vehicle", "TrackTime", "PlayerFinished", "GameMode", "IsOnline", "IsAloneOnline",
      "HasCrossedFinishLine", "HasCrossedBeforeBeingAlone", "HumanHasBestLap", "HumanStartPosition",
      "HumanStartPositionReverse", "MaxPosition", "Checkpoints", "Position", "LapTime", "DistanceRun", "LongestSkid",
      "LongestJump", "HighestJump", "VehicleDamaged", "Scrubs", "Holeshots", "Laps", "Falls", "MaxVelocity",
      "WheelieTime", "StoppieTime", "JumpTime", "RanDistance", "Category"};
  EXPECT_EQ(PropertyNames(GameStats::RaceStats::GetMetadata()), race);
  EXPECT_EQ(PropertyNames(GameStats::StatsContainer::GetMetadata()),
            (std::vector<std::string>{"Race", "m_oAchievementStats", "m_GameStats", "m_oCareerStats"}));
  // No instance is involved, so the count is the size of the character array in the description,
  // not the length of a text.
  EXPECT_EQ(GameStats::AchievementStats::GetMetadata()->GetProperty("m_szCustomTeamName")->GetCount(), 128);
  EXPECT_EQ(GameStats::TrackRecord::GetMetadata()->GetProperty("PlayerName")->GetCount(), 19);
}

TEST_F(GameStatsTest, TheRallyRefreshFindsNoContainerAndLeavesTheRecordsAsLoaded) {
  GameStats::StatsContainer stats;
  GameStats::GenericStats& general = stats.m_GameStats.CategoriesStats[0].General;
  general.Tracks[0].RacedTimes = 4;
  general.Tracks[0].Won = 2;
  // The summaries are set to disagree with the rows: 77 stages and 0.9 against a single track
  // raced 4 times and won twice. Any recomputation would overwrite them, which makes it visible
  // whether one took place.
  general.RacedStages = 77;
  general.StageVictoryPercentage = 0.9f;
  HVRRallyStats rally;
  rally.RecomputeAll();
  HVRChampStats().OnPostLoad();
  EXPECT_EQ(general.RacedStages, 77);
  EXPECT_FLOAT_EQ(general.StageVictoryPercentage, 0.9f);
  // Building a StatsContainer does not register it, so the lookup finds nothing although one is
  // alive in this very test.
  EXPECT_EQ(GameStats::FindStatsContainer(), nullptr);

  // Registered (which the profile never does), the summaries would follow the rows.
  dblib::GetStatisticsRegistry().Register("StatsContainer", &stats, GameStats::StatsContainer::GetMetadata());
  rally.RecomputeAll();
  // The registry was given the address of a local object, so the entry has to go before the test
  // ends and the object with it.
  dblib::GetStatisticsRegistry().Unregister(&stats);
  // Recomputed from the only row with values: 4 raced, 2 won, 1 different track, and 2 / 4 = 0.5
  // as the victory share.
  EXPECT_EQ(general.RacedStages, 4);
  EXPECT_EQ(general.WonStages, 2);
  EXPECT_EQ(general.DifferentRacedStages, 1);
  EXPECT_FLOAT_EQ(general.StageVictoryPercentage, 0.5f);
}

TEST(BraskCustomResultsTest, MadeByNameWithTheNullIdAndClonedWithItsIdAndValues) {
  const KIV::Metadata::Class* c = BraskCustomResults::GetMetadata();
  EXPECT_EQ(c->GetParent(), CustomVehicleResults::GetMetadata());
  EXPECT_EQ(c->GetTypeKey(), KIV::Hash64("BraskCustomResults"));
  // The extra parentheses around the vector keep the preprocessor from reading the commas in its
  // braces as further macro arguments.
  EXPECT_EQ(PropertyNames(c), (std::vector<std::string>{"FallCount", "ScrubCount", "HoleshotDone", "BursningStartDone"}));
  ASSERT_NE(c->GetInstancer(), nullptr);
  auto* made = static_cast<BraskCustomResults*>(c->CreateInstance());
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->GetId().IsEmpty());
  EXPECT_TRUE(made->GetClassID().IsA(CustomVehicleResults::GetStaticClassID()));
  // An object made through the class description goes back to the same instancer, which knows how
  // it was allocated, instead of being deleted here.
  c->GetInstancer()->Destroy(made);

  BraskCustomResults results;
  results.m_Id = Id("Brask");
  results.FallCount = 3;
  results.ScrubCount = 2;
  results.HoleshotDone = results.BursningStartDone = true;
  // The caller owns the clone and must release it with the matching function, so the deleter is
  // passed along with the pointer. The clone comes back as the base type and is cast down to read
  // the values.
  std::unique_ptr<CustomVehicleResults, void (*)(CustomVehicleResults*)> copy(results.Clone(), &DeleteCustomVehicleResults);
  ASSERT_NE(copy, nullptr);
  const auto& same = static_cast<const BraskCustomResults&>(*copy);
  EXPECT_EQ(same.GetId(), Id("Brask"));
  EXPECT_EQ(same.FallCount, 3);
  EXPECT_TRUE(same.BursningStartDone);

  results.Reset();
  std::unique_ptr<CustomVehicleResults, void (*)(CustomVehicleResults*)> reset(results.Clone(), &DeleteCustomVehicleResults);
  const auto& cleared = static_cast<const BraskCustomResults&>(*reset);
  // Reset clears the results but keeps the id, so the record still belongs to the same vehicle
  // afterwards.
  EXPECT_EQ(cleared.GetId(), Id("Brask"));
  EXPECT_EQ(cleared.FallCount + cleared.ScrubCount, 0);
  EXPECT_FALSE(cleared.HoleshotDone || cleared.BursningStartDone);
}

}  // namespace
