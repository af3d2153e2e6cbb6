// The 3D resources module builds the sample race the way the race flow asks it to: it loads the
// race's resources, builds the race over the race construction with the game mode's set-up, reports
// its groups done, and on the way out tears it down and leaves no race, world or record behind.
#include <gtest/gtest.h>

#include <vector>

#include "gamelib/AbsRace/Race.h"
#include "gamelib/UpdateScheduler.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/tests/RaceTestSupport.h"
#include "gamelib/tests/ScriptedRaceSide.h"
#include "gamedata/results/EventResult.h"
#include "gamelibs/loading/Resources3dModule.h"
#include "gamelibs/resources/SetManager.h"
#include "modules/audio/VoiceOverPlugins.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "gclib/track/TrackGfxKivMng.h"
#include "kiv/engine/Engine.h"
#include "kiv/meta/MetadataRegistry.h"
#include "renderlib/Base3dWorld.h"
#include "tests/startup/tests/EngineFrames.h"
#include "tests/startup/tests/SampleTrackTest.h"
#include "tests/startup/tests/StartupTestSupport.h"
#include "vehicle/ZL_BaseVehicleManager.h"

namespace resources3d_race {

constexpr int kRiders = 8;
constexpr float kStep = 1.0f / 60.0f;

// The session's results as the in-race results give them: the riders in the order written.
class SessionResults : public IInRaceResults {
 public:
  bool CreateWorkingCopy() override { return false; }
  void DropWorkingCopy() override {}
  void SetCommitWithName() override {}
  bool Commit() override { return false; }
  bool HasParticipantResult(const ClassID&, int) override { return false; }
  bool HoldsEvent(const ClassID&, bool) override { return true; }
  int GetNextSessionIndex(const ClassID&) override { return 0; }
  int GetCurrentSessionIndex(const ClassID&) override { return 0; }
  int GetCompletedSessions(const ClassID&) override { return 0; }
  GameData::ItemResults* FindParticipantResult(const ClassID&, const ParticipantId&) override { return nullptr; }
  GameData::ItemResults* FindParticipantSessionResult(const ClassID&, const ParticipantId&, int) override {
    return nullptr;
  }
  bool GetSessionResult(const ClassID&, GameData::EventResult*, int, bool) override { return false; }
  bool RunResultGenerator(const ClassID&, GameData::EventResult*, int) override { return false; }
  bool GetEventResult(const ClassID&, GameData::EventResult* out, bool) override {
    out->InitQuickRaceResults(static_cast<int>(order.size()));
    for (const ParticipantId& rider : order) out->AddParticipant(rider);
    return true;
  }
  void SetTargetContainer(GameData::EventContainer*) override {}
  void AdvanceSessions() override {}
  std::vector<ParticipantId> order;
};

class Done : public IResources3dCallback {
 public:
  void OnResourcesDone(int status) override { statuses.push_back(status); }
  std::vector<int> statuses;
};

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

class Resources3dRaceTest : public startuptest::GameImagesTest {
 protected:
  void SetUp() override {
    GameImagesTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(LoadUpdateScheduler("Data/RaceSchedulerConfiguration.xml"));
  }
  void TearDown() override {
    CTrackGfxKivMng::GetInstance()->RemoveContent(CObjectId("SampleContent"));
    ResetUpdateScheduler();
    GameImagesTest::TearDown();
  }
};

TEST_F(Resources3dRaceTest, TheModuleBuildsTheSampleRaceAndReleasesItWithNothingLeftHeld) {
  CTrackGfxKivMng::GetInstance()->LoadContent("Data\\Tracks\\GfxKivTracks.xml", CObjectId("SampleContent"));
  CAbsRaceSettings* settings = startuptest::SampleQuickRaceSettings(kRiders);
  racetest::LoadedRaceConfigs configs;
  auto* registry = KIV::MetadataRegistry::GetInstance();
  {
    KIV::CEngine engine;
    WorkingThread worker;
    ASSERT_TRUE(worker.Start(engine.GetThreadManager()));
    // When an earlier test of this process read the resource sets, the race's set is applied through
    // the shared worker, whose completions arrive at the synchronisation point of the engine it was
    // started with: it is lent to this engine for the test and given back afterwards.
    SharedWorkerLoan loan(engine.GetThreadManager());
    const bool setsFromEarlierTest = ResourceManagement::SetManager::GetInstance()->IsInitialised();
    {
      Resources3dModule module;
      module.SetEngine(&engine);
      module.SetWorker(&worker);
      module.SetRaceSetup(*settings, RenderLib::WorldSelection());

      Done loaded;
      module.LoadRaceAsync(&loaded);
      ASSERT_TRUE(startuptest::FramesUntil(engine, kStep, [&] { return !loaded.statuses.empty(); }));
      ASSERT_EQ(loaded.statuses.size(), 1u);
      // Sets read by an earlier test keep that test's resource pool, whose end-of-change
      // synchronisation belongs to that test's engine: only the report itself is expected then.
      if (!setsFromEarlierTest) {
        EXPECT_EQ(loaded.statuses[0], 0);
      }
      EXPECT_TRUE(module.HasRaceResources());

      module.CreateRaceData();
      ASSERT_NE(module.GetRaceData(), nullptr);
      const auto* entry = registry->GetEntry(Resources3dModule::kRaceDataEntry);
      ASSERT_NE(entry, nullptr);
      EXPECT_EQ(entry->m_pObject, module.GetRaceData());
      EXPECT_EQ(module.GetRaceData()->m_iPriority, 200);
      EXPECT_FLOAT_EQ(module.GetRaceData()->m_BoxRootInverse[0], 1.0f);
      EXPECT_FLOAT_EQ(module.GetRaceData()->m_BoxRootInverse[1], 0.0f);
      EXPECT_FALSE(module.IsFirstGroupDone());
      ASSERT_TRUE(startuptest::FramesUntil(engine, kStep, [&] { return module.IsRaceReady(); }));
      EXPECT_TRUE(module.IsFirstGroupDone());
      EXPECT_TRUE(module.IsSecondGroupDone());

      // The race a player would see: the sample track with every rider on it, running.
      auto* race = dynamic_cast<CRace*>(module.GetRaceData()->m_pRace);
      ASSERT_NE(race, nullptr);
      EXPECT_EQ(GetCurrentRace(), race);
      EXPECT_STREQ(race->Trackname, "SampleTrack");
      EXPECT_EQ(race->GetVehicleManager()->GetVehicleCount(), kRiders);
      ASSERT_EQ(engine.GetWorldCount(), 1);
      race->StartRace();
      for (int frame = 0; frame < 120; ++frame) {
        race->Update(kStep, kStep, 0.0f);
        race->RunScheduledFrame();
        startuptest::EngineFrame(engine, kStep);
      }
      EXPECT_GT(race->ActualFrameCount, 0);
      // The commentator's "player result": the local rider's place in the session's results.
      const CZL_BaseVehicle* local = race->GetVehicleManager()->FindFirstLocalVehicle();
      ASSERT_NE(local, nullptr);
      SessionResults results;
      results.order = {race->GetVehicleManager()->GetItem(1)->ParticipantId, local->ParticipantId};
      EXPECT_EQ(VoiceOverPlugin::FindPlayerSessionPosition(&results), 1);
      results.order = {race->GetVehicleManager()->GetItem(1)->ParticipantId};
      EXPECT_EQ(VoiceOverPlugin::FindPlayerSessionPosition(&results), -1) << "no place of the local rider";

      EXPECT_TRUE(module.IsIdle());
      Done unloaded;
      module.UnloadRaceAsync(&unloaded);
      EXPECT_EQ(module.GetRaceData(), nullptr);
      EXPECT_EQ(registry->GetEntry(Resources3dModule::kRaceDataEntry), nullptr);
      ASSERT_TRUE(startuptest::FramesUntil(engine, kStep, [&] { return !module.HasRaceResources(); }));
      EXPECT_EQ(unloaded.statuses, std::vector<int>{0});
      EXPECT_TRUE(module.IsSecondGroupDone());
      startuptest::EngineFrame(engine, kStep);
      EXPECT_EQ(engine.GetWorldCount(), 0);
      EXPECT_EQ(GetCurrentRace(), nullptr);
    }
    engine.GetThreadManager()->RunSyncPoint();
  }
  racetest::DeleteSettings(settings);
}

}  // namespace resources3d_race
