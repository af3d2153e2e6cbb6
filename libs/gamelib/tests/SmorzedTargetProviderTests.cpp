// The smoothed target provider over a rider of the play fixtures: it damps a jump of the bike's
// heading and moves the aim point away while the bike is down.
#include <gtest/gtest.h>

#include <cmath>

#include "PlayElementTestSupport.h"
#include "cameralib/CameraData.h"
#include "cameralib/targets/HvrCameraTarget.h"
#include "cameralib/targets/SmorzedTargetProvider.h"

namespace {

using cameralib::CZL_SmorzedTargetProvider;
using KIV::GVector3;

constexpr float kStep = 1.0f / 60.0f;

struct ProvidedBike {
  ProvidedBike() : target(rider.bike.vehicle.get()) {
    rider.AddWheels();
    SetWheelsDown(true);
    context.m_pTarget = &target;
    context.m_fTimeStep = kStep;
    provider.SetParams(&params);
    provider.Activate(context);
  }
  void SetWheelsDown(bool down) {
    for (KIV::uint32 i = 0; i < 2; ++i) rider.bike.physics->GetWheel(i)->m_bOnGround = down;
  }
  // The body turned about the vertical by yaw radians, or upside down.
  void Pose(float yaw, bool upsideDown = false) {
    KIV::GMatrix& m = rider.bike.physics->m_reference.m_pose;
    m = KIV::GMatrix::IDENTITY;
    const float s = std::sin(yaw), c = std::cos(yaw), up = upsideDown ? -1.0f : 1.0f;
    m.m[0][0] = c * up;
    m.m[0][2] = -s * up;
    m.m[1][1] = up;
    m.m[2][0] = s;
    m.m[2][2] = c;
  }
  void Run(float seconds) {
    for (int i = 0; i < static_cast<int>(seconds / kStep + 0.5f); ++i) provider.Update(context);
  }
  GVector3 Aim() const {
    const KIV::GMatrix& m = provider.GetMatrix();
    return {m.m[3][0], m.m[3][1], m.m[3][2]};
  }
  elementtest::ElementRider<> rider;
  cameralib::CZL_HvrCameraTarget target;
  CZL_SmorzedTargetProvider::SZL_Params params;
  CZL_SmorzedTargetProvider provider;
  cameralib::SZL_CameraData context;
};

TEST(SmorzedTargetProvider, DampsAJumpOfTheHeading) {
  ProvidedBike b;
  b.Run(0.5f);
  EXPECT_NEAR(b.provider.GetHeading(), 0.0f, 1e-5f);
  b.Pose(1.5707964f);  // the bike swings a quarter turn in one frame
  b.Run(kStep);
  EXPECT_LT(b.provider.GetHeading(), 0.3f) << "one frame later the view has barely turned";
  b.Run(0.1f);
  EXPECT_GT(b.provider.GetHeading(), 0.0f);
  EXPECT_LT(b.provider.GetHeading(), 1.2f);
  b.Run(4.0f);
  EXPECT_NEAR(b.provider.GetHeading(), 1.5707964f, 0.05f) << "and settles on the new heading";
  EXPECT_FALSE(b.provider.IsCrashing());
  // A heading across the half turn is reached the short way round, not by a full spin.
  b.Pose(3.1f);
  b.Run(4.0f);
  b.Pose(-3.1f);
  b.Run(kStep);
  EXPECT_GT(b.provider.GetHeading(), 3.0f);
}

TEST(SmorzedTargetProvider, UpsideDownMovesTheAimPointAwayUntilTheBikeIsBackOnItsWheels) {
  ProvidedBike b;
  const GVector3 at = b.rider.bike.physics->m_reference.m_position;
  b.Pose(0.0f, true);  // at rest, upside down
  b.SetWheelsDown(false);
  b.Run(kStep);
  EXPECT_TRUE(b.provider.IsCrashing());
  b.Run(6.0f);
  EXPECT_NEAR(b.Aim().z - at.z, 1.5f, 0.05f) << "1.5 m along the smoothed heading";
  b.Pose(0.0f);  // upright but in the air: still down
  b.Run(kStep);
  EXPECT_TRUE(b.provider.IsCrashing());
  b.SetWheelsDown(true);
  b.rider.bike.physics->m_reference.m_angularVelocity = {0.0f, 1.0f, 0.0f};  // 57 degrees per second
  b.Run(kStep);
  EXPECT_TRUE(b.provider.IsCrashing()) << "still turning faster than 40 degrees per second";
  b.rider.bike.physics->m_reference.m_angularVelocity = {};
  b.Run(kStep);
  EXPECT_FALSE(b.provider.IsCrashing());
  b.Run(6.0f);
  EXPECT_NEAR(b.Aim().z - at.z, 0.0f, 0.05f);
}

TEST(SmorzedTargetProvider, AHardStopOrAFastSpinStartsTheCrashState) {
  const struct {
    GVector3 acceleration;
    GVector3 angularVelocity;
    bool crash;
  } cases[] = {
      {{0.0f, 0.0f, -29.0f}, {}, false},
      {{0.0f, 0.0f, -30.0f}, {}, true},
      {{0.0f, 0.0f, 40.0f}, {}, false},  // accelerating hard is no crash
      {{}, {0.0f, 1.3f, 0.0f}, false},   // 74 degrees per second
      {{}, {0.0f, 1.4f, 0.0f}, true},    // 80.2
  };
  for (const auto& c : cases) {
    ProvidedBike b;
    b.rider.bike.physics->m_reference.m_linearAcceleration = c.acceleration;
    b.rider.bike.physics->m_reference.m_angularVelocity = c.angularVelocity;
    b.Run(kStep);
    EXPECT_EQ(b.provider.IsCrashing(), c.crash) << c.acceleration.z << " " << c.angularVelocity.y;
  }
}

}  // namespace
