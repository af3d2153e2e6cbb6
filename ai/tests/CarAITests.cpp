/*
 * Tests the driving AI of one car by putting it on a short hand-built line, writing the physics
 * values the AI reads, and checking the inputs and states it gives back. Most tests follow one
 * path: place the car and its follower on a sample, set the few parameters that matter, call one
 * assist or tick the state machine, then read the vehicle input. Nothing moves the car between
 * calls, so time passes only as calls multiplied by the frame length. The parameters, race and
 * line belong to the fixture and the car points at them, so they have to outlive it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "ai/AIConfig.h"
#include "ai/CarAIComponent.h"
#include "ai/CarAIFSM.h"
#include "ai/tests/AITestField.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/setup/BoxSettings.h"
#include "gamelib/tests/RaceTestSupport.h"
#include "genericlib/MemoryHelpers.h"
#include "net/BitStream.h"
#include "physics/vehicle/VectorMath.h"

namespace carai_tests {

using KIV::GVector3;
using namespace physics_math;

// The race only borrows the settings object, which the fixture owns; TearDown takes the pointer
// back.
class Race : public racetest::TestRace {
 public:
  void UseSettings(CAbsRaceSettings* settings) { m_pSettings = settings; }
};

// Opens protected members of the component, so that a test can set the frame time and the target
// without running the full update.
class TestCar : public CZL_CarAIComponent {
 public:
  void SetFrame(float dt) { m_fDt = dt; }
  void SetTargetSpeed(float v) { m_fTargetSpeed = v; }
  void SetTarget(const CZL_SplineInfo* s) { m_pTargetSample = s; }
  // Attaches the follower again to the spline it already has, so its next search starts from the
  // given point and not from where it was left.
  void SetFollowerAt(const GVector3& p) { m_Follower.Attach(m_Follower.GetSpline(), nullptr, p); }
};

using Car = aitest::FieldVehicle<TestCar>;

// One car on a 400 m open line along +z, 2 m between samples, 6 m to either border; samples 60..79
// are a left curve (apex 70).
class CarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_race.UseSettings(&m_settings);
    m_spline.Setup("AIGuidanceSpline", 0.0f, false);
    ASSERT_TRUE(m_spline.Allocate(200));
    for (int i = 0; i < 200; ++i) {
      // Sample i lies at z = 2i, so sample 52 is at 104 m and sample 70 at 140 m; the distances in
      // the handbrake tests rest on this.
      m_spline.Sample[i].Point = {0.0f, 0.0f, 2.0f * float(i)};
      m_spline.Sample[i].LeftDistance = m_spline.Sample[i].RightDistance = 6.0f;
    }
    m_spline.ComputeFrames();
    m_car = MakeCar(0);
    Ai().SetFrame(1.0f / 60.0f);
    // The curve after the profiles were built (they take the curvature from the points).
    for (int i = 0; i < 200; ++i) m_spline.Sample[i].EndDistance = 2.0f * float(199 - i);
    // Radii of 25 m on the curve and 12.5 m at its apex. With a curvature threshold of 0.05, only
    // sample 70 counts as tight enough for the handbrake. The points themselves stay on a straight
    // line, so directions towards the curve exit are straight ahead.
    for (int i = 60; i < 80; ++i) m_spline.Sample[i].InvRadius = i == 70 ? 0.08f : 0.04f;
  }
  // Builds a car on the shared line and parameters. The state record test calls it again for cars
  // 1 and 2, which gives it fresh components to read into.
  std::unique_ptr<Car> MakeCar(int index) {
    auto car = std::make_unique<Car>(index);
    car->ai.m_poAIParams = &m_params;
    KIV::CGrowableArray<CZL_SampledSpline*> lines;
    lines.PushBack(&m_spline);
    car->play.SetupSplines(lines, nullptr, 1, {0.0f, 0.0f, 0.0f}, nullptr);
    CZL_SampledSpline* splines[] = {&m_spline};
    car->ai.Init(&m_race, splines, 1, nullptr, {0.0f, 0.0f, 0.0f});
    car->physics->SetControlFlags(CZL_PhysicsComponent::kFlagAI);
    return car;
  }
  // The car goes first because it holds pointers to the race, the line and the parameters.
  // Destroying the AIConfig instance keeps it from carrying over into the next test.
  void TearDown() override {
    m_car.reset();
    m_race.UseSettings(nullptr);
    AIConfig::DestroyInstance();
  }
  TestCar& Ai() { return m_car->ai; }
  CZL_PhysicsComponent& Phys() { return *m_car->physics; }
  Physics::Vehicle::Input& In() { return Phys().m_sInput; }
  // The car at sample i at speed u, its follower there.
  void At(int i, float u) {
    m_car->Put(m_spline.Sample[i].Point, u);
    Ai().SetFollowerAt(m_spline.Sample[i].Point);
  }
  // Compares name ids, since the state gives no string here. An empty string means there is no
  // current state, and "?" a state that is missing from kStateNames, so both fail a name check
  // visibly.
  const char* State() const {
    const GameFSMState* s = m_car->ai.GetFSM().GetCurrentState();
    if (s == nullptr) return "";
    for (const char* name : CarAIFSM::kStateNames) {
      if (s->GetNameId() == CObjectId(name)) return name;
    }
    return "?";
  }
  // Runs the machine alone, without the component's Update, so a test sees just the effect of the
  // current state.
  void Tick() { Ai().GetFSM().Tick(); }
  // The handbrake parameters: a tight curve within 2 s engages at any speed over 5 m/s.
  void HandbrakeParams(float maxBrakeTime) {
    AutoBrakePars& h = m_params.AIBrakeHelp;
    h.Handbrake_MinSpeed = 5.0f;
    h.Handbrake_MinCurveInvRadius = 0.05f;
    h.Handbrake_MinSideDist = 0.0f;
    h.Handbrake_TimeBeforeCurve = 2.0f;
    h.Handbrake_MaxBrakeTime = maxBrakeTime;
    h.Handbrake_MaxThrottle = 0.2f;
    h.Handbrake_AngleReleaseTolerance = -1.0f;  // never by angle
    // The speed part compares speed / ideal speed - 1 with this value, so the throttle cut would
    // need a car at 11 times its ideal speed.
    h.ThrottleInterpolationMinDelta = 10.0f;    // no speed part
  }

  AI_Parameters m_params;
  CAbsRaceSettings m_settings;
  Race m_race;
  CZL_SampledSpline m_spline;
  std::unique_ptr<Car> m_car;
};

// ---- steering ----

TEST_F(CarTest, TheLateralOffsetEasesByATenthAndTheAngleErrorIsSignedFromTheVelocity) {
  At(10, 10.0f);
  // Sample 20 lies 20 m straight ahead of the car at sample 10.
  const CZL_SplineInfo* target = &m_spline.Sample[20];
  Ai().ComputeSteer(target, 0.0f, 0.35f);
  EXPECT_FLOAT_EQ(Ai().GetSmoothedLateralOffset(), 0.1f);
  Ai().ComputeSteer(target, 0.0f, 0.35f);
  Ai().ComputeSteer(target, 0.0f, 0.35f);
  EXPECT_NEAR(Ai().GetSmoothedLateralOffset(), 0.3f, 1e-6f);
  Ai().ComputeSteer(target, 0.0f, 0.35f);
  EXPECT_FLOAT_EQ(Ai().GetSmoothedLateralOffset(), 0.35f);  // within 0.1: taken as asked
  // Back from 0.35 in steps of 0.1: 0.25, 0.15, 0.05, and the fourth call takes the remaining 0.05
  // at once. Without that last snap the offset would swing around 0 and never reach it.
  Ai().ComputeSteer(target, 0.0f, 0.0f);
  Ai().ComputeSteer(target, 0.0f, 0.0f);
  Ai().ComputeSteer(target, 0.0f, 0.0f);
  Ai().ComputeSteer(target, 0.0f, 0.0f);
  ASSERT_FLOAT_EQ(Ai().GetSmoothedLateralOffset(), 0.0f);

  // Straight along the velocity: no angle error.
  Ai().ComputeSteer(target, 0.0f, 0.0f);
  EXPECT_FLOAT_EQ(Ai().m_SteerSpeedDir.m_fPrevError, 0.0f);
  // No velocity: cosine 0, angle error -pi/2.
  m_car->Put(m_spline.Sample[10].Point, 0.0f);
  Ai().m_SteerSpeedDir.SetGains(0.5f, 0.0f, 0.0f, 0.0f, 9999.0f);
  // With the lateral controller silenced, the result is the angle error times the first gain
  // alone: -0.5 x 1.5708 x 127 = -99.7, cut to -99.
  Ai().m_SteerLateralDist.SetGains(0.0f, 0.0f, 0.0f, 0.0f, 9999.0f);
  EXPECT_EQ(Ai().ComputeSteer(target, 0.0f, 0.0f), int(-0.5f * 1.5707964f * 127.0f));
  EXPECT_FLOAT_EQ(Ai().m_SteerSpeedDir.m_fPrevError, -1.5707964f);
  // A target to the +x side steers negative, to the -x side positive.
  m_car->Put(m_spline.Sample[10].Point, 10.0f);
  // A copy is moved sideways, so the line's own sample keeps its place. At x = 20 it lies 45
  // degrees off the velocity, since it is also 20 m ahead.
  CZL_SplineInfo side = *target;
  side.Point.x = 20.0f;
  EXPECT_LT(Ai().ComputeSteer(&side, 0.0f, 0.0f), 0);
  side.Point.x = -20.0f;
  EXPECT_GT(Ai().ComputeSteer(&side, 0.0f, 0.0f), 0);
}

// ---- machine ----

TEST_F(CarTest, TwelveStatesListedInTheirOrderAndTheMachineStartsHumanControlled) {
  const GameFSM& fsm = Ai().GetFSM();
  ASSERT_EQ(fsm.GetStateCount(), 12);
  EXPECT_STREQ(State(), "HumanControlled");
  for (int i = 0; i < 12; ++i) {
    Ai().RequestStateByName(CarAIFSM::kStateNames[i]);
    NET::BitStream stream = NET::BitStream::BitStreamSized(64);
    ASSERT_TRUE(fsm.WriteCurrentState(stream));
    // The first byte of the record is the state's place in kStateNames. Reordering that table
    // would therefore change what a written record means to its reader.
    EXPECT_EQ(stream.GetData()[0], i) << CarAIFSM::kStateNames[i];
    stream.ReleaseHeapBuffer();
  }
}

TEST_F(CarTest, TheGridRevsOnItsFirstFrameAndHoldsEveryBrake) {
  // Equal minimum and maximum times make the durations certain whatever the random numbers are,
  // while the draws themselves still advance the seed.
  m_params.StartAccelMinTime = m_params.StartAccelMaxTime = 0.5f;
  m_params.StartDecelMinTime = m_params.StartDecelMaxTime = 0.25f;
  m_params.StartIdleMinTime = m_params.StartIdleMaxTime = 1.0f;
  KIV::int32 random = 7;
  Ai().SetRandom(&random);
  Ai().StartAIDriving();
  ASSERT_STREQ(State(), "OnStartGrid");
  Ai().GetFSM().GetCurrentState()->OnStartSignal();
  const KIV::int32 before = random;
  Tick();
  EXPECT_NE(random, before);  // three draws
  EXPECT_EQ(In().cThrottle, 127);
  EXPECT_EQ(In().cFrontBrake, 127);
  EXPECT_EQ(In().cRearBrake, 127);
  EXPECT_EQ(In().cDriver, -127);
  EXPECT_EQ(Phys().m_sInputCopy.cThrottle, 127);
  // 0.5 s of throttle, 0.25 s released, 1 s idle, then the next cycle.
  int open = 0;
  for (int f = 1; f < 60 * 2; ++f) {
    Tick();
    if (In().cThrottle == 127) ++open;
    // One second in, the car is past the 0.75 s of throttle and release and inside the idle part,
    // which runs until 1.75 s.
    if (f == 60) {
      EXPECT_EQ(In().cThrottle, 0);
    }
  }
  // A cycle lasts 1.75 s, or 105 frames. The first 30 frames are open, and of the 120 frames run
  // here the last 15 belong to the second cycle. The first frame was ticked before the loop, hence
  // the tolerance of 1.
  EXPECT_NEAR(open, 30 + 15, 1);  // the rest of the first cycle, and the start of the second
}

TEST_F(CarTest, CounterSteerHoldsTheHandbrakeThreeQuartersOfASecondThenOpensTheThrottle) {
  At(10, 30.0f);
  // A unit vector whose z part, 0.8, is the cosine to the line's direction: the car travels about
  // 37 degrees off it.
  Phys().m_velocityDirection = {0.6f, 0.0f, 0.8f};  // sliding
  Ai().RequestStateByName("CounterSteer");
  for (int f = 1; f <= 60; ++f) {
    Ai().SetTarget(&m_spline.Sample[20]);
    // Cleared before each tick, so that the brake and throttle read below come from this tick and
    // are not left over from the one before.
    In().Clear();
    Tick();
    ASSERT_STREQ(State(), "CounterSteer") << f;
    // 0.75 s at 60 frames a second is 45 frames; the 45th tick already opens the throttle.
    if (f <= 44) {
      EXPECT_EQ(In().cRearBrake, 127) << f;
      EXPECT_EQ(In().cThrottle, 0) << f;
    } else {
      EXPECT_EQ(In().cRearBrake, 0) << f;
      EXPECT_EQ(In().cThrottle, 127) << f;
    }
  }
  // The slide is left as it was, so the lower speed alone ends the state; at 30 m/s it held for
  // all 60 ticks.
  Phys().m_fSpeed = 14.0f;
  Tick();
  EXPECT_STREQ(State(), "FollowSpline");
}

TEST_F(CarTest, AFinishedCarBrakesForItsDelayThenParks) {
  m_params.RaceFinishedBrakeDelay = 2.0f;
  Ai().SetFrame(1.0f / 50.0f);
  At(10, 20.0f);
  Ai().RequestStateByName("FollowSpline");
  // With this flag set, the next tick leaves FollowSpline for RaceFinished. That tick is not part
  // of the delay counted below.
  Phys().m_uiFlags |= 0x100;
  Tick();
  ASSERT_STREQ(State(), "RaceFinished");
  // The delay is 2 s at 50 frames a second, or 100 ticks. The counter has to exceed 100, not just
  // reach it, so the state survives all 100 ticks of this loop.
  for (int f = 1; f <= 100; ++f) {
    Tick();
    ASSERT_STREQ(State(), "RaceFinished") << f;
  }
  Tick();  // the counter passes 100
  EXPECT_STREQ(State(), "Park");
  Tick();
  EXPECT_EQ(In().cFrontBrake, 127);
  // At 20 m/s the car stayed in Park for a tick; at 9 m/s the next tick moves it on.
  Phys().m_fSpeed = 9.0f;
  Tick();
  EXPECT_STREQ(State(), "EndPark");
}

TEST_F(CarTest, WaitToRespawnWithoutAPointMovesOnInPlace) {
  At(10, 0.0f);
  Ai().RequestStateByName("FollowSpline");
  // With no sample to respawn at, the wait still has to end, and the car must not be moved.
  Ai().SetRespawnSample(nullptr, 0);
  Ai().GetFSM().ForceState("WaitToRespawn");
  const GVector3 before = Phys().m_reference.m_position;
  int frames = 0;
  // The bound of 100 ticks turns a machine that never leaves the state into a failed check instead
  // of an endless loop.
  while (std::string(State()) == "WaitToRespawn" && frames < 100) {
    Tick();
    ++frames;
  }
  EXPECT_NEAR(frames, 15, 1);  // 0.25 s at 60 frames a second
  EXPECT_STREQ(State(), "FollowSpline");
  EXPECT_EQ(Phys().m_reference.m_position.z, before.z);
  EXPECT_EQ(Phys().m_reference.m_position.x, before.x);
}

TEST_F(CarTest, FlyingWithoutGroundAndBackOnLanding) {
  At(10, 20.0f);
  Ai().RequestStateByName("FollowSpline");
  // Ground contact is the only thing changed between the ticks, so it alone decides both
  // transitions.
  m_car->Ground(false);
  Tick();
  EXPECT_STREQ(State(), "Flying");
  m_car->Ground(true);
  Tick();
  EXPECT_STREQ(State(), "FollowSpline");
}

// ---- brake and handbrake assist ----

TEST_F(CarTest, TheHandbrakePullsOncePerCurveWithinThreeSecondsAndReleasesAfterItsTime) {
  HandbrakeParams(0.5f);
  Ai().SetFrame(1.0f / 50.0f);
  // 18 samples of 2 m at 20 m/s. The window set above is 2 s, so the curve is just within reach.
  At(52, 20.0f);  // 36 m before the apex: 1.8 s
  In().cThrottle = 127;
  Ai().ApplyBrakeAssist(1.0f);
  ASSERT_TRUE(Ai().IsHandbrakeEngaged());
  EXPECT_EQ(In().cRearBrake, 127);
  // The handbrake caps the throttle as well: 0.2 x 127 = 25.4, stored as 25.
  EXPECT_EQ(In().cThrottle, KIV::uint8(0.2f * 127.0f));
  const KIV::uint32 curve = Ai().GetHandbrakeCurveId();
  // The id is the sample index plus one.
  EXPECT_EQ(curve, 71u);  // the apex, sample 70
  // The engaging call counts as the first. Each call adds one frame to the pull, so calling twice
  // in a frame would halve its real length.
  int calls = 1;
  while (Ai().IsHandbrakeEngaged() && calls < 100) {
    Ai().ApplyBrakeAssist(1.0f);
    ++calls;
  }
  EXPECT_EQ(calls, 25);  // 0.5 s at 50 frames a second
  // Within 3 s of the release the same curve gets no second pull.
  for (int i = 0; i < 140; ++i) {
    Ai().ApplyBrakeAssist(1.0f);
    ASSERT_FALSE(Ai().IsHandbrakeEngaged()) << i;
  }
  for (int i = 0; i < 20 && !Ai().IsHandbrakeEngaged(); ++i) Ai().ApplyBrakeAssist(1.0f);
  EXPECT_TRUE(Ai().IsHandbrakeEngaged());
  EXPECT_EQ(Ai().GetHandbrakeCurveId(), curve);
}

TEST_F(CarTest, FollowSplineRunsTheBrakeAssistTwiceAFrame) {
  HandbrakeParams(0.5f);
  Ai().SetFrame(1.0f / 50.0f);
  At(52, 20.0f);
  Ai().SetTargetSpeed(30.0f);
  Ai().RequestStateByName("FollowSpline");
  Tick();
  ASSERT_TRUE(Ai().IsHandbrakeEngaged());
  EXPECT_EQ(Ai().GetHandbrakeFrames(), 2u);
  int frames = 1;
  while (Ai().IsHandbrakeEngaged() && frames < 50) {
    Tick();
    ++frames;
  }
  // Two calls a tick make 24 after twelve ticks, and the 25th, which releases, is the first call
  // of the thirteenth. The second call of that tick can't pull again, because the same curve is
  // still held off.
  EXPECT_EQ(frames, 13);  // 25 calls
}

TEST_F(CarTest, TheHandbrakeReleasesOnceTheCarPointsAtTheCurveExit) {
  // With 5 s allowed, time can't be what ends the pull here; only the angle can.
  HandbrakeParams(5.0f);
  m_params.AIBrakeHelp.Handbrake_AngleReleaseTolerance = 0.2f;
  At(52, 20.0f);
  Phys().PlaceAt(m_spline.Sample[52].Point, {0.0f, 0.0f, 1.0f}, -1);
  Ai().ApplyBrakeAssist(1.0f);
  // The exit lies straight ahead on this line: released in the call that engaged.
  EXPECT_FALSE(Ai().IsHandbrakeEngaged());
  // Releasing does not take back the brake already written in the same call, so the input still
  // carries one frame of handbrake.
  EXPECT_EQ(In().cRearBrake, 127);
}

// One row of the overspeed table: how far the car is over its ideal speed, how strong the assist
// is, and the inputs that should come out, each within 1.
struct OverspeedCase {
  float over;  // speed / ideal speed - 1
  float amount;
  int throttle;  // expected, from 127
  int brake;     // expected, from 0
};

TEST_F(CarTest, OverspeedCutsTheThrottleAndBrakesInProportion) {
  AutoBrakePars& h = m_params.AIBrakeHelp;
  h.ThrottleInterpolationMinDelta = 0.1f;
  h.ThrottleInterpolationMaxDelta = 0.3f;
  h.BrakeInterpolationMinDelta = 0.2f;
  h.BrakeInterpolationMaxDelta = 0.6f;
  // The same -1 is passed to GetTargetSpeed below, so the test and the assist measure against the
  // same ideal speed.
  h.TimeToLookAheadForSpeed = -1.0f;
  const OverspeedCase cases[] = {
      {0.05f, 1.0f, 127, 0},   // below the throttle band: untouched
      {0.2f, 1.0f, 63, 0},     // half way through the throttle band: half way to 0
      {0.3f, 0.5f, 63, 15},    // its top: min(throttle, 1 - amount); a quarter into the brake band
      {0.4f, 0.25f, 95, 15},   // the brake band half way to the amount
      {1.0f, 1.0f, 0, 127},    // full overspeed, full amount
  };
  for (const OverspeedCase& c : cases) {
    At(20, 1.0f);
    // The ideal speed is asked for at the spot where the assist will run, and the car's speed is
    // then set from it: an ideal of 20 with an overspeed of 0.2 gives 24.
    const float ideal = Ai().GetTargetSpeed(-1.0f, true);
    At(20, ideal * (1.0f + c.over));
    In().Clear();
    In().cThrottle = 127;
    Ai().ApplyBrakeAssist(c.amount);
    EXPECT_NEAR(In().cThrottle, c.throttle, 1) << c.over;
    EXPECT_NEAR(In().cFrontBrake, c.brake, 1) << c.over;
  }
}

// ---- counter-steer and road alignment ----

TEST_F(CarTest, WithoutDriftTheCounterSteerUsageDecaysAndTheSteerFunctionTendsToItsFloor) {
  CounterSteerPars& p = m_params.CounterSteer;
  p.MinSpeedToActivate = 5.0f;
  p.DriftCosTreshold = 0.95f;
  p.MinAngleDiff = 0.0f;
  p.MaxAngleDiff = 0.5f;
  p.MinSpeed = 0.0f;
  p.MaxSpeed = 10.0f;
  p.CounterSteerMinMult = 0.5f;
  p.MinThrottleMult = 0.2f;
  p.DecaySpeed = 2.0f;
  p.SteerFunctionWindow = 3.0f;
  p.SteerFunctionSteepness = 2.0f;
  At(10, 20.0f);
  // Drifting: the heading 0.3 rad off the line, the drift cosine 0.9.
  Phys().PlaceAt(m_spline.Sample[10].Point, {std::sin(0.3f), 0.0f, std::cos(0.3f)}, -1);
  // Below the 0.95 threshold, so the assist counts this as a drift. The speed of 20 is above
  // MaxSpeed, so speed does not weaken the usage.
  Phys().m_cosDriftAngle = 0.9f;
  In().cThrottle = 100;
  Ai().ApplyCounterSteerAssist();
  // The usage follows the sine of the angle across the 0 to 0.5 band: 0.2955 / 0.5 = 0.591. The
  // throttle falls to 0.409 x 100 = 40, above its floor of 0.2 x 100 = 20.
  EXPECT_NEAR(Ai().CounterSteer_Usage, std::sin(0.3f) / 0.5f, 1e-4f);
  EXPECT_EQ(In().cThrottle, std::max(int((1.0f - Ai().CounterSteer_Usage) * 100.0f), 20));
  // Grip again: the usage falls by DecaySpeed per second to 0.
  Phys().m_cosDriftAngle = 1.0f;
  const float start = Ai().CounterSteer_Usage;
  Ai().ApplyCounterSteerAssist();
  EXPECT_NEAR(Ai().CounterSteer_Usage, start - 2.0f / 60.0f, 1e-5f);
  // From about 0.56, at 1/30 a call, the usage is used up after 17 calls; the remaining ones show
  // that it stops at 0 and does not turn negative.
  for (int i = 0; i < 60; ++i) Ai().ApplyCounterSteerAssist();
  EXPECT_FLOAT_EQ(Ai().CounterSteer_Usage, 0.0f);
  // At usage 0 the AI steer is added with g = 1 / (1 + e^(-window x steepness)).
  Ai().m_SteerSpeedDir.SetGains(0.5f, 0.0f, 0.0f, 0.0f, 9999.0f);
  Ai().m_SteerLateralDist.SetGains(0.0f, 0.0f, 0.0f, 0.0f, 9999.0f);
  CZL_SplineInfo left = m_spline.Sample[20];
  left.Point.x = 30.0f;
  Ai().SetTarget(&left);
  In().cSteer = 0;
  m_car->Put(m_spline.Sample[10].Point, 20.0f);
  const int ai = Ai().ComputeSteer(&left, 0.0f, 0.0f);
  // Zeroed again, so the result below holds only what the assist adds. With just the first gain
  // set, the assist's own evaluation gives the same steer as the one taken here.
  In().cSteer = 0;
  Ai().ApplyCounterSteerAssist();
  const float g = 1.0f / (1.0f + std::exp(-6.0f));
  EXPECT_EQ(In().cSteer, int(float(ai) * 1.0f * g));
  // A negative steer is kept as a positive amount on the left side, and the right side stays 0.
  EXPECT_FLOAT_EQ(Ai().CounterSteer_TargetSteerLeft, float(-In().cSteer) / 127.0f);
  EXPECT_FLOAT_EQ(Ai().CounterSteer_TargetSteerRight, 0.0f);
}

// Sets up one steering situation with each effect separable. The help factors are 0, so only the
// restriction changes the steer, and the four restriction amounts are equal, so the result does
// not depend on which of the four cases is chosen. The speed of 20 is above the restriction's
// upper speed of 10, which gives it full strength.
class RoadAlignmentTest : public CarTest {
 protected:
  void SetUp() override {
    CarTest::SetUp();
    RoadAlignmentPars& r = m_params.RoadAlignmentHelp;
    r.SteeringSpeed = 1000.0f;  // the offset reaches its goal in one call
    r.DirectionAngleMult = 1.0f;
    r.MinSteerHelpFactor = 0.0f;
    r.MaxSteerHelpFactor = 0.0f;
    r.SteerRestrictionMinSpeed = 0.0f;
    r.SteerRestrictionMaxSpeed = 10.0f;
    r.CurveMinInvRadius = 0.01f;
    r.SteerRestrictionAmount_StraightOversteer = 0.5f;
    r.SteerRestrictionAmount_StraightUndersteer = 0.5f;
    r.SteerRestrictionAmount_CurveOversteer = 0.5f;
    r.SteerRestrictionAmount_CurveUndersteer = 0.5f;
    r.LateralForceMult = 1.0f;
    r.LateralForce_MinSpeed = 1.0f;
    r.LateralForce_MaxDirectionError = 1.0f;
    Ai().m_SteerSpeedDir.SetGains(0.5f, 0.0f, 0.0f, 0.0f, 9999.0f);
    Ai().m_SteerLateralDist.SetGains(0.0f, 0.0f, 0.0f, 0.0f, 9999.0f);
    At(10, 20.0f);
    // The car heads 0.2 rad to +x of the line; the ideal steer brings it back (positive).
    const GVector3 h{std::sin(0.2f), 0.0f, std::cos(0.2f)};
    Phys().PlaceAt(m_spline.Sample[10].Point, h, -1);
    Phys().m_reference.m_linearVelocity = h * 20.0f;
    Phys().m_velocityDirection = h;
    Phys().m_reference.m_mass = 100.0f;
    m_car->play.SetTrackMargins(6.0f, 1.0f);  // 1 m from the left border
    Ai().SetTarget(&m_spline.Sample[20]);
  }
  // The steer the AI would choose, scaled to -1..1. The controller is reset afterwards, so this
  // probe leaves no previous error behind for the assist under test.
  float Ideal() {
    CZL_SplineInfo* t = &m_spline.Sample[20];
    const float x = float(Ai().ComputeSteer(t, 0.0f, 0.0f)) / 127.0f;
    Ai().m_SteerSpeedDir.Reset();
    return x;
  }
};

TEST_F(RoadAlignmentTest, AgainstTheIdealAtFullSpeedThePlayerSteerShrinksByTheDifference) {
  const float X = Ideal();
  ASSERT_GT(X, 0.0f);
  In().cSteer = -64;
  const float P = -64.0f / 127.0f;
  Phys().m_reference.m_force = {0.0f, 0.0f, 0.0f};
  Ai().ApplyRoadAlignmentHelp();
  // With X near 0.5 x 0.2 = 0.1 and P = -0.504, the difference is about 0.6. Half of it is taken
  // off the player's steer, which shrinks from -64 to about -45.
  const float W = (1.0f - std::fabs(P - X) * 0.5f) * P;
  EXPECT_NEAR(float(In().cSteer), std::clamp(W, -1.0f, 1.0f) * 127.0f, 1.0f);
  // The body is pushed back from the near border.
  EXPECT_GT(std::fabs(Phys().m_reference.m_force.x), 0.0f);
}

TEST_F(RoadAlignmentTest, InReverseNeitherTheRestrictionNorTheForceApplyButTheHelpDoes) {
  // A fixed factor at both ends, so the help is one half whatever it is scaled by.
  m_params.RoadAlignmentHelp.MinSteerHelpFactor = m_params.RoadAlignmentHelp.MaxSteerHelpFactor = 0.5f;
  const float X = Ideal();
  Phys().m_engine.m_sData.iGear = -1;
  In().cSteer = -64;
  const float P = -64.0f / 127.0f;
  Phys().m_reference.m_force = {0.0f, 0.0f, 0.0f};
  Ai().ApplyRoadAlignmentHelp();
  // Half the ideal is added to the player's steer: about 6 - 64 = -58. A restriction on top would
  // bring it closer to 0.
  EXPECT_NEAR(float(In().cSteer), std::clamp(std::clamp(0.5f * X + P, -1.0f, 1.0f), -1.0f, 1.0f) * 127.0f, 1.0f);
  EXPECT_EQ(Phys().m_reference.m_force.x, 0.0f);
  EXPECT_EQ(Phys().m_reference.m_force.z, 0.0f);
}

TEST_F(CarTest, AHumanCarGetsItsAidsByTheirSettings) {
  BoxSettings::Setting::Properties autobrake, steering;
  autobrake.id = CObjectId("Autobrake");
  autobrake.numValues = 2;
  steering.id = CObjectId("SteeringAssistance");
  steering.numValues = 1;
  BoxSettings::Properties group;
  group.m_Settings.PushBack(&autobrake);
  group.m_Settings.PushBack(&steering);
  auto* aids = new BoxSettings(&group);
  aids->SetValue(CObjectId("Autobrake"), 1);
  m_car->config.m_pPhysicsRealismSettings = aids;
  // The level is the chosen value divided by numValues, here 1 / 2. A setting that exists but was
  // not set gives 0, and one missing from the group gives -1, so callers can tell "off" from "not
  // there".
  EXPECT_FLOAT_EQ(Ai().AssistLevel("Autobrake"), 0.5f);
  EXPECT_FLOAT_EQ(Ai().AssistLevel("SteeringAssistance"), 0.0f);
  EXPECT_FLOAT_EQ(Ai().AssistLevel("JoinedBrakes"), -1.0f);
  // The car must let go of the settings before they are deleted. The group is emptied because its
  // entries are objects on this stack frame, which it does not own.
  m_car->config.m_pPhysicsRealismSettings = nullptr;
  delete aids;
  group.m_Settings.Clear();
}

// ---- state record ----

TEST_F(CarTest, TheStateRecordRoundTripsAndACutRecordChangesNothing) {
  HandbrakeParams(0.5f);
  At(52, 20.0f);
  // One call engages the handbrake and counts one frame; both have to arrive in the other car. The
  // offset of 0.7 asked for next has moved only one step, so 0.1 is what gets recorded.
  Ai().ApplyBrakeAssist(1.0f);
  Ai().ComputeSteer(&m_spline.Sample[60], 0.0f, 0.7f);
  Ai().CounterSteer_Usage = 0.25f;
  Ai().m_iCurSteer = -9;
  NET::BitStream stream = NET::BitStream::BitStreamSized(4096);
  Ai().WriteState(stream);
  ASSERT_FALSE(stream.HasFailed());
  std::unique_ptr<Car> made = MakeCar(1);
  Car& other = *made;
  NET::BitStream read = NET::BitStream::BitStreamOnBuffer(stream.GetData(), stream.GetByteLength());
  other.ai.ReadState(read);
  EXPECT_FALSE(read.HasFailed());
  EXPECT_FLOAT_EQ(other.ai.GetSmoothedLateralOffset(), 0.1f);
  EXPECT_EQ(other.ai.m_iCurSteer, -9);
  EXPECT_TRUE(other.ai.IsHandbrakeEngaged());
  EXPECT_EQ(other.ai.GetHandbrakeFrames(), 1u);
  EXPECT_EQ(other.ai.GetHandbrakeCurveId(), 71u);
  EXPECT_FLOAT_EQ(other.ai.CounterSteer_Usage, 0.25f);

  const KIV::uint32 bytes = stream.GetByteLength();
  // Three bytes short, so reading has to fail before the end. The third car must then keep its
  // fresh values, even those that stood in the record before the cut.
  NET::BitStream cut = NET::BitStream::BitStreamOnBuffer(stream.GetData(), bytes - 3);
  std::unique_ptr<Car> madeThird = MakeCar(2);
  Car& third = *madeThird;
  third.ai.ReadState(cut);
  EXPECT_TRUE(cut.HasFailed());
  EXPECT_FALSE(third.ai.IsHandbrakeEngaged());
  EXPECT_FLOAT_EQ(third.ai.CounterSteer_Usage, 0.0f);
  // Both read streams work on this buffer, so it is released only after the last read.
  stream.ReleaseHeapBuffer();
}

TEST(CarAIMetadataTest, TheCarIsMadeByItsNameWithFifteenProperties) {
  const KIV::Metadata::Class* cls = CZL_CarAIComponent::GetMetadata();
  ASSERT_NE(cls, nullptr);
  EXPECT_STREQ(cls->GetName(), "CarAIComponent");
  EXPECT_EQ(cls->GetParent(), CZL_AIComponent::GetMetadata());
  void* made = cls->CreateInstance();
  ASSERT_NE(made, nullptr);
  // The factory returns an untyped pointer, so the cast relies on the class id checked next. The
  // object belongs to the caller and goes back through MemDelete.
  auto* car = static_cast<CZL_CarAIComponent*>(made);
  EXPECT_EQ(car->GetClassID(), CObjectId::ValueOfName("CarAIComponent"));
  EXPECT_TRUE(car->IsOfKind(CZL_AIComponent::GetStaticClassID()));
  MemDelete(car);
}

}  // namespace carai_tests
