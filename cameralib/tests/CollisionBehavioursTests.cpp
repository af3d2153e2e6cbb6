// The collision behaviours as cameras run them over a small flat track: the photo camera's floor,
// distances, spline borders and ends, safe points and final ray; the race collision probes; the
// near-rectangle and obstacle behaviours' activation.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "cameralib/BaseTarget.h"
#include "cameralib/CameraData.h"
#include "cameralib/CameraMng.h"
#include "cameralib/CollisionBehaviours.h"
#include "genericlib/events/EventRegistry.h"
#include "physics/splines/CurveFollower.h"
#include "physics/tests/TerrainTestSupport.h"

namespace collision_behaviours_tests {

using namespace cameralib;
using V3 = KIV::GVector3;

// A target standing at a point; it may carry a follower along a track spline.
class StillTarget : public CZL_BaseTarget {
 public:
  explicit StillTarget(const V3& at) {
    // The position sits in row 3 of an otherwise unit matrix, so the target is unrotated and its
    // axes are the world's.
    m_Matrix = KIV::GMatrix::IDENTITY;
    m_Matrix.m[3][0] = at.x;
    m_Matrix.m[3][1] = at.y;
    m_Matrix.m[3][2] = at.z;
  }
  const KIV::GMatrix& GetMatrix(int) const override { return m_Matrix; }
  // Null until a test sets m_pFollower. The follower is not owned and must outlive the target's
  // use of it.
  const CZL_CurveFollower* GetTrackFollower() const override { return m_pFollower; }
  KIV::GMatrix m_Matrix;
  const CZL_CurveFollower* m_pFollower = nullptr;
};

// A manager whose rays stop at a wall: the plane z = m_fWallZ, facing +z.
class WallManager : public CZL_CameraMng {
 public:
  WallManager() : CZL_CameraMng("CollisionTest", 0, nullptr) {}
  // The ray hits only when its ends lie on different sides of the plane; an end exactly on the
  // plane counts with the lower z side. From z 20 to z 12.1 with the wall at 15, a is 5 and b is
  // -2.9, so t is 5 / 7.9 and the hit lies at z 15. On a miss, hit and normal keep their old
  // values.
  bool RayQuery(const V3& start, const V3& end, V3& hit, V3& normal) override {
    // Counted before the wall is looked at, so a test can prove that no ray was cast even when
    // there is nothing to hit.
    ++m_iRays;
    if (!m_bWall) return false;
    const float a = start.z - m_fWallZ, b = end.z - m_fWallZ;
    if ((a > 0.0f) == (b > 0.0f)) return false;
    // The sides differ here, so a - b cannot be 0.
    const float t = a / (a - b);
    hit = {start.x + (end.x - start.x) * t, start.y + (end.y - start.y) * t, m_fWallZ};
    // The normal points back to the side the ray came from, whichever side that is.
    normal = {0.0f, 0.0f, a > 0.0f ? 1.0f : -1.0f};
    return true;
  }
  bool m_bWall = false;
  float m_fWallZ = 15.0f;
  int m_iRays = 0;
};

// 40 x 40 cells of 1 m from the origin, the ground at height 0.
class FlatTrackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    terraintest::ResetCatalogue();
    ASSERT_TRUE(terraintest::LoadMesh(m_map, terraintest::GridMesh(40, 40, 1.0f, terraintest::Flat)));
    // The context keeps plain pointers to members of the fixture, so what a test changes later in
    // the target or the manager is seen by the next update. A test may also clear one of them to
    // take that part away.
    m_context.m_pCollisionWorld = &m_map;
    m_context.m_pTarget = &m_target;
    m_context.m_pManager = &m_manager;
    m_context.m_fNear = 0.1f;
  }
  void TearDown() override { KIV::TSingleton<CollisionLib::MaterialsCatalog>::DestroyInstance(); }

  void Place(const V3& position, const V3& interest) {
    m_context.m_vPosition = position;
    m_context.m_vInterest = interest;
    m_context.m_vUp = {0.0f, 1.0f, 0.0f};
  }
  // The behaviour gets the address of m_record, not a copy made for the test: several tests change
  // the record after Start and expect the next Update to follow. Place must come first, because
  // activation already receives the context.
  void Start() {
    m_photo.SetParams(&m_record);
    m_photo.Activate(m_context);
  }

  CZL_AdjMap m_map;
  StillTarget m_target{{20.0f, 1.0f, 20.0f}};
  WallManager m_manager;
  SZL_CameraData m_context;
  CZL_BehavPhotoModeCollision::SZL_Params m_record;
  CZL_BehavPhotoModeCollision m_photo;
};

// ---- photo camera: ground and distances ---------------------------------------------------------------

TEST_F(FlatTrackTest, APhotoCameraBelowItsLeastHeightRisesToItAndLeavesTheInterestWithoutEitherFlag) {
  m_record.m_fMinHeightFromTerrain = 1.0f;
  m_record.m_fNearPlaneMargin = 0.0f;
  m_record.m_bMoveInterest = false;
  m_record.m_bResetPrevPos = false;
  Place({20.0f, 0.5f, 10.0f}, {20.0f, 0.5f, 20.0f});
  Start();
  ASSERT_NE(m_photo.GetCameraFollower(), nullptr);
  m_photo.Update(m_context);
  EXPECT_NEAR(m_context.m_vPosition.y, 1.0f, 1e-5f);
  EXPECT_FLOAT_EQ(m_context.m_vInterest.y, 0.5f) << "the interest stays";
  EXPECT_NEAR(m_context.m_fHeightAboveTerrain, 1.0f, 1e-5f);
  EXPECT_FALSE(m_photo.IsReinitPending());

  // With the interest moving along, both rise.
  m_record.m_bMoveInterest = true;
  // The first update has moved the camera up, so the low position is set again; otherwise there
  // would be nothing left to raise.
  Place({20.0f, 0.5f, 10.0f}, {20.0f, 0.5f, 20.0f});
  m_photo.Update(m_context);
  EXPECT_NEAR(m_context.m_vPosition.y, 1.0f, 1e-5f);
  EXPECT_NEAR(m_context.m_vInterest.y, 1.0f, 1e-5f);
}

TEST_F(FlatTrackTest, TheNearPlaneCornersAreKeptAboveTheGround) {
  m_context.m_fNear = 1.0f;
  Place({20.0f, 0.2f, 10.0f}, {20.0f, 0.2f, 20.0f});
  Start();
  m_photo.Update(m_context);
  V3 corners[4];
  // The corners are computed again from the context after the update, so the check covers the
  // camera's final position and not the behaviour's own intermediate values. The small negative
  // limit only allows for rounding.
  ASSERT_TRUE(GetNearPlaneCorners(m_context, m_context.m_fNear, 1.0f, 1.0f, corners));
  for (const V3& c : corners) EXPECT_GE(c.y, -1e-4f);
}

TEST_F(FlatTrackTest, TheTargetDistanceLimitsMoveOrResetTheCamera) {
  // The target is at z 20 and everything stays at height 1, so distances run along z alone. The
  // allowed range of 5 to 12 m means z 15 down to z 8. Dragged to 17, the camera is 3 m away: it
  // goes back to 10, or out to 15. Dragged to 2, it is 18 m away: it goes back to 10, or in to 8.
  // On the first update after activation it backs off 5 m from 17 to 12 instead.
  struct Case {
    const char* what;
    bool resetPrevious;
    bool afterActivation;  // the dragged position is the first update's
    float draggedZ;
    float expectedZ;
  } cases[] = {
      {"held at the previous position", true, false, 17.0f, 10.0f},
      {"pushed out to the least distance", false, false, 17.0f, 15.0f},
      {"backed off along the view on the first update", false, true, 17.0f, 12.0f},
      {"a far camera kept where it was", true, false, 2.0f, 10.0f},
      {"a far camera pulled in", false, false, 2.0f, 8.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Assigning a fresh record clears the previous case's settings while keeping the address the
    // behaviour was given.
    m_record = CZL_BehavPhotoModeCollision::SZL_Params();
    m_record.m_fMinDistFromTarget = 5.0f;
    m_record.m_fMaxDistFromTarget = 12.0f;
    m_record.m_bResetPrevPos = c.resetPrevious;
    m_record.m_fNearPlaneMargin = 0.0f;
    Place({20.0f, 1.0f, 10.0f}, {20.0f, 1.0f, 20.0f});
    Start();
    // This update runs at z 10, within the limits, and gives the behaviour a previous position to
    // return to. The first-update case leaves it out.
    if (!c.afterActivation) m_photo.Update(m_context);
    Place({20.0f, 1.0f, c.draggedZ}, {20.0f, 1.0f, c.draggedZ + 10.0f});
    m_photo.Update(m_context);
    EXPECT_NEAR(m_context.m_vPosition.z, c.expectedZ, 1e-4f);
    // The expected difference is 10 for each case, the offset given in Place: the correction must
    // shift both points alike, or the view would turn.
    EXPECT_NEAR(m_context.m_vInterest.z - m_context.m_vPosition.z, c.draggedZ + 10.0f - c.draggedZ, 1e-4f)
        << "the interest moves with the camera";
  }
}

TEST_F(FlatTrackTest, CeilingsOverTheGroundAndOverTheTargetBringTheCameraDown) {
  m_record.m_fMaxHeightFromTerrain = 6.0f;
  m_record.m_fNearPlaneMargin = 0.0f;
  Place({20.0f, 9.0f, 10.0f}, {20.0f, 9.0f, 20.0f});
  Start();
  m_photo.Update(m_context);
  EXPECT_NEAR(m_context.m_vPosition.y, 6.0f, 1e-4f);
  EXPECT_NEAR(m_context.m_vInterest.y, 6.0f, 1e-4f);

  // The camera is not placed again, so this update starts from height 6. Both ceilings are now set
  // and the lower one decides: 3 over the target against 6 over the ground.
  m_record.m_fMaxHeightFromTarget = 2.0f;
  m_photo.Update(m_context);
  EXPECT_NEAR(m_context.m_vPosition.y, 3.0f, 1e-4f) << "target height 1 + 2";
}

// ---- photo camera: rays -------------------------------------------------------------------------------

TEST_F(FlatTrackTest, TheFinalRayBringsACameraPlacedBehindAWallBackInFrontOfIt) {
  m_manager.m_bWall = true;
  m_record.m_fNearPlaneMargin = 0.0f;
  // The target is on the far side (z 20); the camera was put behind the wall at z 15.
  Place({20.0f, 1.0f, 12.0f}, {20.0f, 1.0f, 20.0f});
  Start();
  EXPECT_FLOAT_EQ(m_photo.GetSafePoint().z, 20.0f) << "activation starts the rays at the target";
  m_photo.Update(m_context);
  // The ray guards the centre of the near plane, not the eye. The view runs along +z, so that
  // centre is m_fNear ahead of the position. The eye itself therefore ends 0.1 m further back,
  // which can be behind the wall.
  const float nearCentre = m_context.m_vPosition.z + m_context.m_fNear;
  EXPECT_NEAR(nearCentre, 15.0f + m_record.m_fRayResolutionBias, 1e-4f);
  EXPECT_NEAR(m_photo.GetSafePoint().z, nearCentre, 1e-4f);
}

TEST_F(FlatTrackTest, TheSafePointFollowsOnlyMovesLongerThanTheSquareRootOfTheBias) {
  m_record.m_fNearPlaneMargin = 0.0f;
  // The safe point lies at the near plane's centre, so the camera at z 10 gives 10.1. At 10.09 the
  // centre has moved 0.09, squared 0.0081, below 0.01, and the point stays. At 10.11 it is 0.11
  // from the kept point, squared 0.0121, and the point follows. The distance is taken from the
  // stored point and not from the last frame, where the step was only 0.02, so slow creeping adds
  // up.
  m_record.m_fRayBeforeAfterBias = 0.01f;  // a squared distance: moves of 0.1
  Place({20.0f, 1.0f, 10.0f}, {20.0f, 1.0f, 20.0f});
  Start();
  m_photo.Update(m_context);
  const float first = m_photo.GetSafePoint().z;
  EXPECT_NEAR(first, 10.1f, 1e-5f);
  Place({20.0f, 1.0f, 10.09f}, {20.0f, 1.0f, 20.0f});
  m_photo.Update(m_context);
  EXPECT_FLOAT_EQ(m_photo.GetSafePoint().z, first) << "0.09 is too short";
  Place({20.0f, 1.0f, 10.11f}, {20.0f, 1.0f, 20.0f});
  m_photo.Update(m_context);
  EXPECT_NEAR(m_photo.GetSafePoint().z, 10.21f, 1e-4f);
}

// The near plane starts at z 13.5, behind the wall as seen from the target at 20. Each corner has
// a safe point of its own, and all four must end on the target's side; a ray through the centre
// alone would not show that.
TEST_F(FlatTrackTest, PreciseCornerRaysKeepEachCornerOutOfTheWall) {
  m_manager.m_bWall = true;
  m_record.m_bPreciseNearRectTest = true;
  m_context.m_fNear = 0.5f;
  Place({20.0f, 2.0f, 13.0f}, {20.0f, 2.0f, 20.0f});
  Start();
  m_photo.Update(m_context);
  for (int i = 0; i < 4; ++i) EXPECT_GE(m_photo.GetCornerSafePoint(i).z, 15.0f) << "corner " << i;
  EXPECT_GT(m_context.m_vPosition.z + m_context.m_fNear, 15.0f);
}

TEST_F(FlatTrackTest, AnInterestOnTheCameraSkipsTheViewStepsWithoutNaN) {
  // Position and interest coincide, so there is no view direction and normalizing their difference
  // would divide by zero. The steps that need a direction must be passed over, which leaves the
  // safe point at the target and the ray count at 0.
  Place({20.0f, 1.0f, 10.0f}, {20.0f, 1.0f, 10.0f});
  Start();
  m_photo.Update(m_context);
  EXPECT_TRUE(std::isfinite(m_context.m_vPosition.x) && std::isfinite(m_context.m_vPosition.y) &&
              std::isfinite(m_context.m_vPosition.z));
  EXPECT_FLOAT_EQ(m_photo.GetSafePoint().z, 20.0f) << "no final ray this frame";
  EXPECT_EQ(m_manager.m_iRays, 0);
}

TEST_F(FlatTrackTest, WithoutACollisionWorldTheDistanceAndRayStepsStillRun) {
  m_context.m_pCollisionWorld = nullptr;
  // The distance limit acts first and pulls the camera from z 10 to 15. The near centre is then at
  // 15.1, still behind the wall at 15.5, so the single ray from the target hits and moves the
  // camera a little further in. The least height of 3 has no effect without ground.
  m_record.m_fMaxDistFromTarget = 5.0f;
  m_record.m_fMinHeightFromTerrain = 3.0f;
  Place({20.0f, 1.0f, 10.0f}, {20.0f, 1.0f, 20.0f});
  m_manager.m_bWall = true;
  m_manager.m_fWallZ = 15.5f;
  Start();
  EXPECT_EQ(m_photo.GetCameraFollower(), nullptr);
  EXPECT_FLOAT_EQ(m_photo.GetSafePoint().z, 20.0f) << "the rays start at the target all the same";
  m_photo.Update(m_context);
  EXPECT_NEAR(m_context.m_vPosition.z, 15.5f + m_record.m_fRayResolutionBias - m_context.m_fNear, 1e-4f)
      << "pulled in to 5 m, then held in front of the wall";
  EXPECT_FLOAT_EQ(m_context.m_vPosition.y, 1.0f) << "no ground to keep above";
  EXPECT_EQ(m_manager.m_iRays, 1);
}

TEST_F(FlatTrackTest, ASuspendedRecordACollisionOffFrameOrNoTargetLeaveTheCameraAlone) {
  m_record.m_fMinHeightFromTerrain = 3.0f;
  Place({20.0f, 1.0f, 10.0f}, {20.0f, 1.0f, 20.0f});
  Start();
  // Each of the three conditions is lifted before the next is set, so each has to stop its update
  // alone. If one did not, the least height of 3 would raise the camera from 1, and the check at
  // the end would show it.
  m_record.m_bSuspended = true;
  m_photo.Update(m_context);
  m_record.m_bSuspended = false;
  m_context.m_bCollisionOff = true;
  m_photo.Update(m_context);
  m_context.m_bCollisionOff = false;
  m_context.m_pTarget = nullptr;
  m_photo.Update(m_context);
  EXPECT_FLOAT_EQ(m_context.m_vPosition.y, 1.0f);
}

// ---- photo camera: the track spline -------------------------------------------------------------------

// An open line along z at x 20, a sample a metre; borders 4 m on each side except where noted.
class SplineBorderTest : public FlatTrackTest {
 protected:
  void SetUp() override {
    // The base set-up comes first: it fills the context with the target that receives the follower
    // below.
    FlatTrackTest::SetUp();
    const int n = 40;
    ASSERT_TRUE(m_spline.Allocate(n));
    for (int i = 0; i < n; ++i) {
      m_spline.Sample[i].Point = {20.0f, 0.0f, float(i)};
      // The distance left to the end of the line: 39 at the first sample, 0 at the last.
      m_spline.Sample[i].EndDistance = float(n - 1 - i);
      m_spline.Sample[i].LeftDistance = 4.0f;
      m_spline.Sample[i].RightDistance = 4.0f;
    }
    // No border of their own: skipped when the ends are looked for.
    m_spline.Sample[0].LeftDistance = 99.0f;
    // One wide side is enough to rule a sample out. With samples 0, 1, 38 and 39 excluded, the
    // bordered ones run from 2 to 37.
    m_spline.Sample[1].RightDistance = 120.0f;
    m_spline.Sample[38].LeftDistance = 99.0f;
    m_spline.Sample[39].LeftDistance = 99.0f;
    // An open stretch on the positive side.
    for (int i = 24; i <= 27; ++i) m_spline.Sample[i].LeftDistance = 98.5f;
    // The frames are derived from the sample points, so the points must be filled in before this
    // call; the follower is attached only once the spline is complete.
    m_spline.ComputeFrames();
    m_spline.Setup("Line", float(n - 1), false);
    m_follower.Attach(&m_spline, nullptr, {20.0f, 0.0f, 20.0f});
    m_target.m_pFollower = &m_follower;
    m_record.m_bSplineBorderCollision = true;
    m_record.m_fNearPlaneMargin = 0.5f;
  }
  CZL_SampledSpline m_spline;
  CZL_CurveFollower m_follower;
};

TEST_F(SplineBorderTest, TheCameraIsHeldInsideTheBordersAndAWidthOf985IsNoBorder) {
  // The cases count on this direction: it makes LeftDistance the width toward larger x, where the
  // open stretch was set.
  ASSERT_GT(m_spline.Sample[10].Side.x, 0.99f) << "the side axis points to +x";
  const struct {
    const char* what;
    V3 position;
    float least, most;  // where the camera's x ends
  } cases[] = {
      {"beyond the positive border", {27.0f, 1.0f, 15.0f}, 22.0f, 24.0f},
      {"beyond the negative border", {13.0f, 1.0f, 15.0f}, 16.0f, 18.0f},
      {"inside", {21.0f, 1.0f, 15.0f}, 20.999f, 21.001f},
      {"over the open stretch", {27.0f, 1.0f, 25.5f}, 26.999f, 27.001f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Place(c.position, {c.position.x, 1.0f, c.position.z + 10.0f});
    Start();
    m_photo.Update(m_context);
    EXPECT_GE(m_context.m_vPosition.x, c.least);
    EXPECT_LE(m_context.m_vPosition.x, c.most);
    V3 corners[4];
    // The scale of 0.5 is the record's near plane margin, so the corners checked are those of the
    // rectangle the behaviour keeps inside.
    ASSERT_TRUE(GetNearPlaneCorners(m_context, m_context.m_fNear, 0.5f, 0.5f, corners));
    // The case over the open stretch, at z 25.5, is left out, since nothing holds its corners
    // there.
    if (c.position.z < 20.0f) {
      for (const V3& k : corners) EXPECT_LE(std::fabs(k.x - 20.0f), 4.0f + 1e-3f);
    }
  }
}

TEST_F(SplineBorderTest, TheEndsOfAnOpenLineHoldTheCameraAMarginInsideItsBorderedSamples) {
  // Before the start: the first bordered sample is number 2 (z 2), the margin 3.
  Place({20.0f, 1.0f, 0.5f}, {20.0f, 1.0f, 10.0f});
  Start();
  m_photo.Update(m_context);
  EXPECT_NEAR(m_context.m_vPosition.z, 5.0f, 1e-3f);

  // Past the end: the last bordered sample is number 37.
  Place({20.0f, 1.0f, 39.5f}, {20.0f, 1.0f, 30.0f});
  // The follower moves to the far end as well, so that the target's place on the line is near the
  // camera before activation.
  m_follower.Attach(&m_spline, nullptr, {20.0f, 0.0f, 39.0f});
  Start();
  m_photo.Update(m_context);
  EXPECT_NEAR(m_context.m_vPosition.z, 34.0f, 1e-3f) << "back inside, not pushed further out";
}

TEST_F(SplineBorderTest, ATargetWithoutASplineFollowerEndsTheUpdateAfterTheLimits) {
  // With border collision on, a missing follower ends the update early. The camera stays at height
  // 1 despite the least height of 3, and no ray is cast, so neither the ground step nor the ray
  // step ran.
  m_target.m_pFollower = nullptr;
  m_record.m_fMinHeightFromTerrain = 3.0f;
  Place({20.0f, 1.0f, 10.0f}, {20.0f, 1.0f, 20.0f});
  Start();
  m_photo.Update(m_context);
  EXPECT_FLOAT_EQ(m_context.m_vPosition.y, 1.0f);
  EXPECT_EQ(m_manager.m_iRays, 0);
}

// ---- the race collision probes -------------------------------------------------------------------------

class CollisionProbeTest : public FlatTrackTest {
 protected:
  void SetUp() override {
    FlatTrackTest::SetUp();
    m_collision.SetParams(&m_probeRecord);
  }
  // Declared before the behaviour that points to it, so it is destroyed after it.
  CZL_BehavCollision::SZL_Params m_probeRecord;
  CZL_BehavCollision m_collision;
};

TEST_F(CollisionProbeTest, ConstructionHoldsTheCollisionEventUntilDestruction) {
  ASSERT_NE(m_collision.GetCollisionEvent(), nullptr);
  EventRegistry::EventNode* node = nullptr;
  ASSERT_NE(EventRegistry::GetInstance()->AssignNode(node, CZL_BehavCollision::kCollisionEvent), nullptr);
  EXPECT_EQ(node, m_collision.GetCollisionEvent()) << "one node for the path";
  EventRegistry::GetInstance()->AssignNode(node, nullptr);
  auto second = std::make_unique<CZL_BehavCollision>();
  EXPECT_EQ(second->GetCollisionEvent(), m_collision.GetCollisionEvent());
  // Destroying one behaviour must not take the event from another that still uses the same node.
  second.reset();
  EXPECT_NE(m_collision.GetCollisionEvent(), nullptr);
}

TEST_F(CollisionProbeTest, SweepToTargetStopsAtTheFirstHit) {
  // Starts as true so that the sweep has to clear it; an untouched flag would fail the first
  // check.
  bool hit = true;
  V3 point = m_collision.SweepToTarget(m_context, {20.0f, 1.0f, 10.0f}, {20.0f, 1.0f, 20.0f}, hit);
  EXPECT_FALSE(hit);
  // Without a hit the far end comes back. With one, the point is on the wall itself, with no bias
  // added.
  EXPECT_FLOAT_EQ(point.z, 20.0f);
  m_manager.m_bWall = true;
  point = m_collision.SweepToTarget(m_context, {20.0f, 1.0f, 10.0f}, {20.0f, 1.0f, 20.0f}, hit);
  EXPECT_TRUE(hit);
  EXPECT_FLOAT_EQ(point.z, 15.0f);
}

TEST_F(CollisionProbeTest, LiftAboveTerrainAnswersWithinTheThresholdAndResolvesOnlyWhenAskedAndAllowed) {
  std::unique_ptr<CollisionLib::TerrainFollower> follower(m_map.CreateFollowerAt(20.0f, 10.0f));
  ASSERT_NE(follower, nullptr);
  // The record keeps its own threshold, which the cases show to be 0.1. A height of exactly 0.1 is
  // still clear, while 0.05 and -0.3 count as contact. The answer does not depend on resolving;
  // the camera is raised, to exactly the threshold, only when both the argument and the record
  // allow it.
  const struct {
    float height;  // of the camera over the ground
    bool resolve, allowed;
    bool answer;
    float after;
  } cases[] = {
      {0.5f, true, true, false, 0.5f}, {0.1f, true, true, false, 0.1f},   {0.05f, true, true, true, 0.1f},
      {-0.3f, true, true, true, 0.1f}, {-0.3f, false, true, true, -0.3f}, {-0.3f, true, false, true, -0.3f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.height);
    m_probeRecord.m_bResolveCollisions = c.allowed;
    Place({20.0f, c.height, 10.0f}, {20.0f, c.height, 20.0f});
    // The follower is brought to the camera before each probe; otherwise it would still stand
    // where the previous case left it.
    follower->MoveTo(m_context.m_vPosition);
    EXPECT_EQ(m_collision.LiftAboveTerrain(m_context, *follower, c.resolve), c.answer);
    EXPECT_NEAR(m_context.m_vPosition.y, c.after, 1e-5f);
  }
}

TEST_F(CollisionProbeTest, ClampToMinElevationRisesByTheShareOfTheCompenetrationLength) {
  m_context.m_vTargetPosition = {20.0f, 1.0f, 20.0f};
  // The floor is 3.4 and the camera at 1.4 is 2 below it. Moving from x 20 to 21 covers 1 m of the
  // 2 m length, a share of 0.5, so it rises by 1 to 2.4. Only the horizontal move counts: the 0
  // height of the given point neither lengthens the move nor becomes the camera's height.
  m_probeRecord.m_fCompenetrationLengthForMaxElevation = 2.0f;  // floor: 1 + 2.4
  Place({20.0f, 1.4f, 10.0f}, {20.0f, 1.0f, 20.0f});
  m_collision.ClampToMinElevation(m_context, {21.0f, 0.0f, 10.0f});
  EXPECT_FLOAT_EQ(m_context.m_vPosition.x, 21.0f);
  EXPECT_NEAR(m_context.m_vPosition.y, 1.4f + 2.0f * 0.5f, 1e-5f) << "moved half the length: half way up";
  Place({20.0f, 5.0f, 10.0f}, {20.0f, 1.0f, 20.0f});
  // Above the floor the height stays, but the horizontal move still happens, which is why the last
  // check expects x 24.
  m_collision.ClampToMinElevation(m_context, {24.0f, 0.0f, 10.0f});
  EXPECT_FLOAT_EQ(m_context.m_vPosition.y, 5.0f) << "above the floor already";
  m_probeRecord.m_bResolveCollisions = false;
  m_collision.ClampToMinElevation(m_context, {30.0f, 0.0f, 10.0f});
  // With resolving off in the record, not even the horizontal move is made.
  EXPECT_FLOAT_EQ(m_context.m_vPosition.x, 24.0f);
}

TEST_F(CollisionProbeTest, TestNearRectWithoutResolveAnswersAtTheFirstCornerAndMovesNothing) {
  m_context.m_fNear = 1.0f;
  Place({20.0f, 0.3f, 10.0f}, {20.0f, 0.3f, 20.0f});
  // Without resolving, the call only answers. Camera and interest stay put, so the resolving call
  // below starts from the same position.
  EXPECT_TRUE(m_collision.TestNearRect(m_context, 1.0f, false, nullptr));
  EXPECT_FLOAT_EQ(m_context.m_vPosition.y, 0.3f);
  EXPECT_FLOAT_EQ(m_context.m_vInterest.y, 0.3f);
  ASSERT_NE(m_collision.GetCornerFollower(), nullptr);

  EXPECT_TRUE(m_collision.TestNearRect(m_context, 1.0f, true, nullptr));
  EXPECT_GT(m_context.m_vPosition.y, 0.3f) << "resolved: lifted over the ground";

  Place({20.0f, 3.0f, 10.0f}, {20.0f, 3.0f, 20.0f});
  EXPECT_FALSE(m_collision.TestNearRect(m_context, 1.0f, true, nullptr)) << "high above: nothing";
}

TEST_F(CollisionProbeTest, ProbeTerrainReportsWhereAWalkMeetsASlope) {
  CZL_AdjMap slope;
  // The ground's height equals x, so a walk toward larger x climbs one metre per metre.
  ASSERT_TRUE(terraintest::LoadMesh(slope, terraintest::GridMesh(10, 10, 1.0f, [](float x, float) { return x; })));
  // The walk starts from the point last asked, 3 m up at x 1.2.
  std::unique_ptr<CollisionLib::TerrainFollower> follower(slope.CreateFollowerAt(1.2f, 5.5f));
  ASSERT_NE(follower, nullptr);
  follower->MoveTo({1.2f, 3.0f, 5.5f});
  // Above the slope all the way: the walk arrives.
  EXPECT_FALSE(CZL_BehavCollision::ProbeTerrain(*follower, {3.5f, 6.0f, 5.5f}));
  // Into the rising ground: stopped where the segment meets it (x 2.51), the stored point at the
  // query's height.
  follower.reset(slope.CreateFollowerAt(1.2f, 5.5f));
  follower->MoveTo({1.2f, 3.0f, 5.5f});
  // The segment falls from height 3 at x 1.2 to 1 at x 6.5, so its height is 3 - 2 (x - 1.2) /
  // 5.3. It equals the ground's height x at about 2.507, where the walk stops.
  EXPECT_TRUE(CZL_BehavCollision::ProbeTerrain(*follower, {6.5f, 1.0f, 5.5f}));
  EXPECT_FLOAT_EQ(follower->GetPosition().y, 1.0f);
  EXPECT_NEAR(follower->GetPosition().x, 2.507f, 0.01f);
}

// A camera under a bike above it looks up: the near rectangle ahead of the eye is clear of the
// ground while the eye itself is 5 cm in it; the eye is lifted out all the same.
TEST_F(CollisionProbeTest, AnEyeInTheGroundUnderAClearNearRectangleIsLiftedOut) {
  std::unique_ptr<CollisionLib::TerrainFollower> ground(m_map.CreateFollowerAt(20.0f, 20.0f));
  ASSERT_NE(ground, nullptr);
  // The target frame borrows this follower, so it stands at the target's position and must live
  // until Update has run.
  ground->MoveTo({20.0f, 1.0f, 20.0f});
  m_context.m_TargetFrame.m_Matrix.m[3][0] = 20.0f;
  m_context.m_TargetFrame.m_Matrix.m[3][1] = 1.0f;
  m_context.m_TargetFrame.m_Matrix.m[3][2] = 20.0f;
  m_context.m_TargetFrame.m_pTerrainFollower = ground.get();
  m_context.m_fNear = 0.2f;
  m_probeRecord.m_fNearPlaneMargin = 0.5f;
  m_probeRecord.m_fCollTrackThreshold = 0.01f;
  m_probeRecord.m_bOnlyTerrain = true;
  // The view is almost straight up. The rectangle lies 0.2 * 0.5 = 0.1 m ahead, so its centre is
  // near height 0.05 while the eye is at -0.05. A test of the corners alone would find no contact;
  // the eye needs its own, which lifts it to the threshold of 0.01.
  Place({20.0f, -0.05f, 19.9f}, {20.0f, 3.0f, 20.0f});
  V3 corners[4];
  ASSERT_TRUE(GetNearPlaneCorners(m_context, m_context.m_fNear * 0.5f, 1.0f, 1.0f, corners));
  for (const V3& c : corners) ASSERT_GT(c.y, 0.02f) << "the rectangle is clear";
  m_collision.Update(m_context);
  EXPECT_NEAR(m_context.m_vPosition.y, 0.01f, 1e-4f) << "the eye stands the threshold over the ground";
}

// ---- the smaller behaviours ---------------------------------------------------------------------------

TEST(CollisionBehaviourActivation, NearRectScaleEllipsePushAndTheReactorsRecord) {
  SZL_CameraData context;
  CZL_BehavNearRectCollision::SZL_Params nearRecord;
  nearRecord.m_fNearRectInflationPercent = 25.0f;
  CZL_BehavNearRectCollision nearRect;
  EXPECT_FLOAT_EQ(nearRect.GetRectScale(), 1.0f);
  nearRect.SetParams(&nearRecord);
  nearRect.Activate(context);
  // The percentage is used as the scale itself: 25 gives 0.25, not 1.25. Before a record is set
  // and activated, the scale is 1.
  EXPECT_FLOAT_EQ(nearRect.GetRectScale(), 0.25f);
  // The angle is given in degrees and turned into radians for the tangent, about 0.09.
  EXPECT_NEAR(nearRect.GetMinAngleTangent(), std::tan(5.14f * 0.017453292f), 1e-6f);

  CZL_BellEdgeEllipseCollision ellipse;
  EXPECT_FLOAT_EQ(ellipse.GetObstacleFactor(), 1.0f);
  // A push left over from earlier use must not carry into a new activation, so Activate clears the
  // sum. The obstacle set before it has to survive, because it is given from outside.
  ellipse.Accumulated() = {1.0f, 2.0f, 3.0f};
  ellipse.SetObstacle({4.0f, 5.0f, 6.0f}, 0.5f);
  ellipse.Activate(context);
  EXPECT_EQ(ellipse.GetAccumulated().LengthSquared(), 0.0f);
  EXPECT_FLOAT_EQ(ellipse.GetObstacleFactor(), 0.5f) << "the obstacle is the cameras' to set";
}

}  // namespace collision_behaviours_tests
