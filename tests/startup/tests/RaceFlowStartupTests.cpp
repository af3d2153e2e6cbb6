// A quick race on the sample track through the race menu machine's states, with the game's own
// objects: the offline race controller of the flow, the 3D resources module building the race over
// the race construction (worker thread, synchronisation points), the race run by the director's race
// phase under the game state, and the race exit phase unloading it until nothing of it is left.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/director/GDController.h"
#include "flow/macro/BaseRaceMacroController.h"
#include "flow/menu/MenuInterfaces.h"
#include "flow/states/RaceStates.h"
#include "gamelib/AbsRace/Race.h"
#include "gamelib/UpdateScheduler.h"
#include "gamelib/elements/ResultGenerator.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/race/VehicleData.h"
#include "gamelib/race/VehicleResults.h"
#include "gamelib/raceelements/RaceController.h"
#include "gamelib/tests/RaceTestSupport.h"
#include "gamelib/tests/ScriptedRaceSide.h"
#include "gamelibs/loading/Resources3dModule.h"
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
#include "vehicle/ZL_BaseVehicleManager.h"

namespace race_flow_startup {

constexpr int kRiders = 6;
constexpr float kFrame = 1.0f / 60.0f;

using Labels = std::vector<std::string>;

// The race menu machine's side of the states: the labels they post.
class Machine : public IFSMTransitionHandler {
 public:
  void PostLabel(const char* label) override { labels.push_back(label); }
  void ProcessLabel(const char* label) override { labels.push_back(label); }
  void SendAction(const char*) override {}
  bool Has(const char* label) const {
    for (const std::string& seen : labels) {
      if (seen == label) return true;
    }
    return false;
  }
  Labels labels;
};

// The computer riders' generated laps once the human has finished: 20 s a sector.
class SectorTimes : public IResultGenerator {
 public:
  void GenerateTimes(float, const CObjectId&, float out[3]) override { out[0] = out[1] = out[2] = 20.0f; }
};

// When an earlier test of this process read the resource sets, the race's set is applied through
// the shared worker, whose completions arrive at the synchronisation point of the engine it was
// started with: it is lent to this test's engine and given back afterwards.
class SharedWorkerLoan {
 public:
  explicit SharedWorkerLoan(KIV::CThreadManager* threadManager) {
    WorkingThread* shared = WorkingThread::GetInstance();
    if (shared == nullptr) return;
    // An earlier test may have stopped it with its start-game state: it runs for this test only.
    if (!shared->IsStarted()) {
      m_bStartedHere = shared->Start(threadManager);
      return;
    }
    if (shared->GetThreadManager() == threadManager) return;
    m_previous = shared->GetThreadManager();
    shared->Stop();
    shared->Start(threadManager);
  }
  ~SharedWorkerLoan() {
    WorkingThread* shared = WorkingThread::GetInstance();
    if (m_bStartedHere) shared->Stop();
    if (m_previous == nullptr) return;
    shared->Stop();
    shared->Start(m_previous);
  }
  SharedWorkerLoan(const SharedWorkerLoan&) = delete;
  SharedWorkerLoan& operator=(const SharedWorkerLoan&) = delete;

 private:
  KIV::CThreadManager* m_previous = nullptr;
  bool m_bStartedHere = false;
};

class RaceFlowTest : public startuptest::GameImagesTest {
 protected:
  void SetUp() override {
    GameImagesTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(LoadUpdateScheduler("Data/RaceSchedulerConfiguration.xml"));
  }
  void TearDown() override {
    CTrackGfxKivMng::GetInstance()->RemoveContent(CObjectId("FlowContent"));
    ResetUpdateScheduler();
    GameImagesTest::TearDown();
  }
};

TEST_F(RaceFlowTest, AQuickRaceIsLoadedRunToTheFinishAndUnloadedByTheRaceStates) {
  if (IsSkipped() || HasFatalFailure()) return;
  CTrackGfxKivMng::GetInstance()->LoadContent("Data\\Tracks\\GfxKivTracks.xml", CObjectId("FlowContent"));
  CAbsRaceSettings* settings = startuptest::SampleQuickRaceSettings(kRiders);
  racetest::AddLapSession(*settings, 1);
  CZL_SampledSpline splines[4];
  CZL_SampledSpline* slots[4] = {&splines[0], &splines[1], &splines[2], &splines[3]};
  ASSERT_GE(CZL_SampledSpline::LoadPackage("Data\\Tracks\\SampleTrack\\SampleTrack.buf", slots, 4, nullptr), 1);
  racetest::LoadedRaceConfigs configs;
  ASSERT_TRUE(configs.IsLoaded());
  auto* registry = KIV::MetadataRegistry::GetInstance();
  ASSERT_EQ(RaceController::GetInstance(), nullptr);
  {
    startuptest::KinematicPhysics physics;
    KIV::CEngine engine;
    WorkingThread worker;
    ASSERT_TRUE(worker.Start(engine.GetThreadManager()));
    SharedWorkerLoan loan(engine.GetThreadManager());
    Resources3dModule resources;
    resources.SetEngine(&engine);
    resources.SetWorker(&worker);
    // The program's race settings record, as the race controller's start fills it from the game
    // mode's session.
    GetRaceSettingsRecord().CopyFrom(*settings);
    OfflineRaceMacroController controller(nullptr);
    controller.AddModule(&resources);
    Machine machine;

    // Loading: the resources, the race construction, the race's start.
    RaceInitPhase load(&machine, "QuickRaceLoad", &controller);
    load.Enter();
    ASSERT_TRUE(startuptest::FramesUntil(engine, kFrame, [&] {
      load.Tick();
      return !machine.labels.empty();
    }));
    ASSERT_EQ(machine.labels, Labels{"INIT_PHASE_1"});
    EXPECT_EQ(load.GetStep(), 7);
    ASSERT_NE(resources.GetRaceData(), nullptr);
    EXPECT_EQ(registry->GetEntry(Resources3dModule::kRaceDataEntry)->m_pObject, resources.GetRaceData());
    auto* race = dynamic_cast<CRace*>(resources.GetRaceData()->m_pRace);
    ASSERT_NE(race, nullptr);
    EXPECT_EQ(GetCurrentRace(), race);
    EXPECT_STREQ(race->Trackname, "SampleTrack");
    EXPECT_EQ(race->GetVehicleManager()->GetVehicleCount(), kRiders);
    EXPECT_EQ(engine.GetWorldCount(), 1);
    ASSERT_NE(RaceController::GetInstance(), nullptr);

    machine.labels.clear();
    PrepareRaceState prepare(&machine, "QuickRacePrepare", &controller);
    prepare.Enter();
    StartRaceState start(&machine, "QuickRaceGo", &controller);
    start.Enter();
    EXPECT_EQ(machine.labels, (Labels{"PROCEED", "START_RACE"}));

    // The race under the game state. The director here is the test's own (the program's is made
    // with its application): its race phase is what the prepare state sets on the program's.
    machine.labels.clear();
    GameState game(&machine, "QuickRaceRunning", &controller);
    game.Enter();
    CGDController director;
    director.SetRacePhase(CGDController::kRacePhaseRunning);
    std::vector<startuptest::LineRider> bikes(kRiders);
    for (int i = 0; i < kRiders; ++i) bikes[i].speed = i == 0 ? 26.0f : 20.0f + 0.25f * static_cast<float>(i);
    SectorTimes times;
    auto* generator =
        dynamic_cast<ResultGenerator*>(race->GetRaceFsm()->GetElements().FindElement(CObjectId("ResultGenerator")));
    ASSERT_NE(generator, nullptr);
    generator->SetGenerator(&times);
    for (int i = 0; i < kRiders; ++i) ASSERT_NE(race->VehicleData[i]->Vehicle->GetPhysicsComponent(), nullptr);
    float time = 0.0f;
    bool sawStart = false;
    for (int frame = 0; frame < 60 * 60 * 4 && !race->EndRace; ++frame) {
      time += kFrame;
      if (race->RaceStarted) {
        for (int i = 0; i < kRiders; ++i) bikes[i].Ride(splines[0], *race->VehicleData[i]->Vehicle->GetPhysicsComponent(), kFrame);
      }
      director.Update(time, kFrame);
      director.UpdatePresentation(time, kFrame);
      game.Tick();
      sawStart = sawStart || race->RaceStarted;
    }
    EXPECT_TRUE(sawStart);
    ASSERT_TRUE(race->EndRace);
    // One lap of the 1008 m loop at 26 m/s: the player's time and his win on the line.
    EXPECT_NEAR(race->VehicleData[0]->Results->fRaceTime, 1008.0f / 26.0f, 2.0f);
    for (int i = 0; i < kRiders; ++i) {
      SCOPED_TRACE(i);
      const CAbsVehicleResults& r = *race->VehicleData[i]->Results;
      EXPECT_EQ(r.iLap, 1);
      EXPECT_TRUE(r.bFinish);
    }
    EXPECT_EQ(race->VehicleData[0]->Results->iPos, 0);
    EXPECT_TRUE(machine.labels.empty()) << "no pause and no end scene asked for: " << machine.labels.front();

    game.OnExit();
    game.Leave();
    // Unloading: the exit phase leaves no race, world, controller or race record behind.
    RaceExitPhase exit(&machine, "QuickRaceExit", &controller);
    exit.Enter();
    ASSERT_TRUE(startuptest::FramesUntil(engine, kFrame, [&] {
      exit.Tick();
      return !machine.labels.empty();
    }));
    EXPECT_EQ(machine.labels, Labels{"PROCEED"});
    EXPECT_EQ(exit.GetStep(), 10);
    startuptest::EngineFrame(engine, kFrame);
    EXPECT_EQ(resources.GetRaceData(), nullptr);
    EXPECT_EQ(registry->GetEntry(Resources3dModule::kRaceDataEntry), nullptr);
    EXPECT_FALSE(resources.HasRaceResources());
    EXPECT_TRUE(resources.IsIdle());
    EXPECT_EQ(GetCurrentRace(), nullptr);
    EXPECT_EQ(RaceController::GetInstance(), nullptr);
    EXPECT_EQ(engine.GetWorldCount(), 0);
    controller.RemoveModule(&resources);
    engine.GetThreadManager()->RunSyncPoint();
  }
  ResetRaceSettingsRecord();
  racetest::DeleteSettings(settings);
}

}  // namespace race_flow_startup
