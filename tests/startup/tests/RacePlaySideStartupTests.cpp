// The race's play side on the sample data: the application installs it, the sample components
// configuration gives every rider a motocross play component, the scene's spline package reaches the
// play manager (main spline first, the gate's lead-in spline by name), and the race's start puts
// every component on the track with its start distances and standings.
#include <gtest/gtest.h>

#include <vector>

#include "gamelib/AbsRace/Race.h"
#include "gamelib/RaceServices.h"
#include "gamelib/UpdateScheduler.h"
#include "gamelib/play/MotoXPlayComponent.h"
#include "gamelib/play/PlayManager.h"
#include "gamelib/raceelements/RaceFlag.h"
#include "gamelib/elements/RaceFsm.h"
#include "gamelib/tests/RaceTestSupport.h"
#include "gamelib/tests/ScriptedRaceSide.h"  // the race set-up helpers
#include "gamelibs/resources/SceneFileTable.h"
#include "tests/startup/tests/StartupTestSupport.h"
#include "vehicle/VehicleServices.h"
#include "vehicle/ZL_BaseVehicleManager.h"

namespace race_play_side {

constexpr int kRiders = 22;

class RacePlaySideTest : public startuptest::GameImagesTest {
 protected:
  void SetUp() override {
    GameImagesTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(LoadUpdateScheduler("Data/RaceSchedulerConfiguration.xml"));
  }
  void TearDown() override {
    ResetUpdateScheduler();
    GameImagesTest::TearDown();
  }
};

TEST_F(RacePlaySideTest, TheSampleRaceRunsOnTheRealPlaySide) {

  std::vector<racetest::Rider> riders(kRiders, racetest::Rider{CVehicleCfg::kFlagAI});
  riders[0] = {CVehicleCfg::kFlagHuman, 0};
  CAbsRaceSettings* settings = racetest::MakeSettings(riders);
  settings->Track = CObjectId("SampleTrack");
  settings->GameMode = CObjectId("QuickRace");
  racetest::AddLapSession(*settings, 3);
  racetest::LoadedRaceConfigs configs;
  {
    CRace race;
    race.MakeCurrent();
    ASSERT_TRUE(race.Init(settings, nullptr));
    ResourceManagement::SceneFileTable files;
    ASSERT_TRUE(files.AddLabel("BufFile", "buf"));
    ASSERT_TRUE(files.LoadFromScene("Data\\Tracks\\SampleTrack\\SampleTrack.scn"));
    race.LoadTrackData("Data\\Tracks\\SampleTrack\\SampleTrack_markers.xml", &files);
    race.Start("SampleTrack", true);
    race.ResetStateMachine();
    const float step = 1.0f / 60.0f;
    for (int frame = 0; frame < 120; ++frame) {
      race.Update(step, step, 0.0f);
      race.RunScheduledFrame();
    }

    CZL_BaseVehicleManager* vehicles = race.GetVehicleManager();
    ASSERT_NE(vehicles, nullptr);
    auto* play = dynamic_cast<CZL_PlayManager*>(vehicles->GetPlayManager());
    ASSERT_NE(play, nullptr);
    ASSERT_GE(play->GetSplineCount(), 2);
    EXPECT_EQ(play->GetSpline(0)->Id, CZL_PlayComponent::GuidanceSplineId());
    EXPECT_GT(play->GetSpline(0)->Length, 0.0f);
    ASSERT_EQ(vehicles->GetVehicleCount(), kRiders);
    EXPECT_EQ(play->GetStandingsCount(), kRiders);
    for (int i = 0; i < kRiders; ++i) {
      SCOPED_TRACE(i);
      auto* component = dynamic_cast<CZL_MotoXPlayComponent*>(vehicles->GetItem(i)->GetPlayComponent());
      ASSERT_NE(component, nullptr);
      EXPECT_EQ(component->VehicleIndex, i);
      EXPECT_NE(component->GetFollower().GetSpline(), nullptr);
    }
    // The standings place every rider once.
    int positions[kRiders] = {};
    vehicles->GetStandings(positions);
    std::vector<bool> taken(kRiders, false);
    for (int i = 0; i < kRiders; ++i) {
      ASSERT_GE(positions[i], 0);
      ASSERT_LT(positions[i], kRiders);
      EXPECT_FALSE(taken[positions[i]]) << i;
      taken[positions[i]] = true;
    }
    // The lap session reads the race's chequered flag.
    auto* chequered = dynamic_cast<ChequeredFlag*>(race.GetRaceFsm()->GetElements().FindElement(CObjectId("ChequeredFlag")));
    ASSERT_NE(chequered, nullptr) << "the sample race has its chequered flag";
    EXPECT_FALSE(ChequeredFlag::IsRaisedIn(race));
    chequered->Raised = true;
    EXPECT_TRUE(ChequeredFlag::IsRaisedIn(race));
    chequered->Raised = false;
  }
  racetest::DeleteSettings(settings);
}

}  // namespace race_play_side
