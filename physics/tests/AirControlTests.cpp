// The rider's control of the bike's attitude: the scrub handler's yaw and pitch torques in the air
// (scrub and whip), the angle controller behind them, and the wheelie handler's pitch help on the
// rear wheel.
#include <gtest/gtest.h>

#include <cmath>

#include "physics/input/WheelieHandler.h"
#include "physics/input/ZEBikeInputHandler.h"
#include "physics/tests/BikeTestSupport.h"

namespace air_control_tests {

using namespace Physics;
using namespace physics_math;

// Tests build a bike from tuning records, set its motion and the rider's demands by hand, and call
// a handler's Update once or twice directly. They then compare the controller state and the torque
// added to the body with worked values. The order matters: records are edited before the build,
// demands are set after it, and Update comes last.
class AirControlTest : public biketest::BikeTest {
 protected:
  void SetUp() override {
    BikeTest::SetUp();
    // A fatal failure in the base SetUp returns from that function alone, so it has to be asked
    // for here before the records are used.
    if (HasFatalFailure()) return;
    ASSERT_NE(Record<ScrubHandler::Properties>("ScrubHandler"), nullptr) << "the sample tuning carries it";
    ASSERT_NE(Record<WheelieHandler::Properties>("WheelieHandler"), nullptr) << "the sample tuning carries it";
    // Default controller records, as the tests below work them out.
    AddRecord<ScrubHandler::Properties>("ScrubHandler");
    AddRecord<WheelieHandler::Properties>("WheelieHandler");
  }
  ZEBikeInputHandler& Handler() {
    // These accessors dereference the cast result, so they need a built bike whose element has the
    // expected class. The test that puts another handler class under this name uses Scrub() and
    // Wheelie() but not this one.
    return *dynamic_cast<ZEBikeInputHandler*>(Bike().FindElementById(CObjectId("InputHandler")));
  }
  ScrubHandler& Scrub() { return *dynamic_cast<ScrubHandler*>(Bike().FindElementById(CObjectId("ScrubHandler"))); }
  WheelieHandler& Wheelie() {
    return *dynamic_cast<WheelieHandler*>(Bike().FindElementById(CObjectId("WheelieHandler")));
  }
  // Built and then set moving along its heading at speed, without spin and without accumulated torque.
  void BuildMoving(float speed) {
    Build();
    // The steps run first, and the motion is then overwritten, so nothing they leave in the
    // velocities, torque, throttle or rear brake reaches the handler under test.
    for (int i = 0; i < 3; ++i) Step();
    CIReference& body = Bike().m_reference;
    body.m_linearVelocity = body.GetAxis(2) * speed;
    body.m_angularVelocity = KIV::GVector3{};
    body.m_torque = KIV::GVector3{};
    // Speed and travel direction are stored on the bike apart from the body's velocity. No step
    // follows to bring them into line, so they are set to match by hand.
    Bike().m_fSpeed = speed;
    Bike().m_velocityDirection = body.GetAxis(2);
    Bike().m_fThrottle = Bike().m_fRearBrake = 0.0f;
  }
  // The handler's demands as the scrub handler reads them, airborne or not.
  void Demand(bool airborne, float weight, float driver, float steer) {
    ZEBikeInputHandler& h = Handler();
    h.m_isAirborne = airborne;
    // Both scrub flags are cleared, which makes an airborne demand a whip. A scrub test sets them
    // again after this call.
    h.m_isDoingScrub = h.m_isPreparingScrub = false;
    h.m_originalWeight = weight;
    h.m_originalDriver = driver;
    h.m_originalSteer = steer;
  }
  float Mass() { return Bike().m_reference.m_mass; }
  float InertiaY() { return Bike().GetProperties()->fInertiaY; }
};

TEST_F(AirControlTest, AWhipOfFullWeightYawsByTheSpringOfTheDefaultController) {
  BuildMoving(12.0f);
  Demand(true, 1.0f, 0.0f, 0.0f);
  Scrub().Update();
  const AngleControllerState& yaw = Scrub().m_yaw;
  EXPECT_NEAR(yaw.angle, 0.0f, 1e-5f);
  // The input is minus the demand times the limit: -1 x 1.5707964. The target after one update is
  // only about 2.4 % of that, because the controller smooths its way towards the input.
  EXPECT_NEAR(yaw.input, -1.5707964f, 1e-6f);
  EXPECT_NEAR(yaw.target, -0.0374f, 2e-4f);
  EXPECT_NEAR(yaw.acceleration, -7.47f, 0.04f);
  EXPECT_EQ(yaw.clampedAcceleration, yaw.acceleration);
  EXPECT_NEAR(yaw.torque, Mass() * yaw.acceleration * InertiaY(), 1e-2f);
  EXPECT_FLOAT_EQ(yaw.limit, 1.5707964f);
  // No pitch demand (no driver, throttle or brake): the pitch controller only holds zero.
  EXPECT_NEAR(Scrub().m_pitch.torque, 0.0f, 1e-3f);
  // The accumulated torque is a vector, so its part about the up axis is taken with a dot product.
  // BuildMoving zeroed it, so that part comes from this one Update.
  const KIV::GVector3& Y = Bike().m_reference.GetAxis(1);
  const KIV::GVector3& t = Bike().m_reference.m_torque;
  EXPECT_NEAR(Dot(t, Y), yaw.torque, 1e-2f) << "the yaw torque acts about the body's up axis";
}

TEST_F(AirControlTest, WhipDemandsComeFromWeightSteerDriverThrottleAndBrake) {
  struct Case {
    const char* what;
    float weight, driver, steer, steerFactor, throttle, rearBrake;
    float yawInput, pitchInput;  // the controllers' inputs: -demand x limit
  };
  // A quarter turn in radians, the whip limit of the default records for yaw and pitch alike.
  const float L = 1.5707964f;
  // The stronger source wins, and the sources are not added. Steering 1.0 x 0.6 beats weight 0.4
  // and gives -0.6 L; driver -0.8 beats throttle 0.5 and gives +0.8 L. Throttle counts as a
  // positive demand and the rear brake as a negative one, so their inputs have opposite signs. A
  // weight or driver demand of 0.4 is below its minimum and counts as zero.
  const Case cases[] = {
      {"weight below the minimum", 0.4f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
      {"steering outweighs a small weight", 0.4f, 0.0f, 1.0f, 0.6f, 0.0f, 0.0f, -0.6f * L, 0.0f},
      {"full throttle", 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, -L},
      {"full rear brake", 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, L},
      {"driver beats half throttle", 0.0f, -0.8f, 0.0f, 0.0f, 0.5f, 0.0f, 0.0f, 0.8f * L},
      {"driver below its minimum", 0.0f, 0.4f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    Record<ScrubHandler::Properties>("ScrubHandler")->WhipSteerFactor = c.steerFactor;
    BuildMoving(12.0f);
    Demand(true, c.weight, c.driver, c.steer);
    Bike().m_fThrottle = c.throttle;
    Bike().m_fRearBrake = c.rearBrake;
    Scrub().Update();
    EXPECT_NEAR(Scrub().m_yaw.input, c.yawInput, 1e-5f) << c.what;
    EXPECT_NEAR(Scrub().m_pitch.input, c.pitchInput, 1e-5f) << c.what;
  }
}

TEST_F(AirControlTest, AScrubYawsWhilePreparedAndClosesWithItsClosingWeight) {
  ScrubHandler::Properties& record = *Record<ScrubHandler::Properties>("ScrubHandler");
  record.ScrubYawMinLimit = 0.2f;
  record.ScrubYawMaxLimit = 0.6f;
  record.ScrubYawMaxLean = 0.4f;
  // Equal limits take the lean out of the pitch result, so the pitch checks depend on the demand
  // alone.
  record.ScrubPitchMinLimit = record.ScrubPitchMaxLimit = 0.5f;
  record.ScrubClosingWeight = 0.3f;
  BuildMoving(15.0f);
  Demand(true, -0.8f, 0.0f, 0.0f);
  ZEBikeInputHandler& h = Handler();
  h.m_isDoingScrub = h.m_isPreparingScrub = true;
  // The limit goes from 0.2 to 0.6 as the lean grows to 0.4: half the lean gives 0.2 + 0.5 x 0.4 =
  // 0.4. With weight -0.8 the yaw input is then 0.32.
  h.m_riderLean = -0.2f;  // half way: yaw limit 0.4
  Scrub().Update();
  EXPECT_NEAR(Scrub().m_yaw.limit, 0.4f, 1e-6f);
  EXPECT_NEAR(Scrub().m_yaw.input, 0.8f * 0.4f, 1e-6f);
  EXPECT_NEAR(Scrub().m_pitch.input, -0.8f * 0.5f, 1e-6f) << "the pitch demand is the weight's size";
  // Still scrubbing but no longer preparing is the closing phase. The demand becomes -0.3 whatever
  // the weight, which gives a pitch input of +0.15.
  h.m_isPreparingScrub = false;
  Scrub().Update();
  EXPECT_EQ(Scrub().m_yaw.input, 0.0f) << "closing: no yaw demand";
  EXPECT_NEAR(Scrub().m_pitch.input, 0.3f * 0.5f, 1e-6f) << "closing: minus the closing weight";
}

TEST_F(AirControlTest, OnTheGroundOrFallenTheStateIsClearedAndNoTorqueAdded) {
  BuildMoving(12.0f);
  Demand(true, 1.0f, 0.0f, 0.0f);
  Scrub().Update();
  // Guards the rest of the test: the state must hold something before clearing it can be shown.
  ASSERT_NE(Scrub().m_yaw.torque, 0.0f);
  // Landing: all sixteen values cleared.
  Demand(false, 1.0f, 0.0f, 0.0f);
  Bike().m_reference.m_torque = KIV::GVector3{};
  Scrub().Update();
  // Walks the state as eight consecutive floats starting at angle. A field placed before angle, or
  // one of another type, would break this loop and the one for pitch.
  const float* values = &Scrub().m_yaw.angle;
  for (int i = 0; i < 8; ++i) EXPECT_EQ(values[i], 0.0f) << i;
  values = &Scrub().m_pitch.angle;
  for (int i = 0; i < 8; ++i) EXPECT_EQ(values[i], 0.0f) << i;
  EXPECT_EQ(LengthSquared(Bike().m_reference.m_torque), 0.0f);
  // Airborne with a fallen rider: cleared too.
  Demand(true, 1.0f, 0.0f, 0.0f);
  // The demand is the one that produced yaw torque at the start of the test, so the zero below is
  // due to the fall.
  Rider()->StartFall();
  Scrub().Update();
  EXPECT_EQ(Scrub().m_yaw.torque, 0.0f);
  EXPECT_EQ(LengthSquared(Bike().m_reference.m_torque), 0.0f);
}

TEST_F(AirControlTest, TravelAlongTheAxisGivesNoTorqueAndKeepsTheState) {
  BuildMoving(12.0f);
  Demand(true, 1.0f, 0.0f, 0.0f);
  Scrub().Update();
  const float kept = Scrub().m_yaw.target;
  // Travel along the up axis has no part across it from which a yaw angle could be measured. The
  // yaw controller then adds nothing and leaves its last state, unlike a landing, which clears it.
  Bike().m_velocityDirection = Bike().m_reference.GetAxis(1);  // falling straight down the up axis
  Bike().m_reference.m_torque = KIV::GVector3{};
  Scrub().Update();
  EXPECT_EQ(Scrub().m_yaw.target, kept);
  // Just the part about the up axis is compared, as the pitch controller works about another axis
  // and may act here.
  EXPECT_NEAR(Dot(Bike().m_reference.m_torque, Bike().m_reference.GetAxis(1)), 0.0f, 1e-6f);
}

TEST_F(AirControlTest, TheControllerBoundsAndScalesAndSmoothsExponentially) {
  ScrubHandler::Properties& record = *Record<ScrubHandler::Properties>("ScrubHandler");
  record.WhipYawSmorzer.MaxAcceleration = 2.0f;
  record.WhipYawSmorzer.TorqueMultiplier = 0.5f;
  record.WhipPitchSmorzer.DesiredSmorzer = 0.25f;
  record.WhipPitchSmorzer.Acceleration = 40.0f;  // time-optimal move
  BuildMoving(12.0f);
  Demand(true, 1.0f, 0.0f, 0.0f);
  Bike().m_fThrottle = 1.0f;
  Scrub().Update();
  const AngleControllerState& yaw = Scrub().m_yaw;
  EXPECT_NEAR(yaw.acceleration, -7.47f, 0.04f);
  // The state keeps both values: the wanted -7.47 and the -2 left by the bound. The torque is
  // worked out from the bounded one.
  EXPECT_EQ(yaw.clampedAcceleration, -2.0f);
  EXPECT_NEAR(yaw.torque, Mass() * -2.0f * InertiaY(), 1e-2f);
  // The multiplier of 0.5 applies to what the body receives; the torque kept in the state is the
  // full value.
  EXPECT_NEAR(Dot(Bike().m_reference.m_torque, Bike().m_reference.GetAxis(1)), 0.5f * yaw.torque, 1e-2f);
  const AngleControllerState& pitch = Scrub().m_pitch;
  // A smoothing of 0.25 leaves three quarters of the way to go in one update: full throttle asks
  // for -1.5708, so from an angle near 0 the target is about -1.178.
  EXPECT_NEAR(pitch.target, (pitch.input - pitch.angle) * 0.75f, 1e-5f);
  EXPECT_LT(pitch.acceleration, 0.0f) << "moving towards a negative target";
  EXPECT_GE(pitch.acceleration, -40.0f);
}

TEST_F(AirControlTest, AnotherHandlerClassUnderTheNameLeavesBothHandlersIdle) {
  // The record is replaced before Build, so the element named InputHandler is made as the other
  // class. Both handlers then hold a null bike handler, and their Update must cope with that.
  AddRecord<BikeInputHandler::Properties>("InputHandler");
  Build();
  EXPECT_EQ(Scrub().GetBikeHandler(), nullptr);
  EXPECT_EQ(Wheelie().GetBikeHandler(), nullptr);
  Bike().m_reference.m_torque = KIV::GVector3{};
  Scrub().Update();
  Wheelie().Update();
  EXPECT_EQ(LengthSquared(Bike().m_reference.m_torque), 0.0f);
}

TEST_F(AirControlTest, TheWheelieLimitFallsWithSpeedAndTheTorqueFadesOut) {
  Record<WheelieHandler::Properties>("WheelieHandler")->MinSpeed = 4.0f;  // so that 5 m/s is helped
  struct Case {
    float speed, limit, fade;
  };
  // The limit falls in a line from 0.75 at 5 m/s to 0.5 at 10 and stays there: 7.5 gives 0.625.
  // The fade is 1 up to 10 m/s and reaches 0 at 15, so 12.5 gives 0.5.
  const Case cases[] = {{5.0f, 0.75f, 1.0f},  {7.5f, 0.625f, 1.0f}, {10.0f, 0.5f, 1.0f},
                        {12.5f, 0.5f, 0.5f},  {15.0f, 0.5f, 0.0f},  {20.0f, 0.5f, 0.0f}};
  for (const Case& c : cases) {
    BuildMoving(c.speed);
    // Wheel 1 is the rear wheel. Its contact flag is set after BuildMoving because the steps in
    // there work with the real contact.
    Bike().GetWheel(1)->m_bOnGround = true;
    Demand(false, 0.0f, 1.0f, 0.0f);
    Wheelie().Update();
    const AngleControllerState& w = Wheelie().m_wheelie;
    EXPECT_NEAR(w.limit, -c.limit, 1e-6f) << c.speed;
    EXPECT_NEAR(w.input, -c.limit, 1e-6f) << c.speed;
    EXPECT_NEAR(w.torque, Mass() * w.clampedAcceleration * InertiaY(), 1e-2f);
    EXPECT_NE(w.torque, 0.0f);
    // The fade acts on the torque given to the body, not on the state, which is why w.torque is
    // still not zero at 20 m/s.
    EXPECT_NEAR(Dot(Bike().m_reference.m_torque, Bike().m_reference.GetAxis(0)), c.fade * w.torque, 1e-2f)
        << c.speed;
  }
}

TEST_F(AirControlTest, TheWheelieHelpNeedsTheRearWheelDownSpeedAndADemandBeyondItsMinimum) {
  struct Case {
    const char* what;
    float speed, driver;
    bool rearDown;
  };
  // Both minimums are exclusive: a demand of exactly 0.75 or a speed of exactly 5 m/s gets no
  // help.
  const Case cases[] = {{"a demand of exactly the minimum", 8.0f, 0.75f, true},
                        {"at the minimum speed", 5.0f, 1.0f, true},
                        {"rear wheel in the air", 8.0f, 1.0f, false}};
  for (const Case& c : cases) {
    BuildMoving(c.speed);
    Wheelie().m_wheelie.target = 1.0f;  // stale values are cleared
    Wheelie().m_helpFactor = 1.0f;
    Bike().GetWheel(1)->m_bOnGround = c.rearDown;
    Demand(false, 0.0f, c.driver, 0.0f);
    Wheelie().Update();
    EXPECT_EQ(Wheelie().m_wheelie.target, 0.0f) << c.what;
    EXPECT_EQ(Wheelie().m_helpFactor, 0.0f) << c.what;
    EXPECT_EQ(LengthSquared(Bike().m_reference.m_torque), 0.0f) << c.what;
  }
  // A fallen rider: nothing at all, the state kept.
  BuildMoving(8.0f);
  Bike().GetWheel(1)->m_bOnGround = true;
  // The wheelie handler leaves before it touches its state when the rider has fallen, so this
  // value survives. The scrub handler clears its state in the same situation.
  Wheelie().m_wheelie.target = 1.0f;
  Rider()->StartFall();
  Demand(false, 0.0f, 1.0f, 0.0f);
  Wheelie().Update();
  EXPECT_EQ(Wheelie().m_wheelie.target, 1.0f);
  EXPECT_EQ(LengthSquared(Bike().m_reference.m_torque), 0.0f);
}

}  // namespace air_control_tests
