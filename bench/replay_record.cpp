// The replay's recording per frame: the offline race of 22 riders (one local human, 21 AI riders) on
// the sample track, its bodies placed along the main line each frame, recorded by the replay mode and
// the rewind mode built from the shipped replay settings (the main controller streaming to
// "cache:\\replay.bin" on a temporary folder, the rewind's full samples of every rider each frame).
// Over 3,600 frames after the start lights it prints the mean and 99th-percentile time of one frame's
// recording, their ratios to the race's own logic frame (Update and RunScheduledFrame) and to the
// 16.7 ms frame, and the stream bytes written per minute of race.
//
// Run from the build folder after the data build (it reads build/game).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "ai/AIManager.h"
#include "gamelib/AbsRace/Race.h"
#include "gamelib/UpdateScheduler.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/race/VehicleData.h"
#include "gamelib/tests/RaceTestSupport.h"
#include "gamelib/tests/ScriptedRaceSide.h"
#include "gamelibs/resources/SceneFileTable.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "kiv/files/PCFileSystem.h"
#include "physics/splines/SampledSpline.h"
#include "replay/ReplayController.h"
#include "replay/ReplayModeLogic.h"
#include "replay/ReplaySettings.h"
#include "replay/RewindModeLogic.h"
#include "tests/startup/tests/KinematicRace.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"

namespace {

constexpr int kFrames = 3600;
constexpr double kFrameBudgetMs = 1000.0 / 60.0;

struct Figures {
  double mean = 0.0;
  double p99 = 0.0;
};

Figures Measure(std::vector<double>& ms) {
  Figures f;
  for (double m : ms) f.mean += m;
  f.mean /= static_cast<double>(ms.size());
  std::sort(ms.begin(), ms.end());
  f.p99 = ms[static_cast<size_t>(0.99 * static_cast<double>(ms.size() - 1))];
  return f;
}

}  // namespace

int main() {
  std::filesystem::current_path(ZEPH_GAME_DIR);
  CZL_SampledSpline splines[4];
  CZL_SampledSpline* slots[4] = {&splines[0], &splines[1], &splines[2], &splines[3]};
  if (CMixerFileSystem::Create() == nullptr || !MountGameArchives(nullptr) ||
      CZL_SampledSpline::LoadPackage("Data\\Tracks\\SampleTrack\\SampleTrack.buf", slots, 4, nullptr) < 1 ||
      !LoadUpdateScheduler("Data/RaceSchedulerConfiguration.xml")) {
    std::fprintf(stderr, "replay_record: the game folder, the sample track or the scheduler did not load\n");
    return 1;
  }
  const std::filesystem::path cache =
      std::filesystem::temp_directory_path() / ("zeph_replay_bench_" + std::to_string(::getpid()));
  std::filesystem::create_directories(cache);
  if (KIV::g_pPCFileSystem == nullptr || !KIV::g_pPCFileSystem->MapDrive("cache:\\", cache.string().c_str())) {
    std::fprintf(stderr, "replay_record: no cache drive\n");
    return 1;
  }
  Replay::ReplaySettings* replaySettings = LoadReplaySettingsRecord("data\\ReplaySettings.xml");
  if (replaySettings == nullptr) {
    std::fprintf(stderr, "replay_record: the replay settings did not load\n");
    return 1;
  }

  std::vector<racetest::Rider> riders(22, racetest::Rider{0x20});
  riders[0] = {0x01, 0};
  CAbsRaceSettings* settings = racetest::MakeSettings(riders);
  settings->Track = CObjectId("SampleTrack");
  settings->GameMode = CObjectId("QuickRace");
  racetest::AddLapSession(*settings, 3);
  racetest::LoadedRaceConfigs configs;
  CZL_AIManager::SetSeedClock([]() -> KIV::int64 { return 1000000; });
  std::vector<double> logicMs, recordMs;
  logicMs.reserve(kFrames);
  recordMs.reserve(kFrames);
  KIV::uint32 recorded = 0;
  std::uintmax_t streamBytes = 0;
  {
    startuptest::KinematicPhysics physics;
    CRace race;
    race.MakeCurrent();
    race.Init(settings, nullptr);
    for (CZL_BaseVehicle* vehicle : race.GetVehicleManager()->GetVehicles()) vehicle->AttachComponents();
    ResourceManagement::SceneFileTable files;
    files.AddLabel("BufFile", "buf");
    files.LoadFromScene("Data\\Tracks\\SampleTrack\\SampleTrack.scn");
    race.LoadTrackData("Data\\Tracks\\SampleTrack\\SampleTrack_markers.xml", &files);
    KIV::uint32 word = 0;
    ReplayModeLogic replay(&race, &word, *replaySettings);
    RewindModeLogic rewind(&race, &word, *replaySettings);
    std::vector<startuptest::LineRider> bikes(riders.size());
    for (size_t i = 0; i < bikes.size(); ++i) bikes[i].speed = i == 0 ? 18.0f : 20.0f + 0.25f * static_cast<float>(i);
    race.Start("SampleTrack", true);
    race.ResetStateMachine();
    const float step = 1.0f / 60.0f;
    bool started = false;
    for (int guard = 0; guard < 20 * kFrames && static_cast<int>(recordMs.size()) < kFrames; ++guard) {
      if (race.RaceStarted && !started) {
        // The race's start: as the step controller does it.
        rewind.TakeOverRecordings(&replay);
        replay.StartRecording();
        rewind.Restart();
        replay.BeginRecording();
        started = true;
      }
      if (race.RaceStarted) {
        for (size_t i = 0; i < bikes.size(); ++i) {
          if (CZL_PhysicsComponent* body = race.VehicleData[i]->Vehicle->GetPhysicsComponent()) {
            bikes[i].Ride(splines[0], *body, step);
          }
        }
      }
      const auto a = std::chrono::steady_clock::now();
      if (started) {
        rewind.Step(replay.GetCurrentFrame());
        replay.Step();
      }
      const auto b = std::chrono::steady_clock::now();
      race.Update(step, step, 0.0f);
      race.RunScheduledFrame();
      const auto c = std::chrono::steady_clock::now();
      if (started) {
        recordMs.push_back(std::chrono::duration<double, std::milli>(b - a).count());
        logicMs.push_back(std::chrono::duration<double, std::milli>(c - b).count());
      }
    }
    recorded = replay.GetLastFrame();
    replay.SaveStreamState();
    std::error_code ec;
    streamBytes = replay.GetMainController()->GetStreamFile() != nullptr
                      ? std::filesystem::file_size(cache / "replay.bin", ec)
                      : 0;
    std::printf("frames recorded: %u (rewind buffer %u frames)\n", recorded, rewind.GetBufferedFrames());
  }
  CZL_AIManager::SetSeedClock(nullptr);
  racetest::DeleteSettings(settings);
  Replay::DeleteReplaySettings(replaySettings);
  ResetUpdateScheduler();
  KIV::g_pPCFileSystem->UnmapDrive("cache:\\");
  if (recordMs.empty()) {
    std::fprintf(stderr, "replay_record: the race never started\n");
    return 1;
  }
  const Figures record = Measure(recordMs);
  const Figures logic = Measure(logicMs);
  std::printf("%-48s %10.4f ms\n", "mean recording per frame", record.mean);
  std::printf("%-48s %10.4f ms\n", "99th-percentile recording per frame", record.p99);
  std::printf("%-48s %10.4f ms\n", "mean race logic frame", logic.mean);
  std::printf("%-48s %10.4f ms\n", "99th-percentile race logic frame", logic.p99);
  std::printf("%-48s %10.5f  (mean recording / mean logic frame)\n", "recording to the race's logic", record.mean / logic.mean);
  std::printf("%-48s %10.5f  (p99 recording / p99 logic frame)\n", "p99 recording to the race's logic", record.p99 / logic.p99);
  std::printf("%-48s %10.5f  (mean / 16.7 ms)\n", "recording to the frame budget", record.mean / kFrameBudgetMs);
  std::printf("%-48s %10.5f  (p99 / 16.7 ms)\n", "p99 recording to the frame budget", record.p99 / kFrameBudgetMs);
  // The stream file is pre-sized at start-up; what the recording reached is its frames' share.
  const double minutes = static_cast<double>(recorded) / 3600.0;
  std::printf("%-48s %10.0f bytes\n", "stream file after the recording", static_cast<double>(streamBytes));
  if (minutes > 0.0) {
    std::printf("%-48s %10.0f bytes  (file bytes / minutes recorded)\n", "stream bytes per minute of race",
                static_cast<double>(streamBytes) / minutes);
  }
  std::error_code ec;
  std::filesystem::remove_all(cache, ec);
  return 0;
}
