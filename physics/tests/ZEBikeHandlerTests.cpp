// The motocross bike's input handler: scrub detection, the front help force, the lean and steering
// law (lean input, walking pace, wheelie steering, the side-force solution and its guards), the
// handlebar rate limiter, brake balance, throttle cuts, rider forces and the handler's states.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>

#include "net/BitStream.h"
#include "physics/input/ZEBikeInputHandler.h"
#include "physics/tests/BikeTestSupport.h"

namespace ze_handler_tests {

using namespace Physics;
using namespace physics_math;

// Runs single stages of the bike's input handler on a settled, moving bike and checks the members
// they leave behind. A test changes the tuning records first, then calls BuildMoving, writes the
// rider's wishes with Demand and calls a stage such as MeasureVehicle, UpdateSteering or
// UpdateBrakes directly. Stages write their results back into the same actions they read, so loops
// renew the demand before each call. Wheel contact flags and driving situations are set by hand,
// because no simulation step runs between the setup and the stage under test.
class ZEHandlerTest : public biketest::BikeTest {
 protected:
  void SetUp() override {
    BikeTest::SetUp();
    // A fatal assertion in the base SetUp only leaves that function, so without this check the
    // records would be added to a fixture that is not complete.
    if (HasFatalFailure()) return;
    AddRecord<ZEBikeInputHandler::Properties>("InputHandler");
    ZERider::Properties& rider = AddRecord<ZERider::Properties>("Rider");
    rider.PhysicsOffset = {0.0f, 0.45f, -0.1f};
    rider.Damp = 2000.0f;
    rider.FallMinSpeed = 100.0f;  // the handler is tested, not the falls
  }
  ZEBikeInputHandler::Properties& HandlerRecord() { return *Record<ZEBikeInputHandler::Properties>("InputHandler"); }
  // The element is looked up by id on each call and not kept. The scrub test builds twice and
  // takes the reference again after each build.
  ZEBikeInputHandler& Handler() {
    return *dynamic_cast<ZEBikeInputHandler*>(Bike().FindElementById(CObjectId("InputHandler")));
  }
  BikeInputHandler::BikeDriverActions& Actions() { return Handler().BikeActions(); }
  // Built, settled on its wheels, then put in motion along its heading at speed.
  void BuildMoving(float speed, float step = 0.01f) {
    Build(false, step);
    for (int i = 0; i < 5; ++i) Step();
    CIReference& body = Bike().m_reference;
    // Overwriting both velocities removes what is left of the settling motion, so the bike moves
    // purely along its own forward axis.
    body.m_linearVelocity = body.GetAxis(2) * speed;
    body.m_angularVelocity = KIV::GVector3{};
    // Speed and direction are stored apart from the body's velocity. They are set here because the
    // tests call handler stages without a step in between that could refresh them.
    Bike().m_fSpeed = speed;
    Bike().m_velocityDirection = body.GetAxis(2);
  }
  void Demand(float steer, float driver, float weight) {
    Actions().Steer = steer;
    Actions().Driver = driver;
    Actions().Weight = weight;
  }
};

TEST_F(ZEHandlerTest, TheScrubIsPreparedOnTheGroundForAtMostItsPreparationTime) {
  // A preparation time of zero is the switched-off case: the same demand that starts a scrub at
  // 0.3 must start none, and the rest of the test is skipped for it.
  for (float prep : {0.0f, 0.3f}) {
    HandlerRecord().ScrubPrepTime = prep;
    HandlerRecord().ScrubTime = 0.2f;
    BuildMoving(12.0f);
    ZEBikeInputHandler& h = Handler();
    ASSERT_FALSE(h.m_isAirborne);
    Demand(0.8f, 0.0f, 0.8f);
    h.MeasureVehicle();
    EXPECT_EQ(h.m_isDoingScrub, prep > 0.0f) << prep;
    EXPECT_EQ(h.m_isPreparingScrub, prep > 0.0f) << prep;
    if (prep == 0.0f) {
      Demand(0.8f, 0.0f, 0.8f);
      h.MeasureVehicle();
      EXPECT_FALSE(h.m_canScrub) << "with no preparation time no scrub ever starts";
      EXPECT_FALSE(h.m_isDoingScrub);
      continue;
    }
    // With the call above this makes 32 measures of 0.01 s, or 0.32 s, just past the 0.3 s allowed
    // on the ground.
    for (int i = 0; i < 31; ++i) {
      Demand(0.8f, 0.0f, 0.8f);
      h.MeasureVehicle();
    }
    EXPECT_FALSE(h.m_canScrub) << "held too long on the ground";
    EXPECT_FALSE(h.m_isDoingScrub);
    EXPECT_FALSE(h.m_isPreparingScrub);
    Demand(0.8f, 0.0f, 0.05f);
    h.MeasureVehicle();
    EXPECT_TRUE(h.m_canScrub) << "released weight re-arms it";

    // Into the air while scrubbing: preparing for the first 0.2 s of the flight, then closing.
    Demand(0.8f, 0.0f, 0.8f);
    h.MeasureVehicle();
    ASSERT_TRUE(h.m_isDoingScrub);
    // The flags are cleared by hand on both wheels, and MeasureVehicle takes the bike as airborne
    // from them. The scrub demand set above stays in place for the whole flight.
    Bike().GetWheel(0)->m_bOnGround = Bike().GetWheel(1)->m_bOnGround = false;
    int preparing = 0;
    for (int i = 0; i < 30; ++i) {
      h.MeasureVehicle();
      ASSERT_TRUE(h.m_isAirborne);
      EXPECT_TRUE(h.m_isDoingScrub);
      if (h.m_isPreparingScrub) ++preparing;
    }
    // A ScrubTime of 0.2 s at 0.01 s per measure gives 20 preparing measures out of 30. The
    // tolerance of one allows for rounding in the summed time.
    EXPECT_NEAR(preparing, 20, 1);
    Bike().GetWheel(0)->m_bOnGround = Bike().GetWheel(1)->m_bOnGround = true;
    Demand(0.0f, 0.0f, 0.0f);
    h.MeasureVehicle();
    EXPECT_FALSE(h.m_isDoingScrub) << "landing with the demand released ends it";
  }
}

TEST_F(ZEHandlerTest, WithTheDefaultsTheHelpIsAPureRollTorque) {
  BuildMoving(12.0f);
  ZEBikeInputHandler& h = Handler();
  EXPECT_NEAR(h.m_steadySteerCounterSteerParamA, 343.77f, 0.01f);
  EXPECT_FLOAT_EQ(h.m_steadySteerCounterSteerParamB, -3.0f);
  CIReference& body = Bike().m_reference;
  // Force and torque accumulate on the body, so they are cleared to let the checks see only what
  // ApplyFrontHelp adds.
  body.m_force = body.m_torque = KIV::GVector3{};
  h.SetFrontFrame(body.GetAxis(2), body.GetAxis(1), body.GetAxis(0));
  h.m_desiredSideForce = 400.0f;
  h.ApplyFrontHelp();
  EXPECT_EQ(LengthSquared(body.m_force), 0.0f);
  // Axis 2 points forward, so torque about it is roll. The checks on axes 0 and 1 rule out pitch
  // and yaw, and the force check rules out a push on the body.
  EXPECT_GT(std::fabs(Dot(body.m_torque, body.GetAxis(2))), 1.0f);
  EXPECT_NEAR(Dot(body.m_torque, body.GetAxis(0)), 0.0f, 1e-3f);
  EXPECT_NEAR(Dot(body.m_torque, body.GetAxis(1)), 0.0f, 1e-3f);
  EXPECT_NEAR(h.m_helpFactor, 0.3f, 1e-6f) << "above the speed blend the plain help factor";
  EXPECT_GE(h.m_theoreticalSideForceLimit, 1.1f * h.m_frontLoad - 1e-3f);

  Bike().GetWheel(0)->m_bOnGround = false;
  h.ApplyFrontHelp();
  EXPECT_GE(h.m_helpFactor, 1.0f) << "with a wheel off the ground";
  // The total so far is kept because the next call should add nothing to it; the torque is not
  // expected to return to zero.
  const KIV::GVector3 torque = body.m_torque;
  h.m_desiredSideForce = 0.0f;
  h.ApplyFrontHelp();
  EXPECT_EQ(body.m_torque.x, torque.x) << "no side force asked, no help";
}

TEST_F(ZEHandlerTest, TheLeanInputTakesTheLargerOfSteeringAndWeightShift) {
  struct Case {
    float weight;
    float e;
  };
  BuildMoving(10.0f);
  ZEBikeInputHandler& h = Handler();
  // Steering stays at 0.5, so only the weight decides. A weight of -1 raises the share to 0.65 and
  // the lean to 0.89 * 0.65 = 0.5785, while 0 and 1 leave it at 0.89 * 0.5 = 0.445.
  for (const Case& c : {Case{-1.0f, 0.65f}, Case{1.0f, 0.5f}, Case{0.0f, 0.5f}}) {
    Demand(0.5f, 0.0f, c.weight);
    h.UpdateSteering();
    EXPECT_NEAR(h.m_leanLimit, 0.89f, 1e-5f);
    EXPECT_NEAR(h.m_inputLean, 0.89f * c.e, 1e-4f) << c.weight;
  }
  // In the air a weight shift beyond the whip threshold replaces the steering demand.
  h.m_isAirborne = true;
  // In the air the weight brings its own sign: -0.5 replaces the steering of 0.2 and gives 0.89 *
  // -0.5 = -0.445, where on the ground a negative weight still led to a positive lean.
  Demand(0.2f, 0.0f, -0.5f);
  h.UpdateSteering();
  EXPECT_NEAR(h.m_inputLean, 0.89f * -0.5f, 1e-4f);
}

TEST_F(ZEHandlerTest, TheLeanCommandClosesOnItsTargetWithoutOvershoot) {
  BuildMoving(10.0f);
  ZEBikeInputHandler& h = Handler();
  float previous = 0.0f;
  for (int i = 0; i < 400; ++i) {
    Demand(1.0f, 0.0f, 0.0f);
    // The command of the last pass is put back as the starting point, so each pass measures one
    // increment of the approach.
    h.m_riderLean = previous;
    h.UpdateSteering();
    EXPECT_GE(h.m_riderLean, previous) << i;
    EXPECT_LE(h.m_riderLean, h.m_inputLean) << i;
    previous = h.m_riderLean;
  }
  // Exact equality demands that the last increment is cut to the remaining distance. An approach
  // that only shrinks the error by a fraction could stop short of the target.
  EXPECT_EQ(previous, h.m_inputLean) << "lands exactly on the target";
  // The command acts as the rest position of a damped spring. With a current lean of 0, no lean
  // speed and a command of 0.89, the result is -200 * (0 - 0.89) = 178.
  EXPECT_NEAR(h.m_angularAcceleration, -200.0f * (h.m_currentLean - previous) - 80.0f * h.m_currentLeanSpeed, 1e-2f)
      << "the default lean spring";
}

// The lean's tangent is kept between the steering and the next measure: the steer radius must
// follow every lean set in between, a lean met again included.
TEST_F(ZEHandlerTest, TheSteerRadiusFollowsEveryRiderLean) {
  BuildMoving(10.0f);
  ZEBikeInputHandler& h = Handler();
  const float g = Bike().GetGravity();
  const float s = Bike().m_fSpeed;
  // The list repeats 0.3 at once and again after another lean, changes sign, and includes 0.0005,
  // which lies under the 0.001 threshold and must give radius 0 and not a huge one.
  for (float lean : {0.3f, 0.3f, -0.45f, 0.3f, 0.0005f, -0.3f, 0.7f}) {
    h.m_riderLean = lean;
    h.MeasureVehicle();
    // The results are compared bit for bit, so the order of operations matters here: an equivalent
    // rearrangement could round differently and fail. At 10 m/s with gravity 9.81, a lean of 0.3
    // gives a radius of about 33 m.
    const float expected = std::fabs(lean) > 0.001f ? s * s / (std::tan(lean) * g) : 0.0f;
    EXPECT_EQ(std::bit_cast<KIV::uint32>(h.m_steerRadius), std::bit_cast<KIV::uint32>(expected)) << lean;
  }
  // The steering sets a new lean and takes its tangent; the next measure reads the same lean.
  Demand(1.0f, 0.0f, 0.0f);
  h.m_riderLean = 0.1f;
  h.UpdateSteering();
  const float set = h.m_riderLean;
  // If the steering left the lean at 0.1, a tangent kept from before would still be right and the
  // check below would prove nothing.
  ASSERT_NE(set, 0.1f);
  h.MeasureVehicle();
  EXPECT_EQ(std::bit_cast<KIV::uint32>(h.m_steerRadius), std::bit_cast<KIV::uint32>(s * s / (std::tan(set) * g)));
}

TEST_F(ZEHandlerTest, AtWalkingPaceTheBarsFollowTheLean) {
  BuildMoving(0.5f);
  ZEBikeInputHandler& h = Handler();
  for (float steer : {-1.0f, 0.0f, 1.0f}) {
    h.MeasureVehicle();
    // The lean is set between the measure and the steering, so that UpdateSteering works from
    // exactly 0.05 whatever the measure left there.
    h.m_currentLean = 0.05f;
    Demand(steer, 0.0f, 0.0f);
    h.UpdateSteering();
    // The expected angle is half the maximum for all three demands: at 0.5 m/s the bars answer to
    // the lean and ignore the rider's steering.
    EXPECT_NEAR(h.m_outputSteer, 0.5f * Bike().m_fMaxSteer, 1e-5f) << steer;
  }
}

TEST_F(ZEHandlerTest, WithTheFrontWheelUpTheBarsApproachTheBlendedAngle) {
  struct Case {
    float current;
    float expected;
  };
  BuildMoving(10.0f);
  ZEBikeInputHandler& h = Handler();
  // One update takes 0.04 down to 0.0361, a change of 0.0039. The tiny angle of 0.0001 must end at
  // zero without crossing to the other side, and the negative case mirrors the first.
  for (const Case& c : {Case{0.04f, 0.0361f}, Case{0.0001f, 0.0f}, Case{-0.04f, -0.0361f}}) {
    Bike().GetWheel(0)->m_bOnGround = false;
    h.m_riderLean = 0.0f;
    h.m_currentLean = h.m_currentLeanSpeed = 0.0f;
    // The approach starts from the angle the steering wheel has now, so that angle is set on the
    // wheel itself and not in the handler.
    Bike().GetSteeringWheel(0)->m_sData.fSteer = c.current;
    Demand(0.0f, 0.0f, 0.0f);
    h.UpdateSteering();
    EXPECT_NEAR(h.m_outputSteer, c.expected, 1e-5f) << c.current;
  }
}

TEST_F(ZEHandlerTest, TheSideForceSolutionIsGuarded) {
  BuildMoving(10.0f);
  ZEBikeInputHandler& h = Handler();
  Wheel& front = *Bike().GetWheel(0);
  front.m_sContact.m_speed = 10.0f;
  front.m_sContact.m_groundPlaneVelocity = Bike().m_reference.GetAxis(2) * 10.0f;
  // A slip threshold of zero brings the cornering stiffness to zero, which the assertion below
  // confirms. Finding the slip for a side force means dividing by that stiffness, so the solution
  // has to catch this case.
  front.m_currentTerrainTyreProperties.m_grip.sideGrip.slipThreshold = 0.0f;
  ASSERT_EQ(front.GetSideCorneringStiffness(), 0.0f);
  const float steer = h.SteerForSideForce(300.0f, 0.2f, 0.89f);
  EXPECT_EQ(h.m_desiredSlipAngle, 0.0f) << "no stiffness, no slip";
  EXPECT_FALSE(std::isnan(steer));

  // The centre of mass level with the front contact: no side force is asked for.
  const KIV::GVector3 hub = front.m_vPos;
  // The height difference is the lever through which a side force produces roll torque. At 0.005 a
  // torque of 100 would call for a force of 20000, so the solution asks for none.
  front.m_vPos = Bike().m_reference.m_position + Bike().m_reference.GetAxis(1) * 0.005f;
  h.m_currentLean = 0.0f;
  const float dynamic = h.ComputeDynamicSteer(0.5f, 0.89f);
  // A torque that is not zero shows that the zero side force comes from the short lever and not
  // from a lack of demand.
  EXPECT_NE(h.m_desiredTorqueOnZ, 0.0f);
  EXPECT_EQ(h.m_desiredSideForce, 0.0f);
  EXPECT_FALSE(std::isnan(dynamic));
  front.m_vPos = hub;
}

TEST_F(ZEHandlerTest, TheHandlebarReachesAStepAtRestUnderItsAccelerationLimit) {
  Build(false, 0.001f);
  ZEBikeInputHandler& h = Handler();
  h.m_generateForceEnabled = false;  // the law stays out: the demand is the angle
  int steps = 0;
  for (; steps < 200; ++steps) {
    // The demand is written again on each pass because UpdateSteering replaces it with the limited
    // angle.
    Actions().Steer = 0.3f;
    h.UpdateSteering();
    // Both angle and speed must have settled, since the angle alone would also match while the
    // bars swing through 0.3. If they never settle, the loop ends at 200 and the count below
    // fails.
    if (std::fabs(h.m_handlebarSmoother.x - 0.3f) < 1e-6f && std::fabs(h.m_handlebarSmoother.v) < 1e-4f) break;
    EXPECT_LE(Actions().Steer, 0.3f + 1e-6f);
  }
  // One update is 0.001 s, so the move takes about 87 ms. Under an acceleration limit a, a move of
  // d from rest to rest needs at least 2 * sqrt(d / a), so the count changes with the limit.
  EXPECT_NEAR(steps, 87, 3);
}

TEST_F(ZEHandlerTest, TheRidersPositionSplitsTheBraking) {
  struct Case {
    float driver;
    bool lowSpeedAccelerating;
    float rear;
  };
  Build();
  ZEBikeInputHandler& h = Handler();
  // The rear share falls in a straight line from 1 at -0.8 to 0 at -1.1, so -1.0 gives 0.1 / 0.3 =
  // 1/3. Accelerating at low speed takes the rear share away even at -0.8.
  for (const Case& c : {Case{-1.0f, false, 1.0f / 3.0f}, Case{-0.8f, false, 1.0f}, Case{0.5f, false, 1.0f},
                        Case{-1.1f, false, 0.0f}, Case{-0.8f, true, 0.0f}}) {
    Demand(0.0f, c.driver, 0.0f);
    // UpdateBrakes overwrites the main brake with the front's part, so it is renewed for each
    // case. With a rear share of 1/3 the 0.9 splits into 0.3 rear and 0.6 front, and the sum is
    // kept.
    Actions().MainBrake = 0.9f;
    Actions().SecondaryBrake = 0.0f;
    InputHandler::DrivingSituation& s = *h.GetSituation();
    s.IsAtLowSpeed = s.IsAccelerating = c.lowSpeedAccelerating;
    s.IsBraking = true;
    s.IsGoingBackwards = false;
    h.UpdateBrakes(1.0f / 60.0f);
    EXPECT_NEAR(h.m_currentBrakeBalance, c.rear, 1e-5f) << c.driver;
    EXPECT_NEAR(Actions().SecondaryBrake, 0.9f * c.rear, 1e-5f) << c.driver;
    EXPECT_NEAR(Actions().MainBrake, 0.9f * (1.0f - c.rear), 1e-5f) << c.driver;
  }
}

TEST_F(ZEHandlerTest, NoThrottleWithTheRearWheelInTheAir) {
  BuildMoving(10.0f);
  ZEBikeInputHandler& h = Handler();
  Bike().GetEngine().RequestGear(2, true);
  for (bool down : {true, false}) {
    Bike().GetWheel(1)->m_bOnGround = down;
    Actions().Throttle = 1.0f;
    // Braking is ruled out, so that the difference between the two passes comes from the rear
    // wheel's contact alone.
    h.GetSituation()->IsBraking = false;
    h.UpdateThrottle();
    if (down) {
      EXPECT_GT(Actions().Throttle, 0.0f);
    } else {
      EXPECT_EQ(Actions().Throttle, 0.0f);
    }
  }
}

TEST_F(ZEHandlerTest, RiderForcesActOnlyWhenTuned) {
  BuildMoving(10.0f);
  ZEBikeInputHandler& h = Handler();
  CIReference& body = Bike().m_reference;
  body.m_force = body.m_torque = KIV::GVector3{};
  Demand(0.0f, -1.0f, 1.0f);
  h.GenerateRiderForce();
  EXPECT_EQ(LengthSquared(body.m_torque), 0.0f) << "the defaults add nothing";

  HandlerRecord().RiderForce = 100.0f;
  HandlerRecord().RiderFrontForceFactor = 1.0f;
  HandlerRecord().RiderSideForceFactor = 1.0f;
  h.Attach(&Bike(), &HandlerRecord());  // the handler's own keys are read from its copy
  // The torque is still zero from the check above and the demand still stands, so what is read
  // next comes from this call alone: 20 in pitch and -50 in yaw.
  h.GenerateRiderForce();
  // Forward push 0.2 above the centre: pitch about the side axis; side push 0.5 ahead: yaw.
  EXPECT_NEAR(Dot(body.m_torque, body.GetAxis(0)), 0.2f * 100.0f, 1e-2f);
  EXPECT_NEAR(Dot(body.m_torque, body.GetAxis(1)), 0.5f * -100.0f, 1e-2f);
}

TEST_F(ZEHandlerTest, TheHandlersStateTravels) {
  BuildMoving(12.0f);
  ZEBikeInputHandler& h = Handler();
  h.m_timeInAir = 0.5f;
  h.m_scrubInputLimit = -0.7f;
  h.m_isDoingScrub = true;
  h.m_canScrub = false;
  h.m_handlebarSmoother.x = 0.25f;
  h.m_handlebarSmoother.v = -1.5f;
  NET::BitStream full, compact;
  h.WriteNetState(full);
  h.WriteCompactNetState(compact);
  full.SetPosition(0);
  compact.SetPosition(0);
  // The reset between writing and reading makes sure that the values checked come from the stream
  // and are not left over in the handler.
  h.Reset();
  h.ReadNetState(full);
  ASSERT_FALSE(full.HasFailed());
  EXPECT_EQ(h.m_timeInAir, 0.5f);
  EXPECT_EQ(h.m_scrubInputLimit, -0.7f);
  EXPECT_TRUE(h.m_isDoingScrub);
  EXPECT_FALSE(h.m_canScrub);
  EXPECT_EQ(h.m_handlebarSmoother.v, -1.5f);
  h.Reset();
  h.ReadCompactNetState(compact);
  ASSERT_FALSE(compact.HasFailed());
  EXPECT_TRUE(h.m_isDoingScrub);
  EXPECT_EQ(h.m_handlebarSmoother.x, 0.25f);
}

// The full state is one record of fixed layout: the same bits as its fields written with the stream's
// own writers, each class's raw values as one block, after a lead-in at several bit offsets, and where
// the stream runs out of room part way, the same bytes, position and failure.
TEST_F(ZEHandlerTest, TheFullStateHasTheLayoutOfItsFieldsWrittenInTurn) {
  BuildMoving(12.0f);
  ZEBikeInputHandler& h = Handler();
  h.m_canChange = false;
  h.m_desiredGear = -1;  // the gear goes out as its signed byte
  float next = 0.5f;
  for (float* value : {&h.m_gearChangeTimer, &h.m_clutchSlipTime, &h.m_overLimitTime, &h.m_timeSinceLastChange,
                       &h.m_riderElevation, &h.m_riderLean, &h.m_currentLean, &h.m_currentLeanSpeed, &h.m_leanLimit,
                       &h.m_speedDirectionCosine, &h.m_speedDirectionAngle, &h.m_pushBackDelay, &h.m_terrainLean,
                       &h.m_timeInAir, &h.m_timeInScrub, &h.m_scrubInputLimit, &h.m_handlebarSmoother.x,
                       &h.m_handlebarSmoother.v}) {
    *value = next;
    // Each field gets a different value of alternating sign, starting 0.5, -0.875, 1.53125, so two
    // fields written in swapped order change the bytes.
    next = -next * 1.75f;
  }
  h.m_isAirborne = true;
  h.m_generateForceEnabled = false;
  h.m_canScrub = false;
  h.m_isDoingScrub = true;
  h.m_isPreparingScrub = true;
  // The floats go out as raw bit patterns in one call. The buffer holds 16 words, and the largest
  // block here has nine.
  const auto block = [](NET::BitStream& s, std::initializer_list<float> values) {
    KIV::uint32 words[16];
    KIV::uint32 n = 0;
    for (float v : values) words[n++] = std::bit_cast<KIV::uint32>(v);
    s.WriteUInt32s(words, n);
  };
  // This order is the layout of the record. A field added to WriteNetState, or moved in it, has to
  // be changed here too, along with the bit count below.
  const auto byHand = [&h, &block](NET::BitStream& s) {
    s.WriteBit(h.m_canChange);
    s.WriteUInt8(static_cast<KIV::uint8>(static_cast<KIV::int8>(h.m_desiredGear)));
    block(s, {h.m_gearChangeTimer, h.m_clutchSlipTime, h.m_overLimitTime, h.m_timeSinceLastChange});
    block(s, {h.m_riderElevation, h.m_riderLean, h.m_currentLean, h.m_currentLeanSpeed, h.m_leanLimit,
              h.m_speedDirectionCosine, h.m_speedDirectionAngle, h.m_pushBackDelay, h.m_terrainLean});
    s.WriteBit(h.m_isAirborne);
    s.WriteBit(h.m_generateForceEnabled);
    block(s, {h.m_timeInAir, h.m_timeInScrub, h.m_scrubInputLimit});
    s.WriteBit(h.m_canScrub);
    s.WriteBit(h.m_isDoingScrub);
    s.WriteBit(h.m_isPreparingScrub);
    for (float v : {h.m_handlebarSmoother.x, h.m_handlebarSmoother.v}) s.WriteUInt32(std::bit_cast<KIV::uint32>(v));
  };
  struct Case {
    KIV::uint32 leadIn;    // bits written before the record
    KIV::uint32 capacity;  // bytes of the stream, 0 for the default one
  };
  // 40 bytes run out in the second block, 60 in the third, 200 hold the record but not a gathered run.
  const Case cases[] = {{0, 0}, {1, 0}, {3, 0}, {7, 0}, {13, 0}, {5, 40}, {0, 60}, {6, 200}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "lead-in " << c.leadIn << ", capacity " << c.capacity);
    const KIV::uint32 length = biketest::ExpectTheRecordWrittenByHand(
        c.leadIn, c.capacity, [&](NET::BitStream& s) { h.WriteNetState(s); }, byHand);
    if (c.capacity == 0) {
      // The count is one flag, eight bits of gear, 18 floats in groups of 4, 9, 3 and 2, and five
      // flags: 590 bits after the lead-in. It is checked only where the stream has room by
      // default.
      EXPECT_EQ(length, c.leadIn + 1 + 8 + 18 * 32 + 5) << "bits";
    }
  }
}

TEST_F(ZEHandlerTest, AFallenRiderFreezesTheControls) {
  BuildMoving(10.0f, 1.0f / 120.0f);
  Rider()->StartFall();
  Vehicle::Input input{};
  // Full throttle and full steering are asked for, so the zeros below can only come from the
  // handler overriding the input.
  input.cThrottle = 127;
  input.cSteer = 127;
  Step(input);
  const InputHandler::DriverActions& a = *Handler().GetActions();
  EXPECT_EQ(a.Throttle, 0.0f);
  EXPECT_EQ(a.Steer, 0.0f);
  EXPECT_EQ(a.Clutch, 1.0f);
  EXPECT_EQ(a.MainBrake, 0.05f);
  EXPECT_FALSE(Handler().m_canChange);
}

}  // namespace ze_handler_tests
