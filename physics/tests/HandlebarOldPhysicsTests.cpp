// The sample bike on its two other handlers: the handlebar handler (walking-pace bars, the lean
// limits, the lean law's dead zone, the help force bounded by the grip) and the old-physics handler
// (the saturated steering byte, the bars while pushed back and at crawling speed, its states); each
// turns the bike on the test ground.
#include <gtest/gtest.h>

#include <cmath>

#include "net/BitStream.h"
#include "physics/input/HandlebarBikeInputHandler.h"
#include "physics/input/OldPhysicsBikeInputHandler.h"
#include "physics/tests/BikeTestSupport.h"

namespace handlebar_tests {

using namespace Physics;
using namespace physics_math;

constexpr float kStep = 1.0f / 120.0f;
constexpr float kDegree = 0.017453292f;

class HandlerRideTest : public biketest::BikeTest {
 protected:
  // The bike settled on the ground for half a second, moving forward at speed f from now on.
  void Settle(float f) {
    Build(false, kStep);
    for (int i = 0; i < 60; ++i) Step();
    CIReference& body = Bike().m_reference;
    body.m_linearVelocity = body.GetAxis(2) * f;
    Bike().m_fSpeed = f;
  }
  // The bike rides about 10 m/s with the bars turned and comes through more than a quarter turn
  // on its wheels; lean receives the largest lean on the way.
  void ExpectTurn(float& lean) {
    Build(false, kStep, 128.0f, 100.0f);
    m_rig->SetInitialSpeed(10.0f);
    const KIV::GVector3 z0 = Bike().m_reference.GetAxis(2);
    const float start = std::atan2(z0.x, z0.z);
    Vehicle::Input input{};
    input.cSteer = 76;
    input.cThrottle = 50;
    float turned = 0.0f;
    lean = 0.0f;
    for (int i = 0; i < 16 * 120 && turned < 1.6f; ++i) {
      Step(input);
      const KIV::GVector3& z = Bike().m_reference.GetAxis(2);
      float d = std::atan2(z.x, z.z) - start;
      while (d > 3.14159265f) d -= 6.2831853f;
      while (d < -3.14159265f) d += 6.2831853f;
      turned = std::max(turned, std::fabs(d));
      lean = std::max(lean, std::fabs(Bike().m_reference.GetAxis(0).y));
    }
    EXPECT_GT(turned, 1.5708f) << "past 90 degrees";
    EXPECT_FALSE(Bike().IsRiderFallen());
    EXPECT_GT(Bike().m_reference.GetAxis(1).y, 0.5f) << "still on its wheels";
  }
};

// ---- Handlebar handler

class HandlebarTest : public HandlerRideTest {
 protected:
  const char* TuningFile() const override { return "vehicles/MX250_Handlebar.xml"; }
  void SetUp() override {
    BikeTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(Record<HandlebarBikeInputHandler::Properties>("InputHandler"), nullptr);
  }
  HandlebarBikeInputHandler& Handler() {
    return *dynamic_cast<HandlebarBikeInputHandler*>(Bike().FindElementById(CObjectId("InputHandler")));
  }
};

TEST(HandlebarSoftDeadZone, TheRootOfTheDistanceShrinksAndANearValueLands) {
  struct Case {
    float a, b, x, expected;
  } cases[] = {
      {1.0f, 0.0f, 0.5f, 0.25f},      // sqrt 1 - 0.5 = 0.5, squared
      {-1.0f, 0.0f, 0.5f, -0.25f},    // from below
      {0.2f, 0.0f, 0.5f, 0.0f},       // within 0.5^2: on the target
      {0.25f, 0.0f, 0.5f, 0.0f},      // exactly x^2
      {0.3f, 0.3f, 0.1f, 0.3f},       // already there
      {2.0f, 1.0f, 0.0f, 2.0f},       // no rate: no motion
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(HandlebarBikeInputHandler::SoftDeadZone(c.a, c.b, c.x), c.expected, 1e-6f) << c.a << " " << c.b;
  }
}

TEST_F(HandlebarTest, AtWalkingPaceTheBarsFollowTheLeanAndBlendToTheComputedAngle) {
  struct Case {
    float forward, weight;  // weight of the computed angle
  } cases[] = {{0.0f, 0.0f}, {0.5f, 0.0f}, {1.0f, 0.5f}, {1.25f, 0.75f}, {2.0f, 1.0f}};
  for (const Case& c : cases) {
    Settle(c.forward);
    HandlebarBikeInputHandler& h = Handler();
    h.m_currentLean = 0.05f;
    h.m_currentLeanSpeed = 0.0f;
    h.GetActions()->Steer = 0.3f;
    h.UpdateSteering();
    const float steer = h.GetActions()->Steer;
    const float maxSteer = Bike().m_fMaxSteer;
    const float bars = maxSteer * (0.05f / h.m_baseLeanLimit);
    // The computed angle of the same state (the lean target as the step left it).
    const float computed = std::clamp(h.ComputeSteerAngle(h.m_riderLean, h.m_leanLimit), -maxSteer, maxSteer);
    EXPECT_NEAR(steer, bars + (computed - bars) * c.weight, 1e-5f) << "forward " << c.forward;
  }
}

TEST_F(HandlebarTest, ABaseLeanLimitOfZeroLeavesTheBarsStraightAtRest) {
  Settle(0.0f);
  HandlebarBikeInputHandler& h = Handler();
  h.m_baseLeanLimit = 0.0f;
  h.m_currentLean = 0.2f;
  h.GetActions()->Steer = 0.5f;
  h.UpdateSteering();
  EXPECT_EQ(h.GetActions()->Steer, 0.0f);
}

// The lean ratio the bars and the AI read: the lean against the base limit, held in [-1, 1].
TEST_F(HandlebarTest, TheLeanRatioIsTheLeanAgainstItsLimitHeldWithinOne) {
  Settle(0.0f);
  HandlebarBikeInputHandler& h = Handler();
  struct Case {
    float lean, limit, ratio;
  } cases[] = {{30.0f, 20.0f, 1.0f}, {-5.0f, 20.0f, -0.25f}, {-30.0f, 20.0f, -1.0f}, {0.2f, 0.0f, 0.0f}, {0.2f, -1.0f, 0.0f}};
  for (const Case& c : cases) {
    h.m_currentLean = c.lean;
    h.m_baseLeanLimit = c.limit;
    EXPECT_FLOAT_EQ(h.GetLeanRatio(), c.ratio) << c.lean << " of " << c.limit;
  }
}

TEST_F(HandlebarTest, ALeanDemandWithinTheStepsReachIsReachedInOneStep) {
  Settle(8.0f);
  HandlebarBikeInputHandler& h = Handler();
  h.GetActions()->Steer = 0.5f;
  const float limit = h.ComputeLeanLimit();
  const float demand = 0.5f * limit * (1.0f - std::fabs(Bike().m_reference.GetAxis(2).y) * 0.0f);
  // The rate is at least the base factor times the multiplier, less the speed term: 0.88 x 8 x 0.96.
  const float reach = kStep * 0.88f * 8.0f * 0.96f * std::cos(demand);
  h.m_riderLean = demand - 0.9f * reach * reach;
  h.UpdateSteering();
  EXPECT_FLOAT_EQ(h.m_riderLean, demand);
  // Far from the demand the lean only moves part of the way.
  h.m_riderLean = demand - 0.3f;
  h.UpdateSteering();
  EXPECT_GT(h.m_riderLean, demand - 0.3f);
  EXPECT_LT(h.m_riderLean, demand);
}

TEST_F(HandlebarTest, TheLeanLimitFollowsTuckAirBrakeAndGrip) {
  Settle(8.0f);
  HandlebarBikeInputHandler& h = Handler();
  const HandlebarBikeInputHandler::Properties& r = h.HandlebarProperties();
  ASSERT_NEAR(r.LeanLimit, 20.0f * kDegree, 1e-5f);
  ASSERT_NEAR(r.TuckedLeanLimit, 15.0f * kDegree, 1e-5f);
  ZERider& rider = *Rider();
  Wheel& front = *Bike().GetWheel(0);
  struct Case {
    const char* what;
    bool frontDown;
    float tucked, brake, expected;
  } cases[] = {
      {"riding", true, 0.0f, 0.0f, 20.0f},
      {"tucked in", true, 1.0f, 0.0f, 15.0f},
      {"half tucked", true, 0.5f, 0.0f, 17.5f},
      {"braking", true, 0.0f, 1.0f, 15.0f},
      {"front in the air", false, 0.0f, 1.0f, 15.0f},
  };
  for (const Case& c : cases) {
    front.m_bOnGround = c.frontDown;
    rider.m_tuckedIn = c.tucked;
    h.GetActions()->MainBrake = c.brake;
    h.GetActions()->Throttle = 0.0f;
    EXPECT_NEAR(h.ComputeLeanLimit(), c.expected * kDegree, 1e-5f) << c.what;
  }
  // The rider's lean reduction scales the limit.
  front.m_bOnGround = true;
  rider.m_tuckedIn = 0.0f;
  h.GetActions()->MainBrake = 0.0f;
  rider.m_leanReduction = 0.5f;
  EXPECT_NEAR(h.ComputeLeanLimit(), 10.0f * kDegree, 1e-5f);
  rider.m_leanReduction = 1.0f;
  // At rest and while pushed back the stopped limit holds.
  Bike().m_isBeingPushedBack = true;
  EXPECT_NEAR(h.ComputeLeanLimit(), 6.0f * kDegree, 1e-5f);
  Bike().m_isBeingPushedBack = false;
  Bike().m_fSpeed = 0.0f;
  EXPECT_NEAR(h.ComputeLeanLimit(), 6.0f * kDegree, 1e-5f);
  Bike().m_fSpeed = 1.0f;  // half the stopped threshold of 2 m/s
  EXPECT_NEAR(h.ComputeLeanLimit(), 13.0f * kDegree, 1e-5f);
}

TEST_F(HandlebarTest, TheHelpNeverPushesTheFrontForceBeyondItsGrip) {
  Record<HandlebarBikeInputHandler::Properties>("InputHandler")->HelpForceTorqueBalance = 0.0f;
  Settle(10.0f);
  HandlebarBikeInputHandler& h = Handler();
  Wheel& front = *Bike().GetWheel(0);
  Wheel& rear = *Bike().GetWheel(1);
  front.m_bOnGround = rear.m_bOnGround = true;
  front.m_fSlip = rear.m_fSlip = 0.0f;
  front.m_fLoad = 600.0f;
  h.m_frontLoad = 500.0f;
  h.m_sideDirection = Bike().m_reference.GetAxis(0);
  front.m_vTraction = h.m_sideDirection * 200.0f;
  h.GetActions()->Throttle = h.GetActions()->MainBrake = 0.0f;
  const float peak = front.GetCurrentTerrainTyreProperties().m_grip.sideGrip.peakValue;
  ASSERT_GT(peak, 0.5f);
  const float E = peak * 600.0f * 1.0f;
  struct Case {
    float desired, helped;
  } cases[] = {
      {1.0e6f, E},                           // far beyond the grip: the limit
      {-1.0e6f, -E},                         // the other way
      {400.0f, 200.0f + (400.0f - 200.0f) * 0.3f},  // within the grip: the help factor's share
  };
  for (const Case& c : cases) {
    CIReference& body = Bike().m_reference;
    body.m_force.SetZero();
    body.m_torque.SetZero();
    h.m_desiredSideForce = c.desired;
    h.ApplyHelpForce();
    EXPECT_FLOAT_EQ(h.m_actualSideForce, 200.0f);
    EXPECT_EQ(h.m_helpForceTorqueBalance, 0.0f);
    EXPECT_NEAR(Dot(body.m_force, h.m_sideDirection), c.helped - 200.0f, std::fabs(c.helped) * 1e-5f + 1e-3f)
        << c.desired;
  }
  // With a wheel in the air all of the correction goes into the torque.
  rear.m_bOnGround = false;
  Bike().m_reference.m_force.SetZero();
  h.m_desiredSideForce = 1.0e6f;
  h.ApplyHelpForce();
  EXPECT_EQ(h.m_helpForceTorqueBalance, 1.0f);
  EXPECT_NEAR(std::sqrt(LengthSquared(Bike().m_reference.m_force)), 0.0f, 1e-3f);
}

TEST_F(HandlebarTest, TheBikeTurnsOnTheGround) {
  float lean = 0.0f;
  ExpectTurn(lean);
  EXPECT_GT(lean, 0.1f) << "leaned into the turn";
}

// ---- Old-physics handler

class OldPhysicsTest : public HandlerRideTest {
 protected:
  const char* TuningFile() const override { return "vehicles/MX250_OldPhysics.xml"; }
  void SetUp() override {
    BikeTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(Record<OldPhysicsBikeInputHandler::Properties>("InputHandler"), nullptr);
  }
  OldPhysicsBikeInputHandler& Handler() {
    return *dynamic_cast<OldPhysicsBikeInputHandler*>(Bike().FindElementById(CObjectId("InputHandler")));
  }
};

TEST_F(OldPhysicsTest, SteeringBytesFromOneHundredOnGiveTheFullLean) {
  Settle(6.0f);
  OldPhysicsBikeInputHandler& h = Handler();
  const float limit = h.m_oldProperties->LeanLimit;
  auto leanFor = [&](KIV::int8 steer) {
    h.m_desiredLean = 0.0f;
    h.m_riderLean = 0.0f;
    Bike().m_sInput.cSteer = steer;
    h.UpdateDesiredLean();
    return h.m_desiredLean;
  };
  const float full = leanFor(100);
  // From rest the returning smoothing takes its 1 - 0.987 share of the full demand.
  EXPECT_NEAR(full, (1.0f - 0.987f) * limit, 1e-5f);
  for (KIV::int8 steer : {110, 120, 127}) EXPECT_FLOAT_EQ(leanFor(steer), full) << int(steer);
  for (KIV::int8 steer : {-100, -127}) EXPECT_FLOAT_EQ(leanFor(steer), -full) << int(steer);
  // Below it the linearity of 1.5 eases the demand in.
  EXPECT_NEAR(leanFor(50), full * std::pow(0.5f, 1.5f), 1e-6f);
}

TEST_F(OldPhysicsTest, PushedBackTheBarsGlideTowardsTheLean) {
  Settle(0.0f);
  OldPhysicsBikeInputHandler& h = Handler();
  Wheel& steered = *Bike().GetSteeringWheel(0);
  const float limit = h.m_oldProperties->LeanLimit;
  Bike().m_isBeingPushedBack = true;
  h.m_desiredLean = 0.5f * limit;
  const float target = Bike().m_fMaxSteer * 0.5f;
  float w = 0.0f;
  for (int i = 0; i < 3; ++i) {
    steered.SetSteer(w);
    h.UpdateSteering();
    const float expected = w + (target - w) * 0.9f;
    EXPECT_NEAR(h.GetActions()->Steer, expected, 1e-6f) << i;
    w = expected;
  }
}

TEST_F(OldPhysicsTest, BelowOneMetrePerSecondTheAngleShrinksWithTheSpeed) {
  Settle(0.0f);
  OldPhysicsBikeInputHandler& h = Handler();
  Bike().m_isBeingPushedBack = false;
  h.m_desiredLean = 0.3f * h.m_oldProperties->LeanLimit;
  // At or below the low threshold the gain is the full low-speed one: 0.8 x (1 + 5).
  const float d = 0.8f * 6.0f * Bike().m_fMaxSteer * 0.3f;
  for (float speed : {0.1f, 0.4f, 0.9f}) {
    Bike().m_fSpeed = speed;
    h.UpdateSteering();
    EXPECT_NEAR(h.GetActions()->Steer, d * speed, 1e-6f) << speed;
  }
}

TEST_F(OldPhysicsTest, ALeanLimitOfZeroGivesNoLeanAndNoAngle) {
  Record<OldPhysicsBikeInputHandler::Properties>("InputHandler")->LeanLimit = 0.0f;
  Record<OldPhysicsBikeInputHandler::Properties>("InputHandler")->LeanSmorzHard = 0.5f;
  Settle(6.0f);
  OldPhysicsBikeInputHandler& h = Handler();
  Bike().m_uiFlags |= 1u;
  Bike().m_sInput.cSteer = 127;
  h.m_desiredLean = 0.0f;
  h.UpdateDesiredLean();
  h.UpdateSteering();
  EXPECT_EQ(h.m_desiredLean, 0.0f);
  EXPECT_EQ(h.GetActions()->Steer, 0.0f);
}

TEST_F(OldPhysicsTest, TheDesiredLeanTravelsInBothStates) {
  Settle(6.0f);
  OldPhysicsBikeInputHandler& h = Handler();
  h.m_desiredLean = 0.4f;
  NET::BitStream full;
  h.WriteNetState(full);
  NET::BitStream compact;
  h.WriteCompactNetState(compact);
  full.SetPosition(0);
  compact.SetPosition(0);
  h.m_desiredLean = -0.9f;
  h.ReadNetState(full);
  EXPECT_EQ(h.m_desiredLean, 0.4f);
  h.m_desiredLean = -0.9f;
  h.ReadCompactNetState(compact);
  EXPECT_NEAR(h.m_desiredLean, 0.4f, 2.0f / 127.0f);
  // A stream that ends early changes nothing.
  NET::BitStream empty;
  h.m_desiredLean = 0.25f;
  h.ReadNetState(empty);
  h.ReadCompactNetState(empty);
  EXPECT_EQ(h.m_desiredLean, 0.25f);
}

TEST_F(OldPhysicsTest, TheBikeTurnsOnTheGround) {
  float lean = 0.0f;
  ExpectTurn(lean);
  EXPECT_GT(lean, 0.05f) << "leaned into the turn";
}

}  // namespace handlebar_tests
