// The race's logic per frame: the offline race of 22 participants (one local human, 21 AI riders) on
// the sample track with its session over the game's play side and AI components (grid places from the
// track's markers, the riders put along the main line before each frame, checkpoints and laps
// counted by their play components, riders finishing after three laps), at
// the sample scheduler's rate (pre-physics, physics and post-physics work at 60 Hz, the riders' damage
// models in the logic step), each frame its Update and its RunScheduledFrame, over 10,000 fixed-step
// frames. Prints the mean and 99th-percentile
// frame time and their ratios to the 16.7 ms frame budget and to the 1 ms goal.
//
// Then the play manager's share of a step: 22 motocross play components on the sample track's
// splines, their riders (one human, 21 computer riders) moved along the main spline at their own
// speeds, the manager's gap matrix and update timed per step against the same 1 ms goal; once
// without play elements and once with the quick race's (every vehicle flag and the cut-track
// detector of each rider), whose difference is the flags' share.
//
// Run from the build folder after the data build (it reads build/game). The work of the race's
// neighbours (physics, AI, play elements) joins this frame as they are built.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ai/AIManager.h"
#include "gamelib/AbsRace/Race.h"
#include "gamelibs/resources/SceneFileTable.h"
#include "gamelib/play/MotoXPlayComponent.h"
#include "gamelib/play/PlayManager.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/race/VehicleData.h"
#include "gamelib/tests/PlayTestSupport.h"
#include "gamelib/track/Checkpoints.h"
#include "gamelib/UpdateScheduler.h"
#include "gamelib/tests/RaceTestSupport.h"
#include "gamelib/tests/ScriptedRaceSide.h"
#include "db/XmlColumns.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "genericlib/files/MixerRTLib.h"
#include "physics/splines/SampledSpline.h"
#include "tests/startup/tests/KinematicRace.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "vehicle/damage/DamageComponent.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"
#include "vehicle/dirt/DirtComponent.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {

constexpr int kFrames = 10000;
constexpr double kFrameBudgetMs = 1000.0 / 60.0;
constexpr double kGoalMs = 1.0;
constexpr int kPlayRiders = 22;

// Mean and 99th percentile of the samples (sorted in place).
void Report(const char* what, std::vector<double>& ms) {
  double total = 0.0;
  for (double m : ms) total += m;
  const double mean = total / static_cast<double>(ms.size());
  std::sort(ms.begin(), ms.end());
  const double p99 = ms[static_cast<size_t>(0.99 * static_cast<double>(ms.size() - 1))];
  std::printf("%-48s %10.4f ms\n", (std::string("mean ") + what).c_str(), mean);
  std::printf("%-48s %10.4f ms\n", (std::string("99th-percentile ") + what).c_str(), p99);
  std::printf("%-48s %10.5f  (mean / 1 ms)\n", (std::string(what) + ": mean to the goal").c_str(), mean / kGoalMs);
  std::printf("%-48s %10.5f  (p99 / 1 ms)\n", (std::string(what) + ": p99 to the goal").c_str(), p99 / kGoalMs);
}

// The play manager's step for 22 riders on the sample track, with the quick race's play elements
// or without any; its mean step time, or a negative value when the splines do not load.
double PlayManagerShare(bool withFlags) {
  racetest::TestRace race;
  CAbsRaceSettings settings;
  settings.Track = CObjectId("SampleTrack");
  if (withFlags) settings.GameMode = CObjectId("QuickRace");
  Checkpoints checkpoints;
  Checkpoints::TrackEntry entry;
  entry.Segment1 = CObjectId("Main");
  checkpoints.TrackEntries.Insert(settings.Track, entry);
  Checkpoints::Segment segment;
  for (float d : {300.0f, 550.0f, 800.0f}) {
    Checkpoints::Checkpoint c;
    c.Distance = d;
    segment.Checkpoints.PushBack(c);
  }
  checkpoints.Segments.Insert(CObjectId("Main"), segment);
  CZL_PlayManager manager;
  if (!manager.LoadSplines("Data\\Tracks\\SampleTrack\\SampleTrack.trk")) return -1.0;
  const CZL_SampledSpline& main = *manager.GetSpline(0);
  // Each sample's distance along the spline, to place a rider at a distance.
  std::vector<float> along(static_cast<size_t>(main.SampleCount));
  for (int k = 0; k < main.SampleCount; ++k) along[static_cast<size_t>(k)] = main.Length - main.Sample[k].EndDistance;
  auto pointAt = [&](float s) {
    s = std::fmod(s, main.Length);
    if (s < 0.0f) s += main.Length;
    const size_t k = static_cast<size_t>(std::upper_bound(along.begin(), along.end(), s) - along.begin());
    return main.Sample[k > 0 ? k - 1 : 0].Point;
  };
  std::vector<std::unique_ptr<playtest::PlayVehicle<CZL_MotoXPlayComponent>>> riders;
  KIV::CGrowableArray<CZL_BaseVehicle*> list;
  std::vector<CAbsVehicleData> data(kPlayRiders);
  auto startOf = [](int i) { return -5.0f - 3.0f * static_cast<float>(i); };
  auto speedOf = [](int i) { return 20.0f + 0.3f * static_cast<float>((i * 7) % kPlayRiders); };
  for (int i = 0; i < kPlayRiders; ++i) {
    const KIV::uint16 driver = i == 0 ? CZL_PhysicsComponent::kFlagHuman : CZL_PhysicsComponent::kFlagAI;
    riders.push_back(std::make_unique<playtest::PlayVehicle<CZL_MotoXPlayComponent>>(i, driver));
    riders.back()->MoveTo(pointAt(startOf(i)));
    riders.back()->play->StartingPosition = pointAt(startOf(i));
    list.PushBack(riders.back()->vehicle.get());
    data[static_cast<size_t>(i)].Vehicle = riders.back()->vehicle.get();
    data[static_cast<size_t>(i)].Results = &riders.back()->results;
    data[static_cast<size_t>(i)].Index = i;
    race.VehicleData[i] = &data[static_cast<size_t>(i)];
  }
  manager.Init(kPlayRiders, 0, false, &list);
  manager.SetFinishLine(main.Sample[0].Point, 0);
  manager.SetupSplines(&settings);
  manager.InitStartDistances();
  for (auto& r : riders) {
    r->play->Reset();
    r->play->InitLaps();
  }
  manager.InitStandings();
  race.RaceStarted = true;  // the flags rule from the start on
  std::vector<double> stepMs;
  stepMs.reserve(kFrames);
  const float step = 1.0f / 60.0f;
  for (int frame = 1; frame <= kFrames; ++frame) {
    for (int i = 0; i < kPlayRiders; ++i) {
      riders[static_cast<size_t>(i)]->MoveTo(pointAt(startOf(i) + speedOf(i) * step * static_cast<float>(frame)));
    }
    const auto start = std::chrono::steady_clock::now();
    manager.UpdateGapMatrix(step);
    manager.Update(step, step * static_cast<float>(frame));
    const auto end = std::chrono::steady_clock::now();
    stepMs.push_back(std::chrono::duration<double, std::milli>(end - start).count());
  }
  int laps = 0;
  int elements = 0;
  for (auto& r : riders) {
    laps += std::max(r->play->GetHighestLap(), 0);
    elements += r->play->PlayElements.Count();
  }
  std::printf("play manager%s: %d riders, %d play elements, %d laps ridden over %d steps\n",
              withFlags ? " with flags" : "", kPlayRiders, elements, laps, kFrames);
  double total = 0.0;
  for (double m : stepMs) total += m;
  Report(withFlags ? "play manager step with flags" : "play manager step", stepMs);
  for (auto*& d : race.VehicleData) d = nullptr;
  list.Free();
  return total / static_cast<double>(kFrames);
}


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
  // The game's AI manager (seeded by a fixed clock); bodies without a simulation, placed along the
  // main line.
  CZL_AIManager::SetSeedClock([]() -> KIV::int64 { return 1000000; });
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
    CZL_XmlElement* root = nullptr;
    if (CZL_XmlDoc* doc = DB::OpenXmlDocument("Data\\Tracks\\SampleTrack\\SampleTrack_checkpoints.xml", &root)) {
      race.GetCheckpoints().Load(root);
      DB::CloseXmlDocument(doc);
    }
    race.InitDirt();
    std::vector<startuptest::LineRider> bikes(riders.size());
    for (size_t i = 0; i < bikes.size(); ++i) bikes[i].speed = i == 0 ? 18.0f : 20.0f + 0.25f * static_cast<float>(i);
    race.Start("SampleTrack", true);
    race.ResetStateMachine();
    const float step = 1.0f / 60.0f;
    for (int frame = 0; frame < kFrames; ++frame) {
      if (race.RaceStarted) {
        for (size_t i = 0; i < bikes.size(); ++i) {
          if (CZL_PhysicsComponent* body = race.VehicleData[i]->Vehicle->GetPhysicsComponent()) {
            bikes[i].Ride(splines[0], *body, step);
          }
        }
      }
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
  }
  CZL_AIManager::SetSeedClock(nullptr);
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
  const double bare = PlayManagerShare(false);
  const double flagged = PlayManagerShare(true);
  if (bare < 0.0 || flagged < 0.0) {
    std::fprintf(stderr, "race_logic_step: the sample track's splines did not load for the play manager\n");
    return 1;
  }
  std::printf("%-48s %10.4f ms\n", "mean flags of 22 riders per step", flagged - bare);
  std::printf("%-48s %10.5f  (mean / 1 ms)\n", "flags of 22 riders: mean to the goal", (flagged - bare) / kGoalMs);
  return 0;
}
