// The results modules: the in-race copy answers for the event it holds until the race commits or
// drops it, the commit reaches the game mode's container, the statistics follow career steps only
// while one is active, and the time-attack laps keep their splits, bests and history.
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "career/CareerTeamsModule.h"
#include "career/stats/ZEPHStats.h"
#include "flow/macro/MacroController.h"
#include "gamedata/events/ContainerClasses.h"
#include "gamedata/events/EventContainer.h"
#include "gamedata/results/EventResult.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/race/ParticipantId.h"
#include "modules/game/TextNewsManagerModule.h"
#include "modules/results/GameStatsModule.h"
#include "modules/results/InRaceResultsModule.h"
#include "modules/results/PlayerStatsModule.h"
#include "modules/results/ResultsModule.h"
#include "genericlib/events/EventRegistry.h"
#include "modules/results/TimeAttackResultsModule.h"

namespace results_modules_tests {

// The class has the quick race class as its parent, so it counts as one of that kind. The static
// is built on first use, and each caller gets the same object.
const ClassID& SessionClass() {
  static const ClassID s_id("ResultsTestSession", &GameData::ContainerClass::QuickRaceContainer);
  return s_id;
}

// The least a container needs for these tests. Being completed follows from CurrentState alone, so
// moving a copy to FSM_END is enough to complete it.
class Session : public GameData::EventContainer {
 public:
  Session() : EventContainer(0) {}
  const ClassID& GetClassID() const override { return SessionClass(); }
  bool IsInstantiable() const override { return true; }
  bool IsCompleted() const override { return CurrentState == GameData::FSM_END; }
};

// A session result whose first place is the rider.
void FillResult(GameData::EventResult& result, const char* first, const char* second) {
  // The places are set up before riders are added, and they fill in the order of the calls, so the
  // first one added is item 0, the winner.
  result.InitQuickRaceResults(2);
  result.AddParticipant(ParticipantId(CObjectId(first)));
  result.AddParticipant(ParticipantId(CObjectId(second)));
}

// The game mode's session and a creator that copies it, as a configuration's in-race record does.
class ResultsRoutingTest : public ::testing::Test {
 protected:
  // The test owns the copy and the module borrows it: CreateCopy hands out a plain pointer, and
  // DestroyCopy takes the same pointer back and counts the return.
  class Creator : public InRaceResultsModule::ICreator {
   public:
    explicit Creator(ResultsRoutingTest& test) : m_test(test) {}
    GameData::EventContainer* CreateCopy() override {
      m_test.m_Copy = std::make_unique<Session>();
      m_test.m_Copy->CurrentState = GameData::FSM_MAIN;
      // The copy points at a result of its own. If it shared the target's, a commit would have
      // nothing to change and the tests could not tell the two apart.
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
    // The two results have opposite winners, so the name in first place shows which container
    // answered: SAVED_WINNER for the game data, Player0 for the copy.
    FillResult(m_SavedResult, "SAVED_WINNER", "Player0");
    FillResult(m_CopyResult, "Player0", "SAVED_WINNER");
    m_Target.CurrentState = GameData::FSM_MAIN;
    m_Target.Results = &m_SavedResult;
    m_InRace.SetCreator(std::make_unique<Creator>(*this));
    // Both modules get the same container. The in-race module writes to it on commit and the
    // results module reads from it.
    m_InRace.SetTargetContainer(&m_Target);
    m_Results.SetEventContainer(&m_Target);
    // The shared owner is the one link between the two modules here; through it the results module
    // finds the in-race copy.
    m_Owner.AddModule(&m_InRace);
    m_Owner.AddModule(&m_Results);
  }
  ~ResultsRoutingTest() override {
    // The owner keeps pointers to modules that are members of this fixture, so they are taken out
    // before anything is destroyed.
    m_Owner.RemoveModule(&m_Results);
    m_Owner.RemoveModule(&m_InRace);
  }

  static CObjectId FirstOf(const GameData::EventResult& result) {
    // A result without items gives an empty id here instead of reading through a null pointer.
    const GameData::ItemResults* item = result.GetItem(0);
    return item != nullptr ? item->GetParticipant().GetId() : CObjectId();
  }

  Session m_Target;
  GameData::EventResult m_SavedResult;
  GameData::EventResult m_CopyResult;
  std::unique_ptr<Session> m_Copy;
  int m_Destroyed = 0;
  // Declared after the copy and its counter, so it is destroyed before them. A test may end with a
  // copy still held, and a return at that point still finds both members alive.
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
  // The query was answered from the copy without writing to the saved result. That happens in
  // Commit() alone.
  EXPECT_EQ(FirstOf(m_SavedResult), CObjectId("SAVED_WINNER"));

  m_Results.SetRoutingOff(true);
  ASSERT_TRUE(m_Results.GetEventResult(SessionClass(), &out));
  EXPECT_EQ(FirstOf(out), CObjectId("SAVED_WINNER")) << "routing off: the game data while the copy exists";
  m_Results.SetRoutingOff(false);

  // An event of another class is not the copy's: the game data answers (here: nothing running).
  EXPECT_FALSE(m_InRace.HoldsEvent(GameData::ContainerClass::WeekendContainer, true));
  EXPECT_FALSE(m_Results.GetEventResult(GameData::ContainerClass::WeekendContainer, &out));
  EXPECT_EQ(m_InRace.GetCompletedSessions(GameData::ContainerClass::WeekendContainer), 0);
  // Asked for the class it does hold, the in-race module finds the rider in its copy; the class
  // above, which it does not hold, gave no sessions.
  EXPECT_NE(m_InRace.FindParticipantResult(SessionClass(), ParticipantId(CObjectId("Player0"))), nullptr);

  m_InRace.DropWorkingCopy();
  EXPECT_EQ(m_Destroyed, 1);
  ASSERT_TRUE(m_Results.GetEventResult(SessionClass(), &out));
  EXPECT_EQ(FirstOf(out), CObjectId("SAVED_WINNER")) << "dropped: the game data again";
  // With the copy given back there is no source to write from, so the commit reports false and
  // leaves the target as it was.
  EXPECT_FALSE(m_InRace.Commit()) << "nothing to commit";
}

TEST_F(ResultsRoutingTest, TheCommitWritesTheCopysStateIntoTheGameModesContainer) {
  ASSERT_TRUE(m_InRace.CreateWorkingCopy());
  m_Copy->CurrentEvent = 2;
  m_Copy->NextEvent = 3;
  m_Copy->NextState = GameData::FSM_END;
  // Advancing moves the pending state into the current one. The two event indices stay as they
  // were set, 2 and 3, so a state change does not also step to the next event.
  m_InRace.AdvanceSessions();
  EXPECT_EQ(m_Copy->CurrentState, GameData::FSM_END) << "the pending state taken";
  EXPECT_EQ(m_InRace.GetCurrentSessionIndex(SessionClass()), 2);
  EXPECT_EQ(m_InRace.GetNextSessionIndex(SessionClass()), 3);
  // The copy is at FSM_END, but completion is answered from the game mode's container, still at
  // FSM_MAIN. Unlike GetEventResult, this query does not see the copy's state before the commit.
  EXPECT_FALSE(m_Results.IsEventCompleted(SessionClass()));

  // What the wire form leaves out (best lap, retirement, black flag) arrives too.
  auto* raced = m_CopyResult.GetQuickRaceItemResults(0);
  ASSERT_NE(raced, nullptr);
  raced->BestLapTime = 61.25f;
  raced->BlackFlag = true;
  m_InRace.SetCommitWithName();
  EXPECT_TRUE(m_InRace.IsCommitWithName());
  ASSERT_TRUE(m_InRace.Commit());
  const auto* committed = m_SavedResult.GetQuickRaceItemResults(0);
  ASSERT_NE(committed, nullptr);
  // The saved result had SAVED_WINNER in this place, so the commit replaces who finished where,
  // and not just the times of riders already there.
  EXPECT_EQ(committed->GetParticipant().GetId(), CObjectId("Player0"));
  EXPECT_FLOAT_EQ(committed->BestLapTime, 61.25f);
  EXPECT_TRUE(committed->BlackFlag);
  EXPECT_EQ(m_Target.CurrentEvent, 2);
  EXPECT_EQ(m_Target.CurrentState, GameData::FSM_END);
  // The copy is dropped before the remaining queries, so their answers can come only from the
  // container the commit wrote to.
  m_InRace.DropWorkingCopy();
  EXPECT_TRUE(m_Results.IsEventCompleted(SessionClass()));
  EXPECT_TRUE(m_Results.IsEventRunningOrCompleted(SessionClass()));
  EXPECT_EQ(m_Results.GetCurrentEventIndex(SessionClass()), 2);
  EXPECT_EQ(m_Results.GetSessionState(SessionClass()), static_cast<int>(GameData::FSM_END));
  EXPECT_EQ(m_Results.GetCurrentEventIndex(GameData::ContainerClass::ChampionshipContainer), -1)
      << "a class the chain does not hold";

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
  // No container at all gives 0, while a container whose class chain lacks the asked class gives
  // -1. Callers can tell the two cases apart by that.
  EXPECT_EQ(results.GetCurrentEventIndex(SessionClass()), 0) << "no event container: index 0";
  EXPECT_EQ(results.GetSessionState(SessionClass()), 0);
  EXPECT_EQ(results.GetEventValue(SessionClass()), 0);
  InRaceResultsModule inRace;
  EXPECT_FALSE(inRace.CreateWorkingCopy()) << "no creator";
  EXPECT_EQ(inRace.GetNameId(), CObjectId("invalid"));
}

// The career's answers as its news evaluators and teams module give them.
class CareerNewsAnswers : public DefaultTextNewsManagerModule {
 public:
  std::vector<std::string> holding;
  CObjectId champion;
  // Answers whether the evaluator's truth equals the value asked for, not the truth itself. A
  // listed name asked for false answers false; a name not listed asked for false answers true.
  bool TestBool(const CObjectId& evaluator, bool value) const override {
    for (const std::string& name : holding) {
      if (CObjectId(name.c_str()) == evaluator) return value;
    }
    return !value;
  }
  // Answers for the title evaluator and no other. The check for an empty champion keeps a career
  // without a title from matching an empty category.
  bool TestOther(const CObjectId& evaluator, const CObjectId& value) const override {
    return evaluator == CObjectId("IsChampWonByPlayerInCategoryId") && !champion.IsEmpty() && value == champion;
  }
};
class CareerTeamsAnswers : public CareerTeamsModule {
 public:
  bool fired = false;
  bool IsFiredByCurrentTeam() override { return fired; }
};

TEST(GameStatsModuleTest, TheCareerCountersFollowTheEventsAnswersWhileTheCareerIsBound) {
  struct Case {
    const char* what;
    std::vector<std::string> holding;
    const char* champion;
    bool fired;
    // objectives won, lost; special opponent won, lost; seasons; MX1, MX2 titles; team changes, dismissals
    std::vector<int> counts;
  };
  // In the third row the season has started and the objective is met, so objectives won is 1. The
  // special opponent is not listed as beaten, so that counts as lost. The MX2 title, the team
  // change and the dismissal add one each.
  const Case cases[] = {
      {"the season not started: no objective counts, the rest does",
       {"TeamObjectiveReachedBool", "SeasonEndedBool", "PlayerHasChangedTeamBool"}, "MX1", true,
       {0, 0, 0, 0, 1, 1, 0, 1, 1}},
      {"nothing told", {}, "", false, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"objective met, title in MX2, dismissed to another team",
       {"SeasonStartedBool", "TeamObjectiveReachedBool", "PlayerHasChangedTeamBool"}, "MX2", true,
       {1, 0, 0, 1, 0, 0, 1, 1, 1}},
      {"opponent beaten at the season's end, title in MX1, a team change of his own",
       {"SeasonStartedBool", "SpecialOpponentDefeatedBool", "SeasonEndedBool", "PlayerHasChangedTeamBool"}, "MX1", false,
       {0, 1, 1, 0, 1, 1, 0, 1, 0}},
      {"no title, no change", {"SeasonStartedBool"}, "", true, {0, 1, 0, 1, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    // Each row starts with a new container, so its numbers are not added to those of the row
    // before.
    ZEPHStats::StatsContainer container;
    GameStatsModule stats(nullptr, &container);
    CareerNewsAnswers news;
    news.holding = c.holding;
    news.champion = c.champion[0] != '\0' ? CObjectId(c.champion) : CObjectId();
    CareerTeamsAnswers teams;
    teams.fired = c.fired;
    const ZEPHStats::CareerStats& career = container.m_oSinglePlayerStats.m_oCareerStats;
    // The counters are read through a reference, so each call gives their values at that moment
    // and the same function serves before, during and after the career step.
    const auto counts = [&career] {
      return std::vector<int>{career.m_uiRaceObjectiveWon,     career.m_uiRaceObjectiveLost, career.m_uiSpecialOpponentWon,
                              career.m_uiSpecialOpponentLost,  career.m_uiSeasonsEnded,      career.m_uiMX1WonChampionships,
                              career.m_uiMX2WonChampionships, career.m_uiTeamChanges,       career.m_uiTeamDismisses};
    };
    // The first update comes before the career step and has to count nothing, since there is no
    // source to ask yet.
    stats.UpdateCareerStats();
    EXPECT_EQ(counts(), std::vector<int>(9, 0)) << c.what << ": no career bound";
    stats.BeginCareerStep(nullptr, &news, &teams);
    EXPECT_TRUE(stats.IsCareerStepActive());
    stats.UpdateCareerStats();
    EXPECT_EQ(counts(), c.counts) << c.what;
    stats.EndCareerStep();
    // The same answers would be counted a second time if the step were still active: a season
    // ended would go from 1 to 2. Unchanged numbers show that ending the step lets go of the news
    // and teams modules.
    stats.UpdateCareerStats();
    EXPECT_EQ(counts(), c.counts) << c.what << ": the career was left";
  }
}

TEST(GameStatsModuleTest, UnknownItemsAreNotMarkedUnlocked) {
  ZEPHStats::StatsContainer container;
  GameStatsModule stats(nullptr, &container);
  EXPECT_EQ(stats.GetStatsContainer(), &container);
  // The id is checked against the known items before anything is marked, and false tells the
  // caller that nothing was.
  EXPECT_FALSE(stats.MarkItemUnlocked(CObjectId("NO_SUCH_ITEM")));
}

TEST(PlayerStatsModuleTest, ObserversOfThePlayersStatisticsAreTold) {
  // Keeps the first number of each notification in the order received, so a notification sent
  // twice would show as a second entry.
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

std::vector<int> LapNumbers(const TimeAttackResultsModule& module, bool validOnly) {
  KIV::CGrowableArray<TimeAttackLap> laps;
  module.ListLaps(laps, validOnly);
  std::vector<int> numbers;
  for (const TimeAttackLap& lap : laps) numbers.push_back(lap.LapNumber);
  return numbers;
}

// Raises the race's own events instead of calling the module, so these tests also cover its
// registration for them. It returns void because the ASSERT macro needs that, and a failed ASSERT
// leaves this helper, not the test that called it.
void RideLap(int lap, float first, float second, float time, bool valid = true) {
  EventRegistry* events = EventRegistry::GetInstance();
  ASSERT_NE(events, nullptr);
  CAbsRace::CheckpointEventParams checkpoint(0);
  checkpoint.checkpoint = 0;
  // Checkpoint times count from the start of the lap, not from the checkpoint before. The module
  // has to subtract to get the sectors.
  checkpoint.checkpointLapTime = first;
  events->RaiseEvent("Race/Vehicle/PassedCheckpoint", CAbsRace::CheckpointEventParams::GetMetadata(), &checkpoint);
  checkpoint.checkpoint = 1;
  checkpoint.checkpointLapTime = second;
  events->RaiseEvent("Race/Vehicle/PassedCheckpoint", CAbsRace::CheckpointEventParams::GetMetadata(), &checkpoint);
  CAbsRace::EndLapEventParams end(0);
  end.lapValid = valid;
  end.lap = lap;
  end.lapTime = time;
  events->RaiseEvent("Race/Session/Vehicle/EndLap", CAbsRace::EndLapEventParams::GetMetadata(), &end);
}

TEST(TimeAttackResultsModuleTest, TheRacesLapsMakeSectorsBestsAndTheIdealLap) {
  TimeAttackResultsModule module;
  // At 59 s this is the fastest lap of the test, so a best that ignored validity would show. Its
  // last sector, 59 - 41 = 18, would also win over the later ones in the ideal lap.
  RideLap(1, 20.0f, 41.0f, 59.0f, false);  // cut the track
  EXPECT_EQ(module.GetLapCount(true), 0);
  EXPECT_EQ(module.GetLapCount(false), 1);
  EXPECT_FALSE(module.GetSessionBest()->Valid) << "an invalid lap is no best";
  EXPECT_FLOAT_EQ(module.GetIdealLap()->LapTime, TimeAttackLap::kNoTime) << "nor part of the ideal lap";
  EXPECT_FLOAT_EQ(module.GetCurrentLap().CheckpointTimes[0], TimeAttackLap::kNoTime) << "a new lap starts clean";

  RideLap(2, 19.0f, 40.0f, 62.0f);
  EXPECT_FLOAT_EQ(module.GetSessionBest()->LapTime, 62.0f);
  // Sectors are differences of the times passed in: 40 - 19 = 21 for the second and 62 - 40 = 22
  // for the last, which ends at the finish and not at a checkpoint.
  EXPECT_FLOAT_EQ(module.GetSessionBest()->SectorTimes[1], 21.0f);
  EXPECT_FLOAT_EQ(module.GetSessionBest()->SectorTimes[2], 22.0f);
  EXPECT_FLOAT_EQ(module.GetBestLap()->LapTime, 62.0f);

  RideLap(3, 21.0f, 39.0f, 60.5f);
  EXPECT_FLOAT_EQ(module.GetSessionBest()->LapTime, 60.5f);
  // The ideal lap takes the best of each sector across valid laps. Lap 2 has 19, 21 and 22, lap 3
  // has 21, 18 and 21.5. That leaves 19 + 18 + 21.5 = 58.5, and its second checkpoint stands at 19
  // + 18 = 37.
  const TimeAttackLap& ideal = *module.GetIdealLap();
  EXPECT_FLOAT_EQ(ideal.SectorTimes[0], 19.0f);
  EXPECT_FLOAT_EQ(ideal.SectorTimes[1], 18.0f);
  EXPECT_FLOAT_EQ(ideal.SectorTimes[2], 21.5f);
  EXPECT_FLOAT_EQ(ideal.CheckpointTimes[1], 37.0f);
  EXPECT_FLOAT_EQ(ideal.LapTime, 58.5f);
  EXPECT_EQ(LapNumbers(module, false), (std::vector<int>{3, 2, 1})) << "newest first, invalid laps kept";
  EXPECT_EQ(LapNumbers(module, true), (std::vector<int>{3, 2}));

  // An equal time replaces the older lap as the session best and the best lap overall.
  RideLap(4, 20.0f, 40.0f, 60.5f);
  EXPECT_EQ(module.GetSessionBest()->LapNumber, 4);
  EXPECT_EQ(module.GetBestLap()->LapNumber, 4);
}

TEST(TimeAttackResultsModuleTest, AStoredBestStandsUntilBeatenAndCheckpointsPastTheRecordAreIgnored) {
  TimeAttackResultsModule module;
  TimeAttackLap stored;
  stored.Valid = true;
  stored.LapTime = 61.0f;
  // The stored record fills the best lap overall and not the session best, which stays open for
  // the first valid lap ridden.
  module.SetBest(CObjectId("PIL_01"), CObjectId("VEH_01"), stored);
  // Checkpoint numbers beyond those a lap records are dropped, as is a negative one. They would
  // otherwise be used as an index into the lap's times.
  module.OnCheckpoint(3, 5.0f);
  module.OnCheckpoint(-1, 5.0f);
  EXPECT_FLOAT_EQ(module.GetCurrentLap().CheckpointTimes[2], TimeAttackLap::kNoTime);
  module.OnLapEnd(true, 1, 62.0f);
  EXPECT_FLOAT_EQ(module.GetSessionBest()->LapTime, 62.0f);
  EXPECT_FLOAT_EQ(module.GetBestLap()->LapTime, 61.0f) << "slower than the stored record";
  EXPECT_EQ(*module.GetRiderId(), CObjectId("PIL_01"));
  // A NaN compares false with any number, so a test for "slower than the best" would not keep it
  // out. The lap is stored, and counted among all laps, but loses its validity even though the
  // race called it valid.
  module.OnLapEnd(true, 2, std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(module.GetLapCount(false), 2);
  EXPECT_EQ(module.GetLapCount(true), 1) << "a lap without a number for its time is no valid lap";
}

// A lap that passed no checkpoint (a track without them) has no sector times: its last sector is
// not its time less the 3600 s of no time, and the ideal lap is not made faster than the laps.
TEST(TimeAttackResultsModuleTest, ALapWithoutCheckpointsHasNoSectorTimes) {
  TimeAttackResultsModule module;
  // The checkpoint times still hold the no-time value of 3600. Subtracting it would make the last
  // sector 62 - 3600 = -3538, which no real sector could ever beat.
  module.OnLapEnd(true, 1, 62.0f);
  const TimeAttackLap& best = *module.GetSessionBest();
  EXPECT_FLOAT_EQ(best.LapTime, 62.0f);
  for (int s = 0; s < TimeAttackResultsModule::kCheckpoints; ++s) {
    EXPECT_FLOAT_EQ(best.SectorTimes[s], TimeAttackLap::kNoTime) << s;
  }
  // Not an equality: without sectors the ideal lap has to be no faster than no time at all,
  // whatever the exact number.
  EXPECT_GE(module.GetIdealLap()->LapTime, TimeAttackLap::kNoTime);
  RideLap(2, 20.0f, 41.0f, 61.0f);
  // 61 - 41 = 20. The lap before had no sectors to compare with, so this lap's 20, 21 and 20 all
  // enter the ideal lap and add up to its own 61.
  EXPECT_FLOAT_EQ(module.GetIdealLap()->SectorTimes[2], 20.0f);
  EXPECT_FLOAT_EQ(module.GetIdealLap()->LapTime, 61.0f) << "the first lap with sectors makes the ideal lap";
}

TEST(TimeAttackResultsModuleTest, TheListKeepsTheLatestHundredLaps) {
  TimeAttackResultsModule module;
  // One lap more than the list holds, with the even laps valid. The odd laps at both ends, 1 and
  // 101, are invalid, so removing the oldest does not change the number of valid laps: 2 to 100
  // makes 50.
  for (int lap = 1; lap <= TimeAttackResultsModule::kMaxLaps + 1; ++lap) module.OnLapEnd(lap % 2 == 0, lap, 70.0f);
  const std::vector<int> laps = LapNumbers(module, false);
  ASSERT_EQ(static_cast<int>(laps.size()), TimeAttackResultsModule::kMaxLaps);
  EXPECT_EQ(laps.front(), TimeAttackResultsModule::kMaxLaps + 1);
  EXPECT_EQ(laps.back(), 2) << "the 101st lap removed lap 1";
  // The count goes on past the list's limit: 101 laps were ridden although 100 are kept. It cannot
  // be used as the length of the list.
  EXPECT_EQ(module.GetLapCount(false), TimeAttackResultsModule::kMaxLaps + 1);
  EXPECT_EQ(module.GetLapCount(true), TimeAttackResultsModule::kMaxLaps / 2);
}

// The player's leaderboard row: its rank is kept, and its time becomes the best lap overall only
// when it is a real time faster than the one held.
TEST(TimeAttackResultsModuleTest, ALeaderboardRowKeepsItsRankAndOnlyAFasterRealTimeBecomesTheBest) {
  // Each row gives the rank, time and two flags passed in, then the rank, best lap and session
  // best expected. Before the call the best is 61 and the session best 62. A rank of 0 is kept as
  // -1, and its time of 60 is still taken.
  const struct {
    const char* what;
    KIV::int32 rank;
    float time;
    bool valid, session;
    KIV::int32 keptRank;
    float best, sessionBest;
  } cases[] = {
      {"faster", 12, 59.5f, true, false, 12, 59.5f, 62.0f},
      {"faster, for the session too", 3, 59.5f, true, true, 3, 59.5f, 59.5f},
      {"slower", 40, 63.0f, true, true, 40, 61.0f, 62.0f},
      {"not valid", 5, 50.0f, false, false, 5, 61.0f, 62.0f},
      {"no time", 5, 0.0f, true, false, 5, 61.0f, 62.0f},
      {"not a number", 5, std::numeric_limits<float>::quiet_NaN(), true, true, 5, 61.0f, 62.0f},
      {"no rank", 0, 60.0f, true, false, -1, 60.0f, 62.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TimeAttackResultsModule module;
    TimeAttackLap stored;
    stored.Valid = true;
    stored.LapTime = 61.0f;
    module.SetBest(CObjectId("PIL_01"), CObjectId("VEH_01"), stored);
    // At 62 s this lap sets the session best but does not beat the stored 61, so the two bests
    // differ and a row that touches the wrong one shows.
    module.OnLapEnd(true, 1, 62.0f);
    module.SetLeaderboardRecord(c.rank, c.time, CObjectId(""), c.valid, c.session, CObjectId("VEH_02"));
    EXPECT_EQ(module.GetLeaderboardRank(), c.keptRank);
    EXPECT_FLOAT_EQ(module.GetBestLap()->LapTime, c.best);
    EXPECT_FLOAT_EQ(module.GetSessionBest()->LapTime, c.sessionBest);
    // Comparing floats exactly works here because both sides are literals from this test and 61
    // has an exact float form.
    const bool taken = c.best != 61.0f;
    // The rider and vehicle change together with the time. A row that is not taken leaves both as
    // stored, though its rank is kept.
    EXPECT_EQ(*module.GetRiderId(), taken ? CObjectId("") : CObjectId("PIL_01"));
    EXPECT_EQ(*module.GetVehicleId(), taken ? CObjectId("VEH_02") : CObjectId("VEH_01"));
  }
}

}  // namespace results_modules_tests
