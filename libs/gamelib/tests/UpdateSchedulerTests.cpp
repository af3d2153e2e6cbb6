// The update scheduler: the tick table built from a description, the run of one frame, and loading
// the global scheduler with its published times.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gamelib/UpdateScheduler.h"
#include "gamelib/tests/RaceTestSupport.h"
#include "genericlib/MemoryHelpers.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace {

// Builds update schedulers from short lists of kind, rate and phase, and compares their tick
// tables with lists worked out by hand. BuildSchedule turns the updaters into ticks, and Update
// then runs one tick per frame, going round the table by the race's frame count. The file tests
// work on the one global scheduler instead, which LoadUpdateScheduler replaces only when the new
// description gives a schedule, and which is reset after each test.
struct UpdaterSetting {
  enum Kind { kPre, kPhysics, kPost } kind;
  int frequency;
  int phase = 0;
};

// A scheduler owning new updaters of the settings, in order.
void Fill(UpdateScheduler& scheduler, int frequency, const std::vector<UpdaterSetting>& settings) {
  scheduler.Frequency = frequency;
  for (const UpdaterSetting& setting : settings) {
    BaseUpdater* updater = nullptr;
    switch (setting.kind) {
      case UpdaterSetting::kPre: updater = MemNew<PrePhysicsUpdater>(); break;
      case UpdaterSetting::kPhysics: updater = MemNew<PhysicsUpdater>(); break;
      case UpdaterSetting::kPost: updater = MemNew<PostPhysicsUpdater>(); break;
    }
    // Rate and phase are only stored here; nothing is checked until BuildSchedule, so a test can
    // fill in values that it must refuse.
    updater->Frequency = setting.frequency;
    updater->Phase = setting.phase;
    // An updater's place in this list is the number by which the tick lists name it.
    scheduler.Updater.PushBack(updater);
  }
}

// Copies the table into nested vectors, one list of updater numbers per tick, so that the order
// inside a tick is compared too.
std::vector<std::vector<int>> Ticks(const UpdateScheduler& scheduler) {
  std::vector<std::vector<int>> ticks;
  for (int t = 0; t < scheduler.GetTickCount(); ++t) {
    const auto* list = scheduler.GetTick(t);
    ticks.emplace_back(list->begin(), list->end());
  }
  return ticks;
}

using K = UpdaterSetting;

TEST(UpdateSchedulerTest, BuildsTheTickTableOfTheRates) {
  // The slowest updater sets the number of ticks: 100 / 25 gives four, and 4 * 0.01 s makes the
  // cycle of 0.04 s. An updater faster than the scheduler is listed several times in one tick, 100
  // / 50 = 2. A slower one runs in the tick that equals its phase, so phase 5 in a period of 30 /
  // 10 = 3 ticks never comes up. Without a physics updater the physics frequency is 1.
  const struct {
    const char* name;
    int frequency;
    std::vector<UpdaterSetting> updaters;
    std::vector<std::vector<int>> ticks;
    float timeStep, cycle;
    int physicsFrequency;
  } kCases[] = {
      // Pre and physics at 100, post at 25 with phase 3: four ticks, the post work on the last.
      {"slow post", 100, {{K::kPre, 100}, {K::kPhysics, 100}, {K::kPost, 25, 3}}, {{0, 1}, {0, 1}, {0, 1}, {0, 1, 2}}, 0.01f, 0.04f, 100},
      {"equal rates in file order", 60, {{K::kPost, 60}, {K::kPre, 60}}, {{0, 1}}, 1.0f / 60, 1.0f / 60, 1},
      {"twice the rate runs twice in a row", 50, {{K::kPre, 50}, {K::kPhysics, 100}, {K::kPost, 50}}, {{0, 1, 1, 2}}, 0.02f, 0.02f, 100},
      {"third rate, phase 2", 30, {{K::kPre, 30}, {K::kPost, 10, 2}}, {{0}, {0}, {0, 1}}, 1.0f / 30, 0.1f, 1},
      {"phase past its period never runs", 30, {{K::kPre, 30}, {K::kPost, 10, 5}}, {{0}, {0}, {0}}, 1.0f / 30, 0.1f, 1},
  };
  for (const auto& c : kCases) {
    UpdateScheduler scheduler;
    Fill(scheduler, c.frequency, c.updaters);
    // Stops the test here, as the comparisons below mean nothing without a table.
    ASSERT_TRUE(scheduler.BuildSchedule()) << c.name;
    EXPECT_EQ(Ticks(scheduler), c.ticks) << c.name;
    EXPECT_FLOAT_EQ(scheduler.m_fTimeStep, c.timeStep) << c.name;
    EXPECT_FLOAT_EQ(scheduler.m_fCycleDuration, c.cycle) << c.name;
    EXPECT_EQ(scheduler.m_iPhysicsFrequency, c.physicsFrequency) << c.name;
  }
}

TEST(UpdateSchedulerTest, RefusesDescriptionsWithoutASchedule) {
  // Zero and negative rates give no usable period. In the last case the slowest updater runs at
  // 120, and 60 / 120 is 0 in whole numbers, so there is no tick to put it in. The rate of 100 in
  // the table above works only because other updaters run at the scheduler's 50.
  const struct {
    const char* name;
    int frequency;
    std::vector<UpdaterSetting> updaters;
  } kCases[] = {
      {"no updater", 60, {}},
      {"scheduler rate 0", 0, {{K::kPre, 60}}},
      {"updater rate 0", 60, {{K::kPre, 0}}},
      {"negative rate", 60, {{K::kPre, -5}}},
      {"every updater faster: no tick", 60, {{K::kPhysics, 120}}},
  };
  for (const auto& c : kCases) {
    UpdateScheduler scheduler;
    Fill(scheduler, c.frequency, c.updaters);
    EXPECT_FALSE(scheduler.BuildSchedule()) << c.name;
    // A refused description must leave no half-built table behind.
    EXPECT_EQ(scheduler.GetTickCount(), 0) << c.name;
  }
}

TEST(UpdateSchedulerTest, UpdateRunsTheCurrentTickAndCountsIt) {
  UpdateScheduler scheduler;
  Fill(scheduler, 100, {{K::kPre, 100}, {K::kPost, 25, 3}});
  ASSERT_TRUE(scheduler.BuildSchedule());
  racetest::TestRace race;
  race.RaceStarted = true;  // the post-physics updater runs the race clock
  for (int frame = 0; frame < 8; ++frame) {
    // Read before Update, which counts the frame and so moves on to the next phase.
    EXPECT_EQ(scheduler.GetFramePhase(&race), static_cast<KIV::uint32>(frame % 4));
    scheduler.Update(&race);
  }
  EXPECT_EQ(race.ActualFrameCount, 8);
  // Two cycles ran the post-physics work twice: two logic steps of the (default) logic period.
  EXPECT_EQ(race.FrameCount, 2);
  EXPECT_FLOAT_EQ(race.RaceTime, 2 * GetLogicPeriod());
}

class SchedulerFileTest : public xmltest::XmlFolderTest {
 protected:
  void TearDown() override {
    // The global scheduler would otherwise outlive the test, and the next one would not find the
    // default times that it checks first.
    ResetUpdateScheduler();
    xmltest::XmlFolderTest::TearDown();
  }
};

TEST_F(SchedulerFileTest, LoadPublishesTheTimesOfTheFile) {
  // These are the times in force while no scheduler is loaded. Period and rate are separate
  // defaults here, 0.04 and 50.
  const SchedulerTimes before = GetSchedulerTimes();
  EXPECT_FLOAT_EQ(before.timeStep, 0.04f);
  EXPECT_FLOAT_EQ(before.physicsTimeStep, 0.01f);
  EXPECT_FLOAT_EQ(before.logicPeriod, 0.04f);
  EXPECT_FLOAT_EQ(before.logicRate, 50.0f);
  ASSERT_TRUE(MakeImage("Scheduler.xml", R"(<?xml version="1.0"?>
<UpdateScheduler Frequency="100">
  <Updater ClassID="PrePhysicsUpdater" Frequency="100"/>
  <Updater ClassID="PhysicsUpdater" Frequency="100"/>
  <Updater ClassID="PostPhysicsUpdater" Frequency="25" Phase="3"/>
</UpdateScheduler>)"));
  ASSERT_TRUE(LoadUpdateScheduler("Scheduler.xml"));
  ASSERT_NE(GetUpdateScheduler(), nullptr);
  EXPECT_EQ(GetUpdateScheduler()->GetTickCount(), 4);
  EXPECT_FLOAT_EQ(GetSchedulerTimes().timeStep, 0.01f);
  EXPECT_FLOAT_EQ(GetSchedulerTimes().physicsTimeStep, 0.01f);
  // The logic period is the length of one cycle, four ticks of 0.01 s, and the rate is now its
  // inverse, 1 / 0.04 = 25.
  EXPECT_FLOAT_EQ(GetSchedulerTimes().logicPeriod, 0.04f);
  EXPECT_FLOAT_EQ(GetSchedulerTimes().logicRate, 25.0f);

  // Without a physics updater the physics step is 1.
  ASSERT_TRUE(MakeImage("NoPhysics.xml", R"(<?xml version="1.0"?>
<UpdateScheduler Frequency="60"><Updater ClassID="PostPhysicsUpdater" Frequency="60"/></UpdateScheduler>)"));
  // Loads over the scheduler of the first file, so these times also show that nothing of it is
  // left.
  ASSERT_TRUE(LoadUpdateScheduler("NoPhysics.xml"));
  EXPECT_FLOAT_EQ(GetSchedulerTimes().physicsTimeStep, 1.0f);
  EXPECT_FLOAT_EQ(GetSchedulerTimes().logicPeriod, 1.0f / 60);
}

TEST_F(SchedulerFileTest, RefusedFilesKeepThePreviousScheduler) {
  ASSERT_TRUE(MakeImage("Good.xml", R"(<?xml version="1.0"?>
<UpdateScheduler Frequency="60"><Updater ClassID="PhysicsUpdater" Frequency="60"/></UpdateScheduler>)"));
  ASSERT_TRUE(LoadUpdateScheduler("Good.xml"));
  // Kept to compare addresses: after a refused file the very same object must still be in place,
  // not an equal one built again.
  UpdateScheduler* good = GetUpdateScheduler();
  // In order: scheduler rate 0, no updater, updater rate 0, and an updater at twice the
  // scheduler's rate, for which 30 / 60 gives no whole tick.
  const char* const kBad[] = {
      R"(<UpdateScheduler Frequency="0"><Updater ClassID="PhysicsUpdater" Frequency="60"/></UpdateScheduler>)",
      R"(<UpdateScheduler Frequency="60"/>)",
      R"(<UpdateScheduler Frequency="60"><Updater ClassID="PhysicsUpdater" Frequency="0"/></UpdateScheduler>)",
      R"(<UpdateScheduler Frequency="30"><Updater ClassID="PhysicsUpdater" Frequency="60"/></UpdateScheduler>)",
  };
  int n = 0;
  for (const char* text : kBad) {
    // Each text gets a file name of its own, so no case can pick up the content of an earlier one.
    const std::string name = "Bad" + std::to_string(n++) + ".xml";
    ASSERT_TRUE(MakeImage(name, text));
    EXPECT_FALSE(LoadUpdateScheduler(name.c_str())) << text;
    EXPECT_EQ(GetUpdateScheduler(), good);
    // The published times must survive as well: one tick at 60 per second, not a value from the
    // refused file.
    EXPECT_FLOAT_EQ(GetSchedulerTimes().logicPeriod, 1.0f / 60);
  }
  // A file that isn't there fails in the same way as a bad one, and the good scheduler stays.
  EXPECT_FALSE(LoadUpdateScheduler("Missing.xml"));
  EXPECT_EQ(GetUpdateScheduler(), good);
}

}  // namespace
