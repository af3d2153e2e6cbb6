// The profile's statistics records: what a new container holds, how the records are described to the
// save system and the queries, the derived totals, the per-race reset and the online counters.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "career/stats/ZEPHStats.h"
#include "career/tests/StatsTestSupport.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Property.h"
#include "net/BitStream.h"

namespace {

using namespace statstest;
using ZEPHStats::CategoryStats;
using ZEPHStats::OnlineStats;
using ZEPHStats::StatsContainer;

// Flattens the rows to their track identifiers in stored order, so one vector comparison checks
// the count, the order and the absence of duplicates together.
std::vector<CObjectId> RowTracks(const ZEPHStats::TrackRows& rows) {
  std::vector<CObjectId> ids;
  for (const ZEPHStats::TrackStats& row : rows) ids.push_back(row.m_oTrackId);
  return ids;
}

// Initialised at namespace scope, outside any fixture, so Id has to work here without the test
// database being set up. The order matters, because RowTracks results are compared element by
// element.
const std::vector<CObjectId> kChampionshipTracks = {Id("T1"), Id("T2"), Id("T3")};

// Adds nothing to StatsDbTest but a suite name of its own. Tests that need championship rows use
// this fixture; the metadata and online tests are plain TESTs.
class ZEPHStatsTest : public StatsDbTest {};

TEST_F(ZEPHStatsTest, ANewContainerHasTheThreeCategoriesAndOneRowPerChampionshipTrackEverywhere) {
  StatsContainer stats;
  ZEPHStats::AllGameModesStats& modes = stats.m_oSinglePlayerStats.m_oAllGameModesStats;
  ASSERT_EQ(modes.m_aoCategoryStats.Count(), 3);
  const char* const names[] = {"Any", "MX1", "MX2"};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(names[i]);
    CategoryStats* category = modes.GetCategoryAt(i);
    ASSERT_NE(category, nullptr);
    EXPECT_EQ(category->m_oCategoryId, Id(names[i]));
    // T1 is in both championships and comes once; T4 is in none.
    EXPECT_EQ(RowTracks(category->m_aoTrackStats), kChampionshipTracks);
    // One sum covers four counters: as long as none is negative, it is zero only when each of them
    // is zero.
    for (const ZEPHStats::TrackStats& row : category->m_aoTrackStats) {
      EXPECT_EQ(row.m_uiRacedTimes + row.m_uiRaceWon + row.m_uiGPWon + row.m_uiPolePositions, 0);
    }
  }
  // Index 3 is one past the last category and must give null rather than an out-of-range element.
  EXPECT_EQ(modes.GetCategoryAt(3), nullptr);
  // Compares addresses: the lookup by identifier must return the stored element itself, so that a
  // change made through it reaches the container. An unknown identifier gives null, not a default
  // category.
  EXPECT_EQ(modes.FindCategory(Id("MX2")), modes.GetCategoryAt(2));
  EXPECT_EQ(modes.FindCategory(Id("MX3")), nullptr);
  EXPECT_EQ(RowTracks(stats.m_oSinglePlayerStats.m_oCareerStats.m_aoTrackStats), kChampionshipTracks);

  ZEPHStats::AchievementStats& achievements = stats.m_oAchievementStats;
  EXPECT_FALSE(achievements.m_bRacedKilometersAchieved || achievements.m_bTimeInAirAchieved);
  ASSERT_EQ(achievements.m_aoRaceWonTracks.Count(), 3);
  EXPECT_EQ(achievements.m_aoRaceWonTracks[2].m_oTrackId, Id("T3"));
  ASSERT_EQ(achievements.m_aoUnlockableItems.Count(), 2);
  // Again an address comparison, which also fixes the order: PICTURE is the second of the two
  // unlockable items.
  EXPECT_EQ(achievements.FindUnlockableItem(Id("PICTURE")), &achievements.m_aoUnlockableItems[1]);
  EXPECT_EQ(achievements.FindRaceWonTrack(Id("T4")), nullptr);

  const ZEPHStats::RaceStats& race = stats.m_oRaceStats;
  // Start positions begin at -1, not at zero like the totals, so an unset position can be told
  // apart from a stored 0. Reset has to restore the same value.
  EXPECT_EQ(race.m_iHumanStartPosition, -1);
  EXPECT_EQ(race.m_iHumanStartPositionReverse, -1);
  EXPECT_TRUE(race.m_oGameMode.IsEmpty());
  EXPECT_EQ(race.m_fOverallTotalRacedKMs, 0.0f);
}

TEST_F(ZEPHStatsTest, WithoutADatabaseTheRowsAreEmpty) {
  // The database must go before the container is constructed, because the rows are filled during
  // construction. The result separates the two sources: track rows and unlockable items come from
  // the database, while the three categories exist without it.
  DB::DestroyDataBase();
  StatsContainer stats;
  EXPECT_EQ(stats.m_oSinglePlayerStats.m_oCareerStats.m_aoTrackStats.Count(), 0);
  EXPECT_EQ(stats.m_oSinglePlayerStats.m_oAllGameModesStats.m_aoCategoryStats.Count(), 3);
  EXPECT_EQ(stats.m_oAchievementStats.m_aoUnlockableItems.Count(), 0);
}

// One expected class description. The registered name and the name behind the type key are kept
// apart because they differ for two records: AllGameModesStats is registered as
// "ZEPHStats::AllGameModeStats", and OnlineStats as "GameStats::OnlineStats".
struct ClassRow {
  // A plain function pointer, which the captureless lambdas below convert to. Their casts to the
  // base Class pointer give them the one return type this conversion requires.
  const KIV::Metadata::Class* (*metadata)();
  const char* registeredName;
  const char* idName;
  std::vector<std::string> properties;
};

TEST(ZEPHStatsMetadataTest, EveryRecordIsRegisteredInItsOrderUnderItsIdentifierAndSaved) {
  // The property lists are order-sensitive: moving, renaming or adding a property in a record
  // fails the test until its row here is changed too. The inherited Class_Id is left out of the
  // lists.
  const std::vector<ClassRow> rows = {
      {[] { return (const KIV::Metadata::Class*)ZEPHStats::TrackStats::GetMetadata(); }, "ZEPHStats::TrackStats",
       "ZEPHStats::TrackStats",
       {"m_oTrackId", "m_uiRacedTimes", "m_uiRaceWon", "m_uiRaceSecond", "m_uiRaceThird", "m_uiGPWon", "m_uiGPSecond",
        "m_uiGPThird", "m_uiPolePositions"}},
      {[] { return (const KIV::Metadata::Class*)CategoryStats::GetMetadata(); }, "ZEPHStats::CategoryStats",
       "ZEPHStats::CategoryStats",
       {"m_oCategoryId", "m_uiRaceWon", "m_uiRaceSecond", "m_uiRaceThird", "m_uiGPWon", "m_uiGPSecond", "m_uiGPThird",
        "m_uiFalls", "m_uiPolePositions", "m_uiRacedTimes", "m_fRacedTime", "m_uiDistanceRun", "m_fWheelieTime",
        "m_fStoppieTime", "m_fLongestSkid", "m_fLongestJump", "m_fHighestJump", "m_aoTrackStats"}},
      {[] { return (const KIV::Metadata::Class*)ZEPHStats::CareerStats::GetMetadata(); }, "ZEPHStats::CareerStats",
       "ZEPHStats::CareerStats",
       {"m_uiRaceWon", "m_uiRaceSecond", "m_uiRaceThird", "m_uiGPWon", "m_uiGPSecond", "m_uiGPThird",
        "m_uiRaceObjectiveWon", "m_uiRaceObjectiveLost", "m_uiSpecialOpponentWon", "m_uiSpecialOpponentLost",
        "m_uiSeasonsEnded", "m_uiFalls", "m_uiHoleshots", "m_uiMX1WonChampionships", "m_uiMX2WonChampionships",
        "m_uiTeamDismisses", "m_uiTeamChanges", "m_uiPolePositions", "m_uiRacedTimes", "m_aoTrackStats"}},
      {[] { return (const KIV::Metadata::Class*)ZEPHStats::AllGameModesStats::GetMetadata(); },
       "ZEPHStats::AllGameModeStats", "ZEPHStats::AllGameModesStats", {"m_aoCategoryStats"}},
      {[] { return (const KIV::Metadata::Class*)ZEPHStats::SinglePlayerStats::GetMetadata(); },
       "ZEPHStats::SinglePlayerStats", "ZEPHStats::SinglePlayerStats", {"m_oCareerStats", "m_oAllGameModesStats"}},
      {[] { return (const KIV::Metadata::Class*)ZEPHStats::RaceStats::GetMetadata(); }, "ZEPHStats::RaceStats",
       "ZEPHStats::RaceStats",
       {"m_uiPilot", "m_uiTrack", "m_uiVehicle", "m_bPlayerFinished", "m_oGameMode", "m_bIsAloneOnline",
        "m_bHasCrossedFinishLine", "m_bHasCrossedBeforeBeingAlone", "m_bHumanHasBestLap", "m_bIsOnline",
        "m_iHumanStartPosition", "m_iHumanStartPositionReverse", "m_iCheckpoints", "m_iPosition", "m_iMaxPosition",
        "m_fLapTime", "m_fRacedTime", "m_fDistanceRun", "m_fLongestSkid", "m_fLongestJump", "m_fHighestJump",
        "m_fWheelieTime", "m_fStoppieTime", "m_fJumpTime", "m_fRanDistance", "m_bVehicleDamaged", "m_uiScrubs",
        "m_uiHoleshots", "m_uiLaps", "m_iFalls", "m_fMaxVelocity", "m_uiCategory", "m_fTotalRacedKMs",
        "m_fOverallJumpTime", "m_fOverallTotalRacedKMs", "m_fOverallRaceTime", "m_uiOverallHoleshots"}},
      {[] { return (const KIV::Metadata::Class*)ZEPHStats::AchievementStats::GetMetadata(); }, "ZEPHStats::AchievementStats",
       "ZEPHStats::AchievementStats",
       {"m_bRacedKilometersAchieved", "m_bTimeInAirAchieved", "m_aoRaceWonTracks", "m_aoUnlockableItems"}},
      {[] { return (const KIV::Metadata::Class*)ZEPHStats::AchievementRaceWonStats::GetMetadata(); },
       "ZEPHStats::AchievementRaceWonStats", "ZEPHStats::AchievementRaceWonStats", {"m_oTrackId", "m_bRaceWonAchieved"}},
      {[] { return (const KIV::Metadata::Class*)ZEPHStats::AchievementUnlockableItemStats::GetMetadata(); },
       "ZEPHStats::AchievementUnlockableItemStats", "ZEPHStats::AchievementUnlockableItemStats",
       {"m_oUnlockableTypeId", "m_bUnlockAchieved"}},
      {[] { return (const KIV::Metadata::Class*)OnlineStats::GetMetadata(); }, "GameStats::OnlineStats",
       "ZEPHStats::OnlineStats",
       {"EndedRaces", "RaceVictories", "PolePositions", "BestLaps", "EndedChamp", "ChampVictories", "CompletedLaps",
        "CoveredMeters", "Falls", "SecondsPlayed", "DefeatedPlayers", "SSRaces", "SSRaceWins", "SSCompletedChamps",
        "SSClimbedDivisions", "SSRetroDivisions", "SS_evo_Division", "SS_evo_Races", "SS_evo_Points",
        "SS_evo_safevar1", "SS_evo_safevar2"}},
      {[] { return (const KIV::Metadata::Class*)StatsContainer::GetMetadata(); }, "ZEPHStats::StatsContainer",
       "ZEPHStats::StatsContainer", {"m_oRaceStats", "m_oSinglePlayerStats", "m_oAchievementStats", "m_oOnlineStats"}},
  };
  for (const ClassRow& row : rows) {
    const KIV::Metadata::Class* c = row.metadata();
    SCOPED_TRACE(row.registeredName);
    EXPECT_STREQ(c->GetName(), row.registeredName);
    // The type key is the hash of idName, not of the registered name. For OnlineStats it is
    // therefore the hash of "ZEPHStats::OnlineStats", although GetName answers
    // "GameStats::OnlineStats".
    EXPECT_EQ(c->GetTypeKey(), KIV::Hash64(row.idName));
    // Nested records such as TrackStats also derive directly from Statistic, so none of them
    // inherits properties from another record.
    EXPECT_EQ(c->GetParent(), dblib::Statistic::GetMetadata());
    EXPECT_EQ(PropertyNames(c), row.properties);
    for (int i = 0; i < c->GetPropertyCount(); ++i) {
      EXPECT_TRUE(c->GetPropertyAt(i)->HasFlag(KIV::Metadata::kPropertySaved)) << c->GetPropertyAt(i)->GetName();
    }
  }
}

TEST(ZEPHStatsMetadataTest, TheClassIdPropertyYieldsStatisticAndTheTypeQueryTheRecordsOwnId) {
  const KIV::Metadata::Property* classId = dblib::Statistic::GetMetadata()->GetProperty("Class_Id");
  ASSERT_NE(classId, nullptr);
  EXPECT_FALSE(classId->HasFlag(KIV::Metadata::kPropertySaved)) << "read-only, nothing to load";
  ZEPHStats::OnlineStats online;
  ZEPHStats::AchievementRaceWonStats plain;
  // The property accessor takes an untyped address, so two unrelated record types can go through
  // the same loop. Both must yield the hash of "Statistic", the class declaring the property, and
  // not their own identifier.
  for (void* record : {static_cast<void*>(&online), static_cast<void*>(&plain)}) {
    const void* value = classId->GetDataPtr(static_cast<const void*>(record), 0);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(*static_cast<const KIV::uint64*>(value), KIV::Hash64("Statistic"));
  }
  // The online record answers its class name's identifier, not its registered name's.
  EXPECT_EQ(*online.GetId(), KIV::Hash64("ZEPHStats::OnlineStats"));
  EXPECT_NE(*online.GetId(), KIV::Hash64("GameStats::OnlineStats"));
  // Pointer equality shows that the lookup on a derived class reaches the parent's own Property
  // object, not a copy registered again for the container.
  EXPECT_EQ(ZEPHStats::StatsContainer::GetMetadata()->GetProperty("Class_Id"), classId) << "inherited";
}

// Both records get the same row values, so one expected list serves for both. The fixture's
// database supplies three rows, i = 0, 1 and 2, and the expected sums depend on that count.
TEST_F(ZEPHStatsTest, DerivedTotalsAreTheSumsOfTheRows) {
  CategoryStats category(Id("MX1"));
  ZEPHStats::CareerStats career;
  for (ZEPHStats::TrackRows* rows : {&category.m_aoTrackStats, &career.m_aoTrackStats}) {
    for (int i = 0; i < rows->Count(); ++i) {
      ZEPHStats::TrackStats& row = (*rows)[i];
      // Values that vary with i reveal a sum that skips a row or counts one twice: raced times are
      // 10 + 11 + 12 = 33, third places 0 + 3 + 6 = 9, and Grand Prix wins 0 + 1 + 2 = 3.
      row.m_uiRacedTimes = 10 + i;
      row.m_uiRaceWon = 1;
      row.m_uiRaceSecond = 2;
      row.m_uiRaceThird = 3 * i;
      row.m_uiGPWon = i;
      row.m_uiGPSecond = 4;
      row.m_uiGPThird = 5;
      row.m_uiPolePositions = 7;
    }
  }
  category.m_uiRaceWon = 999;  // a stored value is not trusted
  category.RecomputeRacedTimes();
  category.RecomputePolePositions();
  category.RecomputeRacePlacings();
  category.RecomputeGPPlacings();
  career.RecomputeRacedTimes();
  career.RecomputePolePositions();
  career.RecomputeRacePlacings();
  career.RecomputeGPPlacings();
  for (const auto& totals : {std::vector<int>{category.m_uiRacedTimes, category.m_uiRaceWon, category.m_uiRaceSecond,
                                              category.m_uiRaceThird, category.m_uiGPWon, category.m_uiGPSecond,
                                              category.m_uiGPThird, category.m_uiPolePositions},
                             std::vector<int>{career.m_uiRacedTimes, career.m_uiRaceWon, career.m_uiRaceSecond,
                                              career.m_uiRaceThird, career.m_uiGPWon, career.m_uiGPSecond,
                                              career.m_uiGPThird, career.m_uiPolePositions}}) {
    // The order follows the two lists above: raced times, three race placings, three GP placings,
    // pole positions. The race wins come to 3 and not 1002, so recomputing replaces the earlier
    // 999 instead of adding to it.
    EXPECT_EQ(totals, (std::vector<int>{33, 3, 6, 9, 3, 12, 15, 21}));
  }
  // With no rows left, the totals must drop from 33 and 3 to zero. A recompute that returned early
  // on an empty list would keep the old values.
  category.m_aoTrackStats.Clear();
  category.RecomputeRacedTimes();
  category.RecomputeRacePlacings();
  EXPECT_EQ(category.m_uiRacedTimes, 0);
  EXPECT_EQ(category.m_uiRaceWon, 0);
}

TEST_F(ZEPHStatsTest, ARaceStartResetClearsTheRaceButKeepsTheOverallTotalsTheModeAndTheOnlineFlag) {
  ZEPHStats::RaceStats race;
  // Each field is first moved off its initial value; otherwise a field that Reset skipped would
  // look the same as one it cleared.
  race.m_uiTrack = 5;
  race.m_iFalls = 3;
  race.m_fJumpTime = 4.0f;
  race.m_fMaxVelocity = 30.0f;
  race.m_fTotalRacedKMs = 2.0f;
  race.m_bHumanHasBestLap = true;
  race.m_iHumanStartPosition = 4;
  race.m_oGameMode = Id("QuickRace");
  race.m_bIsOnline = true;
  race.m_fOverallTotalRacedKMs = 12.5f;
  race.m_fOverallJumpTime = 60.0f;
  race.m_fOverallRaceTime = 900.0f;
  race.m_uiOverallHoleshots = 2;
  race.Reset();
  EXPECT_EQ(race.m_uiTrack, 0u);
  EXPECT_EQ(race.m_iFalls, 0);
  EXPECT_EQ(race.m_fJumpTime, 0.0f);
  EXPECT_EQ(race.m_fMaxVelocity, 0.0f);
  EXPECT_EQ(race.m_fTotalRacedKMs, 0.0f);
  EXPECT_FALSE(race.m_bHumanHasBestLap);
  // Back to -1, the value of a new record, not to zero. Clearing the whole record to zero bytes
  // would break this.
  EXPECT_EQ(race.m_iHumanStartPosition, -1);
  EXPECT_EQ(race.m_oGameMode, Id("QuickRace"));
  EXPECT_TRUE(race.m_bIsOnline);
  // The per-race m_fTotalRacedKMs is cleared while the similarly named overall total stays. Exact
  // float comparison works here because the values are only kept, not calculated.
  EXPECT_EQ(race.m_fOverallTotalRacedKMs, 12.5f);
  EXPECT_EQ(race.m_fOverallJumpTime, 60.0f);
  EXPECT_EQ(race.m_fOverallRaceTime, 900.0f);
  EXPECT_EQ(race.m_uiOverallHoleshots, 2);
}

// Every counter and row away from zero, each with its own value.
OnlineStats FilledOnline() {
  OnlineStats s;
  // The four bytes differ from each other, so the byte order shows in the output: lowest first
  // gives 0x44 at offset 0 and 0x11 at offset 3.
  s.m_uiHeader0 = 0x11223344u;
  s.m_uiHeader1 = 0xA0B0C0D0u;
  s.EndedRaces = 1;
  s.RaceVictories = 2;
  s.PolePositions = 3;
  s.BestLaps = 4;
  s.EndedChamp = 5;
  s.ChampVictories = 6;
  // Negative values here and in DefeatedPlayers check that the sign survives the trip through the
  // stream.
  s.CompletedLaps = -7;
  s.CoveredMeters = 123456789;
  s.Falls = 9;
  s.SecondsPlayed = 3600;
  s.DefeatedPlayers = -11;
  s.SSRaces = 12;
  s.SSRaceWins = 13;
  s.SSCompletedChamps = 14;
  s.SSClimbedDivisions = 15;
  s.SSRetroDivisions = 16;
  s.SS_evo_Division = 250;
  s.SS_evo_Races = 18;
  s.SS_evo_Points = 19;
  s.SS_evo_safevar1 = 0x00050006;
  s.SS_evo_safevar2 = 0x7FFF0001;
  for (int r = 0; r < OnlineStats::kTrackRows; ++r) {
    // Gives each of the table's values a different number, so swapped rows or columns are noticed.
    // Row 0, value 5 ends in the byte 0x08 + 5 = 0x0D, which the layout test looks for.
    for (int v = 0; v < 6; ++v) s.m_aTracks[r].m_Values[v] = 0x0102030405060708ull * KIV::uint64(r + 1) + KIV::uint64(v);
  }
  return s;
}

// Compares the serialized forms, then a few fields directly. The direct checks matter because a
// field that Serialize left out would be missing from both streams and so look equal.
bool SameOnline(const OnlineStats& a, const OnlineStats& b) {
  NET::BitStream x;
  NET::BitStream y;
  a.Serialize(x);
  b.Serialize(y);
  // The length comparison must come first: memcmp reads as many bytes from y as x holds, and the
  // short circuit keeps it from running past a shorter y.
  return x.GetLength() == y.GetLength() && std::memcmp(x.GetData(), y.GetData(), x.GetByteLength()) == 0 &&
         a.EndedRaces == b.EndedRaces && a.SS_evo_safevar2 == b.SS_evo_safevar2 &&
         a.m_aTracks[17].m_Values[5] == b.m_aTracks[17].m_Values[5];
}

TEST(OnlineStatsTest, TheNetworkFormIs924BytesFieldByFieldAndReadsBackEqual) {
  const OnlineStats sent = FilledOnline();
  NET::BitStream stream;
  sent.Serialize(stream);
  // These two are ASSERTs because the checks below index into the buffer up to byte 100. The 924
  // bytes are 60 for head values and counters plus 18 rows of 6 values of 8 bytes, 864 in all.
  ASSERT_EQ(stream.GetLength(), OnlineStats::kSerializedBits);
  ASSERT_EQ(stream.GetByteLength(), 924u);
  const KIV::uint8* bytes = stream.GetData();
  // Lowest byte first: the two head values, then the 16-bit counters, the first row's last value.
  EXPECT_EQ(bytes[0], 0x44);
  EXPECT_EQ(bytes[3], 0x11);
  EXPECT_EQ(bytes[4], 0xD0);
  EXPECT_EQ(bytes[8], 1);
  EXPECT_EQ(bytes[9], 0);
  // As a 16-bit two's complement number, -7 is 0xFFF9, so its low byte is 0xF9. It lies at 20,
  // after 8 head bytes and six 16-bit counters.
  EXPECT_EQ(bytes[20], 0xF9) << "CompletedLaps -7";
  // 123456789 is 0x075BCD15, so 0x15 comes first.
  EXPECT_EQ(bytes[22], 0x15) << "CoveredMeters";
  EXPECT_EQ(bytes[46], 250) << "SS_evo_Division after 46 bytes";
  EXPECT_EQ(bytes[60 + 5 * 8], 0x08 + 5) << "the first row's sixth value, low byte";

  OnlineStats received;
  const NET::BitStream reading = NET::BitStream::BitStreamOnBuffer(bytes, stream.GetByteLength());
  received.Deserialize(reading);
  EXPECT_FALSE(reading.HasFailed());
  EXPECT_TRUE(SameOnline(received, sent));
  // SameOnline does not compare the head values field by field, so one is checked here against the
  // literal.
  EXPECT_EQ(received.m_uiHeader1, 0xA0B0C0D0u);
  EXPECT_EQ(received.DefeatedPlayers, -11);
  EXPECT_EQ(received.SS_evo_Division, 250);
}

TEST(OnlineStatsTest, AShortFormFromAPeerFailsAndLeavesTheRecordAsItWas) {
  const OnlineStats sent = FilledOnline();
  NET::BitStream stream;
  sent.Serialize(stream);
  // The lengths fall on edges of the form: nothing at all, only the two head values, everything
  // before the track rows, and one byte short of complete.
  for (KIV::uint32 bytes : {0u, 8u, 60u, 923u}) {
    SCOPED_TRACE(bytes);
    OnlineStats kept;
    // Marker values that differ from those in the sent form, so even a partial read shows. At 923
    // bytes a reader that checked the length only as it went along would already have overwritten
    // both.
    kept.EndedRaces = 77;
    kept.m_aTracks[0].m_Values[0] = 5;
    const NET::BitStream reading = NET::BitStream::BitStreamOnBuffer(stream.GetData(), bytes);
    kept.Deserialize(reading);
    EXPECT_TRUE(reading.HasFailed());
    EXPECT_EQ(reading.GetPosition(), 0u) << "nothing read";
    EXPECT_EQ(kept.EndedRaces, 77);
    EXPECT_EQ(kept.m_aTracks[0].m_Values[0], 5u);
  }
}

TEST(OnlineStatsTest, PackedCountersStopAt15000AndLeaveTheOtherHalf) {
  OnlineStats s;
  // Each of these integers holds two 16-bit counters. The first step takes the high half from
  // 14999 to 15000 and the second changes nothing; the low half, 0x1234, stays the same
  // throughout.
  s.SS_evo_safevar1 = (14999 << 16) | 0x1234;
  s.IncrementSafevar1High();
  EXPECT_EQ(s.SS_evo_safevar1, (15000 << 16) | 0x1234);
  s.IncrementSafevar1High();
  EXPECT_EQ(s.SS_evo_safevar1, (15000 << 16) | 0x1234);

  // Three increments from 14998 give 14999, 15000 and 15000 again. The high half remains 7, so
  // nothing carries over from the low one.
  s.SS_evo_safevar2 = (7 << 16) | 14998;
  s.IncrementSafevar2Low();
  s.IncrementSafevar2Low();
  s.IncrementSafevar2Low();
  EXPECT_EQ(s.SS_evo_safevar2, (7 << 16) | 15000);
  // The limit applies to each half separately: the high half still goes from 7 to 8 while the low
  // half is at 15000.
  s.IncrementSafevar2High();
  EXPECT_EQ(s.SS_evo_safevar2, (8 << 16) | 15000);
  // A half already beyond the limit (a damaged blob) stays as it is.
  s.SS_evo_safevar2 = static_cast<KIV::GInt>(0xFFFF0000u);
  // The high half must be taken as unsigned 65535, which is above the limit. Read as signed it
  // would be -1, below the limit, and one increment would turn it into 0.
  s.IncrementSafevar2High();
  EXPECT_EQ(static_cast<KIV::uint32>(s.SS_evo_safevar2), 0xFFFF0000u);
}

}  // namespace

namespace {

// Random streams as peers might send them: around the form's length, shorter and longer, with bytes
// of a small generator. Each is read into a record holding other values.
TEST(OnlineStatsTest, RandomStreamsAreReadWholeOrRefusedWithoutReadingPastThem) {
  constexpr int kRuns = 200000;
  constexpr KIV::uint32 kFormBytes = 924;
  // The 64 spare bytes leave room for the longest length drawn below, 924 - 8 + 71 = 987, within
  // the 988 held here.
  std::vector<KIV::uint8> bytes(kFormBytes + 64);
  // A fixed seed makes each execution repeat the same streams, so a reported run number can be
  // reproduced. It must not be zero, since a xorshift generator would then yield only zeros.
  KIV::uint32 state = 12345u;
  auto next = [&state] {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
  };
  for (KIV::uint8& b : bytes) b = static_cast<KIV::uint8>(next());
  int refused = 0;
  for (int run = 0; run < kRuns; ++run) {
    // A few bytes changed each run; the length is drawn near the form's, or anywhere below it.
    for (int k = 0; k < 4; ++k) bytes[next() % bytes.size()] = static_cast<KIV::uint8>(next());
    const KIV::uint32 r = next();
    // The low bit picks the range and the rest the length: odd draws give 916 to 987 bytes, even
    // ones 0 to 923. For example, r = 17 gives 916 + 8 = 924, exactly the whole form, while r = 16
    // gives 8.
    const KIV::uint32 length = (r & 1) != 0 ? kFormBytes - 8 + (r >> 1) % 72 : (r >> 1) % kFormBytes;
    std::vector<KIV::uint8> exact(bytes.begin(), bytes.begin() + length);  // exactly sized for the sanitizers
    ZEPHStats::OnlineStats record;
    // A marker value: after a refusal it must still be 5, which shows that the record was not
    // touched.
    record.Falls = 5;
    const NET::BitStream stream = NET::BitStream::BitStreamOnBuffer(exact.data(), length);
    record.Deserialize(stream);
    if (length < kFormBytes) {
      ++refused;
      ASSERT_TRUE(stream.HasFailed()) << length;
      ASSERT_EQ(stream.GetPosition(), 0u);
      ASSERT_EQ(record.Falls, 5);
      continue;
    }
    // Streams longer than the form are accepted as well; only the first 924 bytes count, and the
    // rest is ignored.
    ASSERT_FALSE(stream.HasFailed()) << length;
    NET::BitStream written = NET::BitStream::BitStreamSized(kFormBytes);
    record.Serialize(written);
    // Writing the record back must reproduce the input bytes exactly, so reading may not clamp or
    // normalise. Packed counters above 15000 come through unchanged too.
    ASSERT_EQ(std::memcmp(written.GetData(), exact.data(), kFormBytes), 0) << "run " << run;
  }
  // Half of the draws are short by choice, and 8 of the 72 lengths in the other half are too, so
  // about 111,000 of 200,000 runs are refused. The wide bounds only make sure that both outcomes
  // occurred.
  EXPECT_GT(refused, kRuns / 4);
  EXPECT_LT(refused, kRuns);
}

}  // namespace
