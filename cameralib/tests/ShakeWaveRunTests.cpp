// The noise shake and the wave effect on a camera context, and the compound dependency they mix.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "cameralib/CameraData.h"
#include "cameralib/FunctionalDependency.h"
#include "cameralib/ShakeBehaviours.h"

namespace shakewaverun_tests {

using namespace cameralib;
using V3 = KIV::GVector3;

// Runs the noise shake and the wave effect frame by frame on a bare camera context and compares
// where the eye and the interest end up. A test fills a record, hands it over with SetParams,
// fills the context, then calls Activate and Update, which writes its result into that same
// context. Since a direct effect moves the view it finds, a test that needs one frame's push puts
// the view back before Update or compares with the interest from just before. The last test
// evaluates a compound dependency by itself, without a behaviour.
void ShakeContext(SZL_CameraData& c) {
  c.m_vPosition = {0.0f, 2.0f, -5.0f};
  c.m_vInterest = {0.0f, 1.0f, 0.0f};
  c.m_fTimeStep = c.m_fRealTimeStep = 1.0f / 60.0f;
  // The bike leans: its up axis is (0.6, 0.8, 0).
  c.m_TargetFrame.m_Matrix.m[0][0] = 0.8f;
  c.m_TargetFrame.m_Matrix.m[0][1] = -0.6f;
  c.m_TargetFrame.m_Matrix.m[1][0] = 0.6f;
  c.m_TargetFrame.m_Matrix.m[1][1] = 0.8f;
}

TEST(NoiseShake, AForcedDirectShakeMovesTheInterestAlongTheTargetsUpOnly) {
  CZL_BehavShake::SZL_Params record;
  // Forcing the maximum takes the dependencies out of the test, which could otherwise bring the
  // amplitude down to zero.
  record.m_bForceMaxVivration = true;
  record.m_eCombineOperation = eDirectEffect;
  CZL_BehavShake shake;
  shake.SetParams(&record);
  SZL_CameraData c;
  ShakeContext(c);
  shake.Activate(c);
  bool moved = false;
  for (int i = 0; i < 60; ++i) {
    const V3 before = c.m_vInterest;
    shake.Update(c);
    const V3 d{c.m_vInterest.x - before.x, c.m_vInterest.y - before.y, c.m_vInterest.z - before.z};
    EXPECT_LE(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z), 0.1f + 1e-5f);
    // The target's right axis is (0.8, -0.6, 0). A push of s along up is (0.6s, 0.8s, 0), and its
    // product with right is 0.48s - 0.48s = 0, so any remainder is movement off the up axis.
    EXPECT_NEAR(d.x * 0.8f - d.y * 0.6f, 0.0f, 1e-5f) << "nothing along the bike's right";
    EXPECT_FLOAT_EQ(d.z, 0.0f);
    // Noise may pass near zero on a given frame, so one visible push among the 60 is enough.
    moved = moved || std::fabs(d.y) > 1e-4f;
  }
  EXPECT_TRUE(moved);
  EXPECT_FLOAT_EQ(c.m_vPosition.y, 2.0f) << "the eye stays";
}

TEST(NoiseShake, LookingBackStopsItAndAdditiveShakesOnlyFillTheOffsets) {
  CZL_BehavShake::SZL_Params record;
  record.m_bForceMaxVivration = true;
  CZL_BehavShake shake;
  shake.SetParams(&record);
  SZL_CameraData c;
  ShakeContext(c);
  shake.Activate(c);
  c.m_bLookBack = true;
  // The flag is read at Update: the same activated shake gives no offset while it is set and fills
  // the offset on the next call after it clears.
  shake.Update(c);
  EXPECT_FLOAT_EQ(c.m_vTargetShakeOffset.y, 0.0f);
  c.m_bLookBack = false;
  shake.Update(c);
  EXPECT_NE(c.m_vTargetShakeOffset.y, 0.0f);
  EXPECT_FLOAT_EQ(c.m_vInterest.y, 1.0f) << "eAdditive leaves the view";
  c.BeginFrame();
  EXPECT_FLOAT_EQ(c.m_vTargetShakeOffset.y, 0.0f) << "the offsets start every frame at zero";
}

TEST(NoiseShake, DependenciesOnMissingVariablesOrBadFilterValuesStaySilentAndFinite) {
  CZL_BehavShake::SZL_Params record;
  record.m_eCombineOperation = eDirectEffect;
  record.m_sAmplitudeDependency.m_sInputName = "Velocity";  // no target: 0
  CZL_BehavShake shake;
  shake.SetParams(&record);
  SZL_CameraData c;
  ShakeContext(c);
  shake.Activate(c);
  shake.Update(c);
  EXPECT_FLOAT_EQ(c.m_vInterest.y, 1.0f);
  // Each value goes into both the filter frequency and the linearity. A filter carries its state
  // from frame to frame, so 20 updates give one bad value time to spread into the interest.
  for (float f : {0.0f, -2.0f, NAN}) {
    CZL_BehavShake::SZL_Params bad;
    bad.m_bForceMaxVivration = true;
    bad.m_eCombineOperation = eDirectEffect;
    bad.m_bFilterNoise = true;
    bad.m_fFilterNaturalFrequency = f;
    bad.m_fNoiseLinearity = f;
    CZL_BehavShake s;
    s.SetParams(&bad);
    SZL_CameraData d;
    ShakeContext(d);
    s.Activate(d);
    for (int i = 0; i < 20; ++i) s.Update(d);
    EXPECT_TRUE(std::isfinite(d.m_vInterest.x) && std::isfinite(d.m_vInterest.y)) << f;
  }
}

TEST(WaveEffect, OneForcedWaveMovesTheViewSidewaysBySinOfTwoPiT) {
  CZL_BehavWaveEffect::SZL_Params record;
  record.m_bForceMaxVivration = true;
  CZL_BehavWaveEffect::Wave wave;
  wave.m_vAmplitude = {1.0f, 0.0f, 0.0f};
  ASSERT_TRUE(record.m_Waves.PushBack(wave));
  CZL_BehavWaveEffect effect;
  effect.SetParams(&record);
  SZL_CameraData c;
  ShakeContext(c);
  c.m_vPosition = {0.0f, 0.0f, -5.0f};
  c.m_vInterest = {0.0f, 0.0f, 0.0f};
  effect.Activate(c);
  for (int i = 1; i <= 20; ++i) {
    // The effect moves the view it is given, so without putting it back the pushes of earlier
    // frames would add up and no longer match a single sine.
    c.m_vPosition = {0.0f, 0.0f, -5.0f};
    c.m_vInterest = {0.0f, 0.0f, 0.0f};
    effect.Update(c);
    // The clock is read after Update, so it is the time this frame's wave was taken at. At a clock
    // of 0.25 the sine is 1 and the view stands at x = -1.
    const float expected = std::sin(6.2831855f * effect.GetClock());
    // side = unit(view x up) = (0, 0, 1) x (0, 1, 0) = (-1, 0, 0).
    EXPECT_NEAR(c.m_vPosition.x, -expected, 1e-4f) << i;
    EXPECT_NEAR(c.m_vInterest.x, -expected, 1e-4f) << i;
  }
}

// A negative linearity of data raised the small values near the wave's crossings to huge ones (the
// view flew off by 1e20 metres): the shaped wave stays within its amplitude, as with 0.5 or 2.
TEST(WaveEffect, AShapedWaveStaysWithinItsAmplitudeWhateverItsLinearity) {
  // Used as an exponent, -3 turns 0.01 into 1e6 and -40 turns it into 1e80, beyond the range of a
  // float.
  for (float linearity : {0.5f, 2.0f, -3.0f, -40.0f}) {
    CZL_BehavWaveEffect::SZL_Params record;
    record.m_bForceMaxVivration = true;
    CZL_BehavWaveEffect::Wave wave;
    wave.m_vAmplitude = {1.0f, 0.0f, 0.0f};
    wave.m_fLinearity = linearity;
    ASSERT_TRUE(record.m_Waves.PushBack(wave));
    CZL_BehavWaveEffect effect;
    effect.SetParams(&record);
    SZL_CameraData c;
    ShakeContext(c);
    effect.Activate(c);
    float largest = 0.0f;
    for (int i = 1; i <= 60; ++i) {
      c.m_vPosition = {0.0f, 0.0f, -5.0f};
      c.m_vInterest = {0.0f, 0.0f, 0.0f};
      effect.Update(c);
      // This has to stop the test: std::max below keeps its first argument when the second is NaN,
      // so such a frame would leave no trace in largest.
      ASSERT_TRUE(std::isfinite(c.m_vPosition.x)) << linearity << " frame " << i;
      EXPECT_LE(std::fabs(c.m_vPosition.x), 1.0f + 1e-4f) << linearity << " frame " << i;
      largest = std::max(largest, std::fabs(c.m_vPosition.x));
    }
    // Without a lower bound, a wave flattened to nothing would pass the checks above.
    EXPECT_GT(largest, 0.5f) << linearity << ": the wave still sways";
  }
}

// Another behaviour of the camera quiets the waves: they fade out over a few tenths of a second (a
// halving time of 0.2 s) and come back the same way, never jumping.
TEST(WaveEffect, AFadeValueOfZeroQuietsTheWavesSmoothlyAndOneBringsThemBack) {
  CZL_BehavWaveEffect::SZL_Params record;
  record.m_bForceMaxVivration = true;
  CZL_BehavWaveEffect::Wave wave;
  wave.m_vAmplitude = {1.0f, 0.0f, 0.0f};
  // With no frequency the clock drops out, so a change in the push can come only from the fade.
  wave.m_fFrequency = 0.0f;
  wave.m_fPhase = -1.5707964f;  // sin(pi/2): a steady push of 1
  ASSERT_TRUE(record.m_Waves.PushBack(wave));
  CZL_BehavWaveEffect effect;
  effect.SetParams(&record);
  SZL_CameraData c;
  ShakeContext(c);
  // The fade runs on the real time step. Twenty frames of 0.1 s make 2 s, or ten halvings, which
  // leaves about 0.001; at the 1/60 s of the other step about 0.3 would be left.
  c.m_fRealTimeStep = 0.1f;
  effect.Activate(c);
  const auto push = [&]() {
    c.m_vPosition = {0.0f, 0.0f, -5.0f};
    c.m_vInterest = {0.0f, 0.0f, 0.0f};
    effect.Update(c);
    return -c.m_vPosition.x;
  };
  EXPECT_NEAR(push(), 1.0f, 1e-4f);
  effect.SetFadeValue(0.0f);
  float last = 1.0f;
  for (int i = 0; i < 20; ++i) {
    const float p = push();
    EXPECT_LE(p, last) << i;
    // The first frame drops the most: half a halving time leaves 0.71 of the push, a fall of 0.29.
    EXPECT_GT(p, last - 0.4f) << "no jump: " << i;
    last = p;
  }
  EXPECT_LT(last, 0.01f) << "quiet after 2 s";
  effect.SetFadeValue(1.0f);
  for (int i = 0; i < 20; ++i) last = push();
  EXPECT_NEAR(last, 1.0f, 0.01f) << "back in full";
}

TEST(WaveEffect, NoWavesOrEmptyDependencyListsMoveNothing) {
  struct Case {
    bool wave;
    bool force;
  } cases[] = {{false, true}, {true, false}};
  for (const Case& k : cases) {
    CZL_BehavWaveEffect::SZL_Params record;
    record.m_bForceMaxVivration = k.force;
    if (k.wave) {
      ASSERT_TRUE(record.m_Waves.PushBack(CZL_BehavWaveEffect::Wave{}));
    }
    CZL_BehavWaveEffect effect;
    effect.SetParams(&record);
    SZL_CameraData c;
  ShakeContext(c);
    effect.Activate(c);
    // The view is not put back here, so even a small push would add up over the ten frames.
    for (int i = 0; i < 10; ++i) effect.Update(c);
    EXPECT_FLOAT_EQ(c.m_vPosition.x, 0.0f);
    EXPECT_FLOAT_EQ(c.m_vInterest.y, 1.0f);
  }
}

TEST(CompoundDependency, StartsAtZeroSoASingleAndEntryGivesZero) {
  // A global-event entry that has just fired reads 1.
  KIV::CGrowableArray<CompoundDependencyParams> entries;
  CompoundDependencyParams entry;
  entry.m_sInputName = "Camera/Test/CompoundPulse";
  entry.m_InputType = CZL_FunctionalDependency::GlobalEvent;
  // The entry is mixed into a running value that starts at zero, and zero and 1 give zero.
  entry.m_MixMode = CompoundDependencyParams::eAnd;
  ASSERT_TRUE(entries.PushBack(entry));
  SZL_CameraData c;
  c.m_fTimeStep = c.m_fRealTimeStep = 1.0f / 60.0f;
  CZL_CompoundDependency compound;
  EXPECT_FLOAT_EQ(compound.Evaluate(c), 0.0f) << "no entries";
  compound.SetParams(c, &entries);
  // The count shows that the entry was taken, so the zero below comes from the mixing and not from
  // an empty list.
  EXPECT_EQ(compound.Count(), 1);
  EXPECT_FLOAT_EQ(compound.Evaluate(c), 0.0f);
}

}  // namespace shakewaverun_tests
