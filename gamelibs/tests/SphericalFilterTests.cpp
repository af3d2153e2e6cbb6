// The spherical direction filters: pass-through, reset, fixed internal steps with the blend of the last
// one, the angular error limit, and their reflected settings.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "gamelibs/filters/SphericalFilters.h"
#include "kiv/meta/Class.h"
#include "kiv/meta/Property.h"

namespace {

using filters::SphericalFirstOrder;
using filters::SphericalSecondOrder;
using KIV::GVector3;

// Tests two filters that smooth a direction over time, and a slerp helper for directions. Settings
// go in by pointer through SetConfig; Update then splits the elapsed time into internal steps and
// blends the last two states when the steps overshoot it. Only the direction is smoothed, while
// the length follows the target. Several tests spend a first Update on giving the filter a known
// direction before they measure, and some replay the inner steps by hand to get the expected
// value.
float AngleBetween(const GVector3& a, const GVector3& b) {
  float c = a.Dot(b) / (a.Length() * b.Length());
  // Rounding can push the cosine slightly outside -1 to 1, where acos returns NaN.
  if (c > 1.0f) c = 1.0f;
  if (c < -1.0f) c = -1.0f;
  return std::acos(c);
}

void ExpectNear(const GVector3& v, const GVector3& e, float tol) {
  EXPECT_NEAR(v.x, e.x, tol);
  EXPECT_NEAR(v.y, e.y, tol);
  EXPECT_NEAR(v.z, e.z, tol);
}

TEST(SphericalFilterConfigTest, DefaultsAndPropertyOrder) {
  const SphericalSecondOrder::Config c;
  // This is 1/30 as a float.
  EXPECT_EQ(c.InternalTimeStep, 0.033333335f);
  EXPECT_EQ(c.SpeedHalvingTime, -1.0f);
  EXPECT_EQ(c.MaxAngleDegError, -1.0f);
  EXPECT_EQ(c.AnticipationTime, 0.0f);
  EXPECT_TRUE(c.Enabled);
  EXPECT_FALSE(c.ZeroVelocityOnReset);
  EXPECT_FALSE(c.PreciseInterstepInterpolation);
  // The product folds four defaults into one check: it is 1 when each of them is 1.
  EXPECT_EQ(c.TorqueMultiplier * c.TorqueLinearity * c.CorrectionMultiplier * c.CorrectionLinearity, 1.0f);

  // Entry i is compared with property i, so a property that is added or moved in the settings has
  // to be changed here as well.
  const char* order[] = {"Enabled",          "TorqueMultiplier",    "MaxAngleDegError",
                         "CorrectionMultiplier", "AnticipationTime", "SpeedHalvingTime",
                         "TorqueLinearity",  "CorrectionLinearity", "InternalTimeStep",
                         "ZeroVelocityOnReset", "PreciseInterstepInterpolation"};
  const KIV::Metadata::Class* second = SphericalSecondOrder::Config::GetMetadata();
  ASSERT_NE(second, nullptr);
  EXPECT_STREQ(second->GetName(), "SphericalSecondOrderFilterConfig");
  ASSERT_EQ(second->GetPropertyCount(), 11);
  for (int i = 0; i < 11; ++i) EXPECT_STREQ(second->GetPropertyAt(i)->GetName(), order[i]);

  const KIV::Metadata::Class* first = SphericalFirstOrder::Config::GetMetadata();
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first->GetName(), "SphericalFirstOrderFilterConfig");
  ASSERT_EQ(first->GetPropertyCount(), 2);
  EXPECT_STREQ(first->GetPropertyAt(0)->GetName(), "ErrorHalvingTime");
  EXPECT_STREQ(first->GetPropertyAt(1)->GetName(), "InternalTimeStep");
}

// Opposite directions do not define a plane, so the helper has to pick the turning axis itself.
// The midpoint must then stand at 90 degrees to both, and equal inputs must pick the same axis
// again, or a filter would jump between equally long paths.
TEST(SlerpDirectionTest, OppositeDirectionsTurnAboutAStablePerpendicular) {
  const GVector3 a{0, 0, 1}, b{0, 0, -1};
  const GVector3 mid = filters::SlerpDirection(a, b, 0.5f);
  EXPECT_NEAR(mid.Length(), 1.0f, 1e-5f);
  EXPECT_NEAR(mid.Dot(a), 0.0f, 1e-5f);
  const GVector3 again = filters::SlerpDirection(a, b, 0.5f);
  EXPECT_EQ(mid.x, again.x);
  EXPECT_EQ(mid.y, again.y);
  ExpectNear(filters::SlerpDirection(a, b, 1.0f), b, 1e-5f);
  // The ordinary case: halfway between the x and y axes lies at 45 degrees, where both components
  // are sqrt(0.5).
  ExpectNear(filters::SlerpDirection(GVector3{1, 0, 0}, GVector3{0, 1, 0}, 0.5f),
             GVector3{std::sqrt(0.5f), std::sqrt(0.5f), 0}, 1e-6f);
}

TEST(SphericalFirstOrderTest, ThreeStepsForTwoAndAHalfAndBlendByTheOvershoot) {
  SphericalFirstOrder::Config config;
  config.InternalTimeStep = 1.0f;
  config.ErrorHalvingTime = 1.0f;
  SphericalFirstOrder f;
  f.SetConfig(&config);
  f.Update(GVector3{0, 0, 2}, 1.0f);
  // The decay is the share of the error that one step leaves. With the step and the halving time
  // both at 1, half of it remains.
  EXPECT_FLOAT_EQ(f.GetDecay(), 0.5f);
  const GVector3 out = f.Update(GVector3{2, 0, 0}, 2.5f);
  // Steps aim at the target moving from z to x: at 0, 0.4 and 0.8 of the way; each halves the error.
  const float a1 = std::atan2(0.4f, 0.6f) * 0.5f;
  const float a2 = a1 + (std::atan2(0.8f, 0.2f) - a1) * 0.5f;
  // In degrees: a1 is 33.7 / 2 = 16.8, a2 is 16.8 + (76.0 - 16.8) / 2 = 46.4, and the blend by
  // half gives 31.6. The first step aims at the z axis, where the filter already points, so it
  // adds no angle.
  const float expected = a1 + (a2 - a1) * 0.5f;
  EXPECT_NEAR(std::atan2(out.x, out.z), expected, 1e-4f);
  EXPECT_NEAR(out.Length(), 2.0f, 1e-5f);
}

TEST(SphericalFirstOrderTest, ZeroTargetZeroHalvingAndZeroStep) {
  SphericalFirstOrder::Config config;
  config.ErrorHalvingTime = 0.0f;
  SphericalFirstOrder f;
  f.SetConfig(&config);
  // A zero target has no direction to normalise; the answer must be a zero vector and not NaN.
  const GVector3 zero = f.Update(GVector3{0, 0, 0}, 0.1f);
  EXPECT_EQ(zero.Length(), 0.0f);
  // A halving time of 0 gives a decay of 1, so the whole error is kept: the filter freezes instead
  // of jumping to the target.
  EXPECT_EQ(f.GetDecay(), 1.0f);
  // k = 1: the direction does not move.
  const GVector3 held = f.Update(GVector3{3, 0, 0}, 0.1f);
  // The length becomes 3 at once although the direction stays on z.
  ExpectNear(held, GVector3{0, 0, 3}, 1e-5f);

  // A step of 0 from camera data: the update ends and still moves the direction.
  config.ErrorHalvingTime = 0.1f;
  config.InternalTimeStep = 0.0f;
  SphericalFirstOrder g;
  g.SetConfig(&config);
  g.Update(GVector3{0, 0, 1}, 0.1f);
  const GVector3 moved = g.Update(GVector3{1, 0, 0}, 0.1f);
  EXPECT_TRUE(std::isfinite(moved.x) && std::isfinite(moved.z));
  EXPECT_GT(moved.x, 0.0f);
  EXPECT_NEAR(moved.Length(), 1.0f, 1e-5f);
}

TEST(SphericalSecondOrderTest, DisabledPassesThroughAndZeroTargetGivesZero) {
  SphericalSecondOrder::Config config;
  config.Enabled = false;
  SphericalSecondOrder f;
  f.SetConfig(&config);
  const GVector3 p{1.25f, -3.5f, 7.0f};
  const GVector3 out = f.Update(p, GVector3{1, 2, 3}, 0.016f);
  // Compared exactly, since a disabled filter hands the target back and neither the velocity nor
  // the time may touch it.
  EXPECT_EQ(out.x, p.x);
  EXPECT_EQ(out.y, p.y);
  EXPECT_EQ(out.z, p.z);

  // The settings change after SetConfig without a second call to it, so the test counts on the
  // filter reading them through the pointer.
  config.Enabled = true;
  config.SpeedHalvingTime = 0.0f;
  const GVector3 zero = f.Update(GVector3{}, GVector3{}, 0.016f);
  EXPECT_EQ(zero.Length(), 0.0f);
  EXPECT_EQ(f.GetDamping(), 1.0f);
}

TEST(SphericalSecondOrderTest, ResetPointsAtTheAnticipatedTarget) {
  SphericalSecondOrder::Config config;
  // The filter aims at position plus velocity times this value: (0, 0, 2) + 0.5 * (0, 0, 4) = (0,
  // 0, 4).
  config.AnticipationTime = 0.5f;
  SphericalSecondOrder f;
  f.SetConfig(&config);
  // These two updates turn the filter away from z and set it in motion. Unless Reset dropped that
  // state, the next result would lag behind its target.
  f.Update(GVector3{5, 0, 0}, GVector3{0, 0, 3}, 0.1f);
  f.Update(GVector3{0, 5, 0}, GVector3{0, 0, 3}, 0.1f);
  f.Reset();
  // Velocity along the line of sight: the anticipated target is (0, 0, 4).
  const GVector3 out = f.Update(GVector3{0, 0, 2}, GVector3{0, 0, 4}, 0.1f);
  ExpectNear(out, GVector3{0, 0, 4}, 1e-5f);
}

TEST(SphericalSecondOrderTest, BeyondTheLimitSnapsToExactlyTheLimit) {
  SphericalSecondOrder::Config config;
  config.MaxAngleDegError = 10.0f;
  SphericalSecondOrder f;
  f.SetConfig(&config);
  // Puts the direction on z, 90 degrees away from the target on x and so far beyond the limit of
  // 10.
  f.Update(GVector3{0, 0, 4}, GVector3{}, 0.1f);
  const GVector3 target{4, 0, 0};
  const GVector3 velocity{0, 2, 1};
  // Step is called directly, so the checks see the state after exactly one internal step, with no
  // blend.
  f.Step(target, velocity, config.InternalTimeStep);
  // The factor is pi / 180: the limit of 10 degrees is about 0.1745 radians.
  EXPECT_NEAR(AngleBetween(f.GetDirection(), target), 10.0f * 0.017453292f, 1e-5f);
  // Still on the side it came from (between z and x).
  EXPECT_GT(f.GetDirection().z, 0.0f);
  // The turn from z to x stays in the plane of those axes, so y must remain 0 although the target
  // moves along y.
  EXPECT_NEAR(f.GetDirection().y, 0.0f, 1e-6f);
  // The target's angular velocity: t x (V across the line) / distance = (1,0,0) x (0,2,1) / 4.
  ExpectNear(f.GetAngularVelocity(), GVector3{0, -0.25f, 0.5f}, 1e-6f);
}

TEST(SphericalSecondOrderTest, TwoAndAHalfStepsMakeThreeAndBlendTheLastByHalf) {
  // Both settings of the interpolation flag are held to the same expected values, so they may
  // differ only within the tolerances.
  for (bool precise : {false, true}) {
    SphericalSecondOrder::Config config;
    config.InternalTimeStep = 0.1f;
    config.PreciseInterstepInterpolation = precise;
    SphericalSecondOrder f;
    f.SetConfig(&config);
    const GVector3 p0{0, 0, 5}, p1{5, 0, 0};
    const GVector3 v{0, 0, 0};
    f.Update(p0, v, 0.1f);
    // The copy starts from the same state, so it can replay one Step at a time what the next
    // Update does inside.
    SphericalSecondOrder manual = f;
    // 0.25 needs three steps of 0.1, which reach 0.3 and overshoot by half a step; hence the blend
    // by 0.5. The steps aim at 0, 0.4 and 0.8 of the way from p0 to p1.
    const GVector3 out = f.Update(p1, v, 0.25f);

    manual.Step(p0, v, 0.1f);
    manual.Step(GVector3{2, 0, 3}, v, 0.1f);  // 0.4 of the way
    // Step changes the filter in place, so the state after the second step is kept for the blend.
    const SphericalSecondOrder two = manual;
    manual.Step(GVector3{4, 0, 1}, v, 0.1f);  // 0.8 of the way
    GVector3 d{(two.GetDirection().x + manual.GetDirection().x) * 0.5f,
               (two.GetDirection().y + manual.GetDirection().y) * 0.5f,
               (two.GetDirection().z + manual.GetDirection().z) * 0.5f};
    // The mean of two different unit vectors is shorter than 1. It is brought back to unit length
    // before it is scaled to the target's length of 5.
    d.Normalize();
    ExpectNear(out, GVector3{d.x * 5, d.y * 5, d.z * 5}, 1e-4f);
    EXPECT_NEAR(f.GetAngularVelocity().y,
                (two.GetAngularVelocity().y + manual.GetAngularVelocity().y) * 0.5f, 1e-4f);
  }
}

// A step of 0 can neither divide the elapsed time nor use it up in a loop. Update must still
// return, with finite numbers and a direction that has moved towards the target.
TEST(SphericalSecondOrderTest, ZeroInternalStepEndsAndStaysFinite) {
  SphericalSecondOrder::Config config;
  config.InternalTimeStep = 0.0f;
  config.SpeedHalvingTime = 0.5f;
  SphericalSecondOrder f;
  f.SetConfig(&config);
  f.Update(GVector3{0, 0, 1}, GVector3{}, 0.1f);
  const GVector3 out = f.Update(GVector3{1, 0, 0}, GVector3{0, 1, 0}, 0.1f);
  EXPECT_TRUE(std::isfinite(out.x) && std::isfinite(out.y) && std::isfinite(out.z));
  EXPECT_GT(out.x, 0.0f);
}

}  // namespace
