#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ai/AIConfig.h"
#include "ai/BikeAIComponent.h"
#include "ai/BikeAIFSM.h"
#include "ai/DRCA.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/elements/states/SemaphoreRaceState.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelib/play/flags/WarningFlags.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/setup/BoxSettings.h"
#include "gamelib/tests/RaceTestSupport.h"
#include "gamelib/tests/ScriptedRaceSide.h"
#include "genericlib/MemoryHelpers.h"
#include "net/BitStream.h"
#include "physics/vehicle/VehicleElement.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace bikeai_tests {

using KIV::GVector3;

class Race : public racetest::TestRace {
 public:
  void UseSettings(CAbsRaceSettings* settings) { m_pSettings = settings; }
};

// The bike component with the frame's values a test sets by hand.
class TestBike : public CZL_BikeAIComponent {
 public:
  void SetFrame(float dt) { m_fDt = dt; }
  void SetTargetPoint(const GVector3& p) { m_vTargetPoint = p; }
  void SetPrevious(const Physics::Vehicle::Input& in) { m_PreviousInput = in; }
  void SetTargetSpeed(float v) { m_fTargetSpeed = v; }
  void SetRace(CAbsRace* race) { m_pRace = race; }
  void CheckBlocked() { UpdateBlocked(); }
};

// One rider: vehicle, physics, play and bike components, linked as the vehicle set-up links them.
struct Rider {
  explicit Rider(int index) {
    vehicle.SetPhysicsComponent(MemNew<CZL_PhysicsComponent>(CObjectId("TB"), false));
    physics = vehicle.GetPhysicsComponent();
    physics->Index = index;
    vehicle.SetConfig(&config);
    physics->SetOwner(&vehicle);
    vehicle.m_poPlayComponent = &play;
    play.Init(&vehicle, nullptr, physics);
    vehicle.SetAIComponent(&ai);
    ai.SetOwner(&vehicle);
  }
  ~Rider() {
    vehicle.m_poPlayComponent = nullptr;
    vehicle.SetConfig(nullptr);
  }
  CVehicleCfg config;
  CZL_BaseVehicle vehicle;
  CZL_PhysicsComponent* physics = nullptr;  // the vehicle's
  CZL_PlayComponent play;
  TestBike ai;
};

// A field of riders on a straight track along +z, 5 m to either border. Rider 0 is the one under test.
class BikeFieldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_params = std::make_unique<AI_Parameters>();
    if (m_params->TrackAIConfig == nullptr) {
      m_params->TrackAIConfig = static_cast<Track_AIConfig*>(Track_AIConfig::GetMetadata()->CreateInstance());
    }
    m_race.UseSettings(&m_settings);
    m_spline.Setup("AIGuidanceSpline", 0.0f, false);
    ASSERT_TRUE(m_spline.Allocate(200));
    for (int i = 0; i < 200; ++i) {
      m_spline.Sample[i].Point = {0.0f, 0.0f, 2.0f * float(i)};
      m_spline.Sample[i].LeftDistance = 5.0f;
      m_spline.Sample[i].RightDistance = 5.0f;
    }
    m_spline.ComputeFrames();
  }
  void TearDown() override {
    m_riders.clear();
    m_race.UseSettings(nullptr);
    AIConfig::DestroyInstance();
  }
  void MakeField(int count) {
    for (int i = 0; i < count; ++i) m_riders.push_back(std::make_unique<Rider>(i));
    for (auto& r : m_riders) m_field.push_back(r->physics);
    KIV::CGrowableArray<CZL_SampledSpline*> lines;
    lines.PushBack(&m_spline);
    CZL_SampledSpline* splines[] = {&m_spline};
    for (int i = 0; i < count; ++i) {
      Rider& r = *m_riders[i];
      r.ai.m_poAIParams = m_params.get();
      r.play.SetupSplines(lines, nullptr, count, {0.0f, 0.0f, 10.0f}, nullptr);
      r.ai.Init(&m_race, splines, 1, nullptr, {0.0f, 0.0f, 10.0f});
      r.ai.SetVehicles(m_field.data(), count, i);
      r.physics->SetControlFlags(CZL_PhysicsComponent::kFlagAI);
    }
  }
  // Rider i at gap d ahead of rider 0, offset (Side . (pos - point)) e, speed u.
  void Put(int i, float d, float e, float u) {
    Rider& r = *m_riders[i];
    m_riders[0]->play.OpponentDistance[i] = d;
    r.play.SideDistanceFromSpline = e;
    r.ai.m_fTargetSide = -e;  // each rider aims where it rides
    r.physics->PlaceAt({0.0f, 0.0f, 10.0f + d}, {0.0f, 0.0f, 1.0f}, -1);
    r.physics->m_fSpeed = u;
    r.physics->m_reference.m_linearVelocity = {0.0f, 0.0f, u};
  }
  TestBike& Own() { return m_riders[0]->ai; }
  CZL_PhysicsComponent& OwnPhysics() { return *m_riders[0]->physics; }
  DRCA& Avoidance() { return *Own().m_pCollisionAvoidance; }

  std::unique_ptr<AI_Parameters> m_params;
  CAbsRaceSettings m_settings;
  Race m_race;
  CZL_SampledSpline m_spline;
  std::vector<std::unique_ptr<Rider>> m_riders;
  std::vector<CZL_PhysicsComponent*> m_field;
};

// ---- collision avoidance ----

class AvoidanceTest : public BikeFieldTest {
 protected:
  void SetUp() override {
    BikeFieldTest::SetUp();
    AvoidancePars& a = m_params->Avoidance;
    a.MinOvertakeLateralDistance = 0.5f;
    a.MaxOvertakeLateralDistance = 1.0f;
    a.DistanceFromBlockedBorder = 0.5f;
    a.DangerMult = 100.0f;  // the target side takes the choice at once
    a.NonDangerMult = 100.0f;
    m_params->SteerBorderLimit = 0.5f;
    MakeField(3);
    Put(1, 500.0f, 0.0f, 20.0f);  // both out of reach until placed
    Put(2, 500.0f, 0.0f, 20.0f);
    OwnPhysics().m_fSpeed = 20.0f;
    Own().SetTargetSpeed(20.0f);
  }
  void Plan() {
    Avoidance().Gather();
    Avoidance().PlanLateral(0.1f);
  }
};

TEST_F(AvoidanceTest, OnlyRidersAboutToBeReachedWithinThreeSecondsGetAnInterval) {
  struct Case {
    float gap, speed;
    bool blocks;
    float timeToReach;
  };
  for (const Case& k : {Case{10.0f, 16.0f, true, 2.5f}, Case{15.0f, 16.0f, false, 3.75f}, Case{10.0f, 20.0f, false, -1.0f},
                        Case{10.0f, 25.0f, false, -1.0f}}) {
    Own().m_fTargetSide = 0.0f;
    Avoidance().m_fTimeToReach = -1.0f;
    Put(1, k.gap, 0.0f, k.speed);
    Plan();
    EXPECT_FLOAT_EQ(Avoidance().m_fTimeToReach, k.timeToReach) << k.gap << " " << k.speed;
    // A blocking rider straight ahead sends the target side off the spline.
    EXPECT_EQ(Own().m_fTargetSide != 0.0f, k.blocks) << k.gap << " " << k.speed;
    EXPECT_FALSE(Avoidance().m_roadIsBlocked);
  }
}

TEST_F(AvoidanceTest, ARiderAlongsideClosesItsSideAndTwoCloseTheRoad) {
  // On the "RightDistance" side (planner position 1.4): everything above its low edge is closed.
  Put(1, 2.0f, -1.4f, 20.0f);
  Plan();
  // Low edge: 1.4 - 0.2 - (0.005 x 20 + margin 1 + 0.2 alongside) = -0.1; less the border distance.
  EXPECT_NEAR(Own().m_fTargetSide, -0.1f - 0.5f, 1e-5f);
  EXPECT_FALSE(Avoidance().m_roadIsBlocked);
  EXPECT_FLOAT_EQ(Avoidance().m_fTimeToReach, 0.0f);
  // A second one alongside on the other side: no room left, back to the spline.
  Put(2, -1.0f, 1.4f, 20.0f);
  m_params->Avoidance.MaxOvertakeRearDetection = -5.0f;  // riders just behind are watched too
  m_params->Avoidance.MinOvertakeRearDetection = -5.0f;
  Plan();
  EXPECT_TRUE(Avoidance().m_roadIsBlocked);
  EXPECT_NEAR(Own().m_fTargetSide, 0.0f, 1e-5f);
}

TEST_F(AvoidanceTest, AggressivityNarrowsTheMarginOverTheRaceAndEqualTimesAreAStep) {
  Driver_AIConfig skills;
  skills.Aggressivity = 1.0f;
  Own().m_pDriverSkills = &skills;
  Put(1, 2.0f, -0.9f, 20.0f);
  struct Case {
    float minTime, maxTime, clock, margin;
  };
  for (const Case& k : {Case{10.0f, 60.0f, 70.0f, 0.5f}, Case{10.0f, 60.0f, 5.0f, 1.0f}, Case{10.0f, 60.0f, 35.0f, 0.75f},
                        Case{30.0f, 30.0f, 29.0f, 1.0f}, Case{30.0f, 30.0f, 30.0f, 0.5f}, Case{0.0f, 0.0f, 0.0f, 0.5f}}) {
    m_params->Avoidance.AggressivityMinRaceTime = k.minTime;
    m_params->Avoidance.AggressivityMaxRaceTime = k.maxTime;
    Own().SetClock(k.clock);
    Own().m_fTargetSide = 0.0f;
    Plan();
    // Target = 0.9 - 0.2 - (0.1 + margin + 0.2) - 0.5.
    EXPECT_NEAR(Own().m_fTargetSide, -0.1f - k.margin, 1e-5f) << k.minTime << " " << k.maxTime << " " << k.clock;
    EXPECT_TRUE(std::isfinite(Own().m_fTargetSide));
  }
  Own().m_pDriverSkills = nullptr;
}

TEST_F(AvoidanceTest, ASlowBlockingRiderSetsThePaceButNeverBelowFortyKmh) {
  m_params->TrackAIConfig->UseAlignToTargetSpeedOnStart = true;
  m_params->Avoidance.AggressivityMaxRaceTime = 60.0f;
  Own().SetClock(5.0f);  // the start phase
  Put(1, 3.0f, 0.0f, 9.0f);
  m_riders[1]->ai.SetTargetSpeed(9.0f);  // an AI rider's reference speed is what counts
  Plan();
  EXPECT_FLOAT_EQ(Own().GetCurrentTargetSpeed(), 11.111112f);
  // A blocking rider at 15 m/s paces the rider to 15.
  Own().SetTargetSpeed(20.0f);
  m_riders[1]->ai.SetTargetSpeed(15.0f);
  Plan();
  EXPECT_FLOAT_EQ(Own().GetCurrentTargetSpeed(), 15.0f);
  // After the start phase the pace is the rider's own again.
  Own().SetTargetSpeed(20.0f);
  Own().SetClock(61.0f);
  Plan();
  EXPECT_FLOAT_EQ(Own().GetCurrentTargetSpeed(), 20.0f);
}

TEST_F(AvoidanceTest, InTheWarmUpLapABlockingRiderSetsThePaceButNeverBelowFortyKmh) {
  racetest::HeldRaceConfigs configs;
  RaceConfig& config = configs.Add(CObjectId());
  config.FSM.InitialState = CObjectId("WarmUpLap");
  racetest::HeldRaceConfigs::AddState(config, "WarmUpLap", ERaceState_RaceStarted);
  CAbsRaceSettings* settings = racetest::MakeSettings({{0}, {0}, {0}});
  {
    racetest::TestRace race;
    race.Init(settings, nullptr);
    race.Start("TRK", true);
    race.SetRaceState(CObjectId("WarmUpLap"));
    ASSERT_NE(race.GetCurrentRaceState(), nullptr);
    Own().SetRace(&race);
    Own().SetClock(100.0f);  // long after the start phase
    m_params->TrackAIConfig->AlignToTargetSpeedPercentage = 0.5f;  // not applied in the warm-up lap
    Put(1, 3.0f, 0.0f, 9.0f);
    m_riders[1]->ai.SetTargetSpeed(9.0f);
    // Without the warm-up switch the rider keeps its pace.
    Plan();
    EXPECT_FLOAT_EQ(Own().GetCurrentTargetSpeed(), 20.0f);
    m_params->WarmUpLapBehaviour.ReduceOvertakesInWarmUp = true;
    Plan();
    EXPECT_FLOAT_EQ(Own().GetCurrentTargetSpeed(), 11.111112f);
    Own().SetTargetSpeed(20.0f);
    m_riders[1]->ai.SetTargetSpeed(14.0f);
    Plan();
    EXPECT_FLOAT_EQ(Own().GetCurrentTargetSpeed(), 14.0f);
    Own().SetRace(&m_race);
  }
  racetest::DeleteSettings(settings);
}

TEST_F(AvoidanceTest, MoreContributorsThanIntervalSlotsAreLeftOutOfThePlan) {
  // 40 riders behind the own rider, all watched: the list grows, the tables stop at 29.
  for (int i = 0; i < 40; ++i) {
    AIGuidanceContributor* c = Avoidance().AddContributor();
    ASSERT_NE(c, nullptr);
    c->free = false;
    c->vehicle = m_riders[1]->physics;
  }
  EXPECT_EQ(Avoidance().CountInUse(), 40);
  Avoidance().PlanLateral(0.1f);  // must not write past the tables (the sanitizer build checks)
  Avoidance().Reset();
  EXPECT_EQ(Avoidance().CountInUse(), 0);
  EXPECT_TRUE(Avoidance().GetContributors()[0].free);
  EXPECT_EQ(Avoidance().GetContributors()[0].Radius, 1.0f);
}

TEST_F(AvoidanceTest, GatherTakesRidersBetweenTheRearLimitAndAHundredMetresAndReusesItsEntries) {
  Driver_AIConfig skills;
  skills.Fighting = 0.0f;  // the rear limit is MaxOvertakeRearDetection
  m_params->Avoidance.MaxOvertakeRearDetection = -8.0f;
  Own().m_pDriverSkills = &skills;
  Put(1, -7.0f, 0.0f, 20.0f);
  Put(2, 101.0f, 0.0f, 20.0f);
  const int capacity = Avoidance().GetContributors().Count();
  Avoidance().Gather();
  ASSERT_EQ(Avoidance().CountInUse(), 1);
  const AIGuidanceContributor& c = Avoidance().GetContributors()[0];
  EXPECT_EQ(c.vehicle, m_riders[1]->physics);
  EXPECT_EQ(c.kind, AIGuidanceContributor::kKindRider);
  EXPECT_FLOAT_EQ(c.SplineDistance, -7.0f);
  EXPECT_FLOAT_EQ(c.Radius, 2.1f * 0.5f * m_params->Avoidance.AdditionalRadius);
  for (int frame = 0; frame < 10; ++frame) Avoidance().Gather();
  EXPECT_EQ(Avoidance().GetContributors().Count(), capacity);
  Own().m_pDriverSkills = nullptr;
}

TEST_F(AvoidanceTest, TheCollisionConeCorrectsSteeringAndSpeedOnlyWithAThreat) {
  m_params->Avoidance.AggressivityMinRaceTime = 0.0f;
  m_params->Avoidance.AggressivityMaxRaceTime = 0.0f;
  m_params->Avoidance.ForwardAccelerationThreshold = 50.0f;
  m_params->Avoidance.HeadingRateThreshold = 50.0f;
  Own().SetClock(10.0f);
  CZL_PhysicsComponent& own = OwnPhysics();
  own.PlaceAt({0.0f, 0.0f, 10.0f}, {0.0f, 0.0f, 1.0f}, -1);
  own.m_reference.m_linearVelocity = {0.0f, 0.0f, 20.0f};
  own.m_travelDirection = {0.0f, 0.0f, 1.0f};
  // A standing rider 10 m ahead, slightly to the side: a threat within the time limits.
  Put(1, 10.0f, 0.0f, 0.0f);
  m_riders[1]->physics->m_reference.m_position = {0.3f, 0.0f, 20.0f};
  struct Case {
    float speed;
    bool noTargetErrors;
    bool changes;
  };
  for (const Case& k : {Case{20.0f, false, true}, Case{0.4f, false, false}, Case{20.0f, true, false}}) {
    own.m_fSpeed = k.speed;
    own.m_sInput.cSteer = 0;
    Own().SetTargetSpeed(20.0f);
    Own().m_fTargetSide = 0.0f;
    Own().SetNoTargetErrorsMode(k.noTargetErrors);
    Avoidance().Gather();
    Avoidance().AvoidVelocityObstacles(0.1f);
    const bool changed = own.m_sInput.cSteer != 0 || Own().GetCurrentTargetSpeed() != 20.0f;
    EXPECT_EQ(changed, k.changes) << k.speed << " " << k.noTargetErrors;
  }
  // No rider ahead: nothing changes.
  Put(1, -50.0f, 0.0f, 0.0f);
  Own().SetNoTargetErrorsMode(false);
  own.m_fSpeed = 20.0f;
  own.m_sInput.cSteer = 13;
  Avoidance().Gather();
  Avoidance().AvoidVelocityObstacles(0.1f);
  EXPECT_EQ(own.m_sInput.cSteer, 13);
  EXPECT_FLOAT_EQ(Own().GetCurrentTargetSpeed(), 20.0f);
}

TEST_F(AvoidanceTest, ZeroLimitsAndThresholdsSkipTheirCorrectionAndUpdateNeedsAnOwner) {
  AvoidancePars& a = m_params->Avoidance;
  CZL_PhysicsComponent& own = OwnPhysics();
  own.PlaceAt({0.0f, 0.0f, 10.0f}, {0.0f, 0.0f, 1.0f}, -1);
  own.m_fSpeed = 20.0f;
  own.m_reference.m_linearVelocity = {0.0f, 0.0f, 20.0f};
  Put(1, 10.0f, 0.0f, 0.0f);
  m_riders[1]->physics->m_reference.m_position = {0.3f, 0.0f, 20.0f};
  for (int which = 0; which < 4; ++which) {
    a.SpeedCollisionTimeLimit = which == 0 ? 0.0f : 2.0f;
    a.SteerCollisionTimeLimit = which == 1 ? 0.0f : 2.0f;
    a.ForwardAccelerationThreshold = which == 2 ? 0.0f : 50.0f;
    a.HeadingRateThreshold = which == 3 ? 0.0f : 50.0f;
    own.m_sInput.cSteer = 0;
    Own().SetTargetSpeed(20.0f);
    Avoidance().Gather();
    Avoidance().AvoidVelocityObstacles(0.1f);
    EXPECT_TRUE(std::isfinite(Own().GetCurrentTargetSpeed())) << which;
    // A zero speed limit leaves the speed and a zero steer limit the steering (the other correction
    // still runs); with a zero threshold no rider passes the cone's tests at all.
    EXPECT_EQ(Own().GetCurrentTargetSpeed() == 20.0f, which != 1) << which;
    EXPECT_EQ(own.m_sInput.cSteer == 0, which != 0) << which;
  }
  DRCA alone;
  alone.Update(0.1f);  // no owner: nothing
  EXPECT_EQ(alone.CountInUse(), 0);
}

TEST(AvoidancePhaseTest, APhaseRampsBetweenItsTimesAndIsAStepWhenTheyMeet) {
  EXPECT_FLOAT_EQ(AvoidancePhase(5.0f, 0.0f, 10.0f), 0.5f);
  EXPECT_FLOAT_EQ(AvoidancePhase(-1.0f, 0.0f, 10.0f), 0.0f);
  EXPECT_FLOAT_EQ(AvoidancePhase(11.0f, 0.0f, 10.0f), 1.0f);
  EXPECT_FLOAT_EQ(AvoidancePhase(2.9f, 3.0f, 3.0f), 0.0f);
  EXPECT_FLOAT_EQ(AvoidancePhase(3.0f, 3.0f, 3.0f), 1.0f);
}

// ---- the bike's laws ----

class BikeLawTest : public BikeFieldTest {
 protected:
  void SetUp() override {
    BikeFieldTest::SetUp();
    AutoBrakePars& help = m_params->AIBrakeHelp;
    help.ThrottleInterpolationMinDelta = help.ThrottleInterpolationMaxDelta = 0.1f;
    help.BrakeInterpolationMinDelta = help.BrakeInterpolationMaxDelta = 0.2f;
    m_params->PlayerBrakeHelp.ThrottleInterpolationMinDelta = 0.1f;
    MakeField(2);
    Put(1, 500.0f, 0.0f, 0.0f);
    OwnPhysics().PlaceAt({0.0f, 0.0f, 10.0f}, {0.0f, 0.0f, 1.0f}, -1);
    Own().SetFrame(1.0f / 60.0f);
  }
  void Speed(float v) {
    OwnPhysics().m_fSpeed = v;
    OwnPhysics().m_reference.m_linearVelocity = {0.0f, 0.0f, v};
  }
  // A sample 30 m ahead on the spline with the given border distances.
  CZL_SplineInfo Sample(float left, float right) const {
    CZL_SplineInfo s = m_spline.Sample[20];
    s.LeftDistance = left;
    s.RightDistance = right;
    return s;
  }
  Physics::Vehicle::Input& In() { return OwnPhysics().m_sInput; }
};

TEST_F(BikeLawTest, AStraightAimOrATightCircleGivesNoLean) {
  Speed(20.0f);
  const GVector3 forward{0.0f, 0.0f, 1.0f};
  struct Case {
    GVector3 aim;
    bool leans;
  };
  for (const Case& k : {Case{{0.0f, 0.0f, 40.0f}, false},   // straight ahead
                        Case{{0.001f, 0.0f, 40.0f}, false},  // |c| x 10000 <= |D|^2
                        Case{{1.0f, 0.0f, 11.0f}, false},    // radius 1 m
                        Case{{-4.0f, 0.0f, 14.0f}, false},   // radius 4 m
                        Case{{10.0f, 0.0f, 30.0f}, true}, Case{{-10.0f, 0.0f, 30.0f}, true}}) {
    Own().SetAimPoint(k.aim);
    const float lean = Own().ComputeArcLean(forward);
    EXPECT_TRUE(std::isfinite(lean));
    EXPECT_EQ(lean != 0.0f, k.leans) << k.aim.x << " " << k.aim.z;
  }
  // The two turning directions lean to opposite sides.
  Own().SetAimPoint({10.0f, 0.0f, 30.0f});
  const float one = Own().ComputeArcLean(forward);
  Own().SetAimPoint({-10.0f, 0.0f, 30.0f});
  EXPECT_FLOAT_EQ(Own().ComputeArcLean(forward), -one);
}

TEST_F(BikeLawTest, TargetOffsetsAreClampedIntoARangeThatHoldsTheSpline) {
  Own().SetFrame(1.0f);  // the aim point takes the raw aim at once
  struct Case {
    float left, right, targetSide, expected;
  };
  for (const Case& k : {Case{5.0f, 5.0f, 10.0f, 4.5f}, Case{5.0f, 5.0f, -10.0f, -4.5f}, Case{0.3f, 0.3f, 3.0f, 0.0f},
                        Case{0.3f, 0.3f, -3.0f, 0.0f}, Case{5.0f, 5.0f, 1.0f, 1.0f}}) {
    const CZL_SplineInfo target = Sample(k.left, k.right);
    Own().SetTargetPoint(target.Point);
    Own().SetAimPoint(target.Point);
    Own().m_fTargetSide = k.targetSide;
    Own().m_fBaseTargetSide = 0.0f;
    Own().ComputeSteer(&target, 0.0f);
    EXPECT_NEAR(Own().GetAimPoint().x, target.Point.x - target.Side.x * k.expected, 1e-4f) << k.left << " " << k.targetSide;
    EXPECT_NEAR(Own().GetAimPoint().z, target.Point.z - target.Side.z * k.expected, 1e-4f) << k.left << " " << k.targetSide;
  }
  // The no-target-errors mode zeroes both offsets.
  Own().SetNoTargetErrorsMode(true);
  const CZL_SplineInfo target = Sample(5.0f, 5.0f);
  Own().m_fTargetSide = 2.0f;
  Own().m_fBaseTargetSide = 1.0f;
  Own().ComputeSteer(&target, 0.0f);
  EXPECT_EQ(Own().m_fTargetSide, 0.0f);
  EXPECT_EQ(Own().m_fBaseTargetSide, 0.0f);
}

TEST_F(BikeLawTest, TheThrottleLawOpensFullyWhenSlowAndIsCappedAtTheBorders) {
  Physics::Vehicle::Input open{};
  open.cThrottle = 127;
  Own().SetPrevious(open);
  const CZL_SplineInfo target = Sample(5.0f, 5.0f);
  m_params->ThrottleAccelInterpolationDeltaSpeed = 10.0f;
  OwnPhysics().m_fSideToCMDistance = 0.0f;
  m_riders[0]->play.UpdateTracking(OwnPhysics().m_reference.m_position);  // mid-track
  struct Case {
    float speed, targetSpeed;
    int throttle;
  };
  // Below 7 m/s with a target above 2 m/s: full, whatever the speed error; else the ramp (here
  // 0.15), reached from full at the closing rate (at 5 m/s for 1.9 the overspeed help cuts once more).
  for (const Case& k : {Case{5.0f, 6.0f, 127}, Case{6.9f, 7.0f, 127}, Case{5.0f, 1.9f, 121}, Case{8.0f, 9.0f, 124}}) {
    Speed(k.speed);
    Own().SetTargetSpeed(k.targetSpeed);
    In().Clear();
    Own().ApplyThrottle(&target, 1.0f);
    EXPECT_EQ(In().cThrottle, k.throttle) << k.speed << " " << k.targetSpeed;
  }
  // Within 1 % of the track's width from a border the throttle stays at 0.75 x 127 x factor.
  Speed(20.0f);
  Own().SetTargetSpeed(40.0f);
  for (float x : {-4.95f, 4.95f, -6.0f, 6.0f, 0.0f}) {
    OwnPhysics().PlaceAt({x, 0.0f, 10.0f}, {0.0f, 0.0f, 1.0f}, -1);
    m_riders[0]->play.UpdateTracking(OwnPhysics().m_reference.m_position);
    In().Clear();
    Own().ApplyThrottle(&target, 0.8f);
    EXPECT_EQ(In().cThrottle, x == 0.0f ? int(127.0f * 0.8f) : int(0.75f * 127.0f * 0.8f)) << x;
  }
}

TEST_F(BikeLawTest, TheBrakeHelpCutsTheThrottleAndBrakesOnOverspeedWithStepsAtEqualBounds) {
  Physics::Vehicle::Input previous{};
  previous.cThrottle = 127;
  Own().SetPrevious(previous);
  Own().SetTargetSpeed(10.0f);
  m_params->AIBrakeHelp.BrakePressureSpeed = -1.0f;  // unset: no rate limit
  struct Case {
    float speed;
    int throttle, brake;
  };
  // 5 % over: below the step, nothing; 50 % over: throttle cut by the close speed, full brake.
  for (const Case& k : {Case{10.5f, 127, 0}, Case{15.0f, 124, 127}}) {
    Speed(k.speed);
    In().Clear();
    In().cThrottle = 127;
    Own().ApplyBrakeHelp(1.0f);
    EXPECT_EQ(In().cThrottle, k.throttle) << k.speed;
    EXPECT_EQ(In().cFrontBrake, k.brake) << k.speed;
  }
  // A human rider below the throttle step is left alone.
  OwnPhysics().SetControlFlags(CZL_PhysicsComponent::kFlagHuman);
  Speed(10.5f);
  In().Clear();
  In().cThrottle = 100;
  In().cFrontBrake = 30;
  Own().ApplyBrakeHelp(1.0f);
  EXPECT_EQ(In().cThrottle, 100);
  EXPECT_EQ(In().cFrontBrake, 30);
}

TEST_F(BikeLawTest, AHumanWithoutGroundHelpGetsNoAidAndTheDeadzoneBlendsTheWeight) {
  OwnPhysics().SetControlFlags(CZL_PhysicsComponent::kFlagHuman);
  Speed(20.0f);
  Own().SetFrame(1.0f);
  m_params->PlayerAutorider.ApplyHumanHelpOnGround = false;
  In().Clear();
  In().cThrottle = 60;
  In().cDriver = 0;
  Own().ApplyRidingAids();
  EXPECT_EQ(In().cThrottle, 60);
  EXPECT_EQ(In().cDriver, 0);
  m_params->PlayerAutorider.ApplyHumanHelpOnGround = true;
  Own().ApplyRidingAids();
  EXPECT_EQ(In().cDriver, -60);  // inside the deadzone the weight follows brake minus throttle
}

// The player's tuck-in follows the auto rider of his vehicle's riding aids: on, off, or no aid list.
TEST_F(BikeLawTest, AHumanTucksInOnlyWithTheAutoRiderAidOn) {
  OwnPhysics().SetControlFlags(CZL_PhysicsComponent::kFlagHuman);
  Speed(20.0f);
  BoxSettings::Setting::Properties autoRider;
  autoRider.id = CObjectId("AutoRider");
  autoRider.numValues = 1;
  BoxSettings::Properties group;
  group.m_Settings.PushBack(&autoRider);
  BoxSettings aids(&group);
  struct Case {
    bool list;
    int value;
    int throttle;
    KIV::uint8 tucked;
  };
  for (const Case& k : {Case{true, 1, 127, 1}, Case{true, 0, 127, 0}, Case{false, 0, 127, 0},
                        Case{true, 1, 40, 0}}) {
    aids.SetValue(CObjectId("AutoRider"), k.value);
    m_riders[0]->config.m_pPhysicsRealismSettings = k.list ? &aids : nullptr;
    In().Clear();
    In().cThrottle = KIV::uint8(k.throttle);
    Own().ApplyRidingAids();
    EXPECT_EQ(In().bAssisted, k.tucked) << k.list << " " << k.value << " " << k.throttle;
  }
  m_riders[0]->config.m_pPhysicsRealismSettings = nullptr;
  group.m_Settings.Clear();
}

TEST_F(BikeLawTest, AForcedStoppieSwitchesAbsOffUnlessThrottleAndBrakeMeetAtLowSpeed) {
  Physics::VehicleElement::Properties record;
  record.id = CObjectId("ABS");
  auto* abs = MemNew<Physics::VehicleElement>();
  abs->Attach(&OwnPhysics(), &record);
  OwnPhysics().m_elements.PushBack(abs);
  CZL_SampledSpline* splines[] = {&m_spline};
  Own().Init(&m_race, splines, 1, nullptr, {0.0f, 0.0f, 10.0f});
  ASSERT_EQ(Own().GetABSElement(), abs);
  EXPECT_TRUE(Own().GetABSDefault());
  float T = 0.0f, K = 0.0f, w = 0.0f;
  // Throttle and brake both above 12 under 15 m/s: the control does nothing at all.
  Speed(10.0f);
  In().cThrottle = 20;
  In().cFrontBrake = 20;
  In().cDriver = -127;
  EXPECT_FALSE(Own().WheelieStoppieControl(T, K, w));
  EXPECT_TRUE(abs->IsActive());
  // Faster, the same inputs are a forced stoppie: ABS off, and back on the next frame without it.
  Speed(20.0f);
  Own().WheelieStoppieControl(T, K, w);
  EXPECT_FALSE(abs->IsActive());
  In().cDriver = 0;
  Own().WheelieStoppieControl(T, K, w);
  EXPECT_TRUE(abs->IsActive());
}

TEST_F(BikeLawTest, TheOvertakeOffsetVanishesForAnOpponentFarToThePassingSideOrANarrowSide) {
  m_params->Overt_Steer_Mult = 0.5f;
  m_params->Overt_Lateral_Offs = 3.0f;
  Speed(20.0f);
  Own().SetTargetSpeed(20.0f);
  CZL_PhysicsComponent& opponent = *m_riders[1]->physics;
  struct Case {
    float opponentOffset;
    int side;
    bool pushes;
  };
  for (const Case& k : {Case{1.0f, 1, true}, Case{2.5f, 1, false}, Case{-1.0f, 0, true}, Case{-2.5f, 0, false}}) {
    Put(1, 3.0f, k.opponentOffset, 15.0f);
    const CZL_SplineInfo target = Sample(5.0f, 5.0f);
    const int plain = Own().ComputeSteer(&target, 0.0f);
    Own().ApplySteerOvertake(&target, opponent, k.side);
    EXPECT_EQ(In().cSteer != plain, k.pushes) << k.opponentOffset << " " << k.side;
  }
  // The own side under 1.5 m: no push either.
  for (int i = 0; i < m_spline.SampleCount; ++i) m_spline.Sample[i].RightDistance = 1.0f;
  Put(1, 3.0f, 1.0f, 15.0f);
  const CZL_SplineInfo target = Sample(5.0f, 5.0f);
  const int plain = Own().ComputeSteer(&target, 0.0f);
  Own().ApplySteerOvertake(&target, opponent, 1);
  EXPECT_EQ(In().cSteer, plain);
}

TEST_F(BikeLawTest, TheLegOutDecaysToExactlyZero) {
  Own().m_fPreTurnLegOutAmount = 1.0f;
  Own().SetFrame(0.1f);
  m_params->RiderAnimation.PreTurnLegOutReturnTime = 3.0f;
  KIV::int32 random = 7;
  float last = 1.0f;
  for (int frame = 0; frame < 200 && Own().m_fPreTurnLegOutAmount != 0.0f; ++frame) {
    Own().UpdateRiderHints(&random);
    EXPECT_GE(Own().m_fPreTurnLegOutAmount, 0.0f);
    EXPECT_LE(Own().m_fPreTurnLegOutAmount, last);
    last = Own().m_fPreTurnLegOutAmount;
  }
  EXPECT_EQ(Own().m_fPreTurnLegOutAmount, 0.0f);
}

TEST_F(BikeLawTest, SpeedLimitAndCorridor) {
  Speed(5.0f);
  In().Clear();
  Own().LimitSpeed(10.0f, 0.8f);
  EXPECT_EQ(In().cThrottle, 101);
  EXPECT_EQ(In().cFrontBrake, 0);
  Speed(12.0f);
  In().Clear();
  Own().LimitSpeed(10.0f, 0.8f);
  EXPECT_EQ(In().cThrottle, 0);
  EXPECT_EQ(In().cFrontBrake, 127);
  // The corridor reaches one second of travel ahead.
  CZL_PhysicsComponent& o = *m_riders[1]->physics;
  struct Case {
    float speed, x, z;
    bool inside;
  };
  for (const Case& k : {Case{10.0f, 0.0f, 15.0f, true}, Case{10.0f, 0.0f, 21.0f, false}, Case{10.0f, 2.0f, 15.0f, false},
                        Case{10.0f, 0.0f, 9.0f, false}, Case{4.0f, 0.0f, 12.0f, false}}) {
    Speed(k.speed);
    o.m_reference.m_position = {k.x, 0.0f, k.z};
    EXPECT_EQ(Own().IsInCorridorAhead(o, 1.0f), k.inside) << k.speed << " " << k.x << " " << k.z;
  }
}

// ---- opponents and the machine ----

TEST_F(BikeLawTest, TheBlueFlagIsYieldedToAFasterRiderJustBehindAndEndedWhenItPulledAway) {
  m_params->OutOfTrackOpponent = -1.0f;
  Speed(20.0f);
  CZL_PhysicsComponent& o = *m_riders[1]->physics;
  struct Case {
    float gap, speed;
    bool yield;
  };
  for (const Case& k : {Case{-10.0f, 25.0f, true}, Case{-39.0f, 25.0f, true}, Case{0.0f, 25.0f, true},
                        Case{-41.0f, 25.0f, false}, Case{-10.0f, 20.0f, false}, Case{5.0f, 25.0f, false}}) {
    Put(1, k.gap, 0.0f, k.speed);
    EXPECT_EQ(Own().ShouldYieldToBlueFlag(o), k.yield) << k.gap << " " << k.speed;
  }
  struct EndCase {
    float gap, speed;
    bool ends;
  };
  for (const EndCase& k : {EndCase{-10.0f, 25.0f, false}, EndCase{11.0f, 25.0f, true}, EndCase{-43.0f, 25.0f, true},
                           EndCase{5.0f, 10.0f, true}, EndCase{5.0f, 10.5f, false}}) {
    Put(1, k.gap, 0.0f, k.speed);
    EXPECT_EQ(Own().ShouldEndBlueFlag(o), k.ends) << k.gap << " " << k.speed;
  }
  // Near a border: yielding ends and never starts.
  m_params->OutOfTrackOpponent = 1.0f;
  Put(1, -10.0f, 0.0f, 25.0f);
  EXPECT_FALSE(Own().ShouldYieldToBlueFlag(o));
  EXPECT_TRUE(Own().ShouldEndBlueFlag(o));
  // A rider out of the running (bit 6) is never yielded to.
  m_params->OutOfTrackOpponent = -1.0f;
  o.m_uiFlags |= 0x40;
  EXPECT_FALSE(Own().ShouldYieldToBlueFlag(o));
}

TEST_F(BikeLawTest, OvertakeTestsAndTheSideToPass) {
  m_params->OvertakeDistance = 30.0f;
  m_params->AvoidDistance = 5.0f;
  Speed(20.0f);
  CZL_PhysicsComponent& o = *m_riders[1]->physics;
  struct Case {
    float gap, offset, speed;
    bool overtake, stop;
  };
  for (const Case& k : {Case{10.0f, 0.0f, 15.0f, true, false}, Case{10.0f, 4.0f, 15.0f, false, false},
                        Case{10.0f, 0.0f, 25.0f, false, false}, Case{31.0f, 0.0f, 15.0f, false, false},
                        Case{33.0f, 0.0f, 15.0f, false, true}, Case{-7.0f, 0.0f, 15.0f, false, true},
                        Case{10.0f, 0.0f, 31.0f, false, true}}) {
    Put(1, k.gap, k.offset, k.speed);
    EXPECT_EQ(Own().ShouldOvertake(o), k.overtake) << k.gap << " " << k.offset << " " << k.speed;
    EXPECT_EQ(Own().ShouldStopOvertaking(o), k.stop) << k.gap << " " << k.offset << " " << k.speed;
  }
  Put(1, 10.0f, 0.0f, 15.0f);
  o.m_uiFlags |= 0x08;  // not overtakable
  EXPECT_FALSE(Own().ShouldOvertake(o));
  o.m_uiFlags &= ~KIV::uint16(0x08);
  const int side = Own().ChooseOvertakeSide(o);
  EXPECT_TRUE(side == 0 || side == 1);
}

class BikeMachineTest : public BikeLawTest {
 protected:
  const char* StateName() const {
    const GameFSMState* state = m_riders[0]->ai.GetFSM().GetCurrentState();
    if (state == nullptr) return "";
    for (const char* name : BikeAIFSM::kStateNames) {
      if (state->GetNameId() == CObjectId(name)) return name;
    }
    return "?";
  }
  void Frame() {
    Own().SetFrame(1.0f / 60.0f);
    Own().GetFSM().Tick();
  }
};

TEST_F(BikeMachineTest, FifteenStatesInOrderWithTheSharedListOnTheDrivingStates) {
  GameFSM& fsm = Own().GetFSM();
  ASSERT_EQ(fsm.GetStateCount(), 15);
  EXPECT_STREQ(StateName(), "HumanControlled");
  for (const char* name : BikeAIFSM::kStateNames) {
    const GameFSMState* state = fsm.FindState(CObjectId(name));
    ASSERT_NE(state, nullptr) << name;
    const std::string n = name;
    const int expected = n == "FollowRacingLine" || n == "Overtake" || n == "BlueFlag" ? 5
                         : n == "RaceFinished" || n == "Flying"                      ? 1
                                                                                     : 0;
    EXPECT_EQ(state->GetTransitionCount(), expected) << name;
  }
}

TEST_F(BikeMachineTest, RecoverReplacesTheBikeAndHandsOverAfterOneUpdate) {
  OwnPhysics().PlaceAt({3.0f, 0.0f, 10.0f}, {0.0f, 0.0f, 1.0f}, -1);
  Own().RequestStateByName("Recover");
  EXPECT_STREQ(StateName(), "Recover");
  EXPECT_NEAR(OwnPhysics().m_reference.m_position.x, 0.0f, 1e-3f);  // back on the line
  EXPECT_EQ(Own().GetBlockedCounter(), 0u);
  Frame();
  EXPECT_STREQ(StateName(), "FollowRacingLine");
}

// The fall rule asks again every update while the rider is down: the point and displacement of the
// first request are where he is put back once its wait is over.
TEST_F(BikeMachineTest, ARequestWhileWaitingToRespawnChangesNothing) {
  const CZL_SplineInfo* first = &m_spline.Sample[20];
  Own().RequestRespawn(first, 1);
  ASSERT_STREQ(StateName(), "WaitToRespawn");
  Frame();
  Own().RequestRespawn(&m_spline.Sample[30], 0);
  EXPECT_EQ(Own().GetRespawnSample(), first);
  EXPECT_EQ(Own().GetRespawnValue(), 1);
  int frames = 1;
  while (std::string(StateName()) == "WaitToRespawn" && frames < 60) {
    Frame();
    ++frames;
  }
  EXPECT_NEAR(frames, 16, 1) << "the wait counts from the first request";
  EXPECT_STREQ(StateName(), "FollowRacingLine");
  // One sample on from the first point, by the first request's displacement.
  EXPECT_NEAR(OwnPhysics().m_reference.m_position.z, m_spline.Sample[21].Point.z, 1e-3f);
}

// The blocked check after a re-placement: the rider put back (here 5 m back, at a standstill) is
// judged from his new place on. Riding off he is not blocked by the short window he was moved out
// of; left standing he is blocked again after the whole limit, not sooner.
TEST_F(BikeFieldTest, ARePlacedRiderIsJudgedFromHisNewPlace) {
  m_params->BlockedCheck_Count = 1.0f;
  m_params->MinDistanceCovered = 4.0f;
  m_params->MinSpeedBlocked = 1.5f;
  constexpr float kDt = 1.0f / 60.0f;
  // Distances along the straight, which the check measures progress by.
  for (int i = 0; i < m_spline.SampleCount; ++i) m_spline.Sample[i].EndDistance = 2.0f * float(m_spline.SampleCount - 1 - i);
  for (const float speed : {6.0f, 0.0f}) {
    SCOPED_TRACE(speed);
    m_riders.clear();
    m_field.clear();
    MakeField(1);
    m_race.RaceStarted = true;
    Own().SetFrame(kDt);
    float z = 100.0f;
    const auto frame = [&](float u) {
      z += u * kDt;
      OwnPhysics().PlaceAt({0.0f, 0.0f, z}, {0.0f, 0.0f, 1.0f}, -1);
      OwnPhysics().m_fSpeed = u;
      m_riders[0]->play.UpdateTracking(OwnPhysics().m_reference.m_position);
      Own().CheckBlocked();
    };
    for (int i = 0; i < 150; ++i) frame(0.0f);  // two windows: the last one measured no progress
    ASSERT_TRUE(Own().IsBlockedFor(60)) << "held still past the limit";
    z -= 5.0f;
    OwnPhysics().PlaceAt({0.0f, 0.0f, z}, {0.0f, 0.0f, 1.0f}, -1);
    m_riders[0]->play.RelocateOnSpline(OwnPhysics().m_reference.m_position, false);  // as a re-placement does
    Own().RestartBlockedCheck();
    int firstBlocked = -1;
    for (int i = 0; i < 150 && firstBlocked < 0; ++i) {
      frame(speed);
      if (Own().IsBlockedFor(60)) firstBlocked = i;
    }
    if (speed > 0.0f) {
      EXPECT_EQ(firstBlocked, -1) << "riding off at " << speed << " m/s";
      EXPECT_EQ(Own().GetBlockedCounter(), 0u);
    } else {
      EXPECT_EQ(firstBlocked, 60) << "standing, blocked once the limit has passed again";
    }
  }
}

TEST_F(BikeMachineTest, AvoidBrakesForAtLeastTheBrakeCount) {
  m_params->Brake_Count = 0.5f;
  Speed(20.0f);
  Own().RequestStateByName("Avoid");
  int frames = 0;
  while (std::string(StateName()) == "Avoid" && frames < 100) {
    Speed(20.0f);
    In().Clear();
    Frame();
    ++frames;
    EXPECT_EQ(In().cFrontBrake, 127);
    EXPECT_EQ(In().cRearBrake, 127);
    EXPECT_EQ(In().cDriver, 127);
  }
  EXPECT_GE(frames, 30);
  EXPECT_STREQ(StateName(), "FollowRacingLine");  // no opponent
  // Below 5 m/s the rider does not brake.
  Own().RequestStateByName("Avoid");
  Speed(4.0f);
  In().Clear();
  Frame();
  EXPECT_EQ(In().cFrontBrake, 0);
}

TEST_F(BikeMachineTest, AFinishedHumanIsHandedToTheAIAndRidesHome) {
  OwnPhysics().SetControlFlags(CZL_PhysicsComponent::kFlagHuman);
  Own().SetHumanControlled();
  Frame();
  EXPECT_STREQ(StateName(), "HumanControlled");
  OwnPhysics().m_uiFlags |= 0x100;
  Frame();
  EXPECT_STREQ(StateName(), "RaceFinished");
  EXPECT_NE(OwnPhysics().m_uiFlags & CZL_PhysicsComponent::kFlagAI, 0);
  EXPECT_EQ(OwnPhysics().m_uiFlags & CZL_PhysicsComponent::kFlagHuman, 0);
  // A retire request from a human rider: the race hears 200 and the rider leaves.
  Own().SetHumanControlled();
  OwnPhysics().m_uiFlags &= ~KIV::uint16(0x100);
  Own().m_bRetireRequest = true;
  Frame();
  EXPECT_STREQ(StateName(), "Retiring");
}

TEST_F(BikeMachineTest, TheGridRevsInACycleUntilTheStart) {
  m_params->StartAccelMinTime = m_params->StartAccelMaxTime = 0.1f;
  m_params->StartDecelMinTime = m_params->StartDecelMaxTime = 0.1f;
  m_params->StartIdleMinTime = m_params->StartIdleMaxTime = 0.1f;
  KIV::int32 random = 3;
  Own().SetRandom(&random);
  Own().StartAIDriving();
  EXPECT_STREQ(StateName(), "OnStartGrid");
  int open = 0, closed = 0;
  for (int frame = 0; frame < 60; ++frame) {
    Frame();
    EXPECT_EQ(In().cDriver, -127);
    (In().cThrottle == 127 ? open : closed) += 1;
    // The grid's controls reach the vehicle's second input record too.
    EXPECT_EQ(OwnPhysics().m_sInputCopy.cThrottle, In().cThrottle) << frame;
    EXPECT_EQ(OwnPhysics().m_sInputCopy.cDriver, -127) << frame;
  }
  EXPECT_GT(open, 10);
  EXPECT_GT(closed, 10);
  EXPECT_STREQ(StateName(), "OnStartGrid");  // the race never started
  // At the last light the throttle is full whatever the cycle.
  struct Lights : AbsSemaphoreRaceState {
    int GetCountedDurations(KIV::CGrowableArray<float>&) const override { return 0; }
    bool IsAtStartPhase() const override { return true; }
  } lights;
  m_race.SetSemaphoreElement(&lights);
  for (int frame = 0; frame < 30; ++frame) {
    Frame();
    EXPECT_EQ(In().cThrottle, 127) << frame;
  }
  m_race.SetSemaphoreElement(nullptr);
}

TEST_F(BikeMachineTest, NoRevvingDuringTheGateSelection) {
  racetest::HeldRaceConfigs configs;
  RaceConfig& config = configs.Add(CObjectId());
  config.FSM.InitialState = CObjectId("GateSelection");
  racetest::HeldRaceConfigs::AddState(config, "GateSelection", ERaceState_BeforeSemaphore);
  CAbsRaceSettings* settings = racetest::MakeSettings({{0}, {0}});
  {
    racetest::TestRace race;
    race.Init(settings, nullptr);
    race.Start("TRK", true);
    race.SetRaceState(CObjectId("GateSelection"));
    Own().SetRace(&race);
    KIV::int32 random = 3;
    Own().SetRandom(&random);
    Own().StartAIDriving();
    for (int frame = 0; frame < 60; ++frame) {
      Frame();
      EXPECT_EQ(In().cThrottle, 0) << frame;
      EXPECT_EQ(In().cDriver, -127) << frame;
    }
    Own().SetRace(&m_race);
  }
  racetest::DeleteSettings(settings);
}

TEST_F(BikeMachineTest, TheStateRecordRoundTripsAndACutRecordChangesNothing) {
  Own().m_fTargetSide = 1.25f;
  Own().m_fBaseTargetSide = -0.5f;
  Own().m_SteerLeanDir.Update(0.3f, 0.1f);
  Own().m_bNearFinishLine = true;
  Own().m_fBrokenClock = 2.0f;
  Own().m_bRespawning = true;
  NET::BitStream first = NET::BitStream::BitStreamSized(4096);
  Own().WriteState(first);
  ASSERT_FALSE(first.HasFailed());
  TestBike& other = m_riders[1]->ai;
  NET::BitStream read = NET::BitStream::BitStreamOnBuffer(first.GetData(), first.GetByteLength());
  other.ReadState(read);
  ASSERT_FALSE(read.HasFailed());
  EXPECT_FLOAT_EQ(other.m_fTargetSide, 1.25f);
  EXPECT_FLOAT_EQ(other.m_fBaseTargetSide, -0.5f);
  EXPECT_TRUE(other.m_bNearFinishLine);
  EXPECT_FLOAT_EQ(other.m_fBrokenClock, 2.0f);
  EXPECT_TRUE(other.m_bRespawning);
  NET::BitStream second = NET::BitStream::BitStreamSized(4096);
  other.WriteState(second);
  ASSERT_EQ(second.GetLength(), first.GetLength());
  for (KIV::uint32 i = 0; i < first.GetByteLength(); ++i) EXPECT_EQ(second.GetData()[i], first.GetData()[i]) << i;
  // Cut inside the bike's own fields: they stay.
  other.m_fTargetSide = 9.0f;
  NET::BitStream cut = NET::BitStream::BitStreamOnBuffer(first.GetData(), first.GetByteLength() - 10);
  other.ReadState(cut);
  EXPECT_TRUE(cut.HasFailed());
  EXPECT_FLOAT_EQ(other.m_fTargetSide, 9.0f);
  first.ReleaseHeapBuffer();
  second.ReleaseHeapBuffer();
}

TEST(BikeAIMetadataTest, TheClassesAreReflectedUnderTheirNames) {
  EXPECT_STREQ(CZL_BikeAIComponent::GetMetadata()->GetName(), "BikeAIComponent");
  EXPECT_EQ(CZL_BikeAIComponent::GetMetadata()->GetParent(), CZL_AIComponent::GetMetadata());
  EXPECT_STREQ(DRCA::GetMetadata()->GetName(), "DRCA");
  EXPECT_EQ(DRCA::GetMetadata()->GetParent(), CollisionAvoidanceProcessor::GetMetadata());
  void* made = CZL_BikeAIComponent::GetMetadata()->CreateInstance();
  ASSERT_NE(made, nullptr);
  // The flags, the respawn and the manager find it as an AI component.
  EXPECT_TRUE(static_cast<CZL_BikeAIComponent*>(made)->IsOfKind(CZL_AIComponent::GetStaticClassID()));
  MemDelete(static_cast<CZL_BikeAIComponent*>(made));
}

// ---- a field riding: the machine, the laws and a simple bike model together ----

// Riders on the straight moved by a point model: throttle and brake accelerate, the steering turns
// the heading (a positive input turns towards -x while riding along +z). The play side's values
// (tracking, offsets, gaps, neighbours) are refreshed every frame as the play manager does.
class BikeRunTest : public BikeFieldTest {
 protected:
  void SetUp() override {
    BikeFieldTest::SetUp();
    AI_Parameters& p = *m_params;
    p.PID_SteerDirectionProportional = 1.0f;
    p.OvertakeDistance = 30.0f;
    p.AvoidDistance = 5.0f;
    p.Overt_Steer_Mult = 0.3f;
    p.Overt_Lateral_Offs = 3.0f;
    p.OutOfTrackOpponent = 0.5f;
    p.OutOfTrack_Self = 1.0f;
    p.ComputeOvertake_VehicleLen = 2.0f;
    p.AICollisionParams.CollisionWidth = 1.2f;
    p.ThrottleAccelInterpolationDeltaSpeed = 3.0f;
    p.ThrottleOpenSpeed = 2.0f;
    p.ThrottleCloseSpeed = 2.0f;
    p.AIBrakeHelp.ThrottleInterpolationMinDelta = 0.05f;
    p.AIBrakeHelp.ThrottleInterpolationMaxDelta = 0.2f;
    p.AIBrakeHelp.BrakeInterpolationMinDelta = 0.1f;
    p.AIBrakeHelp.BrakeInterpolationMaxDelta = 0.3f;
    p.AIBrakeHelp.BrakePressureSpeed = 4.0f;
    p.AIBrakeHelp.BrakeReleaseSpeed = 6.0f;
    p.BlockedCheck_Count = 100.0f;
    p.AINodesAtSpeedZero = 4;
  }
  void Start(const std::vector<std::pair<float, float>>& riders) {  // (z, speed multiplier)
    MakeField(int(riders.size()));
    for (size_t i = 0; i < riders.size(); ++i) {
      Rider& r = *m_riders[i];
      m_heading.push_back(0.0f);
      r.physics->m_wheels = Physics::Wheel::ConstructArray(2);
      r.physics->m_numWheels = 2;
      r.physics->PlaceAt({0.0f, 0.0f, riders[i].first}, {0.0f, 0.0f, 1.0f}, -1);
      for (KIV::uint32 w = 0; w < 2; ++w) r.physics->GetWheel(w)->m_bOnGround = true;
      r.ai.SetSpeedMultiplier(riders[i].second);
      r.ai.RequestStateByName("FollowRacingLine");
      r.physics->m_uiFlags |= 0x4000;  // the avoid state stays out of this run
    }
  }
  void Step(float t) {
    const float dt = 1.0f / 60.0f;
    const int n = int(m_riders.size());
    for (int i = 0; i < n; ++i) {
      Rider& r = *m_riders[i];
      const GVector3& pos = r.physics->m_reference.m_position;
      r.play.UpdateTracking(pos);
      r.play.UpdateSideDistance();
      r.play.DistanceFromFinishLine = 1000.0f - pos.z;
      int ahead = -1, behind = -1;
      for (int j = 0; j < n; ++j) {
        if (j == i) continue;
        const float d = m_riders[j]->physics->m_reference.m_position.z - pos.z;
        r.play.OpponentDistance[j] = d;
        if (d >= 0.0f && (ahead < 0 || d < m_riders[ahead]->physics->m_reference.m_position.z - pos.z)) ahead = j;
        if (d < 0.0f && (behind < 0 || d > m_riders[behind]->physics->m_reference.m_position.z - pos.z)) behind = j;
      }
      r.play.m_iVehicleAhead = KIV::int8(ahead < 0 ? i : ahead);
      r.play.m_iVehicleBehind = KIV::int8(behind < 0 ? i : behind);
      r.ai.SetLateralOffset(r.play.SideDistanceFromSpline);
      r.ai.MoveFollowersTo(pos);
      r.ai.SetClock(t);
    }
    for (int i = 0; i < n; ++i) m_riders[i]->ai.Update(&m_random, dt);
    for (int i = 0; i < n; ++i) {
      CZL_PhysicsComponent& v = *m_riders[i]->physics;
      const Physics::Vehicle::Input in = v.m_sInput;
      float speed = std::max(0.0f, v.m_fSpeed + (float(in.cThrottle) / 127.0f * 8.0f - float(in.cFrontBrake) / 127.0f * 12.0f) * dt);
      m_heading[i] -= float(in.cSteer) / 127.0f * 1.0f * dt;
      const GVector3 h{std::sin(m_heading[i]), 0.0f, std::cos(m_heading[i])};
      const GVector3& at = v.m_reference.m_position;
      const GVector3 pos{at.x + h.x * speed * dt, at.y, at.z + h.z * speed * dt};
      v.PlaceAt(pos, h, -1);
      for (KIV::uint32 w = 0; w < v.GetNumWheels(); ++w) v.GetWheel(w)->m_bOnGround = true;  // no terrain here
      v.m_fSpeed = speed;
      v.m_reference.m_linearVelocity = {h.x * speed, 0.0f, h.z * speed};
      v.m_travelDirection = h;
      v.m_sInput = in;
    }
  }
  const char* StateOf(int i) const {
    const GameFSMState* state = m_riders[i]->ai.GetFSM().GetCurrentState();
    if (state == nullptr) return "";
    for (const char* name : BikeAIFSM::kStateNames) {
      if (state->GetNameId() == CObjectId(name)) return name;
    }
    return "?";
  }
  std::vector<float> m_heading;
  KIV::int32 m_random = 11;
};

TEST_F(BikeRunTest, AFasterRiderOvertakesOnTheSideAndTheLappedRiderYieldsToTheBlueFlag) {
  Start({{10.0f, 0.14f}, {40.0f, 0.08f}});  // about 21 m/s behind about 12 m/s
  // The slower rider is being lapped: its blue flag is out.
  BlueFlag::Params flagParams;
  flagParams.Id = CObjectId("BlueFlag");
  auto* flag = MemNew<BlueFlag>();
  m_riders[1]->play.AddPlayElement(flag, nullptr, &flagParams);
  flag->Raised = true;
  m_riders[1]->ai.RequestStateByName("HumanControlled");
  m_riders[1]->ai.RequestStateByName("FollowRacingLine");  // entered again: finds its flag

  bool overtook = false, yielded = false, yieldEnded = false;
  float closest = 100.0f;
  for (int frame = 0; frame < 60 * 20; ++frame) {
    Step(float(frame) / 60.0f);
    const std::string fast = StateOf(0), slow = StateOf(1);
    overtook = overtook || fast == "Overtake";
    if (slow == "BlueFlag") yielded = true;
    if (yielded && slow == "FollowRacingLine") yieldEnded = true;
    const GVector3 a = m_riders[0]->physics->m_reference.m_position, b = m_riders[1]->physics->m_reference.m_position;
    if (std::fabs(a.z - b.z) < 2.0f) closest = std::min(closest, std::fabs(a.x - b.x));
    for (auto& r : m_riders) ASSERT_LT(std::fabs(r->play.SideDistanceFromSpline), 5.0f) << frame;
  }
  EXPECT_TRUE(overtook);
  EXPECT_TRUE(yielded);
  EXPECT_TRUE(yieldEnded);
  EXPECT_GT(m_riders[0]->physics->m_reference.m_position.z, m_riders[1]->physics->m_reference.m_position.z + 10.0f);
  EXPECT_GT(closest, 0.5f);  // passed beside, not through
}

}  // namespace bikeai_tests

namespace bikeai_tests {

// A finished rider rides home from a standstill at four fifths of the throttle: the throttle law
// ramps from its own last value, not from the byte it scaled down last frame (which held it at a
// few per cent and left the rider standing at the line).
TEST_F(BikeRunTest, AFinishedRiderRidesHomeOnFourFifthsOfTheThrottle) {
  Start({{10.0f, 0.14f}});
  m_riders[0]->physics->m_uiFlags |= 0x100;
  int most = 0;
  for (int frame = 0; frame < 60 * 5; ++frame) {
    Step(float(frame) / 60.0f);
    most = std::max(most, int(m_riders[0]->physics->m_sInput.cThrottle));
  }
  EXPECT_STREQ(StateOf(0), "RaceFinished");
  EXPECT_EQ(most, int(127.0f * 0.8f));
  EXPECT_GT(m_riders[0]->physics->m_reference.m_position.z, 10.0f + 18.0f);
}

}  // namespace bikeai_tests
