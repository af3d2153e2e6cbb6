// The race seen through its camera manager: three riders on a straight, the sample camera files
// loaded for one view; the engine camera stands behind the followed bike every frame, moves to
// another rider when the manager is told to follow him, steps through the game cameras, and two runs
// give the same matrices.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "PlayElementTestSupport.h"
#include "cameralib/CameraData.h"
#include "cameralib/race/RaceViewManager.h"
#include "cameralib/targets/HvrCameraTarget.h"
#include "gamelib/race/VehicleData.h"
#include "kiv/render/Camera.h"
#include "renderlib/world/Base3dWorld.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace racecameramanager_tests {

using cameralib::CZL_HvrCameraTarget;

std::string CameraSample(const char* name) {
  std::ifstream in(std::string(GAMELIB_CAMERA_SAMPLE_DATA) + "/" + name);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Three riders side by side on a straight along +z; rider 1 is the human.
struct StraightRace {
  StraightRace() {
    for (int i = 0; i < 3; ++i) {
      riders.push_back(std::make_unique<elementtest::ElementRider<>>(i));
      riders[i]->bike.vehicle->SetCameraTarget(MemNew<CZL_HvrCameraTarget>(riders[i]->bike.vehicle.get()));
      data[i].Vehicle = riders[i]->bike.vehicle.get();
      data[i].Index = i;
      race.VehicleData[i] = &data[i];
    }
    race.SetParticipants(3, &data[1]);
    Place(0.0f);
  }
  ~StraightRace() {
    for (CAbsVehicleData*& d : race.VehicleData) d = nullptr;  // the fixture's own
  }
  // Rider i at 4 m intervals across the track, z metres along it, rider 2 ahead by 10 m.
  void Place(float z) {
    for (int i = 0; i < 3; ++i) riders[i]->MoveTo({4.0f * static_cast<float>(i - 1), 0.0f, 50.0f + z + (i == 2 ? 10.0f : 0.0f)});
  }
  KIV::GVector3 BikeAt(int i) const {
    const KIV::GMatrix& m = riders[i]->bike.vehicle->GetCameraTarget()->GetMatrix(0);
    return {m.m[3][0], m.m[3][1], m.m[3][2]};
  }
  CZL_BaseVehicle* Vehicle(int i) const { return riders[i]->bike.vehicle.get(); }

  struct Race : racetest::TestRace {
    void SetParticipants(int count, CAbsVehicleData* human) {
      m_iParticipantCount = count;
      m_HumanParticipants.PushBack(human);
    }
  } race;
  CAbsVehicleData data[3];
  std::vector<std::unique_ptr<elementtest::ElementRider<>>> riders;
};

class RaceCameraManagerRace : public xmltest::XmlFolderTest {
 protected:
  void SetUp() override {
    XmlFolderTest::SetUp();
    for (const char* name : {"RaceCameraManager.xml", "RaceSmoothingRules.xml", "Cameras.xml", "ExtraBehaviours.xml"}) {
      ASSERT_TRUE(MakeImage((std::string("Data/Cameras/") + name).c_str(), CameraSample(name))) << name;
    }
  }

  struct Seen {
    KIV::GVector3 eye;
    std::vector<float> matrix;
  };

  // 240 frames at 60 Hz, the riders moving 0.25 m a frame; from frame 120 the view follows rider 2
  // (reset); at frames 180 and 200 the player changes camera. What the engine camera showed.
  std::vector<Seen> Ride(StraightRace& r, std::vector<int>* gameCameras = nullptr) {
    RenderLib::Base3dWorld world("RaceCameraWorld");
    world.Initialize(1);
    KIV::CCamera camera(0);
    camera.SetViewport(0, 0, 1280, 720, 0.0f, 1.0f);
    world.SetCurrentCamera(&camera, 0);
    auto* views = MemNew<CZL_RaceViewManger>();
    views->LoadRaceCameras(&r.race, 1, nullptr, &world, nullptr, nullptr);
    RaceCameraManager* manager = views->GetRaceManager(0);
    std::vector<Seen> seen;
    if (manager == nullptr) {
      ADD_FAILURE() << "no race camera manager";
      MemDelete(views);
      world.SetCurrentCamera(nullptr, 0);
      return seen;
    }
    for (int frame = 0; frame < 240; ++frame) {
      r.Place(0.25f * static_cast<float>(frame));
      if (frame == 120) manager->FollowVehicle(r.Vehicle(2), true);
      if (frame == 180 || frame == 200) manager->CycleGameCamera();
      views->Update(static_cast<float>(frame) / 60.0f);
      views->RunLateCameras();
      const float* w = camera.GetWorldMatrix();
      seen.push_back({{w[12], w[13], w[14]}, std::vector<float>(w, w + 16)});
      if (gameCameras != nullptr) gameCameras->push_back(manager->GetGameCameraIndex());
    }
    EXPECT_EQ(world.KIV::CWorld::GetCurrentCamera(), &camera) << "the world is drawn with the race view's camera";
    MemDelete(views);
    world.SetCurrentCamera(nullptr, 0);
    return seen;
  }
};

TEST_F(RaceCameraManagerRace, TheChaseCameraFollowsTheRiderItIsToldToFollow) {
  StraightRace r;
  std::vector<int> gameCameras;
  const std::vector<Seen> seen = Ride(r, &gameCameras);
  ASSERT_EQ(seen.size(), 240u);
  for (size_t f = 0; f < seen.size(); ++f) {
    for (float v : seen[f].matrix) ASSERT_TRUE(std::isfinite(v)) << "frame " << f;
  }
  // Frames 1 to 119 behind the human (rider 1, at x = 0), 150 to 179 behind rider 2 (x = 4).
  auto behind = [&](size_t f, float bikeX, float bikeZ) {
    const KIV::GVector3& eye = seen[f].eye;
    EXPECT_NEAR(eye.x, bikeX, 0.05f) << "frame " << f << ": on the bike's line";
    EXPECT_GT(bikeZ - eye.z, 2.0f) << "frame " << f << ": behind the bike";
    EXPECT_LT(bikeZ - eye.z, 4.0f) << "frame " << f << ": within the chase range";
    EXPECT_GT(eye.y, 0.3f) << "frame " << f << ": above the ground";
  };
  for (size_t f = 1; f < 120; f += 7) behind(f, 0.0f, 50.0f + 0.25f * static_cast<float>(f));
  for (size_t f = 121; f < 180; f += 7) behind(f, 4.0f, 60.0f + 0.25f * static_cast<float>(f));
  EXPECT_EQ(gameCameras[100], 0) << "the chase camera first";
  EXPECT_EQ(gameCameras[190], 1) << "the camera change steps to the next game camera";
  EXPECT_EQ(gameCameras[239], 2);
  // Another run of the same race gives the same frames, bit for bit.
  StraightRace again;
  const std::vector<Seen> second = Ride(again);
  ASSERT_EQ(second.size(), seen.size());
  for (size_t f = 0; f < seen.size(); ++f) ASSERT_EQ(second[f].matrix, seen[f].matrix) << "frame " << f;
}

}  // namespace racecameramanager_tests
