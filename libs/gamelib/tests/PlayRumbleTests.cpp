// The play component's rumble step: a stored wall hit reaches its pad's motors, while quiet
// vehicles, a switched-off rumble and a wheel start nothing.
#include <gtest/gtest.h>

#include <string>

#include "PlayTestSupport.h"
#include "gamelib/config/NamedFloatTables.h"
#include "kiv/input/InputManager.h"
#include "kiv/input/InputTypes.h"
#include "physics/pilot/CollisionInfo.h"

namespace playrumble_tests {

constexpr const char* kTables =
    "<T>"
    "<Table name=\"WallColli\"><Row><V val=\"1\"/></Row><Row><V val=\"0.8\"/></Row></Table>"
    "</T>";

class PlayRumbleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearNamedFloatTables();
    ASSERT_TRUE(LoadNamedFloatTablesFromText(kTables, std::char_traits<char>::length(kTables)));
    ASSERT_TRUE(input.RegisterDeviceKind(4));
    ASSERT_TRUE(input.ConnectPad(0));
    KIV::SInputPadDesc wheel;
    wheel.m_bWheel = true;
    ASSERT_TRUE(input.ConnectPad(1, wheel));
  }
  void TearDown() override { ClearNamedFloatTables(); }

  // Two rumble steps after a wall hit of the given vehicle on the device: whether a motor turns.
  bool WallHitTurnsAMotor(playtest::PlayVehicle<>& v, int device) {
    v.play->m_Rumble.m_fRumbleDeltaSpeed = 80.0f;
    v.play->m_Rumble.m_uRumbleDir = 2;
    v.play->UpdateRumble(&input, device, 0.1f);
    v.play->UpdateRumble(&input, device, 0.1f);
    const KIV::CInputManager::SMotorState state = input.GetMotorState(device);
    return state.m_values[0] > 0.0f || state.m_values[1] > 0.0f;
  }

  KIV::CInputManager input;
};

TEST_F(PlayRumbleTest, AWallHitReachesThePadAndApplyingForNoTimeStopsIt) {
  playtest::PlayVehicle<> v(0);
  EXPECT_TRUE(WallHitTurnsAMotor(v, 0));
  v.play->ApplyRumble(&input, 0, 0.0f);
  EXPECT_FLOAT_EQ(input.GetMotorState(0).m_values[0], 0.0f);
}

TEST_F(PlayRumbleTest, QuietVehiclesSwitchedOffRumbleAndWheelsStartNothing) {
  struct Case {
    const char* what;
    KIV::uint16 flags;
    bool rumbleOn;
    bool active;
    int device;
  };
  const Case cases[] = {
      {"remote", 0x2000, true, true, 0},
      {"switched off", 0, false, true, 0},
      {"inactive", 0, true, false, 0},
      {"wheel", 0, true, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    playtest::PlayVehicle<> v(0, c.flags);
    v.play->EnableForceFeedback = c.rumbleOn;
    v.vehicle->IsActive = c.active;
    EXPECT_FALSE(WallHitTurnsAMotor(v, c.device));
  }
  playtest::PlayVehicle<> v(0);
  v.play->UpdateRumble(nullptr, 0, 0.1f);  // no input system: nothing at all
  v.play->UpdateRumble(&input, -1, 0.1f);  // no device
  v.play->ApplyRumble(nullptr, 0, 0.1f);
}

// Collisions reach the play component through its physics vehicle, once per step: the strongest
// impact gives the pad its speed and kind, the front magnitude keeps the largest, the side the last
// (with its sign); impacts below 2 m/s per unit of mass give no magnitude, 10 or more the whole.
TEST_F(PlayRumbleTest, CollisionsOfTheVehicleFeedTheRumbleAndTheForceFeedback) {
  playtest::PlayVehicle<> v(0);
  v.physics->PlaceAt({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, -1);  // forward +z, side +x
  v.physics->m_reference.m_mass = 100.0f;
  auto hit = [&](float impulse, const KIV::GVector3& normal, KIV::uint32 kind) {
    Physics::CollisionInfo record;
    record.Set({}, {}, {}, normal, impulse, kind, Physics::NoCollisionMaterial(), nullptr, nullptr);
    v.physics->GetCollisionAccumulator().OnCollision(record);
    v.physics->GetCollisionAccumulator().Flush();
  };
  CZL_PlayComponent& play = *v.play;
  hit(600.0f, {0.0f, 0.0f, 1.0f}, 0);  // 6 m/s head-on into the scenery
  EXPECT_FLOAT_EQ(play.m_Rumble.m_fRumbleDeltaSpeed, 6.0f * 3.6f);
  EXPECT_EQ(play.m_Rumble.m_uRumbleDir, 2u);
  EXPECT_FLOAT_EQ(play.FrontCollisionMagnitude, 0.5f);
  EXPECT_FLOAT_EQ(play.SideCollisionMagnitude, 0.0f);
  hit(1200.0f, {-1.0f, 0.0f, 0.0f}, 1);  // 12 m/s from the side, another vehicle
  EXPECT_FLOAT_EQ(play.m_Rumble.m_fRumbleDeltaSpeed, 12.0f * 3.6f);
  EXPECT_EQ(play.m_Rumble.m_uRumbleDir, 6u);
  EXPECT_FLOAT_EQ(play.FrontCollisionMagnitude, 0.5f);
  EXPECT_FLOAT_EQ(play.SideCollisionMagnitude, -1.0f);
  hit(300.0f, {1.0f, 0.0f, 0.0f}, 2);  // weaker than the step's strongest: ignored
  EXPECT_FLOAT_EQ(play.m_Rumble.m_fRumbleDeltaSpeed, 12.0f * 3.6f);
  EXPECT_FLOAT_EQ(play.SideCollisionMagnitude, -1.0f);
  // The pad's step consumes the impact; the wheel's magnitudes wait for the force feedback.
  play.ApplyRumble(&input, 0, 0.0f);
  EXPECT_FLOAT_EQ(play.m_Rumble.m_fRumbleDeltaSpeed, 0.0f);
  EXPECT_EQ(play.m_Rumble.m_uRumbleDir, 0u);
  hit(300.0f, {1.0f, 0.0f, 0.0f}, 2);
  EXPECT_EQ(play.m_Rumble.m_uRumbleDir, 4u);
  EXPECT_FLOAT_EQ(play.SideCollisionMagnitude, 0.125f);
  EXPECT_FLOAT_EQ(play.FrontCollisionMagnitude, 0.5f);
  hit(1500.0f, {0.0f, 0.0f, -1.0f}, 0);  // 15 m/s: the whole front magnitude
  EXPECT_FLOAT_EQ(play.FrontCollisionMagnitude, 1.0f);
  EXPECT_FLOAT_EQ(play.SideCollisionMagnitude, 0.0f);
  // No mass, no measure.
  play.ApplyRumble(&input, 0, 0.0f);
  v.physics->m_reference.m_mass = 0.0f;
  hit(1500.0f, {1.0f, 0.0f, 0.0f}, 0);
  EXPECT_FLOAT_EQ(play.m_Rumble.m_fRumbleDeltaSpeed, 0.0f);
}

}  // namespace playrumble_tests
