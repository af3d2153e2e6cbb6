// The race configurations of the game folder: one for every race phase the game flow can start, each
// a machine that begins before the start lights with the session and the ranking running.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gamelib/elements/CameraRaceElements.h"
#include "gamelib/elements/RaceConfigs.h"
#include "gamelib/elements/RankingRaceElements.h"
#include "gamelib/elements/ResultGenerator.h"
#include "gamelib/elements/SessionBehaviours.h"
#include "gamelib/elements/SessionRaceElements.h"
#include "gamelib/elements/states/RaceStates.h"
#include "gamelib/elements/states/SemaphoreRaceState.h"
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
                                "SpeedChallenge",
                                "OnlineRace",
                                "OnlineQualifyQR",
                                "OnlineRaceQR",
                                "OnlineQualifyCH",
                                "OnlineRaceCH",
                                "OnlineRaceSS",
                                "OnlineRaceTD"};
  EXPECT_EQ(manager->GetSet()->Configs.Count(), 21);
  for (const char* phase : phases) {
    SCOPED_TRACE(phase);
    RaceConfig* config = manager->FindRaceConfig(CObjectId(phase));
    ASSERT_NE(config, nullptr);
    const bool online = std::string(phase).rfind("Online", 0) == 0;
    CAbsRaceSettings* settings = racetest::MakeSettings({{CVehicleCfg::kFlagHuman, 0}});
    settings->GameMode = CObjectId(phase);
    auto race = std::make_unique<racetest::TestRace>();
    ASSERT_TRUE(race->Init(settings, nullptr));
    race->Start("TRK", true);
    ASSERT_NE(race->GetRaceFsm(), nullptr);
    RaceFsm& fsm = *race->GetRaceFsm();
    ASSERT_EQ(fsm.GetStateCount(), 4);
    const struct {
      const char* name;
      EOldRaceState old;
    } states[] = {{online ? "OLBeforeSemaphore" : "BeforeSemaphore",
                   online ? ERaceState_WaitingRemotePlayers : ERaceState_BeforeSemaphore},
                  {"SemaphoreCounting", ERaceState_SemaphoreCounting},
                  {"Game", ERaceState_RaceStarted},
                  {"Finished", ERaceState_RaceFinished}};
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(fsm.GetState(i)->GetName(), CObjectId(states[i].name));
      EXPECT_EQ(fsm.GetState(i)->GetOldState(), states[i].old);
    }
    EXPECT_EQ(dynamic_cast<OLBeforeSemaphoreRaceState*>(fsm.GetState(0)) != nullptr, online);
    auto* lights = dynamic_cast<SemaphoreRaceState*>(fsm.GetState(1));
    ASSERT_NE(lights, nullptr);
    EXPECT_EQ(lights->IsOnline(), online);
    EXPECT_EQ(lights->GetPhaseCount(), 5);
    EXPECT_EQ(lights->GetStartPhase(), 4);
    EXPECT_NE(dynamic_cast<GameRaceState*>(fsm.GetState(2)), nullptr);
    EXPECT_NE(dynamic_cast<FinishedRaceState*>(fsm.GetState(3)), nullptr);
    // Races run laps ranked by time; practice, qualifying and time attack a clock ranked by best lap.
    const std::string kind(phase);
    const bool weekend = kind.find("Practice") != std::string::npos || kind.find("Qualify") != std::string::npos;
    const bool timed = weekend || kind == "TimeAttack";
    RaceElementManager& elements = fsm.GetElements();
    RaceElement* session = elements.FindElement(CObjectId("RaceSession"));
    EXPECT_EQ(race->GetSessionElement(), session);
    EXPECT_NE(timed ? static_cast<void*>(dynamic_cast<TimedSessionRaceElement*>(session))
                    : static_cast<void*>(dynamic_cast<LapSessionRaceElement*>(session)),
              nullptr);
    RaceElement* ranking = elements.FindElement(CObjectId("Ranking"));
    EXPECT_NE(timed ? static_cast<void*>(dynamic_cast<BestLapRankingRaceElement*>(ranking))
                    : static_cast<void*>(dynamic_cast<RaceTimeRankingRaceElement*>(ranking)),
              nullptr);
    EXPECT_EQ(dynamic_cast<WeekendSessionBehaviour*>(elements.FindElement(CObjectId("WeekendSessionBehaviour"))) != nullptr,
              weekend);
    auto* generator = dynamic_cast<ResultGenerator*>(elements.FindElement(CObjectId("ResultGenerator")));
    EXPECT_EQ(generator != nullptr, kind != "TimeAttack");
    EXPECT_EQ(elements.FindElement(CObjectId("StartingGrid")) != nullptr, !timed);
    EXPECT_EQ(race->GetPerformanceFeedbackElement() != nullptr, !timed);
    EXPECT_EQ(dynamic_cast<RaceSessionBehaviour*>(elements.FindElement(CObjectId("SessionBehaviour"))) != nullptr, !timed);
    EXPECT_NE(dynamic_cast<FallCameraRaceElement*>(fsm.GetElements().FindElement(CObjectId("FallCamera"))), nullptr);
    // An offline race leaves "BeforeSemaphore" at once: for the lights, or for the race itself in
    // practice, qualifying and time attack. An online race waits for its peers.
    race->ResetStateMachine();
    const std::string name(phase);
    const bool straight = name.find("Practice") != std::string::npos || name.find("Qualifying") != std::string::npos ||
                          name == "TimeAttack";
    EXPECT_EQ(fsm.GetCurrentState(), fsm.GetState(online ? 0 : straight ? 2 : 1));
    race.reset();
    racetest::DeleteSettings(settings);
  }
}

}  // namespace
