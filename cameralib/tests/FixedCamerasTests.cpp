// The fixed and freeze cameras on a camera context: the fixed view in the world and in the vehicle's
// space, and the freeze camera keeping the previous camera's view and carrying it with the vehicle.
#include <gtest/gtest.h>

#include <cmath>

#include "cameralib/CameraData.h"
#include "cameralib/cameras/Factories.h"
#include "cameralib/cameras/FixedCameras.h"

namespace fixed_cameras_tests {

using namespace cameralib;

// Runs a fixed and a freeze camera by hand through SetParams, Activate and Update on a bare
// SZL_CameraData, then reads the view back from the same context. The target matrix goes in
// through that context, and position, interest, up and field of view come out of it. Translation
// builds the target matrices, with the offset in the fourth row. The last test makes both cameras
// through the factory instead, from their records alone.
KIV::GMatrix Translation(float x, float y, float z) {
  KIV::GMatrix m = KIV::GMatrix::IDENTITY;
  m.m[3][0] = x, m.m[3][1] = y, m.m[3][2] = z;
  return m;
}

TEST(FixedCamera, TheDefaultViewLooksFrom111AtTheOriginAndALocalViewRidesWithTheVehicle) {
  for (bool local : {false, true}) {
    CZL_FixedCamera::SZL_Params record;
    record.m_bLocalToTarget = local;
    record.m_bCockpitVisible = true;
    CZL_FixedCamera camera;
    camera.SetParams(&record);
    SZL_CameraData c;
    c.m_TargetFrame.m_Matrix = Translation(10.0f, 0.0f, -4.0f);
    camera.Activate(c);
    camera.Update(c);
    // The local view is carried by the target's translation (10, 0, -4), so the eye goes from (1,
    // 1, 1) to (11, 1, -3). There is no y term because the target's height is 0.
    const float dx = local ? 10.0f : 0.0f, dz = local ? -4.0f : 0.0f;
    EXPECT_NEAR(c.m_vPosition.x, 1.0f + dx, 1e-5f) << local;
    EXPECT_NEAR(c.m_vPosition.y, 1.0f, 1e-5f) << local;
    EXPECT_NEAR(c.m_vPosition.z, 1.0f + dz, 1e-5f) << local;
    // The interest one metre along the view, towards the (moved) origin.
    const float k = 1.0f - 1.0f / std::sqrt(3.0f);
    // k is about 0.423: one unit from (1, 1, 1) towards the origin takes 1/sqrt(3) = 0.577 off
    // each axis.
    EXPECT_NEAR(c.m_vInterest.x, k + dx, 1e-5f) << local;
    EXPECT_NEAR(c.m_vInterest.y, k, 1e-5f) << local;
    EXPECT_NEAR(c.m_vInterest.z, k + dz, 1e-5f) << local;
    EXPECT_NEAR(c.m_fFov, 65.0f * 0.017453292f, 1e-5f);
    EXPECT_TRUE(c.m_TargetFrame.m_bShowTarget);
    EXPECT_TRUE(c.m_TargetFrame.m_bShowCockpit);
    EXPECT_FALSE(c.m_TargetFrame.m_bShowHelmet);
  }
}

TEST(FreezeCamera, TheFirstFrameLeavesTheViewThenItRidesWithTheVehicle) {
  for (bool centre : {false, true}) {
    CZL_FreezeCamera::SZL_Params record;
    record.m_bFrameTargetCenter = centre;
    CZL_FreezeCamera camera;
    camera.SetParams(&record);
    SZL_CameraData c;
    // The previous camera's view.
    c.m_TargetFrame.m_Matrix = Translation(5.0f, 0.0f, 0.0f);
    c.m_vPosition = {0.0f, 3.0f, -4.0f};
    c.m_vInterest = {5.0f, 1.0f, 1.0f};
    c.m_vUp = {0.0f, 0.0f, 1.0f};
    c.m_fFov = 0.7f;
    camera.Activate(c);
    camera.Update(c);
    EXPECT_FLOAT_EQ(c.m_vPosition.x, 0.0f) << centre << ": the activation frame writes nothing";
    EXPECT_FLOAT_EQ(c.m_vInterest.z, 1.0f) << centre;
    // The vehicle moves 2 m on: the kept view goes with it.
    c.m_TargetFrame.m_Matrix = Translation(7.0f, 0.0f, 0.0f);
    // Position, up and focal are overwritten so that the checks below pass only if the camera
    // writes back its own kept copies.
    c.m_vPosition = {};
    c.m_vUp = {0.0f, 1.0f, 0.0f};
    c.m_fFov = 1.2f;
    camera.Update(c);
    EXPECT_FLOAT_EQ(c.m_vPosition.x, 2.0f) << centre;
    EXPECT_FLOAT_EQ(c.m_vPosition.y, 3.0f) << centre;
    EXPECT_FLOAT_EQ(c.m_vPosition.z, -4.0f) << centre;
    EXPECT_FLOAT_EQ(c.m_vInterest.x, 7.0f) << centre;
    // With centring on, the interest takes the target's z of 0 in place of the kept 1. x cannot
    // tell the two apart: 5 + 2 and the target's own x are both 7.
    EXPECT_FLOAT_EQ(c.m_vInterest.z, centre ? 0.0f : 1.0f) << centre;
    EXPECT_FLOAT_EQ(c.m_vUp.z, 1.0f) << centre << ": the kept up";
    EXPECT_FLOAT_EQ(c.m_fFov, 0.7f) << centre << ": the kept focal";
  }
}

TEST(FixedCameras, TheCameraFactoryMakesBothFromTheirRecords) {
  CZL_FixedCamera::SZL_Params fixed;
  CZL_FreezeCamera::SZL_Params freeze;
  for (CZL_Camera::SZL_Params* record : {static_cast<CZL_Camera::SZL_Params*>(&fixed), static_cast<CZL_Camera::SZL_Params*>(&freeze)}) {
    CZL_Camera* made = CZL_CameraFactory::Instance()->Create(record);
    ASSERT_NE(made, nullptr);
    // The camera points at the caller's record itself, so the record has to stay alive until
    // Destroy.
    EXPECT_EQ(made->GetParams(), record);
    CZL_CameraFactory::Instance()->Destroy(made);
  }
}

}  // namespace fixed_cameras_tests
