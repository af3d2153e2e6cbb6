// The race's flow states, driven as their menu machine drives them, with a race controller that
// records its steps and a resources module whose loads end when the test says so.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "career/CareerDynamicQueriesModule.h"
#include "career/CareerSeasonInfoModule.h"
#include "flow/controllers/LoadingManager.h"
#include "flow/fsm/DynamicMetadataClass.h"
#include "flow/macro/BaseRaceMacroController.h"
#include "flow/macro/GameModeMacroController.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "flow/states/LayeredViewState.h"
#include "flow/states/RaceStates.h"
#include "flow/tests/GameModeTestFakes.h"
#include "gamedata/events/ContainerClasses.h"
#include "gamedata/results/EventResult.h"
#include "gamelib/AbsRace/Race.h"
#include "gamelib/race/ParticipantId.h"
#include "gamelib/race/VehicleData.h"
#include "gamelib/tests/RaceElementTestSupport.h"
#include "gamelib/raceelements/RaceController.h"
#include "gamelibs/loading/Resources3dModule.h"
#include "gamedata/profile/MyZEProfileData.h"
#include "modules/profile/MyZEProfileModule.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "vehicle/damage/DamageComponent.h"
#include "vehicle/damage/DamageablePart.h"
#include "screens/common/CommonHelpers.h"

namespace race_states_tests {

using Log = std::vector<std::string>;

// Keeps the two ways of raising a label apart. A label sent through PostLabel("PROCEED") is stored
// as "post PROCEED", so an expectation of plain "PROCEED" also checks that ProcessLabel was used.
class LabelRecorder : public IFSMTransitionHandler {
 public:
  void PostLabel(const char* label) override { labels.push_back(std::string("post ") + label); }
  void ProcessLabel(const char* label) override { labels.push_back(label); }
  void SendAction(const char*) override {}
  Log labels;
};

// Replaces each step with a log entry, so that the states can be driven without the base class's
// work and the order of calls can be compared as a list. The log is borrowed and must outlive the
// controller.
class StepRace : public OfflineRaceMacroController {
 public:
  explicit StepRace(Log* log) : OfflineRaceMacroController(nullptr), m_log(log) {}
  void StartRaceLoading() override { m_log->push_back("loading start"); }
  void RaceLoadingStepOne() override { m_log->push_back("loading 1"); }
  void RaceLoadingStepTwo() override { m_log->push_back("loading 2"); }
  void FinaliseRace() override { m_log->push_back("finalise"); }
  void RaceExitStep() override { m_log->push_back("exit step"); }
  void SwitchToEndCamera(const char* camera) override { m_log->push_back(std::string("camera ") + camera); }
  void ResumeGameSound() override { m_log->push_back("sound"); }
  void OnRaceHook() override { m_log->push_back("race hook"); }
  // The race controller tells its observers of the race's events.
  void Fire(int kind) { Notify(kind, 0); }

 private:
  Log* m_log;
};

// Holding race resources, as after a race's load.
struct FakeResources : flowtest::FakeResources {
  // The flag is set after the base constructor has run, so it overrides whatever value the base
  // gave it.
  explicit FakeResources(Log* log) : flowtest::FakeResources(log) { holds = true; }
};

// The members are declared in order of dependence: the log first, then the resources and the race
// that write to it. Destruction runs in reverse, and the module has already been taken out of the
// race by the destructor's body.
class RaceStatesTest : public ::testing::Test {
 protected:
  RaceStatesTest() { m_race.AddModule(&m_resources); }
  ~RaceStatesTest() override { m_race.RemoveModule(&m_resources); }
  // Runs updates until the state raised a label or the limit; answers the updates run.
  template <class S>
  int RunUntilLabel(S& state, int limit) {
    // Callers clear the labels beforehand, since a label left from an earlier step would end the
    // loop after one update and answer 1. The count starts at 1, and -1 means that the limit
    // passed with no label.
    for (int i = 1; i <= limit; ++i) {
      state.Tick();
      if (!m_machine.labels.empty()) return i;
    }
    return -1;
  }
  Log m_log;
  FakeResources m_resources{&m_log};
  StepRace m_race{&m_log};
  LabelRecorder m_machine;
};

// The load is split by the resources callback: the three loading steps and the request come before
// it, creation and finalising after it.
TEST_F(RaceStatesTest, RaceInitPhaseRunsTheWholeLoadFromStepZero) {
  RaceInitPhase state(&m_machine, "Load", &m_race);
  state.Enter();
  // Eight updates are enough to reach the load request. The state then stays there however many
  // remain, because only the callback lets it go on.
  for (int i = 0; i < 8; ++i) state.Tick();
  ASSERT_NE(m_resources.pending, nullptr) << m_log.size();
  EXPECT_TRUE(m_machine.labels.empty()) << "waits for the load";
  // The argument is the load's result: 0 lets the phase continue, while the failure test below
  // passes 3.
  m_resources.pending->OnResourcesDone(0);
  EXPECT_GT(RunUntilLabel(state, 10), 0);
  EXPECT_EQ(m_machine.labels, Log{"INIT_PHASE_1"});
  EXPECT_EQ(m_log, (Log{"loading start", "loading 1", "loading 2", "load", "create", "finalise"}));
}

// Both settings of the video wait are tried, because with it the phase ends earlier after a good
// load, and the failure must be noticed on that path too.
TEST_F(RaceStatesTest, AFailedRaceLoadPostsLoadFailedOnceAndBuildsNothing) {
  for (const bool waitVideo : {false, true}) {
    SCOPED_TRACE(waitVideo);
    m_log.clear();
    m_machine.labels.clear();
    // The fixture serves both passes. A pointer left from the first could satisfy the assertion
    // below without the second pass having asked for a load.
    m_resources.pending = nullptr;
    RaceInitPhase state(&m_machine, "Load", &m_race);
    state.SetWaitVideo(waitVideo);
    state.Enter();
    for (int i = 0; i < 8; ++i) state.Tick();
    ASSERT_NE(m_resources.pending, nullptr);
    m_resources.pending->OnResourcesDone(3);
    // The extra updates give a repeated label the chance to appear, so the comparison shows that
    // the failure is reported once and not on every update.
    for (int i = 0; i < 10; ++i) state.Tick();
    EXPECT_EQ(m_machine.labels, Log{"LOAD_FAILED"});
    EXPECT_EQ(state.GetStep(), RaceInitPhase::kStepFailed);
    // The load's result is kept as it came: 3 goes in through the callback and 3 is read back.
    EXPECT_EQ(state.GetFailure(), 3);
    EXPECT_FALSE(state.IsLoaded());
    EXPECT_EQ(m_log, (Log{"loading start", "loading 1", "loading 2", "load"})) << "no build after a failed load";
    // A new entry starts afresh.
    m_machine.labels.clear();
    // Entering again without a Leave in between is enough to clear both the failure and the step.
    state.Enter();
    EXPECT_EQ(state.GetFailure(), 0);
    EXPECT_EQ(state.GetStep(), 0);
  }
}

// A race built without ground cannot be ridden: once its build is done the load is given up, before
// the race is finalised.
TEST_F(RaceStatesTest, ARaceBuiltWithoutGroundPostsLoadFailedInsteadOfBeingFinalised) {
  // The error is set apart from the load's result, which is 0 further down. The failure therefore
  // comes from the check made after creation, which is why "create" is in the log and "finalise"
  // is not.
  m_resources.loadError = "the ground file \"Track.adj\" cannot be read: its triangle count is 0";
  RaceInitPhase state(&m_machine, "Load", &m_race);
  state.Enter();
  for (int i = 0; i < 8; ++i) state.Tick();
  ASSERT_NE(m_resources.pending, nullptr);
  m_resources.pending->OnResourcesDone(0);
  EXPECT_GT(RunUntilLabel(state, 10), 0);
  EXPECT_EQ(m_machine.labels, Log{"LOAD_FAILED"});
  EXPECT_EQ(state.GetStep(), RaceInitPhase::kStepFailed);
  EXPECT_EQ(m_log, (Log{"loading start", "loading 1", "loading 2", "load", "create"})) << "built, never finalised";
}

// The load is shared between two states. The first stops once the resources are loaded, and the
// second, started at phase 4, creates the race and finalises it.
TEST_F(RaceStatesTest, RaceInitPhaseWithWaitVideoLeavesAfterTheLoadAndStartPhaseFourFinishes) {
  RaceInitPhase first(&m_machine, "Load", &m_race);
  first.SetWaitVideo(true);
  first.Enter();
  for (int i = 0; i < 8; ++i) first.Tick();
  ASSERT_NE(m_resources.pending, nullptr);
  m_resources.pending->OnResourcesDone(0);
  // The callback alone marks the load as done; no update has run since. The next update raises the
  // label.
  EXPECT_TRUE(first.IsLoaded());
  EXPECT_EQ(RunUntilLabel(first, 1), 1);
  EXPECT_EQ(first.GetStep(), 3) << "the resources are created by the next phase";

  // The first phase's label has to go, or RunUntilLabel would take it for one raised by the
  // second.
  m_machine.labels.clear();
  m_log.clear();
  // With the resources not ready, the second phase can ask for creation but cannot get past it.
  m_resources.ready = false;
  RaceInitPhase second(&m_machine, "Finish", &m_race);
  second.SetStartPhase(4);
  second.Enter();
  EXPECT_EQ(RunUntilLabel(second, 4), -1) << "waits for the race construction";
  m_resources.ready = true;
  EXPECT_GT(RunUntilLabel(second, 4), 0);
  // "create" is there once although the state waited through four updates, so the request is made
  // a single time and only its completion is polled.
  EXPECT_EQ(m_log, (Log{"create", "finalise"})) << "no load, no loading steps";
}

// A null controller is a valid setup: the phases skip their work and still raise the label that
// lets the flow move on.
TEST_F(RaceStatesTest, WithoutARaceControllerTheLoadAndUnloadPhasesOnlySendTheirLabels) {
  RaceInitPhase load(&m_machine, "Load", nullptr);
  load.Enter();
  load.Tick();
  RaceExitPhase unload(&m_machine, "Unload", nullptr);
  unload.Enter();
  // The exit phase gets two updates because its first one only completes the entry.
  unload.Tick();
  unload.Tick();
  EXPECT_EQ(m_machine.labels, (Log{"INIT_PHASE_1", "PROCEED"}));
  EXPECT_TRUE(m_log.empty());
}

// The updates are counted one by one because the exit phase does a single step in each. Adding or
// merging a step shifts every check below.
TEST_F(RaceStatesTest, RaceExitPhaseStartsOnItsSecondUpdateAndWaitsTwoUpdatesAfterTearDown) {
  RaceExitPhase state(&m_machine, "Unload", &m_race);
  state.Enter();
  state.Tick();  // entering
  state.Tick();  // step 0 only advances
  EXPECT_EQ(state.GetStep(), 1);
  EXPECT_TRUE(m_log.empty());
  state.Tick();  // 1 pause
  state.Tick();  // 2 world
  state.Tick();  // 3 exit step
  EXPECT_EQ(m_log, Log{"exit step"});
  state.Tick();  // 4 idle
  state.Tick();  // 5 unload asked
  ASSERT_NE(m_resources.pending, nullptr);
  state.Tick();  // 6 waits
  state.Tick();
  // Two updates have run in step 6 without moving it; only the unload's callback opens the way to
  // step 7.
  EXPECT_EQ(state.GetStep(), 6);
  m_resources.pending->OnResourcesDone(0);
  state.Tick();  // 6 -> 7
  state.Tick();  // 7 tear-down, countdown 2
  // The tear-down uses the same three hooks as the load, which is why the loading entries follow
  // "unload" in the final log.
  EXPECT_EQ(m_log.back(), "loading start");
  state.Tick();
  state.Tick();
  // Step 7 sets the countdown to 2, and the two updates above use it up without leaving step 8.
  // The remaining hooks and the label come within the next three.
  EXPECT_EQ(state.GetStep(), 8) << "two updates of countdown";
  state.Tick();
  state.Tick();
  state.Tick();
  EXPECT_EQ(m_machine.labels, Log{"PROCEED"});
  EXPECT_EQ(m_log, (Log{"exit step", "unload", "loading start", "loading 1", "loading 2"}));
}

// The loading manager holds either loading state's steps while one of its wait flags is up: its
// notification 1 clears the first, 2 the second; other senders and kinds change nothing, and every
// entry starts with both clear.
TEST_F(RaceStatesTest, TheLoadingStatesWaitWhileTheLoadingManagerHoldsTheirFlags) {
  // The manager is a shared instance, so the waits are cleared by a notification sent through it
  // and not by a call on the state.
  CZL_LoadingManager* manager = CZL_LoadingManager::GetInstance();
  ASSERT_NE(manager, nullptr);
  RaceInitPhase load(&m_machine, "Load", &m_race);
  load.Enter();
  ASSERT_TRUE(load.GetLoadingWaits().IsAttached());
  load.GetLoadingWaits().Hold(true, true);
  for (int i = 0; i < 4; ++i) load.Tick();
  // The front of the log is read only when the expectation fails, that is, when the log has an
  // entry.
  EXPECT_TRUE(m_log.empty()) << m_log.front();
  manager->Notify(1, 0);
  // Code 2 would clear the second flag if it came from the manager. Sent with the race as sender,
  // it has to be ignored, which the next four updates confirm.
  load.GetLoadingWaits().OnNotify(&m_race, 2, 0);  // not the manager
  manager->Notify(3, 0);
  for (int i = 0; i < 4; ++i) load.Tick();
  EXPECT_TRUE(m_log.empty()) << "the second flag still holds it";
  manager->Notify(2, 0);
  // A single update is enough here, because the entry was already completed during the held ones.
  load.Tick();
  EXPECT_EQ(m_log, Log{"loading start"});
  // Left and entered again: detached on the way out, both flags clear on the way in.
  load.GetLoadingWaits().Hold(true, false);
  // OnExit is what detaches the waits from the manager; this is checked before Leave is called.
  load.OnExit();
  EXPECT_FALSE(load.GetLoadingWaits().IsAttached());
  load.Leave();
  load.Enter();
  EXPECT_FALSE(load.GetLoadingWaits().IsWaiting());

  m_log.clear();
  RaceExitPhase unload(&m_machine, "Unload", &m_race);
  unload.Enter();
  unload.GetLoadingWaits().Hold(false, true);
  // One update completes the entry and the other seven are held, so the step is still 0.
  for (int i = 0; i < 8; ++i) unload.Tick();
  EXPECT_EQ(unload.GetStep(), 0);
  EXPECT_TRUE(m_log.empty());
  manager->Notify(2, 0);
  // Five updates run steps 0 to 4. The exit step is number 3, and the unload is not asked for
  // before step 5, so the log holds a single entry.
  for (int i = 0; i < 5; ++i) unload.Tick();
  EXPECT_EQ(m_log, Log{"exit step"});
  unload.OnExit();
  EXPECT_FALSE(unload.GetLoadingWaits().IsAttached());
}

// The time source is a plain function pointer and cannot carry state, so the test's time lives at
// namespace scope. It counts in microseconds: a scene of 2000 milliseconds lasts 2000000 here.
KIV::int64 g_now = 0;
KIV::int64 FakeClock() { return g_now; }

// A game state as its script makes it: with or without the pause transition.
class ScriptedGameState : public GameState {
 public:
  // The transition has to be in the state's own records, since those are what LeadsTo looks
  // through. Without it the state must not act on a pause request.
  ScriptedGameState(IFSMTransitionHandler* machine, CMacroController* controller, bool pauseTransition)
      : GameState(machine, "Game", controller) {
    if (!pauseTransition) return;
    TransitionRecord record;
    record.label.Assign("GOTO_PAUSE");
    record.target.Assign("Pause");
    AddTransitionRecord(record);
  }
};

TEST_F(RaceStatesTest, GameStatePausesOnTheRacePauseRequestOnlyWhenItsScriptLeadsToAPause) {
  // No other race controller may exist beforehand, or a request made on the local one might not be
  // what the state listens to.
  ASSERT_EQ(RaceController::GetInstance(), nullptr);
  RaceController controller;
  for (const bool scripted : {true, false}) {
    SCOPED_TRACE(scripted);
    m_machine.labels.clear();
    ScriptedGameState state(&m_machine, &m_race, scripted);
    state.Enter();
    state.Tick();
    EXPECT_EQ(state.LeadsTo("GOTO_PAUSE"), scripted);
    controller.RequestPause(0);
    // The same request is made in both passes. Only the one with the transition record turns it
    // into a label.
    EXPECT_EQ(m_machine.labels, scripted ? Log{"GOTO_PAUSE"} : Log{}) << "a pause with nowhere to go would freeze the race";
    // The pause is lifted here so that the next pass begins with the game running.
    ResumeGame(true);
    state.OnExit();
    state.Leave();
    // Left, the state hears no more of the race controller.
    m_machine.labels.clear();
    controller.RequestPause(0);
    EXPECT_TRUE(m_machine.labels.empty());
  }
}

// The race's events drive this state: the freeze raises a label and switches the camera, and the
// start of the end scene begins a timed wait that ends with "FINISHED".
TEST_F(RaceStatesTest, GameStateFreezesOnTheEndCameraAndFinishesAfterTheEndScene) {
  // The loop holds only EXPECT checks, which do not return on failure, so the reset of the time
  // source after it is reached in either case.
  SetFixedTimeSource(&FakeClock);
  for (int length : {0, 2000}) {
    SCOPED_TRACE(length);
    m_machine.labels.clear();
    m_log.clear();
    GameState state(&m_machine, "Game", &m_race);
    state.SetEndSceneLengthMillis(length);
    state.Enter();
    state.Tick();
    m_race.Fire(GameState::kEventFreeze);
    EXPECT_EQ(m_machine.labels, Log{"FREEZE"});
    EXPECT_EQ(m_log, Log{"camera CelebrationCamera"});
    g_now = 1000;
    // The scene's length is measured from the time at which this event arrives, here 1000.
    m_race.Fire(GameState::kEventEndSceneStart);
    EXPECT_TRUE(state.IsEndSceneRunning());
    if (length > 0) {
      // One microsecond short of the end: 2000999 - 1000 = 1999999, less than 2000000, so no label
      // is added. At 2001000 the full length has passed and the next update finishes.
      g_now = 1000 + 1999999;
      state.Tick();
      EXPECT_EQ(m_machine.labels.size(), 1u);
      g_now = 1000 + 2000000;
    }
    state.Tick();
    EXPECT_EQ(m_machine.labels, (Log{"FREEZE", "FINISHED"})) << "the first update once the scene has lasted";
    EXPECT_EQ(m_log.back(), "sound");
    // A further update after the end must not raise "FINISHED" again, although the time condition
    // still holds.
    state.Tick();
    EXPECT_EQ(m_machine.labels.size(), 2u) << "once";
  }
  SetFixedTimeSource(nullptr);
}

TEST_F(RaceStatesTest, TheSimpleRaceStatesSendTheirLabels) {
  PrepareRaceState prepare(&m_machine, "Prepare", &m_race);
  StartRaceState start(&m_machine, "Start", &m_race);
  // The restart state gets no controller and raises its label all the same.
  RestartStageState restart(&m_machine, "Restart", nullptr);
  QuickRestartState quick(&m_machine, "Quick", &m_race);
  prepare.Enter();
  start.Enter();
  restart.Enter();
  quick.Enter();
  // Four states were entered but only three labels came, all during Enter.
  EXPECT_EQ(m_machine.labels, (Log{"PROCEED", "START_RACE", "PROCEED"})) << "the quick restart waits for its update";
  quick.Tick();
  EXPECT_EQ(m_machine.labels.back(), "PROCEED");

  m_machine.labels.clear();
  WaitBeforeRace wait(&m_machine, "Wait", &m_race);
  wait.Enter();
  wait.Tick();
  wait.Tick();
  // The second update adds nothing, so the start is asked for once.
  EXPECT_EQ(m_machine.labels, Log{"START_RACE"}) << "no task: it starts at once";
}

// The package has a fixed order of use: declare the slots, allocate, write, and later read. The
// test also calls these out of order to show what each one tolerates.
TEST_F(RaceStatesTest, RaceExitPhaseCarriesItsTaskIdentifierThroughTheDataPackage) {
  RaceExitPhase leaving(&m_machine, "Unload", &m_race);
  leaving.SetTaskId(0x80000007u);  // above the signed range: the 32 bits travel unchanged
  DynamicMetadataClass package("InformationsPackage");
  leaving.WritePackageValues(nullptr, &package);  // nothing declared yet: nothing written, no fault

  leaving.DeclarePackageValues(nullptr, &package);
  // Declaring twice must not add a second slot.
  leaving.DeclarePackageValues(nullptr, &package);
  ASSERT_EQ(package.GetPropertyCount(), 1) << "declared once, so an allocated package stays big enough";
  ASSERT_NE(package.FindProperty("RaceExitPhase_TaskID"), nullptr);
  ASSERT_TRUE(package.Allocate());
  leaving.WritePackageValues(nullptr, &package);

  RaceExitPhase back(&m_machine, "Unload", &m_race);
  // The task name gives the second state an identifier of its own before the read, so the check
  // shows that the value from the package replaces it.
  back.SetTask(KIV::TString<char>("Elsewhere"));
  back.ReadPackageValues(&package);
  EXPECT_EQ(back.GetTaskId(), 0x80000007u) << "the package's own slot wins over the task query";

  RaceExitPhase fresh(&m_machine, "Unload", &m_race);
  fresh.SetTaskId(5);
  DynamicMetadataClass other("Other");
  // This package never had the slot declared, and the next call passes no package at all. Both
  // must leave the 5 in place.
  fresh.ReadPackageValues(&other);
  fresh.ReadPackageValues(nullptr);
  EXPECT_EQ(fresh.GetTaskId(), 5u) << "a package without the slot leaves the identifier";
}

// The current offline race with one local human rider (vehicle index 3), and what the race tells.
class OneRiderRace : public CRace {
 public:
  OneRiderRace() {
    m_rider.Vehicle = &m_vehicle;
    m_rider.Index = 3;
    m_LocalHumans.PushBack(&m_rider);
    MakeCurrent();
    AddObserver(&m_listener);
  }
  // The members of this class are destroyed before the base destructor runs. The base must
  // therefore no longer hold pointers to the listener or the rider, so both are withdrawn here.
  ~OneRiderRace() override {
    RemoveObserver(&m_listener);
    m_LocalHumans.Clear();
  }
  const Log& Told() const { return m_listener.told; }

 private:
  // Joins the code and its argument in one string: code 240 for vehicle index 3 becomes "240:3".
  struct Listener : IObject {
    void OnNotify(IObject*, int code, int argument) override {
      told.push_back(std::to_string(code) + ":" + std::to_string(argument));
    }
    Log told;
  };
  CZL_BaseVehicle m_vehicle;
  CAbsVehicleData m_rider;
  Listener m_listener;
};

TEST_F(RaceStatesTest, AQuickRestartPutsThePlayersRiderBackOnEntryOnly) {
  OneRiderRace race;
  QuickRestartState quick(&m_machine, "Quick", &m_race);
  quick.Enter();
  // The 3 is the rider's vehicle index, not its place in the list of local humans, which is 0.
  EXPECT_EQ(race.Told(), Log{"240:3"}) << "the first local human's rider waits for its respawn";
  EXPECT_TRUE(m_machine.labels.empty());
  quick.Tick();
  quick.Tick();
  // The reset belongs to Enter, so the count stays at 1 through both updates.
  EXPECT_EQ(race.Told().size(), 1u) << "the updates only proceed";
  EXPECT_EQ(m_machine.labels.front(), "PROCEED");
}

TEST(QuickRestartWithoutRace, ProceedsWithNothingToReset) {
  // The test depends on no earlier test having left a race current.
  ASSERT_EQ(GetCurrentRace(), nullptr);
  LabelRecorder machine;
  QuickRestartState quick(&machine, "Quick", nullptr);
  quick.Enter();
  quick.Tick();
  EXPECT_EQ(machine.labels, Log{"PROCEED"});
}

// The screen that waits for the pending resource work: three updates, the race controller's hook,
// three more, then "PROCEED" once; each entry starts over.
TEST_F(RaceStatesTest, WaitPendingWorksRunsTheRaceHookThenProceedsOncePerEntry) {
  WaitPendingWorks wait(&m_machine, "Wait", &m_race);
  for (int entry = 0; entry < 2; ++entry) {
    SCOPED_TRACE(entry);
    m_log.clear();
    m_machine.labels.clear();
    wait.Enter();
    int updates = 0;
    // The limit of 20 keeps a state that raises no label from looping forever; the label check
    // below then fails instead.
    for (int i = 0; i < 20 && m_machine.labels.empty(); ++i) {
      // The phase is read before the update, so the update that completes the entry is not
      // counted. That leaves three before the hook and three after it, 6 in all.
      if (wait.GetPhase() == State::kPhaseActive) ++updates;
      wait.Tick();
    }
    EXPECT_EQ(m_log, Log{"race hook"});
    EXPECT_EQ(m_machine.labels, Log{"PROCEED"});
    EXPECT_EQ(updates, 6);
    for (int i = 0; i < 5; ++i) wait.Tick();
    EXPECT_EQ(m_machine.labels, Log{"PROCEED"}) << "nothing more while it stays";
    wait.Leave();
    // Leaving is also spread over updates. The state has to reach its done phase before the next
    // pass enters it again.
    for (int i = 0; i < 5 && wait.GetPhase() != State::kPhaseDone; ++i) wait.Tick();
    ASSERT_EQ(wait.GetPhase(), State::kPhaseDone);
  }
}

// The values are chosen to differ from a default record, so a field that is not copied shows up.
TEST_F(RaceStatesTest, FillCustomRiderCopiesTheProfilesRiderIntoTheFirstRiderRecord) {
  GameData::MyZEProfileData data;
  data.CustomPilot.SetRaceNumber(27);
  data.CustomPilot.SetNickName(u"Ace");
  data.CustomPilot.SetFont(CObjectId("FONT_B"));
  data.CustomPilot.SetHelmetId(CObjectId("HELMET_3"));
  MyZEProfileModule profile(&data);
  ASSERT_TRUE(m_race.AddModule(&profile));
  // Both lookups go through the interface's identifier. If either failed, the state would have
  // nothing to copy from or to, and the checks below would fail without showing why.
  ASSERT_EQ(m_race.FindModule(IMyZEProfile::s_ClassID), &profile);
  ASSERT_EQ(m_race.FindModule(IResources3dModule::s_ClassID), &m_resources);
  for (const bool empty : {true, false}) {
    SCOPED_TRACE(empty);
    m_machine.labels.clear();
    MenuSelectionData& riders = m_resources.GetMenuRiders();
    riders.RiderData.Clear();
    // Two equal official riders are put in, so that overwriting the first can be told from
    // overwriting all of them.
    if (!empty) {
      OfficialPilotMetadata official;
      official.RiderId = CObjectId("PIL_OFFICIAL");
      riders.RiderData.PushBack(official);
      riders.RiderData.PushBack(official);
    }
    FillCustomRiderState fill(&m_machine, "Fill", &m_race);
    fill.Enter();
    fill.Tick();
    ASSERT_EQ(riders.RiderData.Count(), empty ? 1 : 2) << "a record is made only when there is none";
    const OfficialPilotMetadata& rider = riders.RiderData[0];
    EXPECT_TRUE(rider.IsCustom);
    EXPECT_EQ(rider.RiderId, CObjectId("CUSTOM_PILOT"));
    EXPECT_EQ(rider.Number, 27);
    EXPECT_EQ(std::u16string(rider.Nickname.c_str()), u"Ace");
    EXPECT_EQ(rider.Font, CObjectId("FONT_B"));
    EXPECT_EQ(rider.HelmetId, CObjectId("HELMET_3"));
    if (!empty) {
      EXPECT_EQ(riders.RiderData[1].RiderId, CObjectId("PIL_OFFICIAL")) << "the other riders stay";
    }
    EXPECT_EQ(m_machine.labels, Log{"PROCEED"});
  }
  // The profile is a local and the race outlives it, so it has to be taken out. This also sets up
  // the case without a profile below.
  m_race.RemoveModule(&profile);

  // Without the profile the records stay as they are, and the state still proceeds.
  m_machine.labels.clear();
  m_resources.GetMenuRiders().RiderData.Clear();
  FillCustomRiderState alone(&m_machine, "Fill", &m_race);
  alone.Enter();
  alone.Tick();
  EXPECT_TRUE(m_resources.GetMenuRiders().RiderData.IsEmpty());
  EXPECT_EQ(m_machine.labels, Log{"PROCEED"});
}

// ---- the online race states and the championship check

// The race controller's preparation and start, in order.
class StartingRace : public StepRace {
 public:
  // The base's log pointer is private, so this class keeps its own copy; both point to the same
  // log and the entries stay in one order.
  explicit StartingRace(Log* log) : StepRace(log), m_log(log) {}
  void PrepareRace() override { m_log->push_back("prepare"); }
  void StartRace() override { m_log->push_back("start"); }

 private:
  Log* m_log;
};

// Both steps run inside Enter, since no update is made before the log is compared.
TEST(OnlinePrepareRace, PreparesThenStartsTheRaceBeforeProceeding) {
  Log log;
  LabelRecorder machine;
  StartingRace race(&log);
  OL_PrepareRaceState online(&machine, "Prepare", &race);
  online.Enter();
  EXPECT_EQ(log, (Log{"prepare", "start"}));
  EXPECT_EQ(machine.labels, Log{"PROCEED"});
  // The online state's class identifier descends from the offline one, so code that asks for the
  // offline state accepts the online one too.
  EXPECT_TRUE(online.GetClassID().IsA(PrepareRaceState::s_ClassID));

  // The offline form never starts the race itself; without a race controller both only proceed.
  log.clear();
  machine.labels.clear();
  PrepareRaceState offline(&machine, "Prepare", &race);
  OL_PrepareRaceState bare(&machine, "Prepare", nullptr);
  offline.Enter();
  bare.Enter();
  // One entry for two states: "prepare" comes from the offline one, and the state without a
  // controller adds nothing.
  EXPECT_EQ(log, Log{"prepare"});
  EXPECT_EQ(machine.labels, (Log{"PROCEED", "PROCEED"}));
}

class ChampionshipMode : public GameModeMacroController {
 public:
  ChampionshipMode() : GameModeMacroController(nullptr) {}
  // The verdict is whatever the test has set, including values outside the known ones.
  int CheckChampionshipWon() override { return outcome; }
  int outcome = 0;
};

// The career's standings leader as its queries module answers it (the season module, unbound,
// answers no category).
class CareerStandings : public CareerDynamicQueriesModule {
 public:
  // Only the exact question is answered: no category, first place, event -1. Other arguments give
  // an empty identifier, which is not the custom rider, so a wrongly asked question leaves the
  // event unfired.
  CObjectId GetChampionshipRiderAt(const CObjectId& category, int index, KIV::int32 event) override {
    return category.IsEmpty() && index == 0 && event == -1 ? leader : CObjectId();
  }
  CObjectId leader;
};

// Counts the career event by subscribing as a real listener would. A new one is made for each
// case, so every count starts at 0.
class ChampWonListener {
 public:
  ChampWonListener() {
    m_handler.Subscribe(CheckChampMathematicallyWonState::kChampWonEvent);
    m_handler.Bind(this, &ChampWonListener::OnWon);
  }
  void OnWon() { ++fired; }
  int fired = 0;

 private:
  RegistryMethodHandler<ChampWonListener, void> m_handler;
};

// The event needs two things together: outcome 1 and the custom rider in the lead. Outcome 2 has
// its own label and no event, and the remaining values, such as 0, 7 and -1, all count as not won.
TEST(CheckChampMathematicallyWon, PostsTheGameModesVerdictAndTellsTheCareerOfACustomChampion) {
  const struct {
    int outcome;
    bool customLeads;
    const char* label;
    int events;
  } cases[] = {
      {1, true, "CHAMP_WON", 1},           {1, false, "CHAMP_WON", 0}, {2, true, "CHAMP_ALREADY_WON", 0},
      {0, true, "CHAMP_NOT_WON", 0},       {7, true, "CHAMP_NOT_WON", 0}, {-1, false, "CHAMP_NOT_WON", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.outcome);
    ChampWonListener listener;
    ChampionshipMode mode;
    mode.outcome = c.outcome;
    CareerStandings standings;
    CareerSeasonInfoModule season;
    standings.leader = CObjectId(c.customLeads ? "CUSTOM_PILOT" : "PIL_01");
    mode.AddModule(&standings);
    mode.AddModule(&season);
    LabelRecorder machine;
    CheckChampMathematicallyWonState state(&machine, "Check", &mode);
    state.Enter();
    // The extra update would bring out a second label if the check ran again after the entry.
    state.Tick();
    EXPECT_EQ(machine.labels, Log{c.label}) << "once, on entry";
    EXPECT_EQ(listener.fired, c.events);
  }
}

TEST(CheckChampMathematicallyWon, OutsideAGameModeOrWithoutCareerTheChampionshipIsNotWon) {
  ChampWonListener listener;
  Log log;
  StepRace race(&log);
  LabelRecorder machine;
  // This controller exists but is not a game mode, so it has no championship to ask about and is
  // handled like a missing one.
  CheckChampMathematicallyWonState inRace(&machine, "Check", &race);
  CheckChampMathematicallyWonState bare(&machine, "Check", nullptr);
  inRace.Enter();
  bare.Enter();
  EXPECT_EQ(machine.labels, (Log{"CHAMP_NOT_WON", "CHAMP_NOT_WON"}));

  // Won, but no career to ask (or only half of one): the label without the career's event.
  machine.labels.clear();
  ChampionshipMode mode;
  mode.outcome = 1;
  CheckChampMathematicallyWonState won(&machine, "Check", &mode);
  won.Enter();
  CareerStandings standings;
  standings.leader = CObjectId("CUSTOM_PILOT");
  mode.AddModule(&standings);
  // Now the standings are there and the custom rider leads, but the season module is still
  // missing. The event stays unfired, so both modules are needed.
  won.Enter();
  EXPECT_EQ(machine.labels, (Log{"CHAMP_WON", "CHAMP_WON"}));
  EXPECT_EQ(listener.fired, 0);
}

// Between sessions the flow asks for a repair only when the local player's own bike carries damage:
// a computer rider's or a remote player's damage, or none at all, goes on.
class CheckBikeDamageTest : public elementtest::ElementRaceTest {
 protected:
  // Each bike's damage model with one frame part and one collision part at the damage given.
  void Damage(int v, float frame, float collision) {
    // Each call adds another pair of parts to the model, so it is used once per bike and later
    // changes go to the existing parts.
    DamageComponent& model = m_damage[v];
    for (auto [parts, value] : {std::pair{&model.FrameParts, frame}, std::pair{&model.CollisionParts, collision}}) {
      DamageablePart* part = MemNew<DamageablePart>(&model, u"PART", u"AREA", 0.0f);
      part->SetDamage(value);
      parts->PushBack(part);
    }
    V(v).SetDamageComponent(&model);
  }
  // The damage models belong to this fixture and not to the vehicles, so they are detached before
  // the base tears the race down. The guard covers a test that made no race or fewer than three
  // vehicles.
  void TearDown() override {
    for (int v = 0; v < 3; ++v) {
      if (m_race != nullptr && v < m_race->GetVehicleManager()->GetVehicleCount()) V(v).SetDamageComponent(nullptr);
    }
    elementtest::ElementRaceTest::TearDown();
  }
  std::string Check() {
    LabelRecorder machine;
    CheckBikeDamageState state(&machine, "CheckBike", nullptr);
    state.Enter();
    // Anything other than exactly one label comes back as a count, for example "labels: 0", which
    // cannot match an expected label and tells how the check failed.
    return machine.labels.size() == 1 ? machine.labels[0] : "labels: " + std::to_string(machine.labels.size());
  }
  DamageComponent m_damage[3];
};

TEST_F(CheckBikeDamageTest, OnlyTheLocalPlayersDamagedBikeAsksForARepair) {
  EXPECT_EQ(Check(), "PROCEED") << "no race";
  // Three bikes in index order: 0 is the computer's, 1 a human marked as remote, 2 the local
  // player's. Being human is therefore not enough to count as the local player.
  Make({{elementtest::kAI, 0}, {CVehicleCfg::kFlagHuman | CVehicleCfg::kFlagRemote, 1}, {elementtest::kHuman, 2}});
  EXPECT_EQ(Check(), "PROCEED") << "the player's bike has no damage model";
  Damage(0, 0.8f, 0.8f);
  Damage(1, 0.8f, 0.8f);
  Damage(2, 0.0f, 0.0f);
  EXPECT_EQ(Check(), "PROCEED") << "only the computer's and the remote player's bikes are damaged";
  // Either kind of damage is enough by itself, and a frame damage as small as 0.01 already asks
  // for the repair.
  const struct {
    float frame;
    float collision;
    const char* label;
  } cases[] = {{0.01f, 0.0f, "BIKE_REPAIR"}, {0.0f, 0.2f, "BIKE_REPAIR"}, {1.0f, 1.0f, "BIKE_REPAIR"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.frame + c.collision);
    // The existing parts are changed in place, since another call to Damage would append new ones
    // beside them.
    m_damage[2].FrameParts[0]->SetDamage(c.frame);
    m_damage[2].CollisionParts[0]->SetDamage(c.collision);
    EXPECT_EQ(Check(), c.label);
  }
}

// The parc ferme's data: the bike damage kept after the session, put back for the podium with the
// weekend's first three riders named in the 3D resources' list.
class RecordingBikeDamage : public IBikeDamageModule {
 public:
  static const ClassID s_ClassID;
  explicit RecordingBikeDamage(Log* log) : m_log(log) {}
  const ClassID& GetClassID() const override { return s_ClassID; }
  void StoreDamage() override { m_log->push_back("store"); }
  void RestoreDamage() override { m_log->push_back("restore"); }
  void ClearDamage() override { m_log->push_back("clear"); }

 private:
  Log* m_log;
};

// Answers a result for the weekend only, and none when no riders are set. Participants are added
// in the order of the list, so its first three are the podium.
class WeekendStandings : public IResultsModule {
 public:
  static const ClassID s_ClassID;
  const ClassID& GetClassID() const override { return s_ClassID; }
  bool IsEventRunningOrCompleted(const ClassID&) override { return true; }
  bool IsEventCompleted(const ClassID&) override { return true; }
  bool GetEventResult(const ClassID& eventId, GameData::EventResult* out) override {
    if (eventId.GetId() != GameData::ContainerClass::WeekendContainer.GetId() || riders.empty()) return false;
    for (const char* rider : riders) out->AddParticipant(ParticipantId(CObjectId(rider)));
    return true;
  }
  bool GetSessionResult(const ClassID&, GameData::EventResult*, int) override { return false; }
  bool GenerateEventResults(const ClassID&, GameData::EventResult*, int) override { return false; }
  int GetCurrentEventIndex(const ClassID&) override { return 0; }
  int GetSessionState(const ClassID&) override { return 0; }
  int GetEventValue(const ClassID&) override { return 0; }
  void SetEventContainer(GameData::EventContainer*) override {}
  std::vector<const char*> riders;
};

// Knows no participant at all, so the riders' names on the podium have to come from the results.
class NoParticipants : public IParticipantsModule {
 public:
  static const ClassID s_ClassID;
  const ClassID& GetClassID() const override { return s_ClassID; }
  void SetParticipantsList(GameData::ParticipantsList*) override {}
  GameData::Participant* GetParticipant(int) override { return nullptr; }
  GameData::Participant* FindParticipant(const ParticipantId&) override { return nullptr; }
  int GetParticipantCount() override { return 0; }
  CObjectId GetRiderId(const ParticipantId&) override { return CObjectId(); }
  bool IsHuman(const ParticipantId&) override { return false; }
  bool IsLocal(const ParticipantId&) override { return false; }
  bool IsRemote(const ParticipantId&) override { return false; }
};

// Each identifier has the interface's as its parent, which ties the test's module to the interface
// that the state asks for.
const ClassID RecordingBikeDamage::s_ClassID("RaceStatesTestBikeDamage", &IBikeDamageModule::s_ClassID);
const ClassID WeekendStandings::s_ClassID("RaceStatesTestResults", &IResultsModule::s_ClassID);
const ClassID NoParticipants::s_ClassID("RaceStatesTestParticipants", &IParticipantsModule::s_ClassID);

// Two modes are told apart by their effects: one clears and stores the damage and leaves the list
// alone, the other restores it and names the podium. An unknown mode does neither but still
// proceeds.
TEST_F(RaceStatesTest, TheParcFermeKeepsThePodiumsDamageAndNamesItsRiders) {
  RecordingBikeDamage damage(&m_log);
  WeekendStandings results;
  NoParticipants participants;
  m_race.AddModule(&damage);
  m_race.AddModule(&results);
  m_race.AddModule(&participants);
  const struct {
    const char* mode;  // null: the default
    std::vector<const char*> standings;
    Log calls;
    std::vector<std::string> podium;  // the parc ferme list's participants afterwards
  } cases[] = {
      {"ChacheBikeDirt", {"A", "B", "C", "D"}, {"clear", "store"}, {}},
      {nullptr, {"A", "B", "C", "D"}, {"restore"}, {"A", "B", "C"}},
      {"PrepareCutScene", {"A", "B", "C"}, {"restore"}, {"A", "B", "C"}},
      // Two riders make no podium; no standings at all name nobody.
      {"PrepareCutScene", {"A", "B"}, {"restore"}, {}},
      {"PrepareCutScene", {}, {"restore"}, {}},
      {"ShowRoom", {"A", "B", "C"}, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode != nullptr ? c.mode : "default");
    m_log.clear();
    m_machine.labels.clear();
    // The list lives in the fixture and would otherwise still hold the previous case's riders.
    m_resources.parcFerme.Resize(0);
    results.riders = c.standings;
    ParcFermeExposeDataState state(&m_machine, "ParcFerme", &m_race);
    if (c.mode != nullptr) state.SetMode(CObjectId(c.mode));
    state.Enter();
    EXPECT_EQ(m_machine.labels, Log{"PROCEED"});
    EXPECT_EQ(m_log, c.calls);
    std::vector<std::string> podium;
    // The entries hold identifiers and not text, so each is compared with the four known names. An
    // entry that matches none is passed over, and the order of the list is kept.
    for (const RaceBikeAndRiderParams& entry : m_resources.parcFerme.BikeAndRiderDatas) {
      for (const char* name : {"A", "B", "C", "D"}) {
        if (entry.ParticipantIdHash == CObjectId(name)) podium.push_back(name);
      }
    }
    EXPECT_EQ(podium, c.podium);
  }
  // The modules are locals while the race belongs to the fixture, so they are removed before they
  // go out of scope.
  m_race.RemoveModule(&participants);
  m_race.RemoveModule(&results);
  m_race.RemoveModule(&damage);

  // Without the game mode's modules the flow still goes on.
  m_machine.labels.clear();
  ParcFermeExposeDataState alone(&m_machine, "ParcFerme", nullptr);
  alone.Enter();
  EXPECT_EQ(m_machine.labels, Log{"PROCEED"});
}

// The two end pages of an online race, with or without their layers.
template <class S>
class OnlineGameViewTest : public RaceStatesTest {};
using OnlineGameViews = ::testing::Types<OL_GameViewState, OL_LayeredGameViewState>;
// Every typed test below runs once for each of the two states, so both must behave alike.
TYPED_TEST_SUITE(OnlineGameViewTest, OnlineGameViews);

TYPED_TEST(OnlineGameViewTest, FinishesWhenTheEndSceneStartsAndOnlyWhileEntered) {
  TypeParam state(&this->m_machine, "OnlineEnd", &this->m_race);
  state.Enter();
  state.Tick();
  this->m_race.Fire(GameState::kEventFreeze);
  // Neither the freeze nor event 215 may raise a label; both are sent before the event that does.
  this->m_race.Fire(215);
  EXPECT_TRUE(this->m_machine.labels.empty()) << "only the end scene leaves the page";
  this->m_race.Fire(GameState::kEventEndSceneStart);
  EXPECT_EQ(this->m_machine.labels, Log{"FINISHED"});
  // The log has no camera entry although the freeze was sent, unlike the offline GameState, which
  // switches the camera on it.
  EXPECT_EQ(this->m_log, Log{"sound"});
  state.OnExit();
  state.Leave();
  this->m_machine.labels.clear();
  // The event that finished the page before is sent again, so silence here means that the page
  // stopped listening.
  this->m_race.Fire(GameState::kEventEndSceneStart);
  EXPECT_TRUE(this->m_machine.labels.empty()) << "left, the page hears no more of the race";
}

TYPED_TEST(OnlineGameViewTest, ARaceThatHasAlreadyEndedFinishesOnEntry) {
  // Either of the race's two end flags is enough by itself; each pass sets one of them on a new
  // race.
  for (const int flag : {0, 1}) {
    SCOPED_TRACE(flag);
    this->m_machine.labels.clear();
    this->m_log.clear();
    CRace race;
    // The race has to be current before the state is entered, because Enter reads its end flags.
    // It lasts for one pass only.
    race.MakeCurrent();
    (flag == 0 ? race.EndRace : race.EndRaceInBox) = true;
    TypeParam state(&this->m_machine, "OnlineEnd", &this->m_race);
    state.Enter();
    // No event is fired and no update is run, so the label can only come from Enter.
    EXPECT_EQ(this->m_machine.labels, Log{"FINISHED"});
    EXPECT_EQ(this->m_log, Log{"sound"});
    state.OnExit();
    state.Leave();
  }
  // Both races of the loop must be gone, or an end flag left over from one could finish the page
  // below.
  ASSERT_EQ(GetCurrentRace(), nullptr);
  TypeParam running(&this->m_machine, "OnlineEnd", nullptr);
  this->m_machine.labels.clear();
  running.Enter();
  running.Tick();
  EXPECT_TRUE(this->m_machine.labels.empty()) << "no race, no end";
  running.OnExit();
  running.Leave();
}

}  // namespace race_states_tests
