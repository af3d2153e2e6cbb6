// The whole sample race headless on one core: the 22 riders of "Data\Race\SampleRace_MX2.xml"
// (the local human ridden by the AI too) over three laps of the sample track, with the race logic,
// the play side, every rider's AI and the bikes' physics on the track's terrain, each frame the
// race's Update and RunScheduledFrame at the fixed 1/60 s step, until every rider has finished.
// Prints the race time, the wall time and their ratio (goal: 100 or more, a race a hundred times
// faster than it is ridden).
//
// Run from the build folder after the data build (it reads build/game).
#include <chrono>
#include <cstdio>
#include <filesystem>

#include "ai/AIComponent.h"
#include "ai/AIConfig.h"
#include "ai/AIManager.h"
#include "app/ZL_App.h"
#include "challenges/RacePhysicsAccess.h"
#include "gamedata/GameDataIds.h"
#include "gamelib/AbsRace/Race.h"
#include "gamelib/UpdateScheduler.h"
#include "gamelib/elements/SessionRaceElements.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/tests/ScriptedRaceSide.h"
#include "gamelibs/resources/SceneFileTable.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "genericlib/files/MixerRTLib.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "kiv/core/Singleton.h"
#include "physics/terrain/AdjMap.h"
#include "physics/terrain/MaterialsCatalog.h"
#include "screens/common/CommonHelpers.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"
#include "xmllib/ZL_XmlDoc.h"

namespace {

constexpr float kStep = 1.0f / 60.0f;
constexpr int kLaps = 3;
// 54,000 frames, or 900 s of race time: the loop's way out if some rider never finishes.
constexpr int kFrameLimit = 60 * 900;
constexpr double kGoal = 100.0;

// A clock that stands still: every reading is the same, so it brings no wall time into the run.
KIV::int64 FixedClock() { return 5000000; }

}  // namespace

int main() {
  // Every data path below is relative to the game folder, so this comes first.
  std::filesystem::current_path(ZEPH_GAME_DIR);
  if (CMixerFileSystem::Create() == nullptr || !MountGameArchives(nullptr)) {
    std::fprintf(stderr, "race_field: the game folder did not mount\n");
    return 1;
  }
  // Clears this one option bit and leaves the others as they were.
  CZL_XmlMng::GetInstance()->SetOptions(CZL_XmlMng::GetInstance()->GetOptions() & ~CZL_AbsXmlMng::kOptionParseText);
  SetFixedTimeSource(&FixedClock);
  if (!LoadUpdateScheduler("Data/RaceSchedulerConfiguration.xml")) {
    std::fprintf(stderr, "race_field: the race scheduler did not load\n");
    return 1;
  }
  KIV::TSingleton<CollisionLib::MaterialsCatalog>::DestroyInstance();
  {
    CZL_App app;
    app.InitPhysics();
  }
  // Declared outside the race's block, because the race physics access is given its address and
  // the map has to outlive the race.
  CZL_AdjMap map;
  if (map.Load("Data\\Tracks\\SampleTrack\\SampleTrack.adj") != 0) {
    std::fprintf(stderr, "race_field: the sample track's terrain did not load\n");
    return 1;
  }
  RacePhysicsAccess::Instance().SetRaceTerrain(&map);
  AIConfig::Instance()->LoadDrivers("DATA\\AI_Drivers.xml");
  AIConfig::Instance()->LoadDifficulties("DATA\\AI_Difficulties.xml");
  AIConfig::Instance()->LoadRaceParams("Data\\Tracks\\SampleTrack\\", GameDataIds::kMX2);

  XmlMetadataReader reader;
  // The settings stay in use until the race is gone; they are given back through the same
  // metadata's instancer after the block.
  auto* settings = static_cast<CAbsRaceSettings*>(
      reader.ReadFile("Data\\Race\\SampleRace_MX2.xml", nullptr, CAbsRaceSettings::GetMetadata()));
  if (settings == nullptr) {
    std::fprintf(stderr, "race_field: no sample race\n");
    return 1;
  }
  for (int i = 0; i < settings->m_RaceElements.Count(); ++i) {
    // The cast picks out the lap sessions and leaves other race elements alone. The lap count is
    // set before Init receives the settings.
    if (auto* session = dynamic_cast<LapSessionRaceElement::Settings*>(settings->m_RaceElements[i])) session->Laps = kLaps;
  }
  racetest::LoadedRaceConfigs configs;
  float raceTime = 0.0f;
  int finishers = 0;
  int frames = 0;
  int riders = 0;
  double wall = 0.0;
  {
    CRace race;
    race.MakeCurrent();
    // A failed Init gives a null manager, so the next test covers both that and a field of the
    // wrong size.
    CZL_BaseVehicleManager* vehicles = race.Init(settings, nullptr) ? race.GetVehicleManager() : nullptr;
    if (vehicles == nullptr || vehicles->GetVehicleCount() != settings->NumVehicles) {
      std::fprintf(stderr, "race_field: the race did not set up its riders\n");
      return 1;
    }
    const int count = vehicles->GetVehicleCount();
    riders = count;
    for (int i = 0; i < count; ++i) vehicles->GetItem(i)->AttachComponents();
    ResourceManagement::SceneFileTable files;
    files.AddLabel("BufFile", "buf");
    files.LoadFromScene("Data\\Tracks\\SampleTrack\\SampleTrack.scn");
    race.LoadTrackData("Data\\Tracks\\SampleTrack\\SampleTrack_markers.xml", &files);
    race.Start("SampleTrack", true);
    race.ResetStateMachine();
    // Hands the local human's bike to the AI, since the loop below waits for every rider to
    // finish. Riders that are not local humans, or have no CZL_AIComponent, are skipped.
    for (int i = 0; i < count; ++i) {
      const CVehicleCfg* config = vehicles->GetItem(i)->GetConfig();
      auto* human = dynamic_cast<CZL_AIComponent*>(vehicles->GetItem(i)->GetAIComponent());
      if (config == nullptr || !config->IsLocalHuman() || human == nullptr) continue;
      human->TakeOverByAI();
      human->ResumeDriving();
    }
    if (CZL_AIManager::Of(*vehicles) == nullptr) {
      std::fprintf(stderr, "race_field: no AI manager\n");
      return 1;
    }
    // The clock starts only now, so loading and race setup do not count towards the wall time.
    const auto start = std::chrono::steady_clock::now();
    for (; frames < kFrameLimit && finishers < count; ++frames) {
      race.Update(kStep, kStep, 0.0f);
      race.RunScheduledFrame();
      // Counted afresh after each frame, because a rider's finished flag may stay set and adding
      // to the old count would count him again. The loop ends on the first frame where all riders
      // carry the flag, or at the frame limit.
      finishers = 0;
      for (int i = 0; i < count; ++i) {
        if ((vehicles->GetItem(i)->GetPhysicsComponent()->m_uiFlags & CZL_PlayComponent::kFlagFinished) != 0) ++finishers;
      }
    }
    wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Race time comes from the frames run, not from a clock: 12,000 frames make 200 s. It runs
    // until the last rider finishes, not the winner.
    raceTime = float(frames) * kStep;
  }
  // The race has been destroyed at the end of its block, so nothing in it outlives the settings it
  // was given.
  CAbsRaceSettings::GetMetadata()->GetInstancer()->Destroy(settings);
  std::printf("sample race: %d riders, %d laps, %d finished, %d frames\n", riders, kLaps, finishers, frames);
  std::printf("%-48s %8.1f s\n", "race time (frames at 1/60 s)", raceTime);
  std::printf("%-48s %8.2f s\n", "wall time", wall);
  // For example, 360 s of racing in 3 s of wall time prints 120. The goal is only printed: the
  // program returns 0 whether or not it is met, and a run stopped by the limit shows as fewer
  // finished than riders in the first line.
  std::printf("%-48s %8.1f  (goal %.0f or more)\n", "race time / wall time", wall > 0.0 ? raceTime / wall : 0.0, kGoal);
  return 0;
}
