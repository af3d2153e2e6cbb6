// The smoothing behaviours on a camera context: what the camera's position and interest become.
#include <gtest/gtest.h>

#include <cmath>

#include "cameralib/BaseTarget.h"
#include "cameralib/CameraData.h"
#include "cameralib/SmoothingBehaviours.h"
#include "genericlib/math/CameraMath.h"

namespace smoothingbehaviours_tests {

using namespace cameralib;
using KIV::GVector3;

// Drives the smoothing behaviours through a few frames on a small camera context and checks the
// position and interest they write back. The usual order is SetParams, Activate, then Update; the
// first Update takes the current view as the starting state and later ones smooth from it. A test
// plays the part of the camera by writing a new raw view before an Update, which then replaces it
// with the smoothed one. The last two tests look only at how filter settings are derived from a
// record, and need no Update.
bool Finite(const GVector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
float Distance(const GVector3& a, const GVector3& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

SZL_CameraData Context(const GVector3& position, const GVector3& interest, float dt) {
  SZL_CameraData c;
  c.m_vPosition = position;
  c.m_vInterest = interest;
  c.m_fTimeStep = dt;
  return c;
}

TEST(InterestSmorzer, BlendFactorFollowsAtOnceFromOneAndScalesWithTheStepBelow) {
  // A lag of one or more gives a factor of 1 whatever the step, even a step of zero. Below one the
  // step counts: 0.5 gives 0.2 at 0.02 s, is capped at 1 for a whole second and gives 0 for no
  // time. A negative lag gives 0 and not a step backwards.
  struct Case {
    float lag, dt, factor;
  } cases[] = {{1.0f, 0.02f, 1.0f}, {3.0f, 0.0f, 1.0f}, {0.5f, 0.02f, 0.2f},
               {0.5f, 1.0f, 1.0f},  {0.5f, 0.0f, 0.0f}, {-2.0f, 0.02f, 0.0f}};
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(CZL_BehavInterestSmorzer::BlendFactor(c.lag, c.dt), c.factor) << c.lag << " " << c.dt;
  }
}

TEST(InterestSmorzer, FactorsOfOneOrMoreKeepTheCamerasOwnInterestEveryFrame) {
  CZL_BehavInterestSmorzer::SZL_Params params;
  params.m_fXFactor = 1.0f;
  params.m_fYFactor = 2.0f;
  CZL_BehavInterestSmorzer behaviour;
  behaviour.SetParams(&params);
  SZL_CameraData c = Context({0, 2, -6}, {0, 1, 0}, 0.02f);
  behaviour.Activate(c);
  for (int i = 0; i < 50; ++i) {
    // The raw interest is written anew each frame because Update overwrites it.
    const GVector3 own{std::sin(i * 0.3f) * 3.0f, 1.0f + 0.1f * i, std::cos(i * 0.2f)};
    c.m_vInterest = own;
    // The target moves as well: the smoothing works on the interest's offset from the target, and
    // a full factor must give back the same world point all the same.
    c.m_vTargetPosition = {0.05f * i, 0.0f, 0.1f * i};
    behaviour.Update(c);
    EXPECT_LT(Distance(c.m_vInterest, own), 1e-4f) << "frame " << i;
  }
}

TEST(InterestSmorzer, YawLagsByTheBlendFactorAboutTheUpAxis) {
  CZL_BehavInterestSmorzer::SZL_Params params;
  params.m_fXFactor = 0.0f;  // pitch holds: the yaw step alone shows
  params.m_fYFactor = 0.5f;  // 0.2 per frame at dt 0.02
  CZL_BehavInterestSmorzer behaviour;
  behaviour.SetParams(&params);
  SZL_CameraData c = Context({0, 0, -10}, {1, 0, 0}, 0.02f);
  behaviour.Activate(c);
  behaviour.Update(c);  // takes the offset (1, 0, 0)
  EXPECT_LT(Distance(c.m_vInterest, {1, 0, 0}), 1e-5f);
  // The offset turns 90 degrees from +x to +z, and a factor of 0.2 allows 18 degrees of it, or
  // 0.314 radians.
  c.m_vInterest = {0, 0, 1};  // the interest swings a quarter turn about the target
  behaviour.Update(c);
  const GVector3 expected = InterpolateAroundAxis({1, 0, 0}, {0, 0, 1}, 0.2f, {0, 1, 0});
  EXPECT_LT(Distance(c.m_vInterest, expected), 1e-4f);
  // Measures the angle directly, so the result does not rest on InterpolateAroundAxis alone.
  EXPECT_NEAR(std::atan2(c.m_vInterest.z, c.m_vInterest.x), 0.2f * 1.5707963f, 1e-3f);

  // A cut takes the new offset at once.
  c.m_vInterest = {-1, 0, 0};
  // The reset flag makes the behaviour drop its stored offset, so the half turn shows in full and
  // not by a fifth.
  c.m_bReset = true;
  behaviour.Update(c);
  EXPECT_LT(Distance(c.m_vInterest, {-1, 0, 0}), 1e-5f);
}

TEST(InterestSmorzer, LookingAlongTheUpVectorSkipsThePitchStepInsteadOfGoingNaN) {
  CZL_BehavInterestSmorzer::SZL_Params params;
  params.m_fXFactor = 0.5f;
  params.m_fYFactor = 1.0f;
  CZL_BehavInterestSmorzer behaviour;
  behaviour.SetParams(&params);
  // The view direction is parallel to up here, so their cross product is zero and gives no axis to
  // pitch about.
  SZL_CameraData c = Context({0, 10, 0}, {0, 0, 0}, 0.02f);  // straight down
  behaviour.Activate(c);
  for (int i = 0; i < 5; ++i) {
    // The raw interest climbs to 0.4 while the expected one stays at 0, which shows that the
    // smoothed height is kept.
    c.m_vInterest = {0, 0.1f * i, 0};
    behaviour.Update(c);
    ASSERT_TRUE(Finite(c.m_vInterest)) << "frame " << i;
    // The yaw step keeps the smoothed height along up; only the skipped pitch step would change it.
    EXPECT_LT(Distance(c.m_vInterest, {0, 0, 0}), 1e-4f);
  }
}

TEST(LinearSmorzer, TheInterestBandCentresOnTheHeightAtActivationOrOnTheStartHeight) {
  struct Case {
    float startInterestHeight;
    float expectedInterestY;
  } cases[] = {
      // Interest 3 m above the target at activation, upper limit 0.5: a rise to 10 is held at 3.5.
      {CZL_BehavLinearSmorzer::kUnsetHeight, 3.5f},
      // Centred 2.0 above the target: held at 2.5.
      {2.0f, 2.5f},
  };
  for (const Case& k : cases) {
    CZL_BehavLinearSmorzer::SZL_Params params;
    // Times the step of 0.02 this is 20, far more than is needed to close the gap in one frame.
    params.m_fInterestFactor = 1000.0f;  // no lag: the band alone acts
    params.m_fInterestUpperLimit = 0.5f;
    params.m_fStartInterestHeight = k.startInterestHeight;
    CZL_BehavLinearSmorzer behaviour;
    behaviour.SetParams(&params);
    SZL_CameraData c = Context({0, 1, -5}, {0, 3, 0}, 0.02f);
    behaviour.Activate(c);
    // This update settles the starting heights, so that the rise that follows is measured against
    // them.
    behaviour.Update(c);
    c.m_vInterest = {0.5f, 10.0f, 0.25f};
    behaviour.Update(c);
    EXPECT_FLOAT_EQ(c.m_vInterest.y, k.expectedInterestY);
    EXPECT_FLOAT_EQ(c.m_vInterest.x, 0.5f) << "only heights change";
    EXPECT_FLOAT_EQ(c.m_vInterest.z, 0.25f);
  }
}

TEST(LinearSmorzer, AFourMetreDropWithFactorTimesStepOneKeepsOneMetreThenTheBandClamps) {
  CZL_BehavLinearSmorzer::SZL_Params params;
  // The gap shrinks through its square root: the 4 m gap has a root of 2, less factor times step
  // (1) leaves 1, and squared that is 1 m. The height therefore ends 1 m above the new 1.
  params.m_fVerticalFactor = 50.0f;  // x 0.02 = 1
  CZL_BehavLinearSmorzer behaviour;
  behaviour.SetParams(&params);
  SZL_CameraData c = Context({0, 5, -5}, {0, 1, 0}, 0.02f);
  behaviour.Activate(c);
  behaviour.Update(c);
  c.m_vPosition.y = 1.0f;
  behaviour.Update(c);
  EXPECT_FLOAT_EQ(c.m_vPosition.y, 2.0f) << "(2 - 1)^2 = 1 m of the 4 m gap kept";

  // With a lower limit of -1 about the 5 m start the same drop is held at 4.
  params.m_fVerticalLowerLimit = -1.0f;
  // A new behaviour starts from the 5 m height, not from the 2 m the first one has stored.
  CZL_BehavLinearSmorzer banded;
  banded.SetParams(&params);
  c = Context({0, 5, -5}, {0, 1, 0}, 0.02f);
  banded.Activate(c);
  banded.Update(c);
  // The lag alone would again reach 2, which is below the band's floor of 5 - 1 = 4.
  c.m_vPosition.y = 1.0f;
  banded.Update(c);
  EXPECT_FLOAT_EQ(c.m_vPosition.y, 4.0f);

  // A zero step keeps the stored height.
  c.m_fTimeStep = 0.0f;
  c.m_vPosition.y = -3.0f;
  banded.Update(c);
  EXPECT_FLOAT_EQ(c.m_vPosition.y, 4.0f);
}

TEST(Anticipation, PushesFadeInStepsOfATenthAndAreCappedByTheMaximum) {
  CZL_BehavAnticipation::SZL_Params params;
  params.m_fMultInit = 0.35f;
  // The cap is applied after the step down: 0.35 - 0.1 = 0.25 is already under 0.3. Capping first
  // would make the first push 0.2.
  params.m_fMultMax = 0.3f;
  CZL_BehavAnticipation behaviour;
  behaviour.SetParams(&params);
  SZL_CameraData c = Context({0, 0, -5}, {0, 0, 0}, 0.02f);
  // A unit forward along z lets the push be read straight from the interest's z.
  c.m_vTargetForward = {0, 0, 1};
  behaviour.Activate(c);
  // After 0.05 the next step would be -0.05; the multiplier stops at zero, so the interest is
  // never pulled backwards.
  const float pushes[] = {0.25f, 0.15f, 0.05f, 0.0f, 0.0f};
  for (float push : pushes) {
    c.m_vInterest = {0, 0, 0};
    behaviour.Update(c);
    EXPECT_NEAR(c.m_vInterest.z, push, 1e-6f);
    EXPECT_FLOAT_EQ(c.m_vPosition.z, -5.0f);
  }
  behaviour.Activate(c);  // a new activation starts over
  behaviour.Update(c);
  // The multiplier is compared because the interest was not put back to zero before this update.
  EXPECT_NEAR(behaviour.GetMultiplier(), 0.25f, 1e-6f);
}

TEST(AngularSmorzer, LagsATurningTargetAndACutRestartsFromTheCurrentDirectionWithoutAJump) {
  CZL_BehavAngularSmorzer::SZL_Params params;
  // Without anticipation the output can only trail the input, which the lag check below needs.
  params.m_FilterParams.AnticipationTime = 0.0f;
  CZL_BehavAngularSmorzer behaviour;
  behaviour.SetParams(&params);
  behaviour.SetOwner(nullptr, nullptr);
  SZL_CameraData c = Context({0, 0, 0}, {0, 0, 10}, 1.0f / 60.0f);
  behaviour.Activate(c);
  behaviour.Update(c);
  EXPECT_LT(Distance(c.m_vInterest, {0, 0, 10}), 1e-3f) << "the first input is the state";

  // The interest swings to the side: the smoothed one lags behind but keeps the distance.
  c.m_vInterest = {10, 0, 0};
  behaviour.Update(c);
  // At a distance of 10, a z above 5 means that less than 60 of the 90 degrees were turned in this
  // frame.
  EXPECT_GT(c.m_vInterest.z, 5.0f);
  EXPECT_NEAR(Distance(c.m_vInterest, {0, 0, 0}), 10.0f, 1e-3f);

  // A cut: the interest stays where the camera put it.
  c.m_vInterest = {-10, 0, 0};
  c.m_bReset = true;
  behaviour.Update(c);
  EXPECT_LT(Distance(c.m_vInterest, {-10, 0, 0}), 1e-3f);

  // A disabled filter gives the direction back unchanged.
  params.m_FilterParams.Enabled = false;
  // The reset has to be off, or the cut would explain the unchanged direction as well.
  c.m_bReset = false;
  c.m_vInterest = {0, 3, 4};
  behaviour.Update(c);
  EXPECT_LT(Distance(c.m_vInterest, {0, 3, 4}), 1e-5f);
}

TEST(ScreenSpaceSmorzer, ActivationDerivesEachFilterFromItsRecordAndAsksForARestart) {
  CZL_BehavScreenSpaceSmorzer::SZL_Params params;
  // From a frequency of 2 the filter gets an omega of 2 x pi and a step of 0.035 / 2 = 0.0175. The
  // position and distance filters keep their default of 1, hence pi and 0.035.
  params.m_RollFilter.m_fNaturalFrequency = 2.0f;
  params.m_RollFilter.m_fCorrectionFactor = 0.8f;
  params.m_RollFilter.m_fViscousFrictionFactor = 0.1f;
  CZL_BehavScreenSpaceSmorzer behaviour;
  EXPECT_FALSE(behaviour.NeedsReinit());
  behaviour.SetParams(&params);
  SZL_CameraData c;
  behaviour.Activate(c);
  // Activation only raises this request; before it, the behaviour reported none.
  EXPECT_TRUE(behaviour.NeedsReinit());
  EXPECT_FLOAT_EQ(behaviour.GetRollFilter().m_fOmega, 2.0f * 3.14159265f);
  EXPECT_FLOAT_EQ(behaviour.GetRollFilter().m_fStep, 0.035f / 2.0f);
  EXPECT_FLOAT_EQ(behaviour.GetRollFilter().m_fCorrection, 0.8f);
  EXPECT_FLOAT_EQ(behaviour.GetRollFilter().m_fViscousFriction, 0.1f);
  EXPECT_FLOAT_EQ(behaviour.GetPositionFilter().m_fOmega, 3.14159265f);
  EXPECT_FLOAT_EQ(behaviour.GetDistFilter().m_fStep, 0.035f);
}

TEST(GeneralSmorzer, ResetFiltersGivesAllThreeFiltersTheRecordsSpring) {
  CZL_BehavSmorzer::SZL_Params params;
  params.m_fNaturalFrequency = 4.0f;
  params.m_fCorrectionFactor = 0.5f;
  params.m_fViscousFrictionFactor = 0.25f;
  CZL_BehavSmorzer behaviour;
  behaviour.SetParams(&params);
  // No Activate comes first: the record alone is enough to set the filters.
  behaviour.ResetFilters();
  for (int i = 0; i < 3; ++i) {
    // Each filter is checked by itself, since one left out would keep its old spring: omega is 4 x
    // pi and the step 0.035 / 4 = 0.00875.
    EXPECT_FLOAT_EQ(behaviour.GetFilter(i).m_fOmega, 4.0f * 3.14159265f);
    EXPECT_FLOAT_EQ(behaviour.GetFilter(i).m_fStep, 0.035f / 4.0f);
    EXPECT_FLOAT_EQ(behaviour.GetFilter(i).m_fCorrection, 0.5f);
    EXPECT_FLOAT_EQ(behaviour.GetFilter(i).m_fViscousFriction, 0.25f);
  }
}

}  // namespace smoothingbehaviours_tests
