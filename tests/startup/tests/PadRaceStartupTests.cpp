// A race on the sample track ridden with a pad: the input script (the "--input-script" file) plugs
// a pad in and holds its right trigger, the pad's controller script of the game folder binds it to
// the race's accelerate action, the race reads its game actions into the human bike's input
// peripheral, and the Brask handlebar handler of the player tuning rides the bike off its grid
// place on the physics. The pad rumbles to the terrain while the bike rides, a wall hit turns its
// motors with the wall effect, and a pause stops them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/ZL_App.h"
#include "app/input/InputServices.h"
#include "challenges/RacePhysicsAccess.h"
#include "gamelib/AbsRace/Race.h"
#include "gamelib/UpdateScheduler.h"
#include "gamelib/config/NamedFloatTables.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/tests/RaceTestSupport.h"
#include "gamelib/tests/ScriptedRaceSide.h"
#include "gamelibs/resources/SceneFileTable.h"
#include "kiv/core/Singleton.h"
#include "kiv/engine/Engine.h"
#include "kiv/input/InputManager.h"
#include "physics/data/VehiclePropertiesCatalog.h"
#include "physics/data/WorldFactory.h"
#include "physics/pilot/CollisionInfo.h"
#include "physics/terrain/AdjMap.h"
#include "physics/terrain/MaterialsCatalog.h"
#include "screens/common/CommonHelpers.h"
#include "tests/startup/tests/SampleTrackTest.h"
#include "tests/startup/tests/StartupTestSupport.h"
#include "vehicle/GameObjectComponent.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/VehicleServices.h"
#include "vehicle/feedback/ForceFeedbackProperties.h"
#include "vehicle/feedback/RumbleManager.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "vehicle/input/BraskHandlebarInputHandler.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace pad_race {

constexpr float kStep = 1.0f / 60.0f;

class PadRaceTest : public startuptest::SampleTrackTest {
 protected:
  void SetUp() override {
    SampleTrackTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // The engine's input devices, reached through the application object as the race reaches them.
    ASSERT_TRUE(m_engine.RegisterInputDevice(KIV::kInputDeviceKindKeyboard));
    ASSERT_TRUE(m_engine.RegisterInputDevice(KIV::kInputDeviceKindPad));
    m_app.SetEngine(&m_engine);
    CZL_App::SetApp(&m_app);
    ASSERT_EQ(GetAppInputManager(), m_engine.GetInputManager());
    std::string folder = "/tmp/zeph_pad_race_XXXXXX";
    ASSERT_NE(::mkdtemp(folder.data()), nullptr);
    m_temp = folder;
  }
  void TearDown() override {
    CZL_App::SetApp(nullptr);
    if (!m_temp.empty()) std::filesystem::remove_all(m_temp);
    SampleTrackTest::TearDown();
  }

  KIV::CInputManager& Input() { return *m_engine.GetInputManager(); }
  // The human's MX250 in a one-lap quick race on the sample track.
  static CAbsRaceSettings* MakeRaceSettings() {
    CAbsRaceSettings* settings = racetest::MakeSettings({{CVehicleCfg::kFlagHuman, 0}});
    settings->Partecipant[0]->Vehicle = CObjectId("MX250");
    settings->Partecipant[0]->PhysicsVehicleProperties = CObjectId("MX250");
    settings->Track = CObjectId("SampleTrack");
    settings->GameMode = CObjectId("QuickRace");
    settings->Category = CObjectId("MX2");
    settings->UseLowFreqWorld = false;
    racetest::AddLapSession(*settings, 1);
    return settings;
  }
  // The sample track's data loaded into the race, which starts on it.
  static void StartOnSampleTrack(CRace& race) {
    ResourceManagement::SceneFileTable files;
    ASSERT_TRUE(files.AddLabel("BufFile", "buf"));
    ASSERT_TRUE(files.LoadFromScene("Data\\Tracks\\SampleTrack\\SampleTrack.scn"));
    race.LoadTrackData("Data\\Tracks\\SampleTrack\\SampleTrack_markers.xml", &files);
    race.Start("SampleTrack", true);
    race.ResetStateMachine();
  }

  KIV::CEngine m_engine;
  CZL_App m_app;
  std::filesystem::path m_temp;
};

TEST_F(PadRaceTest, AScriptedPadRidesTheHumanBikeOffItsGridPlaceThroughTheRacesInputPath) {
  if (IsSkipped() || HasFatalFailure()) return;
  // The controller scripts of the game folder load; the pad's race controls go to pad 0's slot.
  for (const char* script : {"Data\\Input\\KeyboardScript.qdl", "Data\\Input\\PadScript.qdl", "Data\\Input\\WheelScript.qdl"}) {
    EXPECT_NE(Input().LoadActionMap((std::string("Check") + script).c_str(), script), 0) << script;
  }
  ASSERT_NE(Input().LoadActionMap(kGameActionMapName, "Data\\Input\\PadScript.qdl"), 0);
  // The run's input script: the pad comes in at once; the trigger is held from frame 300, after
  // the lights, and let go at frame 600.
  const std::filesystem::path scriptPath = m_temp / "pad.txt";
  {
    std::ofstream out(scriptPath);
    out << "# the human's pad\n"
           "frame 1: connect pad0\n"
           "frame 300: press pad0 PAD_RIGHT_TRIGGER\n"
           "frame 600: release pad0 PAD_RIGHT_TRIGGER\n";
  }
  std::string error;
  ASSERT_TRUE(Input().GetScriptedSource().LoadFile(scriptPath.c_str(), &error)) << error;
  Input().BeginFrame(1, 0.0f);
  ASSERT_TRUE(Input().IsDeviceConnected(KIV::kInputDeviceKindPad, 0));

  CAbsRaceSettings* settings = MakeRaceSettings();
  racetest::LoadedRaceConfigs configs;
  // Full throttle without steering leaves the start straight: no automatic respawn for it.
  startuptest::SwitchOffAutomaticRespawn(*RaceConfigManager::GetInstance()->GetSet());
  {
    CRace race;
    race.MakeCurrent();
    ASSERT_TRUE(race.Init(settings, nullptr));
    CZL_BaseVehicle* vehicle = race.GetVehicleManager()->GetItem(0);
    ASSERT_NE(vehicle, nullptr);
    CZL_PhysicsComponent* bike = vehicle->GetPhysicsComponent();
    ASSERT_NE(bike, nullptr);
    vehicle->AttachComponents();
    // The race bound the pad: its device, the game actions of its slot, the pad mode of the filter.
    ASSERT_EQ(race.VehicleData[0]->Device, 0);
    InputPeripheral* peripheral = vehicle->GetInputPeripheral();
    ASSERT_NE(peripheral, nullptr);
    EXPECT_EQ(peripheral->GetActionMap(), Input().FindActionMap(kGameActionMapName, 0));
    StartOnSampleTrack(race);
    if (HasFatalFailure()) return;
    ASSERT_NE(dynamic_cast<Physics::BraskHandlebarInputHandler*>(bike->FindElementById(CObjectId("InputHandler"))),
              nullptr);

    KIV::GVector3 grid;
    int startedAt = -1;
    float throttleHeld = 0.0f;
    KIV::uint32 motorCalls = 0;
    for (KIV::uint32 frame = 2; frame <= 600; ++frame) {
      Input().BeginFrame(frame, kStep);
      race.UpdateInputs();
      race.RunScheduledFrame();
      race.Update(kStep, kStep, 0.0f);
      if (frame == 299) {
        grid = bike->m_reference.m_position;
        startedAt = race.RaceStarted ? int(frame) : -1;
        EXPECT_EQ(bike->m_sInput.cThrottle, 0);
      }
      if (frame > 300) throttleHeld = std::max(throttleHeld, float(bike->m_sInput.cThrottle));
      if (frame == 599) motorCalls = Input().GetMotorState(0).m_uCalls;
    }
    ASSERT_GE(startedAt, 0) << "the lights are out by frame 300";
    EXPECT_EQ(throttleHeld, 127.0f);
    const KIV::GVector3& end = bike->m_reference.m_position;
    EXPECT_GT(std::hypot(end.x - grid.x, end.z - grid.z), 10.0f) << "the bike rode off its grid place";
    EXPECT_GT(bike->m_reference.GetAxis(1).y, 0.8f) << "upright";
    // The pad rumbled while the bike rode.
    EXPECT_GT(motorCalls, 0u);
    // A wall hit at 60 km/h, as the physics world reports it to the bike: the next frames start the
    // "WallColli" effect on the pad and its motors turn.
    auto* play = dynamic_cast<CZL_PlayComponent*>(vehicle->GetPlayComponent());
    ASSERT_NE(play, nullptr);
    // A pad plays three effects at a time and a new one finds no room while all three run: the
    // hit comes on a frame after one of them has ended.
    const auto channelFree = [&] {
      for (int c = 0; c < 3; ++c) {
        const CRumbleManager::Channel* channel = play->m_Rumble.GetManager().GetChannel(0, c);
        if (channel != nullptr && !channel->m_bActive) return true;
      }
      return false;
    };
    KIV::uint32 frame = 601;
    for (; frame < 720 && !channelFree(); ++frame) {
      Input().BeginFrame(frame, kStep);
      race.UpdateInputs();
      race.RunScheduledFrame();
      race.Update(kStep, kStep, 0.0f);
    }
    ASSERT_TRUE(channelFree());
    Physics::CollisionInfo hit;
    const KIV::GVector3 f = bike->m_reference.GetAxis(2);
    hit.Set(KIV::GVector3{0.0f, 0.5f, 1.0f}, bike->m_reference.m_position, KIV::GVector3{f.x * 16.7f, f.y * 16.7f, f.z * 16.7f},
            KIV::GVector3{-f.x, -f.y, -f.z},
            bike->m_reference.m_mass * 60.0f / 3.6f, 0, Physics::NoCollisionMaterial(), nullptr, nullptr);
    bike->GetCollisionAccumulator().OnCollision(hit);
    bool wallEffect = false;
    for (const KIV::uint32 hitFrame = frame; frame <= hitFrame + 3; ++frame) {
      Input().BeginFrame(frame, kStep);
      race.UpdateInputs();
      race.RunScheduledFrame();
      race.Update(kStep, kStep, 0.0f);
      for (int c = 0; c < 3; ++c) {
        const CRumbleManager::Channel* channel = play->m_Rumble.GetManager().GetChannel(0, c);
        wallEffect = wallEffect || (channel != nullptr && channel->m_bActive && channel->m_table == RumbleEffectIds::kWallColli);
      }
    }
    EXPECT_TRUE(wallEffect);
    EXPECT_GT(Input().GetMotorState(0).m_values[0], 0.5f);
    // A pause stops the pad's motors.
    race.StandBy = true;
    race.Update(kStep, kStep, 0.0f);
    const KIV::CInputManager::SMotorState motors = Input().GetMotorState(0);
    for (int m = 0; m < Input().GetMotorCount(0); ++m) EXPECT_EQ(motors.m_values[m], 0.0f) << m;
  }
  racetest::DeleteSettings(settings);
}

// The same race ridden with a stand-in wheel: once the race runs the wheel gets its spring, damper
// and constant forces every step (no pad motors), and a wall hit plays a frontal collision force.
TEST_F(PadRaceTest, AStandInWheelGetsItsForcesEachStepAndAFrontalForceAfterAWallHit) {
  if (IsSkipped() || HasFatalFailure()) return;
  ASSERT_NE(Input().LoadActionMap(kGameActionMapName, "Data\\Input\\WheelScript.qdl"), 0);
  const std::filesystem::path scriptPath = m_temp / "wheel.txt";
  {
    std::ofstream out(scriptPath);
    out << "frame 1: connect pad0 wheel\n"
           "frame 300: press pad0 WHEEL_THROTTLE\n";
  }
  std::string error;
  ASSERT_TRUE(Input().GetScriptedSource().LoadFile(scriptPath.c_str(), &error)) << error;
  Input().BeginFrame(1, 0.0f);
  KIV::SInputDeviceInfos infos;
  ASSERT_TRUE(Input().GetDeviceInfos(0, infos));
  ASSERT_EQ(infos.m_iType, KIV::kInputDeviceTypeWheel);

  CAbsRaceSettings* settings = MakeRaceSettings();
  racetest::LoadedRaceConfigs configs;
  startuptest::SwitchOffAutomaticRespawn(*RaceConfigManager::GetInstance()->GetSet());
  {
    CRace race;
    race.MakeCurrent();
    ASSERT_TRUE(race.Init(settings, nullptr));
    CZL_BaseVehicle* vehicle = race.GetVehicleManager()->GetItem(0);
    ASSERT_NE(vehicle, nullptr);
    CZL_PhysicsComponent* bike = vehicle->GetPhysicsComponent();
    vehicle->AttachComponents();
    StartOnSampleTrack(race);
    if (HasFatalFailure()) return;
    auto* play = dynamic_cast<CZL_PlayComponent*>(vehicle->GetPlayComponent());
    ASSERT_NE(play, nullptr);
    // The wheel's maker has no record of its own: the default entry of the sample file.
    ASSERT_NE(play->GetForceFeedbackProperties(), nullptr);
    EXPECT_EQ(play->GetForceFeedbackProperties()->deviceId, CObjectId());

    const auto step = [&](KIV::uint32 frame) {
      Input().BeginFrame(frame, kStep);
      race.UpdateInputs();
      race.RunScheduledFrame();
      race.Update(kStep, kStep, 0.0f);
    };
    KIV::uint32 frame = 2;
    for (; frame <= 450; ++frame) step(frame);
    ASSERT_TRUE(race.RaceStarted);
    const auto calls = [&](KIV::eEngineInputForce force) { return Input().GetForceState(0, force).m_uCalls; };
    const KIV::uint32 springs = calls(KIV::kInputForceSpring);
    const KIV::uint32 dampers = calls(KIV::kInputForceDamper);
    const KIV::uint32 constants = calls(KIV::kInputForceConstant);
    for (const KIV::uint32 until = frame + 30; frame < until; ++frame) step(frame);
    EXPECT_EQ(calls(KIV::kInputForceSpring), springs + 30);
    EXPECT_EQ(calls(KIV::kInputForceDamper), dampers + 30);
    EXPECT_EQ(calls(KIV::kInputForceConstant), constants + 30) << "the bike rides";
    EXPECT_TRUE(play->m_Rumble.m_bPlayingForceFeedback);
    EXPECT_EQ(Input().GetMotorState(0).m_uCalls, 0u) << "a wheel has no rumble motors";

    Physics::CollisionInfo hit;
    const KIV::GVector3 f = bike->m_reference.GetAxis(2);
    hit.Set(KIV::GVector3{0.0f, 0.5f, 1.0f}, bike->m_reference.m_position, KIV::GVector3{f.x * 16.7f, f.y * 16.7f, f.z * 16.7f},
            KIV::GVector3{-f.x, -f.y, -f.z}, bike->m_reference.m_mass * 60.0f / 3.6f, 0, Physics::NoCollisionMaterial(),
            nullptr, nullptr);
    bike->GetCollisionAccumulator().OnCollision(hit);
    for (const KIV::uint32 until = frame + 3; frame < until; ++frame) step(frame);
    EXPECT_EQ(calls(KIV::kInputForceFrontalCollision), 1u);
    // Then the continuous forces wait for the collision to be felt.
    EXPECT_GT(play->CollisionFeedbackTimer, 0.0f);
    EXPECT_FALSE(Input().GetForceState(0, KIV::kInputForceSpring).m_bActive);
    // A pause stops every force.
    race.StandBy = true;
    race.Update(kStep, kStep, 0.0f);
    EXPECT_FALSE(Input().GetForceState(0, KIV::kInputForceSpring).m_bActive);
  }
  racetest::DeleteSettings(settings);
}

}  // namespace pad_race
