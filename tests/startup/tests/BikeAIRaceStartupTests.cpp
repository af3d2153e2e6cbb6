// Six riders on the road bike ("VEH_STRADA_600", ridden by the road-bike AI) race on the sample
// track on the real race objects: the play side, the bikes' physics on the terrain and the AI
// manager, at a fixed step with nothing on screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ai/AIConfig.h"
#include "ai/BikeAIComponent.h"
#include "ai/BikeAIFSM.h"
#include "app/ZL_App.h"
#include "challenges/RacePhysicsAccess.h"
#include "gamelib/AbsRace/Race.h"
#include "gamelib/RaceServices.h"
#include "gamelib/UpdateScheduler.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelib/play/PlayManager.h"
#include "gamelib/play/flags/WarningFlags.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/tests/RaceTestSupport.h"
#include "gamelib/tests/ScriptedRaceSide.h"
#include "gamelibs/resources/SceneFileTable.h"
#include "genericlib/events/Subscriber.h"
#include "kiv/core/Singleton.h"
#include "physics/aids/AntilockBrakingSystem.h"
#include "physics/data/VehiclePropertiesCatalog.h"
#include "physics/data/WorldFactory.h"
#include "physics/reflection/VehicleObservers.h"
#include "physics/terrain/AdjMap.h"
#include "physics/terrain/MaterialsCatalog.h"
#include "screens/common/CommonHelpers.h"
#include "tests/startup/tests/SampleTrackTest.h"
#include "tests/startup/tests/StartupTestSupport.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/VehicleServices.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace bike_race {

constexpr int kRiders = 6;
constexpr float kStep = 1.0f / 60.0f;

const char* StateName(CZL_BaseVehicle& vehicle) { return startuptest::AIStateName(vehicle, BikeAIFSM::kStateNames); }

class BikeAIRaceTest : public startuptest::SampleTrackTest {
 protected:
  void SetUp() override {
    SampleTrackTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    LoadAIData("MX2");
  }
  void Ride(int laps, int frames, const std::function<void(CRace&, CZL_BaseVehicleManager&)>& checks,
            const std::function<bool(int, CRace&, CZL_BaseVehicleManager&)>& frame);
  int m_human = -1;  // the local human's index, none when negative
};

// The race times at which one bike was put back on the track.
class PutBackTimes : public Physics::VehicleRespawnObserver {
 public:
  void OnRespawn() override {
    const auto* play = vehicle != nullptr ? dynamic_cast<const CZL_PlayComponent*>(vehicle->GetPlayComponent()) : nullptr;
    times.push_back(play != nullptr ? play->RaceTime : -1.0f);
  }
  CZL_BaseVehicle* vehicle = nullptr;
  std::vector<float> times;
};

float RaceDistance(CZL_BaseVehicle& vehicle) {
  const auto* play = dynamic_cast<const CZL_PlayComponent*>(vehicle.GetPlayComponent());
  return play != nullptr ? play->RaceDistance : 0.0f;
}

// A race of this many laps by the six road-bike riders on the sample track (one the local human
// when m_human says so): checks(race, vehicles)
// once before the lights, then frame(index, race, vehicles) after every frame, until it answers false
// or the frames run out.
void BikeAIRaceTest::Ride(int laps, int frames, const std::function<void(CRace&, CZL_BaseVehicleManager&)>& checks,
                          const std::function<bool(int, CRace&, CZL_BaseVehicleManager&)>& frame) {
  std::vector<racetest::Rider> riders(kRiders, racetest::Rider{CVehicleCfg::kFlagAI});
  if (m_human >= 0) riders[m_human] = {CVehicleCfg::kFlagHuman, 0};
  CAbsRaceSettings* settings = racetest::MakeSettings(riders);
  for (int i = 0; i < kRiders; ++i) {
    settings->Partecipant[i]->Vehicle = CObjectId("VEH_STRADA_600");
    settings->Partecipant[i]->PhysicsVehicleProperties = CObjectId("STRADA600");
  }
  settings->Track = CObjectId("SampleTrack");
  settings->GameMode = CObjectId("QuickRace");
  settings->Category = CObjectId("MX2");
  settings->UseLowFreqWorld = false;
  racetest::AddLapSession(*settings, laps);
  racetest::LoadedRaceConfigs configs;
  {
    CRace race;
    race.MakeCurrent();
    EXPECT_TRUE(race.Init(settings, nullptr));
    CZL_BaseVehicleManager* vehicles = race.GetVehicleManager();
    EXPECT_NE(vehicles, nullptr);
    if (vehicles == nullptr || vehicles->GetVehicleCount() != kRiders) {
      ADD_FAILURE() << "the race has not its six vehicles";
      racetest::DeleteSettings(settings);
      return;
    }
    for (int i = 0; i < kRiders; ++i) {
      EXPECT_NE(vehicles->GetItem(i)->GetPhysicsComponent(), nullptr) << i;
      vehicles->GetItem(i)->AttachComponents();
    }
    ResourceManagement::SceneFileTable files;
    EXPECT_TRUE(files.AddLabel("BufFile", "buf"));
    EXPECT_TRUE(files.LoadFromScene("Data\\Tracks\\SampleTrack\\SampleTrack.scn"));
    race.LoadTrackData("Data\\Tracks\\SampleTrack\\SampleTrack_markers.xml", &files);
    race.Start("SampleTrack", true);
    race.ResetStateMachine();
    checks(race, *vehicles);
    for (int f = 0; f < frames; ++f) {
      race.Update(kStep, kStep, 0.0f);
      race.RunScheduledFrame();
      if (!frame(f, race, *vehicles)) break;
    }
  }
  racetest::DeleteSettings(settings);
}

// The components configuration gives the road bike the road-bike AI and its physics model the
// anti-lock brakes the riding aids switch; its riders wait on the grid,
// leave on the lights and ride on along the track (the brake help of the sample tuning lets them:
// with its interpolation bounds unset it brakes at any speed and the riders roll back).
TEST_F(BikeAIRaceTest, SixRoadBikeRidersWaitOnTheGridAndRideOnAfterTheLights) {
  if (IsSkipped() || HasFatalFailure()) return;
  std::vector<std::vector<std::string>> states(kRiders);
  std::vector<float> atLights, later;
  int lightsOut = -1;
  auto checks = [](CRace&, CZL_BaseVehicleManager& vehicles) {
    for (int i = 0; i < kRiders; ++i) {
      EXPECT_NE(dynamic_cast<CZL_BikeAIComponent*>(vehicles.GetItem(i)->GetAIComponent()), nullptr) << i;
      // The road set-up read over the sample bike's gives it anti-lock brakes on both wheels.
      const CZL_PhysicsComponent* bike = vehicles.GetItem(i)->GetPhysicsComponent();
      const auto* abs = dynamic_cast<const Physics::AntilockBrakingSystem*>(bike->FindElementById(CObjectId("ABS")));
      ASSERT_NE(abs, nullptr) << i;
      EXPECT_EQ(abs->GetControlledWheelCount(), 2);
      // The riding aids hold it and give it back its setting after a stoppie.
      const auto* ai = dynamic_cast<const CZL_BikeAIComponent*>(vehicles.GetItem(i)->GetAIComponent());
      ASSERT_NE(ai, nullptr);
      EXPECT_EQ(ai->GetABSElement(), abs);
      EXPECT_TRUE(ai->GetABSDefault());
      // Its racing line is followed from its grid spot: the vehicles are placed after the AI is set
      // up, and a follower left where the bike stood before (the far straight) steered it off.
      const KIV::GVector3& at = bike->m_reference.m_position;
      const KIV::GVector3& on = ai->GetFollower().GetPosition();
      EXPECT_LT(std::hypot(on.x - at.x, on.z - at.z), 4.5f) << "follower at (" << on.x << ", " << on.z << ")";
    }
  };
  Ride(1, 60 * 24, checks, [&](int frame, CRace& race, CZL_BaseVehicleManager& vehicles) {
    if (race.RaceTime > 0.0f && lightsOut < 0) {
      lightsOut = frame;
      for (int i = 0; i < kRiders; ++i) atLights.push_back(RaceDistance(*vehicles.GetItem(i)));
    }
    if (lightsOut >= 0 && frame == lightsOut + 60 * 15) {
      for (int i = 0; i < kRiders; ++i) later.push_back(RaceDistance(*vehicles.GetItem(i)));
    }
    for (int i = 0; i < kRiders; ++i) {
      const std::string name = StateName(*vehicles.GetItem(i));
      if (states[i].empty() || states[i].back() != name) states[i].push_back(name);
    }
    return true;
  });
  ASSERT_GE(lightsOut, 60) << "the lights take their time";
  ASSERT_EQ(later.size(), size_t(kRiders));
  for (int i = 0; i < kRiders; ++i) {
    SCOPED_TRACE(i);
    ASSERT_GE(states[i].size(), 2u);
    EXPECT_EQ(states[i][0], "OnStartGrid");
    EXPECT_TRUE(states[i][1] == "Starting" || states[i][1] == "FollowRacingLine") << states[i][1];
    EXPECT_NE(std::find(states[i].begin(), states[i].end(), "FollowRacingLine"), states[i].end());
    EXPECT_GT(later[i] - atLights[i], 15.0f);
  }
}

// A two-lap race. The last rider on the grid is the local human, ridden by the AI: 150 m into his
// race he stops (his bike held there) and rides himself until the leader comes round to lap him;
// his blue flag goes up, the AI takes his bike over again and yields to the lapping leader, who
// passes him. The riders overtake one another on the way, each crossing of the line counts once,
// and every computer rider finishes by riding over the line after two laps (the lapped human's finish
// ends the race, so he comes last); a rider who has finished rides on. A computer rider put back on
// the track rides on from there, and is put back no more often than the road set-up's rate here.
TEST_F(BikeAIRaceTest, SixRidersLapTheTrackOvertakeYieldToTheLappingLeaderAndRideOverTheLine) {
  if (IsSkipped() || HasFatalFailure()) return;
  constexpr int kLaps = 2;
  constexpr int kHeld = kRiders - 1;
  constexpr int kLimit = 60 * 480;
  m_human = kHeld;
  int lightsOut = -1;
  float lapLength = 0.0f;
  KIV::GVector3 slot, facing;
  float startDistance = 0.0f;
  bool stopped = false, held = true;
  std::vector<int> laps(kRiders, 0), finishedAt(kRiders, -1), lapsAtFinish(kRiders, -1);
  std::vector<float> distanceAtFinish(kRiders, 0.0f), lineAt(kRiders, 0.0f);
  std::vector<KIV::GVector3> whereFinished(kRiders);
  std::vector<float> movedAfter(kRiders, -1.0f);
  std::vector<bool> started(kRiders, false);
  int overtakes = 0;  // places won while in the overtaking state
  bool flagged = false, yielded = false, yieldEnded = false, lapped = false;
  std::vector<std::string> state(kRiders);
  std::vector<int> place(kRiders, -1);
  // When each rider was put back on the track.
  std::vector<PutBackTimes> putBacks(kRiders);
  std::vector<std::unique_ptr<SubscriberHelper<Physics::VehicleRespawnObserver>>> subscriptions;
  auto subscribe = [&](CZL_BaseVehicleManager& vehicles) {
    for (int i = 0; i < kRiders; ++i) {
      putBacks[i].vehicle = vehicles.GetItem(i);
      subscriptions.push_back(std::make_unique<SubscriberHelper<Physics::VehicleRespawnObserver>>(&putBacks[i]));
      vehicles.GetItem(i)->GetPhysicsComponent()->SubscribeRespawnObserver(*subscriptions.back());
    }
  };
  Ride(kLaps, kLimit, [&](CRace&, CZL_BaseVehicleManager& vehicles) { subscribe(vehicles); },
       [&](int frame, CRace& race, CZL_BaseVehicleManager& vehicles) {
    auto play = [&](int i) { return dynamic_cast<const CZL_PlayComponent*>(vehicles.GetItem(i)->GetPlayComponent()); };
    CZL_BaseVehicle& human = *vehicles.GetItem(kHeld);
    CZL_PhysicsComponent& humanBike = *human.GetPhysicsComponent();
    auto* humanAI = dynamic_cast<CZL_BikeAIComponent*>(human.GetAIComponent());
    if (humanAI == nullptr || play(kHeld) == nullptr) return false;
    if (frame == 0) {
      startDistance = RaceDistance(human);
      lapLength = CZL_PlayManager::MainSplineLengthOf(race);
    }
    if (lightsOut < 0 && race.RaceTime > 0.0f) {
      lightsOut = frame;
      humanAI->TakeControl(1e6f);
    }
    if (lightsOut < 0) return true;
    float front = 0.0f;
    int first = -1;
    for (int i = 0; i < kHeld; ++i) {
      if (first < 0 || RaceDistance(*vehicles.GetItem(i)) > front) front = RaceDistance(*vehicles.GetItem(first = i));
    }
    if (!stopped && RaceDistance(human) > startDistance + 150.0f) {
      stopped = true;
      slot = humanBike.m_reference.m_position;
      facing = humanBike.m_reference.GetAxis(2);
      humanBike.SetControlFlags(CZL_PhysicsComponent::kFlagHuman);
      humanAI->SetHumanControlled();
    }
    const auto* flag = dynamic_cast<const VehicleFlag*>(play(kHeld)->FindPlayElement(CObjectId("BlueFlag")));
    if (stopped && held && flag != nullptr && flag->IsRaised()) {
      held = false;
      flagged = front > RaceDistance(human) + lapLength - 30.0f;
      humanAI->TakeControl(1e6f);
    }
    if (stopped && held) {
      humanBike.PlaceAt(slot, facing, -1);
      if (front > RaceDistance(human) + lapLength + 5.0f) return false;  // passed with no flag
    }
    bool allFinished = true;
    for (int i = 0; i < kRiders; ++i) {
      CZL_BaseVehicle& v = *vehicles.GetItem(i);
      const CZL_PlayComponent* p = play(i);
      if (p == nullptr) return false;
      const std::string name = StateName(v);
      started[i] = started[i] || name == "Starting";
      if (p->GetLap() > laps[i]) {
        EXPECT_EQ(p->GetLap(), laps[i] + 1) << "rider " << i << " counted one crossing twice";
        laps[i] = p->GetLap();
        lineAt[i] = RaceDistance(v);
      }
      if (finishedAt[i] < 0 && (v.GetPhysicsComponent()->m_uiFlags & CZL_PlayComponent::kFlagFinished) != 0) {
        finishedAt[i] = frame;
        lapsAtFinish[i] = p->GetLap();
        distanceAtFinish[i] = RaceDistance(v);
        whereFinished[i] = v.GetPhysicsComponent()->m_reference.m_position;
      }
      if (finishedAt[i] >= 0 && frame == finishedAt[i] + 60 * 10) {
        const KIV::GVector3& at = v.GetPhysicsComponent()->m_reference.m_position;
        movedAfter[i] = std::hypot(at.x - whereFinished[i].x, at.z - whereFinished[i].z);
      }
      allFinished = allFinished && finishedAt[i] >= 0 && movedAfter[i] >= 0.0f;
      // A place won while overtaking, once the grid has sorted itself out.
      if (state[i] == "Overtake" && place[i] >= 0 && p->GetPosition() < place[i] && frame > lightsOut + 60 * 10 &&
          finishedAt[i] < 0) {
        ++overtakes;
      }
      state[i] = name;
      place[i] = p->GetPosition();
    }
    if (!held && state[kHeld] == "BlueFlag") yielded = true;
    if (yielded && state[kHeld] == "FollowRacingLine") yieldEnded = true;
    if (!held && front > RaceDistance(human) + lapLength + 5.0f) lapped = true;
    return !allFinished;
  });
  ASSERT_GE(lightsOut, 60) << "the lights take their time";
  ASSERT_GT(lapLength, 500.0f);
  EXPECT_TRUE(stopped);
  EXPECT_FALSE(held) << "no blue flag for the lapped human";
  EXPECT_TRUE(flagged) << "raised with the leader within 30 m behind, a lap on";
  EXPECT_TRUE(yielded) << "the AI on his bike yielded to the lapping leader";
  EXPECT_TRUE(yieldEnded) << "and rode on once passed";
  EXPECT_TRUE(lapped) << "the leader got past him";
  EXPECT_GE(overtakes, 1) << "no place won by overtaking";
  // The winner: the first computer rider to finish.
  int winner = -1;
  for (int i = 0; i < kHeld; ++i) {
    if (finishedAt[i] >= 0 && (winner < 0 || finishedAt[i] < finishedAt[winner])) winner = i;
  }
  ASSERT_GE(winner, 0);
  EXPECT_EQ(lapsAtFinish[winner], kLaps) << "the winner rode every lap";
  for (int i = 0; i < kRiders; ++i) {
    SCOPED_TRACE(i);
    ASSERT_GE(finishedAt[i], 0) << "never finished";
    EXPECT_GT(movedAfter[i], 20.0f) << "rode on after his finish";
    if (i == kHeld) continue;
    EXPECT_TRUE(started[i]) << "left the grid on the lights";
    // The road set-up on this motocross track (its 20 degree lean, its bars at a fifth of the lean
    // controller's angle, its heavy roll inertia and the road AI's aim-and-heading steering) runs
    // wide in the bends and is put back about 17 times a lap (32 to 37 in the two laps, where the
    // motocross bikes are put back a few times in a race); a rider re-placed rides on for 3.6 s
    // at least before he is off again. More than 20 a lap, or one off again within 3 s of being
    // put back, is a rider the put-back no longer gets going (a follower left on the far straight
    // at the start gave 37 to 46 and 2.8 s).
    const std::vector<float>& times = putBacks[i].times;
    EXPECT_LE(times.size(), size_t(20 * kLaps));
    for (size_t k = 1; k < times.size(); ++k) {
      EXPECT_GE(times[k] - times[k - 1], 3.0f) << "put back at " << times[k - 1] << " s and again at " << times[k] << " s";
    }
    // Finished on the line before the human: at the crossing that counted his second lap, or, lapped
    // by the winner (the road field leaves the track and is put back often in its bends), at his
    // first crossing after the winner's finish. One still out when the lapped human's finish ends
    // the race is classified where he is.
    EXPECT_LE(finishedAt[i], finishedAt[kHeld]);
    if (finishedAt[i] == finishedAt[kHeld]) continue;
    if (lapsAtFinish[i] != kLaps) {
      EXPECT_EQ(lapsAtFinish[i], kLaps - 1);
      EXPECT_GT(finishedAt[i], finishedAt[winner]) << "lapped, he finishes after the winner";
    }
    EXPECT_NEAR(distanceAtFinish[i], lineAt[i], 1.0f);
  }
}

}  // namespace bike_race
