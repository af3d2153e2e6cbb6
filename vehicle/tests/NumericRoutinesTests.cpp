// The small numeric routines of the vehicle components and the input filter records.
#include <gtest/gtest.h>

#include <cmath>

#include "challenges/InputFilterConfigurator.h"
#include "vehicle/InputFilter.h"
#include "vehicle/NumericRoutines.h"

namespace numericroutines_tests {

// The state is stored XORed with 123459876, so this very number stands for generator value 0. The
// draw returns 0 but leaves 123459875, which unmasks to 7, so the generator does not stay stuck at
// 0.
TEST(NumericRoutinesTest, Ran0FromTheMaskedZero) {
  int state = 123459876;  // generator value 0
  EXPECT_EQ(Ran0(&state), 0.0f);
  EXPECT_EQ(state, 123459875);
  // The next draws are the minimal standard sequence from 1 (16807, 282475249, ...).
  int seeded = 1 ^ 123459876;
  EXPECT_FLOAT_EQ(Ran0(&seeded), 16807.0f / 2147483648.0f);
  EXPECT_EQ(seeded ^ 123459876, 16807);
  // 16807 * 16807 is 282475249, still below the modulus, so the second draw can be checked without
  // any reduction.
  EXPECT_FLOAT_EQ(Ran0(&seeded), 282475249.0f / 2147483648.0f);
}

TEST(NumericRoutinesTest, ClampsComparisonsAndIdentifiers) {
  EXPECT_EQ(ClampUnit(2.0f), 1.0f);
  EXPECT_EQ(ClampUnit(-3.0f), -1.0f);
  EXPECT_EQ(ClampUnit(0.5f), 0.5f);
  // The tolerance lies between the two differences tried, 0.0009 and 0.002.
  EXPECT_TRUE(NearlyEqual(1.0f, 1.0009f));
  EXPECT_FALSE(NearlyEqual(1.0f, 1.002f));
  EXPECT_FALSE(IsValidId(CObjectId("")));
  EXPECT_TRUE(IsValidId(CObjectId("Rider")));
  EXPECT_FALSE(HasCategory("Tree", nullptr));
}

TEST(NumericRoutinesTest, RotationAboutZAndTheQuaternionProduct) {
  KIV::GMatrix m;
  MatrixRotationZ(m, 1.5707964f);
  // x goes to y.
  EXPECT_NEAR(m.m[0][0], 0.0f, 1e-6f);
  // The absolute value leaves the sign of the rotation open; only the axis that x lands on is
  // tested.
  EXPECT_NEAR(std::fabs(m.m[0][1]), 1.0f, 1e-6f);
  EXPECT_EQ(m.m[3][3], 1.0f);
  KIV::GQuaternion a{0.0f, 0.0f, 0.0f, 1.0f};
  const KIV::GQuaternion b{0.0f, 0.7071068f, 0.0f, 0.7071068f};
  // The first operand receives the product. It starts as the identity and so becomes b; the second
  // call then computes b times b, where y is 2 * 0.7071 * 0.7071 = 1 and w is 0.5 - 0.5 = 0.
  QuaternionMultiplyInPlace(a, b);
  EXPECT_FLOAT_EQ(a.y, b.y);
  EXPECT_FLOAT_EQ(a.w, b.w);
  QuaternionMultiplyInPlace(a, b);  // two eighth turns: a quarter turn about y
  EXPECT_NEAR(a.y, 1.0f, 1e-6f);
  EXPECT_NEAR(a.w, 0.0f, 1e-6f);
}

TEST(NumericRoutinesTest, TheDampedSpringInEachRegime) {
  DampedSpring still;
  still.Setup(0.0f, 3.0f);
  still.position = 4.0f;
  // With no stiffness the spring is bypassed and the position jumps from 4 straight to the target.
  EXPECT_EQ(still.Step(1.0f, 0.1f), 1.0f);
  // Under-, critically and over-damped springs settle on the target and follow the equation's
  // acceleration at the start.
  for (float damping : {1.0f, 4.0f, 10.0f}) {
    DampedSpring s;
    s.Setup(4.0f, damping);
    s.position = 1.0f;
    const float dt = 1e-3f;
    s.Step(0.0f, dt);
    // At distance 1 the pull is -4. After one step with damping 10 the small speed already takes
    // off about 0.04, hence the tolerance of 0.05.
    EXPECT_NEAR(s.acceleration, -4.0f, 0.05f) << damping;
    // This makes 20 seconds, long enough for the slowest case, the over-damped one, to fall below
    // 1e-3.
    for (int i = 0; i < 20000; ++i) s.Step(0.0f, dt);
    EXPECT_NEAR(s.position, 0.0f, 1e-3f) << damping;
    EXPECT_NEAR(s.velocity, 0.0f, 1e-3f) << damping;
  }
}

TEST(InputFilterRecordsTest, SettingsSettersClampAndLinearityFractionsMap) {
  SteeringWheelAxisSettings settings;
  settings.SetSteerLinearity(1.5f);
  settings.SetBrakeDeadZone(-0.2f);
  settings.SetAcceleratorLinearity(0.25f);
  EXPECT_EQ(settings.GetSteer().linearity, 1.0f);
  EXPECT_EQ(settings.GetBrake().deadZone, 0.0f);
  const InputFilterConfigurator::Properties::AxisProperties range;
  struct {
    // The mapping is two straight lines that meet at fraction 0.5 and linearity 1: 0.25 lies
    // halfway from 0.1 to 1, and 0.75 halfway from 1 to 10.
    float fraction, linearity;
  } cases[] = {{0.0f, 0.1f}, {0.25f, 0.55f}, {0.5f, 1.0f}, {0.75f, 5.5f}, {1.0f, 10.0f}};
  for (const auto& c : cases) {
    InputFilter::AxisFilterProperties axis;
    InputFilterConfigurator::ApplyAxis({0.5f, c.fraction}, range, axis);
    EXPECT_NEAR(axis.Linearity, c.linearity, 1e-5f) << c.fraction;
    EXPECT_FLOAT_EQ(axis.LowDeadZone, 0.5f);
  }
}

TEST(InputFilterRecordsTest, ANewFilterHasNoModeAndAZeroPair) {
  InputFilter filter;
  EXPECT_EQ(filter.GetMode(), -1);
  // The pair starts with other values so that zeros prove it was written.
  InputFilter::InputPair pair{5.0f, 6.0f};
  filter.GetLastInput(pair);
  EXPECT_EQ(pair.first, 0.0f);
  EXPECT_EQ(pair.second, 0.0f);
  EXPECT_TRUE(filter.IsFourWheeled());
  filter.SetLastInput({0.25f, -0.5f});
  EXPECT_EQ(filter.GetLastInput(pair).second, -0.5f);
}

}  // namespace numericroutines_tests
