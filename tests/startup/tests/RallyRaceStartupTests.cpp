// Four buggies of the rally events race the sample track on the real race objects: the components
// configuration gives them the car AI, the vehicle data ("BUGGY") their four wheels and set-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "ai/AIConfig.h"
#include "ai/AIParameters.h"
#include "ai/CarAIComponent.h"
#include "ai/CarAIFSM.h"
#include "gamelib/AbsRace/Race.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/tests/RaceTestSupport.h"
#include "gamelibs/resources/SceneFileTable.h"
#include "physics/wheels/Suspension.h"
#include "tests/startup/tests/AIRaceFixture.h"
#include "tests/startup/tests/StartupTestSupport.h"
#include "vehicle/VehicleCfg.h"

namespace rally_race {

constexpr int kCars = 4;
constexpr float kStep = 1.0f / 60.0f;

const char* StateName(CZL_BaseVehicle& vehicle) { return startuptest::AIStateName(vehicle, CarAIFSM::kStateNames); }

// The mounts the graphic model would measure on the buggy: struts 2.2 m apart, the tracks from its set-up.
void FitBuggySuspensions(CZL_PhysicsComponent& car) {
  Physics::SuspensionGeometry front;
  front.radius = 0.33f;
  front.width = 0.25f;
  front.handleToChassisOffset = {0.0f, 0.6f, 2.2f};
  front.spokeToSuspensionOffset = {0.0f, -0.1f, 0.0f};
  Physics::SuspensionGeometry rear = front;
  rear.radius = 0.35f;
  rear.handleToChassisOffset = {0.0f, 0.6f, 0.0f};
  for (int i = 0; i < car.GetNumSuspensions(); ++i) car.GetSuspension(i)->SetGeometry(i % 2 == 0 ? front : rear);
}

// The AI races' start-up: the scheduler, the physics, the sample track's terrain and the AI data.
class RallyRaceTest : public ai_race::AIRaceFixture {};

// A one-lap race of four buggies driven by the car AI: they rev on the grid held by their brakes,
// leave on the lights along the line, fly the tabletops, catch their slides with the counter-steer
// help, pull the handbrake into the bends, cross the line after a lap and park.
TEST_F(RallyRaceTest, FourBuggiesRaceALapOfTheSampleTrackAndPark) {
  if (IsSkipped() || HasFatalFailure()) return;
  std::vector<racetest::Rider> riders(kCars, racetest::Rider{CVehicleCfg::kFlagAI});
  CAbsRaceSettings* settings = racetest::MakeSettings(riders);
  for (int i = 0; i < kCars; ++i) {
    settings->Partecipant[i]->Vehicle = CObjectId("Buggy");
    settings->Partecipant[i]->PhysicsVehicleProperties = CObjectId("BUGGY");
  }
  settings->Track = CObjectId("SampleTrack");
  settings->GameMode = CObjectId("QuickRace");
  settings->UseLowFreqWorld = false;
  racetest::AddLapSession(*settings, 1);
  racetest::LoadedRaceConfigs configs;
  std::vector<std::vector<std::string>> states(kCars);
  std::vector<KIV::GVector3> grid(kCars);
  std::vector<float> rolledOnGrid(kCars, 0.0f), lowest(kCars, 1e9f), endSpeed(kCars, -1.0f);
  std::vector<int> finishedAt(kCars, -1), lapAtFinish(kCars, -1), slides(kCars, 0);
  // Handbrake pulls: how many began before the line, the longest (frames on the line), the one still on.
  std::vector<int> pulls(kCars, 0), longestPull(kCars, 0), pullFrames(kCars, 0), pullsAtFinish(kCars, 0);
  std::vector<int> rearBrakeWhilePulled(kCars, 0);
  int maxPullFrames = 0;
  {
    CRace race;
    race.MakeCurrent();
    ASSERT_TRUE(race.Init(settings, nullptr));
    CZL_BaseVehicleManager* vehicles = race.GetVehicleManager();
    ASSERT_EQ(vehicles->GetVehicleCount(), kCars);
    for (int i = 0; i < kCars; ++i) {
      CZL_PhysicsComponent* car = vehicles->GetItem(i)->GetPhysicsComponent();
      ASSERT_NE(car, nullptr) << i;
      ASSERT_EQ(car->GetNumWheels(), 4u) << i;
      FitBuggySuspensions(*car);
      vehicles->GetItem(i)->AttachComponents();
      ASSERT_NE(dynamic_cast<CZL_CarAIComponent*>(vehicles->GetItem(i)->GetAIComponent()), nullptr) << i;
    }
    ResourceManagement::SceneFileTable files;
    EXPECT_TRUE(files.AddLabel("BufFile", "buf"));
    EXPECT_TRUE(files.LoadFromScene("Data\\Tracks\\SampleTrack\\SampleTrack.scn"));
    race.LoadTrackData("Data\\Tracks\\SampleTrack\\SampleTrack_markers.xml", &files);
    race.Start("SampleTrack", true);
    race.ResetStateMachine();
    // The track's data is read at the start: this race's own handbrake thresholds go over it. The
    // data's (inverse radius 0.04, 8 m/s, 1.2 s) are made for hairpins. The sample track's two bends
    // are long and open (inverse radius at most 0.019 at the apex, 0.005-0.01 at the entries), and
    // the cars take them at 5-10 m/s, so 0.01 and 4 m/s let both bends qualify. A car steering
    // into the bend does not pull (only straight or away from it), and the apex lies some 50 m
    // into the bend: 8 s reaches back to the straight before it.
    AI_Parameters* params = AIConfig::Instance()->GetParams();
    ASSERT_NE(params, nullptr);
    AutoBrakePars& handbrake = params->AIBrakeHelp;
    handbrake.Handbrake_MinCurveInvRadius = 0.01f;
    handbrake.Handbrake_MinSpeed = 4.0f;
    handbrake.Handbrake_TimeBeforeCurve = 8.0f;
    // The buggies aim 12 samples ahead at any speed, not as far as the class file's motocross riders.
    params->AINodesAtSpeedZero = 12;
    params->AITargetDistance.SpeedFactor = 0.0f;
    maxPullFrames = int(std::ceil(handbrake.Handbrake_MaxBrakeTime / kStep));
    for (int i = 0; i < kCars; ++i) {
      ASSERT_EQ(dynamic_cast<const CZL_CarAIComponent*>(vehicles->GetItem(i)->GetAIComponent())->GetParams(), params)
          << i;
    }
    for (int i = 0; i < kCars; ++i) grid[i] = vehicles->GetItem(i)->GetPhysicsComponent()->m_reference.m_position;
    for (int frame = 0; frame < 60 * 240 && std::count(endSpeed.begin(), endSpeed.end(), -1.0f) > 0; ++frame) {
      race.Update(kStep, kStep, 0.0f);
      race.RunScheduledFrame();
      for (int i = 0; i < kCars; ++i) {
        CZL_BaseVehicle& vehicle = *vehicles->GetItem(i);
        const CZL_PhysicsComponent& car = *vehicle.GetPhysicsComponent();
        const auto& ai = *dynamic_cast<const CZL_CarAIComponent*>(vehicle.GetAIComponent());
        const std::string name = StateName(vehicle);
        if (states[i].empty() || states[i].back() != name) states[i].push_back(name);
        const KIV::GVector3& p = car.m_reference.m_position;
        if (name == "OnStartGrid") rolledOnGrid[i] = std::max(rolledOnGrid[i], std::hypot(p.x - grid[i].x, p.z - grid[i].z));
        lowest[i] = std::min(lowest[i], p.y);
        if (ai.CounterSteer_Usage > 0.0f) ++slides[i];
        // A pull is only held while the car follows the line: in the air the assist is not run.
        if (ai.IsHandbrakeEngaged()) {
          if (name == "FollowSpline" && pullFrames[i]++ == 0) ++pulls[i];
          longestPull[i] = std::max(longestPull[i], pullFrames[i]);
          if (name == "FollowSpline" && car.m_sInput.cRearBrake == 127) ++rearBrakeWhilePulled[i];
        } else {
          pullFrames[i] = 0;
        }
        if (finishedAt[i] < 0 && (car.m_uiFlags & CZL_PlayComponent::kFlagFinished) != 0) {
          finishedAt[i] = frame;
          pullsAtFinish[i] = pulls[i];
          lapAtFinish[i] = dynamic_cast<const CZL_PlayComponent*>(vehicle.GetPlayComponent())->GetLap();
        }
        if (finishedAt[i] >= 0 && frame == finishedAt[i] + 60 * 10) endSpeed[i] = car.m_fSpeed;
      }
    }
  }
  racetest::DeleteSettings(settings);
  for (int i = 0; i < kCars; ++i) {
    SCOPED_TRACE(i);
    std::string trail;
    for (const std::string& s : states[i]) trail += s + " ";
    ASSERT_GE(states[i].size(), 4u) << trail;
    EXPECT_EQ(states[i][0], "OnStartGrid") << trail;
    EXPECT_EQ(states[i][1], "FollowSpline") << trail;
    EXPECT_LT(rolledOnGrid[i], 0.5f) << "held on the grid until the lights";
    EXPECT_NE(std::find(states[i].begin(), states[i].end(), "Flying"), states[i].end()) << "over the tabletops";
    EXPECT_GT(slides[i], 0) << "the counter-steer help caught a slide";
    EXPECT_GT(pullsAtFinish[i], 0) << "the handbrake pulled into a bend during the lap";
    EXPECT_LE(longestPull[i], maxPullFrames + 1) << "released within its longest pull";
    EXPECT_EQ(pullFrames[i], 0) << "released again";
    EXPECT_GT(rearBrakeWhilePulled[i], 0) << "the pull reaches the car's controls";
    ASSERT_GE(finishedAt[i], 0) << trail;
    EXPECT_EQ(lapAtFinish[i], 1);
    const auto finished = std::find(states[i].begin(), states[i].end(), "RaceFinished");
    ASSERT_NE(finished, states[i].end()) << trail;
    EXPECT_NE(std::find(finished, states[i].end(), "Park"), states[i].end()) << trail;
    EXPECT_GE(endSpeed[i], 0.0f);
    EXPECT_LT(endSpeed[i], 0.5f) << "parked after the line";
    EXPECT_GT(lowest[i], -2.0f) << "on the ground all the way";
  }
}

// A buggy that has rolled onto its roof lies on it: its body rubs on the ground and stops it, it does
// not glide on along the track on its upturned wheels.
TEST_F(RallyRaceTest, AnOverturnedBuggySlidesToAStopOnItsRoof) {
  if (IsSkipped() || HasFatalFailure()) return;
  std::vector<racetest::Rider> riders(1, racetest::Rider{CVehicleCfg::kFlagAI});
  CAbsRaceSettings* settings = racetest::MakeSettings(riders);
  settings->Partecipant[0]->Vehicle = CObjectId("Buggy");
  settings->Partecipant[0]->PhysicsVehicleProperties = CObjectId("BUGGY");
  settings->Track = CObjectId("SampleTrack");
  settings->GameMode = CObjectId("QuickRace");
  settings->UseLowFreqWorld = false;
  racetest::AddLapSession(*settings, 1);
  racetest::LoadedRaceConfigs configs;
  float speedAfter = -1.0f, upAfter = 0.0f, heightAfter = 0.0f, ground = 0.0f;
  {
    CRace race;
    race.MakeCurrent();
    ASSERT_TRUE(race.Init(settings, nullptr));
    CZL_BaseVehicle& vehicle = *race.GetVehicleManager()->GetItem(0);
    CZL_PhysicsComponent& car = *vehicle.GetPhysicsComponent();
    FitBuggySuspensions(car);
    vehicle.AttachComponents();
    ResourceManagement::SceneFileTable files;
    EXPECT_TRUE(files.AddLabel("BufFile", "buf"));
    EXPECT_TRUE(files.LoadFromScene("Data\\Tracks\\SampleTrack\\SampleTrack.scn"));
    race.LoadTrackData("Data\\Tracks\\SampleTrack\\SampleTrack_markers.xml", &files);
    race.Start("SampleTrack", true);
    race.ResetStateMachine();
    // Off the grid once the lights let it go, and a second on.
    int started = -1;
    for (int frame = 0; frame < 60 * 30 && (started < 0 || frame < started + 60); ++frame) {
      race.Update(kStep, kStep, 0.0f);
      race.RunScheduledFrame();
      if (started < 0 && std::string(StateName(vehicle)) != "OnStartGrid") started = frame;
    }
    ASSERT_GE(started, 0) << "left the grid";
    ground = car.m_reference.m_position.y;
    // Turned over about its length, a little above the ground, sliding on at 4 m/s.
    CIReference& body = car.m_reference;
    for (int row = 0; row < 2; ++row) {
      for (int c = 0; c < 3; ++c) body.m_pose.m[row][c] = -body.m_pose.m[row][c];
    }
    body.UpdateOrientationFromPose();
    body.m_position.y += 0.8f;
    const KIV::GVector3& forward = body.GetAxis(2);
    body.m_linearVelocity = {forward.x * 4.0f, forward.y * 4.0f, forward.z * 4.0f};
    body.SetAngularVelocity({});
    car.ResetPhysicsObject();
    // Measured before the automatic respawn puts it back on its wheels (some 1.8 s on its roof).
    for (int frame = 0; frame < 90; ++frame) {
      race.Update(kStep, kStep, 0.0f);
      race.RunScheduledFrame();
    }
    speedAfter = car.m_fSpeed;
    upAfter = body.GetAxis(1).y;
    heightAfter = body.m_position.y;
  }
  racetest::DeleteSettings(settings);
  EXPECT_LT(upAfter, -0.8f) << "still on its roof";
  EXPECT_LT(speedAfter, 0.3f) << "stopped by its roof on the ground";
  EXPECT_GT(heightAfter, ground - 1.0f) << "on the ground, not sunk into it";
}

}  // namespace rally_race
