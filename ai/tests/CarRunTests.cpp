// AI cars lapping a small stadium circuit moved by a point model with a sliding rear: the handbrake
// assist pulls before the hairpins and the counter-steer assist catches the slides. A player's car
// with the steering help is steered towards the racing line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "SplineWriter.h"
#include "ai/AIConfig.h"
#include "ai/CarAIComponent.h"
#include "ai/CarAIFSM.h"
#include "ai/tests/AITestField.h"
#include "gamelib/play/PlayManager.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/setup/BoxSettings.h"
#include "gamelib/tests/RaceTestSupport.h"

namespace carrun_tests {

using KIV::GVector3;

constexpr float kPi = 3.14159265f;
// The curvature is 1 / 30 = 0.033, above both the handbrake's threshold of 0.02 and the steering
// help's of 0.01, while the straights stay below them.
constexpr float kTurn = 30.0f;     // the hairpins' radius
constexpr float kStraight = 100.0f;

class Race : public racetest::TestRace {
 public:
  void UseSettings(CAbsRaceSettings* settings) { m_pSettings = settings; }
};

class TestCar : public CZL_CarAIComponent {
 public:
  void SetFrame(float dt) { m_fDt = dt; }
};
using Car = aitest::FieldVehicle<TestCar>;

// The stadium: up the right straight, the far hairpin, down the left straight, the near hairpin.
std::vector<float> Stadium() {
  std::vector<float> p;
  auto add = [&p](const GVector3& q) { p.insert(p.end(), {q.x, q.y, q.z}); };
  for (int i = 0; i < 50; ++i) add({kTurn, 0.0f, kStraight * float(i) / 50.0f});
  for (int i = 0; i < 48; ++i) {
    const GVector3 q = aitest::Polar(kTurn, kPi * float(i) / 48.0f);
    add({q.x, 0.0f, kStraight + q.z});
  }
  for (int i = 0; i < 50; ++i) add({-kTurn, 0.0f, kStraight - kStraight * float(i) / 50.0f});
  for (int i = 0; i < 48; ++i) add(aitest::Polar(kTurn, kPi + kPi * float(i) / 48.0f));
  return p;
}

// What the point model remembers for each car. Angles are in radians from +z towards +x; the gap
// between heading and course is the slide. The distance along the line is kept from the last frame
// to detect a new lap.
struct Motion {
  float heading = 0.0f;  // where the car points
  float course = 0.0f;   // where it goes
  float along = 0.0f;
  int laps = 0;
};

class CarRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    AI_Parameters& p = m_params;
    p.PID_SteerVelocityProportional = 1.0f;
    p.ThrottleAccelInterpolationDeltaSpeed = 3.0f;
    p.ThrottleOpenSpeed = 2.0f;
    p.BlockedCheck_Count = 1000.0f;
    p.AINodesAtSpeedZero = 4;
    p.PlayerNodesAtSpeedZero = 4;
    AutoBrakePars& h = p.AIBrakeHelp;
    h.ThrottleInterpolationMinDelta = 0.05f;
    h.ThrottleInterpolationMaxDelta = 0.2f;
    h.BrakeInterpolationMinDelta = 0.1f;
    h.BrakeInterpolationMaxDelta = 0.3f;
    h.TimeToLookAheadForSpeed = 1.0f;
    h.Handbrake_MinSpeed = 6.0f;
    h.Handbrake_MinCurveInvRadius = 0.02f;
    h.Handbrake_MinSideDist = -100.0f;
    // The apex is 47 m into the hairpin, a quarter of a circle at 30 m. A car faster than 47 / 3.5
    // = 13.5 m/s therefore comes within this time while still on the straight.
    h.Handbrake_TimeBeforeCurve = 3.5f;  // the apex lies mid-hairpin
    h.Handbrake_SpeedMultBeforeCurve = 1.0f;
    h.Handbrake_MaxBrakeTime = 0.4f;
    h.Handbrake_AngleReleaseTolerance = 0.05f;
    h.Handbrake_MaxThrottle = 0.3f;
    CounterSteerPars& c = p.CounterSteer;
    c.MinSpeedToActivate = 3.0f;
    // A cosine of 0.9995 is an angle of about 0.03 rad, so even a small slide counts as a drift.
    c.DriftCosTreshold = 0.9995f;
    c.MinAngleDiff = 0.0f;
    c.MaxAngleDiff = 0.3f;
    c.MinSpeed = 0.0f;
    c.MaxSpeed = 20.0f;
    c.CounterSteerMinMult = 0.5f;
    c.MinThrottleMult = 0.3f;
    c.TargetAngleSteerFactor = 1.0f;
    c.DecaySpeed = 1.0f;
    c.SteerFunctionWindow = 2.0f;
    c.SteerFunctionSteepness = 2.0f;
    RoadAlignmentPars& r = p.RoadAlignmentHelp;
    r.SteeringSpeed = 5.0f;
    r.DirectionAngleMult = 1.0f;
    r.MinSteerHelpFactor = 0.5f;
    r.MaxSteerHelpFactor = 1.0f;
    r.SteerRestrictionMinSpeed = 0.0f;
    r.SteerRestrictionMaxSpeed = 10.0f;
    r.CurveMinInvRadius = 0.01f;
    r.SteerRestrictionAmount_StraightOversteer = r.SteerRestrictionAmount_StraightUndersteer = 0.5f;
    r.SteerRestrictionAmount_CurveOversteer = r.SteerRestrictionAmount_CurveUndersteer = 0.5f;
    // The point model never reads the force on the body, so a push could not move the car; the
    // lateral force is switched off and only the steer is tested.
    r.LateralForceMult = 0.0f;
    r.LateralForce_MinSpeed = 1000.0f;
    r.LateralForce_MaxDirectionError = 0.0f;
    m_race.UseSettings(&m_settings);
    const std::string package =
        trackmake::WriteSplinePackage({trackmake::SampleAlong("AIGuidanceSpline", Stadium(), true, 7.0f, 7.0f, 2.0f)}, {});
    ASSERT_TRUE(m_manager.LoadSplinesFromBuffer(package.data(), package.size()));
  }
  void TearDown() override {
    // The cars point at the race, the parameters and the manager's line, so they go before any of
    // these change.
    m_cars.clear();
    m_race.UseSettings(nullptr);
    AIConfig::DestroyInstance();
  }
  // Cars one behind the other on the right straight; the last one a player's when asked.
  void Start(int count, bool withPlayer) {
    CZL_SampledSpline* line = m_manager.GetSpline(0);
    KIV::CGrowableArray<CZL_SampledSpline*> main;
    main.PushBack(line);
    for (int i = 0; i < count; ++i) m_cars.push_back(std::make_unique<Car>(i, 4));
    // The list is completed before the loop below hands out its data pointer. Adding to it later
    // could move the storage and leave earlier cars with a dead pointer.
    for (auto& c : m_cars) m_field.push_back(c->physics);
    for (int i = 0; i < count; ++i) {
      Car& c = *m_cars[i];
      // The cars start at z = 80, 68, 56 and 44, the first one 20 m before the far hairpin.
      const GVector3 at{kTurn, 0.0f, 80.0f - 12.0f * float(i)};
      c.ai.m_poAIParams = &m_params;
      c.ai.SetSpeedMultiplier(0.7f);
      c.play.SetupSplines(main, nullptr, count, at, nullptr);
      c.ai.Init(&m_race, &line, 1, nullptr, at);
      c.ai.SetVehicles(m_field.data(), count, i);
      // All cars draw from one seed with a fixed start value, so a run repeats exactly.
      c.ai.SetRandom(&m_random);
      c.Put(at, 5.0f);
      const bool player = withPlayer && i == count - 1;
      c.physics->SetControlFlags(player ? CZL_PhysicsComponent::kFlagHuman : CZL_PhysicsComponent::kFlagAI);
      // The player's car gets no request and so stays in the state the machine starts in,
      // HumanControlled.
      if (!player) c.ai.RequestStateByName("FollowSpline");
      m_motion.push_back(Motion{});
      // Starts from the real position; a start value of 0 would be wrong for cars that begin up to
      // 80 m along the line.
      m_motion.back().along = line->Length - line->FindNearestSample(at)->EndDistance;
    }
  }
  // Runs one frame in three passes: tracking for all cars, then all AI updates, then all movement.
  // Keeping them apart lets every car decide on the same frame's positions, whatever its place in
  // the list.
  void Step(float t, int playerSteer) {
    const float dt = 1.0f / 60.0f;
    const CZL_SampledSpline* line = m_manager.GetSpline(0);
    for (size_t i = 0; i < m_cars.size(); ++i) {
      Car& c = *m_cars[i];
      const GVector3& pos = c.physics->m_reference.m_position;
      c.play.UpdateTracking(pos);
      c.play.UpdateSideDistance();
      c.ai.SetLateralOffset(c.play.SideDistanceFromSpline);
      c.ai.MoveFollowersTo(pos);
      c.ai.SetClock(t);
      const float along = line->Length - line->FindNearestSample(pos)->EndDistance;
      // Crossing the start drops the distance from about 388 to about 0. Asking for a fall of more
      // than half the length keeps a small step back from counting as a lap.
      if (along < m_motion[i].along - 0.5f * line->Length) ++m_motion[i].laps;
      m_motion[i].along = along;
      if ((c.physics->m_uiFlags & CZL_PhysicsComponent::kFlagHuman) != 0) {
        // The assists change this input in place, so the player's wheel and throttle are written
        // afresh each frame; otherwise the help would build on its own earlier output.
        c.physics->m_sInput.Clear();
        c.physics->m_sInput.cThrottle = 60;
        c.physics->m_sInput.cSteer = KIV::int8(playerSteer);
      }
    }
    for (auto& c : m_cars) c->ai.Update(&m_random, dt);
    for (size_t i = 0; i < m_cars.size(); ++i) {
      Car& c = *m_cars[i];
      CZL_PhysicsComponent& v = *c.physics;
      Motion& m = m_motion[i];
      // Kept by value and written back at the end, so tests that look after the step see the very
      // input that moved the car.
      const Physics::Vehicle::Input in = v.m_sInput;
      const float handbrake = float(in.cRearBrake) / 127.0f;
      // Full throttle adds 6 m/s each second, the front brake takes 10 and the handbrake 4. The
      // speed stops at 0, so braking never sends a car backwards.
      float speed = v.m_fSpeed + (float(in.cThrottle) / 127.0f * 6.0f - float(in.cFrontBrake) / 127.0f * 10.0f -
                                  handbrake * 4.0f) * dt;
      speed = std::max(speed, 0.0f);
      // Positive steer turns towards -x, the way round this circuit; full steer is 2 rad a second.
      m.heading -= float(in.cSteer) / 127.0f * 2.0f * dt;
      // The course follows the heading; a pulled handbrake lets the rear slide.
      m.course += (m.heading - m.course) * std::min(1.0f, (handbrake > 0.0f ? 1.5f : 6.0f) * dt);
      const GVector3 h{std::sin(m.heading), 0.0f, std::cos(m.heading)};
      const GVector3 d{std::sin(m.course), 0.0f, std::cos(m.course)};
      const GVector3& at = v.m_reference.m_position;
      v.PlaceAt({at.x + d.x * speed * dt, 0.0f, at.z + d.z * speed * dt}, h, -1);
      c.Ground(true);
      v.m_fSpeed = speed;
      v.m_reference.m_linearVelocity = {d.x * speed, 0.0f, d.z * speed};
      v.m_velocityDirection = d;
      // At walking pace the angle between heading and course says nothing useful, so a nearly
      // standing car counts as having no drift.
      v.m_cosDriftAngle = speed < 1.0f ? 1.0f : std::cos(m.heading - m.course);
      v.m_sInput = in;
    }
  }

  AI_Parameters m_params;
  CAbsRaceSettings m_settings;
  Race m_race;
  CZL_PlayManager m_manager;
  std::vector<std::unique_ptr<Car>> m_cars;
  std::vector<CZL_PhysicsComponent*> m_field;
  std::vector<Motion> m_motion;
  KIV::int32 m_random = 3;
};

TEST_F(CarRunTest, FourCarsLapWithTheHandbrakeAndCounterSteerAssists) {
  Start(4, false);
  std::vector<int> pulls(4, 0), slides(4, 0);
  std::vector<bool> engaged(4, false);
  // Two minutes of driving. Two laps from the rearmost start are about 733 m, so an average of
  // some 6 m/s is enough.
  for (int frame = 0; frame < 60 * 120; ++frame) {
    Step(float(frame) / 60.0f, 0);
    for (int i = 0; i < 4; ++i) {
      const TestCar& ai = m_cars[i]->ai;
      // Counts only the frame on which the handbrake engages; one pull lasts several frames.
      if (ai.IsHandbrakeEngaged() && !engaged[i]) ++pulls[i];
      engaged[i] = ai.IsHandbrakeEngaged();
      if (ai.CounterSteer_Usage > 0.0f) ++slides[i];
      // The same 7 m the line was built with. The first car to leave it ends the test, with its
      // number and frame.
      ASSERT_LT(std::fabs(m_cars[i]->play.SideDistanceFromSpline), 7.0f) << "car " << i << " off at frame " << frame;
    }
  }
  for (int i = 0; i < 4; ++i) {
    EXPECT_GE(m_motion[i].laps, 2) << "car " << i;
    EXPECT_GE(pulls[i], 2) << "car " << i << " never pulled the handbrake";
    EXPECT_GT(slides[i], 0) << "car " << i << " never counter-steered";
  }
}

TEST_F(CarRunTest, APlayerWithTheSteeringHelpIsSteeredTowardsTheLine) {
  Start(1, true);
  Car& car = *m_cars[0];
  BoxSettings::Setting::Properties steering;
  steering.id = CObjectId("SteeringAssistance");
  // With a single step, the value 1 set below is the assistance at full level.
  steering.numValues = 1;
  BoxSettings::Properties group;
  group.m_Settings.PushBack(&steering);
  BoxSettings aids(&group);
  aids.SetValue(CObjectId("SteeringAssistance"), 1);
  car.config.m_pPhysicsRealismSettings = &aids;
  ASSERT_NE(car.ai.GetFSM().GetCurrentState(), nullptr);
  ASSERT_EQ(car.ai.GetFSM().GetCurrentState()->GetNameId(), CObjectId("HumanControlled"));
  // The player holds the wheel straight into the far hairpin: the help turns it into the curve.
  int helped = 0;
  for (int frame = 0; frame < 60 * 6; ++frame) {
    // The wheel is held at 0, so any steer seen after the step comes from the help. The curve
    // starts after 20 m, which takes roughly 2.4 s from 5 m/s at this throttle and leaves more
    // than 3 s of turning.
    Step(float(frame) / 60.0f, 0);
    if (car.physics->m_sInput.cSteer > 0) ++helped;
    EXPECT_GE(car.physics->m_sInput.cSteer, -20) << frame;  // never away from the line
  }
  EXPECT_GT(helped, 60);
  EXPECT_NE(car.ai.GetHelpOffset(), 0.0f);
  // The car belongs to the fixture and outlives these local settings, so its pointer has to be
  // cleared before they go out of scope.
  car.config.m_pPhysicsRealismSettings = nullptr;
  group.m_Settings.Clear();
}

}  // namespace carrun_tests
