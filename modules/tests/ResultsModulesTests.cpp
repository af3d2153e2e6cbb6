// The results modules: the in-race copy answers for the event it holds until the race commits or
// drops it, the commit reaches the game mode's container, the statistics follow career steps only
// while one is active, and the time-attack laps keep their splits, bests and history.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "career/stats/ZEPHStats.h"
#include "flow/macro/MacroController.h"
#include "gamedata/events/ContainerClasses.h"
#include "gamedata/events/EventContainer.h"
#include "gamedata/results/EventResult.h"
#include "gamelib/race/ParticipantId.h"
#include "modules/results/GameStatsModule.h"
#include "modules/results/InRaceResultsModule.h"
#include "modules/results/PlayerStatsModule.h"
#include "modules/results/ResultsModule.h"
#include "modules/results/TimeAttackResultsModule.h"

namespace results_modules_tests {

const ClassID& SessionClass() {
  static const ClassID s_id("ResultsTestSession", &GameData::ContainerClass::QuickRaceContainer);
  return s_id;
}

class Session : public GameData::EventContainer {
 public:
  Session() : EventContainer(0) {}
  const ClassID& GetClassID() const override { return SessionClass(); }
  bool IsInstantiable() const override { return true; }
  bool IsCompleted() const override { return CurrentState == GameData::FSM_END; }
};

// A session result whose first place is the rider.
void FillResult(GameData::EventResult& result, const char* first, const char* second) {
  result.InitQuickRaceResults(2);
  result.AddParticipant(ParticipantId(CObjectId(first)));
  result.AddParticipant(ParticipantId(CObjectId(second)));
}

// The game mode's session and a creator that copies it, as a configuration's in-race record does.
class ResultsRoutingTest : public ::testing::Test {
 protected:
  class Creator : public InRaceResultsModule::ICreator {
   public:
    explicit Creator(ResultsRoutingTest& test) : m_test(test) {}
    GameData::EventContainer* CreateCopy() override {
      m_test.m_Copy = std::make_unique<Session>();
      m_test.m_Copy->CurrentState = GameData::FSM_MAIN;
      m_test.m_Copy->Results = &m_test.m_CopyResult;
      return m_test.m_Copy.get();
    }
    void DestroyCopy(GameData::EventContainer* copy) override {
      EXPECT_EQ(copy, m_test.m_Copy.get());
      m_test.m_Copy.reset();
      ++m_test.m_Destroyed;
    }

   private:
    ResultsRoutingTest& m_test;
  };

  ResultsRoutingTest() {
    FillResult(m_SavedResult, "SAVED_WINNER", "Player0");
    FillResult(m_CopyResult, "Player0", "SAVED_WINNER");
    m_Target.CurrentState = GameData::FSM_MAIN;
    m_Target.Results = &m_SavedResult;
    m_InRace.SetCreator(std::make_unique<Creator>(*this));
    m_InRace.SetTargetContainer(&m_Target);
    m_Results.SetEventContainer(&m_Target);
    m_Owner.AddModule(&m_InRace);
    m_Owner.AddModule(&m_Results);
  }
  ~ResultsRoutingTest() override {
    m_Owner.RemoveModule(&m_Results);
    m_Owner.RemoveModule(&m_InRace);
  }

  static CObjectId FirstOf(const GameData::EventResult& result) {
    const GameData::ItemResults* item = result.GetItem(0);
    return item != nullptr ? item->GetParticipant().GetId() : CObjectId();
  }

  Session m_Target;
  GameData::EventResult m_SavedResult;
  GameData::EventResult m_CopyResult;
  std::unique_ptr<Session> m_Copy;
  int m_Destroyed = 0;
  InRaceResultsModule m_InRace;
  ResultsModule m_Results;
  CMacroController m_Owner{nullptr};
};

TEST_F(ResultsRoutingTest, TheInRaceCopyAnswersForItsEventBeforeTheCommit) {
  GameData::EventResult out;
  ASSERT_TRUE(m_Results.GetEventResult(SessionClass(), &out));
  EXPECT_EQ(FirstOf(out), CObjectId("SAVED_WINNER")) << "no copy yet: the game data";

  ASSERT_TRUE(m_InRace.CreateWorkingCopy());
  ASSERT_TRUE(m_Results.GetEventResult(SessionClass(), &out));
  EXPECT_EQ(FirstOf(out), CObjectId("Player0")) << "the race's own result, not committed yet";
  EXPECT_EQ(FirstOf(m_SavedResult), CObjectId("SAVED_WINNER"));

  m_Results.SetRoutingOff(true);
  ASSERT_TRUE(m_Results.GetEventResult(SessionClass(), &out));
  EXPECT_EQ(FirstOf(out), CObjectId("SAVED_WINNER")) << "routing off: the game data while the copy exists";
  m_Results.SetRoutingOff(false);

  // An event of another class is not the copy's: the game data answers (here: nothing running).
  EXPECT_FALSE(m_InRace.HoldsEvent(GameData::ContainerClass::WeekendContainer, true));
  EXPECT_FALSE(m_Results.GetEventResult(GameData::ContainerClass::WeekendContainer, &out));
  EXPECT_EQ(m_InRace.GetCompletedSessions(GameData::ContainerClass::WeekendContainer), 0);
  EXPECT_NE(m_InRace.FindParticipantResult(SessionClass(), ParticipantId(CObjectId("Player0"))), nullptr);

  m_InRace.DropWorkingCopy();
  EXPECT_EQ(m_Destroyed, 1);
  ASSERT_TRUE(m_Results.GetEventResult(SessionClass(), &out));
  EXPECT_EQ(FirstOf(out), CObjectId("SAVED_WINNER")) << "dropped: the game data again";
  EXPECT_FALSE(m_InRace.Commit()) << "nothing to commit";
}

TEST_F(ResultsRoutingTest, TheCommitWritesTheCopysStateIntoTheGameModesContainer) {
  ASSERT_TRUE(m_InRace.CreateWorkingCopy());
  m_Copy->CurrentEvent = 2;
  m_Copy->NextEvent = 3;
  m_Copy->NextState = GameData::FSM_END;
  m_InRace.AdvanceSessions();
  EXPECT_EQ(m_Copy->CurrentState, GameData::FSM_END) << "the pending state taken";
  EXPECT_EQ(m_InRace.GetCurrentSessionIndex(SessionClass()), 2);
  EXPECT_EQ(m_InRace.GetNextSessionIndex(SessionClass()), 3);
  EXPECT_FALSE(m_Results.IsEventCompleted(SessionClass()));

  m_InRace.SetCommitWithName();
  EXPECT_TRUE(m_InRace.IsCommitWithName());
  ASSERT_TRUE(m_InRace.Commit());
  EXPECT_EQ(m_Target.CurrentEvent, 2);
  EXPECT_EQ(m_Target.CurrentState, GameData::FSM_END);
  m_InRace.DropWorkingCopy();
  EXPECT_TRUE(m_Results.IsEventCompleted(SessionClass()));
  EXPECT_TRUE(m_Results.IsEventRunningOrCompleted(SessionClass()));
  EXPECT_EQ(m_Results.GetCurrentEventIndex(SessionClass()), 2);

  ASSERT_TRUE(m_InRace.CreateWorkingCopy());
  EXPECT_FALSE(m_InRace.IsCommitWithName()) << "a new copy starts without the name";
}

TEST(ResultsModuleTest, WithoutAContainerEveryQueryAnswersNothing) {
  ResultsModule results;
  GameData::EventResult out;
  EXPECT_FALSE(results.IsEventRunningOrCompleted(SessionClass()));
  EXPECT_FALSE(results.GetEventResult(SessionClass(), &out));
  EXPECT_FALSE(results.GetSessionResult(SessionClass(), &out, 0));
  EXPECT_FALSE(results.GenerateEventResults(SessionClass(), &out, 0));
  EXPECT_EQ(results.GetCurrentEventIndex(SessionClass()), -1);
  EXPECT_EQ(results.GetEventValue(SessionClass()), 0);
  InRaceResultsModule inRace;
  EXPECT_FALSE(inRace.CreateWorkingCopy()) << "no creator";
  EXPECT_EQ(inRace.GetNameId(), CObjectId("invalid"));
}

class FakeCareer : public ICareerQueryProvider, public ICareerStepInfo {
 public:
  bool QueryBool(const char* name, bool& out) override {
    const std::string key(name);
    out = key == "SeasonStartedBool" || key == "TeamObjectiveReachedBool" || key == "PlayerHasChangedTeamBool";
    return true;
  }
  bool QueryId(const char*, CObjectId& out) override {
    out = CObjectId("MX2");
    return true;
  }
  bool WasDismissed() override { return true; }
};

TEST(GameStatsModuleTest, CareerStatisticsCountOnlyDuringACareerStep) {
  ZEPHStats::StatsContainer container;
  GameStatsModule stats(nullptr, &container);
  FakeCareer career;
  ZEPHStats::CareerStats& counts = container.m_oSinglePlayerStats.m_oCareerStats;
  stats.UpdateCareerStats();
  EXPECT_EQ(counts.m_uiRaceObjectiveWon, 0) << "no career step";

  stats.BeginCareerStep(4, &career, &career);
  EXPECT_EQ(stats.GetCareerStepIndex(), 4);
  stats.UpdateCareerStats();
  EXPECT_EQ(counts.m_uiRaceObjectiveWon, 1);
  EXPECT_EQ(counts.m_uiRaceObjectiveLost, 0);
  EXPECT_EQ(counts.m_uiSpecialOpponentLost, 1);
  EXPECT_EQ(counts.m_uiSeasonsEnded, 0);
  EXPECT_EQ(counts.m_uiMX2WonChampionships, 1);
  EXPECT_EQ(counts.m_uiMX1WonChampionships, 0);
  EXPECT_EQ(counts.m_uiTeamChanges, 1);
  EXPECT_EQ(counts.m_uiTeamDismisses, 1);

  stats.EndCareerStep();
  stats.UpdateCareerStats();
  EXPECT_EQ(counts.m_uiRaceObjectiveWon, 1) << "the step ended";
  EXPECT_EQ(stats.GetStatsContainer(), &container);
  EXPECT_FALSE(stats.MarkItemUnlocked(CObjectId("NO_SUCH_ITEM")));
}

TEST(PlayerStatsModuleTest, ObserversOfThePlayersStatisticsAreTold) {
  struct Watcher : IObject {
    void OnNotify(IObject*, int a, int) override { seen.push_back(a); }
    std::vector<int> seen;
  };
  PlayerStatsModule module;
  Watcher watcher;
  module.GetObservable().AddObserver(&watcher);
  module.GetObservable().Notify(7, 0);
  EXPECT_EQ(watcher.seen, std::vector<int>{7});
}

struct LapList : ITimeAttackLapVisitor {
  void VisitLap(const TimeAttackLap& lap) override { laps.push_back(lap.LapNumber); }
  std::vector<int> laps;
};

TEST(TimeAttackResultsModuleTest, SplitsMakeTheSectorsAndOnlyValidLapsCountForTheBests) {
  TimeAttackResultsModule module;
  TimeAttackRecord stored;
  stored.Valid = true;
  stored.LapTime = 61.0f;
  module.SetSessionContext(CObjectId("SampleTrack"), CObjectId("MX1"), &stored);

  module.OnSplit(0, 20.0f);
  module.OnSplit(1, 41.0f);
  EXPECT_FLOAT_EQ(module.GetCurrentLap().SectorTimes[1], 21.0f);
  module.OnLapEnd(false, 1, 59.0f);  // cut the track
  EXPECT_EQ(module.GetLapCount(true), 0) << "no valid lap yet";
  EXPECT_EQ(module.GetLapCount(false), 1);
  EXPECT_FALSE(module.GetBestLap().Valid);
  EXPECT_EQ(module.GetCurrentLap().LapNumber, 2);
  EXPECT_FLOAT_EQ(module.GetCurrentLap().SplitTimes[0], TimeAttackLap::kNoTime) << "a new lap starts clean";

  module.OnSplit(0, 19.0f);
  module.OnSplit(1, 40.0f);
  module.OnLapEnd(true, 2, 62.0f);
  EXPECT_EQ(module.GetLapCount(true), 1);
  EXPECT_FLOAT_EQ(module.GetBestLap().LapTime, 62.0f);
  EXPECT_FLOAT_EQ(module.GetBestLap().SectorTimes[2], 22.0f);
  EXPECT_FLOAT_EQ(module.GetPersonalRecord().LapTime, 61.0f) << "slower than the stored record";

  module.OnSplit(0, 21.0f);
  module.OnSplit(1, 39.0f);
  module.OnLapEnd(true, 3, 60.5f);
  EXPECT_FLOAT_EQ(module.GetBestLap().LapTime, 60.5f);
  EXPECT_FLOAT_EQ(module.GetPersonalRecord().LapTime, 60.5f);
  EXPECT_FLOAT_EQ(module.GetBestSectorTimes()[0], 19.0f);
  EXPECT_FLOAT_EQ(module.GetBestSectorTimes()[1], 18.0f);
  EXPECT_FLOAT_EQ(module.GetBestSectorTimes()[2], 21.5f);
  EXPECT_FLOAT_EQ(module.GetBestSectorsSum(), 58.5f);
  LapList list;
  module.EnumerateLaps(list, false);
  EXPECT_EQ(list.laps, (std::vector<int>{2, 3}));
}

TEST(TimeAttackResultsModuleTest, TheHistoryKeepsTheLatestHundredLaps) {
  TimeAttackResultsModule module;
  for (int lap = 1; lap <= TimeAttackResultsModule::kMaxLaps + 5; ++lap) module.OnLapEnd(true, lap, 70.0f);
  LapList list;
  module.EnumerateLaps(list, true);
  ASSERT_EQ(static_cast<int>(list.laps.size()), TimeAttackResultsModule::kMaxLaps);
  EXPECT_EQ(list.laps.front(), 6);
  EXPECT_EQ(list.laps.back(), TimeAttackResultsModule::kMaxLaps + 5);
  EXPECT_EQ(module.GetLapCount(true), TimeAttackResultsModule::kMaxLaps + 5);
}

}  // namespace results_modules_tests
