// A quick race on the sample track driven the way the game drives it: the race factory builds the
// offline race of 22 riders (the build makes the race controller), and from then on only the
// director's race phase runs it, calling the controller's logic and presentation updates 60 times a
// second with fixed frame times. Each frame runs one scheduler step; the race goes from the grid to
// the finish over the game's play side, the test riding each bike along the main line (no
// simulation); the controller is registered while the race lives and gone with it.
#include <gtest/gtest.h>

#include <vector>

#include "app/director/GDController.h"
#include "ai/AIManager.h"
#include "gamedata/events/Opponents.h"
#include "gamelib/AbsRace/Race.h"
#include "gamelib/RaceServices.h"
#include "gamelib/UpdateScheduler.h"
#include "gamelib/construction/RaceConstruction.h"
#include "gamelib/elements/RaceStepController.h"
#include "gamelib/elements/ResultGenerator.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/race/VehicleResults.h"
#include "gamelib/raceelements/RaceController.h"
#include "gamelib/tests/RaceTestSupport.h"
#include "gamelib/tests/ScriptedRaceSide.h"
#include "gamelib/race/VehicleData.h"
#include "gclib/track/TrackGfxKivMng.h"
#include "kiv/engine/Engine.h"
#include "kiv/meta/MetadataRegistry.h"
#include "physics/splines/SampledSpline.h"
#include "renderlib/Base3dWorld.h"
#include "tests/startup/tests/EngineFrames.h"
#include "tests/startup/tests/KinematicRace.h"
#include "tests/startup/tests/SampleTrackTest.h"
#include "tests/startup/tests/StartupTestSupport.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/VehicleServices.h"

namespace race_controller_end_to_end {

constexpr int kRiders = 22;
constexpr float kFrame = 1.0f / 60.0f;

class ControllerResources : public RaceConstruction::IRaceResourceManager {
 public:
  explicit ControllerResources(KIV::CEngine* engine) : m_engine(engine) {}
  KIV::CEngine* GetEngine() override { return m_engine; }

 private:
  KIV::CEngine* m_engine;
};

// The computer riders' generated laps once the human has finished: 20 s a sector.
class SectorTimes : public IResultGenerator {
 public:
  void GenerateTimes(float, const CObjectId&, float out[3]) override { out[0] = out[1] = out[2] = 20.0f; }
};

bool ControllerRegistered() {
  return KIV::MetadataRegistry::GetInstance()->GetEntry(RaceController::kRegistryName) != nullptr;
}

class RaceControllerEndToEndTest : public startuptest::GameImagesTest {
 protected:
  void SetUp() override {
    GameImagesTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(LoadUpdateScheduler("Data/RaceSchedulerConfiguration.xml"));
  }
  void TearDown() override {
    CTrackGfxKivMng::GetInstance()->RemoveContent(CObjectId("ControllerContent"));
    CZL_AIManager::SetSeedClock(nullptr);
    ResetUpdateScheduler();
    GameImagesTest::TearDown();
  }
};

TEST_F(RaceControllerEndToEndTest, TheDirectorsRacePhaseRunsAQuickRaceFromTheGridToTheFinish) {
  if (IsSkipped() || HasFatalFailure()) return;
  CTrackGfxKivMng::GetInstance()->LoadContent("Data\\Tracks\\GfxKivTracks.xml", CObjectId("ControllerContent"));
  CAbsRaceSettings* settings = startuptest::SampleQuickRaceSettings(kRiders);
  racetest::AddLapSession(*settings, 3);
  CZL_SampledSpline splines[4];
  CZL_SampledSpline* slots[4] = {&splines[0], &splines[1], &splines[2], &splines[3]};
  ASSERT_GE(CZL_SampledSpline::LoadPackage("Data\\Tracks\\SampleTrack\\SampleTrack.buf", slots, 4, nullptr), 1);
  racetest::LoadedRaceConfigs configs;
  ASSERT_TRUE(configs.IsLoaded());
  ASSERT_EQ(RaceController::GetInstance(), nullptr);
  {
    startuptest::KinematicPhysics physics;
    KIV::CEngine engine;
    WorkingThread worker;
    ASSERT_TRUE(worker.Start(engine.GetThreadManager()));
    ControllerResources resources(&engine);
    Ze_LoadingStep loading;
    RaceConstruction::TransferStep transfer;
    Ze_SetupStep setup;
    Ze_RestorePhysicsPositionStep restore;
    RaceConstruction::DestroyStep destroy;
    RaceConstruction::RaceFactory factory;
    factory.SetWorker(&worker);
    factory.AddBuildStep(&loading);
    factory.AddBuildStep(&transfer);
    factory.AddBuildStep(&setup);
    factory.AddDestroyStep(&restore);
    factory.AddDestroyStep(&destroy);
    auto* data = MemNew<RaceConstruction::RaceData>();
    factory.SetupRaceData(RenderLib::WorldSelection(), *settings, &resources, CObjectId(), data);
    factory.Build(data);
    ASSERT_TRUE(startuptest::FramesUntil(engine, kFrame, [&] { return data->m_bIsFinalized; }));
    auto* race = dynamic_cast<CRace*>(data->m_pRace);
    ASSERT_NE(race, nullptr);

    // The build made the controller: registered, observing the race, with the recording controller.
    RaceController* controller = RaceController::GetInstance();
    ASSERT_NE(controller, nullptr);
    EXPECT_TRUE(ControllerRegistered());
    EXPECT_NE(dynamic_cast<VCRStepController*>(controller->GetStepController()), nullptr);
    EXPECT_EQ(controller->GetStepController()->GetRace(), race);

    // The human is the fastest: his finish ends the race.
    std::vector<startuptest::LineRider> bikes(kRiders);
    for (int i = 0; i < kRiders; ++i) bikes[i].speed = i == 0 ? 26.0f : 20.0f + 0.25f * static_cast<float>(i);
    SectorTimes times;
    auto* generator =
        dynamic_cast<ResultGenerator*>(race->GetRaceFsm()->GetElements().FindElement(CObjectId("ResultGenerator")));
    ASSERT_NE(generator, nullptr);
    generator->SetGenerator(&times);
    for (int i = 0; i < kRiders; ++i) ASSERT_NE(race->VehicleData[i]->Vehicle->GetPhysicsComponent(), nullptr);

    CGDController director;
    director.SetRacePhase(1);
    float time = 0.0f;
    int frames = 0;
    int stepsMissed = 0;
    bool sawStart = false;
    for (; frames < 60 * 60 * 10 && !race->EndRace; ++frames) {
      time += kFrame;
      const int before = race->ActualFrameCount;
      if (race->RaceStarted) {
        for (int i = 0; i < kRiders; ++i) bikes[i].Ride(splines[0], *race->VehicleData[i]->Vehicle->GetPhysicsComponent(), kFrame);
      }
      director.Update(time, kFrame);
      director.UpdatePresentation(time, kFrame);
      const int stepped = race->ActualFrameCount - before;
      // The first frame of the phase only opens it.
      if (frames > 0 && stepped != 1 && race->ActualFrameCount != 0) ++stepsMissed;
      if (frames == 0) {
        EXPECT_EQ(stepped, 0);
      }
      sawStart = sawStart || race->RaceStarted;
    }
    EXPECT_EQ(director.GetRacePhase(), CGDController::kRacePhaseRunning);
    EXPECT_EQ(stepsMissed, 0);
    // Three laps of the 1008 m loop at 26 m/s after the lights: one frame a step, so as many frames.
    EXPECT_GT(frames, 60 * 3 * 1008 / 26);
    EXPECT_NEAR(race->VehicleData[0]->Results->fRaceTime, 3.0f * 1008.0f / 26.0f, 2.0f);
    EXPECT_TRUE(sawStart);
    ASSERT_TRUE(race->EndRace);
    EXPECT_TRUE(controller->IsRaceOver());
    // A few seconds more: the race states see the end.
    for (int i = 0; i < 60 * 4; ++i) {
      time += kFrame;
      director.Update(time, kFrame);
      director.UpdatePresentation(time, kFrame);
    }
    const RaceState* state = race->GetCurrentRaceState();
    EXPECT_EQ(state != nullptr ? state->GetName() : CObjectId(), CObjectId("Finished"));
    for (int i = 0; i < kRiders; ++i) {
      SCOPED_TRACE(i);
      const CAbsVehicleResults& r = *race->VehicleData[i]->Results;
      EXPECT_EQ(r.iLap, 3);
      EXPECT_TRUE(r.bFinish);
      if (i == 0) {
        EXPECT_EQ(r.iPos, 0);
      }
    }
    EXPECT_TRUE(ControllerRegistered());

    factory.Destroy(data);
    ASSERT_TRUE(startuptest::FramesUntil(engine, kFrame, [&] { return !factory.IsDestroyRunning(); }));
    startuptest::EngineFrame(engine, kFrame);
    EXPECT_EQ(RaceController::GetInstance(), nullptr);
    EXPECT_FALSE(ControllerRegistered());
    EXPECT_EQ(GetCurrentRace(), nullptr);
    engine.GetThreadManager()->RunSyncPoint();
  }
  racetest::DeleteSettings(settings);
}

}  // namespace race_controller_end_to_end
