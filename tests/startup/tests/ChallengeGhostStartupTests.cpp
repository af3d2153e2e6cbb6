// The challenge ghost end to end on the sample track: a challenge race with "GhostRecorder" records
// the player's run and writes "BestGhost.bin" when it ends; a second race with "GhostPlayer" naming
// that file plays it back frame for frame, the ghost active until its frames run out. The ghost file
// is written in a temporary working folder. The ghost's trajectory is drawn by a stand-in of the
// graphic side's phantom module, and the ghost counts its laps along the main line. The race runs
// over the game's play and challenge sides, the test riding the bikes along the main line (no
// simulation), the human with the throttle open.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ai/AIManager.h"
#include "challenges/Phantom.h"
#include "challenges/PhantomTrajectory.h"
#include "gamelib/drawables/DrawablePhantomSpline.h"
#include "gamelib/world/GraphicResourceSource.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/World.h"
#include "kiv/threads/ThreadManager.h"
#include "db/XmlColumns.h"
#include "gamelib/AbsRace/Race.h"
#include "gamelib/UpdateScheduler.h"
#include "gamelib/race/ChallengePhantomPlayer.h"
#include "gamelib/race/ChallengePhantomRecorder.h"
#include "gamelib/race/ChallengeSettings.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/race/VehicleData.h"
#include "gamelib/replay/GhostReplay.h"
#include "gamelib/tests/RaceTestSupport.h"
#include "gamelib/tests/ScriptedRaceSide.h"
#include "gamelibs/resources/SceneFileTable.h"
#include "physics/splines/SampledSpline.h"
#include "tests/startup/tests/KinematicRace.h"
#include "tests/startup/tests/StartupTestSupport.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace challenge_ghost {

constexpr const char kScheduler[] = "Data/RaceSchedulerConfiguration.xml";
// The computer rider, slower than the human in both races: the human's finish ends each.
constexpr float kComputerSpeed = 16.0f;

// What the graphic side's phantom module does with a ghost's trajectory: when one is set the
// drawn spline is stopped, started with it, shown and restarted (its ribbon joins the world through
// the scheduler at the synchronisation points).
class PhantomModule : public PhantomEventsObserver {
 public:
  PhantomModule() : m_subscription(this) {
    m_world = KIV::CWorldManager::Create(KIV::CWorld::kContainerClassId);
    m_spline = std::make_unique<DrawablePhantomSpline>(&m_source, m_world);
    m_spline->SetThreadManager(&m_threads);
  }
  ~PhantomModule() override {
    m_subscription.UnsubscribeAll();
    m_spline.reset();
    m_world->Release();
  }
  void Watch(Phantom* phantom) {
    m_phantom = phantom;
    if (phantom != nullptr) m_subscription.Subscribe(&phantom->GetPublisher());
  }
  void OnTrajectorySet(const CObjectId&) override {
    ++told;
    m_spline->Stop();
    m_spline->Start(m_phantom->GetTrajectory(), 2.0f, 0.1f);
    m_spline->SetHidden(false);
    m_spline->Restart();
  }
  void Sync() { m_threads.RunSyncPoint(); }

  int told = 0;
  DrawablePhantomSpline& Spline() { return *m_spline; }
  KIV::CWorld& World() { return *m_world; }

 private:
  KIV::CRenderDevice m_device;
  DeviceResourceSource m_source{&m_device};
  KIV::CThreadManager m_threads;
  KIV::CWorld* m_world = nullptr;
  std::unique_ptr<DrawablePhantomSpline> m_spline;
  Phantom* m_phantom = nullptr;
  SubscriberHelper<PhantomEventsObserver> m_subscription;
};

// The race steps between the start and the end of the race, and what the ghost shows after each
// (subscribed after the ghost's recorder or player).
class GhostWatcher : public RaceLifeCycleEventsObserver {
 public:
  GhostWatcher(CRace& race, const Phantom* phantom) : m_phantom(phantom), m_subscription(this) {
    m_subscription.Subscribe(&race.GetLifeCyclePublisher());
  }
  void OnSemaphoreStart() override {}
  void OnRaceStart() override { m_running = true; }
  void OnRaceStep() override {
    if (!m_running) return;
    ++steps;
    shown.push_back(m_phantom != nullptr ? m_phantom->GetState()->Position.x : -1.0f);
    enabled.push_back(m_phantom != nullptr && m_phantom->IsEnabled);
    laps.push_back(m_phantom != nullptr ? m_phantom->CurrentLap : -9);
  }
  void OnRaceFrame() override {}
  void OnRaceEnd() override { m_running = false; }
  void OnRaceRestart() override {}

  int steps = 0;
  std::vector<float> shown;
  std::vector<bool> enabled;
  std::vector<int> laps;

 private:
  const Phantom* m_phantom;
  bool m_running = false;
  SubscriberHelper<RaceLifeCycleEventsObserver> m_subscription;
};

struct GhostRun {
  int steps = 0;               // race steps from the start to the end
  bool recorderMade = false;
  bool playerMade = false;
  bool playerLoaded = false;
  std::vector<float> shown;    // the ghost's x after each step (player races)
  std::vector<bool> enabled;
  std::vector<int> laps;       // the ghost's lap after each step (player races)
  int trajectoryTold = 0;      // trajectories handed to the phantom module
  int ribbonSamples = 0;       // its drawn spline: points, pieces in the world, running
  int ribbonObjects = 0;
  bool ribbonRunning = false;
};

class ChallengeGhostTest : public startuptest::GameImagesTest {
 protected:
  void SetUp() override {
    GameImagesTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    for (int i = 0; i < 4; ++i) m_slots[i] = &m_splines[i];
    ASSERT_EQ(CZL_SampledSpline::LoadPackage("Data\\Tracks\\SampleTrack\\SampleTrack.buf", m_slots, 4, &m_links), 4);
    ASSERT_TRUE(LoadUpdateScheduler(kScheduler));
    std::string name = "/tmp/zeph_ghost_race_XXXXXX";
    ASSERT_NE(::mkdtemp(name.data()), nullptr);
    m_temp = name;
    m_gameFolder = std::filesystem::current_path();
    // The AI manager's pass: a fixed clock seeds it, as under the game's fixed step.
    CZL_AIManager::SetSeedClock([]() -> KIV::int64 { return 1000000; });
  }
  void TearDown() override {
    if (!m_temp.empty()) {
      std::filesystem::current_path(m_gameFolder);
      std::error_code ec;
      std::filesystem::remove_all(m_temp, ec);
    }
    CZL_AIManager::SetSeedClock(nullptr);
    ResetUpdateScheduler();
    GameImagesTest::TearDown();
  }

  // A challenge race of the human (rider 0, at humanSpeed) and one computer rider, with the ghost's
  // participant entry last. The race reads the track in the game folder and runs in the temporary
  // one, where the ghost file lives.
  GhostRun RunChallenge(bool record, float humanSpeed) {
    GhostRun run;
    std::vector<racetest::Rider> riders = {{CVehicleCfg::kFlagHuman, 0}, {CVehicleCfg::kFlagAI}};
    CAbsRaceSettings* settings = racetest::MakeSettings(riders);
    auto* ghost = MemNew<CVehicleCfg>();
    ghost->ParticipantHash = ParticipantId::ParticipantIdFromId(CObjectId("GHOST"));
    settings->Partecipant.PushBack(ghost);
    settings->Track = CObjectId("SampleTrack");
    settings->RaceType = EChallenge;
    settings->MaxRaceTime = -1.0f;
    settings->MaxRaceExtraTime = -1.0f;
    auto* challenge = MemNew<CZL_ChallengeSettings>();
    challenge->GhostRecorder = record;
    challenge->GhostPlayer = !record;
    std::snprintf(challenge->GhostFilename, sizeof(challenge->GhostFilename), "%s", kBestGhostFileName);
    settings->ChallengeSettings = challenge;

    PhantomModule module;
    settings->GameMode = CObjectId("QuickRace");
    racetest::AddLapSession(*settings, 3);
    {
      std::filesystem::current_path(m_gameFolder);
      racetest::LoadedRaceConfigs configs;  // outlives the race, whose machine points into it
      EXPECT_TRUE(configs.IsLoaded());
      startuptest::KinematicPhysics physics;
      CRace race;
      race.MakeCurrent();
      EXPECT_TRUE(race.Init(settings, nullptr));
      // As the race construction's loading step: every vehicle owns its components.
      for (CZL_BaseVehicle* vehicle : race.GetVehicleManager()->GetVehicles()) vehicle->AttachComponents();
      ResourceManagement::SceneFileTable files;
      EXPECT_TRUE(files.AddLabel("BufFile", "buf"));
      EXPECT_TRUE(files.LoadFromScene("Data\\Tracks\\SampleTrack\\SampleTrack.scn"));
      race.LoadTrackData("Data\\Tracks\\SampleTrack\\SampleTrack_markers.xml", &files);
      std::vector<startuptest::LineRider> bikes(2);
      bikes[0].speed = humanSpeed;
      bikes[1].speed = kComputerSpeed;
      for (int i = 0; i < 2; ++i) EXPECT_NE(race.VehicleData[i]->Vehicle->GetPhysicsComponent(), nullptr);
      racetest::RaceRecorder recorder(race);
      race.Start("SampleTrack", true);
      race.ResetStateMachine();
      std::filesystem::current_path(m_temp);
      race.CreateChallengeGhost();
      race.CreateChallengeGhost();  // once only
      run.recorderMade = race.GetGhostRecorder() != nullptr;
      run.playerMade = race.GetGhostPlayer() != nullptr;
      run.playerLoaded = run.playerMade && race.GetGhostPlayer()->IsLoaded();
      Phantom* phantom = run.playerMade     ? race.GetGhostPlayer()->GetPhantom()
                         : run.recorderMade ? race.GetGhostRecorder()->GetPhantom()
                                            : nullptr;
      GhostWatcher watcher(race, phantom);
      // The player built the loaded ghost's trajectory before the module could watch: hand it over
      // as the module would have been told.
      module.Watch(phantom);
      if (phantom != nullptr && phantom->GetTrajectory() != nullptr) module.OnTrajectorySet(CObjectId());

      const float step = 1.0f / 60.0f;
      for (int frame = 0; frame < 60 * 60 * 10 && !race.EndRace; ++frame) {
        // The human holds the throttle open from the grid on.
        race.VehicleData[0]->Vehicle->GetPhysicsComponent()->m_fThrottle = 1.0f;
        if (race.RaceStarted) {
          for (int i = 0; i < 2; ++i) bikes[i].Ride(m_splines[0], *race.VehicleData[i]->Vehicle->GetPhysicsComponent(), step);
        }
        race.Update(step, step, 0.0f);
        race.RunScheduledFrame();
        module.Sync();
      }
      EXPECT_TRUE(race.EndRace);
      EXPECT_GT(recorder.steps, watcher.steps);  // steps run before the start too
      run.steps = watcher.steps;
      run.shown = watcher.shown;
      run.enabled = watcher.enabled;
      run.laps = watcher.laps;
      run.trajectoryTold = module.told;
      run.ribbonSamples = module.Spline().GetSampleCount();
      run.ribbonObjects = module.World().GetObjects().GetSize();
      run.ribbonRunning = module.Spline().IsRunning();
    }
    std::filesystem::current_path(m_temp);
    racetest::DeleteSettings(settings);
    return run;
  }

  CZL_SampledSpline m_splines[4];
  CZL_SampledSpline* m_slots[4];
  CZL_SplineLinkTable m_links;
  std::filesystem::path m_temp;
  std::filesystem::path m_gameFolder;
};

TEST_F(ChallengeGhostTest, ARecordedRunIsWrittenAndPlayedBackFrameForFrame) {
  if (IsSkipped() || HasFatalFailure()) return;
  const GhostRun recorded = RunChallenge(true, 24.0f);
  EXPECT_TRUE(recorded.recorderMade);
  EXPECT_FALSE(recorded.playerMade);
  ASSERT_GT(recorded.steps, 60);
  ASSERT_TRUE(std::filesystem::exists(m_temp / kBestGhostFileName));

  GhostReplay file;
  ASSERT_TRUE(file.SetCapacity(kGhostReplayCapacity));
  ASSERT_TRUE(LoadGhostFile(kBestGhostFileName, file));
  EXPECT_EQ(file.GetVersion(), 4u);
  EXPECT_EQ(file.GetFramesPerSecond(), 60u);
  // One frame per running step with the play side's race distance, the rider moving on at its speed
  // (off the gate the distance follows the starting line, which the rider, put on the main line, does
  // not ride exactly).
  ASSERT_EQ(file.GetFrameCount(), recorded.steps);
  for (int i = 1; i < file.GetFrameCount(); ++i) {
    const float moved = file.GetFrame(i)->m_fRaceDistance - file.GetFrame(i - 1)->m_fRaceDistance;
    ASSERT_GT(moved, 0.0f) << i;
    ASSERT_LT(moved, 2.0f * 24.0f / 60.0f) << i;
    // Two seconds in, past the lead-in from the gate, the play side measures the main line it rides.
    if (i > 120) {
      ASSERT_NEAR(moved, 24.0f / 60.0f, 1e-2f) << i;
    }
  }
  // The recording's end built the new best ghost's trajectory: the module drew it.
  EXPECT_EQ(recorded.trajectoryTold, 1);
  EXPECT_TRUE(recorded.ribbonRunning);
  EXPECT_GT(recorded.ribbonSamples, 100);
  EXPECT_TRUE(file.GetFrame(0)->m_bThrottle);
  EXPECT_TRUE(file.GetRecord().bFinish);  // the run's race record, taken at its end

  // The slower second race outlasts the ghost.
  const GhostRun played = RunChallenge(false, 20.0f);
  EXPECT_TRUE(played.playerMade);
  EXPECT_TRUE(played.playerLoaded);
  const int n = file.GetFrameCount();
  ASSERT_GT(played.steps, n + 1);
  ASSERT_EQ(static_cast<int>(played.shown.size()), played.steps);
  for (int i = 0; i < n; ++i) {
    ASSERT_EQ(played.shown[i], file.GetFrame(i)->Position.x) << i;
    ASSERT_TRUE(played.enabled[i]) << i;
  }
  for (int i = n; i < played.steps; ++i) ASSERT_FALSE(played.enabled[i]) << i;
  // The loaded ghost's trajectory is drawn: its ribbon is in the world while the race runs.
  EXPECT_EQ(played.trajectoryTold, 1);
  EXPECT_TRUE(played.ribbonRunning);
  EXPECT_EQ(played.ribbonSamples, recorded.ribbonSamples);
  EXPECT_GT(played.ribbonObjects, 0);
  // The ghost counts its laps along the main line: never back, one more at each pass of the line.
  ASSERT_EQ(static_cast<int>(played.laps.size()), played.steps);
  for (int i = 1; i < n; ++i) ASSERT_GE(played.laps[i], played.laps[i - 1]) << i;
  EXPECT_EQ(played.laps[n - 1] - played.laps[0], 3);
}

}  // namespace challenge_ghost
