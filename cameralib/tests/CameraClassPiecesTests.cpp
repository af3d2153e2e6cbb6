// The pieces of the game cameras that the camera library computes: parameter records by bike model,
// the chase camera's angles, the spline TV camera's placement beside the track, the orbit camera's
// turn and distance, the pan camera's finish event, the transition key and the menu view.
#include <gtest/gtest.h>

#include <cmath>

#include "cameralib/CameraData.h"
#include "cameralib/CameraView.h"
#include "cameralib/GameCamera.h"
#include "cameralib/cameras/GameCameraPieces.h"
#include "cameralib/cameras/OrbitCamera.h"
#include "cameralib/cameras/PanCamera.h"
#include "cameralib/cameras/SmoothTransition.h"
#include "cameralib/tests/ProbeCameras.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/events/EventRegistry.h"
#include "physics/splines/SampledSpline.h"

namespace camera_class_pieces_tests {

using namespace cameralib;

// A record of the camera's class for one bike model, owned by the camera's record.
template <class Camera>
typename Camera::SZL_Params* AddModel(typename Camera::SZL_Params& owner, const char* model) {
  // The record must come from MemNew and must not be freed by the test, because the owner destroys
  // its entries' records along with itself. The returned pointer is borrowed and ends with the
  // owner.
  auto* record = MemNew<typename Camera::SZL_Params>();
  CZL_GameCamera::SZL_ModelParams entry;
  entry.m_piModelNameHash = CObjectId(model);
  entry.m_psParams = record;
  owner.m_psModelParams.PushBack(entry);
  return record;
}

// The lookup falls back to the camera's own record whenever it finds nothing usable, so a caller
// gets null only from a camera that has no record at all.
TEST(GameCameraModels, TheFollowedModelsRecordElseTheCamerasOwn) {
  auto* own = MemNew<CZL_GameCamera::SZL_Params>();
  CZL_GameCamera camera;
  camera.SetParams(own);
  EXPECT_EQ(camera.FindModelParams(CObjectId("MX250")), own) << "no entries";
  auto* mx250 = AddModel<CZL_GameCamera>(*own, "MX250");
  auto* mx450 = AddModel<CZL_GameCamera>(*own, "MX450");
  // This entry names a model but leaves its record pointer null, to show that a matching name
  // alone is not enough.
  CZL_GameCamera::SZL_ModelParams empty;
  empty.m_piModelNameHash = CObjectId("MX125");
  own->m_psModelParams.PushBack(empty);
  EXPECT_EQ(camera.FindModelParams(CObjectId("MX450")), mx450);
  EXPECT_EQ(camera.FindModelParams(CObjectId("MX250")), mx250);
  EXPECT_EQ(camera.FindModelParams(CObjectId("QUAD")), own) << "an unknown model";
  EXPECT_EQ(camera.FindModelParams(CObjectId("MX125")), own) << "an entry without a record";
  CZL_GameCamera bare;
  EXPECT_EQ(bare.FindModelParams(CObjectId("MX250")), nullptr);
  // The camera still points to this record, so it goes after the last lookup.
  MemDelete(own);  // destroys the entries' records
}

TEST(ChaseCameraAngles, HeadingFromTheCourseOrTheBikePitchFromItsNoseAndLookingBack) {
  auto* own = MemNew<CZL_Plx2001Camera::SZL_Params>();
  CZL_Plx2001Camera camera;
  camera.SetParams(own);
  // The quad's record changes three things at once: pitch factor, looking back and the part whose
  // frame is read. It stays without effect until the context names the model.
  auto* quad = AddModel<CZL_Plx2001Camera>(*own, "QUAD");
  quad->m_fAngleXFactor = 0.5f;
  quad->m_bDisableLoockingBack = true;
  quad->m_iTargetPartIndex = 4;

  probe::ScriptedTarget target;
  // The bike's nose points along +x and 30 degrees down.
  const float down = 0.5235988f;
  // The forward row is (0.866, -0.5, 0): its heading is a quarter turn from +z, 1.5708, and its
  // pitch 30 degrees down, counted as positive.
  target.m_Frame.m[2][0] = std::cos(down);
  target.m_Frame.m[2][1] = -std::sin(down);
  target.m_Frame.m[2][2] = 0.0f;
  SZL_CameraData context;
  context.m_pTarget = &target;
  context.m_TargetFrame.m_fSpeed = 3.0f;
  // The course points along -z, a heading of 3.1416, well apart from the nose's 1.5708, so the yaw
  // tells which of the two was used.
  context.m_TargetFrame.m_vVelocity = {0.0f, 0.0f, -3.0f};
  camera.ResetAngles(context);
  EXPECT_NEAR(camera.GetYaw(), 1.5707964f, 1e-5f) << "slow: the nose's heading";
  EXPECT_NEAR(camera.GetPitch(), down, 1e-5f);
  EXPECT_FALSE(camera.IsLookingBack());

  // Just the speed is raised and the velocity vector stays as it was: the speed field picks the
  // source, the vector gives the direction. The limit lies somewhere between 3 and 12.
  context.m_TargetFrame.m_fSpeed = 12.0f;
  context.m_bLookBack = true;
  camera.ResetAngles(context);
  // Looking back does not add a half turn to the yaw; it shows in the pitch's sign and in
  // IsLookingBack.
  EXPECT_NEAR(camera.GetYaw(), 3.1415927f, 1e-5f) << "fast: the course's heading";
  EXPECT_NEAR(camera.GetPitch(), -down, 1e-5f) << "looking back turns the pitch over";
  EXPECT_TRUE(camera.IsLookingBack());

  // The quad's record: half the pitch, of its part 4 (level here), never looking back.
  context.m_TargetFrame.m_ModelHash = CObjectId("QUAD");
  target.m_Air.m[2][1] = -0.5f;
  target.m_Air.m[2][2] = std::sqrt(0.75f);
  camera.ResetAngles(context);
  // The context still asks for looking back; the quad's record overrules it, so the pitch also
  // keeps its positive sign: 0.5236 * 0.5 = 0.2618.
  EXPECT_FALSE(camera.IsLookingBack());
  EXPECT_NEAR(camera.GetPitch(), 0.5235988f * 0.5f, 1e-5f);
  MemDelete(own);
}

// A straight open track along +z, one sample a metre, its side vector +x.
void BuildStraightTrack(CZL_SampledSpline& spline, int metres) {
  // Both ends get a sample, so 400 metres need 401. A failing ASSERT leaves this helper but not
  // the test that called it.
  ASSERT_TRUE(spline.Allocate(metres + 1));
  spline.Setup("Straight", float(metres), false);
  for (int i = 0; i <= metres; ++i) {
    spline.Sample[i].Point = {0.0f, 1.0f, float(i)};
    spline.Sample[i].Side = {1.0f, 0.0f, 0.0f};
    // The remaining distance falls from the full length at the first sample to 0 at the last:
    // sample 150 of a 400 m track has 250 m to go.
    spline.Sample[i].EndDistance = float(metres - i);
  }
}

TEST(SplineTvCameraPlacement, AheadOfTheBikeRaisedAndToOneSideOfTheTrack) {
  CZL_SampledSpline longTrack;
  BuildStraightTrack(longTrack, 400);
  auto* own = MemNew<CZL_SplineTVCamera::SZL_Params>();
  // With the drawn side switched off the camera stands on the side vector's positive side, which
  // makes the x below predictable.
  own->m_bRandomSidePosition = false;
  CZL_SplineTVCamera camera;
  camera.SetParams(own);
  SZL_CameraData context;
  // The bike is at 100 m. The camera goes to 100 + 50 = 150 m, at height 1 + 4 = 5 m, since the
  // track itself lies at y = 1.
  ASSERT_TRUE(camera.Place(context, 100.0f, &longTrack));
  EXPECT_FLOAT_EQ(camera.GetPosition().z, 150.0f) << "50 m ahead";
  EXPECT_FLOAT_EQ(camera.GetPosition().y, 5.0f) << "4 m above the track";
  EXPECT_FLOAT_EQ(camera.GetPosition().x, 5.0f) << "5 m to the left";
  // The change distance is 10 m short of the camera's place (150 - 10), and the start distance 4 m
  // behind the bike (100 - 4).
  EXPECT_FLOAT_EQ(camera.GetChangeDistance(), 140.0f);
  EXPECT_FLOAT_EQ(camera.GetStartDistance(), 96.0f);

  CZL_SampledSpline shortTrack;
  BuildStraightTrack(shortTrack, 150);
  // At 150 m this track is under the 200 m limit, so the lead shrinks from 50 m to 10 m: 20 + 10 =
  // 30.
  ASSERT_TRUE(camera.Place(context, 20.0f, &shortTrack));
  // The sample search of the track picks the sample nearest to the placement, a metre apart here.
  EXPECT_NEAR(camera.GetPosition().z, 30.0f, 1.0f) << "10 m ahead on a track shorter than 200 m";

  // Drawn sides: both come up, each placed on its own border.
  own->m_bRandomSidePosition = true;
  // The generator is shared by the class, so a fixed seed makes the 40 draws below the same on
  // each run, whatever was drawn before.
  CZL_SplineTVCamera::ResetSideGenerator(7);
  bool seen[2] = {false, false};
  for (int i = 0; i < 40; ++i) {
    ASSERT_TRUE(camera.Place(context, 100.0f, &longTrack));
    seen[camera.IsOnOtherSide() ? 1 : 0] = true;
    // The track runs along x = 0, so the sign of x alone tells the border and has to agree with
    // the flag.
    EXPECT_FLOAT_EQ(camera.GetPosition().x, camera.IsOnOtherSide() ? -5.0f : 5.0f);
  }
  EXPECT_TRUE(seen[0] && seen[1]);
  CZL_SplineTVCamera::ResetSideGenerator(7);
  camera.Place(context, 100.0f, &longTrack);
  const bool first = camera.IsOnOtherSide();
  // Seeding again restarts the sequence; without it the second Place would take the next draw,
  // which may fall on either side.
  CZL_SplineTVCamera::ResetSideGenerator(7);
  camera.Place(context, 100.0f, &longTrack);
  EXPECT_EQ(camera.IsOnOtherSide(), first) << "the same seed, the same side";

  // The position is copied before the refused calls: a missing track and a non-number distance
  // must both return false and leave the last placement as it was.
  const KIV::GVector3 before = camera.GetPosition();
  EXPECT_FALSE(camera.Place(context, 100.0f, nullptr));
  EXPECT_FALSE(camera.Place(context, std::nanf(""), &longTrack));
  EXPECT_EQ(camera.GetPosition().z, before.z) << "nothing moved";
  MemDelete(own);
}

TEST(OrbitCameraTurn, TheEyeTurnsStaysInItsHeightsAndTakesTheFilteredDistance) {
  auto* own = MemNew<CZL_OrbitCamera::SZL_Params>();
  own->m_bScreenSpaceRotation = false;
  // The eye starts 4 m behind the bike, deliberately not at the record's 5 m, so that the rescale
  // in UpdateOrbit shows.
  own->m_DefaultLocalPos = {0.0f, 0.0f, -4.0f};
  CZL_OrbitCamera camera;
  camera.SetParams(own);
  EXPECT_EQ(camera.GetMode(), 8);
  SZL_CameraData context;
  // The distance filter works on real time, so without a time step here it would have nothing to
  // advance by.
  context.m_fRealTimeStep = 1.0f / 60.0f;
  camera.Activate(context);
  // The height limits are the record's angles taken at the 5 m distance: sin(-10 degrees) * 5 =
  // -0.87 and sin(40 degrees) * 5 = 3.21.
  EXPECT_NEAR(camera.GetLowestHeight(), std::sin(-0.17453292f) * 5.0f, 1e-5f);
  EXPECT_NEAR(camera.GetHighestHeight(), std::sin(0.6981317f) * 5.0f, 1e-5f);
  const KIV::GMatrix& frame = CZL_OrbitCamera::GetTargetFrame(context);
  camera.UpdateOrbit(context, frame);
  EXPECT_NEAR(camera.GetEyePoint().Length(), 5.0f, 1e-4f) << "scaled to the record's distance";

  // Pushed far up, the eye stops at the highest height before the rescale.
  camera.SetEyePoint({0.0f, 50.0f, -0.001f});
  // The height is first cut from 50 to 3.21, then the whole vector is scaled to 5 m. With hardly
  // any horizontal part it still points straight up, so y ends near 5, above the limit.
  camera.UpdateOrbit(context, frame);
  const KIV::GVector3 eye = camera.GetEyePoint();
  EXPECT_NEAR(eye.y / eye.Length(), 1.0f, 1e-3f);
  EXPECT_NEAR(eye.Length(), 5.0f, 1e-3f);

  // A collision: the distance jumps to the collision distance, then comes back with the filter.
  camera.SetEyePoint({0.0f, 0.0f, -5.0f});
  // The event just marks the reset; the next UpdateOrbit shortens the distance and clears the
  // mark.
  EventRegistry::GetInstance()->RaiseEvent("Camera/Collision", nullptr, nullptr);
  EXPECT_TRUE(camera.IsResetPending());
  camera.UpdateOrbit(context, frame);
  EXPECT_FALSE(camera.IsResetPending());
  const float afterHit = camera.GetEyePoint().Length();
  // The bounds are a range because the same update may already let the filter move the distance a
  // little way back out.
  EXPECT_LT(afterHit, 2.5f);
  EXPECT_GE(afterHit, 2.0f);
  // 120 updates of 1/60 s are two seconds, enough for the filter to come within a centimetre of 5
  // m.
  for (int i = 0; i < 120; ++i) camera.UpdateOrbit(context, frame);
  EXPECT_NEAR(camera.GetEyePoint().Length(), 5.0f, 1e-2f) << "back at the record's distance";
  MemDelete(own);
}

TEST(OrbitCameraView, FromTheEyeRoundTheBikeAtItsInterestOffsetWithoutMarkingUnboundControls) {
  // The record's default eye point (0, 0, 0) takes the direction behind the bike.
  auto* own = MemNew<CZL_OrbitCamera::SZL_Params>();
  own->m_vCameraOffset = {0.0f, 0.25f, 0.0f};
  CZL_OrbitCamera camera;
  camera.SetParams(own);
  probe::ScriptedTarget target;
  // An off-centre place makes mistakes visible: an eye or interest left relative to the bike would
  // not land near (10, 2, 30).
  target.Place(10.0f, 2.0f, 30.0f);
  SZL_CameraData context;
  context.m_pTarget = &target;
  context.m_TargetFrame.SetTargetMatrix(target.m_Frame);
  context.m_fRealTimeStep = 1.0f / 60.0f;
  camera.Activate(context);
  camera.Update(context);
  EXPECT_NEAR(context.m_vPosition.x, 10.0f, 1e-4f);
  // 2 + 0.25: the record's camera offset raises the eye alone. The interest has its own half
  // metre, 2 + 0.5.
  EXPECT_NEAR(context.m_vPosition.y, 2.25f, 1e-4f) << "the world offset on the eye";
  EXPECT_NEAR(context.m_vPosition.z, 25.0f, 1e-4f) << "5 m behind";
  EXPECT_NEAR(context.m_vInterest.y, 2.5f, 1e-4f) << "half a metre above the bike";
  EXPECT_NEAR(context.m_vInterest.z, 30.0f, 1e-4f);
  EXPECT_NEAR(context.m_vUp.y, 1.0f, 1e-5f);
  EXPECT_EQ(context.m_uInputUsage & 2u, 0u) << "no control bound";

  // Starting from the current view: the eye keeps its place round the bike (then the distance).
  own->m_bConservaativeLocalPos = true;
  // The eye is put 3 m to the bike's right before Activate. Its direction is kept and its distance
  // goes to the record's 5 m, so x becomes 10 + 5 = 15.
  context.m_vPosition = {13.0f, 2.0f, 30.0f};
  camera.Activate(context);
  camera.Update(context);
  EXPECT_NEAR(context.m_vPosition.x, 15.0f, 1e-3f) << "to the bike's right, at 5 m";
  EXPECT_NEAR(context.m_vPosition.z, 30.0f, 1e-3f);
  MemDelete(own);
}

TEST(PanCameraEvent, HeldWhileCurrentAndLetGoOnDeactivation) {
  auto* own = MemNew<CZL_PanCamera::SZL_Params>();
  // The name has to be in the record before Activate, which is where the camera takes hold of the
  // event.
  own->m_szFinishEventName = "Cameras/Test/PanFinished";
  CZL_PanCamera camera;
  camera.SetParams(own);
  SZL_CameraData context;
  camera.Activate(context);
  ASSERT_NE(camera.GetFinishEvent(), nullptr);
  camera.Deactivate(context);
  EXPECT_EQ(camera.GetFinishEvent(), nullptr);
  // The record is changed while the camera is inactive; the next activation reads the name afresh,
  // so no event from the first round comes back.
  own->m_szFinishEventName = "";
  camera.Activate(context);
  EXPECT_EQ(camera.GetFinishEvent(), nullptr) << "no name, no event";
  MemDelete(own);
}

TEST(CameraKeysAndViews, TransitionKeyNamesAndTheMenuViewsFocal) {
  auto* named = MemNew<CZL_GameCamera::SZL_Params>();
  named->SetNameId("CAM_REAR");
  CZL_GameCamera rear;
  rear.SetParams(named);
  CZL_GameCamera bare;
  // The three places cover a camera with a named record, no camera and a camera without a record.
  // The last two must give an empty name instead of reading through a null pointer.
  const SmoothTransitionKey key(&rear, nullptr, &bare);
  EXPECT_EQ(key.m_Names[0], CObjectId("CAM_REAR"));
  EXPECT_EQ(key.m_Names[1], CObjectId(""));
  EXPECT_EQ(key.m_Names[2], CObjectId(""));
  EXPECT_EQ(key.m_pCameras[0], &rear);
  MemDelete(named);

  CameraView view;
  view.Set({1.0f, 2.0f, 3.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, 0.8f);
  // The second call replaces position and up vector but passes 0 as the focal, so 0.8 from the
  // first call has to survive.
  view.Set({4.0f, 2.0f, 3.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, 0.0f);
  EXPECT_EQ(view.m_vPosition.x, 4.0f);
  EXPECT_EQ(view.m_vUp.y, 1.0f);
  EXPECT_EQ(view.m_fFocal, 0.8f) << "a focal of 0 keeps the one before";
}

}  // namespace camera_class_pieces_tests
