// The race's physics step on the sample track: 22 sample bikes on the start grid, in the rigid-body
// world the application sets up from the game folder, one fixed step of 1/60 s per iteration.
//   BM_RaceStep   the race's vehicles (physics components) through PhysicsSimulation::Step: the
//                 components' pre-step with the low-speed hold, the world, the integration and the
//                 post-step with the drift values
//   BM_BareStep   the same 22 bikes as bare vehicle models, stepped around the same world's step
// Both fields ride the standard tuning, so each bike's Tarvex input handler steps with it; the
// handler count per field is reported with each run.
// Goal: the race step costs at most 1.3 times the bare one.
// Run from the build folder after the data build (it reads build/game).
#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "BenchRatio.h"
#include "app/ZL_App.h"
#include "challenges/PhysicsSimulation.h"
#include "challenges/RacePhysicsAccess.h"
#include "gamelib/race/RaceSettings.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "genericlib/files/MixerRTLib.h"
#include "physics/data/WorldFactory.h"
#include "physics/splines/SampledSpline.h"
#include "physics/terrain/AdjMap.h"
#include "physics/tests/support/VehicleRig.h"
#include "physics/wheels/Suspension.h"
#include "physics/world/World.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "vehicle/input/BraskHandlebarInputHandler.h"
#include "vehicle/input/TarvexBikeInputHandler.h"
#include "vehicle/physics/VehicleTuningCatalog.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace {

constexpr int kBikes = 22;
constexpr float kStep = 1.0f / 60.0f;

Physics::SuspensionGeometry Fork() {
  Physics::SuspensionGeometry g;
  g.radius = 0.30f;
  g.width = 0.09f;
  g.handleToChassisOffset = {0.0f, 0.95f, 1.137f};
  g.spokeToSuspensionOffset = {0.0f, -0.72f, 0.0f};
  g.maxCompression = 0.25f;
  g.armLength = 0.72f;
  g.rake = -0.45f;
  return g;
}

Physics::SuspensionGeometry Arm() {
  Physics::SuspensionGeometry g;
  g.radius = 0.31f;
  g.width = 0.11f;
  g.handleToChassisOffset = {0.0f, 0.40f, 0.55f};
  g.spokeToSuspensionOffset = {0.0f, -0.09f, -0.55f};
  g.maxCompression = 0.25f;
  g.armLength = 0.5573f;
  return g;
}

// The game folder, its physics started as the application starts it, the track's terrain and line.
struct Game {
  Game() {
    std::filesystem::current_path(ZEPH_GAME_DIR);
    if (CMixerFileSystem::Create() == nullptr || !MountGameArchives(nullptr)) return;
    CZL_App app;
    app.InitPhysics();
    if (map.Load("Data\\Tracks\\SampleTrack\\SampleTrack.adj") != 0) return;
    CZL_SampledSpline* slots[4] = {&splines[0], &splines[1], &splines[2], &splines[3]};
    if (CZL_SampledSpline::LoadPackage("Data\\Tracks\\SampleTrack\\SampleTrack.buf", slots, 4, nullptr) < 1) return;
    RacePhysicsAccess::Instance().SetRaceTerrain(&map);
    loaded = true;
  }
  // Two bikes a row, rows 7.5 m apart, on the start straight.
  KIV::GVector3 Marker(int slot) const {
    const CZL_SplineInfo& s = *splines[0].GetSample(100 - (slot / 2) * 3);
    const float side = slot % 2 == 0 ? 2.0f : -2.0f;
    return {s.Point.x + s.Side.x * side, s.Point.y + 0.5f, s.Point.z + s.Side.z * side};
  }
  KIV::GVector3 Forward(int slot) const { return splines[0].GetSample(100 - (slot / 2) * 3)->Tangent; }

  CZL_AdjMap map;
  CZL_SampledSpline splines[4];
  bool loaded = false;
};

// The bike input handlers of a field (Brask handlebar or Tarvex), each stepped with its bike.
template <class Bikes>
void CountHandlers(benchmark::State& state, const Bikes& bikes) {
  int count = 0;
  for (const Physics::Vehicle* bike : bikes) {
    Physics::VehicleElement* handler = bike->FindElementById(CObjectId("InputHandler"));
    count += dynamic_cast<Physics::BraskHandlebarInputHandler*>(handler) != nullptr ||
             dynamic_cast<Physics::TarvexBikeInputHandler*>(handler) != nullptr;
  }
  state.counters["bike_handlers"] = count;
}

Game& TheGame() {
  static Game game;
  return game;
}

void BM_RaceStep(benchmark::State& state) {
  Game& game = TheGame();
  if (!game.loaded) return state.SkipWithError("the game folder or the sample track did not load");
  auto settings = std::make_unique<CAbsRaceSettings>();
  settings->NumVehicles = kBikes;
  settings->UseLowFreqWorld = false;
  for (int i = 0; i < kBikes; ++i) {
    auto* cfg = MemNew<CVehicleCfg>();
    cfg->Vehicle = cfg->PhysicsVehicleProperties = CObjectId("MX250");
    cfg->Flags = CVehicleCfg::kFlagAI;
    settings->Partecipant.PushBack(cfg);
  }
  auto manager = std::make_unique<CZL_BaseVehicleManager>();
  RacePhysicsAccess::Instance().SetupRace(*manager, *settings);
  manager->Init(nullptr, settings.get());
  manager->SetVehicles(settings.get(), false);
  for (int i = 0; i < kBikes; ++i) {
    CZL_PhysicsComponent* bike = manager->GetItem(i)->GetPhysicsComponent();
    bike->GetSuspension(0)->SetGeometry(Fork());
    bike->GetSuspension(1)->SetGeometry(Arm());
  }
  manager->StartRace(true, 0.0f);
  for (int i = 0; i < kBikes; ++i) {
    CZL_PhysicsComponent* bike = manager->GetItem(i)->GetPhysicsComponent();
    bike->SetStartPosition(game.Marker(i), game.Forward(i));
    RacePhysicsAccess::Instance().PlaceAtStart(*manager->GetItem(i));
  }
  PhysicsSimulation* simulation = manager->GetPhysicsSimulation();
  if (simulation == nullptr || simulation->GetWorld() == nullptr) return state.SkipWithError("no physics world");
  simulation->SetTimeStep(kStep);
  for (int i = 0; i < 60; ++i) simulation->Step();  // settled on the grid
  for (auto _ : state) simulation->Step();
  std::vector<const Physics::Vehicle*> bikes;
  for (int i = 0; i < kBikes; ++i) bikes.push_back(manager->GetItem(i)->GetPhysicsComponent());
  CountHandlers(state, bikes);
  manager.reset();
}

void BM_BareStep(benchmark::State& state) {
  Game& game = TheGame();
  if (!game.loaded) return state.SkipWithError("the game folder or the sample track did not load");
  Physics::World* world = Physics::WorldFactory::GetInstance()->CreateWorld();
  if (world == nullptr) return state.SkipWithError("no physics world");
  world->SetTerrain(&game.map);
  world->SetFixedTimeStep(kStep);
  char path[VehicleTuningEntry::kPathSize];
  VehicleTuningCatalog::MakeTuningPath(path, "Standard", "MX250");
  GameVehicleProperties tuning;
  tuning.CopyFrom(*VehicleTuningCatalog::GetInstance().GetBaseRecord(path, false));
  std::vector<std::unique_ptr<vehiclerig::VehicleRig>> rigs;
  for (int i = 0; i < kBikes; ++i) {
    rigs.push_back(std::make_unique<vehiclerig::VehicleRig>(CObjectId("MX250"), tuning, Fork(), Arm(), world, &game.map));
    Physics::Vehicle& bike = rigs.back()->GetVehicle();
    bike.AddToWorld();
    bike.PlaceOnGround(game.Marker(i), game.Forward(i));
  }
  auto step = [&] {
    for (auto& rig : rigs) {
      rig->GetVehicle().PreStep();
      rig->GetVehicle().ApplyForces();
    }
    world->Step(kStep, true);
    for (auto& rig : rigs) {
      rig->GetVehicle().IntegrateStep(kStep, false);
      rig->GetVehicle().PostStep();
    }
  };
  for (int i = 0; i < 60; ++i) step();
  for (auto _ : state) step();
  std::vector<const Physics::Vehicle*> bikes;
  for (auto& rig : rigs) bikes.push_back(&rig->GetVehicle());
  CountHandlers(state, bikes);
  for (auto& rig : rigs) rig->GetVehicle().RemoveFromWorld();
  rigs.clear();
  MemDelete(world);
  VehicleTuningCatalog::DestroyInstance();
}

BENCHMARK(BM_RaceStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareStep)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio("race step / bare step, 22 bikes", "BM_RaceStep", "BM_BareStep");
  benchmark::Shutdown();
  return 0;
}
