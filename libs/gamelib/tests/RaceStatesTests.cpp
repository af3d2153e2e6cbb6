// The race states: the start lights and their peers' synchronisation, the race state with its box
// start, the finish and its results notification, and the element that changes the state.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "challenges/PhysicsSimulation.h"
#include "challenges/tests/NoRacePhysics.h"
#include "gamelib/elements/SlowDownRaceElement.h"
#include "sound/game/ZL_SoundManager.h"
#include "gamelib/elements/StateChangeRaceElements.h"
#include "gamelib/elements/states/GateSelectionRaceState.h"
#include "kiv/core/Hash.h"
#include "kiv/meta/Class.h"
#include "gamelib/elements/states/RaceStates.h"
#include "gamelib/elements/states/SemaphoreRaceState.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/tests/RaceTestSupport.h"
#include "gamelib/tests/ScriptedRaceSide.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "net/BitStream.h"
#include "vehicle/VehicleServices.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace race_states_tests {

using racetest::HeldRaceConfigs;
using racetest::RaceRecorder;
using racetest::TestRace;
using Phase = SemaphoreRaceState::SZL_SemaphoreSubState;

constexpr KIV::uint8 kHuman = CVehicleCfg::kFlagHuman;
// A phase of 0.25 s lasts two steps and one of 0.5 s four, which is where the step numbers in the
// expected logs come from.
constexpr float kStep = 0.125f;  // exact in binary: phase ends fall on whole steps

// Leaving out the bounds makes a phase of fixed length, since an upper bound of 0 keeps the
// duration as given.
Phase MakePhase(float duration, float minRandom = 0.0f, float maxRandom = 0.0f) {
  Phase phase;
  phase.Duration = duration;
  phase.MinRandomDuration = minRandom;
  phase.MaxRandomDuration = maxRandom;
  return phase;
}

// The phases the lights announce, each with the step it came in ("P1@2"), and their end ("End@8").
class LightsLog {
 public:
  // Both handlers are bound to this very object, so a log must stay where it was made. It records
  // what is announced from here on, which is why tests create it before the lights are entered or
  // synchronised.
  LightsLog() {
    m_phases.Subscribe("Race/Semaphore/Phases");
    m_phases.Bind(this, &LightsLog::OnPhase);
    m_end.Subscribe("Race/Semaphore/End");
    m_end.Bind(this, &LightsLog::OnEnd);
  }
  void OnPhase(SemaphoreRaceState::SemaphoreEventParams& params) {
    log.push_back("P" + std::to_string(params.m_iSemaphorePhase) + "@" + std::to_string(step));
  }
  void OnEnd() { log.push_back("End@" + std::to_string(step)); }

  std::vector<std::string> log;
  // Written by the test, not counted here. Tests that leave it alone get "@0" on every entry.
  int step = 0;

 private:
  RegistryMethodHandler<LightsLog, SemaphoreRaceState::SemaphoreEventParams> m_phases;
  RegistryMethodHandler<LightsLog, void> m_end;
};

class RaceStateClassesTest : public ::testing::Test {
 protected:
  // The race's configuration is filed under an empty id. Tests add their states and elements to it
  // before they make the race.
  void SetUp() override { m_config = &m_configs.Add(CObjectId()); }
  // The race goes first because it was initialised with a pointer to the settings. The pointer is
  // then cleared so that nothing refers to the deleted record.
  void TearDown() override {
    m_race.reset();
    racetest::DeleteSettings(m_settings);
    m_settings = nullptr;
  }

  template <class StateConfig>
  StateConfig* AddState(const char* name, EOldRaceState old) {
    return HeldRaceConfigs::AddState<StateConfig>(*m_config, name, old);
  }
  // The online lights' configuration derives from the offline one, so both can be returned through
  // the base pointer. They are added under the same name and old state, which lets a test swap one
  // for the other without further changes.
  SemaphoreRaceState::Config* AddLights(const std::vector<Phase>& phases, int initial, int start, bool online = false) {
    SemaphoreRaceState::Config* lights =
        online ? AddState<OLSemaphoreRaceState::Config>("SemaphoreCounting", ERaceState_SemaphoreCounting)
               : AddState<SemaphoreRaceState::Config>("SemaphoreCounting", ERaceState_SemaphoreCounting);
    for (const Phase& p : phases) lights->State.PushBack(p);
    lights->InitialState = initial;
    lights->StartRaceState = start;
    return lights;
  }

  // Settings first, then Init, then Start, with one local human as the default. EXPECT is used
  // because gtest's fatal assertions cannot stand in a function that returns a value. A test that
  // needs other settings before Init has to do these steps itself.
  TestRace& Make(const std::vector<racetest::Rider>& riders = {{kHuman, 0}}) {
    m_settings = racetest::MakeSettings(riders);
    m_race = std::make_unique<TestRace>();
    EXPECT_TRUE(m_race->Init(m_settings, nullptr));
    m_race->Start("TRK", true);
    return *m_race;
  }
  // Advances the state machine alone. The vehicles' simulated time stands still, so a state that
  // waits for it needs PostPhysicsUpdate as well.
  void Step(int n = 1) {
    for (int i = 0; i < n; ++i) {
      RaceElement::StepInfo step;
      step.fDeltaTime = kStep;
      step.pRace = m_race.get();
      m_race->GetRaceFsm()->Update(&step);
    }
  }
  // Null when the race has no lights. They are found even while another state is current.
  SemaphoreRaceState* Lights() { return dynamic_cast<SemaphoreRaceState*>(m_race->GetSemaphoreState()); }
  // An empty id while the race is in no state.
  CObjectId StateName() const {
    const RaceState* state = m_race->GetCurrentRaceState();
    return state != nullptr ? state->GetName() : CObjectId();
  }

  HeldRaceConfigs m_configs;
  RaceConfig* m_config = nullptr;
  CAbsRaceSettings* m_settings = nullptr;
  std::unique_ptr<TestRace> m_race;
};

// ---- the start lights

TEST_F(RaceStateClassesTest, LightsAnnounceEachPhaseInTheStepItBeginsAndEndAtTheStartPhase) {
  // The three counted phases last 2, 4 and 2 steps, so the changes fall on steps 2, 6 and 8. Phase
  // 3 is the start phase, and reaching it ends the lights in that same step, hence "P3@8" together
  // with "End@8".
  AddLights({MakePhase(0.25f), MakePhase(0.5f), MakePhase(0.25f), MakePhase(0.0f)}, 0, 3);
  TestRace& race = Make();
  RaceRecorder recorder(race);
  LightsLog lights;
  race.SetRaceState(CObjectId("SemaphoreCounting"));
  EXPECT_EQ(recorder.CountOf("L:Semaphore"), 1);
  SemaphoreRaceState* state = Lights();
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->GetCurrentPhase(), 0);
  // Phases 0, 1 and 2 are counted; the start phase itself is not.
  EXPECT_EQ(state->GetCountedPhases(), 3);
  KIV::CGrowableArray<float> counted;
  EXPECT_EQ(state->GetCountedDurations(counted), 3);
  EXPECT_EQ(counted[1], 0.5f);
  // The step number is set before each step, so the log counts from 1. Ten steps go two beyond the
  // end, which shows that nothing is announced after it.
  for (lights.step = 1; lights.step <= 10; ++lights.step) Step();
  EXPECT_EQ(lights.log, (std::vector<std::string>{"P1@2", "P2@6", "P3@8", "End@8"}));
  EXPECT_TRUE(state->IsFinished());
  EXPECT_TRUE(state->IsAtStartPhase());
  EXPECT_EQ(state->GetPhaseOrdinal(), 3);
  // The clock: 12 h, 61 + 1 - 1 s at the start, a minute on at the end.
  EXPECT_EQ(state->GetClockHours(), 12);
  EXPECT_EQ(state->GetClockMinutes(), 1);
  EXPECT_EQ(state->GetClockSeconds(), 0);
}

TEST_F(RaceStateClassesTest, DurationsFixedOrDrawnFromTheSharedSeed) {
  // Has to exist while the lights are entered: the draw then finds no physics to take a seed from
  // and uses 0, which makes the expected number repeatable.
  physicstest::NoRacePhysics noPhysics;
  // "MaxRandomDuration" 0 keeps "Duration" even with a lower bound; two random phases draw alike.
  AddLights({MakePhase(0.75f, 0.5f, 0.0f), MakePhase(2.0f, 0.5f, 1.5f), MakePhase(2.0f, 0.5f, 1.5f), MakePhase(0.0f)}, 0, 3);
  Make();
  m_race->SetRaceState(CObjectId("SemaphoreCounting"));
  const KIV::CGrowableArray<float>& durations = Lights()->GetDurations();
  ASSERT_EQ(durations.Count(), 4);
  EXPECT_EQ(durations[0], 0.75f);
  EXPECT_FLOAT_EQ(durations[1], 0.7425541f);  // seed 0: no vehicle physics to take it from
  // Same bounds and same seed give exactly the same time. The phases do not continue one shared
  // random sequence, so inserting a phase would not change the others' draws.
  EXPECT_EQ(durations[2], durations[1]);
  EXPECT_EQ(durations[3], 0.0f);
}

TEST_F(RaceStateClassesTest, OfflineClockSecondsAreOneMoreThanOnline) {
  const std::vector<Phase> phases = {MakePhase(1.5f), MakePhase(1.75f), MakePhase(0.0f)};
  int seconds[2] = {};
  for (int online = 0; online < 2; ++online) {
    SCOPED_TRACE(online);
    // Takes down what the last pass made, the race before its settings. On the first pass both are
    // still null.
    m_race.reset();
    racetest::DeleteSettings(m_settings);
    m_settings = nullptr;
    // The configuration is kept across passes, so the earlier lights must be removed before new
    // ones are added under the same name.
    HeldRaceConfigs::ClearStates(*m_config);
    AddLights(phases, 0, 2, online == 1);
    Make();
    m_race->SetRaceState(CObjectId("SemaphoreCounting"));
    ASSERT_NE(Lights(), nullptr);
    EXPECT_EQ(Lights()->IsOnline(), online == 1);
    seconds[online] = Lights()->GetClockSeconds();
  }
  // The counted phases last 1.5 + 1.75 = 3.25 s, which enters the clock as 3 whole seconds. That
  // gives 59 offline and 58 online.
  EXPECT_EQ(seconds[0], 61 + 1 - 3);
  EXPECT_EQ(seconds[1], seconds[0] - 1);
}

TEST_F(RaceStateClassesTest, LightsOutsideTheirPhasesFinishAtOnce) {
  struct Case {
    const char* name;
    int phases, initial, start;
  } cases[] = {{"initial is the start", 3, 1, 1},
               {"initial past the list", 3, 5, 5},
               {"start past the list", 3, 0, 7},
               {"no phases", 0, 0, 0},
               {"initial after the start", 3, 2, 1},
               {"negative initial", 3, -1, 1}};
  // Each case starts with a fresh race, since the lights are configured before it is made.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_race.reset();
    racetest::DeleteSettings(m_settings);
    m_settings = nullptr;
    HeldRaceConfigs::ClearStates(*m_config);
    // The parentheses make c.phases copies of a one-second phase. None of them may be counted: one
    // step of 0.125 s would not be enough to end even one.
    AddLights(std::vector<Phase>(c.phases, MakePhase(1.0f)), c.initial, c.start);
    Make();
    LightsLog lights;
    m_race->SetRaceState(CObjectId("SemaphoreCounting"));
    Step();
    // One end and no phase, labelled 0 because the step number is not touched here. An end
    // announced on entry and again in the step would give two lines.
    EXPECT_EQ(lights.log, std::vector<std::string>{"End@0"});
    EXPECT_TRUE(Lights()->IsFinished());
  }
}

TEST_F(RaceStateClassesTest, APeersLightsAreTakenOverAndCheckedFirst) {
  AddLights({MakePhase(1.0f), MakePhase(1.0f), MakePhase(1.0f), MakePhase(0.0f)}, 0, 3);
  // Gives the race a state outside the lights, so that ApplySync has to change the state itself.
  AddState<RaceState::Config>("Game", ERaceState_RaceStarted);
  Make();
  m_race->SetRaceState(CObjectId("Game"));
  SemaphoreRaceState* state = Lights();
  LightsLog lights;
  // The peer's values enter the lights' state and take the step off again.
  ASSERT_TRUE(state->ApplySync(0.5f, 1, 12 * 3600 + 5 * 60 + 7));
  EXPECT_EQ(StateName(), CObjectId("SemaphoreCounting"));
  EXPECT_EQ(state->GetCurrentPhase(), 1);
  EXPECT_EQ(state->GetClockHours(), 12);
  EXPECT_EQ(state->GetClockMinutes(), 5);
  EXPECT_EQ(state->GetClockSeconds(), 7);
  EXPECT_FLOAT_EQ(state->GetRemaining(), 0.5f);
  float remaining = 0.0f;
  int phase = 0, clock = 0;
  // Writing straight after applying must return what was applied, so that a phase and clock passed
  // on to another peer do not drift.
  state->WriteSync(remaining, phase, clock);
  EXPECT_EQ(phase, 1);
  EXPECT_EQ(clock, 12 * 3600 + 5 * 60 + 7);
  // Refused: clock seconds outside a day. Nothing changes.
  for (int bad : {-1, 24 * 3600, 262143}) EXPECT_FALSE(state->ApplySync(0.25f, 2, bad)) << bad;
  EXPECT_EQ(state->GetCurrentPhase(), 1);
  EXPECT_FLOAT_EQ(state->GetRemaining(), 0.5f);
  // A remaining time that is not finite counts as 0: the phase runs out in this step.
  ASSERT_TRUE(state->ApplySync(std::numeric_limits<float>::quiet_NaN(), 1, 100));
  // Phase 1 had its time replaced by 0 and gave way to phase 2. The remaining time must be finite
  // again, as a NaN would fail every comparison and the phase would not run out.
  EXPECT_EQ(state->GetCurrentPhase(), 2);
  EXPECT_TRUE(std::isfinite(state->GetRemaining()));
  // The log was opened before the first ApplySync, so this also shows that taking over phase 1 was
  // not announced. Only the move to phase 2 was.
  EXPECT_EQ(lights.log, std::vector<std::string>{"P2@0"});
  // The start phase, or a phase past it or outside the list, finishes within the call.
  for (int start : {3, 4, 99, -3}) {
    SCOPED_TRACE(start);
    lights.log.clear();
    ASSERT_TRUE(state->ApplySync(0.0f, start, 100));
    EXPECT_TRUE(state->IsFinished());
    EXPECT_EQ(state->GetCurrentPhase(), 3);
    EXPECT_EQ(lights.log, std::vector<std::string>{"End@0"});
    m_race->SetRaceState(CObjectId("Game"));  // the next ApplySync enters the lights afresh
  }
}

TEST_F(RaceStateClassesTest, TheRaceSnapshotCarriesTheLightsOfTheOfflineRace) {
  AddState<RaceState::Config>("BeforeSemaphore", ERaceState_BeforeSemaphore);
  AddLights({MakePhase(1.0f), MakePhase(1.0f), MakePhase(1.0f), MakePhase(0.0f)}, 0, 3);
  m_settings = racetest::MakeSettings({{kHuman, 0}});
  // A CRace of its own instead of the fixture's TestRace. Being local it is destroyed at the end
  // of the test, before TearDown deletes the settings it was given.
  CRace race;
  ASSERT_TRUE(race.Init(m_settings, nullptr));
  race.Start("TRK", true);
  race.SetRaceState(CObjectId("SemaphoreCounting"));
  auto* lights = dynamic_cast<SemaphoreRaceState*>(race.GetSemaphoreState());
  ASSERT_NE(lights, nullptr);
  ASSERT_TRUE(lights->ApplySync(0.75f, 2, 12 * 3600 + 30));
  KIV::uint8 buffer[256] = {};
  NET::BitStream out;
  out.SetBuffer(buffer, sizeof(buffer));
  ASSERT_TRUE(race.WriteSyncState(out));
  // Moves the lights to other values after the snapshot was taken, so the checks below can only
  // pass if reading brings the first ones back.
  ASSERT_TRUE(lights->ApplySync(0.25f, 0, 12 * 3600 + 59));
  // The position is rounded up to whole bytes: 9 bits need (9 + 7) / 8 = 2. Without the rounding
  // the last, partly filled byte would be cut off.
  NET::BitStream in = NET::BitStream::BitStreamOnBuffer(buffer, (out.GetPosition() + 7) / 8);
  ASSERT_TRUE(race.ReadSyncState(in));
  EXPECT_EQ(lights->GetCurrentPhase(), 2);
  EXPECT_FLOAT_EQ(lights->GetRemaining(), 0.75f);
  EXPECT_EQ(lights->GetClockSeconds(), 30);
}

// ---- the race, the finish, the change of state

TEST_F(RaceStateClassesTest, TheRaceStateStartsTheClockOnceAndLeavesWhenTheRaceEnds) {
  AddState<GameRaceState::Config>("Game", ERaceState_RaceStarted)->NextState = CObjectId("Finished");
  AddState<RaceState::Config>("Finished", ERaceState_RaceFinished);
  TestRace& race = Make();
  RaceRecorder recorder(race);
  // Set beforehand so that the check below can see the race state clear it on entry.
  race.StopRumble = true;
  race.SetRaceState(CObjectId("Game"));
  EXPECT_TRUE(race.RaceStarted);
  EXPECT_FALSE(race.StopRumble);
  EXPECT_EQ(recorder.CountOf("L:Start"), 1);
  // A marker: starting the race a second time would reset the clock and lose the 5 seconds.
  race.RaceTime = 5.0f;
  race.GetRaceFsm()->SetStateByName(CObjectId("Finished"));
  race.SetRaceState(CObjectId("Game"));  // entered again: the started race goes on
  EXPECT_EQ(recorder.CountOf("L:Start"), 1);
  EXPECT_EQ(race.RaceTime, 5.0f);
  // The flag alone changes nothing. The state looks at it in its next update and then goes to its
  // NextState.
  race.EndRace = true;
  Step();
  EXPECT_EQ(StateName(), CObjectId("Finished"));
}

TEST_F(RaceStateClassesTest, AnUnknownNextStateRetriesEveryStep) {
  AddState<GameRaceState::Config>("Game", ERaceState_RaceStarted)->NextState = CObjectId("NoSuchState");
  TestRace& race = Make();
  race.SetRaceState(CObjectId("Game"));
  RaceRecorder recorder(race);
  race.EndRace = true;
  Step(3);
  // One notification for each of the three steps: the state does not give up after the first
  // failure, and it remains current meanwhile.
  EXPECT_EQ(recorder.CountOf("N228"), 3);
  EXPECT_EQ(StateName(), CObjectId("Game"));
}

TEST_F(RaceStateClassesTest, ABoxStartWaitsForThePlayerToLeaveTheBox) {
  AddState<GameRaceState::Config>("Game", ERaceState_RaceStarted);
  m_settings = racetest::MakeSettings({{kHuman, 0}});
  // Set before Init, which is why this test builds the race by hand and does not use Make.
  m_settings->StartType = EBox;
  m_race = std::make_unique<TestRace>();
  ASSERT_TRUE(m_race->Init(m_settings, nullptr));
  m_race->Start("TRK", true);
  CZL_PhysicsComponent* physics = m_race->GetVehicleManager()->GetItem(0)->GetPhysicsComponent();
  ASSERT_NE(physics, nullptr);
  // Sets or clears bit 0x02 and leaves the other flags alone. The arithmetic is done in int, so
  // the result is converted back to 16 bits.
  auto driven = [&](bool on) {
    physics->m_uiFlags = KIV::uint16(on ? physics->m_uiFlags | 0x02 : physics->m_uiFlags & ~0x02);
  };
  driven(false);
  m_race->SetRaceState(CObjectId("Game"));
  Step(2);
  EXPECT_FALSE(m_race->RaceStarted);  // clear from the start: not yet seen in the box
  // The start needs the whole sequence. The bit has to be seen set in an update and then clear
  // again; being clear from the beginning, as above, does not count as leaving.
  driven(true);
  Step(2);
  EXPECT_FALSE(m_race->RaceStarted);
  driven(false);
  Step();
  EXPECT_TRUE(m_race->RaceStarted);
  m_race.reset();
}

TEST_F(RaceStateClassesTest, ABoxStartWithoutALocalVehicleStartsAtOnce) {
  AddState<GameRaceState::Config>("Game", ERaceState_RaceStarted);
  m_settings = racetest::MakeSettings({{CVehicleCfg::kFlagAI}});
  m_settings->StartType = EBox;
  m_race = std::make_unique<TestRace>();
  ASSERT_TRUE(m_race->Init(m_settings, nullptr));
  m_race->Start("TRK", true);
  m_race->SetRaceState(CObjectId("Game"));
  // Entering the state is not enough, even with nobody to wait for. The box start is decided in
  // the update, so the race begins with the first step.
  EXPECT_FALSE(m_race->RaceStarted);
  Step();
  EXPECT_TRUE(m_race->RaceStarted);
}

TEST_F(RaceStateClassesTest, TheFinishTellsTheResultsOnceTheTimeHasPassedOnEveryEntry) {
  AddState<FinishedRaceState::Config>("Finished", ERaceState_RaceFinished);
  AddState<RaceState::Config>("Other", ERaceState_NotValid);
  TestRace& race = Make();
  RaceRecorder recorder(race);
  race.SetRaceState(CObjectId("Finished"));
  Step();  // the simulated time has not moved
  EXPECT_EQ(recorder.CountOf("N236"), 0);
  // Moves the simulated time on by one step, which the state machine's own steps do not do.
  race.GetVehicleManager()->PostPhysicsUpdate(kStep);
  // Three steps after the time has passed still give one notification, so it is sent once per
  // entry and not once per update.
  Step(3);
  EXPECT_EQ(recorder.CountOf("N236"), 1);
  race.SetRaceState(CObjectId("Other"));
  race.SetRaceState(CObjectId("Finished"));
  // The second entry waits for its own time to pass, and the notification can then be sent again.
  race.GetVehicleManager()->PostPhysicsUpdate(kStep);
  Step();
  EXPECT_EQ(recorder.CountOf("N236"), 2);
}

TEST_F(RaceStateClassesTest, ChangeStateElementsMoveOnAtOnceOrOnTheirEvent) {
  auto* first = AddState<RaceState::Config>("BeforeSemaphore", ERaceState_BeforeSemaphore);
  auto* now = MemNew<ChangeStateRaceElement::Config>();
  now->NextState = CObjectId("Waiting");
  // No event name is given, so this element changes the state as soon as it is activated, that is
  // while its own state is being entered.
  first->Element.PushBack(now);
  auto* waiting = AddState<RaceState::Config>("Waiting", ERaceState_BeforeSemaphore);
  auto* onEvent = MemNew<ChangeStateRaceElement::Config>();
  onEvent->EventName = "Test/Go";
  onEvent->NextState = CObjectId("Game");
  waiting->Element.PushBack(onEvent);
  // Naming the state it is in: nothing happens.
  auto* game = AddState<RaceState::Config>("Game", ERaceState_RaceStarted);
  auto* self = MemNew<ChangeStateRaceElement::Config>();
  self->NextState = CObjectId("Game");
  // If naming the current state counted as a change, entering "Game" would activate this element
  // again and again.
  game->Element.PushBack(self);
  AddState<RaceState::Config>("Other", ERaceState_NotValid);
  m_config->FSM.InitialState = CObjectId("BeforeSemaphore");
  TestRace& race = Make();
  // Attached after the race was made and started, so the list below begins with the reset.
  RaceRecorder recorder(race);
  race.ResetStateMachine();
  EXPECT_EQ(StateName(), CObjectId("Waiting"));  // left during its entry, once the entry was over
  // Two changes, one for entering "BeforeSemaphore" and one for "Waiting". The first entry is
  // completed and announced before the element's change is carried out.
  EXPECT_EQ(recorder.Only("E:"), (std::vector<std::string>{"E:Race/FSM/StateChanged", "E:Race/FSM/StateChanged"}));
  // The change happens within the call; no step is needed before the state is checked.
  EventRegistry::GetInstance()->RaiseEvent("Test/Go", nullptr, nullptr);
  EXPECT_EQ(StateName(), CObjectId("Game"));
  // The element of "Waiting" was deactivated when it was left: its event changes nothing more.
  race.GetRaceFsm()->SetStateByName(CObjectId("Other"));
  EventRegistry::GetInstance()->RaiseEvent("Test/Go", nullptr, nullptr);
  EXPECT_EQ(StateName(), CObjectId("Other"));
}

// ---- the slow-down

// The phase codes the slow-down tells its listeners.
class PhaseListener : public IObject {
 public:
  // The sender is ignored. The codes are kept in order, because the test compares the whole
  // sequence.
  void OnNotify(IObject*, int code, int argument) override {
    codes.push_back(code);
    EXPECT_EQ(argument, 0);
  }
  std::vector<int> codes;
};

TEST_F(RaceStateClassesTest, SlowDownFollowsItsCurvesAndRestoresTheTimeScale) {
  struct Case {
    const char* name;
    float still;
    // The saved scale times a square. On the way down, t seconds in, it is 0.5 * (1 - t)^2, so
    // 0.25 s gives 0.5 * 0.5625 = 0.28125 and 1 s gives 0. The way up is 0.5 * t^2. With the
    // default 2 s of standing still, zero is read from 1 s up to 3 s and the full 0.5 is back at 4
    // s.
    std::vector<float> scales;  // after each quarter second, at a saved scale of 0.5
    // Without still time the codes 2 and 3 are skipped, so a listener cannot count on receiving
    // all four.
    std::vector<int> codes;
  } cases[] = {
      {"defaults", 2.0f, {0.28125f, 0.125f, 0.03125f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.03125f, 0.125f, 0.28125f, 0.5f, 0.5f},
       {1, 2, 3, 4}},
      {"no still time", 0.0f, {0.28125f, 0.125f, 0.03125f, 0.0f, 0.03125f, 0.125f, 0.28125f, 0.5f}, {1, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_race.reset();
    racetest::DeleteSettings(m_settings);
    m_settings = nullptr;
    HeldRaceConfigs::ClearElements(*m_config);
    auto* slow = HeldRaceConfigs::AddElement<SlowDownRaceElement::Config>(*m_config, "SlowDown");
    slow->StillDuration = c.still;
    TestRace& race = Make();
    auto* simulation = MemNew<PhysicsSimulation>(2);
    // The scale the slow-down has to save and return to. It differs from 1, so a curve that
    // ignored the saved value would fail.
    simulation->SetTimeScale(0.5f);
    race.GetVehicleManager()->SetPhysicsSimulation(simulation);
    auto* element = static_cast<SlowDownRaceElement*>(race.GetRaceFsm()->GetElements().FindElement(CObjectId("SlowDown")));
    ASSERT_NE(element, nullptr);
    PhaseListener listener;
    element->AddObserver(&listener);
    CZL_SoundManager* sound = CZL_SoundManager::GetInstance();
    const KIV::uint32 updates = sound->GetUpdateCount();
    element->Activate(nullptr);  // again, now that the race has its simulation
    EXPECT_EQ(sound->GetUpdateCount(), updates + 1) << "the music and the ambience are chosen again at once";
    // The next pass then asks for a new sound manager. The pointer above must not be used after
    // this.
    CZL_SoundManager::DestroyInstance();
    EXPECT_TRUE(race.StopRumble);
    for (size_t i = 0; i < c.scales.size(); ++i) {
      // The curves run on the frame time passed in here, not on the scaled simulation time. That
      // is why the slow-down can leave its standstill, where the time scale is 0.
      race.GetRaceFsm()->FrameUpdate(0.25f);
      EXPECT_FLOAT_EQ(simulation->GetTimeScale(), c.scales[i]) << "after " << 0.25f * static_cast<float>(i + 1) << " s";
    }
    // Someone else changes the scale in the meantime. Deactivating must still put back the 0.5
    // saved on activation.
    simulation->SetTimeScale(0.75f);
    element->Deactivate(nullptr);
    EXPECT_EQ(simulation->GetTimeScale(), 0.5f);
    EXPECT_EQ(listener.codes, c.codes);
    // The listener lives for this pass only while the element goes on until the race is destroyed,
    // so it has to be removed here.
    element->RemoveObserver(&listener);
  }
}

}  // namespace race_states_tests

namespace {

TEST(GateSelectionRaceStateTest, ItsConfigurationIsARaceStateConfigurationMadeByNameWithItsDefaults) {
  const KIV::Metadata::Class* c = GateSelectionRaceState::Config::GetMetadata();
  EXPECT_STREQ(c->GetName(), "GateSelectionRaceStateConfig");
  EXPECT_EQ(c->GetParent(), RaceState::Config::GetMetadata());
  EXPECT_EQ(c->GetTypeKey(), KIV::Hash64("GateSelectionRaceStateConfig"));
  // Looks the class up from its base by the hash of its name. This is the way a configuration can
  // be made when just the name is known.
  EXPECT_EQ(RaceState::Config::GetMetadata()->FindInFamily(KIV::Hash64("GateSelectionRaceStateConfig")), c);
  // Counts the class's own three properties, with HolesStartPosition at index 0.
  ASSERT_EQ(c->GetPropertyCount(), 3);
  EXPECT_STREQ(c->GetPropertyAt(0)->GetName(), "HolesStartPosition");
  EXPECT_STREQ(c->GetPropertyAt(1)->GetName(), "MinHolesCount");
  EXPECT_STREQ(c->GetPropertyAt(2)->GetName(), "MaxHolesCount");
  auto* config = static_cast<GateSelectionRaceState::Config*>(c->CreateInstance());
  ASSERT_NE(config, nullptr);
  EXPECT_EQ(config->HolesStartPosition, 5);
  EXPECT_EQ(config->MinHolesCount + config->MaxHolesCount, 0);
  // The element comes back through the base pointer and belongs to the caller. It is released with
  // MemDelete, before the configuration it was made from.
  RaceElement* state = config->CreateElement();
  EXPECT_NE(dynamic_cast<GateSelectionRaceState*>(state), nullptr);
  MemDelete(state);
  // Made by the metadata class, so it is destroyed through that class's instancer.
  c->GetInstancer()->Destroy(config);
}

}  // namespace
