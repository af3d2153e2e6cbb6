// The cameras placed by the track: the one riding along the track behind the bike, and the TV
// camera that waits ahead beside the track, watches the bike pass and moves on.
#include <gtest/gtest.h>

#include <cmath>

#include "cameralib/CameraData.h"
#include "cameralib/cameras/GameCameraPieces.h"
#include "cameralib/tests/ProbeCameras.h"
#include "genericlib/MemoryHelpers.h"
#include "physics/splines/CurveFollower.h"
#include "physics/splines/SampledSpline.h"

namespace spline_cameras_tests {

using namespace cameralib;

// A straight track along +z, one sample a metre, its side vector +x, centre line x = 0.
void BuildTrack(CZL_SampledSpline& spline, int metres) {
  ASSERT_TRUE(spline.Allocate(metres + 1));
  spline.Setup("Straight", float(metres), false);
  for (int i = 0; i <= metres; ++i) {
    spline.Sample[i].Point = {0.0f, 1.0f, float(i)};
    spline.Sample[i].Side = {1.0f, 0.0f, 0.0f};
    spline.Sample[i].Tangent = {0.0f, 0.0f, 1.0f};
    spline.Sample[i].EndDistance = float(metres - i);
  }
}

// A bike on the track: its track position is the follower's, as the race's target gives it.
class TrackTarget : public probe::ScriptedTarget {
 public:
  explicit TrackTarget(const CZL_SampledSpline& spline) { m_Follower.Spline = &spline; }
  const CZL_CurveFollower* GetTrackFollower() const override { return &m_Follower; }
  KIV::GVector3 GetTrackCentre() const override { return {0.0f, m_Frame.m[3][1], m_Frame.m[3][2]}; }
  KIV::GVector3 GetTrackDirection() const override { return {0.0f, 0.0f, 1.0f}; }
  KIV::GVector3 GetTrackSide() const override { return {1.0f, 0.0f, 0.0f}; }
  // The bike at x beside the centre line, d metres from the start.
  void RideTo(SZL_CameraData& context, float x, float d) {
    Place(x, 1.0f, d);
    const int index = int(std::floor(d));
    m_Follower.CurrentSample = m_Follower.Spline->GetSplineInfo(index < 0 ? 0 : index);
    m_Follower.Distance = d;
    m_bOnTrack = true;
    m_fTrackDistance = d;
    context.m_TargetFrame.m_Matrix = m_Frame;
    context.m_TargetFrame.m_bHasTrackPosition = true;
    context.m_TargetFrame.m_fTrackDistance = d;
    context.m_TargetFrame.m_fTrackLength = m_Follower.Spline->Length;
  }

 private:
  CZL_CurveFollower m_Follower;
};

TEST(SplineCamera, BehindTheBikeAlongTheTrackPulledTowardsTheCentreLineByItsFactors) {
  CZL_SampledSpline track;
  BuildTrack(track, 300);
  TrackTarget bike(track);
  SZL_CameraData context;
  context.m_pTarget = &bike;
  struct Case {
    float cameraFactor, targetFactor;
    float eyeX, interestX;
  } cases[] = {
      {0.0f, 0.0f, 2.0f, 2.0f},  // the eye keeps the bike's offset from the centre line
      {1.0f, 0.0f, 0.0f, 2.0f},  // the eye on the centre line
      {0.0f, 1.0f, 2.0f, 0.0f},
      {0.5f, 0.5f, 1.0f, 1.0f},
  };
  for (const Case& c : cases) {
    auto* own = MemNew<CZL_SplineCamera::SZL_Params>();
    own->m_fCameraSideFactor = c.cameraFactor;
    own->m_fTargetSideFactor = c.targetFactor;
    CZL_SplineCamera camera;
    camera.SetParams(own);
    bike.RideTo(context, 2.0f, 50.0f);
    context.m_TargetFrame.m_bShowHelmet = true;
    camera.Activate(context);
    camera.Update(context);
    EXPECT_NEAR(context.m_vPosition.x, c.eyeX, 1e-5f) << c.cameraFactor;
    EXPECT_NEAR(context.m_vPosition.y, 3.0f, 1e-5f) << "2 m above";
    EXPECT_NEAR(context.m_vPosition.z, 45.0f, 1e-5f) << "5 m behind along the track";
    EXPECT_NEAR(context.m_vInterest.x, c.interestX, 1e-5f) << c.targetFactor;
    EXPECT_NEAR(context.m_vInterest.z, 50.0f, 1e-5f);
    EXPECT_FALSE(context.m_TargetFrame.m_bShowHelmet);
    EXPECT_TRUE(context.m_TargetFrame.m_bShowTarget);
    MemDelete(own);
  }
}

struct TvRig {
  explicit TvRig(int metres) : bike((BuildTrack(track, metres), track)) {
    own = MemNew<CZL_SplineTVCamera::SZL_Params>();
    own->m_bRandomSidePosition = false;
    camera.SetParams(own);
    context.m_pTarget = &bike;
  }
  ~TvRig() { MemDelete(own); }
  // One frame with the bike d metres along; whether the camera cut to a new place.
  bool Frame(float d) {
    bike.RideTo(context, 0.0f, d);
    context.m_bReset = false;
    camera.Update(context);
    return context.m_bReset;
  }
  CZL_SampledSpline track;
  TrackTarget bike;
  CZL_SplineTVCamera::SZL_Params* own = nullptr;
  CZL_SplineTVCamera camera;
  SZL_CameraData context;
};

TEST(SplineTvCamera, OnAShortTrackItStandsTenMetresAheadAndNeverMoves) {
  TvRig rig(150);
  rig.bike.RideTo(rig.context, 0.0f, 20.0f);
  rig.camera.Activate(rig.context);
  EXPECT_TRUE(rig.context.m_bReset) << "the activation is a cut";
  EXPECT_NEAR(rig.camera.GetPosition().z, 30.0f, 1.0f);
  for (float d = 20.0f; d < 150.0f; d += 5.0f) EXPECT_FALSE(rig.Frame(d)) << d;
  EXPECT_NEAR(rig.camera.GetPosition().z, 30.0f, 1.0f) << "kept until activated again";
  EXPECT_EQ(rig.context.m_vPosition.z, rig.camera.GetPosition().z);
}

TEST(SplineTvCamera, MovesOnBeforeTheBikeReachesItAndWhenTheBikeGoesBackBehindTheStart) {
  TvRig rig(400);
  rig.bike.RideTo(rig.context, 0.0f, 100.0f);
  rig.camera.Activate(rig.context);
  EXPECT_FLOAT_EQ(rig.camera.GetPosition().z, 150.0f);
  EXPECT_FLOAT_EQ(rig.camera.GetPosition().x, 5.0f);
  EXPECT_FLOAT_EQ(rig.camera.GetPosition().y, 5.0f);
  // The view: from the placement at the bike, framing 5 m at its distance.
  EXPECT_FALSE(rig.Frame(120.0f));
  EXPECT_FLOAT_EQ(rig.context.m_vPosition.z, 150.0f);
  EXPECT_FLOAT_EQ(rig.context.m_vInterest.z, 120.0f);
  const float distance = std::sqrt(30.0f * 30.0f + 5.0f * 5.0f + 4.0f * 4.0f);
  EXPECT_NEAR(rig.context.m_fFov, 2.0f * std::atan2(2.5f, distance), 1e-5f);

  EXPECT_FALSE(rig.Frame(139.5f)) << "still 10.5 m before the point";
  EXPECT_TRUE(rig.Frame(140.5f)) << "the change distance -10: before the point";
  EXPECT_NEAR(rig.camera.GetPosition().z, 190.5f, 1.0f);
  EXPECT_FALSE(rig.Frame(141.0f));

  // Reversing: 4 m behind where the placement started places the camera anew.
  EXPECT_FALSE(rig.Frame(137.0f));
  EXPECT_TRUE(rig.Frame(136.0f));
  EXPECT_NEAR(rig.camera.GetPosition().z, 186.0f, 1.0f);
}

TEST(SplineTvCamera, TheLapsSeamIsNoJump) {
  TvRig rig(400);
  rig.bike.RideTo(rig.context, 0.0f, 380.0f);
  rig.camera.Activate(rig.context);
  EXPECT_FLOAT_EQ(rig.camera.GetPosition().z, 400.0f) << "the end of the lap";
  EXPECT_FALSE(rig.Frame(395.0f));
  // Over the line: 5 m is 405 m of the placement's lap, short of its change at 420 m and well past
  // its start at 376 m.
  EXPECT_FALSE(rig.Frame(5.0f));
  EXPECT_FALSE(rig.Frame(19.0f));
  EXPECT_TRUE(rig.Frame(21.0f));
  EXPECT_NEAR(rig.camera.GetPosition().z, 71.0f, 1.0f);
}

TEST(SplineTvCamera, ABikeOnTheCameraGivesAFocalOfPiAndABrokenTrackPlacesNothing) {
  TvRig rig(400);
  rig.bike.RideTo(rig.context, 0.0f, 100.0f);
  rig.camera.Activate(rig.context);
  const KIV::GVector3 at = rig.camera.GetPosition();
  rig.bike.Place(at.x, at.y, at.z);
  rig.camera.Update(rig.context);
  EXPECT_NEAR(rig.context.m_fFov, 3.14159265f, 1e-5f);

  // No samples, or no length: the placement stays as it was.
  CZL_SampledSpline empty;
  CZL_SampledSpline flat;
  BuildTrack(flat, 10);
  flat.Setup("Flat", 0.0f, false);
  for (const CZL_SampledSpline* spline : {&empty, &flat}) {
    EXPECT_FALSE(rig.camera.Place(rig.context, 5.0f, spline));
    EXPECT_FLOAT_EQ(rig.camera.GetPosition().z, at.z);
    EXPECT_FLOAT_EQ(rig.camera.GetChangeDistance(), 140.0f);
  }
  // A target off every track: no placement, the view still watches the bike.
  probe::ScriptedTarget loose;
  rig.context.m_pTarget = &loose;
  EXPECT_FALSE(rig.camera.PlaceCamera(rig.context));
}

}  // namespace spline_cameras_tests
