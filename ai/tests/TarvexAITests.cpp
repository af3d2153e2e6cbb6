/*
 * Checks a single rider's AI component and its state machine on a field of straight lines, where
 * no vehicle is moved by physics. The fixture hands the race its settings before the component is
 * initialised, and gives the rider pointers to parameters, lines and a random state that it owns
 * itself. Tests then either call the component directly, step only the state machine with Tick, or
 * run a whole Update. State() turns the current state's id back into a name, so that expectations
 * can be written as plain strings.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ai/AIConfig.h"
#include "ai/TarvexAIComponent.h"
#include "ai/TarvexAIFSM.h"
#include "ai/tests/AITestField.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/tests/RaceTestSupport.h"
#include "gamelib/tests/ScriptedRaceSide.h"

namespace tarvexai_tests {

class Race : public racetest::TestRace {
 public:
  void UseSettings(CAbsRaceSettings* settings) { m_pSettings = settings; }
};

// Opens up members of the component that tests need to set or read; the using line makes
// ChooseBoxEntry callable from outside.
class TestRider : public TarvexAIComponent {
 public:
  // Tick() steps the machine without going through Update, which is given the frame time as an
  // argument, so the time has to be set here beforehand.
  void SetFrame(float dt) { m_fDt = dt; }
  void SetRace(CAbsRace* race) { m_pRace = race; }
  float SpeedMultiplier() const { return m_fSpeedMultiplier; }
  using TarvexAIComponent::ChooseBoxEntry;
};

using Rider = aitest::FieldVehicle<TestRider>;

// A road rider on a straight racing line, with box splines 3 and 7 only.
class TarvexTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_race.UseSettings(&m_settings);
    // Entry 7 has no exit of the same number, which the box choice test relies on.
    const char* names[] = {"AIGuidanceSpline", "AISplinePitIn3", "AISplinePitIn7", "AISplinePitOut3", "AIOtherLine"};
    for (int k = 0; k < 5; ++k) {
      m_lines[k].Setup(names[k], 0.0f, false);
      ASSERT_TRUE(m_lines[k].Allocate(50));
      for (int i = 0; i < 50; ++i) {
        m_lines[k].Sample[i].Point = {10.0f * float(k), 0.0f, 2.0f * float(i)};
        m_lines[k].Sample[i].LeftDistance = m_lines[k].Sample[i].RightDistance = 5.0f;
      }
      m_lines[k].ComputeFrames();
    }
    m_rider = std::make_unique<Rider>(0, 2);
    m_rider->ai.m_poAIParams = &m_params;
    KIV::CGrowableArray<CZL_SampledSpline*> lines;
    // Only the first line is the main one for the play component, while the AI below is given all
    // five.
    lines.PushBack(&m_lines[0]);
    m_rider->play.SetupSplines(lines, nullptr, 1, {0.0f, 0.0f, 0.0f}, nullptr);
    CZL_SampledSpline* splines[] = {&m_lines[0], &m_lines[1], &m_lines[2], &m_lines[3], &m_lines[4]};
    m_rider->ai.Init(&m_race, splines, 5, nullptr, {0.0f, 0.0f, 0.0f});
    m_rider->physics->SetControlFlags(CZL_PhysicsComponent::kFlagAI);
    Ai().SetFrame(1.0f / 60.0f);
    Ai().SetRandom(&m_random);
  }
  // The rider goes first, while the race, lines and parameters it was handed still exist. The
  // shared AIConfig instance is dropped last, so that the next test does not inherit it.
  void TearDown() override {
    m_rider.reset();
    m_race.UseSettings(nullptr);
    AIConfig::DestroyInstance();
  }
  TestRider& Ai() { return m_rider->ai; }
  // Compares the current state's id with the id built from each known name. Gives an empty string
  // when there is no current state and "?" when its id matches none of the names.
  std::string State() const {
    const GameFSMState* s = m_rider->ai.GetFSM().GetCurrentState();
    if (s == nullptr) return "";
    for (const char* name : TarvexAIFSM::kStateNames) {
      if (s->GetNameId() == CObjectId(name)) return name;
    }
    return "?";
  }
  void Tick() { Ai().GetFSM().Tick(); }

  AI_Parameters m_params;
  CAbsRaceSettings m_settings;
  Race m_race;
  CZL_SampledSpline m_lines[5];
  std::unique_ptr<Rider> m_rider;
  KIV::int32 m_random = 5;
};

TEST_F(TarvexTest, TwentyStatesInOrderStartingHumanControlled) {
  ASSERT_EQ(Ai().GetFSM().GetStateCount(), 20);
  EXPECT_EQ(State(), "HumanControlled");
  for (const char* name : TarvexAIFSM::kStateNames) EXPECT_NE(Ai().GetFSM().FindState(CObjectId(name)), nullptr) << name;
  const std::string driving[] = {"FollowRacingLine", "Overtake", "BlueFlag", "EnterPit", "EnterBox",
                                 "ExitBox",          "ExitPit",  "WarmUpLap", "Wrecked"};
  // The number of ways out is fixed per state, so adding a transition to one of these states means
  // changing the count here.
  for (const std::string& name : driving) {
    EXPECT_EQ(Ai().GetFSM().FindState(CObjectId(name.c_str()))->GetTransitionCount(), 4) << name;
  }
  EXPECT_EQ(Ai().GetFSM().FindState(CObjectId("HumanControlled"))->GetTransitionCount(), 1);
  EXPECT_EQ(Ai().GetFSM().FindState(CObjectId("RaceFinished"))->GetTransitionCount(), 1);
  EXPECT_STREQ(TarvexAIComponent::GetMetadata()->GetName(), "TarvexAIComponent");
  EXPECT_STREQ(TarvexAIComponent::GetMetadata()->GetParent()->GetName(), "BikeAIComponent");
}

TEST_F(TarvexTest, TheRandomBoxChoiceTakesOnlyExistingSplinesAndGivesUpAfterItsDraws) {
  // Two hundred draws from the same running generator: each must end on entry 3 or entry 7, and
  // none may give up.
  for (int i = 0; i < 200; ++i) {
    const CZL_SampledSpline* s = Ai().ChooseBoxEntry(true);
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(s == &m_lines[1] || s == &m_lines[2]);
  }
  EXPECT_EQ(Ai().ChooseBoxEntry(false), &m_lines[1]);  // the first existing
  // The exit pairs with the entry.
  Ai().SetSpline(m_lines[2].Id, true);
  EXPECT_EQ(Ai().ChooseBoxExit(false), &m_lines[3]);  // no "AISplinePitOut7": the first existing
  Ai().SetSpline(m_lines[1].Id, true);
  // With entry 3 as the current line its own exit exists, and it is returned although a random
  // choice is asked for.
  EXPECT_EQ(Ai().ChooseBoxExit(true), &m_lines[3]);
  // No generator: every draw is the same missing number, and the choice gives up.
  Ai().SetRandom(nullptr);
  EXPECT_EQ(Ai().ChooseBoxEntry(true), nullptr);
}

TEST_F(TarvexTest, OtherSplinesAreLimitedToTwentyFiveKmhAndTheRacingLineNot) {
  float speed = 0.0f, limit = 123.0f;
  Ai().GetSampleSpeedOverride(m_lines[4], m_lines[4].Sample[3], speed, limit);
  // 25 km/h divided by 3.6 is 6.9444 m/s.
  EXPECT_FLOAT_EQ(limit, 6.9444447f);
  // 123 is a marker value: finding it unchanged shows that the call left the limit alone for the
  // racing line.
  limit = 123.0f;
  Ai().GetSampleSpeedOverride(m_lines[0], m_lines[0].Sample[3], speed, limit);
  EXPECT_FLOAT_EQ(limit, 123.0f);
}

TEST_F(TarvexTest, TimeSkippedInTheBoxDoesNotCount) {
  // Equal bounds leave the draw no spread, and 1000 lies far above the 30 skipped below.
  m_params.QualifyingBehaviour.MinTimeOnTrackToGenerateTime = m_params.QualifyingBehaviour.MaxTimeOnTrackToGenerateTime = 1000.0f;
  Ai().DrawLapTimeThreshold();
  CAbsRace::RaceEventParams params;
  params.fTime = 30.0f;
  Ai().OnTimeSkipped(params);
  EXPECT_FLOAT_EQ(Ai().GetTimeOnTrack(), 30.0f);
  Ai().SetInBoxFlag(true);
  Ai().OnTimeSkipped(params);
  // Had the second skip counted, the total would be 60.
  EXPECT_FLOAT_EQ(Ai().GetTimeOnTrack(), 30.0f);
}

TEST_F(TarvexTest, ZonesWithANegativeStartAreOffAndOthersHoldBetweenTheirEnds) {
  Track_AIConfig& t = *m_params.TrackAIConfig;
  t.SafeZoneStart = -1.0f;
  t.SafeZoneEnd = -100.0f;
  // Distances are measured to the finish line and shrink as the rider advances, so a zone starts
  // at the larger number: 250 lies between 300 and 200, 350 has not reached the zone yet.
  t.ForceNearTargetStart = 300.0f;
  t.ForceNearTargetEnd = 200.0f;
  m_rider->play.DistanceFromFinishLine = 250.0f;
  Ai().Update(&m_random, 1.0f / 60.0f);
  EXPECT_FALSE(Ai().IsSafeMode());
  EXPECT_TRUE(Ai().IsNearTargetMode());
  m_rider->play.DistanceFromFinishLine = 350.0f;
  Ai().Update(&m_random, 1.0f / 60.0f);
  EXPECT_FALSE(Ai().IsNearTargetMode());
}

// The race's warm-up phase takes the rider over with a speed factor drawn between the class's bounds
// (a draw outside 0 to 1 becomes 0.6) and gives the rider's own factor back when the phase ends.
TEST_F(TarvexTest, TheWarmUpLapDrawsItsSpeedFactorWithinZeroToOneAndGivesTheOwnOneBack) {
  racetest::HeldRaceConfigs configs;
  RaceConfig& config = configs.Add(CObjectId());
  config.FSM.InitialState = CObjectId("WarmUpLap");
  // Both states report the same race state, so only the name tells the warm-up phase from the
  // game.
  racetest::HeldRaceConfigs::AddState(config, "WarmUpLap", ERaceState_RaceStarted);
  racetest::HeldRaceConfigs::AddState(config, "Game", ERaceState_RaceStarted);
  CAbsRaceSettings* settings = racetest::MakeSettings({{0}});
  struct Case {
    float min, max, low, high;
  };
  // Each case holds the two bounds, then the range expected for the result. Draws from 1.2 to 1.5
  // or from -0.5 to -0.1 always fall outside 0 to 1, so low and high are both 0.6 there.
  const Case cases[] = {{0.45f, 0.6f, 0.45f, 0.6f}, {1.2f, 1.5f, 0.6f, 0.6f}, {-0.5f, -0.1f, 0.6f, 0.6f}};
  {
    racetest::TestRace race;
    race.Init(settings, nullptr);
    race.Start("TRK", true);
    Ai().SetRace(&race);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.min);
      m_params.WarmUpLapBehaviour.MinSpeedMultiplierInWarmUpLap = c.min;
      m_params.WarmUpLapBehaviour.MaxSpeedMultiplierInWarmUpLap = c.max;
      // The rider's own factor, set before the phase begins so that the last check can recognise
      // it.
      Ai().SetSpeedMultiplier(0.9f);
      race.SetRaceState(CObjectId("WarmUpLap"));
      ASSERT_NE(race.GetCurrentRaceState(), nullptr);
      Ai().Update(&m_random, 1.0f / 60.0f);
      EXPECT_TRUE(Ai().IsWarmUp());
      EXPECT_EQ(State(), "WarmUpLap");
      EXPECT_TRUE(m_rider->play.SkipPlayRules);
      EXPECT_GE(Ai().SpeedMultiplier(), c.low);
      EXPECT_LE(Ai().SpeedMultiplier(), c.high);
      race.SetRaceState(CObjectId("Game"));
      Ai().Update(&m_random, 1.0f / 60.0f);
      EXPECT_FALSE(Ai().IsWarmUp());
      EXPECT_FALSE(m_rider->play.SkipPlayRules);
      EXPECT_FLOAT_EQ(Ai().SpeedMultiplier(), 0.9f);
    }
    // The local race ends with this block, so the rider is pointed back at the fixture's race
    // first. The settings are deleted only after that race is gone.
    Ai().SetRace(&m_race);
  }
  racetest::DeleteSettings(settings);
}

TEST_F(TarvexTest, RecoverAndWaitToRespawnReturnToThePreviousStateIncludingTheWarmUpLap) {
  Ai().RequestStateByName("WarmUpLap");
  Ai().RequestStateByName("Recover");
  Tick();
  EXPECT_EQ(State(), "WarmUpLap");
  Ai().RequestRespawn(nullptr, 0);
  // The request changes the state at once, without a tick.
  ASSERT_EQ(State(), "WaitToRespawn");
  Ai().RequestRespawn(nullptr, 0);  // already waiting: nothing
  // Thirty ticks are half a second of frame time; the bound keeps the loop from running forever if
  // the state never ends.
  for (int f = 0; f < 30 && State() == "WaitToRespawn"; ++f) Tick();
  EXPECT_EQ(State(), "WarmUpLap");
}

TEST_F(TarvexTest, AfterTheFirstRacingLineEntryTheAvoidanceLockHoldsUntilReset) {
  EXPECT_EQ(Ai().m_bAvoidanceLock, 0);
  Ai().RequestStateByName("FollowRacingLine");
  EXPECT_EQ(Ai().m_bAvoidanceLock, 1);
  Ai().RequestStateByName("BlueFlag");
  // Leaving the racing line for another state does not release the lock.
  EXPECT_EQ(Ai().m_bAvoidanceLock, 1);
  Ai().Reset();
  EXPECT_EQ(Ai().m_bAvoidanceLock, 0);
}

TEST_F(TarvexTest, TheDebugBlueFlagSwitchedOffEndsTheBlueFlagAtOnce) {
  Ai().m_UseDebugBlueFlag = true;
  Ai().m_DebugBlueFlagOn = false;
  // The rider serves as his own target, so the state has a target and the switched-off debug flag
  // is what is being tried.
  Ai().SetTargetVehicle(m_rider->physics);
  Ai().RequestStateByName("BlueFlag");
  Tick();
  EXPECT_EQ(State(), "FollowRacingLine");
}

TEST_F(TarvexTest, PostWreckedNeverLeaves) {
  m_params.ExtraBehaviours.VehicleBrokenWaitTime = 0.1f;
  Ai().RequestStateByName("PostWrecked");
  // 120 ticks of 1/60 make 2 seconds, twenty times the broken wait time set above, and the rear
  // brake is checked on each of them.
  for (int f = 0; f < 120; ++f) {
    Tick();
    ASSERT_EQ(State(), "PostWrecked") << f;
    EXPECT_EQ(m_rider->physics->m_sInput.cRearBrake, 127);
  }
}

}  // namespace tarvexai_tests
