// Six riders of the road-racing team ("TEAM_TARVEX" on the road bike) in a race of the road-racing
// class on the sample track, on the real race objects: the components configuration gives them the
// road-racing play and AI components, the class data their pit and warm-up programme, the sample
// track's paddock road its pit boxes. In a race they wait on the grid, ride off after the lights and
// lap the circuit with the automatic respawn on; in a qualifying session they ride out of their box,
// lap and come back into it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ai/AIConfig.h"
#include "ai/TarvexAIComponent.h"
#include "ai/TarvexAIFSM.h"
#include "app/ZL_App.h"
#include "challenges/RacePhysicsAccess.h"
#include "gamelib/AbsRace/Race.h"
#include "gamelib/RaceServices.h"
#include "gamelib/UpdateScheduler.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelib/play/TarvexPlayComponent.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/tests/RaceTestSupport.h"
#include "gamelibs/resources/SceneFileTable.h"
#include "kiv/core/Singleton.h"
#include "physics/terrain/AdjMap.h"
#include "physics/terrain/MaterialsCatalog.h"
#include "screens/common/CommonHelpers.h"
#include "tests/startup/tests/StartupTestSupport.h"
#include "vehicle/VehicleCfg.h"

namespace tarvex_race {

constexpr int kRiders = 6;
constexpr float kStep = 1.0f / 60.0f;

KIV::int64 FixedClock() { return 5000000; }

const char* StateName(CZL_BaseVehicle& vehicle) {
  const auto* ai = dynamic_cast<const CZL_AIComponent*>(vehicle.GetAIComponent());
  const GameFSMState* state = ai != nullptr ? ai->GetFSM().GetCurrentState() : nullptr;
  if (state == nullptr) return "-";
  for (const char* name : TarvexAIFSM::kStateNames) {
    if (state->GetNameId().EqualsName(name)) return name;
  }
  return "?";
}

CZL_PlayComponent* Play(CZL_BaseVehicle& vehicle) { return dynamic_cast<CZL_PlayComponent*>(vehicle.GetPlayComponent()); }

class TarvexRaceTest : public startuptest::GameImagesTest {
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
    AIConfig::Instance()->LoadRaceParams("Data\\Tracks\\SampleTrack\\", CObjectId("Tarvex"));
  }
  void TearDown() override {
    SetFixedTimeSource(nullptr);
    KIV::MetadataRegistry::RemoveEntry("Race.AIConfig");
    KIV::MetadataRegistry::RemoveEntry("Race.Track.AIConfig");
    AIConfig::DestroyInstance();
    startuptest::UndoPhysicsStartUp();
    GameImagesTest::TearDown();
  }
  // Riders of the road-racing team on the road bike, in a session of the mode on the sample track.
  static CAbsRaceSettings* TeamSettings(int count, const char* mode) {
    std::vector<racetest::Rider> riders(count, racetest::Rider{CVehicleCfg::kFlagAI});
    CAbsRaceSettings* settings = racetest::MakeSettings(riders);
    for (int i = 0; i < count; ++i) {
      settings->Partecipant[i]->Vehicle = CObjectId("VEH_STRADA_600");
      settings->Partecipant[i]->PhysicsVehicleProperties = CObjectId("STRADA600");
      settings->Partecipant[i]->Team = CObjectId("TEAM_TARVEX");
    }
    settings->Track = CObjectId("SampleTrack");
    settings->GameMode = CObjectId(mode);
    settings->Category = CObjectId("Tarvex");
    settings->UseLowFreqWorld = false;
    return settings;
  }
  // The race built from the settings, on the sample track's data, started.
  static void StartOnSampleTrack(CRace& race, CAbsRaceSettings* settings, int count) {
    race.MakeCurrent();
    ASSERT_TRUE(race.Init(settings, nullptr));
    CZL_BaseVehicleManager* vehicles = race.GetVehicleManager();
    ASSERT_NE(vehicles, nullptr);
    ASSERT_EQ(vehicles->GetVehicleCount(), count);
    for (int i = 0; i < count; ++i) {
      CZL_PhysicsComponent* bike = vehicles->GetItem(i)->GetPhysicsComponent();
      ASSERT_NE(bike, nullptr) << i;
      startuptest::FitSampleBikeSuspensions(*bike);
      vehicles->GetItem(i)->AttachComponents();
      EXPECT_NE(dynamic_cast<TarvexAIComponent*>(vehicles->GetItem(i)->GetAIComponent()), nullptr) << i;
      EXPECT_NE(dynamic_cast<TarvexPlayComponent*>(vehicles->GetItem(i)->GetPlayComponent()), nullptr) << i;
    }
    ResourceManagement::SceneFileTable files;
    EXPECT_TRUE(files.AddLabel("BufFile", "buf"));
    EXPECT_TRUE(files.LoadFromScene("Data\\Tracks\\SampleTrack\\SampleTrack.scn"));
    race.LoadTrackData("Data\\Tracks\\SampleTrack\\SampleTrack_markers.xml", &files);
    race.Start("SampleTrack", true);
    race.ResetStateMachine();
  }
  CZL_AdjMap m_map;
};

TEST_F(TarvexRaceTest, SixTeamRidersGetTheRoadRacingComponentsAndBoxesAndRideAcrossTheLineAfterTheLights) {
  if (IsSkipped() || HasFatalFailure()) return;
  CAbsRaceSettings* settings = TeamSettings(kRiders, "QuickRace");
  racetest::AddLapSession(*settings, 1);
  racetest::LoadedRaceConfigs configs;
  std::vector<std::vector<std::string>> states(kRiders);
  std::vector<int> crossed(kRiders, -1), lapped(kRiders, -1);
  std::vector<float> onGrid, atLights, startDistance;
  int lightsOut = -1;
  {
    CRace race;
    StartOnSampleTrack(race, settings, kRiders);
    if (HasFatalFailure()) {
      racetest::DeleteSettings(settings);
      return;
    }
    CZL_BaseVehicleManager* vehicles = race.GetVehicleManager();
    for (int i = 0; i < kRiders; ++i) {
      SCOPED_TRACE(i);
      const auto* ai = dynamic_cast<const TarvexAIComponent*>(vehicles->GetItem(i)->GetAIComponent());
      ASSERT_NE(ai, nullptr);
      // The class data, not the defaults.
      ASSERT_NE(ai->GetParams(), nullptr);
      EXPECT_FLOAT_EQ(ai->GetParams()->QualifyingBehaviour.PitlaneSpeed, 16.6f);
      EXPECT_FLOAT_EQ(ai->GetParams()->WarmUpLapBehaviour.StartTimeOffsetBetweenRiders, 1.5f);
      // The first box of the paddock road, entry and exit.
      const CZL_SampledSpline* in = ai->ChooseBoxEntry(false);
      ASSERT_NE(in, nullptr);
      EXPECT_STREQ(in->Name, "AISplinePitIn1");
      const CZL_SampledSpline* out = ai->ChooseBoxExit(false);
      ASSERT_NE(out, nullptr);
      EXPECT_STREQ(out->Name, "AISplinePitOut1");
    }
    for (int frame = 0; frame < 60 * 150 && std::count(lapped.begin(), lapped.end(), -1) > 0; ++frame) {
      race.Update(kStep, kStep, 0.0f);
      race.RunScheduledFrame();
      if (frame == 0) {
        for (int i = 0; i < kRiders; ++i) {
          CZL_PlayComponent* play = Play(*vehicles->GetItem(i));
          ASSERT_NE(play, nullptr) << i;
          onGrid.push_back(play->DistanceFromFinishLine);
          startDistance.push_back(play->StartPosDistanceFromFinish);
        }
      }
      if (race.RaceTime > 0.0f && lightsOut < 0) {
        lightsOut = frame;
        for (int i = 0; i < kRiders; ++i) atLights.push_back(Play(*vehicles->GetItem(i))->DistanceFromFinishLine);
      }
      for (int i = 0; i < kRiders; ++i) {
        if (lapped[i] >= 0) continue;
        const std::string name = StateName(*vehicles->GetItem(i));
        if (states[i].empty() || states[i].back() != name) states[i].push_back(name);
        const int lap = Play(*vehicles->GetItem(i))->GetLap();
        if (lap >= 0 && crossed[i] < 0) crossed[i] = frame;
        if (lap >= 1) lapped[i] = frame;
      }
    }
  }
  racetest::DeleteSettings(settings);
  ASSERT_GE(lightsOut, 60) << "the lights take their time";
  ASSERT_EQ(onGrid.size(), size_t(kRiders));
  ASSERT_EQ(atLights.size(), size_t(kRiders));
  for (int i = 0; i < kRiders; ++i) {
    SCOPED_TRACE(i);
    std::string trail;
    for (const std::string& s : states[i]) trail += s + " ";
    // The grid's own measure: the start lies just before the line, where the rider stands.
    EXPECT_GT(onGrid[i], 5.0f) << "the grid lies before the line";
    EXPECT_NEAR(startDistance[i], onGrid[i], 1.0f);
    EXPECT_NEAR(atLights[i], onGrid[i], 0.5f) << "held on the grid until the lights";
    // Off the grid at the lights, across the line within a few seconds, round the whole first lap
    // with the automatic respawn on and nothing sending them back.
    EXPECT_GT(crossed[i], lightsOut);
    EXPECT_LT(crossed[i] - lightsOut, 60 * 6);
    EXPECT_GT(lapped[i], crossed[i] + 60 * 20) << "a lap of the circuit";
    const std::vector<std::string> expected = {"OnStartGrid", "FollowRacingLine"};
    EXPECT_EQ(states[i], expected) << trail;
  }
}

}  // namespace tarvex_race
