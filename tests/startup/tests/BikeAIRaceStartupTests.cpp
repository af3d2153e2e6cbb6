// Six riders on the road bike ("VEH_STRADA_600", ridden by the road-bike AI) race on the sample
// track on the real race objects: the play side, the bikes' physics on the terrain and the AI
// manager, at a fixed step with nothing on screen.
#include <gtest/gtest.h>

#include <algorithm>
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
#include "gamelib/race/RaceSettings.h"
#include "gamelib/tests/RaceTestSupport.h"
#include "gamelibs/resources/SceneFileTable.h"
#include "kiv/core/Singleton.h"
#include "physics/aids/AntilockBrakingSystem.h"
#include "physics/data/VehiclePropertiesCatalog.h"
#include "physics/data/WorldFactory.h"
#include "physics/terrain/AdjMap.h"
#include "physics/terrain/MaterialsCatalog.h"
#include "screens/common/CommonHelpers.h"
#include "tests/startup/tests/StartupTestSupport.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/VehicleServices.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace bike_race {

constexpr int kRiders = 6;
constexpr float kStep = 1.0f / 60.0f;

KIV::int64 FixedClock() { return 5000000; }

const char* StateName(CZL_BaseVehicle& vehicle) {
  const auto* ai = dynamic_cast<const CZL_AIComponent*>(vehicle.GetAIComponent());
  const GameFSMState* state = ai != nullptr ? ai->GetFSM().GetCurrentState() : nullptr;
  if (state == nullptr) return "-";
  for (const char* name : BikeAIFSM::kStateNames) {
    if (state->GetNameId().EqualsName(name)) return name;
  }
  return "?";
}

class BikeAIRaceTest : public startuptest::GameImagesTest {
 protected:
  void SetUp() override {
    GameImagesTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    SetFixedTimeSource(&FixedClock);
    ASSERT_TRUE(LoadUpdateScheduler("Data/RaceSchedulerConfiguration.xml"));
    KIV::TSingleton<CollisionLib::MaterialsCatalog>::DestroyInstance();
    CZL_App app;
    app.InitPhysics();
    ASSERT_EQ(m_map.Load("Data\\Tracks\\SampleTrack\\SampleTrack.adj"), 0);
    RacePhysicsAccess::Instance().SetRaceTerrain(&m_map);
    AIConfig::DestroyInstance();
    AIConfig::Instance()->LoadDrivers("DATA\\AI_Drivers.xml");
    AIConfig::Instance()->LoadDifficulties("DATA\\AI_Difficulties.xml");
    AIConfig::Instance()->LoadRaceParams("Data\\Tracks\\SampleTrack\\", CObjectId("MX2"));
  }
  void TearDown() override {
    SetFixedTimeSource(nullptr);
    KIV::MetadataRegistry::RemoveEntry("Race.AIConfig");
    KIV::MetadataRegistry::RemoveEntry("Race.Track.AIConfig");
    AIConfig::DestroyInstance();
    startuptest::UndoPhysicsStartUp();
    GameImagesTest::TearDown();
  }
  CZL_AdjMap m_map;
};

float RaceDistance(CZL_BaseVehicle& vehicle) {
  const auto* play = dynamic_cast<const CZL_PlayComponent*>(vehicle.GetPlayComponent());
  return play != nullptr ? play->RaceDistance : 0.0f;
}

// The components configuration gives the road bike the road-bike AI and its physics model the
// anti-lock brakes the riding aids switch; its riders wait on the grid,
// leave on the lights and ride on along the track (the brake help of the sample tuning lets them:
// with its interpolation bounds unset it brakes at any speed and the riders roll back).
TEST_F(BikeAIRaceTest, SixRoadBikeRidersWaitOnTheGridAndRideOnAfterTheLights) {
  if (IsSkipped() || HasFatalFailure()) return;
  std::vector<racetest::Rider> riders(kRiders, racetest::Rider{CVehicleCfg::kFlagAI});
  CAbsRaceSettings* settings = racetest::MakeSettings(riders);
  for (int i = 0; i < kRiders; ++i) {
    settings->Partecipant[i]->Vehicle = CObjectId("VEH_STRADA_600");
    settings->Partecipant[i]->PhysicsVehicleProperties = CObjectId("STRADA600");
  }
  settings->Track = CObjectId("SampleTrack");
  settings->GameMode = CObjectId("QuickRace");
  settings->Category = CObjectId("MX2");
  settings->UseLowFreqWorld = false;
  racetest::AddLapSession(*settings, 1);
  racetest::LoadedRaceConfigs configs;
  std::vector<std::vector<std::string>> states(kRiders);
  std::vector<float> atLights, later;
  int lightsOut = -1;
  {
    CRace race;
    race.MakeCurrent();
    ASSERT_TRUE(race.Init(settings, nullptr));
    CZL_BaseVehicleManager* vehicles = race.GetVehicleManager();
    ASSERT_NE(vehicles, nullptr);
    ASSERT_EQ(vehicles->GetVehicleCount(), kRiders);
    for (int i = 0; i < kRiders; ++i) {
      CZL_PhysicsComponent* bike = vehicles->GetItem(i)->GetPhysicsComponent();
      ASSERT_NE(bike, nullptr) << i;
      startuptest::FitSampleBikeSuspensions(*bike);
      vehicles->GetItem(i)->AttachComponents();
      EXPECT_NE(dynamic_cast<CZL_BikeAIComponent*>(vehicles->GetItem(i)->GetAIComponent()), nullptr) << i;
    }
    ResourceManagement::SceneFileTable files;
    EXPECT_TRUE(files.AddLabel("BufFile", "buf"));
    EXPECT_TRUE(files.LoadFromScene("Data\\Tracks\\SampleTrack\\SampleTrack.scn"));
    race.LoadTrackData("Data\\Tracks\\SampleTrack\\SampleTrack_markers.xml", &files);
    race.Start("SampleTrack", true);
    race.ResetStateMachine();
    for (int i = 0; i < kRiders; ++i) {
      // The road set-up read over the sample bike's gives it anti-lock brakes on both wheels.
      const CZL_PhysicsComponent* bike = vehicles->GetItem(i)->GetPhysicsComponent();
      const auto* abs = dynamic_cast<const Physics::AntilockBrakingSystem*>(bike->FindElementById(CObjectId("ABS")));
      ASSERT_NE(abs, nullptr) << i;
      EXPECT_EQ(abs->GetControlledWheelCount(), 2);
      // The riding aids hold it and give it back its setting after a stoppie.
      const auto* ai = dynamic_cast<const CZL_BikeAIComponent*>(vehicles->GetItem(i)->GetAIComponent());
      ASSERT_NE(ai, nullptr);
      EXPECT_EQ(ai->GetABSElement(), abs);
      EXPECT_TRUE(ai->GetABSDefault());
    }
    for (int frame = 0; frame < 60 * 24; ++frame) {
      race.Update(kStep, kStep, 0.0f);
      race.RunScheduledFrame();
      if (race.RaceTime > 0.0f && lightsOut < 0) {
        lightsOut = frame;
        for (int i = 0; i < kRiders; ++i) atLights.push_back(RaceDistance(*vehicles->GetItem(i)));
      }
      if (lightsOut >= 0 && frame == lightsOut + 60 * 15) {
        for (int i = 0; i < kRiders; ++i) later.push_back(RaceDistance(*vehicles->GetItem(i)));
      }
      for (int i = 0; i < kRiders; ++i) {
        const std::string name = StateName(*vehicles->GetItem(i));
        if (states[i].empty() || states[i].back() != name) states[i].push_back(name);
      }
    }
  }
  racetest::DeleteSettings(settings);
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

}  // namespace bike_race
