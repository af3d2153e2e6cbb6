// The race cameras' collision behaviour and the participants' mounds over a small flat track: the
// eye out of the ground, the ray from just above the bike, the smoothed push, the near plane that
// shrinks, and the lift over a rider passing under the camera.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "cameralib/CameraData.h"
#include "cameralib/CameraMng.h"
#include "cameralib/CollisionBehaviours.h"
#include "genericlib/events/EventRegistry.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "physics/tests/TerrainTestSupport.h"

namespace collisionrun_tests {

using namespace cameralib;
using V3 = KIV::GVector3;

// A manager whose rays stop at the plane z = 15.
class WallAt15 : public CZL_CameraMng {
 public:
  WallAt15() : CZL_CameraMng("CollisionRunTest", 0, nullptr) {}
  bool RayQuery(const V3& start, const V3& end, V3& hit, V3& normal) override {
    if (!m_bWall) return false;
    const float a = start.z - 15.0f, b = end.z - 15.0f;
    if ((a > 0.0f) == (b > 0.0f)) return false;
    const float t = a / (a - b);
    hit = {start.x + (end.x - start.x) * t, start.y + (end.y - start.y) * t, 15.0f};
    normal = {0.0f, 0.0f, 1.0f};
    return true;
  }
  bool m_bWall = false;
};

struct EventCounter {
  void OnCollision() { ++count; }
  int count = 0;
};

class ChaseCollision : public ::testing::Test {
 protected:
  void SetUp() override {
    terraintest::ResetCatalogue();
    ASSERT_TRUE(terraintest::LoadMesh(m_map, terraintest::GridMesh(40, 40, 1.0f, terraintest::Flat)));
    m_context.m_pCollisionWorld = &m_map;
    m_context.m_pManager = &m_manager;
    m_context.m_TargetFrame.m_Matrix.m[3][0] = 20.0f;  // the bike at (20, 1, 20), nose along +z
    m_context.m_TargetFrame.m_Matrix.m[3][1] = 1.0f;
    m_context.m_TargetFrame.m_Matrix.m[3][2] = 20.0f;
    m_context.m_vTargetPosition = {20.0f, 1.0f, 20.0f};
    // The bike's own ground follower, as the race hands it over.
    m_ground.reset(m_map.CreateFollowerAt(20.0f, 20.0f));
    ASSERT_NE(m_ground, nullptr);
    m_context.m_TargetFrame.m_pTerrainFollower = m_ground.get();
    m_context.m_fTimeStep = 0.1f;
    m_handler.Subscribe(CZL_BehavCollision::kCollisionEvent);
    m_handler.Bind(&m_events, &EventCounter::OnCollision);
  }
  void TearDown() override {
    m_handler.Leave();
    KIV::TSingleton<CollisionLib::MaterialsCatalog>::DestroyInstance();
  }
  void Run(const V3& eye, const V3& interest) {
    m_context.m_vPosition = eye;
    m_context.m_vInterest = interest;
    m_collision.SetParams(&m_record);
    m_collision.Update(m_context);
  }

  CZL_AdjMap m_map;
  std::unique_ptr<CollisionLib::TerrainFollower> m_ground;
  WallAt15 m_manager;
  SZL_CameraData m_context;
  CZL_BehavCollision::SZL_Params m_record;
  CZL_BehavCollision m_collision;
  EventCounter m_events;
  RegistryMethodHandler<EventCounter, void> m_handler;
};

TEST_F(ChaseCollision, AnEyeBelowTheGroundEndsTheThresholdAboveIt) {
  Run({20.0f, -1.0f, 15.0f}, {20.0f, 1.0f, 20.0f});
  EXPECT_NEAR(m_context.m_vPosition.y, 0.1f, 1e-3f);
  EXPECT_FLOAT_EQ(m_context.m_vPosition.z, 15.0f);
  // An eye well above the ground is left alone.
  Run({20.0f, 3.0f, 14.0f}, {20.0f, 1.0f, 20.0f});
  EXPECT_FLOAT_EQ(m_context.m_vPosition.y, 3.0f);
}

// An eye beyond the terrain's outer border (the map ends at z = 0): the walk from the bike stops at the
// border edge and the event fires; tied to the vehicle the eye is put back where the walk stopped.
TEST_F(ChaseCollision, AnEyeBeyondTheOuterBorderFiresTheEventAndTiedToTheBikeComesBack) {
  Run({20.0f, 2.0f, -3.0f}, {20.0f, 1.0f, 20.0f});
  EXPECT_EQ(m_events.count, 1);
  EXPECT_FLOAT_EQ(m_context.m_vPosition.z, -3.0f) << "unleashed by default: the eye stays out";
  m_record.m_bUnleashFromVehicle = false;
  Run({20.0f, 2.0f, -3.0f}, {20.0f, 1.0f, 20.0f});
  EXPECT_EQ(m_events.count, 2);
  EXPECT_NEAR(m_context.m_vPosition.z, 0.0f, 0.05f) << "back on the border";
  EXPECT_GE(m_context.m_vPosition.y, 2.0f) << "and it climbs towards 2.4 above the bike";
}

TEST_F(ChaseCollision, ARayHitMovesTheEyeToItAndClimbsByTheShareOfTheMove) {
  m_manager.m_bWall = true;
  // From (20, 2, 21) to the eye the ray stops at z = 15: the eye moves 0.5 m and climbs half way
  // from 2 towards 1 + 2.4.
  Run({20.0f, 2.0f, 14.5f}, {20.0f, 1.0f, 20.0f});
  EXPECT_NEAR(m_context.m_vPosition.z, 15.0f, 1e-4f);
  EXPECT_NEAR(m_context.m_vPosition.y, 2.7f, 1e-3f);
  EXPECT_FLOAT_EQ(m_context.m_vInterest.z, 20.0f) << "the interest stays";
  EXPECT_EQ(m_events.count, 0) << "the one-ray path fires nothing";
  // A move of a metre or more climbs all the way.
  Run({20.0f, 2.0f, 12.0f}, {20.0f, 1.0f, 20.0f});
  EXPECT_NEAR(m_context.m_vPosition.y, 3.4f, 1e-3f);
}

TEST_F(ChaseCollision, WithoutATerrainFollowerThePushOfEarlierFramesStillDecays) {
  m_record.m_fPersistentResolutionHalvingTime = 0.1f;  // one halving per frame of 0.1 s
  Run({20.0f, -1.0f, 15.0f}, {20.0f, 1.0f, 20.0f});
  EXPECT_NEAR(m_context.m_vPosition.y, 0.1f, 1e-3f) << "the push grows at once (start halving 0)";
  // The target's frame without a follower: the ground of the context is not used in its place.
  m_context.m_TargetFrame.m_pTerrainFollower = nullptr;
  Run({20.0f, -1.0f, 15.0f}, {20.0f, 1.0f, 20.0f});
  EXPECT_NEAR(m_context.m_vPosition.y, -1.0f + 0.55f, 1e-3f);
  Run({20.0f, -1.0f, 15.0f}, {20.0f, 1.0f, 20.0f});
  EXPECT_NEAR(m_context.m_vPosition.y, -1.0f + 0.275f, 1e-3f);
}

TEST_F(ChaseCollision, ATouchingNearRectangleIsDetectedThenResolvedAtTheCollisionNearPlane) {
  m_record.m_fNearPlaneMargin = 1.0f;
  m_record.m_fCollisionNearPlane = 0.2f;
  m_context.m_fNear = 1.0f;
  // Looking down at 45 degrees from 0.5 m: the rectangle 1 m ahead lies under the ground.
  Run({20.0f, 0.5f, 15.0f}, {20.0f, -0.5f, 16.0f});
  EXPECT_FLOAT_EQ(m_context.m_fNear, 0.2f);
  EXPECT_EQ(m_events.count, 1);
  EXPECT_GT(m_context.m_vPosition.y, 0.45f);
  // Clear of the ground the near plane stays and nothing fires.
  m_context.m_fNear = 1.0f;
  Run({20.0f, 3.0f, 15.0f}, {20.0f, 3.0f, 16.0f});
  EXPECT_FLOAT_EQ(m_context.m_fNear, 1.0f);
  EXPECT_EQ(m_events.count, 1);
}

TEST_F(ChaseCollision, CollisionsOffOrAPathologicalRecordLeaveAFiniteView) {
  m_context.m_bCollisionOff = true;
  Run({20.0f, -1.0f, 15.0f}, {20.0f, 1.0f, 20.0f});
  EXPECT_FLOAT_EQ(m_context.m_vPosition.y, -1.0f);
  m_context.m_bCollisionOff = false;
  m_manager.m_bWall = true;
  m_record.m_fCompenetrationLengthForMaxElevation = 0.0f;  // the climb is complete, not 0 / 0
  m_record.m_bOneRayTest = false;
  Run({20.0f, 2.0f, 14.5f}, {20.0f, 2.0f, 14.5f});  // and a view with no direction
  EXPECT_TRUE(std::isfinite(m_context.m_vPosition.y));
  m_record.m_bOneRayTest = true;
  Run({20.0f, 2.0f, 14.5f}, {20.0f, 1.0f, 20.0f});
  EXPECT_NEAR(m_context.m_vPosition.y, 3.4f, 1e-3f);
  m_record.m_fPersistentResolutionHalvingTime = NAN;
  Run({NAN, 2.0f, 14.5f}, {20.0f, 1.0f, 20.0f});
  EXPECT_TRUE(std::isnan(m_context.m_vPosition.x)) << "a view that is not finite is not touched";
}

TEST_F(ChaseCollision, TheTwoSweepsStepRoundAWallAndFireTheEvent) {
  m_manager.m_bWall = true;
  m_record.m_bOneRayTest = false;
  m_context.m_fNear = 0.1f;
  Run({20.0f, 2.0f, 12.0f}, {20.0f, 1.0f, 20.0f});
  // The near plane's centre (0.1 m ahead of the eye) ends just in front of the wall.
  EXPECT_GT(m_context.m_vPosition.z, 14.85f);
  EXPECT_GT(m_context.m_vPosition.y, 2.0f) << "and higher, towards 2.4 above the bike";
  EXPECT_EQ(m_events.count, 1);
}

// ---- the participants' mounds

class Mounds : public ::testing::Test {
 protected:
  void SetUp() override {
    m_behaviour.SetParams(&m_record);
    SZL_ParticipantRecord rider;
    rider.m_bValid = true;
    rider.m_Matrix.m[3][2] = 0.5f;  // the mound's centre (offset z -0.5) at the origin
    m_context.m_Participants.push_back(rider);
  }
  SZL_CameraData m_context;
  CZL_BellEdgeEllipseCollision::SZL_Params m_record;
  CZL_BellEdgeEllipseCollision m_behaviour;
};

TEST_F(Mounds, TheRimGivesTheFullHeightAndOneMarginFurtherAMetreLess) {
  struct Case {
    V3 point;
    float height;
  } cases[] = {{{0.0f, 0.0f, 0.0f}, 0.3f},          // the centre
               {{1.0f, 0.0f, 0.0f}, 0.3f},          // the rim across (radius 1)
               {{0.0f, 0.0f, 1.5f}, 0.3f},          // the rim along (radius 1.5)
               {{1.3f, 0.0f, 0.0f}, 0.3f - 1.0f}};  // one margin (0.3) outside
  for (const Case& c : cases) {
    EXPECT_NEAR(m_behaviour.ObstacleHeight(m_context, c.point), c.height, 1e-4f) << c.point.x << " " << c.point.z;
  }
  // Nobody valid, or a mound without a size, is no mound.
  m_context.m_Participants[0].m_bValid = false;
  EXPECT_FLOAT_EQ(m_behaviour.ObstacleHeight(m_context, {}), -10000000.0f);
  m_context.m_Participants[0].m_bValid = true;
  for (float bad : {0.0f, -1.0f, NAN}) {
    CZL_BellEdgeEllipseCollision::SZL_Params record;
    record.m_vObstacleRadii.x = bad;
    CZL_BellEdgeEllipseCollision b;
    b.SetParams(&record);
    EXPECT_FLOAT_EQ(b.ObstacleHeight(m_context, {}), -10000000.0f) << bad;
    record.m_vObstacleRadii.x = 1.0f;
    record.m_fMarginLength = bad;
    EXPECT_FLOAT_EQ(b.ObstacleHeight(m_context, {}), -10000000.0f) << bad;
  }
}

TEST_F(Mounds, ACameraOverARiderIsLiftedAndANonCumulativeOneComesBack) {
  m_record.m_bCumulative = false;
  m_context.m_vPosition = {0.0f, 0.1f, -0.2f};
  m_context.m_vInterest = {0.0f, 0.1f, 5.0f};
  m_context.m_fNear = 0.1f;
  m_behaviour.Activate(m_context);
  m_behaviour.Update(m_context);
  EXPECT_GT(m_context.m_vPosition.y, 0.3f) << "every corner above the mound";
  EXPECT_FLOAT_EQ(m_context.m_vInterest.y - m_context.m_vPosition.y, 0.0f) << "the interest rises with it";
  EXPECT_GT(m_behaviour.GetAccumulated().y, 0.2f);
  // The rider has gone: the lift is taken back.
  m_context.m_Participants.clear();
  m_behaviour.Update(m_context);
  EXPECT_NEAR(m_context.m_vPosition.y, 0.1f, 1e-5f);
  EXPECT_NEAR(m_context.m_vInterest.y, 0.1f, 1e-5f);
}

TEST_F(Mounds, NoValidParticipantLiftsNothing) {
  m_context.m_Participants[0].m_bValid = false;
  m_context.m_vPosition = {0.0f, 0.1f, -0.2f};
  m_context.m_vInterest = {0.0f, 0.1f, 5.0f};
  m_behaviour.Update(m_context);
  EXPECT_FLOAT_EQ(m_context.m_vPosition.y, 0.1f);
}

}  // namespace collisionrun_tests
