#pragma once
// The start-up of a race on the sample track as the application makes it: the race scheduler, the
// physics with its materials and the track's terrain handed to the race, at the clock of the
// fixed-step mode (every seed taken from it is the same each run); the AI data of a class on demand.
#include <gtest/gtest.h>

#include <vector>

#include "ai/AIComponent.h"
#include "ai/AIConfig.h"
#include "app/ZL_App.h"
#include "challenges/RacePhysicsAccess.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/tests/RaceTestSupport.h"
#include "gamelib/UpdateScheduler.h"
#include "kiv/core/Singleton.h"
#include "kiv/meta/MetadataRegistry.h"
#include "physics/terrain/AdjMap.h"
#include "physics/terrain/MaterialsCatalog.h"
#include "screens/common/CommonHelpers.h"
#include "tests/startup/tests/StartupTestSupport.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/ZL_BaseVehicle.h"

namespace startuptest {

inline KIV::int64 FixedClock() { return 5000000; }

class SampleTrackTest : public GameImagesTest {
 protected:
  void SetUp() override {
    GameImagesTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    SetFixedTimeSource(&FixedClock);
    ASSERT_TRUE(LoadUpdateScheduler("Data/RaceSchedulerConfiguration.xml"));
    KIV::TSingleton<CollisionLib::MaterialsCatalog>::DestroyInstance();
    {
      CZL_App app;
      app.InitPhysics();
    }
    ASSERT_EQ(m_map.Load("Data\\Tracks\\SampleTrack\\SampleTrack.adj"), 0);
    RacePhysicsAccess::Instance().SetRaceTerrain(&m_map);
  }
  void TearDown() override {
    SetFixedTimeSource(nullptr);
    if (m_aiData) {
      KIV::MetadataRegistry::RemoveEntry("Race.AIConfig");
      KIV::MetadataRegistry::RemoveEntry("Race.Track.AIConfig");
      AIConfig::DestroyInstance();
    }
    UndoPhysicsStartUp();
    GameImagesTest::TearDown();
  }
  // The AI's drivers and difficulties and the sample track's race parameters of the class.
  void LoadAIData(const char* category) {
    AIConfig::DestroyInstance();
    AIConfig::Instance()->LoadDrivers("DATA\\AI_Drivers.xml");
    AIConfig::Instance()->LoadDifficulties("DATA\\AI_Difficulties.xml");
    AIConfig::Instance()->LoadRaceParams("Data\\Tracks\\SampleTrack\\", CObjectId(category));
    m_aiData = true;
  }
  CZL_AdjMap m_map;
  bool m_aiData = false;
};

// A quick race on the sample track in cloudy weather without time limits: the local human first, then
// computer riders.
inline CAbsRaceSettings* SampleQuickRaceSettings(int riders) {
  std::vector<racetest::Rider> field(riders, racetest::Rider{CVehicleCfg::kFlagAI});
  if (riders > 0) field[0] = {CVehicleCfg::kFlagHuman, 0};
  CAbsRaceSettings* settings = racetest::MakeSettings(field);
  settings->Track = CObjectId("SampleTrack");
  settings->Weather = CObjectId("Cloudy");
  settings->MaxRaceTime = -1.0f;
  settings->MaxRaceExtraTime = -1.0f;
  settings->GameMode = CObjectId("QuickRace");
  return settings;
}

// The state the vehicle's AI machine is in, by the machine's state names: "-" without one.
template <size_t N>
const char* AIStateName(const CZL_BaseVehicle& vehicle, const char* const (&names)[N]) {
  const auto* ai = dynamic_cast<const CZL_AIComponent*>(const_cast<CZL_BaseVehicle&>(vehicle).GetAIComponent());
  const GameFSMState* state = ai != nullptr ? ai->GetFSM().GetCurrentState() : nullptr;
  if (state == nullptr) return "-";
  for (const char* name : names) {
    if (state->GetNameId().EqualsName(name)) return name;
  }
  return "?";
}

}  // namespace startuptest
