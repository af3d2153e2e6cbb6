// The offline game modes on the game folder after the real start-up work: a new quick race with one
// local player runs its simulated leading sessions and waits at the first played one; a championship
// over the sample calendar with every session simulated runs to its end and closes with the
// official-championship event.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>

#include "ai/AIConfig.h"
#include "db/DataBaseMng.h"
#include "db/RaceLookups.h"
#include "gamedata/events/ChampionshipContainer.h"
#include "gamedata/events/ContainerClasses.h"
#include "gamedata/events/Opponents.h"
#include "gamedata/options/GameModeConfigs.h"
#include "gamedata/options/ParticipantAddOns.h"
#include "gamedata/options/ParticipantsList.h"
#include "genericlib/events/EventRegistry.h"
#include "modules/InitPhaseMacroController.h"
#include "tests/startup/tests/StartupTestSupport.h"

namespace {

using namespace GameData;

// Each test gets its own start-up work: SetUp runs the controller's game work on top of the base
// fixture, and TearDown undoes it, so the tests can run in one process in any order.
class GameModeStartupTest : public startuptest::GameImagesTest {
 protected:
  void SetUp() override {
    startuptest::GameImagesTest::SetUp();
    // Both singletons are dropped before the start-up work, so that it doesn't meet instances an
    // earlier test left behind.
    AIConfig::DestroyInstance();
    Opponents::DestroyInstance();
    controller = new CInitPhaseMacroController(nullptr);
    // A fatal failure here makes gtest skip the test body but still call TearDown, which therefore
    // has to cope with a start-up that ended early.
    ASSERT_TRUE(controller->StartGameWork());
  }
  void TearDown() override {
    // The controller goes first, while the database and the singletons are still there; the base
    // fixture's own teardown comes last, mirroring SetUp.
    delete controller;
    DB::DestroyDataBase();
    AIConfig::DestroyInstance();
    Opponents::DestroyInstance();
    startuptest::GameImagesTest::TearDown();
  }
  CInitPhaseMacroController* controller = nullptr;
};

// Counts the official-championship events sent while it lives. It is subscribed from construction
// to destruction, so it has to exist before the championship is started.
class OfficialChampionshipCount : public EventRegistry::AbstractHandler {
 public:
  OfficialChampionshipCount() { Subscribe(kOfficialChampionshipEvent); }
  ~OfficialChampionshipCount() override { Leave(); }
  void OnEvent(EventRegistry::EventNode*, const KIV::Metadata::Class*, void*) override { ++count; }
  int count = 0;
};

// The champion mark of the participant riding the rider; -1 when none rides it.
int ChampionMarkOf(const ParticipantsList& list, const char* rider) {
  for (int i = 0; i < list.GetUsed(); ++i) {
    const auto* info = list.GetParticipant(i)->FindAddOn<DefaultVehicleInfoAddOn>();
    // The first participant riding the rider decides; participants without the vehicle add-on are
    // passed over.
    if (info != nullptr && info->GetRiderId() == CObjectId(rider)) return info->m_bChampion ? 1 : 0;
  }
  // Kept apart from 0, so that a check for 0 also proves that the rider is in the list.
  return -1;
}

TEST_F(GameModeStartupTest, QuickRaceConfigurationOnTheSampleDatabase) {
  QuickRaceConfig quick;
  // One container of each of the five kinds; the weekend's is taken as the root.
  EXPECT_EQ(quick.m_oEventPool.Pool.Count(), 5);
  const struct {
    const char* name;
    const ClassID* kind;
  } kinds[] = {{"WeekendContainer", &ContainerClass::WeekendContainer},
               {"FreePracticeContainer", &ContainerClass::FreePracticeContainer},
               {"UniqueQualifyingContainer", &ContainerClass::UniqueQualifyingContainer},
               {"Race1Container", &ContainerClass::Race1Container},
               {"Race2Container", &ContainerClass::Race2Container}};
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(k.kind->GetId(), CObjectId(k.name));
    const EventPool::EventContainerItemList* items = quick.m_oEventPool.Pool.Find(*k.kind);
    ASSERT_NE(items, nullptr);
    ASSERT_EQ(items->Events.Count(), 1);
    EventContainer* container = items->Events[0].m_pEventContainer;
    ASSERT_NE(container, nullptr);
    EXPECT_TRUE(container->IsA(*k.kind));
    // True for the weekend row only: that container must be in use and be the configuration's
    // root, while the other four must be neither.
    const bool root = k.kind == &ContainerClass::WeekendContainer;
    EXPECT_EQ(items->Events[0].Used, root);
    EXPECT_EQ(quick.m_pWeekendContainer == container, root);
  }
  ASSERT_NE(quick.m_pWeekendContainer, nullptr);
  EXPECT_EQ(quick.ParticipantsList_.GetMax(), QuickRaceConfig::kMaxParticipants);
  EXPECT_EQ(quick.ParticipantsList_.GetUsed(), 0);
  EXPECT_TRUE(std::all_of(std::begin(quick.SafeBuffer), std::end(quick.SafeBuffer), [](KIV::uint8 b) { return b == 0; }));

  // The sample category names last year's champion: the player's rider is not it.
  PlayerChoice& choice = quick.m_PlayerChoice;
  choice.SetCategoryId(CObjectId("MX1"));
  choice.RosterId = CObjectId("ROSTER_MX1");
  choice.NumPlayers = 1;
  choice.SetPilotId(0, CObjectId("PIL_01"));
  quick.SelectWeekendOfTrack(CObjectId("TRK_BRENNLAND_QUARRY"));
  quick.m_oRaceOptions.SetWeekendSession(CObjectId("SESSION_SET_RACE"));
  quick.StartNew();
  EXPECT_EQ(quick.ParticipantsList_.GetUsed(), 23);
  EXPECT_EQ(ChampionMarkOf(quick.ParticipantsList_, "PIL_01"), 0);
  EXPECT_EQ(ChampionMarkOf(quick.ParticipantsList_, "PIL_04"), 1);
  int champions = 0;
  for (const char* rider : {"PIL_01", "PIL_02", "PIL_03", "PIL_04", "PIL_05", "PIL_06"}) {
    // Compared with 1 instead of summing the marks: a rider missing from the list gives -1, which
    // would cancel out a champion and hide a second one.
    champions += ChampionMarkOf(quick.ParticipantsList_, rider) == 1 ? 1 : 0;
  }
  EXPECT_EQ(champions, 1);
}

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
  // The index counts from 0: events 0 and 1 are already behind, and the weekend stands at the
  // third.
  EXPECT_EQ(weekend->CurrentEvent, 2);
  ASSERT_NE(weekend->EventInProgress, nullptr);
  EXPECT_TRUE(weekend->EventInProgress->IsA(ContainerClass::Race1Container));
  EXPECT_EQ(choice.CurrentWeekendSessionId, CObjectId("Race1"));
  // More than one used result shows that the session before the race was really simulated and not
  // just stepped over.
  EXPECT_GT(weekend->History.GetItem(1)->GetResults().GetUsedCount(), 1) << "qualifying simulated";
}

TEST_F(GameModeStartupTest, SimulatedOfficialChampionshipRunsToItsEnd) {
  // Declared ahead of the configuration, so it is listening before StartNew and is destroyed after
  // it.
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
  // Has to be set before StartNew: the whole championship then runs inside that one call, which is
  // why the end state is checked right after it with no updates between.
  champ.m_oChampionshipContainerConfig.EventSimulationRequired = true;
  champ.StartNew();
  ASSERT_NE(champ.m_pChampionshipContainer, nullptr);
  EXPECT_EQ(champ.m_pChampionshipContainer->CurrentState, FSM_END);
  // Exactly one: a missing event and a repeated one both fail.
  EXPECT_EQ(official.count, 1);
  // At least two entries, so that the loop below compares at least one pair and entry 0 exists.
  ASSERT_GT(champ.m_oChampResult.GetUsedCount(), 1);
  for (int i = 1; i < champ.m_oChampResult.GetUsedCount(); ++i) {
    // Neighbours may tie; with three entries the pairs are 0-1 and 1-2.
    EXPECT_GE(champ.m_oChampResult.GetChampItem(i - 1)->ChampPoints, champ.m_oChampResult.GetChampItem(i)->ChampPoints);
  }
  // A table of zeros would pass the order check above, so the leader must have scored.
  EXPECT_GT(champ.m_oChampResult.GetChampItem(0)->ChampPoints, 0u);
}

}  // namespace
