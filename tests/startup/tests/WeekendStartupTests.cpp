// A quick-race weekend on the game folder after the real start-up work: free practice, qualifying
// and two races, every session simulated, run by Advance and Update to its end; the weekend
// standings come from the sample position points and the same seed gives the same standings.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "ai/AIConfig.h"
#include "db/DataBaseMng.h"
#include "gamedata/events/ContainerClasses.h"
#include "gamedata/events/EventConfig.h"
#include "gamedata/events/EventPool.h"
#include "gamedata/events/Opponents.h"
#include "gamedata/events/WeekendContainer.h"
#include "gamedata/options/Options.h"
#include "gamedata/options/ParticipantAddOns.h"
#include "gamedata/options/PlayerChoice.h"
#include "gamedata/options/RaceOptions.h"
#include "gamedata/results/EventHistory.h"
#include "gamedata/results/EventResult.h"
#include "gamedata/results/ItemResults.h"
#include "modules/InitPhaseMacroController.h"
#include "tests/startup/tests/StartupTestSupport.h"

namespace {

using namespace GameData;

// Runs whole race weekends on the stack and compares their standings. RunSimulatedWeekend builds a
// participant list, the player's choices, an event pool and a WeekendContainer, drives the
// container's state machine until FSM_END and returns the standings as plain pairs of id and
// points. The test first runs StartGameWork and then calls it twice with one seed. The database
// and the AIConfig and Opponents singletons outlive a test body, so the fixture destroys them
// before the base class tears down its own part.
class WeekendStartupTest : public startuptest::GameImagesTest {
 protected:
  void TearDown() override {
    DB::DestroyDataBase();
    AIConfig::DestroyInstance();
    Opponents::DestroyInstance();
    startuptest::GameImagesTest::TearDown();
  }
};

// One simulated weekend from the seed: each rider's place and points in the standings.
std::vector<std::pair<KIV::uint64, KIV::uint32>> RunSimulatedWeekend(KIV::uint32 seed) {
  ParticipantsList list(8);
  // Attached before the riders go in, because the loop writes through the DefaultVehicleInfoAddOn
  // it looks up on each participant right after adding it.
  list.AttachDefaultVehicleInfoAddOns();
  list.AttachParticipantInfoAddOns();
  for (const char* rider : {"PIL_01", "PIL_02", "PIL_03", "PIL_04", "PIL_05", "PIL_06"}) {
    list.AddParticipant(ParticipantId::ParticipantIdFromId(CObjectId(rider)))
        ->FindAddOn<DefaultVehicleInfoAddOn>()
        ->gameobj = CObjectId(rider);
  }
  PlayerChoice choice;
  choice.TrackId = CObjectId("TRK_ALDORIA_HILLS");
  choice.SetCategoryId(CObjectId("MX1"));
  choice.SetWeekendId(CObjectId("WE_BRENNLAND"));
  choice.WeekendSessionSequenceId = CObjectId("SEQ_STANDARD");
  choice.CurrentWeather = CObjectId("WC_SUNNY");
  choice.RosterId = CObjectId("ROSTER_MX1");
  RaceOptions raceOptions;
  raceOptions.SetWeekendSession(CObjectId("SESSION_SET_FULL"));
  Options options;
  EventConfig simulated;
  simulated.EventSimulationRequired = true;

  EventPool pool;
  for (const ClassID* kind : {&ContainerClass::FreePracticeContainer, &ContainerClass::UniqueQualifyingContainer,
                              &ContainerClass::Race1Container, &ContainerClass::Race2Container}) {
    pool.AddEventType(*kind, 1, 0);
  }
  WeekendContainer weekend;
  RaceResult standings;
  standings.InitForWeekend(8);
  // The container works on the addresses of locals from here on, so they have to stay alive until
  // Reset has run.
  weekend.SetPool(&pool);
  weekend.SetAllParticipantsList(&list);
  weekend.SetPlayerChoice(&choice);
  weekend.SetRaceOptions(&raceOptions);
  weekend.SetOptions(&options);
  weekend.SetResults(&standings);
  weekend.SetRandomSeed(seed);
  weekend.m_pEventConfig = &simulated;

  RaceEvent* raceEvent = nullptr;
  int sessions = 0;
  weekend.Advance(raceEvent);
  // The bound ends the loop when the state machine stalls; the two checks after it then report the
  // wrong count or state instead of the test hanging.
  for (int guard = 0; guard < 16 && weekend.CurrentState != FSM_END; ++guard) {
    // A finished session wants an Update alone. Such a turn uses up one of the 16 but skips the
    // count, so sessions holds just the simulated Advance calls.
    if (weekend.CurrentState == FSM_MAIN && weekend.IsCompleted()) {
      weekend.Update();
      continue;
    }
    EXPECT_EQ(weekend.Advance(raceEvent), 1) << "simulated";
    ++sessions;
    weekend.Update();
  }
  EXPECT_EQ(sessions, 4);
  EXPECT_EQ(weekend.CurrentState, FSM_END);

  std::vector<std::pair<KIV::uint64, KIV::uint32>> table;
  for (int i = 0; i < standings.GetUsedCount(); ++i) {
    const WeekendItemResults* item = standings.GetWeekendItem(i);
    if (item != nullptr) table.emplace_back(item->GetParticipant().GetId().ToUInt64(), item->GetTotalPoints());
  }
  // Reset comes while everything the container was given still exists; standings is declared after
  // weekend and is therefore destroyed before it.
  weekend.Reset();
  pool.Clear();
  return table;
}

TEST_F(WeekendStartupTest, ASimulatedQuickRaceWeekendRunsToItsStandings) {
  AIConfig::DestroyInstance();
  Opponents::DestroyInstance();
  CInitPhaseMacroController controller(nullptr);
  ASSERT_TRUE(controller.StartGameWork());

  const auto first = RunSimulatedWeekend(2024);
  // An ASSERT, since the front() calls below need a row. The list has room for 8, but six riders
  // were added.
  ASSERT_EQ(first.size(), 6u);
  KIV::uint32 total = 0;
  for (size_t i = 0; i < first.size(); ++i) {
    total += first[i].second;
    if (i > 0) {
      EXPECT_GE(first[i - 1].second, first[i].second) << "ordered by points";
    }
  }
  EXPECT_GT(first.front().second, 0u) << "the sample position points were given";
  // The sum exceeds the leader's points as soon as one other rider has scored.
  EXPECT_GT(total, first.front().second);
  EXPECT_EQ(RunSimulatedWeekend(2024), first) << "the same seed, the same standings";
}

}  // namespace
