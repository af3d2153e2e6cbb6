// The race's logic per frame: the offline race of 22 participants (one local human, 21 AI riders) on
// the sample track with its session and the scripted race side (grid places from the track's markers,
// riders along the main line, checkpoints and laps counted, riders finishing after three laps), at
// the sample scheduler's rate (pre-physics, physics and post-physics work at 60 Hz, the riders' damage
// models in the logic step), each frame its Update and its RunScheduledFrame, over 10,000 fixed-step
// frames. Prints the mean and 99th-percentile
// frame time and their ratios to the 16.7 ms frame budget and to the 1 ms goal.
//
// Run from the build folder after the data build (it reads build/game). The work of the race's
// neighbours (physics, AI, play elements) joins this frame as they are built.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "gamelib/AbsRace/Race.h"
#include "gamelib/UpdateScheduler.h"
#include "gamelib/tests/RaceTestSupport.h"
#include "gamelib/tests/ScriptedRaceSide.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "genericlib/files/MixerRTLib.h"
#include "physics/splines/SampledSpline.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "vehicle/damage/DamageComponent.h"
#include "vehicle/dirt/DirtComponent.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {

constexpr int kFrames = 10000;
constexpr double kFrameBudgetMs = 1000.0 / 60.0;
constexpr double kGoalMs = 1.0;


}  // namespace

int main() {
  std::filesystem::current_path(ZEPH_GAME_DIR);
  CZL_SampledSpline splines[4];
  CZL_SampledSpline* slots[4] = {&splines[0], &splines[1], &splines[2], &splines[3]};
  if (CMixerFileSystem::Create() == nullptr || !MountGameArchives(nullptr) ||
      CZL_SampledSpline::LoadPackage("Data\\Tracks\\SampleTrack\\SampleTrack.buf", slots, 4, nullptr) < 1 ||
      !LoadUpdateScheduler("Data/RaceSchedulerConfiguration.xml")) {
    std::fprintf(stderr, "race_logic_step: the game folder, the sample track or the scheduler did not load\n");
    return 1;
  }
  std::vector<racetest::Rider> riders(22, racetest::Rider{0x20});
  riders[0] = {0x01, 0};
  CAbsRaceSettings* settings = racetest::MakeSettings(riders);
  settings->Track = CObjectId("SampleTrack");
  std::vector<double> frameMs;
  frameMs.reserve(kFrames);
  settings->GameMode = CObjectId("QuickRace");
  racetest::AddLapSession(*settings, 3);
  racetest::LoadedRaceConfigs configs;
  {
    CRace race;
    race.MakeCurrent();
    race.Init(settings, nullptr);
    race.LoadTrackData("Data\\Tracks\\SampleTrack\\SampleTrack_markers.xml", nullptr);
    race.InitDirt();
    std::vector<float> speeds(riders.size());
    for (size_t i = 0; i < speeds.size(); ++i) speeds[i] = i == 0 ? 18.0f : 20.0f + 0.25f * static_cast<float>(i);
    racetest::ScriptedPlay play(race, splines[0], {300.0f, 550.0f, 800.0f}, speeds);
    VehicleServices::SetPlayAccess(&play);
    race.Start("SampleTrack", true);
    race.ResetStateMachine();
    const float step = 1.0f / 60.0f;
    for (int frame = 0; frame < kFrames; ++frame) {
      const auto start = std::chrono::steady_clock::now();
      race.Update(step, step, 0.0f);
      race.RunScheduledFrame();
      const auto end = std::chrono::steady_clock::now();
      frameMs.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    // Every rider's damage model runs in the frame's logic step.
    int damageModels = 0;
    int dirtModels = 0;
    int dirtyParts = 0;
    int soundProviders = 0;
    if (const CZL_BaseVehicleManager* vehicles = race.GetVehicleManager()) {
      for (int i = 0; i < vehicles->GetVehicleCount(); ++i) {
        const CZL_BaseVehicle* vehicle = vehicles->GetItem(i);
        damageModels += vehicle != nullptr && dynamic_cast<DamageComponent*>(vehicle->GetDamageComponent()) != nullptr;
        const DirtComponent* dirt = vehicle != nullptr ? vehicle->GetDirtComponent() : nullptr;
        dirtModels += dirt != nullptr;
        dirtyParts += dirt != nullptr ? dirt->CountParts() : 0;
        soundProviders += vehicle != nullptr && vehicle->GetSoundInputProvider() != nullptr;
      }
    }
    std::printf("damage components updated each logic step: %d\n", damageModels);
    std::printf("dirt components updated each logic step: %d (%d dirty parts)\n", dirtModels, dirtyParts);
    std::printf("sound input providers updated each presented frame: %d\n", soundProviders);
    int finished = 0;
    for (int i = 0; i < race.GetParticipantCount(); ++i) finished += race.VehicleData[i]->Results->bFinish ? 1 : 0;
    std::printf("race time after %d frames: %.3f s, %d riders finished\n", kFrames, race.RaceTime, finished);
    VehicleServices::SetPlayAccess(nullptr);
  }
  racetest::DeleteSettings(settings);
  ResetUpdateScheduler();

  double total = 0.0;
  for (double ms : frameMs) total += ms;
  const double mean = total / static_cast<double>(frameMs.size());
  std::sort(frameMs.begin(), frameMs.end());
  const double p99 = frameMs[static_cast<size_t>(0.99 * static_cast<double>(frameMs.size() - 1))];
  std::printf("%-48s %10.4f ms\n", "mean frame time", mean);
  std::printf("%-48s %10.4f ms\n", "99th-percentile frame time", p99);
  std::printf("%-48s %10.5f  (mean / 16.7 ms)\n", "mean to the frame budget", mean / kFrameBudgetMs);
  std::printf("%-48s %10.5f  (p99 / 16.7 ms)\n", "p99 to the frame budget", p99 / kFrameBudgetMs);
  std::printf("%-48s %10.5f  (mean / 1 ms)\n", "mean to the goal", mean / kGoalMs);
  std::printf("%-48s %10.5f  (p99 / 1 ms)\n", "p99 to the goal", p99 / kGoalMs);
  return 0;
}
