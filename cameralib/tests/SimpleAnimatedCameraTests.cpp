// The scripted-scene camera: the view along its attached object, through the object's parent, and
// the focal in degrees whatever the record's name says.
#include <gtest/gtest.h>

#include "cameralib/CameraData.h"
#include "cameralib/cameras/Factories.h"
#include "cameralib/cameras/SimpleAnimatedCamera.h"
#include "kiv/render/RenderObjects.h"

namespace simple_animated_camera_tests {

using namespace cameralib;

TEST(SimpleAnimatedCamera, ItLooksAlongItsObjectAndSetsTheFocalInDegrees) {
  CZL_SimpleAnimatedCamera::SZL_Params record;
  record.m_bShowCockpit = true;
  CZL_SimpleAnimatedCamera camera;
  camera.SetParams(&record);
  SZL_CameraData c;
  c.m_vPosition = {7.0f, 7.0f, 7.0f};
  camera.Activate(c);
  camera.Update(c);
  EXPECT_FLOAT_EQ(c.m_vPosition.x, 7.0f) << "no object: the view stays";
  EXPECT_FLOAT_EQ(c.m_fFov, 0.7853982f);
  EXPECT_TRUE(c.m_TargetFrame.m_bShowCockpit);
  EXPECT_FALSE(c.m_TargetFrame.m_bShowHelmet);

  // A node turned to look along +x, 2 m up, under a parent 10 m along z.
  auto* parent = KIV::NewObject<KIV::CObject3d>("Rig");
  auto* node = KIV::NewObject<KIV::CObject3d>("Lens");
  const float parentMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 10, 1};
  const float nodeMatrix[16] = {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 2, 0, 1};
  parent->SetLocalMatrix(parentMatrix);
  node->SetLocalMatrix(nodeMatrix);
  ASSERT_TRUE(parent->AddChild(node));
  node->Release();  // the parent holds it
  camera.SetObject(node);
  camera.Update(c);
  EXPECT_FLOAT_EQ(c.m_vPosition.y, 2.0f);
  EXPECT_FLOAT_EQ(c.m_vPosition.z, 10.0f);
  EXPECT_FLOAT_EQ(c.m_vInterest.x, 1.0f);
  EXPECT_FLOAT_EQ(c.m_vInterest.z, 10.0f);
  EXPECT_FLOAT_EQ(c.m_vUp.y, 1.0f);
  camera.SetObject(nullptr);
  parent->Release();
}

TEST(SimpleAnimatedCamera, TheCameraFactoryMakesItFromItsRecord) {
  CZL_SimpleAnimatedCamera::SZL_Params record;
  CZL_Camera* made = CZL_CameraFactory::Instance()->Create(&record);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetParams(), &record);
  CZL_CameraFactory::Instance()->Destroy(made);
}

}  // namespace simple_animated_camera_tests
