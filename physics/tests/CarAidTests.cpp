// The driver aids of the sample buggy: antilock braking on every wheel (its PID states, the parking
// brake, the speed floor, switching off and the network states) and the buggy braking hard on mud
// with and without it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "genericlib/MemoryHelpers.h"
#include "net/BitStream.h"
#include "physics/aids/AntilockBrakingSystem.h"
#include "physics/aids/ElectronicStabilityControl.h"
#include "physics/aids/StartStabilityControl.h"
#include "physics/vehicle/VectorMath.h"
#include "physics/data/ResourceManager.h"
#include "physics/data/VehiclePropertiesCatalog.h"
#include "physics/terrain/MaterialsCatalog.h"
#include "physics/terrain/Terrain.h"
#include "physics/tests/support/BuggyRigTest.h"
#include "physics/tests/support/VehicleRig.h"
#include "physics/world/World.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace car_aid_tests {

using namespace physics_math;

using namespace Physics;

// The rig is built only when a test calls Build, so a test can first change an aid's record
// through Record and have the element created from the changed values.
class CarAidTest : public vehiclerig::BuggyRigTest {
 protected:
  CarAidTest() : BuggyRigTest("1", true) {}
  // The buggy standing at (128, z), settled for a second.
  void Build(float z = 200.0f) {
    // MakeRig has to come first because it provides m_rig. The 60 steps bring the springs to rest,
    // so wheel contacts and loads are settled before a test overwrites speed or slip by hand.
    MakeRig();
    m_rig->Place(128.0f, z);
    for (int i = 0; i < 60; ++i) m_rig->Step();
  }
  AntilockBrakingSystem* Abs() { return Element<AntilockBrakingSystem>("ABS"); }
};

// ---- Antilock braking, one step at a time on a buggy at speed with its brakes applied

class AbsTest : public CarAidTest {
 protected:
  // Every wheel braked fully, the car at 20 m/s, wheel 0 slipping by slip against its threshold.
  void Brake(float slip, float threshold = 0.12f) {
    // Speed and slip are written straight into the car. No simulation step follows in these tests,
    // so the controller sees exactly these numbers; calling Step in between would replace them
    // with computed ones.
    Car().m_fSpeed = 20.0f;
    for (KIV::uint32 i = 0; i < Car().GetNumWheels(); ++i) {
      Wheel& wheel = *Car().GetWheel(i);
      wheel.m_brake.Apply(1.0f, 0.0f);
      wheel.m_fSlipRatio = i == 0 ? slip : 0.0f;
      wheel.m_currentTerrainTyreProperties.m_grip.longitudinalGrip.slipThreshold = threshold;
    }
  }
  // The index counts controlled wheels in the order of the record's list, not the car's wheels.
  // With the list 2, 0, State(1) belongs to wheel 0. The reference lets tests seed a state as well
  // as read it.
  AntilockBrakingSystem::BackupableState::WheelState& State(int i) { return Abs()->m_backupableState.m_wheelsState[i]; }
};

TEST_F(AbsTest, TheRecordIsReadAndEveryValidWheelIsControlledOnce) {
  const AntilockBrakingSystem::Properties* record = Record<AntilockBrakingSystem::Properties>("ABS");
  ASSERT_NE(record, nullptr);
  EXPECT_FLOAT_EQ(record->Proportional, 0.5f);
  EXPECT_FLOAT_EQ(record->MinSpeed, 5.0f);
  ASSERT_EQ(record->Wheels.Count(), 4);
  EXPECT_EQ(record->Wheels[3], 3);
  // This is the live record, not a scratch object: what is changed here before Build decides which
  // wheels the controller takes.
  AntilockBrakingSystem::Properties& abs = *Record<AntilockBrakingSystem::Properties>("ABS");
  abs.Wheels.Clear();
  // Traced in order: 2 and 0 are taken, the second 2 is a duplicate, 9 is past the four wheels, -1
  // is negative and the last 0 is a duplicate. Two wheels remain, in list order rather than
  // sorted.
  for (int i : {2, 0, 2, 9, -1, 0}) abs.Wheels.PushBack(i);
  Build();
  ASSERT_NE(Abs(), nullptr);
  ASSERT_EQ(Abs()->GetControlledWheelCount(), 2) << "duplicates and indices past the wheels are skipped";
  EXPECT_EQ(Abs()->GetControlledWheel(0), Car().GetWheel(2));
  EXPECT_EQ(Abs()->GetControlledWheel(1), Car().GetWheel(0));
  ASSERT_EQ(Abs()->m_backupableState.m_wheelsState.Count(), 2);
  // There is one state per accepted wheel, and a modulation of 1 means the brake is not cut.
  EXPECT_FLOAT_EQ(State(1).fPrevBrakeModulation, 1.0f);
}

TEST_F(AbsTest, TheControllerFollowsTheSlipAgainstTheGripPeak) {
  // With these gains the command is 0.5 * e plus the integral, and the modulation is 1 minus that
  // command. The zero derivative keeps the previous error out of the result, so each step can be
  // worked out by hand.
  AntilockBrakingSystem::Properties& abs = *Record<AntilockBrakingSystem::Properties>("ABS");
  abs.Proportional = 0.5f;
  abs.Integral = 1.0f;
  abs.Derivative = 0.0f;
  abs.Intensity = 1.0f;
  Build();
  const float dt = 1.0f / 60.0f;
  // Slip at the threshold: e = 0, only the integral acts.
  Brake(0.12f);
  // The integral is seeded because the error is 0 at the threshold and would add nothing: the
  // modulation is then 1 - 0.2 = 0.8.
  State(0).totalError = 0.2f;
  Abs()->PostUpdate();
  EXPECT_FLOAT_EQ(State(0).previousError, 0.0f);
  EXPECT_FLOAT_EQ(State(0).totalError, 0.2f);
  EXPECT_FLOAT_EQ(State(0).fPrevBrakeModulation, 0.8f);
  // Slip 50 % past it: e = 0.5 joins the integral.
  Brake(0.18f);
  Abs()->PostUpdate();
  EXPECT_NEAR(State(0).previousError, 0.5f, 1e-6f);
  EXPECT_NEAR(State(0).totalError, 0.2f + 0.5f * dt, 1e-6f);
  // Here e = 0.18 / 0.12 - 1 = 0.5. The integral grows to 0.2 + 0.5 / 60 = 0.2083 before it is
  // used, the proportional part is 0.25, and the modulation comes to about 0.5417.
  EXPECT_NEAR(State(0).fPrevBrakeModulation, 1.0f - (0.2f + 0.5f * dt + 0.25f), 1e-5f);
  // The error is clamped to 1 (the slip counts by its size), then the command to 1.
  Brake(-2.0f);
  Abs()->PostUpdate();
  // Unclamped, the error would be 2 / 0.12 - 1, about 15.7. Clamped to 1 it adds just 1/60 to the
  // integral, giving 0.225, and the modulation is 1 - 0.725 = 0.275.
  EXPECT_FLOAT_EQ(State(0).previousError, 1.0f);
  EXPECT_NEAR(State(0).totalError, 0.2f + 1.5f * dt, 1e-6f);
  EXPECT_NEAR(State(0).fPrevBrakeModulation, 1.0f - (0.2f + 1.5f * dt + 0.5f), 1e-5f);
  abs.Proportional = 10.0f;
  Abs()->Attach(&Car(), &abs);
  Brake(-2.0f);
  Abs()->PostUpdate();
  // The proportional part alone is now 10 * 1, so the command is cut to 1 whatever the integral
  // holds, and the modulation stops at 0 instead of going negative.
  EXPECT_FLOAT_EQ(State(0).fPrevBrakeModulation, 0.0f);
  // A threshold of 0 divides by 0.00001, no NaN.
  Brake(0.0f, 0.0f);
  Abs()->PostUpdate();
  // The slip is 0 too, so a plain quotient would be 0 / 0. That gives NaN, which would then stay
  // in the integral for later steps.
  EXPECT_FALSE(std::isnan(State(0).fPrevBrakeModulation));
  // Brake released: modulation 1 and no previous error; the integral stays.
  const float total = State(0).totalError;
  Brake(0.5f);
  // This must come after Brake, which applies the brakes again. The slip stays far past the
  // threshold, so the result shows that a released brake takes precedence over the slip.
  for (KIV::uint32 i = 0; i < 4; ++i) Car().GetWheel(i)->m_brake.Apply(0.0f, 0.0f);
  Abs()->PostUpdate();
  EXPECT_FLOAT_EQ(State(0).fPrevBrakeModulation, 1.0f);
  EXPECT_FLOAT_EQ(State(0).previousError, 0.0f);
  EXPECT_FLOAT_EQ(State(0).totalError, total);
}

TEST_F(AbsTest, TheParkingBrakeAndLowSpeedReleaseTheWheelAndClearItsIntegral) {
  Build();
  Brake(0.5f);
  // The values are the previous error, the modulation and the integral, in that order. None is at
  // its cleared value, so the checks below cannot pass unless PostUpdate resets them.
  State(0) = {0.3f, 0.4f, 0.7f};
  Car().GetWheel(0)->m_brake.m_isUsingParkingBrake = true;
  Abs()->PostUpdate();
  EXPECT_EQ(State(0).previousError, 0.0f);
  EXPECT_EQ(State(0).fPrevBrakeModulation, 1.0f);
  // Unlike an ordinary brake release, which keeps the integral, the parking brake also drops it.
  EXPECT_EQ(State(0).totalError, 0.0f);
  // PostUpdate works out the modulation and PreUpdate puts it on the brake, so a cut computed in
  // one step acts in the next.
  Abs()->PreUpdate();
  EXPECT_EQ(Car().GetWheel(0)->m_brake.m_modulation, 1.0f) << "never modulated";
  // At the speed floor (5 km/h) likewise.
  Brake(0.5f);
  State(0) = {0.3f, 0.4f, 0.7f};
  // The car's speed is in m/s and the record's floor in km/h: 5 / 3.6 is about 1.39 m/s. A speed
  // equal to the floor already counts as too slow.
  Car().m_fSpeed = 5.0f / 3.6f;
  Abs()->PostUpdate();
  EXPECT_EQ(State(0).totalError, 0.0f);
  EXPECT_EQ(State(0).fPrevBrakeModulation, 1.0f);
}

TEST_F(AbsTest, TheModulationLowersTheBrakeOnlyBelowPointNineNineWhileActive) {
  Build();
  struct Case {
    float modulation;
    bool active, intervening;
    float brake;
  } cases[] = {
      {0.99f, true, false, 1.0f},
      {0.98f, true, true, 0.98f},
      {0.5f, true, true, 0.5f},
      {0.5f, false, false, 1.0f},
  };
  for (const Case& c : cases) {
    Abs()->m_isActive = c.active;
    Brake(0.0f);
    // The cut goes on wheel 3 because the intervening flag follows the last controlled wheel. The
    // other wheels stay at 1, which also shows that each brake takes its own state's modulation.
    for (int i = 0; i < 4; ++i) State(i).fPrevBrakeModulation = i == 3 ? c.modulation : 1.0f;
    Abs()->PreUpdate();
    EXPECT_EQ(Abs()->IsIntervening(), c.intervening) << c.modulation << c.active << " (the last wheel decides)";
    EXPECT_FLOAT_EQ(Car().GetWheel(3)->m_brake.m_modulation, c.brake) << c.modulation << c.active;
    EXPECT_FLOAT_EQ(Car().GetWheel(0)->m_brake.m_modulation, 1.0f);
  }
  // A modulation above 1 is brought back to 1.
  Car().GetWheel(1)->m_brake.m_modulation = 1.5f;
  // The aid is still switched off from the last case, so this upper limit holds even when no cut
  // is applied.
  Abs()->PreUpdate();
  EXPECT_FLOAT_EQ(Car().GetWheel(1)->m_brake.m_modulation, 1.0f);
}

TEST_F(AbsTest, IntensitiesScaleTheCutAndSwitchingOffClearsTheStates) {
  AntilockBrakingSystem::Properties& abs = *Record<AntilockBrakingSystem::Properties>("ABS");
  // Gains this large push the command to its limit of 1 as soon as the wheel slips, so the
  // modulation becomes 1 minus the intensity in use.
  abs.Proportional = abs.Integral = abs.Derivative = 100.0f;
  abs.Intensity = 0.0f;
  abs.OffIntensity = 0.5f;
  Build();
  for (int step = 0; step < 3; ++step) {
    Brake(0.5f);
    Abs()->PostUpdate();
    EXPECT_FLOAT_EQ(State(0).fPrevBrakeModulation, 1.0f) << "intensity 0 never lowers the modulation";
  }
  // The integral keeps growing although intensity 0 hides its effect, so SetActive has something
  // to clear below.
  EXPECT_GT(State(0).totalError, 0.0f);
  // Set by hand because with intensity 0 the controller would not raise the flag itself.
  Abs()->m_isIntervening = true;
  Abs()->SetActive(false);
  EXPECT_FALSE(Abs()->IsActive());
  EXPECT_FALSE(Abs()->IsIntervening());
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(State(i).totalError, 0.0f);
    EXPECT_EQ(State(i).fPrevBrakeModulation, 1.0f);
  }
  // Switched off, the off intensity computes the states but the brake is left alone.
  Brake(0.5f);
  Abs()->PostUpdate();
  // The command is clamped to 1 and scaled by OffIntensity: 1 - 0.5 = 0.5. The state carries this
  // cut, but PreUpdate does not pass it to the brake while the aid is off.
  EXPECT_FLOAT_EQ(State(0).fPrevBrakeModulation, 0.5f);
  Abs()->PreUpdate();
  EXPECT_FLOAT_EQ(Car().GetWheel(0)->m_brake.m_modulation, 1.0f);
  EXPECT_FALSE(Abs()->IsIntervening());
}

TEST_F(AbsTest, FullAndCompactStatesRoundTrip) {
  Build();
  const AntilockBrakingSystem::BackupableState::WheelState sent[4] = {
      {0.25f, 0.75f, -3.5f}, {-1.0f, 0.0f, 9.99f}, {0.5f, 1.0f, 0.0f}, {-0.125f, 0.3f, 12.0f}};
  for (int i = 0; i < 4; ++i) State(i) = sent[i];
  NET::BitStream full;
  Abs()->WriteNetState(full);
  NET::BitStream compact;
  Abs()->WriteCompactNetState(compact);
  // Four wheels with three values each: 384 bits as full floats, 192 bits as 16-bit values.
  EXPECT_EQ(full.GetLength(), 4u * 3u * 32u);
  EXPECT_EQ(compact.GetLength(), 4u * 3u * 16u);
  // The states are wiped before each read so that a read which does nothing cannot pass on the
  // values left by the writer.
  for (int i = 0; i < 4; ++i) State(i) = {};
  full.SetPosition(0);
  Abs()->ReadNetState(full);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(State(i).previousError, sent[i].previousError) << i;
    EXPECT_EQ(State(i).fPrevBrakeModulation, sent[i].fPrevBrakeModulation) << i;
    EXPECT_EQ(State(i).totalError, sent[i].totalError) << i;
  }
  for (int i = 0; i < 4; ++i) State(i) = {};
  compact.SetPosition(0);
  Abs()->ReadCompactNetState(compact);
  for (int i = 0; i < 4; ++i) {
    // The tolerances are one step of a 16-bit value over its range: 20 wide for both errors, 1
    // wide for the modulation. The last wheel's integral of 12 lies outside and comes back as 10.
    EXPECT_NEAR(State(i).previousError, sent[i].previousError, 20.0f / 65535.0f) << i;
    EXPECT_NEAR(State(i).fPrevBrakeModulation, sent[i].fPrevBrakeModulation, 1.0f / 65535.0f) << i;
    EXPECT_NEAR(State(i).totalError, std::min(sent[i].totalError, 10.0f), 20.0f / 65535.0f) << i << " (clamped to 10)";
  }
  // A short stream changes nothing.
  NET::BitStream shortStream;
  shortStream.WriteUInt32(0);
  shortStream.SetPosition(0);
  Abs()->ReadNetState(shortStream);
  // The stream holds 32 of the 384 bits needed. Had the reader taken what was there, this first
  // field would be 0 instead of 0.25. The tolerance remains because the value still comes from the
  // compact read.
  EXPECT_NEAR(State(0).previousError, sent[0].previousError, 20.0f / 65535.0f);
}

// ---- End to end: braking hard on mud from 14 m/s

class AbsBrakingTest : public CarAidTest, public ::testing::WithParamInterface<bool> {};

TEST_P(AbsBrakingTest, WithoutAbsTheWheelsLockWithItTheyKeepTurningNearThePeak) {
  const bool absOn = GetParam();
  Build(vehiclerig::kMudStart + 1.0f);
  // Confirms that the settled wheel is already using the mud's grip before braking starts; on
  // other ground the limits below would mean nothing.
  ASSERT_FLOAT_EQ(Car().GetWheel(0)->GetCurrentTerrainTyreProperties().m_grip.longitudinalGrip.peakValue, 0.6f)
      << "on the mud's tyre record";
  Abs()->SetActive(absOn);
  Car().SetInitialSpeed(14.0f);
  Vehicle::Input input{};
  input.cFrontBrake = 127;
  int lockedSteps = 0, turningSteps = 0, steps = 0;
  float slipSum = 0.0f;
  // The loop ends at 4 m/s, well above the controller's speed floor, so the aid is not released
  // during the measurement. The limit of 600 steps keeps a car that never slows down from hanging
  // the test.
  while (Car().m_fSpeed > 4.0f && steps < 600) {
    m_rig->Step(input);
    ++steps;
    if (steps < 10) continue;
    const Wheel& wheel = *Car().GetWheel(0);
    // The spin of a wheel rolling without slip. Below 5 % of it the wheel counts as locked and
    // above half of it as turning; a wheel in between counts as neither.
    const float rolling = Car().m_fSpeed / wheel.m_fWheelRadius;
    if (std::fabs(wheel.m_sData.fRotSpeed) < 0.05f * rolling) ++lockedSteps;
    if (wheel.m_sData.fRotSpeed > 0.5f * rolling) ++turningSteps;
    slipSum += std::fabs(wheel.m_fSlipRatio);
  }
  ASSERT_LT(steps, 600) << "the buggy stops";
  ASSERT_LT(Car().m_reference.m_position.z, vehiclerig::kMudEnd) << "on the mud all the way";
  // The first nine steps are left out while the wheels react to the brake, so 100 steps give 91
  // counted ones. The slip average must use the same number.
  const int counted = steps - 9;
  if (!absOn) {
    EXPECT_GT(lockedSteps, counted * 9 / 10) << "locked";
    EXPECT_FALSE(Abs()->IsIntervening());
  } else {
    EXPECT_GT(turningSteps, counted * 8 / 10) << "keeps turning";
    EXPECT_LT(slipSum / counted, 2.0f * 0.15f) << "near the grip peak";
  }
}

// Bool runs the test with false and then true, and the lambda names the two runs Off and On.
INSTANTIATE_TEST_SUITE_P(Abs, AbsBrakingTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "On" : "Off"; });

}  // namespace car_aid_tests

namespace car_aid_tests {

using namespace physics_math;

// ---- Stability control, one step at a time on the buggy standing on its wheels

class EscTest : public CarAidTest {
 protected:
  ElectronicStabilityControl* Esc() { return Element<ElectronicStabilityControl>("ESC"); }
  // Moving at speed with the motion turned by angle about the body's up axis (positive: the drift
  // points up), full throttle, brakes released, every wheel slipping.
  void Drift(float angle, float speed) {
    Vehicle& v = Car();
    CIReference& body = v.m_reference;
    v.m_velocityDirection = body.GetAxis(2) * std::cos(angle) + body.GetAxis(0) * std::sin(angle);
    v.m_fSpeed = speed;
    v.m_fThrottle = 1.0f;
    v.m_fFrontBrake = v.m_fRearBrake = 0.0f;
    // The torque is zeroed so that Yaw reads just what the next PreUpdate adds. Brakes and
    // steering are reset for the same reason, so a test that wants a steering angle or a held
    // brake must set it after calling Drift.
    body.m_torque = KIV::GVector3{};
    for (KIV::uint32 i = 0; i < v.GetNumWheels(); ++i) {
      v.GetWheel(i)->m_fSlip = 0.5f;
      v.GetWheel(i)->m_brake.Apply(0.0f, 0.0f);
    }
    v.GetSteeringWheel(0)->SetSteer(0.0f);
  }
  float Yaw() const { return physics_math::Dot(m_rig->GetVehicle().m_reference.m_torque, m_rig->GetVehicle().m_reference.GetAxis(1)); }
  static float Deg(float d) { return d * 0.017453292f; }
};

TEST_F(EscTest, TheRecordIsReadInDegreesAndTheDriftAtTheStartAngleCorrectsNothing) {
  Build();
  ElectronicStabilityControl* esc = Esc();
  ASSERT_NE(esc, nullptr);
  EXPECT_NEAR(esc->m_ownProperties.StartAngle, Deg(2.0f), 1e-6f);
  EXPECT_NEAR(esc->m_ownProperties.MaxAngle, Deg(12.0f), 1e-6f);
  EXPECT_FLOAT_EQ(esc->m_frameTime, 1.0f / 120.0f);
  Drift(Deg(5.0f), 20.0f);
  // The start angle is derived from the motion by cross product and arcsine instead of being set
  // to Deg(5), because rounding could put the two on different sides of the comparison. Equality
  // must correct nothing, yet the angle is still remembered.
  const KIV::GVector3 drift = physics_math::Cross(Car().m_reference.GetAxis(2), Car().m_velocityDirection);
  esc->m_ownProperties.StartAngle = physics_math::LimitedAsin(std::sqrt(physics_math::LengthSquared(drift)));
  esc->PreUpdate();
  EXPECT_FALSE(esc->IsIntervening());
  EXPECT_FLOAT_EQ(Car().m_fThrottle, 1.0f);
  EXPECT_EQ(Yaw(), 0.0f);
  EXPECT_FLOAT_EQ(esc->m_previousAngle, esc->m_ownProperties.StartAngle);
}

TEST_F(EscTest, AtTheMinimumSpeedOnlyTheThrottleIsCut) {
  Build();
  ElectronicStabilityControl* esc = Esc();
  Drift(Deg(8.0f), esc->m_ownProperties.MinSpeed);
  esc->PreUpdate();
  EXPECT_TRUE(esc->IsIntervening());
  // The cut is the angle past the start divided by the whole MaxAngle, not by the distance between
  // the two: (8 - 2) / 12 = 0.5. Brake and torque also scale with the speed above MinSpeed, which
  // is 0 here.
  EXPECT_NEAR(Car().m_fThrottle, 1.0f - (8.0f - 2.0f) / 12.0f, 1e-3f);
  EXPECT_EQ(Yaw(), 0.0f);
  for (KIV::uint32 i = 0; i < 4; ++i) EXPECT_EQ(Car().GetWheel(i)->m_brake.m_brakeIntensity, 0.0f) << i;
  // Below it nothing at all.
  Drift(Deg(8.0f), esc->m_ownProperties.MinSpeed * 0.99f);
  esc->PreUpdate();
  EXPECT_FLOAT_EQ(Car().m_fThrottle, 1.0f);
}

TEST_F(EscTest, TheDriftSideAndTheSteeringPickTheBrakedWheelAndTheArcadeTorque) {
  Build();
  ElectronicStabilityControl* esc = Esc();
  const ElectronicStabilityControl::Properties& p = esc->m_ownProperties;
  // Wheels 0 and 2 are the front ones, 1 and 3 the rear ones. The sign of the drift chooses the
  // side, and the steering chooses front or rear on that side.
  struct Case {
    float angle, steer;
    int wheel;
  } cases[] = {
      {8.0f, 0.0f, 0}, {-8.0f, 0.0f, 2},   // no counter-steer: a front wheel on the drift's side
      {8.0f, -0.2f, 1}, {-8.0f, 0.2f, 3},  // counter-steering: a rear wheel
      {8.0f, 0.2f, 0}, {-8.0f, -0.2f, 2},
  };
  const float speed = 30.0f;
  const float l = (8.0f - 2.0f) / 12.0f;
  const float d = std::pow(l, p.Linearity) * (speed - p.MinSpeed) / (p.MaxSpeed - p.MinSpeed);
  for (const Case& c : cases) {
    // Switching off clears the remembered angle and the handbrake timer. Otherwise the previous
    // case's angle could make this drift look like one going back, and the timer left from
    // settling would weaken the correction.
    esc->SetActive(false);
    esc->SetActive(true);
    Drift(Deg(c.angle), speed);
    Car().GetSteeringWheel(0)->SetSteer(c.steer);
    esc->PreUpdate();
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(Car().GetWheel(i)->m_brake.m_brakeIntensity, i == c.wheel ? p.RealisticIntensity * d : 0.0f, 1e-5f)
          << c.angle << " " << c.steer << " wheel " << i;
    }
    const Wheel& braked = *Car().GetWheel(c.wheel);
    // The arcade torque is what the braked wheel's full brake force would give at its sideways
    // lever, scaled by d. The sign of the x offset turns it the right way for either side.
    const float expected = Car().GetSuspension(c.wheel)->m_spokeToCMOffset.x * braked.m_brake.m_properties->brakeForce *
                           d * p.ArcadeIntensity;
    EXPECT_NEAR(Yaw(), expected, std::fabs(expected) * 1e-4f) << c.angle << " " << c.steer;
  }
  // The ultra arcade torque follows the drift's side along the rear left wheel's contact normal.
  esc->m_ownProperties.ArcadeIntensity = esc->m_ownProperties.RealisticIntensity = 0.0f;
  // With the other two intensities at 0, the torque on the body comes from this term alone.
  esc->m_ownProperties.UltraArcadeIntensity = 100.0f;
  for (float sign : {1.0f, -1.0f}) {
    esc->SetActive(false);
    esc->SetActive(true);
    Drift(Deg(8.0f * sign), speed);
    esc->PreUpdate();
    const KIV::GVector3 expected = Car().GetWheel(1)->m_sContact.m_normal * (100.0f * d * sign);
    EXPECT_NEAR(Car().m_reference.m_torque.y, expected.y, 1e-3f) << sign;
  }
}

TEST_F(EscTest, ADriftGoingBackCorrectsLessAndTheSecondaryBrakeSuspendsTheAid) {
  Build();
  ElectronicStabilityControl* esc = Esc();
  esc->m_handbrakeTimer = 0.0f;  // the settling start held the secondary brake
  Drift(Deg(6.0f), 30.0f);
  esc->PreUpdate();
  Drift(Deg(5.0f), 30.0f);
  // The angle fell from 6 to 5 degrees, so this correction is reduced. The same 5 degrees after a
  // reset count as a growing drift and give the full value to compare with.
  esc->PreUpdate();
  const float back = Yaw();
  esc->SetActive(false);
  esc->SetActive(true);
  Drift(Deg(5.0f), 30.0f);
  esc->PreUpdate();
  EXPECT_NEAR(back, Yaw() * esc->m_ownProperties.BackToCenterMultiplier, std::fabs(back) * 1e-4f);
  const float full = Yaw();
  // Held: nothing acts and the timer stays full.
  for (int i = 0; i < 3; ++i) {
    Drift(Deg(8.0f), 30.0f);
    // Has to follow Drift, which releases the rear brake each time.
    Car().m_fRearBrake = 0.5f;
    esc->PreUpdate();
    EXPECT_FLOAT_EQ(esc->m_handbrakeTimer, 2.0f);
    EXPECT_FLOAT_EQ(Car().m_fThrottle, 1.0f);
    EXPECT_EQ(Yaw(), 0.0f);
  }
  // Released: the correction comes back from nothing as the timer runs down.
  esc->m_previousAngle = 0.0f;
  Drift(Deg(5.0f), 30.0f);
  esc->PreUpdate();
  EXPECT_EQ(Yaw(), 0.0f) << "s = 0 right after the release";
  EXPECT_LT(Car().m_fThrottle, 1.0f) << "the throttle cut is not scaled";
  // The scale is taken from the timer before it counts down: at 2 it is exactly 0, and only then
  // does the timer lose one frame of 1/120 s.
  EXPECT_FLOAT_EQ(esc->m_handbrakeTimer, 2.0f - 1.0f / 120.0f);
  esc->m_handbrakeTimer = 0.5f;
  // Without this the remembered angle could make the drift count as going back, and its multiplier
  // would mix with the timer's scale.
  esc->m_previousAngle = 0.0f;
  Drift(Deg(5.0f), 30.0f);
  esc->PreUpdate();
  // The scale is 1 - timer / 2, so 0.5 s left gives 0.75 of the full correction.
  EXPECT_NEAR(Yaw(), full * 0.75f, std::fabs(full) * 1e-4f);
}

TEST_F(EscTest, SwitchedOffWithoutOffIntensitiesNothingActs) {
  Build();
  ElectronicStabilityControl* esc = Esc();
  esc->m_previousAngle = 0.3f;
  esc->m_handbrakeTimer = 1.0f;
  esc->SetActive(false);
  EXPECT_EQ(esc->m_previousAngle, 0.0f);
  EXPECT_EQ(esc->m_handbrakeTimer, 0.0f);
  Drift(Deg(10.0f), 30.0f);
  esc->PreUpdate();
  EXPECT_FLOAT_EQ(Car().m_fThrottle, 1.0f);
  EXPECT_EQ(Yaw(), 0.0f);
  EXPECT_FALSE(esc->IsIntervening());
  // With an off intensity it corrects, but does not count as intervening.
  esc->m_ownProperties.ArcadeOffIntensity = 2.0f;
  Drift(Deg(10.0f), 30.0f);
  esc->PreUpdate();
  EXPECT_NE(Yaw(), 0.0f);
  EXPECT_LT(Car().m_fThrottle, 1.0f);
  EXPECT_FALSE(esc->IsIntervening());
}

TEST_F(EscTest, StatesRoundTripWithTheirQuantisation) {
  Build();
  ElectronicStabilityControl* esc = Esc();
  esc->m_handbrakeTimer = 1.25f;
  esc->m_previousAngle = -0.4f;
  NET::BitStream full, compact;
  esc->WriteNetState(full);
  esc->WriteCompactNetState(compact);
  EXPECT_EQ(full.GetLength(), 64u);
  EXPECT_EQ(compact.GetLength(), 32u);
  // Serves as a reset: it zeroes both fields, so the values checked next must come from the
  // stream. Reading works while the aid is off.
  esc->SetActive(false);
  full.SetPosition(0);
  esc->ReadNetState(full);
  EXPECT_EQ(esc->m_handbrakeTimer, 1.25f);
  EXPECT_EQ(esc->m_previousAngle, -0.4f);
  esc->SetActive(false);
  compact.SetPosition(0);
  esc->ReadCompactNetState(compact);
  // The timer is stored in 16 bits over a range 10 wide and the angle over one pi wide, which sets
  // the two tolerances.
  EXPECT_NEAR(esc->m_handbrakeTimer, 1.25f, 10.0f / 65535.0f);
  EXPECT_NEAR(esc->m_previousAngle, -0.4f, 3.1415927f / 65535.0f);
}

// ---- The start's yaw damping

TEST_F(CarAidTest, StartStabilityDampsTheYawRateAtLowSpeedOnlyWhenSwitchedOn) {
  StartStabilityControl::Properties& record = *Record<StartStabilityControl::Properties>("StartStability");
  record.MaxDriftSpeed = 0.2f;
  record.StopSpeed = 20.0f;
  record.Intensity = 55.0f;
  Build();
  auto* ssc = Element<StartStabilityControl>("StartStability");
  ASSERT_NE(ssc, nullptr);
  EXPECT_FALSE(ssc->IsActive()) << "created switched off";
  struct Case {
    float speed, yaw;
    bool active;
    float operation;
  } cases[] = {
      {20.0f, 0.3f, true, 0.0f},  {25.0f, 0.3f, true, 0.0f}, {10.0f, 0.1f, true, 0.0f}, {10.0f, -0.05f, true, 0.0f},
      {10.0f, 0.15f, true, 0.25f}, {10.0f, -0.3f, true, 0.5f}, {0.0f, 0.3f, true, 1.0f}, {10.0f, 0.3f, false, 0.0f},
  };
  // The share is (1 - speed / 20) times the yaw rate's way from 0.1 to 0.2, each limited to 0 to
  // 1. At 10 m/s and 0.15 rad/s that is 0.5 * 0.5 = 0.25; at -0.3 the second factor is full and
  // the share is 0.5.
  CIReference& body = Car().m_reference;
  const KIV::GVector3 up = body.GetAxis(1);
  for (const Case& c : cases) {
    ssc->SetActive(c.active);
    Car().m_fSpeed = c.speed;
    body.m_angularVelocity = up * c.yaw;
    body.m_torque = KIV::GVector3{};
    ssc->PreUpdate();
    EXPECT_NEAR(ssc->m_operationPercentage, c.operation, 1e-5f) << c.speed << " " << c.yaw;
    EXPECT_EQ(ssc->IsIntervening(), c.active && c.operation > 0.0f) << c.speed << " " << c.yaw;
    // The torque opposes the yaw rate, hence the minus sign. For the case 10, 0.15 it is 0.25 * 55
    // * 350 * -0.15 * 120 = -86625.
    const float torque = c.operation * 55.0f * 350.0f * -c.yaw * 120.0f;
    EXPECT_NEAR(physics_math::Dot(body.m_torque, up), torque, 0.01f + std::fabs(torque) * 1e-5f)
        << c.speed << " " << c.yaw;
  }
  // Equal start and full yaw rates: a step just past the start.
  ssc->m_ownProperties.MaxDriftSpeed = ssc->m_ownProperties.StartDriftSpeed;
  ssc->SetActive(true);
  Car().m_fSpeed = 10.0f;
  for (float yaw : {0.1f, 0.1001f}) {
    body.m_angularVelocity = up * yaw;
    ssc->PreUpdate();
    EXPECT_FLOAT_EQ(ssc->m_operationPercentage, yaw > 0.1f ? 0.5f : 0.0f) << yaw;
    EXPECT_FALSE(std::isnan(body.m_torque.y));
  }
}

}  // namespace car_aid_tests
