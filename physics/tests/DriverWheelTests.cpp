// The car's pilot and its drawn steering wheel: the car driver's point mass on its anchor, the
// driver's springs, boxes, dazement and transform, and the graphic steering wheel's spring, shake
// and states; end to end the sample buggy's driver is dazed by a hard knock and recovers, and its
// drawn wheel settles on the steering angle.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include "genericlib/math/Ran0Random.h"
#include "net/BitStream.h"
#include "physics/aids/GraphicSteeringWheel.h"
#include "physics/data/ResourceManager.h"
#include "physics/data/VehiclePropertiesCatalog.h"
#include "physics/pilot/CollisionInfo.h"
#include "physics/pilot/Driver.h"
#include "physics/terrain/MaterialsCatalog.h"
#include "physics/terrain/Terrain.h"
#include "physics/tests/support/BuggyRigTest.h"
#include "physics/tests/support/VehicleRig.h"
#include "physics/vehicle/VectorMath.h"
#include "physics/world/World.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace driver_wheel_tests {

using namespace Physics;
using namespace physics_math;

// One step of 60 Hz, used to move the bare car and to turn counted steps into seconds.
constexpr float kDt = 1.0f / 60.0f;

float Length(const KIV::GVector3& v) { return std::sqrt(LengthSquared(v)); }

// A bare vehicle body (no catalog entry, no wheels) moved by hand.
class BareCarTest : public ::testing::Test {
 protected:
  // Sets the speed and moves the body by one step. The position is held twice, in m_position and
  // in the last row of the pose, and both must agree for code that reads either. The orientation
  // is left alone.
  void MoveCar(const KIV::GVector3& velocity) {
    CIReference& body = car.m_reference;
    body.m_linearVelocity = velocity;
    body.m_position = body.m_position + velocity * kDt;
    body.m_pose.m[3][0] = body.m_position.x;
    body.m_pose.m[3][1] = body.m_position.y;
    body.m_pose.m[3][2] = body.m_position.z;
  }
  Vehicle car{CObjectId("NoSuchCar")};
};

// ---- Car driver

TEST_F(BareCarTest, ACarDriverOnACarAtConstantVelocityStaysOnItsAnchor) {
  CarDriver::Properties record;
  record.PhysicsOffset = {0.3f, 0.5f, 0.2f};
  CarDriver driver;
  // The car already has its speed when the driver is attached and reset, so it shows no jump in
  // velocity during the loop.
  car.m_reference.m_linearVelocity = {12.0f, 0.0f, 3.0f};
  driver.Attach(&car, &record);
  driver.Reset();
  for (int i = 0; i < 120; ++i) {
    // The driver is updated before the car moves, so in each pass he sees the car as the previous
    // pass left it.
    driver.Update();
    MoveCar({12.0f, 0.0f, 3.0f});
  }
  EXPECT_LT(Length(driver.m_localDisplacement), 1e-3f);
  EXPECT_LT(Length(driver.m_localSpeed), 1e-3f);
  // Exactly zero and not merely small, because speeds up to 0.5 m/s give no shake at all.
  EXPECT_EQ(driver.GetShakeFactor(), 0.0f);
  KIV::GMatrix local;
  driver.GetLocalTransform(local);
  // With no displacement left, the translation row is the offset from the record.
  EXPECT_NEAR(local.GetElement(3, 0), 0.3f, 1e-3f);
  EXPECT_NEAR(local.GetElement(3, 1), 0.5f, 1e-3f);
  EXPECT_NEAR(local.GetElement(3, 2), 0.2f, 1e-3f);
  // A sudden stop of the car swings the driver forward and shakes him.
  MoveCar({0.0f, 0.0f, 0.0f});
  driver.Update();
  // The car loses about 12.4 m/s at once, far more than the 5 m/s of relative speed at which the
  // shake is full.
  EXPECT_GT(driver.GetShakeFactor(), 0.99f);
}

TEST(CarDriverShake, TheShakeRisesFromHalfAMetreToFiveMetresPerSecond) {
  struct Case {
    float speed, shake;
  } cases[] = {{0.0f, 0.0f}, {0.5f, 0.0f}, {2.75f, 0.5f}, {5.0f, 1.0f}, {9.0f, 1.0f}};
  CarDriver driver;
  for (const Case& c : cases) {
    // The factors 0.6 and 0.8 split the speed over two axes and keep its length, so the shake must
    // depend on the magnitude. For 2.75 m/s it is (2.75 - 0.5) / 4.5 = 0.5. The field is written
    // directly, so the driver needs no car.
    driver.m_localSpeed = {0.0f, c.speed * 0.6f, c.speed * 0.8f};
    EXPECT_NEAR(driver.GetShakeFactor(), c.shake, 1e-5f) << c.speed;
  }
}

// ---- The driver's damped spring

TEST(DriverSpring, TheSpringActsAlongTheAxesOfItsAnchor) {
  CIReference a, b;
  Physics::DampedSpring spring;
  // Different stiffness on the side axis and the third axis makes a mix-up of axes visible in the
  // result.
  spring.m_springStiffness = {100.0f, 0.0f, 10.0f};
  spring.m_dampingCoefficients = {0.0f, 0.0f, 0.0f};
  spring.m_damperLinearity = 1.0f;
  // A spring whose ends are not set yet gives no force instead of reading through a null pointer.
  EXPECT_EQ(Length(spring.ComputeForce()), 0.0f) << "no ends";
  spring.m_endA = &a;
  spring.m_endB = &b;
  // The anchor turned a quarter turn about Y: its side axis is the world's -Z.
  KIV::GMatrix::FromUnitAxisAngle({0.0f, 1.0f, 0.0f}, b.m_pose, 1.5707963f);
  // 0.1 m against a stiffness of 100 gives -10 on the side axis, and 0.2 m against 10 gives -2 on
  // the third. Taken along the world's axes, the same offset would give -20 along X and +1 along
  // Z.
  a.m_position = b.GetAxis(0) * 0.1f + b.GetAxis(2) * 0.2f;
  const KIV::GVector3 f = spring.ComputeForce();
  const KIV::GVector3 expected = b.GetAxis(0) * -10.0f + b.GetAxis(2) * -2.0f;
  EXPECT_LT(Length(f - expected), 1e-4f);
  // The result is also kept in the spring, where the test of the unattached driver reads it.
  EXPECT_LT(Length(spring.m_lastGeneratedForceToA - expected), 1e-6f);
  // Damping by the speed raised to the linearity, against the relative motion.
  spring.m_springStiffness.SetZero();
  spring.m_dampingCoefficients = {2.0f, 2.0f, 2.0f};
  spring.m_damperLinearity = 2.0f;
  // Both ends at one place, so the relative speed is the sole source of force. 3 m/s with
  // linearity 2 and coefficient 2 gives 2 * 9 = 18 against the motion.
  a.m_position = b.m_position;
  a.m_linearVelocity = {0.0f, 3.0f, 0.0f};
  EXPECT_LT(Length(spring.ComputeForce() - KIV::GVector3{0.0f, -18.0f, 0.0f}), 1e-3f);
  a.m_linearVelocity = {0.0f, 0.005f, 0.0f};
  EXPECT_EQ(Length(spring.ComputeForce()), 0.0f) << "below 0.01 m/s no damping";
}

// ---- Driver

class DriverTest : public BareCarTest {
 protected:
  // With 1000 kg an impulse divided by 1000 is the speed change in m/s.
  void SetUp() override { car.m_reference.m_mass = 1000.0f; }
  // Works on the fixture's record, so a test that wants other settings changes the record before
  // calling this.
  void Attach() {
    driver.Attach(&car, &record);
    driver.SetupBodies(0.6f);
  }
  // Reports a collision straight to the driver, with nothing but its impulse set. The buggy test
  // goes through the vehicle's collision accumulator instead.
  void Hit(float impulse) {
    CollisionInfo info;
    info.impulse = impulse;
    driver.OnCollision(info);
  }
  Driver::Properties record;
  Driver driver;
};

TEST_F(DriverTest, AHardCollisionDazesTheDriverForAlmostFiveSecondsAndASecondChangesNothing) {
  Attach();
  Hit(5000.0f);  // 5 m/s of speed change on 1000 kg: 18 km/h
  // The speed change of 18 km/h placed between the thresholds of 0.5 and 20 km/h, which gives
  // about 0.897.
  const float p = (18.0f - 0.5f) / 19.5f;
  EXPECT_NEAR(driver.GetDazement(), p, 1e-4f);
  EXPECT_NEAR(driver.m_timeBeforeStartingToReact, p, 1e-4f);
  // The exponent 2.5 is the inverse of a linearity of 0.4, and 5 is the longest time. With 1 - p =
  // 0.103 the power is about 0.003, which leaves 4.98 s.
  const float duration = (1.0f - std::pow(1.0f - p, 2.5f)) * 5.0f;
  EXPECT_NEAR(driver.m_dazementTime, duration, 1e-3f);
  EXPECT_NEAR(duration, 4.98f, 0.01f);
  // Four times the first impulse, so a driver who took the stronger hit into account would show a
  // higher value.
  Hit(20000.0f);
  EXPECT_NEAR(driver.GetDazement(), p, 1e-4f) << "dazed already";
  driver.PostUpdate();
  EXPECT_NEAR(driver.GetDazement(), p, 1e-3f) << "the curve starts where the collision put it";
  // Starts at one because a PostUpdate has already run above. The bound of 1000 steps, more than
  // 16 s, ends the loop if the dazement never falls.
  int steps = 1;
  float previous = driver.GetDazement();
  bool falling = true;
  while (driver.GetDazement() >= 0.01f && steps < 1000) {
    driver.PostUpdate();
    falling = falling && driver.GetDazement() <= previous;
    previous = driver.GetDazement();
    ++steps;
  }
  EXPECT_TRUE(falling);
  // The loop stops at 0.01 and not at zero. By the formula above that leaves (1 - 0.99^2.5) * 5,
  // about 0.12 s, and the tolerance covers it.
  EXPECT_NEAR(steps * kDt, duration, 0.15f);
  // One more second takes the curve past its end, where the value must be exactly zero.
  for (int i = 0; i < 60; ++i) driver.PostUpdate();
  EXPECT_EQ(driver.GetDazement(), 0.0f);
  // Recovered, the driver can be dazed again.
  Hit(5000.0f);
  EXPECT_NEAR(driver.GetDazement(), p, 1e-4f);
}

TEST_F(DriverTest, ARecordThatCannotTimeADazementDazesNobody) {
  struct Case {
    const char* what;
    float maxTime, minThreshold, maxThreshold, linearity;
  } cases[] = {
      {"no duration", 0.0f, 0.5f, 20.0f, 0.4f},
      {"equal thresholds", 5.0f, 10.0f, 10.0f, 0.4f},
      {"no curve", 5.0f, 0.5f, 20.0f, 0.0f},
  };
  // The cases would lead to a zero duration, to a zero range between the thresholds (10 - 10) and
  // to the inverse of a zero linearity. The impulse is 180 km/h on this car, well above the
  // thresholds, so a weak hit is not the reason for staying awake.
  for (const Case& c : cases) {
    Driver fresh;
    record.MaxDazementTime = c.maxTime;
    record.MinDeltaSpeedThreshold = c.minThreshold;
    record.MaxDeltaSpeedThreshold = c.maxThreshold;
    record.DazementLinearity = c.linearity;
    fresh.Attach(&car, &record);
    CollisionInfo info;
    info.impulse = 50000.0f;
    fresh.OnCollision(info);
    for (int i = 0; i < 3; ++i) fresh.PostUpdate();
    // The comparison with zero also fails for a value that is not a number, so one that arises in
    // the three updates does not go unnoticed.
    EXPECT_EQ(fresh.GetDazement(), 0.0f) << c.what;
    EXPECT_TRUE(std::isfinite(fresh.m_dazementTime)) << c.what;
  }
}

TEST_F(DriverTest, SetupBodiesMakesTheTorsoSeventyKilograms) {
  // One skeleton lighter and one heavier than 70 kg, so the fixed mass can't be the record's own
  // by chance.
  for (float skeleton : {40.0f, 120.0f}) {
    Driver fresh;
    record.SkeletonMass = skeleton;
    fresh.Attach(&car, &record);
    EXPECT_EQ(fresh.m_pair.bodyMass, skeleton);
    // Attach still uses the record's mass: the head gets 8 percent of it, 3.2 kg for 40 and 9.6 kg
    // for 120. SetupBodies then replaces these by 70 kg and 5.6 kg whatever the record says.
    EXPECT_FLOAT_EQ(fresh.m_pair.headMass, 0.08f * skeleton);
    fresh.SetupBodies(0.6f);
    EXPECT_EQ(fresh.GetBody().m_mass, 70.0f);
    EXPECT_FLOAT_EQ(fresh.GetHeadAnchor().m_mass, 5.6f);
    // The weights must follow the new masses. Left at the record's mass, the forces would no
    // longer fit the bodies they act on.
    EXPECT_FLOAT_EQ(fresh.m_weight.y, -70.0f * car.GetGravity());
    EXPECT_FLOAT_EQ(fresh.m_headWeight.y, -5.6f * car.GetGravity());
  }
}

TEST_F(DriverTest, WithoutTheMovingHeadTheHeadFollowsItsAnchorAndTheHeadMatrixIsTheIdentity) {
  record.UseMovingHead = false;
  // A multiplier of zero keeps the full rotation, so a turn caused by the head could not be hidden
  // by drawing it back.
  record.AngleMultiplier = 0.0f;
  Attach();
  for (int i = 0; i < 30; ++i) {
    driver.Update();
    driver.PostUpdate();
    // The speed grows by 0.1 m/s each step, which is 6 m/s², so a head with a motion of its own
    // would trail its anchor.
    MoveCar({0.0f, 0.0f, 8.0f + 0.1f * i});
  }
  EXPECT_LT(Length(driver.GetHead().m_position - driver.GetHeadAnchor().m_position), 1e-6f);
  EXPECT_LT(Length(driver.GetHead().m_linearVelocity - driver.GetHeadAnchor().m_linearVelocity), 1e-6f);
  // The head box's displacement makes no difference then; with the moving head it turns the head.
  driver.m_bodyBox.reference = nullptr;  // keep the displacements as set
  driver.m_bodyBox.m_localDistance = {0.02f, 0.0f, 0.05f};
  driver.m_headBox.m_localDistance = {0.04f, 0.0f, 0.08f};
  driver.PostUpdate();
  KIV::GMatrix still;
  driver.GetDriverTransform(still);
  // The same displacement with its signs turned, and nothing else changed. The two matrices may
  // differ only if the head box has an influence.
  driver.m_headBox.m_localDistance = {-0.04f, 0.0f, -0.08f};
  driver.PostUpdate();
  KIV::GMatrix again;
  driver.GetDriverTransform(again);
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(still.GetElement(r, c), again.GetElement(r, c), 1e-6f) << r << c;
  }
  driver.m_useMovingHead = true;
  // Back to the displacement of the first matrix, so a difference from it comes from the switched
  // flag.
  driver.m_headBox.m_localDistance = {0.04f, 0.0f, 0.08f};
  driver.m_headBox.reference = nullptr;  // keep the displacement as set
  driver.PostUpdate();
  KIV::GMatrix moving;
  driver.GetDriverTransform(moving);
  // The z part of the up axis, where a pitch of the head shows.
  EXPECT_GT(std::fabs(moving.GetElement(1, 2) - still.GetElement(1, 2)), 1e-3f);
}

TEST_F(DriverTest, TheDriverTransformIsDrawnBackTowardsNoRotation) {
  record.UseMovingHead = false;
  // Builds a new driver for each multiplier, so no motion or angle carries over from one matrix to
  // the next.
  auto transformFor = [&](float multiplier) {
    Driver fresh;
    record.AngleMultiplier = multiplier;
    fresh.Attach(&car, &record);
    // The height of 0.5 is the divisor in the angles: a displacement of 0.1 along z pitches the
    // torso by atan(0.2).
    fresh.SetupBodies(0.5f);
    fresh.m_bodyBox.reference = nullptr;  // keep the displacement as set
    fresh.m_bodyBox.m_localDistance = {-0.05f, 0.0f, 0.1f};
    fresh.PostUpdate();
    KIV::GMatrix m;
    fresh.GetDriverTransform(m);
    return m;
  };
  // The torso pitched by atan(0.1 / 0.5) about X (and rolled by atan(0.05 / 0.5) about Z).
  const KIV::GMatrix full = transformFor(0.0f);
  const KIV::GMatrix none = transformFor(1.0f);
  const KIV::GMatrix part = transformFor(0.7f);
  // About 0.976, the y part of the up axis after both turns. It is 1 without rotation, so a larger
  // value means a smaller tilt, and the multiplier 0.7 must land between the two ends.
  EXPECT_NEAR(full.GetElement(1, 1), std::cos(std::atan(0.2f)) * std::cos(std::atan(0.1f)), 1e-3f);
  EXPECT_NEAR(none.GetElement(1, 1), 1.0f, 1e-5f);
  EXPECT_GT(part.GetElement(1, 1), full.GetElement(1, 1));
  EXPECT_LT(part.GetElement(1, 1), 1.0f);
  // The translation: the head's height carried through the torso, plus its shifted seat.
  EXPECT_NEAR(full.GetElement(3, 0), none.GetElement(3, 0), 1e-6f);
  EXPECT_GT(full.GetElement(3, 1), 0.4f);
}

// Reset, Update and OnCollision must cope with a driver who was never attached, where there is no
// car to give a mass or a velocity.
TEST(DriverUnattached, WithoutACarNothingMovesAndNoForceArises) {
  Driver driver;
  driver.Reset();
  driver.Update();
  EXPECT_EQ(Length(driver.m_bodyNaturalSpring.m_lastGeneratedForceToA), 0.0f);
  EXPECT_EQ(Length(driver.m_bodyConsciousSpring.m_lastGeneratedForceToA), 0.0f);
  CollisionInfo info;
  info.impulse = 1.0e5f;
  driver.OnCollision(info);
  EXPECT_EQ(driver.GetDazement(), 0.0f);
}

// ---- The buggy with its driver and drawn steering wheel

class BuggyPilotTest : public vehiclerig::BuggyRigTest {
 protected:
  BuggyPilotTest() : BuggyRigTest("1.4") {}
  // Tests that change a record do so before calling this, and they fetch the driver or the wheel
  // afterwards. The bodies are set up once the car stands in its place. A rig without a driver is
  // accepted here, so tests that need one check for it themselves.
  void Build() {
    MakeRig();
    m_rig->Place(128.0f, 200.0f);
    if (Driver* d = TheDriver()) d->SetupBodies(0.6f);
  }
  Driver* TheDriver() { return Element<Driver>("Driver"); }
  GraphicSteeringWheel* Wheel() { return Element<GraphicSteeringWheel>("GfxSteeringWheel"); }
};

TEST_F(BuggyPilotTest, TheBuggysDriverIsDazedByAHardCollisionAndRecovers) {
  Build();
  Driver* driver = TheDriver();
  ASSERT_NE(driver, nullptr);
  Vehicle::Input input{};
  input.cThrottle = 90;
  // Two seconds of throttle, enough for the acceleration to show in the seat position checked
  // below.
  for (int i = 0; i < 120; ++i) m_rig->Step(input);
  // The torso rides in its seat, inside its box around the car body.
  const CIReference& body = driver->GetBody();
  EXPECT_LT(Length(body.m_position - Car().m_reference.m_position), 0.5f);
  const KIV::GVector3& seat = driver->m_bodyBox.m_localDistance;
  // The box limits the displacement, and the small margin allows for rounding at its edge.
  EXPECT_GE(seat.z, driver->m_bodyBox.m_rangesMin.z - 1e-4f);
  EXPECT_LE(seat.z, driver->m_bodyBox.m_rangesMax.z + 1e-4f);
  EXPECT_GT(seat.z, 0.0f) << "pressed back into the seat by the acceleration";
  EXPECT_EQ(driver->GetDazement(), 0.0f);
  // A knock of 12 km/h on the car's mass, through the vehicle's collision reports.
  const float mass = Car().m_reference.m_mass;
  ASSERT_GT(mass, 0.0f);
  CollisionInfo info;
  // Divided by 3.6 to turn km/h into m/s, then multiplied by the mass to give the impulse for
  // exactly that speed change.
  info.impulse = mass * 12.0f / 3.6f;
  Car().GetCollisionAccumulator().OnCollision(info);
  // The report waits in the vehicle's accumulator, and this step brings it to the driver.
  m_rig->Step(input);
  // About 0.59. The tolerance is wider than in the tests of the driver alone.
  const float p = (12.0f - 0.5f) / 19.5f;
  EXPECT_NEAR(driver->GetDazement(), p, 0.01f);
  // A dazement of 0.59 lasts (1 - 0.41^2.5) * 5, about 4.5 s, so six seconds are enough to
  // recover.
  for (int i = 0; i < 6 * 60; ++i) m_rig->Step(input);
  EXPECT_EQ(driver->GetDazement(), 0.0f) << "recovered";
}

TEST_F(BuggyPilotTest, AtRestTheDrawnWheelSettlesOnTheSteeringAngle) {
  Build();
  ASSERT_NE(Wheel(), nullptr);
  Vehicle::Input input{};
  input.cSteer = 64;
  // Four seconds for both the steering and the spring of the drawn wheel to come to rest.
  for (int i = 0; i < 240; ++i) m_rig->Step(input);
  const float steer = Car().GetSteeringWheel(0)->m_sData.fSteer;
  // Guards the comparison below, which would also hold if neither wheel had turned.
  ASSERT_GT(std::fabs(steer), 0.05f);
  EXPECT_NEAR(Wheel()->GetAngle(), steer, 1e-3f);
}

TEST_F(BuggyPilotTest, ANewShakeIsDrawnEveryTotFramesPlusOneSteps) {
  for (int frames : {0, 3}) {
    Record<GraphicSteeringWheel::Properties>("GfxSteeringWheel")->TotFrames = frames;
    Build();
    // Lets the car settle on its wheels, which is asserted below before the draws are counted.
    for (int i = 0; i < 30; ++i) m_rig->Step();
    GraphicSteeringWheel& wheel = *Wheel();
    ASSERT_EQ(wheel.GetOwnProperties().TotFrames, frames);
    // The exhaust draws nothing here: every change of the vehicle's generator is the wheel's.
    int draws = 0;
    ASSERT_TRUE(Car().GetWheel(0)->m_bOnGround && Car().GetWheel(2)->m_bOnGround);
    for (int i = 0; i < 24; ++i) {
      const KIV::int32 seed = Car().m_sData.iRandSeed;
      // A copy of the seed is advanced beside the real one, so the test knows the next seed and
      // the next shake in advance. Doubling and subtracting 1 maps 0 up to 1 onto -1 up to 1.
      KIV::int32 next = seed;
      const float drawn = 2.0f * Ran0Random::NextFloatBelowOne(next) - 1.0f;
      wheel.Update();
      if (Car().m_sData.iRandSeed != seed) {
        ++draws;
        // One draw of the vehicle's own generator.
        EXPECT_EQ(Car().m_sData.iRandSeed, next);
        EXPECT_EQ(wheel.m_shake, drawn);
      }
    }
    // 24 draws for 0 frames and 6 for 3. As 24 divides evenly by both 1 and 4, it does not matter
    // where the frame counter stood when counting began.
    EXPECT_EQ(draws, 24 / (frames + 1)) << frames;
  }
}

TEST_F(BuggyPilotTest, EqualLowAndHighGripValuesMakeTheSpringGripIndependent) {
  GraphicSteeringWheel::Properties& r = *Record<GraphicSteeringWheel::Properties>("GfxSteeringWheel");
  // Without amplitude the random shake can't reach the angle, so the runs can be compared for
  // exact equality.
  r.MinAmplitude = r.MaxAmplitude = r.SkidExtraAmplitude = r.LowGripExtraAmplitude = 0.0f;
  Build();
  for (int i = 0; i < 30; ++i) m_rig->Step();
  GraphicSteeringWheel& wheel = *Wheel();
  // Restarts the wheel's spring from rest at zero for every run. Both dampings are the same, so
  // grip can act through the stiffness alone.
  auto angleAfter = [&](float peak, float lowK, float highK) {
    GraphicSteeringWheel::Properties& own = const_cast<GraphicSteeringWheel::Properties&>(wheel.GetOwnProperties());
    own.LowGripK = lowK;
    own.HighGripK = highK;
    own.LowGripDamp = own.HighGripDamp = 40.0f;
    wheel.m_spring.position = 0.0f;
    wheel.m_spring.velocity = 0.0f;
    for (int w : {0, 2}) {
      auto& grip = const_cast<Physics::Wheel::TerrainProperties&>(Car().GetWheel(w)->GetCurrentTerrainTyreProperties());
      grip.m_grip.sideGrip.peakValue = peak;
    }
    Car().GetSteeringWheel(0)->SetSteer(0.2f);
    // Five updates catch the spring on its way. Given time it settles on the steering angle, and
    // the angles for different stiffness would then hardly differ.
    for (int i = 0; i < 5; ++i) wheel.Update();
    return wheel.GetAngle();
  };
  EXPECT_EQ(angleAfter(1.0f, 900.0f, 900.0f), angleAfter(1.6f, 900.0f, 900.0f));
  // Between 300 and 3000 the grip does matter: peaks of 1.0 and 1.6 give different stiffness and
  // so different angles after the same five updates.
  EXPECT_NE(angleAfter(1.0f, 300.0f, 3000.0f), angleAfter(1.6f, 300.0f, 3000.0f));
}

TEST_F(BuggyPilotTest, TheDrawnWheelsStatesRoundTrip) {
  Build();
  GraphicSteeringWheel& wheel = *Wheel();
  wheel.m_spring.position = 0.4f;
  wheel.m_spring.velocity = 12.5f;
  wheel.m_frameCounter = 2;
  NET::BitStream full, compact;
  wheel.WriteNetState(full);
  wheel.WriteCompactNetState(compact);
  // Three values of 32 bits: position, velocity and frame counter. The compact form has 16 bits
  // for the position and 24 for the velocity, as the tolerances below reflect, and 40 bits leave
  // no room for the counter.
  EXPECT_EQ(full.GetLength(), 96u);
  EXPECT_EQ(compact.GetLength(), 40u);
  full.SetPosition(0);
  compact.SetPosition(0);
  // Cleared before reading, so the values found afterwards must come from the stream.
  wheel.m_spring.position = wheel.m_spring.velocity = 0.0f;
  wheel.m_frameCounter = 0;
  wheel.ReadNetState(full);
  EXPECT_EQ(wheel.m_spring.position, 0.4f);
  EXPECT_EQ(wheel.m_spring.velocity, 12.5f);
  EXPECT_EQ(wheel.m_frameCounter, 2);
  wheel.m_spring.position = wheel.m_spring.velocity = 0.0f;
  wheel.ReadCompactNetState(compact);
  // One step of 16 bits over a span of 4 pi. The velocity is allowed two steps of 24 bits over a
  // span of 100.
  EXPECT_NEAR(wheel.m_spring.position, 0.4f, 4.0f * 3.1415927f / 65535.0f);
  EXPECT_NEAR(wheel.m_spring.velocity, 12.5f, 100.0f / 16777215.0f * 2.0f);
  // A negative velocity travels as 0; a short stream changes nothing.
  wheel.m_spring.velocity = -3.0f;
  NET::BitStream negative;
  wheel.WriteCompactNetState(negative);
  negative.SetPosition(0);
  wheel.ReadCompactNetState(negative);
  EXPECT_EQ(wheel.m_spring.velocity, 0.0f);
  NET::BitStream empty;
  wheel.m_spring.position = 0.1f;
  // Both readers get a stream without data. The position set just before must survive them, so
  // neither may store a value it could not read.
  wheel.ReadNetState(empty);
  wheel.ReadCompactNetState(empty);
  EXPECT_EQ(wheel.m_spring.position, 0.1f);
}

TEST(GraphicWheelOnABike, WithFewerThanThreeWheelsTheElementIsInert) {
  Vehicle bike{CObjectId("NoSuchBike")};
  GraphicSteeringWheel::Properties record;
  // A nonzero amplitude, so an element that did draw a shake on this vehicle would not be silent
  // merely because of its record.
  record.MaxAmplitude = 0.1f;
  GraphicSteeringWheel wheel;
  wheel.Attach(&bike, &record);
  wheel.Reset();
  // Taken after Reset, so the check covers the updates alone.
  const KIV::int32 seed = bike.m_sData.iRandSeed;
  for (int i = 0; i < 5; ++i) wheel.Update();
  EXPECT_EQ(wheel.GetAngle(), 0.0f);
  EXPECT_EQ(bike.m_sData.iRandSeed, seed) << "no draws";
}

// ---- Matrix element and the numeric spring

TEST(MatrixElement, ElementsAreReadRowByRow) {
  KIV::GMatrix m;
  // Fills the matrix with its own indices, so element (r, c) must read 4 * r + c, for example 13
  // for (3, 1). Rows and columns swapped would give 7 there.
  for (int i = 0; i < 16; ++i) m.m[i / 4][i % 4] = static_cast<float>(i);
  EXPECT_EQ(m.GetElement(0, 1), 1.0f);
  EXPECT_EQ(m.GetElement(1, 0), 4.0f);
  EXPECT_EQ(m.GetElement(3, 1), 13.0f);
  EXPECT_EQ(m.GetElement(3, 3), 15.0f);
  EXPECT_EQ(m.GetElement(4, 0), 0.0f) << "outside the sixteen";
  // A negative row is refused like one past the end, with zero as the answer.
  EXPECT_EQ(m.GetElement(-1, 2), 0.0f);
}

// Uses the spring of the global namespace. The leading colons are needed because Physics has a
// type of the same name that is visible here too.
TEST(NumericSpring, NoStiffnessLandsOnTheTargetAndAStepOfNoLengthHasNoAcceleration) {
  ::DampedSpring spring;
  spring.Setup(0.0f, 5.0f);
  spring.position = 3.0f;
  // Without stiffness there is no motion to integrate: the step jumps from 3 to the target 1.5 and
  // returns the new position.
  EXPECT_EQ(spring.Step(1.5f, 0.01f), 1.5f);
  EXPECT_EQ(spring.position, 1.5f);
  spring.Setup(100.0f, 5.0f);
  spring.position = 1.0f;
  spring.velocity = 0.0f;
  spring.Step(0.0f, 0.01f);
  // Makes sure there is an acceleration to clear, so the zero found below comes from the step of
  // no length and is not left from the start.
  ASSERT_NE(spring.acceleration, 0.0f);
  spring.Step(0.0f, 0.0f);
  EXPECT_EQ(spring.acceleration, 0.0f);
}

}  // namespace driver_wheel_tests
