// The captured view and the rotation behaviour's blend into the live view.
#include <gtest/gtest.h>

#include <cmath>

#include "cameralib/BaseTarget.h"
#include "cameralib/CameraData.h"
#include "cameralib/EasingCurves.h"
#include "cameralib/ViewBlends.h"

namespace view_blend_tests {

using cameralib::RotationViewBlend;
using cameralib::SZL_CameraData;
using cameralib::ViewSnapshot;
using KIV::GVector3;

void SetView(SZL_CameraData& context, GVector3 position, GVector3 interest, float fov) {
  context.m_vPosition = position;
  context.m_vInterest = interest;
  context.m_fFov = fov;
}

// A target standing at x = 10, unrotated.
class StandingTarget : public cameralib::CZL_BaseTarget {
 public:
  StandingTarget() { m_Frame.m[3][0] = 10.0f; }
  const KIV::GMatrix& GetMatrix(int) const override { return m_Frame; }
  KIV::GMatrix m_Frame = KIV::GMatrix::IDENTITY;
};

TEST(ViewSnapshot, CapturesViewInTargetFrame) {
  SZL_CameraData context;
  StandingTarget target;
  context.m_pTarget = &target;
  SetView(context, {12.0f, 1.0f, 0.0f}, {10.0f, 1.0f, 4.0f}, 0.9f);
  context.m_fNear = 0.5f;
  context.m_fFar = 800.0f;
  context.m_uCutCounter = 7;
  context.m_vTargetVelocity = {3.0f, 0.0f, 0.0f};
  context.m_fTimeStep = 0.0f;  // frozen: no velocity kept
  ViewSnapshot snapshot;
  EXPECT_EQ(snapshot.m_pSource, &snapshot);
  EXPECT_EQ(snapshot.m_fFocal, -1.0f);
  int other = 0;
  EXPECT_EQ(snapshot.Capture(context, 0.5f, 3, 4, &other), 7);
  EXPECT_EQ(snapshot.m_pSource, &other);
  EXPECT_FLOAT_EQ(snapshot.m_vLocalPosition.x, 2.0f);
  EXPECT_FLOAT_EQ(snapshot.m_vLocalInterest.x, 0.0f);
  EXPECT_FLOAT_EQ(snapshot.m_vLocalInterest.z, 4.0f);
  EXPECT_FLOAT_EQ(snapshot.m_fDirectionLength, std::sqrt(20.0f));
  EXPECT_EQ(snapshot.m_vTargetVelocity.x, 0.0f);
  EXPECT_EQ(snapshot.m_fNear, 0.5f);
  EXPECT_EQ(snapshot.m_fFar, 800.0f);
  EXPECT_EQ(snapshot.m_fFocal, 0.9f);
  EXPECT_EQ(snapshot.m_iCurveKind, 4);
  context.m_fTimeStep = 1.0f / 60.0f;
  snapshot.Capture(context, 0.5f, 3, 4);
  EXPECT_EQ(snapshot.m_pSource, &snapshot);
  EXPECT_EQ(snapshot.m_vTargetVelocity.x, 3.0f);
}

TEST(RotationViewBlend, RestartWhileRunningSwitchesEasing) {
  SZL_CameraData context;
  RotationViewBlend blend;
  EXPECT_FALSE(blend.IsRunning());
  blend.Start(context, 1.0f, 5);
  EXPECT_EQ(blend.m_iEasing, cameralib::eFunctionSShapedPolynomial);
  context.m_fRealTimeStep = 0.25f;
  blend.Update(context);
  EXPECT_FLOAT_EQ(blend.m_fElapsed, 0.25f);
  blend.Start(context, 1.0f, 5);
  EXPECT_EQ(blend.m_iEasing, cameralib::eFunctionPseudoExponential);
  EXPECT_EQ(blend.m_fElapsed, 0.0f);
}

TEST(RotationViewBlend, ZeroDurationAndCutStopWithoutChangingView) {
  for (bool cut : {false, true}) {
    SZL_CameraData context;
    SetView(context, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, 1.0f);
    RotationViewBlend blend;
    blend.Start(context, cut ? 1.0f : 0.0f, 0);
    SetView(context, {5.0f, 0.0f, 0.0f}, {5.0f, 0.0f, 1.0f}, 0.5f);
    context.m_bReset = cut;
    context.m_fRealTimeStep = 0.01f;
    blend.Update(context);
    EXPECT_FALSE(blend.IsRunning()) << cut;
    EXPECT_EQ(context.m_vPosition.x, 5.0f) << cut;
    EXPECT_EQ(context.m_fFov, 0.5f) << cut;
  }
}

TEST(RotationViewBlend, BlendsFromCapturedViewAndEndsOnNewView) {
  SZL_CameraData context;
  SetView(context, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 10.0f}, 1.0f);
  context.m_fNear = 2.0f;
  RotationViewBlend blend;
  blend.Start(context, 0.5f, 0);
  const float dt = 0.1f;
  float midX = 0.0f;
  // The live view (the camera's own each frame) stands at x = 10 looking along +x.
  for (int frame = 0; frame < 8; ++frame) {
    SetView(context, {10.0f, 0.0f, 0.0f}, {20.0f, 0.0f, 0.0f}, 0.5f);
    context.m_fNear = 1.0f;
    context.m_fRealTimeStep = dt;
    blend.Update(context);
    if (frame == 1) {
      const float w = EvaluateEasingCurve(cameralib::eFunctionSShapedPolynomial, 0.2f / 0.5f);
      midX = context.m_vPosition.x;
      EXPECT_NEAR(midX, 10.0f * w, 1e-4f);
      EXPECT_NEAR(context.m_fNear, 1.0f + (1.0f - w), 1e-5f);
      EXPECT_NEAR(context.m_fFov, 1.0f - 0.5f * w, 1e-5f);
      // The look direction turns between +z and +x, keeping its length of 10.
      const float dx = context.m_vInterest.x - context.m_vPosition.x;
      const float dz = context.m_vInterest.z - context.m_vPosition.z;
      EXPECT_GT(dx, 0.0f);
      EXPECT_GT(dz, 0.0f);
      EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), 10.0f, 1e-3f);
    }
  }
  EXPECT_GT(midX, 0.0f);
  EXPECT_LT(midX, 10.0f);
  EXPECT_FALSE(blend.IsRunning());
  EXPECT_EQ(context.m_vPosition.x, 10.0f);
  EXPECT_EQ(context.m_vInterest.x, 20.0f);
  EXPECT_EQ(context.m_fFov, 0.5f);
}

TEST(RotationViewBlend, NonPositiveStartPlanesLeaveContextPlanes) {
  SZL_CameraData context;
  context.m_fNear = 0.0f;
  context.m_fFar = 0.0f;
  RotationViewBlend blend;
  blend.Start(context, 1.0f, 0);
  context.m_fNear = 3.0f;
  context.m_fFar = 900.0f;
  context.m_fRealTimeStep = 0.3f;
  blend.Update(context);
  ASSERT_TRUE(blend.IsRunning());
  EXPECT_EQ(context.m_fNear, 3.0f);
  EXPECT_EQ(context.m_fFar, 900.0f);
}

}  // namespace view_blend_tests
