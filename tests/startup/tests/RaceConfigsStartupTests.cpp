// The race configurations of the game folder: one for every race phase the game flow can start, each
// a machine that begins before the start lights with the session and the ranking running.
#include <gtest/gtest.h>

#include "gamelib/elements/RaceConfigs.h"
#include "gamelib/elements/SessionRaceElement.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/tests/RaceTestSupport.h"
#include "tests/startup/tests/StartupTestSupport.h"

namespace {

class RaceConfigsStartupTest : public startuptest::GameImagesTest {
 protected:
  void TearDown() override {
    if (RaceConfigManager::HasInstance()) RaceConfSet::Destroy(RaceConfigManager::GetInstance()->GetSet());
    RaceConfigManager::DestroyInstance();
    startuptest::GameImagesTest::TearDown();
  }
};

TEST_F(RaceConfigsStartupTest, EveryRacePhaseHasItsConfiguration) {
  RaceConfigManager* manager = RaceConfigManager::GetInstance();
  ASSERT_TRUE(manager->Load(RaceConfigManager::kFileName));
  const char* const phases[] = {"QuickRace",
                                "Championship",
                                "FreePracticeSession",
                                "QualifyingSession",
                                "ChampFreePracticeSession",
                                "ChampQualifyingSession",
                                "ChampQuickRace",
                                "CareerChampFreePracticeSession",
                                "CareerChampQualifyingSession",
                                "CareerChampQuickRace",
                                "TimeAttack",
                                "OnlineRace",
                                "OnlineQualifyQR",
                                "OnlineRaceQR",
                                "OnlineQualifyCH",
                                "OnlineRaceCH",
                                "OnlineRaceSS",
                                "OnlineRaceTD"};
  EXPECT_EQ(manager->GetSet()->Configs.Count(), 18);
  const struct {
    const char* name;
    EOldRaceState old;
  } states[] = {{"BeforeSemaphore", ERaceState_BeforeSemaphore},
                {"SemaphoreCounting", ERaceState_SemaphoreCounting},
                {"Game", ERaceState_RaceStarted},
                {"Finished", ERaceState_RaceFinished}};
  for (const char* phase : phases) {
    SCOPED_TRACE(phase);
    RaceConfig* config = manager->FindRaceConfig(CObjectId(phase));
    ASSERT_NE(config, nullptr);
    racetest::TestRace race;
    RaceFsm fsm;
    fsm.Init(&config->FSM, &race);
    ASSERT_EQ(fsm.GetStateCount(), 4);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(fsm.GetState(i)->GetName(), CObjectId(states[i].name));
      EXPECT_EQ(fsm.GetState(i)->GetOldState(), states[i].old);
    }
    EXPECT_NE(dynamic_cast<SessionRaceElement*>(fsm.GetElements().FindElement(CObjectId("RaceSession"))), nullptr);
    EXPECT_NE(fsm.GetElements().FindByClassId(RankingRaceElement::Config::StaticClassID()), nullptr);
    fsm.Restart();
    EXPECT_EQ(fsm.GetCurrentState(), fsm.GetState(0));
    fsm.Release(&race);
  }
}

}  // namespace
