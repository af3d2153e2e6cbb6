// The overprint data source on a race of its own: riders on a line along +z, in standings order by
// index (0 leads), the camera behind rider 2 looking along the line.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <vector>

#include "gclib/overprint/OverprintDataSource.h"
#include "kiv/core/Hash.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Property.h"
#include "vehicle/ZL_BaseVehicle.h"

namespace {

class LineRace : public OverprintDataSource::IRaceContext {
 public:
  explicit LineRace(int riders) : vehicles(static_cast<size_t>(riders)) {
    // Riders stand 10 m apart: rider 0 at z = 100, rider 2 at 80, rider 4 at 60. With the eye at z
    // = 70, riders 3 and 4 are at or behind it.
    for (int i = 0; i < riders; ++i) positions[&vehicles[static_cast<size_t>(i)]] = {0.0f, 0.0f, 100.0f - 10.0f * i};
  }

  CZL_BaseVehicle* GetCameraVehicle() override { return camera; }
  bool GetCameraView(KIV::GVector3& eyeOut, KIV::GVector3& targetOut) override {
    eyeOut = eye;
    targetOut = target;
    return true;
  }
  unsigned GetCameraFlags() override { return 0; }
  bool IsReverseView() override { return reverse; }
  int GetRaceState() override { return state; }
  CZL_BaseVehicle* WalkVehicle(CZL_BaseVehicle* from, bool ahead, unsigned) override {
    ++walks;
    // Ahead means a lower index, because the order is the standings: from rider 2 a step ahead
    // gives 1 and a step back gives 3.
    const int index = IndexOf(from) + (ahead ? -1 : 1);
    // The reach counts from the camera's rider and not from the one the walk stands on. With the
    // camera on rider 2 and a reach of 1, rider 1 is returned and rider 0 comes out as null.
    if (reach >= 0 && std::abs(index - IndexOf(camera)) > reach) return nullptr;
    return index >= 0 && index < static_cast<int>(vehicles.size()) ? &vehicles[static_cast<size_t>(index)] : nullptr;
  }
  int GetVehicleCount() override { return static_cast<int>(vehicles.size()); }
  CZL_BaseVehicle* GetVehicle(int index) override { return &vehicles[static_cast<size_t>(index)]; }
  CZL_BaseVehicle* GetHumanVehicle() override { return human; }
  // The position is written even when the result is false, so a caller that ignored the result
  // would still see plausible places and the unplaced case would go unnoticed.
  bool GetVehicleFrame(CZL_BaseVehicle* vehicle, KIV::GVector3& position, KIV::GVector3& forward) override {
    position = positions[vehicle];
    forward = {0.0f, 0.0f, 1.0f};
    return placed;
  }

  // The index is the distance from the start of the vector, which holds just for a pointer into
  // this race's own vehicles.
  int IndexOf(const CZL_BaseVehicle* vehicle) const { return static_cast<int>(vehicle - vehicles.data()); }
  CZL_BaseVehicle* Rider(int index) { return &vehicles[static_cast<size_t>(index)]; }

  std::vector<CZL_BaseVehicle> vehicles;
  std::map<const CZL_BaseVehicle*, KIV::GVector3> positions;
  CZL_BaseVehicle* camera = nullptr;
  CZL_BaseVehicle* human = nullptr;
  KIV::GVector3 eye{0.0f, 2.0f, 70.0f};
  KIV::GVector3 target{0.0f, 1.0f, 80.0f};
  bool reverse = false;
  int state = OverprintDataSource::kRaceRunning;
  int reach = -1;  // how far from the camera's rider the walk goes; -1: to the ends
  bool placed = true;  // whether the vehicles' frames are given
  int walks = 0;
};

// Turns the published entries into rider indices, in list order, so that a test can compare both
// the riders and their order in one step.
std::vector<int> Listed(const OverprintDataSource& source, LineRace& race) {
  std::vector<int> out;
  for (const OverprintDataSource::NearVehicleInfo& info : source.GetNearVehicles()) out.push_back(race.IndexOf(info.Vehicle));
  return out;
}

// The camera and the human share rider 2, so the riders ahead are 1 and 0. The source is declared
// after the race and is therefore destroyed before the race it points to.
struct DataSourceTest : ::testing::Test {
  DataSourceTest() {
    race.camera = race.Rider(2);
    race.human = race.Rider(2);
    source.SetRaceContext(&race);
  }
  LineRace race{5};
  // A pool of two nodes, which is just enough for the two riders on one side of rider 2.
  OverprintDataSource source{2};
};

// Two separate reasons for a null result: a source that was given no race, and a race whose camera
// follows nobody.
TEST_F(DataSourceTest, NothingWithoutARaceOrACameraVehicle) {
  OverprintDataSource alone;
  EXPECT_EQ(alone.Update(0.1f), nullptr);
  race.camera = nullptr;
  EXPECT_EQ(source.Update(0.1f), nullptr);
  EXPECT_TRUE(source.GetNearVehicles().IsEmpty());
}

TEST_F(DataSourceTest, RunningRaceListsTheRidersAheadOfTheCameraLastIndexFirstWithTheirDistances) {
  CZL_BaseVehicle* first = source.Update(0.1f);
  EXPECT_EQ(Listed(source, race), (std::vector<int>{1, 0}));
  EXPECT_EQ(first, race.Rider(1));
  EXPECT_EQ(source.GetFirstVehicle(), race.Rider(1));
  EXPECT_EQ(source.GetSecondVehicle(), race.Rider(0));
  const OverprintDataSource::NearVehicleInfo& near = source.GetNearVehicles()[0];
  // Rider 1 is at z = 90 and the human at 80, which makes 10. From the eye at (0, 2, 70) the same
  // rider is 2 down and 20 along, so the camera distance is the root of 404, about 20.1.
  EXPECT_FLOAT_EQ(near.DistFromHuman, 10.0f);
  EXPECT_NEAR(near.DistFromCamera, std::sqrt(4.0f + 400.0f), 1e-4);
  EXPECT_STREQ(near.Nationality.c_str(), "gauge_9000nt");
  EXPECT_EQ(near.DriverName[0], '\0');
  EXPECT_EQ(race.walks, 2) << "the walk takes as many steps as the pool has nodes";
}

// The side is true when exactly one of two things holds: the view runs against the bike, or the
// reverse flag is off. Successive cases differ in side, so a rider held over from the case before
// would show up in the list.
TEST_F(DataSourceTest, TheSideFollowsTheViewAndTheReverseFlag) {
  struct Case {
    float targetZ;
    bool reverse;
    bool side;
    std::vector<int> listed;
  } const cases[] = {
      {80.0f, false, true, {1, 0}},   // looking along the bike: the riders ahead
      {60.0f, false, false, {4, 3}},  // looking back: the riders behind
      {60.0f, true, true, {1, 0}},    // looking back with the reverse view
      {80.0f, true, false, {4, 3}},
  };
  for (const Case& c : cases) {
    // The trace number names the case: 60 is the plain look back and 1060 the same view with the
    // reverse flag.
    SCOPED_TRACE(c.targetZ + (c.reverse ? 1000.0f : 0.0f));
    race.target.z = c.targetZ;
    race.reverse = c.reverse;
    source.Update(0.1f);
    EXPECT_EQ(source.GetSide(), c.side);
    EXPECT_EQ(Listed(source, race), c.listed) << "a change of side starts the pool over";
  }
}

TEST_F(DataSourceTest, BeforeTheRaceRunsEveryNodeIsReleasedAndTheResultIsNull) {
  source.Update(0.1f);
  // The nodes have to be in use first, or the count of 0 further down would prove nothing.
  ASSERT_EQ(source.GetPool().GetLevel(0).usedCount, 2);
  race.state = 2;
  race.target.z = 60.0f;  // looking back: the side is still forced to true
  // Cleared after the first update, so that the 0 expected below speaks for the second update
  // alone: it returns before any walk.
  race.walks = 0;
  EXPECT_EQ(source.Update(0.1f), nullptr);
  EXPECT_EQ(source.GetPool().GetLevel(0).usedCount, 0);
  EXPECT_TRUE(source.GetNearVehicles().IsEmpty());
  EXPECT_TRUE(source.GetSide());
  EXPECT_EQ(race.walks, 0);
  // The published vehicles stay as they were: a null result replaces nothing.
  EXPECT_EQ(source.GetFirstVehicle(), race.Rider(1));
}

// The list comes from the pool and not straight from the walk, so a rider that drops out lingers
// until the release time of 0.4 s has run.
TEST_F(DataSourceTest, ARiderTheWalkNoLongerReachesStaysListedForFourTenthsOfASecond) {
  source.Update(0.1f);
  race.reach = 1;  // rider 0 drops out of reach
  // Three updates, at 0.1, 0.2 and 0.3 s after the last sighting. The bound lies midway between
  // 0.3 and 0.4, so rounding in the float sum cannot add or lose a turn.
  for (float elapsed = 0.1f; elapsed < 0.35f; elapsed += 0.1f) {
    source.Update(0.1f);
    EXPECT_EQ(Listed(source, race), (std::vector<int>{1, 0})) << elapsed;
  }
  // The first of these lands on about 0.4 s, where rounding could decide either way. The second
  // takes the time clearly past it.
  source.Update(0.1f);
  source.Update(0.1f);
  EXPECT_EQ(Listed(source, race), (std::vector<int>{1}));
}

// Every update lists its riders as new entries, whatever the entries of the update before held and
// however their number changes: a name cleared, the distances of the update or the unplaced ones.
TEST_F(DataSourceTest, EachUpdateListsFreshEntriesWhateverTheEntriesBeforeHeld) {
  // Spoils the published entries in place. The name is marked at its start and far into the
  // buffer, so clearing just the first character would not be enough to pass.
  auto scribble = [this] {
    for (OverprintDataSource::NearVehicleInfo& info : source.NearVehicles) {
      info.DriverName[0] = 'x';
      info.DriverName[511] = 'y';
      info.DistFromHuman = info.DistFromCamera = -1.0f;
      info.Nationality = "another nationality";
      info.Vehicle = nullptr;
    }
  };
  // The list is compared first and ends the check on a mismatch, so the loop runs over known
  // riders. A failed assertion leaves this lambda and not the test, hence the step name in the
  // messages.
  auto expectFresh = [this](const std::vector<int>& riders, bool placed, const char* step) {
    ASSERT_EQ(Listed(source, race), riders) << step;
    for (const OverprintDataSource::NearVehicleInfo& info : source.GetNearVehicles()) {
      const int rider = race.IndexOf(info.Vehicle);
      for (char c : info.DriverName) ASSERT_EQ(c, '\0') << step;
      EXPECT_STREQ(info.Nationality.c_str(), "gauge_9000nt") << step;
      // Placed, rider 0 is 20 from the human and the root of 904 from the eye. Unplaced, both
      // distances are 10, which for rider 0 cannot be mistaken for a real one.
      EXPECT_FLOAT_EQ(info.DistFromHuman, placed ? 10.0f * std::abs(rider - 2) : 10.0f) << step << " " << rider;
      EXPECT_FLOAT_EQ(info.DistFromCamera, placed ? std::sqrt(4.0f + std::pow(100.0f - 10.0f * rider - 70.0f, 2.0f)) : 10.0f)
          << step << " " << rider;
    }
  };
  source.Update(0.1f);
  expectFresh({1, 0}, true, "first");
  scribble();
  race.placed = false;
  source.Update(0.1f);
  expectFresh({1, 0}, false, "kept entries, unplaced");
  race.reach = 1;  // rider 0 drops out of reach and then off the list
  // Five updates make 0.5 s, past the release time, so rider 0 has left and the list has shrunk to
  // one entry before it is spoiled again.
  for (int frame = 0; frame < 5; ++frame) source.Update(0.1f);
  scribble();
  race.placed = true;
  source.Update(0.1f);
  expectFresh({1}, true, "one fewer");
  scribble();
  // Rider 0 comes back, so the list grows over a place that an earlier, longer list had used.
  race.reach = -1;
  source.Update(0.1f);
  expectFresh({1, 0}, true, "one more");
  // Without a human the list empties although the camera still follows rider 2. The next update
  // must then fill it from nothing.
  race.human = nullptr;
  source.Update(0.1f);
  EXPECT_TRUE(source.GetNearVehicles().IsEmpty());
  race.human = race.Rider(2);
  source.Update(0.1f);
  expectFresh({1, 0}, true, "again after none");
}

TEST_F(DataSourceTest, WithOneNearRiderTheSecondPublishedVehicleStaysAsItWas) {
  source.Update(0.1f);
  ASSERT_EQ(source.GetSecondVehicle(), race.Rider(0));
  race.camera = race.Rider(1);  // only rider 0 is ahead now
  race.target.z = 90.0f;
  // Six updates, 0.6 s, let the node of rider 1 run out. Rider 1 now carries the camera and is no
  // longer one of the riders ahead of it.
  for (int frame = 0; frame < 6; ++frame) source.Update(0.1f);
  EXPECT_EQ(Listed(source, race), (std::vector<int>{0}));
  EXPECT_EQ(source.GetFirstVehicle(), race.Rider(0));
  EXPECT_EQ(source.GetSecondVehicle(), race.Rider(0)) << "kept from before, not cleared";
}

TEST_F(DataSourceTest, TheWalkStopsWhenItComesBackToTheCameraVehicleAndWithoutAHumanNothingIsListed) {
  // Two riders in a circle, whatever the direction: the step from 0 leads to 1 and the step from 1
  // back to 0, so this walk has no end of its own.
  struct RingRace : LineRace {
    RingRace() : LineRace(2) {}
    CZL_BaseVehicle* WalkVehicle(CZL_BaseVehicle* from, bool, unsigned) override {
      ++walks;
      return Rider(1 - IndexOf(from));
    }
  } ring;
  ring.camera = ring.human = ring.Rider(0);
  OverprintDataSource wide(5);
  wide.SetRaceContext(&ring);
  wide.Update(0.1f);
  // The pool would allow five steps. The second one returns the camera's own vehicle and ends the
  // walk, which also keeps that vehicle off the list.
  EXPECT_EQ(ring.walks, 2);
  EXPECT_EQ(Listed(wide, ring), (std::vector<int>{1}));
  ring.human = nullptr;
  EXPECT_EQ(wide.Update(0.1f), nullptr);
  EXPECT_TRUE(wide.GetNearVehicles().IsEmpty());
}

// The properties are looked up by their spelled names, so renaming a field in the reflection
// breaks this test even where the C++ code still builds.
TEST(OverprintDataSourceReflection, RecordsAreReflectedUnderTheirNames) {
  const KIV::Metadata::Class* source = OverprintDataSource::GetMetadata();
  ASSERT_NE(source, nullptr);
  EXPECT_STREQ(source->GetName(), "OverprintDataSource");
  EXPECT_NE(source->GetProperty("ClassID"), nullptr);
  EXPECT_NE(source->GetProperty("NearVehicles"), nullptr);
  const KIV::Metadata::Class* info = OverprintDataSource::NearVehicleInfo::GetMetadata();
  for (const char* name : {"DriverName", "Vehicle", "DistFromHuman", "DistFromCamera", "Nationality"}) {
    EXPECT_NE(info->GetProperty(name), nullptr) << name;
  }
  OverprintDataSource made;
  EXPECT_EQ(made.GetClassId(), KIV::Hash64("OverprintDataSource"));
  // The stay of four tenths of a second tested above rests on this default.
  EXPECT_FLOAT_EQ(made.GetPool().GetReleaseTime(), 0.4f);
  EXPECT_EQ(made.GetPool().GetLevelCount(), 1);
}

}  // namespace
