// The tyre's force laws: grip curves, combined slip and the friction circle, the two slip models,
// and the spin under drive and brake torque.
#include <gtest/gtest.h>

#include <cmath>

#include "physics/wheels/TyreForceModel.h"

namespace tyre_force_model_tests {

using namespace Physics::TyreForceModel;

Grip MakeGrip(float peak, float threshold, float reduction) {
  Grip g;
  g.peakValue = peak;
  g.slipThreshold = threshold;
  g.gripReduction = reduction;
  return g;
}

TEST(TyreGripTest, CurveRisesToThePeakThenFallsToTheReducedGrip) {
  const Grip grip = MakeGrip(1.0f, 0.1f, 0.6f);
  struct Case {
    float slip, grip;
  };
  const Case cases[] = {{0.0f, 0.0f},  {0.05f, 0.6875f}, {0.1f, 1.0f},   {1.05f, 0.8f},
                        {2.0f, 0.6f},  {2.5f, 0.6f},     {-0.05f, -0.6875f}, {-3.0f, -0.6f}};
  for (const Case& c : cases) EXPECT_NEAR(grip.Evaluate(c.slip), c.grip, 1e-5f) << c.slip;
  // The slope at 0 is 1.5 P / T: the cornering stiffness.
  const Grip side = MakeGrip(0.944f, 0.1f, 0.6f);
  EXPECT_NEAR(EvaluateGrip(side, 1e-4f) / 1e-4f, 14.16f, 0.01f);
}

TEST(TyreGripTest, ZeroThresholdGivesNoStiffnessAndNoNaN) {
  const Grip grip = MakeGrip(1.0f, 0.0f, 0.5f);
  EXPECT_EQ(EvaluateGrip(grip, 0.0f), 1.0f);  // at the (zero) threshold: the peak, finite
  EXPECT_NEAR(EvaluateGrip(grip, 1.0f), 0.75f, 1e-5f);
  const Grip wide = MakeGrip(1.0f, 2.0f, 0.5f);
  EXPECT_TRUE(std::isfinite(EvaluateGrip(wide, 2.0f)));
  const Traction t = ComputeTraction(0.0f, 0.0f, 0.0f, grip, grip, false, 1000.0f);
  EXPECT_TRUE(std::isfinite(t.longitudinalForce) && std::isfinite(t.sideForce));
}

TEST(TyreTractionTest, FrictionCircleFollowsTheSlipVector) {
  const Grip l = MakeGrip(1.0f, 0.1f, 0.6f);
  const Grip s = MakeGrip(0.8f, 0.2f, 0.5f);
  const Traction forward = ComputeTraction(0.0f, 0.05f, 0.0f, l, s, false, 1000.0f);
  EXPECT_FLOAT_EQ(forward.combinedSlip, 0.05f);
  EXPECT_NEAR(forward.longitudinalForce, 687.5f, 0.01f);
  EXPECT_EQ(forward.sideForce, 0.0f);
  const Traction sideways = ComputeTraction(-0.1f, 0.0f, 0.0f, l, s, false, 1000.0f);
  EXPECT_EQ(sideways.longitudinalForce, 0.0f);
  EXPECT_NEAR(sideways.sideForce, -EvaluateGrip(s, 0.1f) * 1000.0f, 0.01f);
  // Slip correction shrinks the combined slip.
  const Traction combined = ComputeTraction(0.1f, 0.2f, 1.0f, l, s, false, 1000.0f);
  EXPECT_NEAR(combined.combinedSlip, 0.18634f, 1e-5f);
  EXPECT_NEAR(combined.longitudinalSlip, 0.08634f, 1e-5f);
  EXPECT_EQ(combined.sideSlip, 0.0f);
  EXPECT_EQ(combined.slip, combined.longitudinalSlip);
  // Longitudinal-only: the side force uses the longitudinal curve and excess.
  const Traction only = ComputeTraction(0.1f, 0.2f, 1.0f, l, s, true, 1000.0f);
  EXPECT_EQ(only.sideSlip, only.longitudinalSlip);
  EXPECT_NEAR(only.sideForce, EvaluateGrip(l, only.combinedSlip) * 1000.0f * 0.1f / only.combinedSlip, 0.01f);
}

TEST(TyreTractionTest, SlopeLoadAndSlipModels) {
  EXPECT_NEAR(EffectiveLoad(1000.0f, 0.70710678f, 1.0f), 707.1068f, 0.01f);
  EXPECT_EQ(EffectiveLoad(1000.0f, 0.5f, 0.0f), 1000.0f);
  EXPECT_FLOAT_EQ(NewModelVelocityScale(2.0f), 0.5f);
  EXPECT_FLOAT_EQ(NewModelVelocityScale(4.0f), 0.25f);
  EXPECT_FLOAT_EQ(NewModelLowSpeedFactor(0.0f), 0.1f);
  EXPECT_FLOAT_EQ(NewModelLowSpeedFactor(-1.5f), 0.55f);
  EXPECT_FLOAT_EQ(NewModelLowSpeedFactor(5.0f), 1.0f);
  EXPECT_NEAR(SlipRatioOld(10.0f, 1.0f, 0.0f), 0.1f, 1e-6f);
  EXPECT_NEAR(SlipRatioOld(2.0f, -1.0f, 0.0f), 0.05f, 1e-6f);
  EXPECT_EQ(SlipRatioOld(1.0f, 0.1f, 0.0f), 0.0f);  // never negative
  EXPECT_NEAR(SlipRatioOld(0.2f, 0.3f, 2.0f), 0.2f, 1e-6f);
  EXPECT_NEAR(SlipAngleOld(-5.0f, 5.0f, 50.0f), -0.785398f, 1e-5f);
  EXPECT_EQ(SlipAngleOld(0.001f, 5.0f, 50.0f), 0.0f);
}

TEST(TyreSpinTest, BrakeStopsTheWheelWithoutReversingIt) {
  const float inertia = 2.0f;
  float spin = 10.0f;
  int steps = 0;
  while (spin > 0.0f && steps < 1000) {
    const float before = spin;
    spin = IntegrateSpin(spin, 0.0f, 100.0f, inertia, 0.01f);
    if (spin > 0.0f) {
      EXPECT_NEAR(before - spin, 0.5f, 1e-4f);  // 100 / 2 per second
    }
    ++steps;
  }
  EXPECT_EQ(spin, 0.0f);
  EXPECT_EQ(steps, 20);
  // Backwards too.
  EXPECT_EQ(IntegrateSpin(-0.2f, 0.0f, 100.0f, inertia, 0.01f), 0.0f);
  // At rest the brake holds a torque below its own plus 0.1; a larger one turns the wheel.
  EXPECT_EQ(IntegrateSpin(0.0f, 50.0f, 100.0f, inertia, 0.01f), 0.0f);
  EXPECT_EQ(IntegrateSpin(0.0f, -100.05f, 100.0f, inertia, 0.01f), 0.0f);
  EXPECT_GT(IntegrateSpin(0.0f, 300.0f, 100.0f, inertia, 0.01f), 0.0f);
  // Drive torque alone; no inertia means no spin change.
  EXPECT_NEAR(IntegrateSpin(1.0f, 20.0f, 0.0f, inertia, 0.1f), 2.0f, 1e-5f);
  EXPECT_EQ(IntegrateSpin(3.0f, 20.0f, 0.0f, 0.0f, 0.1f), 3.0f);
  EXPECT_EQ(IntegrateSpin(3.0f, 20.0f, 0.0f, -1.0f, 0.1f), 3.0f);
}

}  // namespace tyre_force_model_tests
