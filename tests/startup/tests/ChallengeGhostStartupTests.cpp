// The challenge ghost end to end on the sample track: a challenge race with "GhostRecorder" records
// the player's run and writes "BestGhost.bin" when it ends; a second race with "GhostPlayer" naming
// that file plays it back frame for frame, the ghost active until its frames run out. The ghost file
// is written in a temporary working folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "challenges/Phantom.h"
#include "db/XmlColumns.h"
#include "gamelib/AbsRace/Race.h"
#include "gamelib/UpdateScheduler.h"
#include "gamelib/race/ChallengePhantomPlayer.h"
#include "gamelib/race/ChallengePhantomRecorder.h"
#include "gamelib/race/ChallengeSettings.h"
#include "gamelib/race/ChallengesAccess.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/replay/GhostReplay.h"
#include "gamelib/tests/RaceTestSupport.h"
#include "gamelib/tests/ScriptedRaceSide.h"
#include "physics/splines/SampledSpline.h"
#include "tests/startup/tests/StartupTestSupport.h"
#include "vehicle/ZL_BaseVehicle.h"

namespace challenge_ghost {

constexpr const char kScheduler[] = "Data/RaceSchedulerConfiguration.xml";

// The frame of a rider: its distance along the main line as x and as race distance.
class ScriptedCapture : public RaceServices::IRaceChallengesAccess {
 public:
  explicit ScriptedCapture(const racetest::ScriptedPlay*& play) : m_play(play) {
    RaceServices::SetRaceChallengesAccess(this);
  }
  ~ScriptedCapture() override { RaceServices::SetRaceChallengesAccess(nullptr); }
  void CaptureGhostFrame(SinglePlayerGhostState& frame, CZL_BaseVehicle& vehicle) override {
    frame.Reset();
    if (m_play == nullptr) return;
    const float along = m_play->GetRider(vehicle.GetIndex()).position;
    frame.Position = KIV::GVector3{along, 0.0f, 0.0f};
    frame.m_bThrottle = true;
    frame.m_fRaceDistance = along;
  }
  void* CreateTrajectoryBuilder(Phantom&) override { return nullptr; }
  void BuildTrajectory(void*, const GhostReplay&, void*) override {}
  void SetTrajectory(Phantom&, void*) override {}
  void DestroyTrajectoryBuilder(void*) override {}
  void InitLapTracking(Phantom&, const CZL_SampledSpline&, const KIV::GVector3&) override {}
  void UpdateLapTracking(Phantom&) override {}
  float GetLapTrackingDistance(Phantom&) override { return 0.0f; }

 private:
  const racetest::ScriptedPlay*& m_play;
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
  }
  void OnRaceFrame() override {}
  void OnRaceEnd() override { m_running = false; }
  void OnRaceRestart() override {}

  int steps = 0;
  std::vector<float> shown;
  std::vector<bool> enabled;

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
  }
  void TearDown() override {
    if (!m_temp.empty()) {
      std::filesystem::current_path(m_gameFolder);
      std::error_code ec;
      std::filesystem::remove_all(m_temp, ec);
    }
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

    const racetest::ScriptedPlay* playSeen = nullptr;
    ScriptedCapture capture(playSeen);
    settings->GameMode = CObjectId("QuickRace");
    racetest::AddLapSession(*settings, 3);
    {
      std::filesystem::current_path(m_gameFolder);
      racetest::LoadedRaceConfigs configs;  // outlives the race, whose machine points into it
      EXPECT_TRUE(configs.IsLoaded());
      CRace race;
      race.MakeCurrent();
      EXPECT_TRUE(race.Init(settings, nullptr));
      race.LoadTrackData("Data\\Tracks\\SampleTrack\\SampleTrack_markers.xml", nullptr);
      std::vector<float> checkpoints = {300.0f, 550.0f, 800.0f};
      racetest::ScriptedPlay play(race, m_splines[0], checkpoints, {humanSpeed, 30.0f});
      playSeen = &play;
      VehicleServices::SetPlayAccess(&play);
      racetest::RaceRecorder recorder(race);
      race.Start("SampleTrack", true);
      race.ResetStateMachine();
      std::filesystem::current_path(m_temp);
      race.CreateChallengeGhost();
      race.CreateChallengeGhost();  // once only
      run.recorderMade = race.GetGhostRecorder() != nullptr;
      run.playerMade = race.GetGhostPlayer() != nullptr;
      run.playerLoaded = run.playerMade && race.GetGhostPlayer()->IsLoaded();
      const Phantom* phantom = run.playerMade     ? race.GetGhostPlayer()->GetPhantom()
                               : run.recorderMade ? race.GetGhostRecorder()->GetPhantom()
                                                  : nullptr;
      GhostWatcher watcher(race, phantom);

      const float step = 1.0f / 60.0f;
      for (int frame = 0; frame < 60 * 60 * 10 && !race.EndRace; ++frame) {
        race.Update(step, step, 0.0f);
        race.RunScheduledFrame();
      }
      EXPECT_TRUE(race.EndRace);
      EXPECT_GT(recorder.steps, watcher.steps);  // steps run before the start too
      run.steps = watcher.steps;
      run.shown = watcher.shown;
      run.enabled = watcher.enabled;
      VehicleServices::SetPlayAccess(nullptr);
      playSeen = nullptr;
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
  // One frame per running step, the rider moving on at its speed.
  ASSERT_EQ(file.GetFrameCount(), recorded.steps);
  for (int i = 1; i < file.GetFrameCount(); ++i) {
    ASSERT_NEAR(file.GetFrame(i)->Position.x - file.GetFrame(i - 1)->Position.x, 24.0f / 60.0f, 1e-2f) << i;
  }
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
}

}  // namespace challenge_ghost
