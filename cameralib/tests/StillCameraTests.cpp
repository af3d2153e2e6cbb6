// The still camera: the held view from its record or from the camera before, in the vehicle's space,
// written once in incremental mode, and put back next to the vehicle by a reset toggle held down.
#include <gtest/gtest.h>

#include <cstring>

#include "cameralib/BaseTarget.h"
#include "cameralib/CameraData.h"
#include "cameralib/CameraMng.h"
#include "cameralib/cameras/Factories.h"
#include "cameralib/cameras/StillCamera.h"
#include "kiv/input/InputManager.h"
#include "kiv/input/InputTypes.h"
#include "kiv/meta/TypeHandlers.h"

namespace still_camera_tests {

using namespace cameralib;
using V3 = KIV::GVector3;

// Positions sit in the fourth row of the matrix, with the rotation left as identity.
KIV::GMatrix At(float x, float y, float z) {
  KIV::GMatrix m = KIV::GMatrix::IDENTITY;
  m.m[3][0] = x, m.m[3][1] = y, m.m[3][2] = z;
  return m;
}

class MovingTarget : public CZL_BaseTarget {
 public:
  const KIV::GMatrix& GetMatrix(int) const override { return m_Matrix; }
  // Velocity and matrix are independent: setting a velocity does not move the target, so a test
  // can show which of the two the camera uses.
  V3 GetVelocity() const override { return m_vVelocity; }
  KIV::GMatrix m_Matrix = KIV::GMatrix::IDENTITY;
  V3 m_vVelocity;
};

// The map is loaded under the name "StillTest", and a record must give that name and CAM_RESET for
// its toggle to find this binding.
constexpr char kMap[] = "device pad0\naction CAM_RESET PAD_RIGHT_THUMB\n";
constexpr float kStep = 1.0f / 60.0f;

class StillCameraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    input.RegisterDeviceKind(4);
    ASSERT_TRUE(input.ConnectPad(0));
    ASSERT_GT(input.LoadActionMapText("StillTest", kMap, std::strlen(kMap), "test map"), 0);
    // The context belongs to the manager, a member of the fixture, so the pointer stays valid for
    // the whole test, and each test starts with a fresh one.
    c = &manager.GetCameraData();
    c->SetInputManager(&input);
    c->m_fTimeStep = kStep;
    c->m_fRealTimeStep = kStep;
    c->m_pTarget = &target;
  }
  // Sets the button's state and runs one input frame, so it must be called before the camera's
  // update for the camera to see the new state.
  void Hold(int value) {
    const KIV::SInputData* data = KIV::FindInputDataByName("PAD_RIGHT_THUMB", KIV::kInputDeviceTypePad);
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(input.SetInputState(0, data->m_iCode, value));
    input.Update(kStep);
  }

  KIV::CInputManager input;
  CZL_CameraMng manager{"StillTest", 0, nullptr};
  SZL_CameraData* c = nullptr;
  MovingTarget target;
};

TEST_F(StillCameraTest, TheRecordViewInTheWorldAndInTheVehiclesSpace) {
  for (bool local : {false, true}) {
    CZL_StillCamera::SZL_Params record;
    record.m_vPosition = {0.0f, 2.0f, -5.0f};
    record.m_vAt = {0.0f, 1.0f, 0.0f};
    record.m_bLocalToVehicle = local;
    record.m_bCockpitVisible = true;
    // With an unrotated vehicle the local view is just shifted: the eye's z of -5 becomes 15 and
    // the look-at z of 0 becomes 20.
    target.m_Matrix = At(10.0f, 0.0f, 20.0f);
    CZL_StillCamera camera;
    camera.SetParams(&record);
    camera.Activate(*c);
    camera.Update(*c);
    EXPECT_FLOAT_EQ(c->m_vPosition.x, local ? 10.0f : 0.0f) << local;
    EXPECT_FLOAT_EQ(c->m_vPosition.z, local ? 15.0f : -5.0f) << local;
    EXPECT_FLOAT_EQ(c->m_vInterest.z, local ? 20.0f : 0.0f) << local;
    // The record sets no field of view, so this is its default: 65 degrees in radians.
    EXPECT_FLOAT_EQ(c->m_fFov, 1.134464f);
    EXPECT_TRUE(c->m_TargetFrame.m_bShowCockpit);
    EXPECT_FLOAT_EQ(c->m_fAfxFovOverride, -1.0f);
  }
}

TEST_F(StillCameraTest, APreservingCameraKeepsThePreviousViewAndIncrementalModeWritesItOnce) {
  CZL_StillCamera::SZL_Params record;
  record.m_bPreserveState = true;
  record.m_bPreserveStateIgnoreUp = true;
  record.m_bIncrementalMode = true;
  c->m_vPosition = {3.0f, 4.0f, 5.0f};
  c->m_vInterest = {0.0f, 1.0f, 0.0f};
  c->m_vUp = {0.0f, 0.0f, 1.0f};
  c->m_fFov = 0.5f;
  CZL_StillCamera camera;
  camera.SetParams(&record);
  camera.Activate(*c);
  // The view was captured on activation. Clearing the position here proves that the update writes
  // the held view back, rather than leaving the context as it was.
  c->m_vPosition = {};
  camera.Update(*c);
  EXPECT_FLOAT_EQ(c->m_vPosition.x, 3.0f);
  EXPECT_FLOAT_EQ(c->m_vUp.y, 1.0f) << "the previous up is ignored";
  EXPECT_FLOAT_EQ(c->m_fFov, 0.5f);
  // A behaviour moves the view: the camera leaves it.
  c->m_vPosition = {7.0f, 7.0f, 7.0f};
  // In incremental mode the first update has already written the view. A second write would pull x
  // back to 3 and undo what behaviours added.
  camera.Update(*c);
  EXPECT_FLOAT_EQ(c->m_vPosition.x, 7.0f);
}

TEST_F(StillCameraTest, FollowingTheTargetCarriesTheViewByItsVelocity) {
  CZL_StillCamera::SZL_Params record;
  record.m_bFollowTarget = true;
  target.m_vVelocity = {6.0f, 0.0f, 0.0f};
  CZL_StillCamera camera;
  camera.SetParams(&record);
  camera.Activate(*c);
  camera.Update(*c);
  // One frame at 6 m/s adds 0.1 m to both points, so the eye goes from its default x of 1 to 1.1
  // and the interest from 0 to 0.1.
  EXPECT_FLOAT_EQ(c->m_vPosition.x, 1.0f + 6.0f * kStep);
  EXPECT_FLOAT_EQ(c->m_vInterest.x, 6.0f * kStep);
}

TEST_F(StillCameraTest, AHeldResetTogglePutsTheEyeNextToTheVehicleOnce) {
  CZL_StillCamera::SZL_Params record;
  record.m_bPreserveState = true;  // so the reset view is what the camera then holds
  record.m_sResetPosConfig.m_szActionMap = KIV::Metadata::AllocateText("StillTest");
  record.m_sResetPosConfig.m_szCommandName = KIV::Metadata::AllocateText("CAM_RESET");
  c->m_vPosition = {50.0f, 50.0f, 50.0f};
  target.m_Matrix = At(10.0f, 0.0f, 0.0f);
  CZL_StillCamera camera;
  camera.SetParams(&record);
  camera.Activate(*c);
  // A frame with the button released comes first, showing that the preserved view stays until the
  // toggle is held.
  Hold(0);
  camera.Update(*c);
  EXPECT_FLOAT_EQ(c->m_vPosition.x, 50.0f);
  Hold(128);
  camera.Update(*c);
  // The eye lands 4 m beside and 4 m above the vehicle at x = 10, looking at the vehicle.
  EXPECT_FLOAT_EQ(c->m_vPosition.x, 14.0f);
  EXPECT_FLOAT_EQ(c->m_vPosition.y, 4.0f);
  EXPECT_FLOAT_EQ(c->m_vInterest.x, 10.0f);
  // Still held while the vehicle moves on: no second reset, the held view stays.
  target.m_Matrix = At(30.0f, 0.0f, 0.0f);
  // A repeated reset would put the eye at 34 and the interest at 30, next to the moved vehicle.
  // The toggle fires once per hold, however many frames it lasts.
  for (int i = 0; i < 10; ++i) {
    Hold(128);
    camera.Update(*c);
  }
  EXPECT_FLOAT_EQ(c->m_vPosition.x, 14.0f);
  EXPECT_FLOAT_EQ(c->m_vInterest.x, 10.0f);
}

TEST(StillCamera, TheCameraFactoryMakesItFromItsRecord) {
  CZL_StillCamera::SZL_Params record;
  CZL_Camera* made = CZL_CameraFactory::Instance()->Create(&record);
  ASSERT_NE(made, nullptr);
  // The camera refers to the caller's record and not to a copy, so the record has to outlive it.
  EXPECT_EQ(made->GetParams(), &record);
  // A camera made by the factory is given back to it, not deleted directly.
  CZL_CameraFactory::Instance()->Destroy(made);
}

}  // namespace still_camera_tests
