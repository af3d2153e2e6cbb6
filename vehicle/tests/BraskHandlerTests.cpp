// The Brask handlers on the sample test bike: the built-up brakes and their split by the rider's
// position, the throttle follower's grip loss, the bank-following lean limits, the rider's pitch
// force, and the handlebar's steering (fallen rider, airborne front, walking pace, contact speed).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "net/BitStream.h"

#include "physics/tests/BikeTestSupport.h"
#include "vehicle/input/BraskHandlebarInputHandler.h"

namespace brask_tests {

using namespace Physics;
using namespace physics_math;

// Most tests build the bike with this step, and the brake and throttle timing checks are written
// as multiples of it. The two long rides build with 1/120 instead, so nothing there may be counted
// in kStep.
constexpr float kStep = 1.0f / 60.0f;

// The bike's test data lives with the physics tests.
class BraskBikeTest : public biketest::BikeTest {
 protected:
  void SetUp() override {
    const char* root = std::getenv("ZEPH_TEST_DATA");
    // The variable is redirected for the base SetUp alone and put back before the failure check
    // below, so an early return does not leave the physics path in the environment for later
    // tests.
    m_savedRoot = root != nullptr ? root : "";
    // Three parent steps strip the last three parts: "/r/vehicle/tests/data" becomes "/r", then
    // "/r/physics/tests/data". A trailing slash would use up one step and end in
    // "/r/vehicle/physics/tests/data".
    const std::filesystem::path physics =
        std::filesystem::path(m_savedRoot).parent_path().parent_path().parent_path() / "physics" / "tests" / "data";
    ::setenv("ZEPH_TEST_DATA", physics.c_str(), 1);
    BikeTest::SetUp();
    ::setenv("ZEPH_TEST_DATA", m_savedRoot.c_str(), 1);
    // A fatal assertion in the base SetUp returns from that function only, so without this check
    // the record would be added to a half-made fixture.
    if (HasFatalFailure()) return;
    // The record goes in before the bike is built, since the handler is made from it. Tests
    // therefore adjust it through m_record ahead of BuildBike.
    m_record = &AddRecord<BraskHandlebarInputHandler::Properties>("InputHandler");
    m_record->AutomaticTransmission = true;
  }
  void BuildBike() {
    Build(false, kStep);
    // Riders of this test are local humans.
    Bike().m_uiFlags &= static_cast<KIV::uint16>(~0x2u);
    // Thirty steps of 1/60 give half a second of simulated time before a test starts to set the
    // state by hand.
    for (int i = 0; i < 30; ++i) Step();
  }
  BraskHandlebarInputHandler& Handler() {
    // The id has to match the one SetUp gave the record. The cast result is dereferenced
    // unchecked, so a record of another type under this id would crash here; the first test
    // asserts that the cast works.
    return *dynamic_cast<BraskHandlebarInputHandler*>(Bike().FindElementById(CObjectId("InputHandler")));
  }
  // This is the handler's own action block, not a copy. UpdateBrakes and UpdateSteering replace
  // the demand in it with their result, so a test must write the demand again before each call.
  BikeInputHandler::BikeDriverActions& Actions() { return Handler().BikeActions(); }

  BraskHandlebarInputHandler::Properties* m_record = nullptr;
  std::string m_savedRoot;
};

TEST_F(BraskBikeTest, TheRecordMakesTheHandlerAndTheBaseRecordAPlainElement) {
  BuildBike();
  ASSERT_NE(dynamic_cast<BraskHandlebarInputHandler*>(Bike().FindElementById(CObjectId("InputHandler"))), nullptr);
  BraskBikeInputHandler::Properties base;
  base.RiderForce = 123.0f;
  // The base record yields an element that is not a bike input handler; only the derived record
  // makes a working one. The test owns both the element and the clone below and frees them with
  // MemDelete.
  VehicleElement* plain = base.CreateElement(&Bike());
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(dynamic_cast<BikeInputHandler*>(plain), nullptr);
  MemDelete(plain);
  VehicleElement::Properties* copy = base.Clone();
  ASSERT_NE(dynamic_cast<BraskBikeInputHandler::Properties*>(copy), nullptr);
  EXPECT_FLOAT_EQ(static_cast<BraskBikeInputHandler::Properties*>(copy)->RiderForce, 123.0f);
  MemDelete(copy);
  EXPECT_EQ(BraskHandlebarInputHandler::Properties::GetMetadata()->GetName(),
            std::string("Physics::BraskHandlebarInputHandler::Properties"));
}

TEST_F(BraskBikeTest, AtRestAnyRiderPositionPitchesTheBike) {
  BuildBike();
  CIReference& body = Bike().m_reference;
  // Body velocity and the vehicle's speed are separate fields, so both are zeroed to make the bike
  // count as standing.
  body.m_linearVelocity = KIV::GVector3{};
  Bike().m_fSpeed = 0.0f;
  for (float driver : {-1.0f, 0.5f}) {
    Actions().Driver = driver;
    body.m_torque = KIV::GVector3{};
    Handler().GenerateRiderForce();
    // The rider's force runs along the forward axis and acts 0.2 up the bike, which makes it a
    // pitch torque. Driver -1 gives 200 * 0.2 = 40 about the right axis, and 0.5 gives 100 * 0.2 =
    // 20 the other way.
    const KIV::GVector3 expected = Cross(body.GetAxis(1) * 0.2f, body.GetAxis(2) * (-driver * 200.0f));
    EXPECT_NEAR(body.m_torque.x, expected.x, 1e-3f) << driver;
    EXPECT_NEAR(body.m_torque.y, expected.y, 1e-3f) << driver;
    EXPECT_NEAR(body.m_torque.z, expected.z, 1e-3f) << driver;
    EXPECT_GT(std::sqrt(LengthSquared(body.m_torque)), 1.0f) << driver;
  }
}

TEST_F(BraskBikeTest, BrakesBuildUpOverTheirTimeAndFallAtTheSameRate) {
  m_record->FullSecondaryBrakeTime = 2.0f;
  m_record->FrontBrakeRiderPos = -2.0f;
  m_record->RearBrakeRiderPos = -1.0f;  // a rider at 0 puts all braking on the secondary brake
  BuildBike();
  BraskHandlebarInputHandler& h = Handler();
  h.GetSituation()->IsAtLowSpeed = false;
  // The position and both demands are rewritten on each call because UpdateBrakes overwrites them.
  // The secondary result is returned; the main one is read from Actions() afterwards.
  auto brake = [&](float main, float secondary) {
    Actions().Driver = 0.0f;
    Actions().MainBrake = main;
    Actions().SecondaryBrake = secondary;
    h.UpdateBrakes(kStep);
    return Actions().SecondaryBrake;
  };
  // The output lags the demand by one call: call n gives (n - 1) * kStep / 2. The first gives 0
  // and the second 1/120.
  EXPECT_FLOAT_EQ(brake(0.0f, 1.0f), 0.0f);
  EXPECT_NEAR(brake(0.0f, 1.0f), kStep / 2.0f, 1e-6f);
  // These 118 calls bring the total to 120, where the brake stands at 119/120. The next one
  // reaches 1.
  for (int i = 2; i < 120; ++i) brake(0.0f, 1.0f);
  EXPECT_NEAR(brake(0.0f, 1.0f), 1.0f, 1e-4f);
  // The first call after release serves as the reference, so the check is on the fall between two
  // released calls: 1/120, the same as a step of the build-up.
  const float held = brake(0.0f, 0.0f);
  EXPECT_NEAR(brake(0.0f, 0.0f), held - kStep / 2.0f, 1e-5f);
  // "FullMainBrakeTime" 0: the main brake is the demand.
  h.Reset();
  // The positions are changed after the bike was built and still take effect, so the handler must
  // not work from values copied at creation. A rider at 0 is now ahead of the front position and
  // brakes on the main brake alone.
  m_record->FrontBrakeRiderPos = 0.5f;
  m_record->RearBrakeRiderPos = 1.0f;
  // The comma operator runs the brake call first and drops its secondary result, then yields the
  // main brake for the comparison.
  EXPECT_FLOAT_EQ((brake(0.7f, 0.0f), Actions().MainBrake), 0.7f);
}

// Between the two rider positions the split is linear. The table shows all main up to -2 and all
// secondary from -1.5, so -1.75 is halfway and gives 0.4 each. The outputs add up to 0.8, the
// larger of the demands 0.8 and 0.3, not to their sum.
TEST_F(BraskBikeTest, TheRidersPositionSplitsTheBraking) {
  BuildBike();
  BraskHandlebarInputHandler& h = Handler();
  struct Case {
    float driver;
    bool lowSpeedAccelerating;
    float main, secondary;
  } cases[] = {
      {-2.5f, false, 0.8f, 0.0f}, {-2.0f, false, 0.8f, 0.0f}, {-1.75f, false, 0.4f, 0.4f},
      {-1.5f, false, 0.0f, 0.8f}, {0.0f, false, 0.0f, 0.8f},  {0.0f, true, 0.8f, 0.0f},
  };
  for (const Case& c : cases) {
    // The last case sets both flags with the rider at 0. Position alone would put the 0.8 on the
    // secondary brake, but accelerating at low speed moves it to the main one.
    h.GetSituation()->IsAtLowSpeed = h.GetSituation()->IsAccelerating = c.lowSpeedAccelerating;
    h.GetSituation()->IsBraking = true;  // no standstill hold from the base stage
    Actions().Driver = c.driver;
    Actions().MainBrake = 0.8f;
    Actions().SecondaryBrake = 0.3f;
    Actions().Throttle = 0.0f;
    h.UpdateBrakes(kStep);
    EXPECT_NEAR(Actions().MainBrake, c.main, 1e-5f) << c.driver;
    EXPECT_NEAR(Actions().SecondaryBrake, c.secondary, 1e-5f) << c.driver;
  }
}

TEST_F(BraskBikeTest, ProgramRidersOnlyBuildUpTheMainBrake) {
  m_record->FullMainBrakeTime = 0.5f;
  m_record->FrontBrakeRiderPos = 0.5f;  // everything on the main brake
  m_record->RearBrakeRiderPos = 1.0f;
  BuildBike();
  // The flag is set after BuildBike, which clears that same bit.
  Bike().m_uiFlags |= 0x2u;
  BraskHandlebarInputHandler& h = Handler();
  // Not the standstill hold of a bike in neutral: the build-up alone.
  h.GetSituation()->IsAtLowSpeed = false;
  float main = 0.0f;
  // A full time of 0.5 adds 1/30 per call. The first call yields 0, so it takes 31 calls to reach
  // 30/30.
  for (int i = 0; i < 31; ++i) {
    Actions().Driver = 0.0f;
    Actions().MainBrake = 1.0f;
    Actions().SecondaryBrake = 0.0f;
    h.UpdateBrakes(kStep);
    if (i == 0) {
      EXPECT_FLOAT_EQ(Actions().MainBrake, 0.0f);
    }
    main = Actions().MainBrake;
  }
  EXPECT_NEAR(main, 1.0f, 1e-5f);
  Actions().MainBrake = 0.0f;
  h.UpdateBrakes(kStep);
  // One call without demand empties the timer at once, whereas a local rider's brake falls step by
  // step.
  EXPECT_FLOAT_EQ(h.m_mainBrakeReactionTime, 0.0f);
}

TEST_F(BraskBikeTest, ARearWheelSlippingAtTheLimitStallsTheThrottleFollower) {
  m_record->LoseGripFactor = 0.5f;
  m_record->LoseGripSlipRatioLimit = 0.3f;
  BuildBike();
  BraskHandlebarInputHandler& h = Handler();
  Wheel* rear = Bike().GetWheel(1);
  ASSERT_NE(rear, nullptr);
  Bike().m_fSpeed = 5.0f;
  Actions().Throttle = 1.0f;
  // A slip ratio equal to the limit already counts as slipping. The timer then stays at 0 through
  // all ten calls, and the rear grip is 1 - 0.5 * (1 - 0) = 0.5.
  rear->m_fSlipRatio = 0.3f;
  for (int i = 0; i < 10; ++i) h.MeasureVehicle();
  EXPECT_FLOAT_EQ(h.m_throttleTimer, 0.0f);
  EXPECT_FLOAT_EQ(rear->m_fTireGripBoost, 0.5f);
  rear->m_fSlipRatio = 0.1f;
  h.MeasureVehicle();
  EXPECT_NEAR(h.m_throttleTimer, kStep, 1e-6f);
  // Below the limit the timer moves one step towards the throttle and grip returns with it: 1 -
  // 0.5 * (59/60) is about 0.508.
  EXPECT_NEAR(rear->m_fTireGripBoost, 1.0f - 0.5f * (1.0f - kStep), 1e-5f);
}

TEST_F(BraskBikeTest, DynamicLeanLimitsFollowTheBankAndAreLevelWithBothWheelsInTheAir) {
  m_record->UseDynamicLeanLimit = true;
  m_record->DynamicMaxLeanLimit = 2.0f;  // wide bounds: the bank shows
  m_record->DynamicMinLeanLimit = -2.0f;
  BuildBike();
  BraskHandlebarInputHandler& h = Handler();
  const float limit = h.BikeProperties().LeanLimit;
  h.MeasureVehicle();
  EXPECT_NEAR(h.m_terrainLean, 0.0f, 0.02f);
  // The contacts are edited by hand and MeasureVehicle is called directly. No Step may run in
  // between, as the simulation works out the wheels' state anew.
  for (KIV::uint32 i = 0; i < 2; ++i) Bike().GetWheel(i)->m_bOnGround = false;
  h.MeasureVehicle();
  EXPECT_FLOAT_EQ(h.m_terrainLean, 0.0f);
  EXPECT_FLOAT_EQ(h.m_rightLeanLimit, limit);
  EXPECT_FLOAT_EQ(h.m_leftLeanLimit, limit);
  // A bank of 0.2: the right limit grows by it, the left shrinks.
  for (KIV::uint32 i = 0; i < 2; ++i) {
    Wheel& w = *Bike().GetWheel(i);
    w.m_bOnGround = true;
    // Normal and side must stay perpendicular and of unit length. Here the side vector climbs by
    // 0.2 rad, which counts as a positive bank.
    w.m_sContact.m_normal = KIV::GVector3{-std::sin(0.2f), std::cos(0.2f), 0.0f};
    w.m_sContact.m_side = KIV::GVector3{std::cos(0.2f), std::sin(0.2f), 0.0f};
  }
  h.MeasureVehicle();
  EXPECT_NEAR(h.m_terrainLean, 0.2f, 1e-4f);
  EXPECT_NEAR(h.m_rightLeanLimit, limit + 0.2f, 1e-4f);
  EXPECT_NEAR(h.m_leftLeanLimit, limit - 0.2f, 1e-4f);
}

// ---- handlebar

TEST_F(BraskBikeTest, AFallenRiderSteersNothingAndGetsNoHelp) {
  BuildBike();
  BraskHandlebarInputHandler& h = Handler();
  Actions().Steer = 0.6f;
  Rider()->m_isFallen = true;
  h.m_desiredSideForce = 5.0f;
  h.UpdateSteering();
  EXPECT_FLOAT_EQ(Actions().Steer, 0.0f);
  EXPECT_FLOAT_EQ(h.m_desiredSideForce, 0.0f);
  CIReference& body = Bike().m_reference;
  body.m_torque = body.m_force = KIV::GVector3{};
  // The side force is planted again because UpdateSteering has just cleared it. This way Update
  // itself is shown to apply neither torque nor force for a fallen rider.
  h.m_desiredSideForce = 5.0f;
  h.Update();
  EXPECT_FLOAT_EQ(LengthSquared(body.m_torque), 0.0f);
  EXPECT_FLOAT_EQ(LengthSquared(body.m_force), 0.0f);
  Rider()->m_isFallen = false;
}

TEST_F(BraskBikeTest, AnAirborneFrontWheelAboveWalkingSpeedSteersTheYaw) {
  BuildBike();
  BraskHandlebarInputHandler& h = Handler();
  CIReference& body = Bike().m_reference;
  const KIV::GVector3 forward = body.GetAxis(2);
  const KIV::GVector3 right = body.GetAxis(0);
  // The velocity points 0.1 rad off the bike's forward axis at speed 8, so the yaw angle is about
  // 0.1. The rider's own steer of 0.3 must not show in the result.
  body.m_linearVelocity = (forward * std::cos(0.1f) + right * std::sin(0.1f)) * 8.0f;
  Bike().m_fSpeed = 8.0f;
  Bike().GetWheel(0)->m_bOnGround = false;
  h.m_originalSteer = 0.3f;
  h.UpdateSteering();
  EXPECT_NEAR(Actions().Steer, h.YawAngle(), 1e-6f);
  EXPECT_NEAR(std::fabs(Actions().Steer), 0.1f, 2e-3f);
}

TEST_F(BraskBikeTest, AtWalkingPaceTheBarsFollowTheLean) {
  BuildBike();
  BraskHandlebarInputHandler& h = Handler();
  const BikeInputHandler::Properties& B = h.BikeProperties();
  CIReference& body = Bike().m_reference;
  body.m_linearVelocity = body.GetAxis(2) * 0.4f;
  Bike().m_fSpeed = 0.4f;
  for (float lean : {0.0f, 0.02f, -0.05f, 1.0f}) {
    h.m_currentLean = lean;
    h.m_originalSteer = 0.8f;
    h.UpdateSteering();
    const float l = std::clamp(lean, -h.m_baseLeanLimit, h.m_baseLeanLimit);
    // StoppedLeanLimit is the share of the base lean limit at which the bars reach full lock. With
    // a base limit of 0.5 and a share of 0.2, say, a lean of 0.05 is 0.1 of the limit and gives
    // half of the maximum steer. The lean of 1.0 exercises the clamps.
    const float expected = Bike().m_fMaxSteer * std::clamp((l / h.m_baseLeanLimit) / B.StoppedLeanLimit, -1.0f, 1.0f);
    EXPECT_NEAR(Actions().Steer, expected, 1e-5f) << lean;
  }
}

TEST_F(BraskBikeTest, ACounterSteerStartPastItsFullAngleGetsADegreeOfSpan) {
  m_record->SteadySteerCounterSteerStart = 0.3f;
  m_record->SteadySteerCounterSteerFull = 0.1f;
  BuildBike();
  // Full is moved to start plus one degree in radians. A and B form a line running from -3 at the
  // start to 3 at full, here with a slope near 344. Taken as given, the angles 0.3 and 0.1 would
  // slope the line backwards.
  const float full = 0.3f + 0.017453292f;
  EXPECT_NEAR(Handler().m_counterSteerParamA, 6.0f / (full - 0.3f), 1e-1f);
  EXPECT_NEAR(Handler().m_counterSteerParamA * 0.3f + Handler().m_counterSteerParamB, -3.0f, 1e-3f);
  EXPECT_NEAR(Handler().m_counterSteerParamA * full + Handler().m_counterSteerParamB, 3.0f, 1e-3f);
}

TEST_F(BraskBikeTest, AFrontContactSlowerThanOneGivesNoSteer) {
  BuildBike();
  BraskHandlebarInputHandler& h = Handler();
  // At 0.99 the contact is just under the limit of 1, so even a side force of 100 leaves the bars
  // straight.
  Bike().GetWheel(0)->m_sContact.m_groundPlaneVelocity = KIV::GVector3{0.0f, 0.0f, 0.99f};
  EXPECT_FLOAT_EQ(h.FrontSteer(KIV::GVector3{100.0f, 0.0f, 0.0f}), 0.0f);
  // A contact moving straight on with no side force: straight bars.
  Bike().GetWheel(0)->m_sContact.m_groundPlaneVelocity = Bike().m_reference.GetAxis(2) * 5.0f;
  EXPECT_NEAR(h.FrontSteer(KIV::GVector3{}), 0.0f, 1e-5f);
  EXPECT_FLOAT_EQ(h.m_desiredSlipAngle, 0.0f);
}

TEST_F(BraskBikeTest, TheBikeHoldsALeanedTurnOnTheBraskHandlebarHandler) {
  Build(false, 1.0f / 120.0f, 128.0f, 100.0f);
  Bike().m_uiFlags &= static_cast<KIV::uint16>(~0x2u);
  m_rig->SetInitialSpeed(10.0f);
  Physics::Vehicle::Input input{};
  input.cThrottle = 50;
  input.cSteer = 30;
  // 480 steps of 1/120 are four seconds of riding. This test skips BuildBike because it needs the
  // finer step, and so clears the rider flag itself.
  for (int i = 0; i < 480; ++i) Step(input);
  EXPECT_GT(Bike().m_fSpeed, 3.0f);
  // An up component of 0.9 allows a tilt of about 26 degrees, enough for the lean of this turn but
  // not for a bike on its side.
  EXPECT_GT(Bike().m_reference.GetAxis(1).y, 0.9f) << "still on its wheels";
  // The lean follows the rider's target.
  EXPECT_GT(Handler().m_currentLean, 0.5f * Handler().m_riderLean);
  EXPECT_GT(Handler().m_riderLean, 0.1f);
}

// The side force the lean controller asks for is counted along the bike's right: the bars turn
// towards it and the help rolls the bike the way the controller's acceleration points.
TEST_F(BraskBikeTest, TheBarsTurnTowardsTheWantedSideForceAndTheHelpRollsTowardsTheLeanTarget) {
  BuildBike();
  BraskHandlebarInputHandler& h = Handler();
  CIReference& body = Bike().m_reference;
  const KIV::GVector3 right = body.GetAxis(0);
  const KIV::GVector3 forward = body.GetAxis(2);
  // The front contact must move faster than 1, or FrontSteer would return 0 and the sign checks
  // would fail.
  Bike().GetWheel(0)->m_sContact.m_groundPlaneVelocity = forward * 8.0f;
  for (float sense : {1.0f, -1.0f}) {
    const float steer = h.FrontSteer(right * (300.0f * sense));
    EXPECT_GT(h.m_desiredSideForce * sense, 0.0f) << sense;
    EXPECT_GT(h.m_desiredSlipAngle * sense, 0.0f) << sense;
    // Steer and side force have opposite signs: a negative steer turns the bars to the right.
    EXPECT_LT(steer * sense, 0.0f) << "bars turned to the side of the force " << sense;
  }
  Bike().m_fSpeed = 8.0f;
  for (float sense : {1.0f, -1.0f}) {
    h.m_desiredSideForce = 300.0f * sense;
    // Force and torque accumulate on the body, so they are cleared in each pass to leave the help
    // of this one Update.
    body.m_torque = body.m_force = KIV::GVector3{};
    h.Update();
    // A positive side force comes from a positive lean acceleration: the roll about the forward axis.
    EXPECT_GT(Dot(body.m_torque, forward) * sense, 1.0f) << sense;
  }
}

// A roll pushed into the bike, at rest or riding straight with the bars free, dies away.
TEST_F(BraskBikeTest, ARollKickDiesAwayAtRestAndRidingStraight) {
  m_record->LeanK = 20.0f;
  m_record->LeanDamp = 20.0f;
  for (float speed : {0.0f, 8.0f}) {
    SCOPED_TRACE(speed);
    // Each pass builds the bike anew, so the rider flag is cleared again, and the body and handler
    // are fetched after the build.
    Build(false, 1.0f / 120.0f, 128.0f, 100.0f);
    Bike().m_uiFlags &= static_cast<KIV::uint16>(~0x2u);
    Physics::Vehicle::Input input{};
    for (int i = 0; i < 60; ++i) Step(input);
    if (speed > 0.0f) m_rig->SetInitialSpeed(speed);
    input.cThrottle = speed > 0.0f ? 40 : 0;
    CIReference& body = Bike().m_reference;
    body.SetAngularVelocity(body.m_angularVelocity + body.GetAxis(2) * 0.3f);
    float most = 0.0f;
    for (int i = 0; i < 4 * 120; ++i) {
      Step(input);
      most = std::max(most, std::fabs(Handler().m_currentLean));
    }
    // This guards the check below: with no measurable lean from the kick, comparing the final lean
    // with half the peak would prove nothing.
    EXPECT_GT(most, 0.005f) << "the kick rolled the bike";
    EXPECT_FALSE(Bike().IsRiderFallen());
    EXPECT_LT(std::fabs(Handler().m_currentLean), 0.5f * most) << "the lean came back";
    EXPECT_GT(Bike().m_reference.GetAxis(1).y, 0.99f);
  }
}

TEST_F(BraskBikeTest, ACutNetworkStateChangesNothing) {
  BuildBike();
  BraskHandlebarInputHandler& h = Handler();
  h.m_currentLean = 0.3f;
  h.m_leanLimit = 0.5f;
  NET::BitStream written;
  h.WriteNetState(written);
  // The bytes are copied into a vector that outlives the streams laid over its buffer.
  std::vector<KIV::uint8> bytes(written.GetData(), written.GetData() + written.GetByteLength());
  // Each shorter length is tried, from zero bytes to one short of the whole. The read has to fail
  // and leave both fields alone, so it may store values only once the stream has proved complete.
  for (KIV::uint32 size = 0; size < bytes.size(); ++size) {
    h.m_currentLean = -0.2f;
    h.m_leanLimit = 0.1f;
    NET::BitStream cut = NET::BitStream::BitStreamOnBuffer(bytes.data(), size);
    h.ReadNetState(cut);
    ASSERT_TRUE(cut.HasFailed());
    EXPECT_FLOAT_EQ(h.m_currentLean, -0.2f) << size;
    EXPECT_FLOAT_EQ(h.m_leanLimit, 0.1f) << size;
  }
  // The full buffer must still restore both values, which shows that the failures above came from
  // the cut and not from the data.
  NET::BitStream whole = NET::BitStream::BitStreamOnBuffer(bytes.data(), static_cast<KIV::uint32>(bytes.size()));
  h.ReadNetState(whole);
  EXPECT_FLOAT_EQ(h.m_currentLean, 0.3f);
  EXPECT_FLOAT_EQ(h.m_leanLimit, 0.5f);
}

}  // namespace brask_tests
