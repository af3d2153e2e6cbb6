// The drawn transform of a corrected vehicle: orientation smoothing, error decay, switching on and off.
#include <gtest/gtest.h>

#include <cmath>

#include "gamelib/UpdateScheduler.h"
#include "gamelib/online/GraphicsInterpolator.h"
#include "kiv/meta/Class.h"
#include "physics/vehicle/Vehicle.h"

namespace {

// Exercises the transform that CZL_GraphicsInterpolator draws for a vehicle, one Interpolate call
// standing for one frame. The fixture writes a placement into the body's reference state; the
// tests then seed the interpolator's fields, call Interpolate and compare the fields and the
// returned matrix. State carries over from call to call, so the tests that follow the drawn
// orientation call ResetToTarget first, to start it at the body's. The last test needs no body and
// checks the tuning defaults and reflected names.
KIV::GQuaternion YawQuaternion(float angle) {
  KIV::GQuaternion q;
  // Half angles: a yaw of 1.5 gives y = 0.682 and w = 0.732. x and z keep their constructed
  // values, which must be 0 for a pure turn about y.
  q.y = std::sin(angle / 2.0f);
  q.w = std::cos(angle / 2.0f);
  return q;
}

// The rotation angle between two unit quaternions.
float AngleBetween(const KIV::GQuaternion& a, const KIV::GQuaternion& b) {
  // q and -q are the same rotation, so the sign of the dot product is dropped; otherwise equal
  // orientations could measure as a full turn apart.
  const float d = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
  // Rounding can push the dot product of unit quaternions above 1, where acos returns NaN.
  return d >= 1.0f ? 0.0f : 2.0f * std::acos(d);
}

class GraphicsInterpolatorTest : public ::testing::Test {
 protected:
  void SetUp() override { PlaceBody({10.0f, 1.0f, -4.0f}, YawQuaternion(0.0f)); }

  // The reference state holds the placement twice, as orientation plus position and as a pose
  // matrix, so both are written together. The translation row follows ToMatrix, so it stands
  // whatever that call leaves there.
  void PlaceBody(const KIV::GVector3& position, const KIV::GQuaternion& orientation) {
    m_body.m_reference.m_orientation = orientation;
    orientation.ToMatrix(m_body.m_reference.m_pose);
    m_body.m_reference.m_pose.m[3][0] = position.x;
    m_body.m_reference.m_pose.m[3][1] = position.y;
    m_body.m_reference.m_pose.m[3][2] = position.z;
    m_body.m_reference.m_position = position;
  }

  Physics::Vehicle m_body{CObjectId("InterpolatedBike")};
  CZL_GraphicsInterpolator m_interpolator;
};

TEST_F(GraphicsInterpolatorTest, SmoothingOffDrawsTheCurrentTransformAndClearsTheError) {
  KIV::GMatrix current;
  // Sixteen different values from 0 to 7.5, all exact in float, so a swapped or skipped element
  // fails the exact comparison below.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) current.m[r][c] = static_cast<float>(r * 4 + c) * 0.5f;
  m_interpolator.m_vError = {3.0f, -1.0f, 2.0f};
  const KIV::GMatrix& drawn = m_interpolator.Interpolate(current, &m_body);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(drawn.m[r][c], current.m[r][c]);
  EXPECT_EQ(m_interpolator.m_vError.x, 0.0f);
  EXPECT_EQ(m_interpolator.m_vError.y, 0.0f);
  EXPECT_EQ(m_interpolator.m_vError.z, 0.0f);
  // The drawn position comes from the body, not from the matrix passed in, whose translation x is
  // 6.
  EXPECT_EQ(m_interpolator.m_vDrawnPos.x, 10.0f);
  EXPECT_EQ(m_interpolator.m_LastFrame.simulatedPos.z, -4.0f);

  // Without a body even an enabled interpolator copies.
  m_interpolator.SetEnabled(true);
  // Seeded again because the call above has already cleared it.
  m_interpolator.m_vError = {1.0f, 1.0f, 1.0f};
  EXPECT_EQ(m_interpolator.Interpolate(current, nullptr).m[2][1], current.m[2][1]);
  EXPECT_EQ(m_interpolator.m_vError.x, 0.0f);
}

TEST_F(GraphicsInterpolatorTest, AgreeingOrientationsHalveTheSmoothedStep) {
  m_interpolator.ResetToTarget(&m_body);
  m_interpolator.SetEnabled(true);
  m_interpolator.m_fSmoothedStep = 0.8f;
  const KIV::GMatrix current;
  for (float expected : {0.4f, 0.2f, 0.1f, 0.05f}) {
    m_interpolator.Interpolate(current, &m_body);
    EXPECT_FLOAT_EQ(m_interpolator.m_fSmoothedStep, expected);
    // The tolerance is wide because acos is steep near 1: a dot product one float step below 1
    // already reads as about 0.0007 radians.
    EXPECT_NEAR(AngleBetween(m_interpolator.m_qDrawnOrientation, m_body.m_reference.m_orientation), 0.0f, 1e-3f);
  }
}

TEST_F(GraphicsInterpolatorTest, SuddenTurnIsAbsorbedByAtMostTheSmoothedStepAFrame) {
  m_interpolator.ResetToTarget(&m_body);
  m_interpolator.SetEnabled(true);
  // The position argument refers to the body's own field and ends up assigned to itself, so only
  // the orientation jumps, by 1.5 radians.
  PlaceBody(m_body.m_reference.m_position, YawQuaternion(1.5f));
  const KIV::GMatrix current;
  float remaining = AngleBetween(m_interpolator.m_qDrawnOrientation, m_body.m_reference.m_orientation);
  int frames = 0;
  // The frame cap ends the loop if the orientation never converges; the check after the loop then
  // reports it.
  while (remaining > 1e-3f && frames < 200) {
    const KIV::GQuaternion before = m_interpolator.m_qDrawnOrientation;
    m_interpolator.Interpolate(current, &m_body);
    const float turned = AngleBetween(before, m_interpolator.m_qDrawnOrientation);
    // The step is read after the call, so the turn is held against the value this frame left
    // behind. The slack covers the error of the angle measurement.
    EXPECT_LE(turned, m_interpolator.m_fSmoothedStep + 2e-3f) << "frame " << frames;
    const float now = AngleBetween(m_interpolator.m_qDrawnOrientation, m_body.m_reference.m_orientation);
    EXPECT_LT(now, remaining + 1e-4f) << "frame " << frames;
    remaining = now;
    ++frames;
  }
  EXPECT_GT(frames, 3);  // not in one frame
  EXPECT_LT(frames, 200);
  // The drawn rotation rows follow the drawn orientation, not the body's.
  KIV::GMatrix expected;
  m_interpolator.m_qDrawnOrientation.ToMatrix(expected);
  EXPECT_FLOAT_EQ(m_interpolator.m_mDrawnTransform.m[0][2], expected.m[0][2]);
}

TEST_F(GraphicsInterpolatorTest, ErrorShrinksBy0925AFrameAndCentreLandsOnTheDrawnPosition) {
  PlaceBody({2.0f, 0.5f, 7.0f}, YawQuaternion(1.5707964f));  // side axis along -z
  m_body.m_vCM = {1.0f, 0.25f, 0.0f};
  m_interpolator.ResetToTarget(&m_body);
  m_interpolator.SetEnabled(true);
  // Seeded after the reset and the switch, so neither can alter it.
  m_interpolator.m_vError = {1.0f, -2.0f, 0.5f};
  const KIV::GMatrix current;
  float ex = 1.0f, ey = -2.0f, ez = 0.5f;
  for (int frame = 0; frame < 60; ++frame) {
    const KIV::GMatrix& drawn = m_interpolator.Interpolate(current, &m_body);
    ex *= 0.925f;
    ey *= 0.925f;
    ez *= 0.925f;
    ASSERT_NEAR(m_interpolator.m_vError.x, ex, 1e-5f);
    ASSERT_NEAR(m_interpolator.m_vError.y, ey, 1e-5f);
    // The error must approach zero without crossing it. After 60 frames x is still about 0.0093,
    // so the strict sign checks hold to the end.
    ASSERT_GT(m_interpolator.m_vError.x, 0.0f);
    ASSERT_LT(m_interpolator.m_vError.y, 0.0f);
    ASSERT_GT(m_interpolator.m_vError.z, 0.0f);
    EXPECT_NEAR(m_interpolator.m_vDrawnPos.x, 2.0f + ex, 1e-5f);
    // Centre offset (1, 0.25, 0) turned a quarter about y is (0, 0.25, -1).
    EXPECT_NEAR(drawn.m[3][0], 2.0f + ex, 1e-4f);
    // The matrix places the body's origin, so the turned centre offset is subtracted from the
    // drawn position. In the first frame y is 0.5 - 1.85 - 0.25 = -1.6 and z is 7 + 0.4625 + 1 =
    // 8.4625.
    EXPECT_NEAR(drawn.m[3][1], 0.5f + ey - 0.25f, 1e-4f);
    EXPECT_NEAR(drawn.m[3][2], 7.0f + ez + 1.0f, 1e-4f);
  }
  EXPECT_NEAR(m_interpolator.m_LastFrame.drawnPos.y, 0.5f + ey, 1e-5f);
  // The simulated position is recorded without the error.
  EXPECT_EQ(m_interpolator.m_LastFrame.simulatedPos.y, 0.5f);
}

TEST_F(GraphicsInterpolatorTest, SwitchingOnBoundsTheDesiredTime) {
  struct Case {
    float accumulated;
    float desired;
  };
  // Above, inside and below the range 0.3 to 0.6: the accumulated time is clamped into it to give
  // the desired time, then restarts at zero.
  for (Case c : {Case{1.0f, 0.6f}, Case{0.45f, 0.45f}, Case{0.1f, 0.3f}}) {
    CZL_GraphicsInterpolator interpolator;
    interpolator.m_fAccumulatedTime = c.accumulated;
    interpolator.SetEnabled(true);
    EXPECT_FLOAT_EQ(interpolator.m_fDesiredTime, c.desired) << c.accumulated;
    EXPECT_EQ(interpolator.m_fAccumulatedTime, 0.0f);
  }
  // Switching off only clamps; smoothing time accumulates by the logic period while on.
  m_interpolator.m_fAccumulatedTime = 2.0f;
  m_interpolator.SetEnabled(false);
  EXPECT_FLOAT_EQ(m_interpolator.m_fAccumulatedTime, 0.6f);
  EXPECT_FALSE(m_interpolator.IsEnabled());
  // Switching on zeroes the 0.6 left above, so the sum below holds just the two frames that
  // follow.
  m_interpolator.SetEnabled(true);
  m_interpolator.Interpolate(KIV::GMatrix(), &m_body);
  m_interpolator.Interpolate(KIV::GMatrix(), &m_body);
  EXPECT_FLOAT_EQ(m_interpolator.m_fAccumulatedTime, 2.0f * GetLogicPeriod());
}

TEST(GraphicsInterpolatorRecords, DefaultsAndReflectedNames) {
  const CZL_GraphicsInterpolator::Properties& p = CZL_GraphicsInterpolator::GetProperties();
  const float values[] = {p.MIN_DESIRED_TIME,  p.MAX_DESIRED_TIME,  p.SMOOTH_DIST_LIMIT_LOW,
                          p.SMOOTH_DIST_LIMIT_HIGH, p.MIN_DESIRED_DIST, p.MAX_DESIRED_DIST,
                          p.LIN_ALPHA_INC_MOD, p.LIN_ALPHA_DEC_MOD, p.QUAT_ALPHA};
  const float expected[] = {0.3f, 0.6f, 9.0f, 3600.0f, 0.67f, 2.1f, 0.57f, 0.23f, 0.07f};
  // Values and expectations pair up by position, so a new property needs the same place in both
  // arrays and a higher count here.
  for (int i = 0; i < 9; ++i) EXPECT_EQ(values[i], expected[i]) << i;
  EXPECT_STREQ(CZL_GraphicsInterpolator::GetMetadata()->GetName(), "Interpolator");
  EXPECT_STREQ(CZL_GraphicsInterpolator::State::GetMetadata()->GetName(), "State");
  EXPECT_STREQ(CZL_GraphicsInterpolator::Properties::GetMetadata()->GetName(), "Properties");
}

}  // namespace
