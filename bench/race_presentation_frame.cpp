// The race's presentation per frame: the vehicle graphic manager's update for 22 vehicles (each a
// graphic component with three children: 88 registered components, their inputs and the drawn
// spline's centre on the followed rider), then the world's update, synchronisation and render of one
// camera's race scenes holding the checkpoint strips and the drawn track line, over 10,000 frames.
// Prints the mean and 99th-percentile frame time and their ratios to the 16.7 ms frame budget.
//
// The components have no behaviours: the figure is the manager's and the world's own share of the
// frame, besides the least the components themselves do.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "gamelib/drawables/DrawableLine.h"
#include "gamelib/graphics/GraphicsManager.h"
#include "gamelib/graphics/GraphicsManagerServices.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelib/tests/RaceTestSupport.h"
#include "gamelib/world/GameWorld.h"
#include "gamelib/world/GraphicResourceSource.h"
#include "gclib/behaviours/VehicleInputs.h"
#include "gclib/component/GraphicComponent.h"
#include "gclib/component/GraphicComponentComposite.h"
#include "genericlib/MemoryHelpers.h"
#include "kiv/core/Hash.h"
#include "kiv/engine/Engine.h"
#include "kiv/render/Camera.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/RenderObjects.h"
#include "physics/splines/SampledSpline.h"
#include "renderlib/targets/PrivateRenderTargetManager.h"
#include "vehicle/ZL_BaseVehicle.h"

namespace {

constexpr int kFrames = 10000;
constexpr int kVehicles = 22;
constexpr double kFrameBudgetMs = 1000.0 / 60.0;

// Race camera 0 follows one rider, whose physics position the test moves along the spline.
class BenchAccess : public GraphicsManagerServices::IGraphicsManagerAccess {
 public:
  bool GetVehiclePosition(CZL_BaseVehicle&, float out[3]) override {
    out[0] = position;
    out[1] = 2.0f;
    out[2] = 0.0f;
    return true;
  }
  bool HasRaceCamera(CAbsRace&) override { return true; }
  CZL_BaseVehicle* GetFollowedVehicle(CAbsRace&) override { return followed; }
  int GetCameraKind(CAbsRace&) override { return 0; }

  CZL_BaseVehicle* followed = nullptr;
  float position = 0.0f;
};

// A vehicle's graphics: a composite of three components without behaviours, each with the bike's
// input.
std::unique_ptr<GCLib::GraphicComponentComposite> MakeVehicleGraphics() {
  auto root = std::make_unique<GCLib::GraphicComponentComposite>();
  root->SetInputClassId(GCLib::BehaviourInputVehicle::kClassId);
  for (const char* role : {"Vehicle", "Driver", "Extra"}) {
    root->AddChild(GCLib::CreateGraphicComponent(GCLib::GraphicComponent::kClassId, GCLib::BehaviourInputVehicle::kClassId),
                   KIV::Hash64(role));
  }
  return root;
}

}  // namespace

int main() {
  constexpr int kSamples = 4000;
  CZL_SampledSpline spline;
  spline.Setup("Main", static_cast<float>(kSamples), true);
  if (!spline.Allocate(kSamples)) {
    std::fprintf(stderr, "race_presentation_frame: the spline did not allocate\n");
    return 1;
  }
  for (int i = 0; i < kSamples; ++i) {
    spline.Sample[i].Point = {static_cast<float>(i), 2.0f, 0.0f};
    spline.Sample[i].Side = {0.0f, 0.0f, 1.0f};
  }
  BenchAccess access;
  // The followed rider's play component runs along the spline, one sample every frame.
  CZL_PlayComponent play;
  GraphicsManagerServices::SetGraphicsManagerAccess(&access);

  std::vector<double> frameMs;
  frameMs.reserve(kFrames);
  GCLib::RegisterVehicleInputs();
  std::vector<std::unique_ptr<GCLib::GraphicComponentComposite>> components;
  std::vector<CZL_BaseVehicle*> vehicles;
  float seen = 0.0f;
  int withInput = 0;
  {
    KIV::CEngine engine;
    RenderLib::PrivateRenderTargetManager targets;
    RenderLib::RenderTargetParams params;
    params.width = 64;
    params.height = 64;
    targets.Configure(params);
    targets.CreateTargets(&engine);
    KIV::CRenderDevice device;
    CGameWorld* world = static_cast<CGameWorld*>(CGameWorld::Create());
    world->Attach(&engine, &targets);
    KIV::CCamera* camera = KIV::CCameraManager::Create(1, 0);
    world->AddCamera(camera);
    camera->Release();
    world->SetupRaceScenes();

    racetest::TestRace race;
    race.RaceStarted = true;
    CZL_GraphicsManager manager(1);
    manager.SetRace(&race);
    manager.SetWorld(world);
    for (int v = 0; v < kVehicles; ++v) {
      components.push_back(MakeVehicleGraphics());
      CZL_BaseVehicle* vehicle = MemNew<CZL_BaseVehicle>();
      vehicle->InitComponentSlots();
      vehicle->SetGraphicComponent(components.back().get());
      vehicles.push_back(vehicle);
      manager.AddVehicle(vehicle);
    }
    access.followed = vehicles[0];
    vehicles[0]->m_poPlayComponent = &play;
    DeviceResourceSource source(&device);
    manager.AddDrawableSpline(&source, spline, true, 1.0f, 0.1f, 0x80FFFFFFu);
    std::vector<float> distances;
    for (int i = 1; i <= 30; ++i) distances.push_back(static_cast<float>(i) * 120.0f);
    manager.CreateDrawLine(&device, 1.0f, 0.05f, distances.data(), static_cast<int>(distances.size()), 0x78C8C8C8u,
                           nullptr, &spline);
    manager.TransferObjects();
    world->OnWorldLoaded();

    const float step = 1.0f / 60.0f;
    for (int frame = 0; frame < kFrames; ++frame) {
      race.RaceTime += step;
      const CZL_SplineInfo* sample = spline.GetSample(frame % kSamples);
      play.GetFollower().AttachAtSample(&spline, sample, nullptr, sample->Point);
      access.position = static_cast<float>(frame % kSamples);
      const auto start = std::chrono::steady_clock::now();
      manager.Update();
      float time = race.RaceTime;
      float dt = step;
      world->Update(time, dt);
      world->SyncRenderState();
      world->Render(&device, nullptr, step);
      const auto end = std::chrono::steady_clock::now();
      frameMs.push_back(std::chrono::duration<double, std::milli>(end - start).count());
      device.ClearDrawLog();
      device.ClearCallLog();
    }
    for (int i = 0; i < manager.GetRegisteredCount(); ++i) {
      if (const GCLib::BehaviourInput* input = manager.GetEntry(i).input) {
        seen = input->m_fTime;
        ++withInput;
      }
    }
    std::printf("registered graphic components: %d, drawn splines: %d\n", manager.GetRegisteredCount(),
                manager.GetDrawableCount());
    world->DropThreadWorldData();
    manager.DetachAll();
    for (CZL_BaseVehicle* vehicle : vehicles) manager.RemoveVehicle(vehicle);
    vehicles[0]->m_poPlayComponent = nullptr;
    world->Release();
  }
  for (CZL_BaseVehicle* vehicle : vehicles) MemDelete(vehicle);
  GraphicsManagerServices::SetGraphicsManagerAccess(nullptr);
  components.clear();
  std::printf("components with an input: %d, their last time: %.1f s\n", withInput, static_cast<double>(seen));

  double total = 0.0;
  for (double ms : frameMs) total += ms;
  const double mean = total / static_cast<double>(frameMs.size());
  std::sort(frameMs.begin(), frameMs.end());
  const double p99 = frameMs[static_cast<size_t>(0.99 * static_cast<double>(frameMs.size() - 1))];
  std::printf("%-48s %10.4f ms\n", "mean frame time", mean);
  std::printf("%-48s %10.4f ms\n", "99th-percentile frame time", p99);
  std::printf("%-48s %10.5f  (mean / 16.7 ms)\n", "mean to the frame budget", mean / kFrameBudgetMs);
  std::printf("%-48s %10.5f  (p99 / 16.7 ms)\n", "p99 to the frame budget", p99 / kFrameBudgetMs);
  return 0;
}
