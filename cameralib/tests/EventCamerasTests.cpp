// The crash and finish cameras on a camera context with a small stand-in target: which side of the
// vehicle the crash view takes, where it rests, how the plain crash view closes in, and how the
// finish view lets the vehicle go while its focal still settles.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "cameralib/BaseTarget.h"
#include "cameralib/CameraData.h"
#include "cameralib/CameraTypeIds.h"
#include "cameralib/cameras/EventCameras.h"
#include "cameralib/cameras/Factories.h"

namespace event_cameras_tests {

using namespace cameralib;
using V3 = KIV::GVector3;

KIV::GMatrix At(float x, float y, float z) {
  KIV::GMatrix m = KIV::GMatrix::IDENTITY;
  m.m[3][0] = x, m.m[3][1] = y, m.m[3][2] = z;
  return m;
}

// A vehicle on a straight track along +z; part 2 is the rider's body.
class StandInTarget : public CZL_BaseTarget {
 public:
  const KIV::GMatrix& GetMatrix(int index) const override { return index == 2 ? m_Body : m_Vehicle; }
  V3 GetVelocity() const override { return m_vVelocity; }
  V3 GetTrackCentre() const override { return m_vCentre; }
  V3 GetTrackDirection() const override { return {0.0f, 0.0f, 1.0f}; }

  void MoveTo(SZL_CameraData& c, float x, float y, float z) {
    m_Vehicle = At(x, y, z);
    c.m_TargetFrame.m_Matrix = m_Vehicle;
  }

  KIV::GMatrix m_Vehicle = KIV::GMatrix::IDENTITY;
  KIV::GMatrix m_Body = KIV::GMatrix::IDENTITY;
  V3 m_vVelocity;
  V3 m_vCentre;
};

struct Rig {
  SZL_CameraData c;
  StandInTarget target;
  Rig() {
    c.m_pTarget = &target;
    c.m_fTimeStep = 1.0f / 60.0f;
  }
};

TEST(FallCamera, TheDefaultStartTakesTheSideOfTheTrackCentre) {
  struct Case {
    float centreX;
    float expectedX;
  };
  for (const Case& k : {Case{-6.0f, -0.001f}, Case{6.0f, 0.001f}}) {
    Rig r;
    r.target.m_vCentre = {k.centreX, 0.0f, 0.0f};
    CZL_FallCamera::SZL_Params record;
    record.m_bStartFromTrackCenter = false;
    CZL_FallCamera camera;
    camera.SetParams(&record);
    camera.Activate(r.c);
    EXPECT_FLOAT_EQ(camera.GetLocalStart().x, k.expectedX) << k.centreX;
    EXPECT_FLOAT_EQ(camera.GetLocalStart().z, 3.0f) << k.centreX;
    EXPECT_FLOAT_EQ(camera.GetLocalEnd().x, k.expectedX) << k.centreX;
    EXPECT_FLOAT_EQ(camera.GetLocalEnd().z, -5.0f) << k.centreX;
  }
}

TEST(FallCamera, AStartFromTheTrackCentreIsPulledWithinReachOfTheVehicle) {
  Rig r;
  r.target.m_vCentre = {-12.0f, 0.0f, 0.0f};
  CZL_FallCamera::SZL_Params record;  // from the centre, at most 5 m away
  CZL_FallCamera camera;
  camera.SetParams(&record);
  camera.Activate(r.c);
  EXPECT_NEAR(camera.GetLocalStart().x, -5.0f, 1e-5f);
  EXPECT_NEAR(camera.GetLocalStart().z, 0.0f, 1e-5f);
  // The first frame shows the start, looking at the vehicle.
  camera.Update(r.c);
  EXPECT_NEAR(r.c.m_vPosition.x, -5.0f, 1e-4f);
  EXPECT_NEAR(r.c.m_vInterest.x, 0.0f, 1e-5f);
  EXPECT_NEAR(r.c.m_fFov, 65.0f * 0.017453292f, 1e-5f);
}

TEST(FallCamera, PastItsDurationTheEyeRestsAtTheEndAndFollowsTheVehicleHorizontally) {
  for (auto kind : {filters::eLinearInterpolation, filters::eCylindricalInterpolation, filters::eSphericalInterpolation}) {
    Rig r;
    r.target.m_vCentre = {4.0f, 0.0f, 0.0f};
    // The vehicle slid at 10 m/s when it fell, but lies still: with no halving time the frame
    // follows where it really is from the first frame.
    r.target.m_vVelocity = {10.0f, 0.0f, 0.0f};
    r.target.MoveTo(r.c, 0.0f, 1.0f, 0.0f);
    CZL_FallCamera::SZL_Params record;
    record.m_bStartFromTrackCenter = false;
    record.m_fDuration = 0.5f;
    record.m_eInterpolationType = kind;
    CZL_FallCamera camera;
    camera.SetParams(&record);
    camera.Activate(r.c);
    for (int i = 0; i < 60; ++i) camera.Update(r.c);
    EXPECT_NEAR(r.c.m_vPosition.x, 0.001f, 1e-4f) << kind;
    EXPECT_NEAR(r.c.m_vPosition.y, 1.0f, 1e-4f) << kind;
    EXPECT_NEAR(r.c.m_vPosition.z, -5.0f, 1e-4f) << kind;
    // The bike is carried 3 m on and 2 m up: the view keeps the height it took over at.
    r.target.MoveTo(r.c, 3.0f, 3.0f, 0.0f);
    camera.Update(r.c);
    EXPECT_NEAR(r.c.m_vPosition.x, 3.001f, 1e-4f) << kind;
    EXPECT_NEAR(r.c.m_vPosition.y, 1.0f, 1e-4f) << kind;
    EXPECT_NEAR(r.c.m_vInterest.x, 3.0f, 1e-5f) << kind;
    EXPECT_NEAR(r.c.m_vInterest.y, 1.0f, 1e-5f) << kind;
  }
}

TEST(FallCamera, ADurationOfZeroShowsTheEndAtOnceAndNoTargetWritesNothing) {
  Rig r;
  CZL_FallCamera::SZL_Params record;
  record.m_bStartFromTrackCenter = false;
  record.m_fDuration = 0.0f;
  record.m_eInterpolationType = filters::eLinearInterpolation;
  CZL_FallCamera camera;
  camera.SetParams(&record);
  camera.Activate(r.c);
  camera.Update(r.c);
  EXPECT_TRUE(std::isfinite(r.c.m_vPosition.z));
  EXPECT_NEAR(r.c.m_vPosition.z, -5.0f, 1e-5f);

  SZL_CameraData lone;
  const V3 before = lone.m_vPosition;
  camera.Activate(lone);
  camera.Update(lone);
  EXPECT_FLOAT_EQ(lone.m_vPosition.x, before.x);
  EXPECT_FLOAT_EQ(lone.m_vPosition.z, before.z);
}

TEST(FallCamera, AHalvingTimeLetsTheFrameSlideOnWithTheFallingSpeedFirst) {
  Rig r;
  r.target.m_vVelocity = {10.0f, 0.0f, 0.0f};
  CZL_FallCamera::SZL_Params record;
  record.m_bStartFromTrackCenter = false;
  record.m_fDuration = 0.0f;
  record.m_eInterpolationType = filters::eLinearInterpolation;
  record.m_fTargetVelocityHalvingTime = 1.0f;
  CZL_FallCamera camera;
  camera.SetParams(&record);
  camera.Activate(r.c);
  for (int i = 0; i < 31; ++i) camera.Update(r.c);
  // Half a second on, the prediction stands 5 m on; the gap to the real bike has not yet halved.
  EXPECT_GT(r.c.m_vPosition.x, 2.5f);
  EXPECT_LT(r.c.m_vPosition.x, 5.0f);
}

TEST(Plx2001FallCamera, ItClosesOnAPointAwayFromTheRiderAndFallsBackToTheForwardRow) {
  struct Case {
    V3 body;
    V3 side;  // unit direction of the goal from the vehicle
  };
  for (const Case& k : {Case{{-1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}}, Case{{0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}}}) {
    Rig r;
    r.target.m_Body = At(k.body.x, k.body.y, k.body.z);
    r.c.m_vPosition = {0.0f, 10.0f, -20.0f};
    CZL_Plx2001FallCamera::SZL_Params record;
    CZL_Plx2001FallCamera camera;
    camera.SetParams(&record);
    camera.Activate(r.c);
    camera.Update(r.c);
    const V3 goal{k.side.x * 5.0f, 2.0f, k.side.z * 5.0f};
    const float first = std::hypot(r.c.m_vPosition.x - goal.x, r.c.m_vPosition.y - goal.y, r.c.m_vPosition.z - goal.z);
    EXPECT_GT(first, 1.0f) << "a limited rate, no jump";
    for (int i = 0; i < 600; ++i) camera.Update(r.c);
    EXPECT_NEAR(r.c.m_vPosition.x, goal.x, 1e-4f);
    EXPECT_NEAR(r.c.m_vPosition.y, goal.y, 1e-4f);
    EXPECT_NEAR(r.c.m_vPosition.z, goal.z, 1e-4f);
    EXPECT_NEAR(r.c.m_vInterest.y, 0.5f, 1e-5f);
    // A pause holds the last position whatever the view was given.
    r.c.m_fTimeStep = 0.0f;
    r.c.m_vPosition = {};
    camera.Update(r.c);
    EXPECT_NEAR(r.c.m_vPosition.x, goal.x, 1e-4f);
    EXPECT_NEAR(r.c.m_vPosition.y, goal.y, 1e-4f);
  }
}

TEST(CelebrationCamera, AfterTheAnchoredTimeTheViewStaysWhileTheFocalSettles) {
  Rig r;
  CZL_CelebrationCamera::SZL_Params record;
  record.m_vStartPosition = {0.0f, 1.0f, 4.0f};
  record.m_vEndPosition = {4.0f, 1.0f, 0.0f};
  record.m_fAnchoredTime = 1.0f;
  record.m_fFocalDiffHalving = 1.0f;
  CZL_CelebrationCamera camera;
  camera.SetParams(&record);
  camera.Activate(r.c);
  camera.Update(r.c);
  EXPECT_NEAR(r.c.m_vPosition.z, 4.0f, 1e-5f) << "the start on the first frame";
  for (int i = 0; i < 30; ++i) camera.Update(r.c);
  // Half way in time, three quarters of the way (1 - (1 - 0.5)^2).
  EXPECT_NEAR(r.c.m_vPosition.x, 3.0f, 0.15f);
  for (int i = 0; i < 40; ++i) camera.Update(r.c);
  const V3 kept = r.c.m_vPosition;
  const float focal = r.c.m_fFov;
  r.target.MoveTo(r.c, 20.0f, 0.0f, 30.0f);
  for (int i = 0; i < 60; ++i) camera.Update(r.c);
  EXPECT_FLOAT_EQ(r.c.m_vPosition.x, kept.x) << "the winner rides away";
  EXPECT_FLOAT_EQ(r.c.m_vPosition.z, kept.z);
  EXPECT_LT(r.c.m_fFov, focal) << "from 100 towards 80 degrees";
  EXPECT_GT(r.c.m_fFov, 80.0f * 0.017453292f);
}

TEST(CelebrationCamera, EitherForceFlagHoldsTheStart) {
  for (bool end : {false, true}) {
    Rig r;
    CZL_CelebrationCamera::SZL_Params record;
    record.m_vStartPosition = {0.0f, 1.0f, 4.0f};
    record.m_vEndPosition = {4.0f, 1.0f, 0.0f};
    (end ? record.m_bForceEndPos : record.m_bForceStartPos) = true;
    CZL_CelebrationCamera camera;
    camera.SetParams(&record);
    camera.Activate(r.c);
    for (int i = 0; i < 120; ++i) camera.Update(r.c);
    r.target.MoveTo(r.c, 10.0f, 0.0f, 0.0f);
    camera.Update(r.c);
    EXPECT_NEAR(r.c.m_vPosition.x, 10.0f, 1e-5f) << end << ": still riding with the vehicle";
    EXPECT_NEAR(r.c.m_vPosition.z, 4.0f, 1e-5f) << end;
  }
}

TEST(EventCameras, TheCameraFactoryMakesEachFromItsRecord) {
  CZL_FallCamera::SZL_Params fall;
  CZL_Plx2001FallCamera::SZL_Params plain;
  CZL_CelebrationCamera::SZL_Params celebration;
  for (CZL_Camera::SZL_Params* record : {static_cast<CZL_Camera::SZL_Params*>(&fall),
                                         static_cast<CZL_Camera::SZL_Params*>(&plain),
                                         static_cast<CZL_Camera::SZL_Params*>(&celebration)}) {
    CZL_Camera* made = CZL_CameraFactory::Instance()->Create(record);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetParams(), record);
    CZL_CameraFactory::Instance()->Destroy(made);
  }
}

}  // namespace event_cameras_tests
