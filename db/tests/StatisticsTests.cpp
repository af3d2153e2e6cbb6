// The statistics and observer registries and the reflected statistics records.
#include <gtest/gtest.h>

#include "db/statistics/StatisticsRecords.h"
#include "db/statistics/StatisticsRegistry.h"
#include "db/tests/DbTestSupport.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "genericlib/meta/MakeProperty.h"
#include "kiv/core/Hash.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/MetadataQuery.h"
#include "kiv/meta/MetadataRegistry.h"
#include "kiv/meta/Property.h"

namespace db_statistics_tests {

// The identifier is the hash of the name. Two containers made with one name therefore share an
// identifier while staying different objects, which the replacement test relies on. GetId points
// into the container itself, so the pointer is good only as long as the container lives.
struct Container : dblib::Statistic {
  explicit Container(const char* name) : id(KIV::Hash64(name)) {}
  const KIV::uint64* GetId() const override { return &id; }
  KIV::uint64 id;
  dblib::PilotStats pilot;
};

// Gives -1 for a query that does not compile, so a malformed query cannot pass for a valid one
// that matched nothing, which gives 0.
int CountResults(const char* query) {
  KIV::MetadataQuery compiled;
  KIV::MetadataQueryResult result;
  if (!compiled.Init(query, nullptr)) return -1;
  compiled.Execute(result);
  return result.GetNumOfResults();
}

TEST(StatisticsRegistryTest, FindsByIdentifierAndPublishesByName) {
  dblib::StatisticsRegistry registry;
  Container first("StatsTests.First");
  Container second("StatsTests.Second");
  first.pilot.Won = 3;
  registry.Register("StatsTests.A", &first, dblib::PilotStats::GetMetadata());
  registry.Register("StatsTests.B", &second, dblib::PilotStats::GetMetadata());
  EXPECT_EQ(registry.Find(first.id), &first);
  EXPECT_EQ(registry.Find(second.id), &second);
  EXPECT_EQ(registry.Find(KIV::Hash64("StatsTests.Third")), nullptr);
  // The query takes the published name first and a property of the given metadata after the slash.
  EXPECT_EQ(CountResults("StatsTests.B/Won"), 1);

  // A new name for the same identifier withdraws the old one.
  registry.Register("StatsTests.C", &second, dblib::PilotStats::GetMetadata());
  EXPECT_EQ(KIV::MetadataRegistry::GetEntry("StatsTests.B"), nullptr);
  EXPECT_EQ(CountResults("StatsTests.C/Won"), 1);

  registry.Unregister(&second);
  EXPECT_EQ(registry.Find(second.id), nullptr);
  // The query still compiles once the name is withdrawn, so the result is 0 and not -1.
  EXPECT_EQ(CountResults("StatsTests.C/Won"), 0);
  registry.Unregister(&second);  // nothing left to remove
  // Only the first container is left: the repeated removal neither fails nor takes another entry
  // with it.
  EXPECT_EQ(registry.Count(), 1);
  // Locals are destroyed in reverse order, so the containers go before the registry; the last one
  // is withdrawn while it still exists.
  registry.Unregister(&first);
}

// Both containers have the same identifier and the same published name, so the second registration
// takes the place of the first. Removal therefore has to go by the object: matched by identifier
// or name, the late Unregister of the old container would remove the successor.
TEST(StatisticsRegistryTest, AReplacedContainerLeavingDoesNotTakeItsSuccessorAlong) {
  dblib::StatisticsRegistry registry;
  Container old("StatsTests.Profile");
  Container successor("StatsTests.Profile");
  registry.Register("StatsTests.P", &old, dblib::PilotStats::GetMetadata());
  registry.Register("StatsTests.P", &successor, dblib::PilotStats::GetMetadata());
  registry.Unregister(&old);
  EXPECT_EQ(registry.Find(successor.id), &successor);
  ASSERT_NE(KIV::MetadataRegistry::GetEntry("StatsTests.P"), nullptr);
  // Comparing addresses is what tells the two apart, since their names and identifiers are equal.
  EXPECT_EQ(KIV::MetadataRegistry::GetEntry("StatsTests.P")->m_pObject, &successor);
  registry.Unregister(&successor);
  EXPECT_EQ(registry.Count(), 0);
}

// Adds up the time it is given, so an update that was skipped shows as a missing amount.
class CountingObserver : public dblib::Observer {
 public:
  void Update(float elapsed) override { total += elapsed; }
  float total = 0.0f;
};

TEST(ObserverRegistryTest, OnlyActiveObserversAreUpdated) {
  dblib::ObserverRegistry registry;
  // Registering stores only a way to make the observer; the instance comes from Create.
  registry.Register(CObjectId("Counting"), []() -> dblib::Observer* { return new CountingObserver(); });
  EXPECT_EQ(registry.Create(CObjectId("Unknown")), nullptr);
  // The cast holds because the function registered under this identifier makes nothing but
  // CountingObserver.
  auto* observer = static_cast<CountingObserver*>(registry.Create(CObjectId("Counting")));
  ASSERT_NE(observer, nullptr);
  registry.Update(0.5f);
  // A new observer starts inactive, so this half second does not reach it.
  EXPECT_FLOAT_EQ(observer->total, 0.0f);
  observer->SetActive(true);
  registry.Update(0.5f);
  // 0.5 and not 1.0: the time that passed while it was inactive is not made up later.
  EXPECT_FLOAT_EQ(observer->total, 0.5f);
  registry.Create(CObjectId("Counting"));
  // A second Create under the same identifier adds another instance, and the count includes it
  // although it was never activated.
  EXPECT_EQ(registry.Count(), 2);
  // The pointer must not be used after this call; the one left is the second instance.
  registry.Destroy(observer);
  EXPECT_EQ(registry.Count(), 1);
}

TEST(StatisticsRecordsTest, ClassesAndResizedChampionships) {
  EXPECT_STREQ(dblib::TeamStats::GetMetadata()->GetName(), "TrackStats");
  const KIV::Metadata::Property* weekends = dblib::ChampionshipStats::GetMetadata()->GetProperty("Weekends");
  ASSERT_NE(weekends, nullptr);
  // The std::string on the right makes this a comparison of text; two plain char pointers would be
  // compared by address.
  EXPECT_EQ(dblib::ChampionshipStats::GetMetadata()->GetPropertyAt(4)->GetName(),
            std::string("RankingPostion"));

  struct Career {
    KIV::CGrowableArray<dblib::ChampionshipStats> championships;
  } career;
  KIV::Metadata::Property property;
  // The offset is 0 because the array is the first member of Career; a member placed before it
  // would need the offset changed as well.
  MakeArrayProperty<dblib::ChampionshipStats>(property, "Championships", 0, sizeof(career.championships), false);
  ASSERT_NE(property.GetAccessor(), nullptr);
  // The accessor takes the object that owns the array, not the array, and finds the member through
  // the property's offset.
  ASSERT_TRUE(property.GetAccessor()->Resize(&career, 2));
  ASSERT_EQ(career.championships.Count(), 2);
  // 999 shows that a resize gives new elements their defaults; memory that was merely cleared
  // would read 0.
  EXPECT_EQ(career.championships[1].RankingPostion, 999);
  EXPECT_EQ(career.championships[1].Pilot, 0u);
  // The accessor set up by MakeArrayProperty is released by hand, while the local property still
  // exists.
  ReleasePropertyAccessor(property);
}

// The whole record read from XML through its metadata: nested records and arrays land in their
// members, and elements made by a resize take their defaults.
class GlobalStatsTest : public dbtest::DbFolderTest {};

TEST_F(GlobalStatsTest, EveryLevelIsReadThroughItsMetadata) {
  // Attributes fill plain members, a child element fills the nested record of its name, and
  // repeated elements add array items. The values differ between levels, so one that landed in the
  // wrong record would be noticed.
  CZL_XmlDoc* doc = Parse("stats.xml", R"(<GlobalStats WonDecorations="3" HumanRanDistance="12.5" RealismMode="Pro">
      <General WonInARow="2"><Tracks Id="5" iRacedTimes="4"><Pilots Won="1"/></Tracks><Teams HumanWonRaces="6"/></General>
      <Race Laps="7" Weather="Rain"><HumanPilot Aid_Tcs="1" DamagePercent="0.25"/><Lap MaxSpeed="88.5"/></Race>
      <Championship CurrWeekend="1"><Weekends Superpole="1"/></Championship>
      <Career><Championships CurrWeekend="2"/></Career>
      <Challenges WonGolds="1"/><Challenges WonPlatinums="2"/><SettingsPresets TimesUsed="9"/></GlobalStats>)");
  ASSERT_NE(doc, nullptr);
  dblib::GlobalStats stats;
  XmlMetadataReader reader;
  // Success is reported by handing back the very object passed in, so the result is compared with
  // its address.
  ASSERT_EQ(reader.ReadElement(doc->GetRoot(), &stats, dblib::GlobalStats::GetMetadata()), &stats);
  EXPECT_EQ(stats.WonDecorations, 3);
  EXPECT_FLOAT_EQ(stats.HumanRanDistance, 12.5f);
  EXPECT_STREQ(stats.RealismMode, "Pro");
  EXPECT_EQ(stats.General.WonInARow, 2);
  ASSERT_EQ(stats.General.Tracks.Count(), 1);
  EXPECT_EQ(stats.General.Tracks[0].Id, 5u);
  EXPECT_EQ(stats.General.Tracks[0].iRacedTimes, 4);
  ASSERT_EQ(stats.General.Tracks[0].Pilots.Count(), 1);
  EXPECT_EQ(stats.General.Tracks[0].Pilots[0].Won, 1);
  ASSERT_EQ(stats.General.Teams.Count(), 1);
  EXPECT_EQ(stats.General.Teams[0].HumanWonRaces, 6);
  EXPECT_EQ(stats.Race.Laps, 7);
  EXPECT_STREQ(stats.Race.Weather, "Rain");
  EXPECT_TRUE(stats.Race.HumanPilot.Aid_Tcs);
  // Aid_Abs is not in the XML and keeps its default, unlike its neighbour Aid_Tcs.
  EXPECT_FALSE(stats.Race.HumanPilot.Aid_Abs);
  EXPECT_FLOAT_EQ(stats.Race.HumanPilot.DamagePercent, 0.25f);
  EXPECT_FLOAT_EQ(stats.Race.Lap.MaxSpeed, 88.5f);
  EXPECT_EQ(stats.Championship.CurrWeekend, 1);
  ASSERT_EQ(stats.Championship.Weekends.Count(), 1);
  EXPECT_EQ(stats.Championship.Weekends[0].Superpole, 1);
  ASSERT_EQ(stats.Career.Championships.Count(), 1);
  EXPECT_EQ(stats.Career.Championships[0].CurrWeekend, 2);
  // The Championships element gives only CurrWeekend, so the ranking shows the default of an
  // element made while reading.
  EXPECT_EQ(stats.Career.Championships[0].RankingPostion, 999);
  // The two sibling Challenges elements become items 0 and 1 in document order.
  ASSERT_EQ(stats.Challenges.Count(), 2);
  EXPECT_EQ(stats.Challenges[0].WonGolds, 1);
  EXPECT_EQ(stats.Challenges[1].WonPlatinums, 2);
  EXPECT_EQ(stats.Challenges[1].CategoryHash, 0u);
  ASSERT_EQ(stats.SettingsPresets.Count(), 1);
  EXPECT_EQ(stats.SettingsPresets[0].TimesUsed, 9);

  // The properties of the top record in their registered order.
  const char* const order[] = {"General", "Race", "Championship", "Career", "Challenges", "OnlineQuickraceWon",
                               "OnlineChampionshipWon", "OnlineTimeAttackWon", "ReversedOrderWonRaces",
                               "PlayedChallenges", "SettingsPresets", "WonDecorations", "DecorationsToWin",
                               "HumanRanDistance", "RealismMode"};
  const KIV::Metadata::Class* global = dblib::GlobalStats::GetMetadata();
  // This has to be fatal: the loop below asks for 15 properties by index, and with fewer it would
  // go past the last one.
  ASSERT_EQ(global->GetPropertyCount(), 15);
  for (int i = 0; i < 15; ++i) EXPECT_STREQ(global->GetPropertyAt(i)->GetName(), order[i]) << i;
}

}  // namespace db_statistics_tests
