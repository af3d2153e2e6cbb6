// The antenna's spring step and its tuning record: the bound on the deflection, the time step limit,
// and tuning values that would make the step blow up.
#include <gtest/gtest.h>

#include <cmath>

#include "gclib/behaviours/AntennaPhysics.h"

namespace {

using GCLib::AntennaPhysicData;
using GCLib::AntennaSpring;

TEST(AntennaSpringTest, TheStepClampsTheDeflectionToTheBoundAndTheTimeToF) {
  struct Case {
    const char* name;
    float bound, u, t;
    float a, h;  // expected acceleration and step taken
  };
  // m 0.5, k 50, c 3: f = sqrt(100) / (2 pi) = 1.5915494.
  const Case cases[] = {
      {"a 1 cm forward move against a 5 mm bound", 0.005f, -0.01f, 0.01f, -0.5f, 0.01f},
      {"a move within the bound", 0.1f, -0.01f, 0.01f, -1.0f, 0.01f},
      {"a step above f is clamped to f", 0.1f, -0.01f, 3.0f, -1.0f, 1.5915494f},
      {"a negative step is clamped to -f", 0.1f, -0.01f, -3.0f, -1.0f, -1.5915494f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AntennaSpring s;
    s.Set(0.5f, 50.0f, 3.0f, c.bound);
    EXPECT_NEAR(s.f, 1.5915494f, 1e-5f);
    // The spring starts at rest, so friction adds nothing and a = k * clamp(u) / m. In the first
    // row -0.01 is clamped to -0.005, giving a = 50 * -0.005 / 0.5 = -0.5, then v = -0.5 * 0.01 =
    // -0.005 and x = -0.005 * 0.01 = -0.00005.
    GCLib::SpringStep(s, c.u, c.t);
    EXPECT_NEAR(s.a, c.a, 1e-5f);
    EXPECT_NEAR(s.v, c.a * c.h, 1e-5f);
    EXPECT_NEAR(s.x, c.a * c.h * c.h, 1e-5f);
  }
}

TEST(AntennaSpringTest, ASwingDiesDownAndStaysFinite) {
  AntennaSpring s;
  s.Set(0.5f, 50.0f, 3.0f, 0.1f);
  GCLib::SpringStep(s, -0.05f, 1.0f / 60);
  // 6000 steps of 1/60 are 100 seconds without further movement.
  for (int i = 0; i < 6000; ++i) GCLib::SpringStep(s, 0.0f, 1.0f / 60);
  EXPECT_TRUE(std::isfinite(s.x));
  EXPECT_NEAR(s.x, 0.0f, 1e-4f);
}

TEST(AntennaSpringTest, ATuningThatDivergesPutsTheSpringAtRest) {
  AntennaSpring s;
  // k / m would be 1e60, far beyond the float range, so the step is bound to overflow. Flipping
  // the sign of the move keeps exciting the spring on each step.
  s.Set(1e-30f, 1e30f, 1e38f, 1e30f);
  for (int i = 0; i < 240; ++i) {
    GCLib::SpringStep(s, i % 2 != 0 ? 0.5f : -0.5f, 1.0f / 60);
    ASSERT_TRUE(std::isfinite(s.x)) << i;
    ASSERT_TRUE(std::isfinite(s.v)) << i;
  }
}

TEST(AntennaPhysicDataTest, AMassOfZeroOrLessKeepsThePreviousOne) {
  struct Case {
    float mass;
    float kept;
    bool sound;
  };
  // NAN compares false with every number, so a check for Mass <= 0 alone would let it through.
  const Case cases[] = {{0.0f, 0.5f, false}, {-2.0f, 0.5f, false}, {NAN, 0.5f, false}, {0.8f, 0.8f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mass);
    AntennaPhysicData data;
    data.Mass = c.mass;
    // Returns false when a value had to be replaced by the one from the argument, here the default
    // mass of 0.5.
    EXPECT_EQ(data.KeepSound(AntennaPhysicData()), c.sound);
    EXPECT_FLOAT_EQ(data.Mass, c.kept);
    AntennaSpring s;
    s.Set(data.Mass, data.LongitudinalStiffness, data.LongitudinalFriction, data.LongitudinalBounds);
    GCLib::SpringStep(s, -0.01f, 1.0f / 60);
    EXPECT_TRUE(std::isfinite(s.x));
  }
  // The spring itself refuses a mass that would divide by zero.
  AntennaSpring s;
  s.Set(0.0f, 50.0f, 3.0f, 0.1f);
  // The fallback mass is 1, which keeps the division by m defined.
  EXPECT_FLOAT_EQ(s.m, 1.0f);
  AntennaPhysicData negative;
  negative.LateralStiffness = -1.0f;
  EXPECT_FALSE(negative.KeepSound(AntennaPhysicData()));
  EXPECT_FLOAT_EQ(negative.LateralStiffness, 50.0f);
}

}  // namespace
