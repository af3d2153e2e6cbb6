// The camera context of a frame: moves, roll, quick-watch arbitration, the frame reset and the frame
// record read from the world's view.
#include <gtest/gtest.h>

#include <cmath>

#include "cameralib/BaseTarget.h"
#include "cameralib/CameraData.h"
#include "cameralib/TargetProvider.h"
#include "kiv/meta/Class.h"
#include "kiv/render/Camera.h"
#include "kiv/render/World.h"

namespace cameradata_tests {

using cameralib::SZL_CameraData;

// The tolerance is absolute, 1e-6 per component, so results of sines and square roots pass: the
// cosine of 1.5707963f is about 1e-7, not 0. The label tells apart the several checks of one test.
void ExpectVector(const KIV::GVector3& v, float x, float y, float z, const char* what) {
  EXPECT_NEAR(v.x, x, 1e-6f) << what;
  EXPECT_NEAR(v.y, y, 1e-6f) << what;
  EXPECT_NEAR(v.z, z, 1e-6f) << what;
}

TEST(CameraData, TwoMovesInOneFrameAddUpAndTheViewDirectionIsKept) {
  SZL_CameraData data;
  data.m_vPosition = {0, 2, 0};
  data.m_vInterest = {0, 2, 10};
  // Each move is measured from the position the previous one left: (1, 0, 0), then (0, 3, -2),
  // together (1, 3, -2). The interest takes the same steps, from (0, 2, 10) to (1, 5, 8), so the
  // eye still looks 10 along +Z.
  data.SetPosition({1, 2, 0});
  data.SetPosition({1, 5, -2});
  ExpectVector(data.m_vFrameDisplacement, 1, 3, -2, "displacement");
  ExpectVector(data.m_vInterest, 1, 5, 8, "interest");
  // The sum has to be handed to the previous-frame field before it is cleared, or the last frame's
  // motion would be lost.
  data.BeginFrame();
  ExpectVector(data.m_vPreviousFrameDisplacement, 1, 3, -2, "last frame's");
  ExpectVector(data.m_vFrameDisplacement, 0, 0, 0, "a new frame");
}

TEST(CameraData, RollTurnsTheUpVectorAboutTheViewAndLookingAlongTheAxisLeavesIt) {
  SZL_CameraData data;
  data.m_vPosition = {0, 0, 0};
  data.m_vInterest = {0, 0, 5};
  data.SetRoll(0.0f);
  ExpectVector(data.m_vUp, 0, 1, 0, "no roll");
  data.SetRoll(1.5707963f);
  ExpectVector(data.m_vUp, 1, 0, 0, "a quarter turn looking along +Z");
  // The axis is the up direction at zero roll. X is already perpendicular to the view along +Z, so
  // it comes back unchanged.
  data.SetUpFromAxisRoll({1, 0, 0}, 0.0f);
  ExpectVector(data.m_vUp, 1, 0, 0, "about another axis");

  data.m_vInterest = {0, 7, 0};  // looking straight up the axis: no side direction
  // A view parallel to the axis gives a zero cross product, which cannot be normalised. Up is
  // preset to a value other than the Y axis, so the check can tell a kept vector from a recomputed
  // one.
  data.m_vUp = {0, 0, 1};
  data.SetRoll(0.3f);
  ExpectVector(data.m_vUp, 0, 0, 1, "kept, never NaN");
}

TEST(CameraData, TheStrongerQuickWatchWinsAndGetsItsValueTheNextFrame) {
  SZL_CameraData data;
  // These made-up addresses only serve as identities. The arbitration may store and compare them
  // but must not dereference them.
  const auto* first = reinterpret_cast<const cameralib::CZL_Behaviour*>(0x10);
  const auto* second = reinterpret_cast<const cameralib::CZL_Behaviour*>(0x20);
  float a = 0.3f, b = -0.8f;
  // Nobody won an earlier frame, so both offers are refused and their values zeroed through the
  // reference. Strength goes by magnitude: -0.8 beats 0.3.
  EXPECT_FALSE(data.OfferQuickWatch(first, a));
  EXPECT_FALSE(data.OfferQuickWatch(second, b));
  EXPECT_EQ(a, 0.0f);
  EXPECT_EQ(b, 0.0f);
  EXPECT_EQ(data.m_pQuickWatchCandidate, second);
  data.BeginFrame();
  // The refused offers overwrote both variables, so they are filled again before the second round.
  a = 0.3f;
  b = -0.8f;
  EXPECT_FALSE(data.OfferQuickWatch(first, a));
  EXPECT_TRUE(data.OfferQuickWatch(second, b));
  EXPECT_EQ(a, 0.0f);
  EXPECT_EQ(b, -0.8f) << "unchanged";
}

TEST(CameraData, TheFrameResetPutsBackWhatOnlyLastsAFrame) {
  SZL_CameraData data;
  // Values that differ from the defaults, so that each check below shows a real reset or
  // hand-over.
  data.m_fNear = 0.2f;
  data.m_fFar = 4000.0f;
  data.m_fAfxFovOverride = 45.0f;
  data.m_bAttached = true;
  data.m_fZoomFactor = 2.5f;
  data.m_uCutCounter = 3;
  cameralib::CZL_TargetProvider provider;
  data.m_pTargetProvider = &provider;
  data.BeginFrame();
  EXPECT_EQ(data.m_fPreviousNear, 0.2f);
  EXPECT_EQ(data.m_fPreviousFar, 4000.0f);
  EXPECT_EQ(data.m_fNear, 1.0f);
  EXPECT_EQ(data.m_fFar, 1000.0f);
  EXPECT_EQ(data.m_fPreviousAfxFovOverride, 45.0f);
  EXPECT_EQ(data.m_fAfxFovOverride, -1.0f);
  EXPECT_FALSE(data.m_bAttached);
  EXPECT_EQ(data.m_fZoomFactor, 1.0f);
  EXPECT_EQ(data.m_uCutCounter, 0);
  // The provider lasts one frame only, so a camera that aims through one has to set it again in
  // every update, before asking for the target matrix.
  EXPECT_EQ(data.m_pTargetProvider, nullptr);
}

// A target standing somewhere, for the aim of cameras without a provider.
struct StandingTarget : cameralib::CZL_BaseTarget {
  // The member initialiser has already made the frame an identity when this body runs. Row 3 holds
  // the translation, and x = 4 differs from both the identity's 0 and the provider's 9.
  StandingTarget() { frame.m[3][0] = 4.0f; }
  const KIV::GMatrix& GetMatrix(int) const override { return frame; }
  KIV::GMatrix frame = KIV::GMatrix::IDENTITY;
};

TEST(CameraData, CamerasAimAtTheProvidersMatrixElseAtTheTargetsFrame) {
  SZL_CameraData data;
  KIV::GMatrix aim;
  cameralib::GetCameraTargetMatrix(data, aim);
  EXPECT_EQ(aim.m[3][0], 0.0f) << "nothing to follow";
  StandingTarget target;
  data.m_pTarget = &target;
  cameralib::GetCameraTargetMatrix(data, aim);
  EXPECT_EQ(aim.m[3][0], 4.0f);
  struct AimingProvider : cameralib::CZL_TargetProvider {
    AimingProvider() { m_Matrix.m[3][0] = 9.0f; }
  } provider;
  // The target is still set here, so the 9 below proves that the provider takes precedence and is
  // not merely a fallback.
  data.m_pTargetProvider = &provider;
  cameralib::GetCameraTargetMatrix(data, aim);
  EXPECT_EQ(aim.m[3][0], 9.0f);
}

TEST(CameraFrame, TheFrameRecordReadsTheWorldsViewOrFallsBackTo16By9) {
  KIV::CWorld world;
  // No view data has been set for index 0 yet, so the record has to do without a camera and an
  // input manager. With a single time step given, real and game time share it.
  const cameralib::SZL_CameraFrame bare(&world, 0, 1.0f / 60.0f);
  EXPECT_FLOAT_EQ(bare.m_fAspectRatio, 1.7777778f);
  EXPECT_EQ(bare.m_pInputManager, nullptr);
  EXPECT_EQ(bare.m_pEngineCamera, nullptr);
  EXPECT_EQ(bare.m_fRealTimeStep, bare.m_fGameTimeStep);
  EXPECT_EQ(bare.m_pWorld, &world);

  KIV::CCamera camera(0x1234u);
  KIV::CWorld::ViewData view;
  view.camera = &camera;
  view.nearPlane = 0.5f;
  view.farPlane = 3000.0f;
  view.aspectRatio = 1.25f;
  // The pointer is only compared, never used as an input manager.
  view.inputManager = reinterpret_cast<KIV::CInputManager*>(&world);  // any address stands for one
  world.SetViewData(1, view);
  const cameralib::SZL_CameraFrame frame(&world, 1, 0.02f, 0.01f, true);
  EXPECT_EQ(frame.m_pEngineCamera, &camera);
  EXPECT_EQ(frame.m_fNear, 0.5f);
  EXPECT_EQ(frame.m_fFar, 3000.0f);
  EXPECT_EQ(frame.m_fAspectRatio, 1.25f);
  EXPECT_EQ(frame.m_pInputManager, view.inputManager);
  EXPECT_EQ(frame.m_fRealTimeStep, 0.02f);
  EXPECT_EQ(frame.m_fGameTimeStep, 0.01f);
  EXPECT_TRUE(frame.m_bFrameFlag);
  EXPECT_EQ(cameralib::SZL_CameraFrame(&world, 0, 0.0f).m_fAspectRatio, 1.7777778f) << "view 0 still has none";
  // A null world is accepted too and gives a record without a camera.
  EXPECT_EQ(cameralib::SZL_CameraFrame(nullptr, 0, 0.0f).m_pEngineCamera, nullptr);

  const cameralib::SZL_CameraPathKey key({1, 2, 3}, {4, 5, 6}, 7.5f);
  EXPECT_EQ(key.m_vInterest.y, 5.0f);
  EXPECT_EQ(key.m_fTime, 7.5f);
}

TEST(CameraData, TheReflectedValuesAreTheTransformationTheHelmetMatrixAndTheMode) {
  const KIV::Metadata::Class* cls = SZL_CameraData::GetMetadata();
  EXPECT_STREQ(cls->GetName(), "CameraData");
  // ASSERT rather than EXPECT, because the next line dereferences the property and a failure must
  // end the test first.
  ASSERT_NE(cls->GetProperty("Transformation"), nullptr);
  EXPECT_EQ(cls->GetProperty("Transformation")->GetXmlType(), 22);
  ASSERT_NE(cls->GetProperty("HelmetMatrix"), nullptr);
  ASSERT_NE(cls->GetProperty("CurrentCameraMode"), nullptr);
  SZL_CameraData data;
  data.m_iCurrentCameraMode = 5;
  // The accessor yields the address of the field inside the object passed in, so reading 5 back
  // shows that the property is bound to the mode field.
  EXPECT_EQ(*static_cast<const int*>(cls->GetProperty("CurrentCameraMode")->GetAccessor()->GetPointer(&data, 0)), 5);
}

}  // namespace cameradata_tests
