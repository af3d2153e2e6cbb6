// The race seen through its camera manager: three riders on a straight, the sample camera files
// loaded for one view; the engine camera stands behind the followed bike every frame, moves to
// another rider when the manager is told to follow him, steps through the game cameras, and two runs
// give the same matrices.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "PlayElementTestSupport.h"
#include "cameralib/CameraData.h"
#include "cameralib/race/RaceCameraAccess.h"
#include "cameralib/race/RaceViewManager.h"
#include "cameralib/CameraModes.h"
#include "modules/audio/RaceCameraViewportAccess.h"
#include "modules/audio/RaceSoundListenerProvider.h"
#include "cameralib/targets/HvrCameraTarget.h"
#include "gamelib/race/VehicleData.h"
#include "kiv/input/InputManager.h"
#include "kiv/render/Camera.h"
#include "renderlib/world/Base3dWorld.h"
#include "sound/game/CodriverVoiceInput.h"
#include "sound/game/SoundInput.h"
#include "vehicle/sound/CodriverVoiceInputProvider.h"
#include "vehicle/sound/SoundInputProvider.h"
#include "vehicle/sound/VehicleSoundServices.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"
#include "xmllib/tests/XmlTestSupport.h"

namespace racecameramanager_tests {

using cameralib::CZL_HvrCameraTarget;

std::string ReadWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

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
  std::vector<Seen> Ride(StraightRace& r, std::vector<int>* gameCameras = nullptr,
                         const std::function<void(int, RaceCameraManager&)>& eachFrame = {}) {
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
      if (eachFrame) eachFrame(frame, *manager);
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

// The followed rider's line carries the track description's TV stretches (sample flag = camera + 1):
// the target frame says where along the line the bike is and whose TV stretch it rides.
TEST_F(RaceCameraManagerRace, TheTargetFrameCarriesTheTrackPositionAndTheTvStretchOfTheFollowedBike) {
  StraightRace r;
  CZL_SampledSpline& line = r.riders[1]->spline;
  for (int i = 0; i < line.SampleCount; ++i) line.Sample[i].SampleFlagsB = i >= 55 && i < 65 ? 1 : i >= 65 && i < 75 ? 4 : 0;
  struct Frame {
    float bikeZ;
    bool hasPosition;
    float distance;
    float length;
    int tv;
  };
  std::vector<Frame> frames;
  Ride(r, nullptr, [&](int frame, RaceCameraManager& manager) {
    const cameralib::SZL_TargetFrame& t = manager.GetCameraData().m_TargetFrame;
    const float z = frame < 120 ? r.BikeAt(1).z : r.BikeAt(2).z;
    frames.push_back({z, t.m_bHasTrackPosition, t.m_fTrackDistance, t.m_fTrackLength, t.m_iTvCameraIndex});
  });
  ASSERT_EQ(frames.size(), 240u);
  int seen[5] = {};
  for (int f = 1; f < 120; ++f) {
    const Frame& at = frames[static_cast<size_t>(f)];
    ASSERT_TRUE(at.hasPosition) << f;
    EXPECT_NEAR(at.distance, at.bikeZ, 1.01f) << "frame " << f;
    EXPECT_FLOAT_EQ(at.length, line.Length);
    // Clear of the stretch ends by more than a sample.
    const float z = at.bikeZ;
    if (std::fabs(z - 55.0f) < 1.5f || std::fabs(z - 65.0f) < 1.5f || std::fabs(z - 75.0f) < 1.5f) continue;
    const int expected = z > 55.0f && z < 65.0f ? 0 : z > 65.0f && z < 75.0f ? 3 : -1;
    EXPECT_EQ(at.tv, expected) << "frame " << f << " at z " << z;
    ++seen[expected + 1];
  }
  EXPECT_GT(seen[0], 10) << "before the first stretch and after the last";
  EXPECT_GT(seen[1], 10) << "TV camera 0's stretch";
  EXPECT_GT(seen[4], 10) << "TV camera 3's stretch";
  // From frame 120 the view follows rider 2, whose line has no TV stretches.
  for (size_t f = 125; f < 240; f += 10) {
    EXPECT_EQ(frames[f].tv, -1) << f;
    EXPECT_NEAR(frames[f].distance, frames[f].bikeZ, 1.01f) << f;
  }
}

// The race's camera operations reach its own camera holder: follow a rider, find and push cameras,
// switch to the warm-up set and back; a race without cameras answers nothing.
TEST_F(RaceCameraManagerRace, TheRacesCameraAccessWorksOnItsCameraHolder) {
  StraightRace r;
  RenderLib::Base3dWorld world("RaceAccessWorld");
  world.Initialize(1);
  KIV::CCamera camera(0);
  camera.SetViewport(0, 0, 1280, 720, 0.0f, 1.0f);
  world.SetCurrentCamera(&camera, 0);
  RaceCameraAccess access;
  KIV::GVector3 eye;
  EXPECT_EQ(access.GetViewportCount(r.race), 0);
  EXPECT_EQ(access.FindCamera(r.race, 0, "Cameras"), nullptr);
  EXPECT_FALSE(access.GetCurrentCameraPosition(r.race, eye));
  access.UseWarmupCameras(r.race);  // nothing to switch

  auto* views = MemNew<CZL_RaceViewManger>();
  views->LoadRaceCameras(&r.race, 1, nullptr, &world, nullptr, nullptr);
  r.race.SetRaceViews(views);
  RaceCameraManager* manager = views->GetRaceManager(0);
  ASSERT_NE(manager, nullptr);
  EXPECT_EQ(access.GetViewportCount(r.race), 1);
  views->Update(0.0f);
  EXPECT_EQ(access.GetFollowedObject(r.race, 0), r.Vehicle(1)) << "the human first";
  access.FollowObject(r.race, 0, r.Vehicle(2), true);
  views->Update(1.0f / 60.0f);
  EXPECT_EQ(access.GetFollowedObject(r.race, 0), r.Vehicle(2));
  ASSERT_TRUE(access.GetCurrentCameraPosition(r.race, eye));
  EXPECT_LT(eye.z, r.BikeAt(2).z) << "behind the rider followed now";
  EXPECT_EQ(access.GetFollowedObject(r.race, 1), nullptr) << "no second view";

  void* game = access.FindCamera(r.race, 0, "Cameras\\Game Cameras");
  ASSERT_NE(game, nullptr);
  EXPECT_EQ(game, manager->GetGameSet());
  EXPECT_EQ(access.FindCamera(r.race, 0, "Cameras\\None"), nullptr);
  EXPECT_FALSE(access.SetNextCameraUpParents(r.race, "Cameras\\None"));
  EXPECT_FALSE(access.HasOverrideCamera(r.race, 0));
  manager->UseReplayCameras();
  EXPECT_TRUE(access.HasOverrideCamera(r.race, 0)) << "the replay is the special camera mode";
  access.ClearSpecialCameraMode(r.race);
  EXPECT_FALSE(access.HasOverrideCamera(r.race, 0));

  access.UseWarmupCameras(r.race);
  views->Update(2.0f / 60.0f);
  EXPECT_EQ(manager->GetCurrentChild(), manager->GetMainSet());
  EXPECT_EQ(manager->GetMainSet()->GetCurrentChild(), manager->GetWarmupSet()) << "the warm-up set shows";
  EXPECT_FALSE(access.HasOverrideCamera(r.race, 0));
  access.UseGameCameras(r.race, 0);
  views->Update(3.0f / 60.0f);
  EXPECT_EQ(manager->GetMainSet()->GetCurrentChild(), manager->GetGameSet());
  EXPECT_TRUE(access.SetNextCameraUpParents(r.race, "Cameras\\Game Cameras"));
  EXPECT_EQ(access.FindTvCameraSet(r.race), nullptr) << "no TV file in this race";
  EXPECT_EQ(access.FindTvCameraAt(r.race, nullptr, 0), -1);

  r.race.SetRaceViews(nullptr);
  world.SetCurrentCamera(nullptr, 0);
}

// The replay's flying camera on the player's pad (the shipped camera action map): d-pad right steps
// to the next rider, d-pad up gives the view a quarter turn of roll and a second press takes it
// back, the right trigger rolls it, the right shoulder zooms in; back on the game cameras the view
// follows the rider the replay camera started with.
// The human's sound component with the co-driver's voices: one voice every 5 s, no voice kind on.
class CodriverSound : public VehicleSoundServices::ISoundAccess {
 public:
  explicit CodriverSound(CZL_BaseVehicle* human) : m_human(human) {}
  bool HasSoundComponent(CZL_BaseVehicle& vehicle) override { return &vehicle == m_human; }
  CodriverVoiceInput* GetCodriverVoiceInput(CZL_BaseVehicle&) override { return &voice; }
  bool IsVoiceKindEnabled(CZL_BaseVehicle&, int) override { return false; }
  bool GetCodriverVoiceTiming(CZL_BaseVehicle&, float (&timing)[5]) override {
    const float kTiming[5] = {10.0f, 0.0f, 5.0f, 10.0f, 10.0f};  // stand-still, collision, interval, flag, repeat
    for (int i = 0; i < 5; ++i) timing[i] = kTiming[i];
    return true;
  }
  IVehicleSoundInput* GetSoundInput(CZL_BaseVehicle& vehicle) override { return &vehicle == m_human ? &input : nullptr; }
  bool HasFeature(CZL_BaseVehicle& vehicle, EFeature feature) override {
    return &vehicle == m_human && (feature == kHighlighted || feature == kCodriverVoices);
  }
  CodriverVoiceInput voice;
  SoundInput input{2};

 private:
  CZL_BaseVehicle* m_human;
};

// The program hands every presented race frame the application's running time first and the frame's
// time second. Minutes into the program, the race cameras' clock still moves by the frame's time (so
// a camera sees 1/60 s a frame, not its 0.2 s clamp), and so does the co-driver's voice timing.
TEST_F(RaceCameraManagerRace, ARaceFrameMovesTheCamerasAndTheSoundInputsByTheFramesTimeOnly) {
  StraightRace r;
  RenderLib::Base3dWorld world("RaceClockWorld");
  world.Initialize(1);
  KIV::CCamera camera(0);
  camera.SetViewport(0, 0, 1280, 720, 0.0f, 1.0f);
  world.SetCurrentCamera(&camera, 0);
  CodriverSound sound(r.Vehicle(1));
  VehicleSoundServices::SetSoundAccess(&sound);
  struct Uninstall {
    ~Uninstall() { VehicleSoundServices::SetSoundAccess(nullptr); }
  } uninstall;
  r.Vehicle(1)->GetPhysicsComponent()->AddToWorld();  // heard only while on the track
  r.Vehicle(1)->CreateSoundInputProvider();
  SoundInputProvider* provider = r.Vehicle(1)->GetSoundInputProvider();
  ASSERT_NE(provider, nullptr);
  ASSERT_NE(provider->GetCodriverVoiceInputProvider(), nullptr);
  provider->Start();
  const CodriverVoiceInputProvider& codriver = *provider->GetCodriverVoiceInputProvider();
  ASSERT_FLOAT_EQ(codriver.GetVoiceElapsed(), 0.0f);

  auto* views = MemNew<CZL_RaceViewManger>();
  views->LoadRaceCameras(&r.race, 1, nullptr, &world, nullptr, nullptr);
  r.race.SetRaceViews(views);
  RaceCameraManager* manager = views->GetRaceManager(0);
  ASSERT_NE(manager, nullptr);
  constexpr float kFrame = 1.0f / 60.0f;
  const float kRunning[] = {200.0f, 200.0f + kFrame, 200.0f + 2.0f * kFrame, 200.0f + 3.0f * kFrame};
  for (int f = 0; f < 4; ++f) {
    r.Place(0.25f * static_cast<float>(f));
    r.race.Update(kRunning[f], kFrame, 0.0f);
    EXPECT_NEAR(manager->GetCameraData().m_fCameraTime, kFrame * static_cast<float>(f + 1), 1e-5f) << f;
    EXPECT_NEAR(codriver.GetVoiceElapsed(), kFrame * static_cast<float>(f + 1), 1e-5f) << f;
  }
  // A long frame (a hitch) moves both by its whole length, not by the running time.
  r.race.Update(kRunning[3] + 0.35f, 0.35f, 0.0f);
  EXPECT_NEAR(manager->GetCameraData().m_fCameraTime, 4.0f * kFrame + 0.35f, 1e-5f);
  EXPECT_NEAR(codriver.GetVoiceElapsed(), 4.0f * kFrame + 0.35f, 1e-5f);
  EXPECT_EQ(manager->GetFollowedVehicle(), r.Vehicle(1)) << "the cameras follow the human";

  r.race.SetRaceViews(nullptr);
  world.SetCurrentCamera(nullptr, 0);
}

TEST_F(RaceCameraManagerRace, TheReplaysFlyingCameraStepsRidersRollsAndZoomsOnThePad) {
  for (const char* name : {"OrbitScript.qdl", "Keyboard_OrbitScript.qdl"}) {
    Write(std::string("Data/") + name, ReadWhole(std::string(GAMELIB_CAMERA_SAMPLE_DATA) + "/../" + name));
  }
  const std::string track = ReadWhole(std::string(GAMELIB_CAMERA_STAGED_DATA) + "/Tracks/SampleFlyby.trk");
  ASSERT_FALSE(track.empty()) << "the data build writes the flyby's track";
  Write("Data/Cameras/Tracks/SampleFlyby.trk", track);

  StraightRace r;
  RenderLib::Base3dWorld world("RaceCameraWorld");
  world.Initialize(1);
  KIV::CCamera camera(0);
  camera.SetViewport(0, 0, 1280, 720, 0.0f, 1.0f);
  world.SetCurrentCamera(&camera, 0);
  KIV::CInputManager input;
  input.RegisterDeviceKind(1);
  input.RegisterDeviceKind(4);
  std::string error;
  ASSERT_TRUE(input.GetScriptedSource().LoadText("frame 1: connect pad0\n"
                                                 "frame 60: press pad0 PAD_DPAD_RIGHT\n"
                                                 "frame 64: release pad0 PAD_DPAD_RIGHT\n"
                                                 "frame 100: press pad0 PAD_DPAD_UP\n"
                                                 "frame 104: release pad0 PAD_DPAD_UP\n"
                                                 "frame 140: press pad0 PAD_DPAD_UP\n"
                                                 "frame 144: release pad0 PAD_DPAD_UP\n"
                                                 "frame 180: press pad0 PAD_RIGHT_TRIGGER\n"
                                                 "frame 240: release pad0 PAD_RIGHT_TRIGGER\n"
                                                 "frame 260: press pad0 PAD_RIGHT_SHOULDER\n"
                                                 "frame 320: release pad0 PAD_RIGHT_SHOULDER\n",
                                                 "replay pad", &error))
      << error;
  auto* views = MemNew<CZL_RaceViewManger>();
  views->LoadRaceCameras(&r.race, 1, nullptr, &world, nullptr, nullptr);
  views->SetInputManager(&input);
  RaceCameraManager* manager = views->GetRaceManager(0);
  ASSERT_NE(manager, nullptr);
  ASSERT_NE(manager->GetReplaySet(), nullptr);
  auto* reel = dynamic_cast<cameralib::CZL_CameraSet*>(manager->GetReplaySet()->FindChildByPath("ReplayReel"));
  ASSERT_NE(reel, nullptr);

  struct Seen {
    const CZL_BaseVehicle* followed = nullptr;
    float roll = 0.0f, upY = 0.0f, fov = 0.0f;
  };
  std::vector<Seen> seen(400);
  for (KIV::uint32 frame = 0; frame < 400; ++frame) {
    input.BeginFrame(frame, 1.0f / 60.0f);
    r.Place(0.25f * static_cast<float>(frame));
    if (frame == 10) manager->UseReplayCameras();  // its first camera: the flying camera's reel
    views->Update(static_cast<float>(frame) / 60.0f);
    views->RunLateCameras();
    const cameralib::SZL_CameraData& c = manager->GetCameraData();
    seen[frame] = {manager->GetFollowedVehicle(), c.GetRoll(), c.m_vUp.y / std::sqrt(c.m_vUp.Dot(c.m_vUp)), c.m_fFov};
  }
  ASSERT_NE(manager->GetLeafCamera(), nullptr);
  EXPECT_EQ(manager->GetLeafCamera()->GetParent(), reel) << "the replay's camera shows";
  EXPECT_EQ(seen[50].followed, r.Vehicle(1)) << "the human first";
  EXPECT_NE(seen[90].followed, r.Vehicle(1)) << "d-pad right: the next rider";
  EXPECT_EQ(seen[90].followed, seen[390].followed) << "one press, one step";
  EXPECT_NEAR(seen[95].roll, 0.0f, 0.05f) << "no roll before the controls but the sway's";
  EXPECT_NEAR(std::fabs(seen[130].roll), 1.5707964f, 0.05f) << "a quarter turn";
  EXPECT_NEAR(seen[130].upY, 0.0f, 0.05f);
  EXPECT_NEAR(seen[170].roll, 0.0f, 0.05f) << "the second press takes it back";
  EXPECT_GT(std::fabs(seen[235].roll), 0.2f) << "the held trigger rolls the view";
  EXPECT_LE(std::fabs(seen[235].roll), 0.7854f + 0.05f) << "within the control's 45 degrees";
  EXPECT_NEAR(seen[255].roll, 0.0f, 0.05f) << "let go, the roll control rests at 0";
  EXPECT_LT(seen[330].fov, seen[250].fov - 0.05f) << "the shoulder zooms in";

  // The flying camera gives its start rider back on leaving; the manager takes it at its next frame.
  manager->ClearSpecialCameraMode();
  manager->UseGameCameras();
  for (KIV::uint32 frame = 400; frame < 402; ++frame) {
    input.BeginFrame(frame, 1.0f / 60.0f);
    views->Update(static_cast<float>(frame) / 60.0f);
  }
  EXPECT_EQ(manager->GetLeafCamera()->GetParent(), manager->GetGameSet());
  EXPECT_EQ(manager->GetFollowedVehicle(), r.Vehicle(1)) << "leaving the replay restores the rider";

  views->SetInputManager(nullptr);
  MemDelete(views);
  world.SetCurrentCamera(nullptr, 0);
}

}  // namespace racecameramanager_tests

namespace racecameramanager_tests {

// The human rides into the pit box at frame 20 and out at frame 100: meanwhile the game cameras show
// the helmet view and the camera-change command at frame 60 does nothing; out of the box the view
// goes back to the camera it had.
TEST_F(RaceCameraManagerRace, ThePitBoxForcesTheHelmetViewAndBlocksTheCameraChange) {
  StraightRace r;
  aitest::TestAIComponent ai;
  ai.SetOwner(r.Vehicle(1));
  r.Vehicle(1)->SetAIComponent(&ai);
  std::vector<int> gameCameras;
  std::vector<bool> inPit;
  const std::vector<Seen> seen = Ride(r, &gameCameras, [&](int frame, RaceCameraManager& manager) {
    if (frame == 19) ai.inPits = true;
    if (frame == 60) manager.CycleGameCamera();
    if (frame == 99) ai.inPits = false;
    if (frame == 119) r.Vehicle(1)->SetAIComponent(nullptr);  // before the fixture follows rider 2
    inPit.push_back(manager.IsInPit());
  });
  ASSERT_EQ(gameCameras.size(), 240u);
  EXPECT_EQ(gameCameras[10], 0) << "the chase camera before the box";
  EXPECT_FALSE(inPit[10]);
  for (int f : {30, 59, 61, 90}) {
    EXPECT_TRUE(inPit[f]) << "frame " << f;
    EXPECT_EQ(gameCameras[f], 3) << "frame " << f << ": \"CameraCockpit_Helmet\"";
  }
  EXPECT_FALSE(inPit[110]);
  EXPECT_EQ(gameCameras[110], 0) << "the camera change in the box was not kept";
  for (size_t f = 0; f < seen.size(); ++f) {
    for (float v : seen[f].matrix) ASSERT_TRUE(std::isfinite(v)) << "frame " << f;
  }
}

}  // namespace racecameramanager_tests

namespace racecameramanager_tests {

// The race's sound listeners hear from its camera holder: no views before the cameras load, then the
// eye behind the followed bike, the chase camera's kind and the bike's own frame.
TEST_F(RaceCameraManagerRace, TheSoundListenersHearFromTheRaceCameras) {
  StraightRace r;
  RenderLib::Base3dWorld world("RaceListenerWorld");
  world.Initialize(1);
  KIV::CCamera camera(0);
  camera.SetViewport(0, 0, 1280, 720, 0.0f, 1.0f);
  world.SetCurrentCamera(&camera, 0);
  RaceCameraViewportAccess access;
  RaceViewportServices::ViewportCamera seen;
  EXPECT_EQ(access.GetViewportCount(r.race), 0);
  EXPECT_FALSE(access.GetViewportCamera(r.race, 0, seen));

  auto* views = MemNew<CZL_RaceViewManger>();
  views->LoadRaceCameras(&r.race, 1, nullptr, &world, nullptr, nullptr);
  r.race.SetRaceViews(views);
  EXPECT_EQ(access.GetViewportCount(r.race), 1);
  for (int frame = 0; frame < 30; ++frame) {
    r.Place(0.25f * static_cast<float>(frame));
    views->Update(static_cast<float>(frame) / 60.0f);
  }
  RaceViewportServices::ViewportCamera none;
  EXPECT_FALSE(access.GetViewportCamera(r.race, 1, none)) << "no second view";
  ASSERT_TRUE(access.GetViewportCamera(r.race, 0, seen));
  const KIV::GVector3 bike = r.BikeAt(1);
  EXPECT_NEAR(seen.followedPosition.x, bike.x, 1e-4f);
  EXPECT_NEAR(seen.followedPosition.z, bike.z, 1e-4f);
  EXPECT_NEAR(seen.followedForward.z, 1.0f, 1e-4f) << "the bike rides along +z";
  EXPECT_NEAR(seen.followedUp.y, 1.0f, 1e-4f);
  EXPECT_LT(seen.position.z, bike.z) << "the eye behind the bike";
  EXPECT_GT(seen.target.z, seen.position.z) << "looking ahead";
  EXPECT_EQ(seen.kind, static_cast<int>(cameralib::MODE_REAR_NEAR)) << "the chase camera";
  EXPECT_EQ(RaceSoundListenerProvider::GetViewCode(seen.kind), 1);
  EXPECT_FALSE(seen.lookingBack);

  r.race.SetRaceViews(nullptr);  // the race frees its views
  world.SetCurrentCamera(nullptr, 0);
}

}  // namespace racecameramanager_tests
