// The vehicle camera target over a rider of the play fixtures: its frames follow the vehicle.
#include <gtest/gtest.h>

#include <cmath>

#include "PlayElementTestSupport.h"
#include "cameralib/CameraData.h"
#include "cameralib/targets/HvrCameraTarget.h"

namespace {

using cameralib::CZL_HvrCameraTarget;
using KIV::GVector3;

GVector3 Row(const KIV::GMatrix& m, int row) { return {m.m[row][0], m.m[row][1], m.m[row][2]}; }

// A bike standing upright along +z with its front (wheel 0) and rear (wheel 1) contacts on the ground.
struct TargetBike {
  TargetBike() {
    rider.AddWheels();
    Place({0.0f, 0.0f, 50.0f});
  }
  void Place(const GVector3& p) {
    rider.MoveTo(p);
    Physics::Wheel* front = rider.bike.physics->GetWheel(0);
    Physics::Wheel* rear = rider.bike.physics->GetWheel(1);
    front->m_sContact.m_positionBump = {p.x, p.y, p.z + 0.7f};
    rear->m_sContact.m_positionBump = {p.x, p.y, p.z - 0.7f};
    front->m_bOnGround = rear->m_bOnGround = true;
  }
  elementtest::ElementRider<> rider;
};

TEST(HvrCameraTarget, FollowsItsVehicle) {
  TargetBike b;
  CZL_HvrCameraTarget target(b.rider.bike.vehicle.get());
  cameralib::SZL_CameraData context;
  context.m_fTimeStep = 1.0f / 60.0f;
  target.UpdateParts(context);
  EXPECT_FLOAT_EQ(Row(target.GetMatrix(0), 3).z, 50.0f);
  // The contact frame runs from the rear contact to the front one, at their middle.
  EXPECT_NEAR(Row(target.GetMatrix(1), 2).z, 1.0f, 1e-5f);
  EXPECT_NEAR(Row(target.GetMatrix(1), 3).z, 50.0f, 1e-5f);

  b.Place({3.0f, 1.0f, 80.0f});
  b.rider.bike.physics->m_fSpeed = 10.0f;
  target.UpdateParts(context);
  const GVector3 at = Row(target.GetMatrix(0), 3);
  EXPECT_FLOAT_EQ(at.x, 3.0f);
  EXPECT_FLOAT_EQ(at.y, 1.0f);
  EXPECT_FLOAT_EQ(at.z, 80.0f);
  for (int part : {2, 4, 6, 7}) EXPECT_FLOAT_EQ(Row(target.GetMatrix(part), 3).z, 80.0f) << "part " << part;
  const cameralib::BaseStateVar* velocity = target.FindStateVar(CObjectId("Velocity"));
  ASSERT_NE(velocity, nullptr);
  EXPECT_FLOAT_EQ(velocity->GetValue(target), 36.0f);
}

// Moving sideways at v m/s while facing +z: the heading frame turns towards the velocity by
// (v - 2) / 4 between 2 and 6 m/s, and fully above.
TEST(HvrCameraTarget, HeadingTurnsTowardsTheVelocityWithSpeed) {
  const struct {
    float speed;
    float x, z;  // the heading before normalisation
  } cases[] = {{1.0f, 0.0f, 1.0f}, {4.0f, 0.5f, 0.5f}, {8.0f, 1.0f, 0.0f}};
  for (const auto& c : cases) {
    TargetBike b;
    b.rider.bike.physics->m_reference.m_linearVelocity = {c.speed, 0.0f, 0.0f};
    CZL_HvrCameraTarget target(b.rider.bike.vehicle.get());
    cameralib::SZL_CameraData context;
    target.UpdateParts(context);
    const GVector3 forward = Row(target.GetMatrix(2), 2);
    const float length = std::sqrt(c.x * c.x + c.z * c.z);
    EXPECT_NEAR(forward.x, c.x / length, 1e-5f) << c.speed;
    EXPECT_NEAR(forward.z, c.z / length, 1e-5f) << c.speed;
  }
}

TEST(HvrCameraTarget, ARespawnOpensTheGraceWindowAndWithoutWheelsPartOneIsTheBodyFrame) {
  elementtest::ElementRider<> rider;  // no wheels
  CZL_HvrCameraTarget target(rider.bike.vehicle.get());
  rider.bike.physics->GetRespawnPublisher().Notify([](Physics::VehicleRespawnObserver& o) { o.OnRespawn(); });
  EXPECT_FLOAT_EQ(target.GetRespawnCountdown(), 0.5f);
  cameralib::SZL_CameraData context;
  context.m_fTimeStep = 0.25f;
  target.UpdateParts(context);
  EXPECT_FLOAT_EQ(target.GetRespawnCountdown(), 0.25f);
  EXPECT_FLOAT_EQ(Row(target.GetMatrix(1), 2).z, 1.0f);
  EXPECT_FLOAT_EQ(Row(target.GetMatrix(1), 3).z, 50.0f);
  EXPECT_FALSE(std::isnan(Row(target.GetMatrix(1), 0).x));
}

}  // namespace
