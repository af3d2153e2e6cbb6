// The landing shake, the vibration, the target noise and the proximity shaker's state as a camera
// runs them on its frames, and the spring they swing on.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "cameralib/CameraData.h"
#include "cameralib/ShakeBehaviours.h"

namespace shakebehaviours_tests {

using namespace cameralib;

// Runs the shake behaviours on a hand-built camera context and compares what they did to the eye,
// the interest point, the up vector or their own springs with values worked out in the tests.
// Parameters go in first, then activation, then one update per frame. In the fixture tests the
// camera is put back to its plain placement before an update, so whatever remains afterwards is
// that frame's offset alone. The proximity tests build their own context instead, with one
// participant in it.
constexpr float kStep = 1.0f / 60.0f;

TEST(DampedSpring, StepsImplicitlyInItsDampingAndKicksFromRest) {
  DampedSpring spring;
  EXPECT_FLOAT_EQ(spring.m, 1.0f);
  spring.SetFrequency(4.0f);
  EXPECT_FLOAT_EQ(spring.k, 16.0f);
  spring.Kick(0.5f);
  // A kick gives a speed of amplitude squared times stiffness: 0.5 squared is 0.25, times 16 is 4.
  EXPECT_FLOAT_EQ(spring.v, 0.25f * 16.0f);
  spring.c = 2.0f;
  spring.Step(0.1f);
  const float divisor = 1.0f + 2.0f * 0.1f;
  EXPECT_FLOAT_EQ(spring.x, 0.1f * 4.0f / divisor);
  // The position is stepped first and the speed then uses the new position. Here x is 0.4 / 1.2 =
  // 0.333, so v is (4 - 1.6 x 0.333) / 1.2 = 2.889; using the old x of 0 would give 3.333.
  EXPECT_FLOAT_EQ(spring.v, (4.0f - 16.0f * 0.1f * spring.x) / divisor);
  // A damping that cancels the divisor brings the spring to rest rather than to infinity.
  spring.c = -10.0f;
  // The divisor is 1 + (-10) x 0.1, which is 0.
  spring.Step(0.1f);
  EXPECT_EQ(spring.x, 0.0f);
  EXPECT_EQ(spring.v, 0.0f);
}

// A camera frame: the camera's own placement, then the behaviour.
class ShakeFrame : public ::testing::Test {
 protected:
  // Both clocks get the same step, so these tests do not depend on which of the two a behaviour
  // reads.
  void SetUp() override {
    context.m_fTimeStep = kStep;
    context.m_fRealTimeStep = kStep;
  }
  // Wipes out the offset of the frame before. Without this the offsets would pile up in the
  // context, and subtracting the placement would no longer give a single frame's offset.
  void Place() {
    context.m_vPosition = eye;
    context.m_vInterest = interest;
    context.m_vUp = {0.0f, 1.0f, 0.0f};
  }
  SZL_CameraData context;
  KIV::GVector3 eye{0.0f, 2.0f, -6.0f};
  KIV::GVector3 interest{0.0f, 1.0f, 0.0f};
};

// ---- landing shake ------------------------------------------------------------------------------------

class LandingShakeTest : public ShakeFrame {
 protected:
  // Called after a test has filled in the record. It may be called again on the same object, as
  // the table test does for each of its cases, and the activation then clears the shake before it.
  void Start() {
    shake.SetParams(&record);
    shake.Activate(context);
  }
  // One frame with the target's vertical speed; the offset the behaviour added to the eye.
  KIV::GVector3 Frame(float vy) {
    Place();
    context.m_vTargetVelocity = {0.0f, vy, 0.0f};
    shake.Update(context);
    return {context.m_vPosition.x - eye.x, context.m_vPosition.y - eye.y, context.m_vPosition.z - eye.z};
  }
  // Falling at `fall`, then at rest: the landing.
  void Land(float fall) {
    // Two frames at rest are needed: the first key is taken on the second of them, so a test that
    // looks at the key count after one would still find 0.
    Frame(fall);
    Frame(0.0f);
    Frame(0.0f);
  }
  CZL_BehavLandingShake::SZL_Params record;
  CZL_BehavLandingShake shake;
};

// The fraction u is the rise less the minimum, divided by the maximum itself and held to 1. A fall
// of 12 gives (12 - 5) / 10 = 0.7 and one of 7.5 gives 0.25, while a fall of 20 would give 1.5 and
// is held. The full amplitude is thus reached at a rise of 15, not of 10.
TEST_F(LandingShakeTest, TheRiseOfTheVerticalSpeedSetsTheAmplitudeBetweenTheTwoPerturbations) {
  record.m_fMinDeltaSpeed = 5.0f;
  record.m_fMaxDeltaSpeed = 10.0f;
  record.m_vMinPerturbation = {0.1f, 0.0f, 0.0f};
  record.m_vMaxPerturbation = {1.1f, 2.0f, -3.0f};
  const struct {
    float fall;
    float u;
  } cases[] = {{-12.0f, 0.7f}, {-20.0f, 1.0f}, {-40.0f, 1.0f}, {-7.5f, 0.25f}};
  for (const auto& c : cases) {
    Start();
    Land(c.fall);
    ASSERT_NE(shake.GetKeyCount(), 0u) << c.fall;
    // Each axis runs from its minimum to its maximum by u: at 0.7 the amplitude is 0.8, 1.4 and
    // -2.1. A component may be negative.
    EXPECT_NEAR(shake.GetAmplitude().x, 0.1f + 1.0f * c.u, 1e-5f) << c.fall;
    EXPECT_NEAR(shake.GetAmplitude().y, 2.0f * c.u, 1e-5f) << c.fall;
    EXPECT_NEAR(shake.GetAmplitude().z, -3.0f * c.u, 1e-5f) << c.fall;
  }
}

// Two conditions are tested apart. A landing from 4 is a real fall but its rise is under 5; the
// later jump to 6 is a large enough rise, but it starts from rest and not from a fall.
TEST_F(LandingShakeTest, SoftLandingsAndRisesWithoutAFallShakeNothing) {
  record.m_fMinDeltaSpeed = 5.0f;
  Start();
  Land(-4.0f);
  EXPECT_EQ(shake.GetKeyCount(), 0u) << "below the minimum rise";
  Frame(6.0f);  // rising from rest: no fall before it
  Frame(0.0f);
  Frame(0.0f);
  EXPECT_EQ(shake.GetKeyCount(), 0u);
}

// The last key of a shake is the rest position, as the four-shake test shows, so a single shake
// has no key that could move the eye. The offsets are compared with exactly 0.
TEST_F(LandingShakeTest, OneShakeMovesNothing) {
  record.m_uiNumShakes = 1;
  Start();
  Land(-15.0f);
  for (int i = 0; i < 60; ++i) {
    const KIV::GVector3 offset = Frame(0.0f);
    EXPECT_EQ(offset.x, 0.0f);
    EXPECT_EQ(offset.y, 0.0f);
    EXPECT_EQ(offset.z, 0.0f);
  }
  EXPECT_EQ(shake.GetKeyCount(), 0u);
}

TEST_F(LandingShakeTest, FourShakesAlternateWithShrinkingKeysAndComeBackToRest) {
  record.m_uiNumShakes = 4;
  record.m_fMinDeltaSpeed = 1.0f;
  record.m_fMaxDeltaSpeed = 10.0f;
  record.m_vMaxPerturbation = {0.0f, 2.0f, 0.0f};
  Start();
  // Land is not used here, because its third frame would take the first key before the loop could
  // record it. A rise of 30 is well past the full amplitude, so the keys are plain fractions of 2.
  Frame(-30.0f);
  Frame(0.0f);
  std::vector<float> keys;
  float largest = 0.0f;
  bool moved = false;
  for (int i = 0; i < 120; ++i) {
    const unsigned before = shake.GetKeyCount();
    const KIV::GVector3 offset = Frame(0.0f);
    // A key is recorded only when the count changes, since one key lasts for several frames.
    if (shake.GetKeyCount() != before) keys.push_back(shake.GetKey().y);
    largest = std::fmax(largest, std::fabs(offset.y));
    moved = moved || offset.y != 0.0f;
  }
  // At least four, not exactly four: the count falling back to 0 at the end is a change too and
  // may record one more entry.
  ASSERT_GE(keys.size(), 4u);
  EXPECT_FLOAT_EQ(keys[0], -2.0f) << "the first key is the full amplitude, downwards";
  // The sign flips with each key and the size drops by a fifth of the amplitude: 2, then 1.6, then
  // 1.2.
  EXPECT_FLOAT_EQ(keys[1], 2.0f * 0.8f);
  EXPECT_FLOAT_EQ(keys[2], -2.0f * 0.6f);
  EXPECT_FLOAT_EQ(keys[3], 0.0f) << "then the rest position";
  EXPECT_EQ(shake.GetKeyCount(), 0u) << "and the shake has ended";
  EXPECT_TRUE(moved);
  // The movement between the keys must not swing out beyond the largest key.
  EXPECT_LE(largest, 2.0f + 1e-3f);
  EXPECT_EQ(Frame(0.0f).y, 0.0f) << "nothing is added once it ended";
}

TEST_F(LandingShakeTest, ActivationCancelsARunningShake) {
  Start();
  Land(-20.0f);
  ASSERT_NE(shake.GetKeyCount(), 0u);
  shake.Activate(context);
  EXPECT_EQ(shake.GetKeyCount(), 0u);
  EXPECT_EQ(Frame(0.0f).y, 0.0f);
}

// ---- vibration ----------------------------------------------------------------------------------------

class VibrationTest : public ShakeFrame {
 protected:
  // This override replaces the base's, so the base is called first; otherwise the context would
  // keep its own default time steps.
  void SetUp() override {
    ShakeFrame::SetUp();
    record.vSpring[0] = {10.0f, 1.0f, 0.0f};  // vertical: angular frequency, amplitude, damping
    record.vSpring[1] = {8.0f, 2.0f, 0.5f};
    record.fMaxVibTime = 1.0f;
    record.fDelayBeforeStart = 0.5f;
  }
  void Start() {
    vibration.SetParams(&record);
    vibration.Activate(context);
  }
  // A frame with the target at z along the world's z axis, the camera `side` metres beside its path.
  KIV::GVector3 Frame(float z, float side, float speed) {
    eye = {side, 0.0f, 0.0f};
    interest = {0.0f, 0.0f, z};
    // Must follow the two assignments above, because it copies the eye and the interest into the
    // context.
    Place();
    context.m_vTargetPosition = {0.0f, 0.0f, z};
    context.m_vTargetForward = {0.0f, 0.0f, 1.0f};
    context.m_fTargetSpeed = speed;
    vibration.Update(context);
    return {context.m_vInterest.x - interest.x, context.m_vInterest.y - interest.y, context.m_vInterest.z - interest.z};
  }
  CZL_BehavVibration::SZL_Params record;
  CZL_BehavVibration vibration;
};

// The column q is the share from the speed and p the share from the distance; the p values fit 1 -
// side / 30, held at 0. With the camera 6 m aside and a speed of 15 the first amplitude is 0.5 x
// 0.8 = 0.4, so the first spring gets 0.16 x 100 = 16 and the second 0.64 x 64 = 40.96.
TEST_F(VibrationTest, APassKicksBothSpringsByAmplitudeSpeedAndProximity) {
  const struct {
    float side, speed, q, p;
  } cases[] = {{6.0f, 15.0f, 0.5f, 0.8f}, {30.0f, 15.0f, 0.5f, 0.0f}, {45.0f, 25.0f, 1.0f, 0.0f},
               {6.0f, 9.0f, 0.0f, 0.8f},  {3.0f, 25.0f, 1.0f, 0.9f}};
  for (const auto& c : cases) {
    Start();
    // The target crosses the camera's position along its path between these two frames, which is
    // what counts as a pass. The tiny distances keep the range to the camera equal to `side`.
    Frame(-0.0001f, c.side, c.speed);
    Frame(0.0001f, c.side, c.speed);
    const float a0 = 1.0f * c.q * c.p, a1 = 2.0f * c.q * c.p;
    // This is the bare kick: the springs are not stepped on the frame of the pass, or the speed
    // would already have dropped.
    EXPECT_NEAR(vibration.GetSpring(0).v, a0 * a0 * 100.0f, 1e-3f) << c.side << " " << c.speed;
    EXPECT_NEAR(vibration.GetSpring(1).v, a1 * a1 * 64.0f, 1e-3f) << c.side << " " << c.speed;
    // The timer is set even where q or p is 0 and the springs got no kick.
    EXPECT_NEAR(vibration.GetTimer(), 1.5f, 1e-6f) << "delay and vibration time";
  }
}

TEST_F(VibrationTest, NothingIsAppliedDuringTheDelayThenTheInterestShakesForTheVibrationTime) {
  Start();
  Frame(-0.0001f, 6.0f, 20.0f);
  Frame(0.0001f, 6.0f, 20.0f);
  int frame = 0, firstMoved = -1, lastMoved = -1;
  for (; frame < 150; ++frame) {
    // The target only moves further away, so no second pass can restart the timer.
    const KIV::GVector3 offset = Frame(2.0f + 0.1f * frame, 6.0f, 20.0f);
    if (offset.x != 0.0f || offset.y != 0.0f || offset.z != 0.0f) {
      if (firstMoved < 0) firstMoved = frame;
      lastMoved = frame;
    }
  }
  // 30 frames of delay; then 60 frames of vibration.
  EXPECT_NEAR(firstMoved, 30, 1);
  // The delay ends after 30 frames and the vibration 60 later, so the last moved frame is 89. One
  // frame of slack covers the rounding of summed sixtieths.
  EXPECT_NEAR(lastMoved, 89, 1);
  EXPECT_FLOAT_EQ(vibration.GetTimer(), -1.0f) << "over";
}

// ---- target noise -------------------------------------------------------------------------------------

TEST_F(ShakeFrame, TargetNoiseScalesItsWobbleByDistanceAndSpeed) {
  CZL_BehavTargetNoise::SZL_Params record;
  CZL_BehavTargetNoise noise;
  noise.SetParams(&record);
  noise.Activate(context);
  // The random state belongs to the class and not to the object, so a fixed seed keeps the run the
  // same whichever test ran before.
  CZL_BehavTargetNoise::SetRandomState(12345);
  // The eye 2.5 m from the raised interest point, the target at 3.5 m/s: E = 0.5 x 0.5.
  eye = {0.0f, 1.0f, -2.5f};
  interest = {0.0f, 0.0f, 0.0f};
  context.m_fTargetSpeed = 3.5f;
  bool moved = false;
  for (int i = 0; i < 120; ++i) {
    Place();
    noise.Update(context);
    const float m = 2.5f, e = 0.25f;
    // view = unit(interest - eye), side = view x up.
    const float vy = -1.0f / std::sqrt(7.25f), vz = 2.5f / std::sqrt(7.25f);
    // The view runs to the plain interest point, while the distance m is taken to the raised one.
    // With the up along y the side is (-0.928, 0, 0); it is not brought back to length 1, so the
    // sideways wobble is a little smaller than the vertical one.
    const KIV::GVector3 side{vy * 0.0f - vz * 1.0f, vz * 0.0f - 0.0f * 0.0f, 0.0f * 1.0f - vy * 0.0f};
    // Here e / m is 0.25 / 2.5, so a spring at 1 moves the interest by 0.1.
    const float up = noise.GetSpring(0).x * e / m, lateral = noise.GetSpring(1).x * e / m;
    EXPECT_NEAR(context.m_vInterest.x, side.x * lateral, 1e-5f) << i;
    EXPECT_NEAR(context.m_vInterest.y, up + side.y * lateral, 1e-5f) << i;
    EXPECT_NEAR(context.m_vInterest.z, side.z * lateral, 1e-5f) << i;
    moved = moved || context.m_vInterest.y != 0.0f;
  }
  EXPECT_TRUE(moved);
}

// With no delay and no friction, only the upward crossing of the rest position limits the kicks.
// If that condition were lost, the count would come near the number of frames instead of the
// number of swings.
TEST_F(ShakeFrame, TargetNoiseRekicksASpringOnlyOnceItsDelayPassedAndItCrossesRestUpwards) {
  CZL_BehavTargetNoise::SZL_Params record;
  record.m_fNoiseDeltaTime = 0.0f;
  record.m_fFriction = 0.0f;
  CZL_BehavTargetNoise noise;
  noise.SetParams(&record);
  noise.Activate(context);
  CZL_BehavTargetNoise::SetRandomState(777);
  context.m_fTargetSpeed = 30.0f;
  int kicks = 0;
  float stiffness = noise.GetSpring(0).k;
  for (int i = 0; i < 600; ++i) {
    Place();
    noise.Update(context);
    // A kick gives the spring a fresh random frequency.
    if (noise.GetSpring(0).k != stiffness) ++kicks;
    stiffness = noise.GetSpring(0).k;
  }
  // The springs swing at 5 to 10 rad/s, 0.6 to 1.3 s a swing: in 10 s one kick per swing.
  EXPECT_GE(kicks, 7);
  EXPECT_LE(kicks, 18);
}

// A timer of -1 means that no reaction runs. Activation alone does not start one; that takes an
// update with a participant near enough.
TEST(ProximityShaker, StartsAndActivatesWithNoReactionRunning) {
  CZL_BehavProximityShaker shaker;
  EXPECT_FLOAT_EQ(shaker.GetTimer(), -1.0f);
  EXPECT_FLOAT_EQ(shaker.GetKeptVelocity().Length(), 0.0f);
  SZL_CameraData context;
  shaker.Activate(context);
  EXPECT_FLOAT_EQ(shaker.GetTimer(), -1.0f);
}

// The eye at the origin looking 10 m along +z; one participant 3 m to the side.
SZL_CameraData PassingContext(float speed) {
  SZL_CameraData c;
  c.m_vPosition = {0.0f, 0.0f, 0.0f};
  c.m_vInterest = {0.0f, 0.0f, 10.0f};
  c.m_vUp = {0.0f, 1.0f, 0.0f};
  c.m_fTimeStep = 0.1f;
  SZL_ParticipantRecord passer;
  passer.m_bValid = true;
  // The last row of the matrix holds the position.
  passer.m_Matrix.m[3][0] = 3.0f;
  // The velocity points along the up axis, across the view, so a shift along it shows in the
  // interest's y alone.
  passer.m_vVelocity = {0.0f, speed, 0.0f};
  c.m_Participants.push_back(passer);
  return c;
}

// The limit applies to the squared speed: 0.5 gives 0.25 and stays under it, 0.6 gives 0.36 and
// passes. The distance limit includes its end, so exactly 8 m still reacts.
TEST(ProximityShaker, OnlyAFastEnoughCloseParticipantStartsTheReaction) {
  struct Case {
    const char* what;
    float speed;
    bool valid;
    float distance;
    bool reacts;
  };
  // The default touch speed 1: the squared speed must reach 0.2777778.
  const Case cases[] = {{"0.5 m/s", 0.5f, true, 3.0f, false},   {"0.6 m/s", 0.6f, true, 3.0f, true},
                        {"not taking part", 5.0f, false, 3.0f, false}, {"beyond 8 m", 5.0f, true, 8.5f, false},
                        {"at 8 m", 5.0f, true, 8.0f, true}};
  for (const Case& k : cases) {
    CZL_BehavProximityShaker::SZL_Params record;
    CZL_BehavProximityShaker shaker;
    shaker.SetParams(&record);
    SZL_CameraData c = PassingContext(k.speed);
    c.m_Participants[0].m_bValid = k.valid;
    c.m_Participants[0].m_Matrix.m[3][0] = k.distance;
    shaker.Activate(c);
    shaker.Update(c);
    EXPECT_EQ(shaker.GetTimer() >= 0.0f, k.reacts) << k.what;
    if (k.reacts) {
      EXPECT_FLOAT_EQ(shaker.GetTimer(), 0.1f) << k.what << ": the first step counts";
    }
  }
}

TEST(ProximityShaker, TheVibrationMovesTheInterestAlongThePassersVelocityAndEndsOnce) {
  CZL_BehavProximityShaker::SZL_Params record;
  record.m_fFrequency = 1.0f;
  record.m_fDuration = 2.0f;
  CZL_BehavProximityShaker shaker;
  shaker.SetParams(&record);
  SZL_CameraData c = PassingContext(4.0f);
  shaker.Activate(c);
  shaker.Update(c);  // t 0.1
  const float t = 0.1f;
  // The sine fades with the square of the time left: at 0.1 s of 2 that is 0.95 squared, or
  // 0.9025. This makes a about 0.053, and the passer's speed of 4 moves the interest by about
  // 0.212.
  const float a = std::sin(6.2831855f * t) * 0.01f * (t / 2.0f - 1.0f) * (t / 2.0f - 1.0f) * 10.0f;
  EXPECT_NEAR(c.m_vInterest.y, 4.0f * a, 1e-5f);
  EXPECT_FLOAT_EQ(c.m_vInterest.x, 0.0f);
  // Past the duration the reaction stays finished: a second, faster passer does nothing.
  for (int i = 0; i < 30; ++i) shaker.Update(c);
  // The timer has run to about 3.1 s and is not set back to -1 at the end. That keeps a finished
  // reaction from starting again.
  EXPECT_GE(shaker.GetTimer(), 2.0f);
  SZL_CameraData later = PassingContext(9.0f);
  shaker.Update(later);
  EXPECT_FLOAT_EQ(later.m_vInterest.y, 0.0f);
  EXPECT_GE(shaker.GetTimer(), 2.0f);
  // Until the camera is activated again.
  shaker.Activate(later);
  shaker.Update(later);
  EXPECT_FLOAT_EQ(shaker.GetTimer(), 0.1f);
  EXPECT_FLOAT_EQ(shaker.GetKeptVelocity().y, 9.0f) << "the kept velocity only grows";
}

TEST(ProximityShaker, TheRollTurnsTheUpAboutTheViewAndDrivesTheBlur) {
  CZL_BehavProximityShaker::SZL_Params record;
  record.m_ShakeType = Roll;
  record.m_fDuration = 1.0f;
  record.m_fTurnCount = 0.25f;  // a quarter turn in all, (1 - (1 - s)^3) of it at s
  record.m_bEnableMotionBlur = true;
  record.m_fBlurStrength = 1.0f;
  CZL_BehavProximityShaker shaker;
  shaker.SetParams(&record);
  SZL_CameraData c = PassingContext(4.0f);
  c.m_fTimeStep = 0.5f;
  shaker.Activate(c);
  shaker.Update(c);
  // One step of 0.5 s puts s at 0.5, so 1 - 0.125 = 0.875 of the quarter turn is done, which is
  // 78.75 degrees.
  const float angle = (1.0f - 0.125f) * 0.25f * 6.2831855f;
  // The magnitude is compared, so the test leaves open to which side the up vector turns.
  EXPECT_NEAR(std::fabs(c.m_vUp.x), std::sin(angle), 1e-5f);
  EXPECT_NEAR(c.m_vUp.y, std::cos(angle), 1e-5f);
  EXPECT_NEAR(c.m_vUp.z, 0.0f, 1e-6f) << "about the view direction";
  EXPECT_TRUE(c.m_AfterEffects.MotionBlur.Active);
  EXPECT_NEAR(c.m_AfterEffects.MotionBlur.Strength, 0.5f, 1e-6f) << "s with a blend factor of 1";
}

// The two cases reach different divisions: a zero duration gives no share of time passed, and an
// eye lying on the interest point gives no axis to roll about. Neither may put a NaN into the
// camera.
TEST(ProximityShaker, AZeroDurationOrAZeroViewDirectionMovesNothing) {
  for (bool zeroDuration : {true, false}) {
    CZL_BehavProximityShaker::SZL_Params record;
    record.m_ShakeType = zeroDuration ? Vibrate : Roll;
    if (zeroDuration) record.m_fDuration = 0.0f;
    CZL_BehavProximityShaker shaker;
    shaker.SetParams(&record);
    SZL_CameraData c = PassingContext(4.0f);
    if (!zeroDuration) c.m_vInterest = c.m_vPosition;
    shaker.Activate(c);
    shaker.Update(c);
    EXPECT_FLOAT_EQ(c.m_vUp.y, 1.0f) << zeroDuration;
    EXPECT_TRUE(std::isfinite(c.m_vInterest.y)) << zeroDuration;
    EXPECT_FLOAT_EQ(c.m_vInterest.y, 0.0f) << zeroDuration;
  }
}

}  // namespace shakebehaviours_tests
