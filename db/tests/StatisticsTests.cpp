// The statistics and observer registries and the reflected statistics records.
#include <gtest/gtest.h>

#include "db/statistics/StatisticsRecords.h"
#include "db/statistics/StatisticsRegistry.h"
#include "genericlib/meta/MakeProperty.h"
#include "kiv/core/Hash.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/MetadataQuery.h"
#include "kiv/meta/MetadataRegistry.h"
#include "kiv/meta/Property.h"

namespace db_statistics_tests {

struct Container : dblib::Statistic {
  explicit Container(const char* name) : id(KIV::Hash64(name)) {}
  const KIV::uint64* GetId() const override { return &id; }
  KIV::uint64 id;
  dblib::PilotStats pilot;
};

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
  EXPECT_EQ(CountResults("StatsTests.B/Won"), 1);

  // A new name for the same identifier withdraws the old one.
  registry.Register("StatsTests.C", &second, dblib::PilotStats::GetMetadata());
  EXPECT_EQ(KIV::MetadataRegistry::GetEntry("StatsTests.B"), nullptr);
  EXPECT_EQ(CountResults("StatsTests.C/Won"), 1);

  registry.Unregister(&second);
  EXPECT_EQ(registry.Find(second.id), nullptr);
  EXPECT_EQ(CountResults("StatsTests.C/Won"), 0);
  registry.Unregister(&second);  // nothing left to remove
  EXPECT_EQ(registry.Count(), 1);
  registry.Unregister(&first);
}

class CountingObserver : public dblib::Observer {
 public:
  void Update(float elapsed) override { total += elapsed; }
  float total = 0.0f;
};

TEST(ObserverRegistryTest, OnlyActiveObserversAreUpdated) {
  dblib::ObserverRegistry registry;
  registry.Register(CObjectId("Counting"), []() -> dblib::Observer* { return new CountingObserver(); });
  EXPECT_EQ(registry.Create(CObjectId("Unknown")), nullptr);
  auto* observer = static_cast<CountingObserver*>(registry.Create(CObjectId("Counting")));
  ASSERT_NE(observer, nullptr);
  registry.Update(0.5f);
  EXPECT_FLOAT_EQ(observer->total, 0.0f);
  observer->SetActive(true);
  registry.Update(0.5f);
  EXPECT_FLOAT_EQ(observer->total, 0.5f);
  registry.Create(CObjectId("Counting"));
  EXPECT_EQ(registry.Count(), 2);
  registry.Destroy(observer);
  EXPECT_EQ(registry.Count(), 1);
}

TEST(StatisticsRecordsTest, ClassesAndResizedChampionships) {
  EXPECT_STREQ(dblib::TeamStats::GetMetadata()->GetName(), "TrackStats");
  const KIV::Metadata::Property* weekends = dblib::ChampionshipStats::GetMetadata()->GetProperty("Weekends");
  ASSERT_NE(weekends, nullptr);
  EXPECT_EQ(dblib::ChampionshipStats::GetMetadata()->GetPropertyAt(4)->GetName(),
            std::string("RankingPostion"));

  struct Career {
    KIV::CGrowableArray<dblib::ChampionshipStats> championships;
  } career;
  KIV::Metadata::Property property;
  MakeArrayProperty<dblib::ChampionshipStats>(property, "Championships", 0, sizeof(career.championships), false);
  ASSERT_NE(property.GetAccessor(), nullptr);
  ASSERT_TRUE(property.GetAccessor()->Resize(&career, 2));
  ASSERT_EQ(career.championships.Count(), 2);
  EXPECT_EQ(career.championships[1].RankingPostion, 999);
  EXPECT_EQ(career.championships[1].Pilot, 0u);
  ReleasePropertyAccessor(property);
}

}  // namespace db_statistics_tests
