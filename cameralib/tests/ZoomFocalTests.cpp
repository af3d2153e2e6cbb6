// The zoom, replay zoom, extra focal and camera modifier behaviours on a camera context, with their
// controls at rest (no pad bound): what the field of view, the world's focal and the near plane become.
#include <gtest/gtest.h>

#include <cmath>

#include "cameralib/CameraData.h"
#include "cameralib/MotionRecords.h"

namespace zoomfocal_tests {

using namespace cameralib;

// 1.0471976 is 60 degrees in radians: a zoom value of 0 leaves that view alone, while the world's
// focal of 50 is still scaled down to 0.
TEST(Zoom, AControlRestingAtZeroKeepsTheFocalAndZeroesTheWorldsFocal) {
  CZL_BehavZoom::SZL_Params record;
  record.m_sZoomControl.m_fMinValue = 0.0f;
  record.m_sZoomControl.m_fMaxValue = 60.0f;
  record.m_sZoomControl.m_fDefaultValue = 0.0f;
  CZL_BehavZoom zoom;
  zoom.SetParams(&record);
  SZL_CameraData c;
  c.m_fAfxFovOverride = 50.0f;
  zoom.Activate(c);
  zoom.Update(c);
  EXPECT_FLOAT_EQ(c.m_fFov, 1.0471976f);
  EXPECT_FLOAT_EQ(c.m_fAfxFovOverride, 0.0f);
  EXPECT_EQ(c.m_uInputUsage & 4u, 0u) << "no control bound";
  // At rest at 30 degrees the focal is 30 degrees and the world's focal halves from 60.
  record.m_sZoomControl.m_fDefaultValue = 30.0f;
  // The first update left 0 here, so 50 is set again; the expected 25 is 50 * 30 / 60. The
  // behaviour reads the changed record without a new SetParams or Activate.
  c.m_fAfxFovOverride = 50.0f;
  zoom.Update(c);
  EXPECT_NEAR(c.m_fFov, 30.0f * 0.017453292f, 1e-6f);
  EXPECT_NEAR(c.m_fAfxFovOverride, 25.0f, 1e-4f);
}

TEST(ReplayZoom, FullZoomAt20MetresFramesTheHalfSizeAndScalesTheNearPlane) {
  CZL_BehavReplayZoom::SZL_Params record;
  record.m_sZoomControl.m_fMinValue = 0.0f;
  record.m_sZoomControl.m_fMaxValue = 1.0f;
  record.m_sZoomControl.m_fDefaultValue = 1.0f;
  record.m_vTargetShift = {0.0f, 1.0f, 0.0f};
  CZL_BehavReplayZoom zoom;
  zoom.SetParams(&record);
  SZL_CameraData c;
  c.m_vPosition = {0.0f, 0.0f, -20.0f};
  c.m_vInterest = {0.0f, 0.0f, 0.0f};
  zoom.Activate(c);
  zoom.Update(c);
  // 0.0996687 is the arctangent of 0.1, the angle of 2 m seen from 20 m. In degrees that is about
  // 5.71, so the near plane expected below is 32.5 / 5.71, about 5.69.
  EXPECT_NEAR(c.m_fFov, 0.0997f, 1e-4f);
  EXPECT_NEAR(c.m_fNear, 0.5f * 65.0f / (0.0996687f * 57.295776f), 1e-3f);
  EXPECT_NEAR(c.m_vInterest.y, 1.0f, 1e-6f) << "the shift in the target's frame";
}

TEST(ReplayZoom, ABlendedFieldOfViewOfZeroOrLessLeavesNearPlaneAndFocal) {
  CZL_BehavReplayZoom::SZL_Params record;
  record.m_sZoomControl.m_fMinValue = 0.0f;
  record.m_sZoomControl.m_fMaxValue = 1.0f;
  record.m_sZoomControl.m_fDefaultValue = 1.0f;
  // At 20 m this gives the arctangent of -0.1. Both the view of 60 degrees and the near plane of
  // 0.7 must then survive the update.
  record.m_fTargetHalfSize = -2.0f;  // frames a negative angle
  CZL_BehavReplayZoom zoom;
  zoom.SetParams(&record);
  SZL_CameraData c;
  c.m_vPosition = {0.0f, 0.0f, -20.0f};
  c.m_fNear = 0.7f;
  zoom.Activate(c);
  zoom.Update(c);
  EXPECT_FLOAT_EQ(c.m_fFov, 1.0471976f);
  EXPECT_FLOAT_EQ(c.m_fNear, 0.7f);
}

TEST(ExtraFocal, TheRecordsDegreesOrTheDependencysValueGoToTheWorld) {
  CZL_BehavExtraFocal::SZL_Params record;
  record.m_fExtraDegFocal = 75.0f;
  CZL_BehavExtraFocal focal;
  focal.SetParams(&record);
  SZL_CameraData c;
  focal.Activate(c);
  focal.Update(c);
  EXPECT_FLOAT_EQ(c.m_fAfxFovOverride, 75.0f);
  // A negative value in the record hands over to the dependency, whose 0 has to replace the 75
  // left by the first update.
  record.m_fExtraDegFocal = -1.0f;
  focal.Update(c);
  EXPECT_FLOAT_EQ(c.m_fAfxFovOverride, 0.0f) << "a dependency without a variable reads 0";
}

// Both deltas are nonzero and the context has no target, so an unchanged height and field of view
// show that the deltas are held back, not that they were empty.
TEST(CameraModifier, WithoutAnyFoundVariableNothingMoves) {
  CZL_BehavCameraModifier::SZL_Params record;
  record.m_vPositionDelta = {0.0f, 2.0f, 0.0f};
  record.m_fFocalDelta = 10.0f;
  record.m_sDependency.m_sInputName = "Velocity";
  CZL_BehavCameraModifier modifier;
  modifier.SetParams(&record);
  SZL_CameraData c;
  c.m_vPosition = {1.0f, 2.0f, 3.0f};
  modifier.Activate(c);
  modifier.Update(c);
  EXPECT_FLOAT_EQ(c.m_vPosition.y, 2.0f);
  EXPECT_FLOAT_EQ(c.m_fFov, 1.0471976f);
}

}  // namespace zoomfocal_tests
