// The offline game modes on the game folder after the real start-up work: a new quick race with one
// local player runs its simulated leading sessions and waits at the first played one; a championship
// over the sample calendar with every session simulated runs to its end and closes with the
// official-championship event.
#include <gtest/gtest.h>

#include "ai/AIConfig.h"
#include "db/DataBaseMng.h"
#include "db/RaceLookups.h"
#include "gamedata/events/ChampionshipContainer.h"
#include "gamedata/events/ContainerClasses.h"
#include "gamedata/events/Opponents.h"
#include "gamedata/options/GameModeConfigs.h"
#include "genericlib/events/EventRegistry.h"
#include "modules/InitPhaseMacroController.h"
#include "tests/startup/tests/StartupTestSupport.h"

namespace {

using namespace GameData;

class GameModeStartupTest : public startuptest::GameImagesTest {
 protected:
  void SetUp() override {
    startuptest::GameImagesTest::SetUp();
    AIConfig::DestroyInstance();
    Opponents::DestroyInstance();
    controller = new CInitPhaseMacroController(nullptr);
    ASSERT_TRUE(controller->StartGameWork());
  }
  void TearDown() override {
    delete controller;
    DB::DestroyDataBase();
    AIConfig::DestroyInstance();
    Opponents::DestroyInstance();
    startuptest::GameImagesTest::TearDown();
  }
  CInitPhaseMacroController* controller = nullptr;
};

class OfficialChampionshipCount : public EventRegistry::AbstractHandler {
 public:
  OfficialChampionshipCount() { Subscribe(kOfficialChampionshipEvent); }
  ~OfficialChampionshipCount() override { Leave(); }
  void OnEvent(EventRegistry::EventNode*, const KIV::Metadata::Class*, void*) override { ++count; }
  int count = 0;
};

TEST_F(GameModeStartupTest, NewQuickRaceWaitsAtTheFirstPlayedSession) {
  QuickRaceConfig quick;
  PlayerChoice& choice = quick.m_PlayerChoice;
  choice.SetCategoryId(CObjectId("MX1"));
  choice.RosterId = CObjectId("ROSTER_MX1");
  choice.NumPlayers = 1;
  choice.SetPilotId(0, CObjectId("PIL_01"));
  quick.SelectWeekendOfTrack(CObjectId("TRK_BRENNLAND_QUARRY"));
  quick.m_oRaceOptions.SetWeekendSession(CObjectId("SESSION_SET_RACE"));
  quick.StartNew();
  EventContainer* weekend = quick.m_pWeekendContainer;
  ASSERT_NE(weekend, nullptr);
  EXPECT_EQ(weekend->CurrentEvent, 2);
  ASSERT_NE(weekend->EventInProgress, nullptr);
  EXPECT_TRUE(weekend->EventInProgress->IsA(ContainerClass::Race1Container));
  EXPECT_EQ(choice.CurrentWeekendSessionId, CObjectId("Race1"));
  EXPECT_GT(weekend->History.GetItem(1)->GetResults().GetUsedCount(), 1) << "qualifying simulated";
}

TEST_F(GameModeStartupTest, SimulatedOfficialChampionshipRunsToItsEnd) {
  OfficialChampionshipCount official;
  ChampionshipConfig champ;
  PlayerChoice& choice = champ.m_PlayerChoice;
  choice.SetCategoryId(CObjectId("MX1"));
  choice.RosterId = CObjectId("ROSTER_MX1");
  choice.NumPlayers = 1;
  choice.SetPilotId(0, CObjectId("PIL_01"));
  KIV::CGrowableArray<CObjectId> calendar;
  DB::GetChampionshipEntryIds(calendar, DB::GetCategoryChampionshipId(CObjectId("MX1")));
  ASSERT_EQ(calendar.Count(), 2);
  for (const CObjectId& weekend : calendar) choice.m_ChampionshipWeekends.PushBack(weekend);
  calendar.Free();
  champ.m_oRaceOptions.SetWeekendSession(CObjectId("SESSION_SET_FULL"));
  champ.m_oChampionshipContainerConfig.EventSimulationRequired = true;
  champ.StartNew();
  ASSERT_NE(champ.m_pChampionshipContainer, nullptr);
  EXPECT_EQ(champ.m_pChampionshipContainer->CurrentState, FSM_END);
  EXPECT_EQ(official.count, 1);
  ASSERT_GT(champ.m_oChampResult.GetUsedCount(), 1);
  for (int i = 1; i < champ.m_oChampResult.GetUsedCount(); ++i) {
    EXPECT_GE(champ.m_oChampResult.GetChampItem(i - 1)->ChampPoints, champ.m_oChampResult.GetChampItem(i)->ChampPoints);
  }
  EXPECT_GT(champ.m_oChampResult.GetChampItem(0)->ChampPoints, 0u);
}

}  // namespace
