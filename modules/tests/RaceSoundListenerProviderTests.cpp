// The race's listener provider: one listener per view of the race, each refreshed from its viewport's
// camera every frame; without the race cameras the race keeps its one listener where it is.
#include <gtest/gtest.h>

#include <vector>

#include "gamelib/AbsRace/Race.h"
#include "modules/audio/RaceSoundListenerProvider.h"
#include "modules/audio/RaceViewportServices.h"
#include "sound/game/ZL_SoundManager.h"

namespace race_listener_provider_tests {

using RaceViewportServices::ViewportCamera;

class Viewports : public RaceViewportServices::IRaceViewportAccess {
 public:
  int GetViewportCount(CAbsRace&) override { return static_cast<int>(cameras.size()); }
  bool GetViewportCamera(CAbsRace&, int viewport, ViewportCamera& out) override {
    if (viewport < 0 || viewport >= static_cast<int>(cameras.size())) return false;
    out = cameras[static_cast<size_t>(viewport)];
    return true;
  }
  std::vector<ViewportCamera> cameras;
};

class RaceListenerProviderTest : public ::testing::Test {
 protected:
  void SetUp() override { m_sound = CZL_SoundManager::GetInstance(); }
  void TearDown() override {
    RaceViewportServices::SetRaceViewportAccess(nullptr);
    CZL_SoundManager::DestroyInstance();
  }
  // A chase camera 4 behind and 3 above a bike at x = 10 heading along -z, looking 2 ahead of it.
  static ViewportCamera Chase(float x, int kind) {
    ViewportCamera c;
    c.position = {x, 3.0f, 4.0f};
    c.target = {x, 0.0f, 0.0f};
    c.up = {0.0f, 2.0f, 0.0f};
    c.velocity = {0.0f, 0.0f, -7.0f};
    c.kind = kind;
    c.followedPosition = {x, 0.0f, 0.0f};
    c.followedVelocity = {0.0f, 0.0f, -8.0f};
    return c;
  }
  CZL_SoundManager* m_sound = nullptr;
};

TEST(RaceListenerViewCodeTest, CameraKindsGiveTheListenersViewCodes) {
  const int codes[][2] = {{0, 5}, {1, 5}, {2, 1}, {3, 2}, {4, 3}, {5, 10}, {6, 7}, {7, 8}, {8, 9}, {9, 1}, {-1, 1}};
  for (const auto& c : codes) EXPECT_EQ(RaceSoundListenerProvider::GetViewCode(c[0]), c[1]) << "kind " << c[0];
}

TEST_F(RaceListenerProviderTest, EveryViewGetsAListenerFedFromItsCamera) {
  Viewports viewports;
  viewports.cameras = {Chase(10.0f, 3), Chase(-50.0f, 3)};
  RaceViewportServices::SetRaceViewportAccess(&viewports);
  {
    CRace race;
    race.SetupSounds(nullptr);
    ASSERT_EQ(m_sound->GetListenerCount(), 2);
    race.UpdateListener();
    const RaceSoundListener::CameraRecord& record = m_sound->GetListener(0)->GetCameraRecord();
    EXPECT_EQ(record.viewCode, 2);
    EXPECT_FLOAT_EQ(m_sound->GetListener(1)->GetCameraRecord().targetPosition.x, -50.0f);
    // Forward (0, -0.6, -0.8) without its part along the up (0, 2, 0): divided by |up|^2, not normalised.
    EXPECT_FLOAT_EQ(record.cameraForward.x, 0.0f);
    EXPECT_NEAR(record.cameraForward.y, 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(record.cameraForward.z, -0.8f);
    EXPECT_FLOAT_EQ(record.cameraUp.y, 2.0f);
    EXPECT_FLOAT_EQ(record.cameraVelocity.z, -7.0f);
    EXPECT_FLOAT_EQ(record.targetVelocity.z, -8.0f);
    EXPECT_FLOAT_EQ(record.targetPosition.x, 10.0f);
    // The far chase view puts the ear 2 above and 3.5 behind the bike (no preset file here).
    EXPECT_FLOAT_EQ(m_sound->GetListener(0)->GetPosition().x, 10.0f);
    EXPECT_FLOAT_EQ(m_sound->GetListener(0)->GetPosition().y, 2.0f);
    EXPECT_FLOAT_EQ(m_sound->GetListener(0)->GetPosition().z, 3.5f);
    // Listener 1 maps its surroundings around listener 0: its bike is listener 0's bike.
    KIV::GVector3 mapped;
    EXPECT_EQ(m_sound->MapToListener(1, {-50.0f, 0.0f, 0.0f}, mapped), 1);
    EXPECT_NEAR(mapped.x, 10.0f, 1e-4f);
    EXPECT_NEAR(mapped.y, 0.0f, 1e-4f);
  }
  EXPECT_EQ(m_sound->GetListenerCount(), 0) << "the race's end lets its listeners go";
}

TEST_F(RaceListenerProviderTest, WithoutRaceCamerasTheMainListenerStaysWhereItIs) {
  CRace race;
  race.SetupSounds(nullptr);
  ASSERT_EQ(m_sound->GetListenerCount(), 1);
  race.UpdateListener();
  EXPECT_EQ(m_sound->GetListener(0)->GetCameraRecord().viewCode, -1);
  EXPECT_FLOAT_EQ(m_sound->GetListener(0)->GetPosition().x, 0.0f);
}

}  // namespace race_listener_provider_tests
