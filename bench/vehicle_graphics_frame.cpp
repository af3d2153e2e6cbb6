// The bikes' graphics per frame: the bike input filler over 22 vehicles, the update of their 22
// composites (the MX250's vehicle component and the rider's, built from the shipped models and
// documents, with their chassis, visibility and level-of-detail behaviours and their wheels: tyres
// turning, bars steering, dampers stretching, rims blurring with the spin speed) and the synchronisation
// that hands the buffered matrices and flags to the objects, over 10,000 frames. Prints the mean and
// 99th-percentile frame time, their ratios to the 16.7 ms budget, and the ratio of the mean to the
// race-presentation baseline: the same manager frame over composites of bare components (what
// bench/race_presentation_frame measures the manager with). The shipped modules include the particle
// module: each bike's clones of the shipped effect's exhaust and wheel emitters, and the particle
// step of its world, every frame; the ghosts' module with five ghosts moving in front of the camera;
// the camera-target texture switch; the level-of-detail selection; and the world-view modules (the
// followed bike's box, every wheel's water contact, the player's bender volume, the track's screens),
// the marshals' state animation and the heat haze. The track side's crowd behaviours run beside them:
// 240 spectators and 24 photographers along a 1 km straight, reacting to the first bike (collision,
// busy and photo reactions with their flashes, the crowd level). And the skid module: every bike's
// tyre tracks laid on dirt by its "FXBehaviour" and written into the strips' vertex lists at the
// synchronisation point of every frame.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "gamelib/graphics/GraphicsManager.h"
#include "gamelib/tests/RaceTestSupport.h"
#include "gamelib/world/GameWorld.h"
#include "gclib/component/BufferController.h"
#include "gclib/component/ComponentBuild.h"
#include "gclib/component/GraphicComponentVehicle.h"
#include "gclib/tests/support/ShippedComponents.h"
#include "gclib/component/GraphicComponentComposite.h"
#include "gclib/behaviours/CrowdBehaviours.h"
#include "gclib/modules/AttachablePartModule.h"
#include "gclib/modules/BenderVolumeModule.h"
#include "gclib/modules/HeightMapDeformationModule.h"
#include "gclib/modules/WiperGraphicModule.h"
#include "renderlib/passes/HeightmapPasses.h"
#include "gclib/modules/HeatModule.h"
#include "gclib/modules/StateAnimationModule.h"
#include "gclib/tests/support/CrowdScene.h"
#include "gclib/modules/CameraObserverModule.h"
#include "gclib/modules/LodSelectionModule.h"
#include "gclib/modules/ParticleModule.h"
#include "gclib/modules/PhantomModule.h"
#include "gclib/modules/RealtimeScreenModule.h"
#include "gclib/modules/SkidModule.h"
#include "gamelib/world/GraphicResourceSource.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/threads/ThreadManager.h"
#include "physics/data/Terrain.h"
#include "gclib/modules/SwitchTextureModule.h"
#include "gclib/modules/WaterInteractionModule.h"
#include "challenges/Phantom.h"
#include "challenges/PhantomsRegister.h"
#include "vehicle/VehicleCfg.h"
#include "kiv/render/Particle.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/fuzz/FuzzSupport.h"
#include "kiv/core/Hash.h"
#include "kiv/render/Archive.h"
#include "kiv/render/Camera.h"
#include "kiv/render/World.h"
#include "physics/data/VehiclePropertiesCatalog.h"
#include "physics/wheels/Wheel.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace {

constexpr int kFrames = 10000;
constexpr int kVehicles = 22;
constexpr int kGhosts = 5;
constexpr double kFrameBudgetMs = 1000.0 / 60.0;

using gclibtest::BuildPart;

// The shipped effect file built into the particle module's world, as the race's resource does.
class ShippedEffects : public GraphicModule::ParticleResourceAccess {
 public:
  bool AddParticleObjects(const char* name, KIV::CWorld* world) override {
    const std::string path = std::string("Data/Graphic/Particles/") + name + ".pex";
    return KIV::Particle::Factory::CreateFromXml(path.c_str(), world, KIV::Particle::CreationParam{});
  }
};

struct Stats {
  double mean = 0.0;
  double p99 = 0.0;
};

// One run of kFrames frames; shipped: the sample composites, else composites of bare components.
Stats Run(bool shipped) {
  std::vector<double> frameMs;
  frameMs.reserve(kFrames);
  std::vector<std::unique_ptr<GCLib::GraphicComponentComposite>> composites;
  std::vector<CZL_BaseVehicle*> vehicles;
  CGameWorld* world = static_cast<CGameWorld*>(CGameWorld::Create());
  KIV::CCamera* camera = KIV::CCameraManager::Create(1, 0);
  world->AddCamera(camera);
  camera->Release();
  {
    racetest::TestRace race;
    race.RaceStarted = true;
    ShippedEffects effects;
    GraphicModule::ParticleResourceAccess* before = GraphicModule::ParticleResourceAccess::Get();
    GraphicModule::ParticleResourceAccess::Install(&effects);
    // The strips' vertex lists come from this device; it outlives the manager and its skid module.
    KIV::CRenderDevice device;
    DeviceResourceSource source(&device);
    CZL_GraphicsManager manager(1);
    manager.SetRace(&race);
    manager.SetWorld(world);
    // Five ghosts ride ahead of the camera, each with its graphic.
    PhantomsRegister ghosts;
    std::vector<std::unique_ptr<CVehicleCfg>> ghostConfigs;
    std::vector<std::unique_ptr<Phantom>> ghostRiders;
    std::vector<std::unique_ptr<GCLib::BufferController>> ghostGraphics;
    auto* phantoms = static_cast<GraphicModule::PhantomModule*>(manager.FindByClassId(GraphicModule::ClassIds::kPhantomModule));
    if (shipped && phantoms != nullptr) {
      phantoms->SetRegister(&ghosts);
      for (int g = 0; g < kGhosts; ++g) {
        ghostConfigs.push_back(std::make_unique<CVehicleCfg>());
        ghostConfigs.back()->ParticipantHash = ParticipantId::ParticipantIdFromGuid(0x6000u + static_cast<KIV::uint64>(g));
        ghostRiders.push_back(std::make_unique<Phantom>(ghostConfigs.back().get(), MemNew<Phantom::State>()));
        ghostGraphics.push_back(std::make_unique<GCLib::BufferController>());
        ghosts.Add(ghostRiders.back().get());
        phantoms->SetGraphic(ghostConfigs.back()->ParticipantHash.GetId(), ghostGraphics.back().get());
      }
    }
    // The race's tyre tracks: two strips per bike on the dirt, built before the bikes join.
    KIV::CThreadManager threads;
    Physics::Terrain dirt;
    dirt.material.id = CObjectId("DIRT");
    auto* skid = static_cast<GraphicModule::SkidModule*>(manager.FindByClassId(GraphicModule::SkidModule::kClassId));
    if (shipped && skid != nullptr) {
      std::vector<GraphicModule::SkidModule::ParticipantEntry> entries(kVehicles);
      for (int v = 0; v < kVehicles; ++v) {
        entries[static_cast<size_t>(v)].participant = ParticipantId::ParticipantIdFromGuid(0x7000u + static_cast<KIV::uint64>(v));
        entries[static_cast<size_t>(v)].localPlayer = v == 0;
      }
      skid->SetThreadManager(&threads);
      skid->BuildSkidMarks({KIV::Hash64("DIRT"), KIV::Hash64("TARMAC")}, entries, &source, nullptr, world, true);
    }
    for (int v = 0; v < kVehicles; ++v) {
      auto composite = std::make_unique<GCLib::GraphicComponentComposite>();
      GCLib::GraphicComponentInterface* bike =
          shipped ? BuildPart("Data/Graphic/Bikes/MX250/MX250.bin", "Data/Graphic/Bikes/MX250/MX250_GraphicConfig.xml",
                              "Data/Graphic/Bikes/MX250/MX250_BehaviourConfig.xml")
                  : GCLib::CreateGraphicComponent(GCLib::GraphicComponent::kClassId, 0);
      GCLib::GraphicComponentInterface* rider =
          shipped ? BuildPart("Data/Graphic/Riders/MXRider/MXRider.bin", "Data/Graphic/Riders/MXRider/MXRider_GraphicConfig.xml",
                              "Data/Graphic/Riders/MXRider/MXRider_BehaviourConfig.xml")
                  : GCLib::CreateGraphicComponent(GCLib::GraphicComponent::kClassId, 0);
      if (bike == nullptr || rider == nullptr) {
        std::fprintf(stderr, "vehicle_graphics_frame: the sample graphics cannot be built\n");
        std::exit(1);
      }
      composite->AddChild(bike, KIV::Hash64("Vehicle"));
      composite->AddChild(rider, KIV::Hash64("Driver"));
      CZL_BaseVehicle* vehicle = MemNew<CZL_BaseVehicle>();
      vehicle->InitComponentSlots();
      vehicle->SetPhysicsComponent(MemNew<CZL_PhysicsComponent>(CObjectId("MX250"), false));
      vehicle->ParticipantId = ParticipantId::ParticipantIdFromGuid(0x7000u + static_cast<KIV::uint64>(v));
      vehicle->SetGraphicComponent(composite.get());
      composites.push_back(std::move(composite));
      vehicles.push_back(vehicle);
      manager.AddVehicle(vehicle);
    }
    // The wheels are bound after the vehicles join, as the race's construction does.
    manager.SetupWheelItems();
    int wheelRecords = 0;
    for (const auto& composite : composites) {
      if (auto* bike = dynamic_cast<GCLib::GraphicComponentVehicle*>(composite->FindChildByRole(KIV::Hash64("Vehicle")))) {
        wheelRecords += bike->GetWheelRecordCount();
      }
    }
    manager.SetBehaviourGroups(2, 1);
    // The track side's crowd: a group of spectators every 25 m (six each, both sides), photographers
    // every 250 m, reacting to the first bike.
    crowdtest::CrowdScene crowd(1000);
    GCLib::CrowdCollAnimBehaviour crowdCollisions;
    GCLib::CrowdReactionBehaviour crowdBusy;
    GCLib::PhotographersBehaviour photographers;
    GCLib::CrowdLevelBehaviour crowdLevel;
    GCLib::BehaviourInput crowdInput(1);
    if (shipped) {
      std::vector<KIV::GVector3> spectators, cameras;
      for (int i = 0; i < 40; ++i) {
        for (int k = 0; k < 6; ++k) spectators.push_back({25.0f * i + k, 0.0f, k % 2 == 0 ? 9.0f : -9.0f});
      }
      for (int i = 0; i < 4; ++i) {
        for (int k = 0; k < 6; ++k) cameras.push_back({250.0f * i + 2.0f * k, 0.0f, 7.0f});
      }
      crowd.AddGroup("ReactionBehaviour1", {"StartCollisionAnim"}, spectators);
      crowd.AddGroup("ReactionBehaviour3", {"StartBusyAnim"}, spectators);
      crowd.AddGroup("ReactionBehaviour2", {"StartPhotoAnim"}, cameras, 5.0f, {"Bip01", "Bip01_R_Hand.anim_photogr_sun"});
      for (int e = 0; e < 3; ++e) crowd.AddEmitter(("Flash" + std::to_string(e)).c_str(), 40.0f, 2.0f);
      for (GCLib::GraphicBehaviourInterface* b : {static_cast<GCLib::GraphicBehaviourInterface*>(&crowdCollisions),
                                                  static_cast<GCLib::GraphicBehaviourInterface*>(&crowdBusy),
                                                  static_cast<GCLib::GraphicBehaviourInterface*>(&photographers)}) {
        dynamic_cast<GCLib::CrowdTrackBehaviour*>(b)->SetTrackSpline(&crowd.spline);
        b->Attach(crowd.component.get());
      }
      crowdLevel.Attach(crowd.component.get());
    }
    // The track's height-map pass, which the ruts are drawn by (the bench's world has no passes).
    RenderLib::HeightmapGenRenderSectionGPU rutPass;
    auto* ruts = static_cast<GraphicModule::HeightMapDeformationModule*>(
        manager.FindByClassId(GraphicModule::ClassIds::kHeightMapDeformationModule));
    if (ruts != nullptr) ruts->SetSection(&rutPass);
    const float step = 1.0f / 60.0f;
    auto* particleModule = static_cast<GraphicModule::ParticleModule*>(manager.FindByClassId(GraphicModule::ClassIds::kParticleModule));
    KIV::CWorld* particleWorld = particleModule != nullptr ? particleModule->GetParticleWorld() : nullptr;
    for (int frame = 0; frame < kFrames; ++frame) {
      race.RaceTime += step;
      for (int v = 0; v < kVehicles; ++v) {
        CZL_PhysicsComponent& physics = *vehicles[static_cast<size_t>(v)]->GetPhysicsComponent();
        physics.m_reference.m_position = {static_cast<float>(v) * 2.0f, 0.5f, static_cast<float>(frame) * 0.2f};
        // The wheels spin up and down through the blur range (0 to 50 rad/s every 10 s).
        for (KIV::uint32 j = 0; j < physics.GetNumWheels(); ++j) {
          Physics::Wheel* wheel = physics.GetWheel(j);
          wheel->m_sData.fRotSpeed = 25.0f + 25.0f * std::sin(0.01f * static_cast<float>(frame + v * 37));
          wheel->m_sData.fAngle += wheel->m_sData.fRotSpeed * step;
          // The wheels roll on the dirt, 20 cm further every frame.
          wheel->m_bOnGround = true;
          wheel->m_sContact.m_terrain = &dirt;
          wheel->m_sContact.m_positionNoBump = {static_cast<float>(v) * 2.0f, 0.0f, static_cast<float>(frame) * 0.2f + static_cast<float>(j)};
        }
      }
      for (int g = 0; g < static_cast<int>(ghostRiders.size()); ++g) {
        ghostRiders[static_cast<size_t>(g)]->GetState()->Position = {
            0.0f, 0.5f, 10.0f + 45.0f * static_cast<float>(g) + 30.0f * std::sin(0.002f * static_cast<float>(frame))};
      }
      const auto start = std::chrono::steady_clock::now();
      if (shipped) {
        // The first bike laps the straight at 20 m/s.
        crowdInput.m_PhysicsMatrix.m[3][0] = std::fmod(static_cast<float>(frame) * 20.0f * step, 1000.0f);
        crowd.Advance(step);
        crowdCollisions.Update(&crowdInput);
        crowdBusy.Update(&crowdInput);
        photographers.Update(&crowdInput);
      }
      manager.Update();
      // The particle module's systems step as the race world's particle pass steps them.
      if (particleWorld != nullptr) {
        for (int i = 0; i < particleWorld->GetObjects().GetSize(); ++i) {
          if (auto* system = dynamic_cast<KIV::Particle::CParticleSystem*>(particleWorld->GetObjects().GetAt(i))) {
            system->Step(nullptr, 0.0f, step, 1.0f);
          }
        }
      }
      GCLib::BufferControllersManager::GetInstance()->Synchronise();
      GCLib::BufferControllersManager::GetInstance()->ApplyHiddenView(0);
      GCLib::BufferControllersManager::GetInstance()->ApplyLodView(0);
      threads.RunSyncPoint();
      const auto end = std::chrono::steady_clock::now();
      frameMs.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    if (shipped) std::printf("registered graphic components: %d, wheel records: %d\n", manager.GetRegisteredCount(), wheelRecords);
    if (auto* particles = static_cast<GraphicModule::ParticleModule*>(manager.FindByClassId(GraphicModule::ClassIds::kParticleModule))) {
      if (shipped) std::printf("particle module rows: %d\n", particles->GetVehicleCount());
    }
    if (shipped) {
      auto* observer = static_cast<GraphicModule::CameraObserverModule*>(manager.FindByClassId(GraphicModule::ClassIds::kCameraObserverModule));
      auto* water = static_cast<GraphicModule::WaterInteractionModule*>(manager.FindByClassId(GraphicModule::ClassIds::kWaterInteractionModule));
      auto* lod = static_cast<GraphicModule::LodSelectionModule*>(manager.FindByClassId(GraphicModule::ClassIds::kLodSelectionModule));
      std::printf("world modules: %d observed bikes, %d water contacts, %d level-of-detail entries\n",
                  observer != nullptr ? observer->GetEntryCount() : 0, water != nullptr ? static_cast<int>(water->GetEntries().size()) : 0,
                  lod != nullptr ? static_cast<int>(lod->GetEntries(0).size()) : 0);
    }
    if (shipped && ruts != nullptr) {
      int points = 0;
      for (int b = 0; b < ruts->GetBrushCount(); ++b) points += ruts->GetBrush(b)->GetPointCount();
      auto* parts = static_cast<GraphicModule::AttachablePartModule*>(manager.FindByClassId(GraphicModule::ClassIds::kAttachablePartModule));
      std::printf("ruts: %d brushes, %d points; detachable items following their parts: %d\n", ruts->GetBrushCount(), points,
                  parts != nullptr ? parts->GetAttachmentCount() : 0);
    }
    if (ruts != nullptr) ruts->SetSection(nullptr);
    if (shipped) {
      std::printf("crowd: %d spectators, %d photographers, %d busy and %d photo reactions playing\n",
                  crowdBusy.GetController().GetInstanceCount(), photographers.GetController().GetInstanceCount(),
                  crowdBusy.GetController().GetPlayingCount(), photographers.GetController().GetPlayingCount());
    }
    if (shipped && skid != nullptr && skid->GetSyncCommand() != nullptr) {
      std::printf("tyre tracks: %d strips, %llu points written\n", skid->GetSyncCommand()->GetStripCount(),
                  static_cast<unsigned long long>(skid->GetSyncCommand()->GetWrittenPoints()));
    }
    if (shipped && phantoms != nullptr) {
      int drawn = 0;
      for (const auto& graphic : ghostGraphics) drawn += graphic->m_bHidden ? 0 : 1;
      std::printf("ghosts: %d, drawn in the last frame: %d\n", static_cast<int>(ghostRiders.size()), drawn);
      phantoms->SetRegister(nullptr);
    }
    manager.DetachAll();
    GraphicModule::ParticleResourceAccess::Install(before);
  }
  composites.clear();
  for (CZL_BaseVehicle* vehicle : vehicles) MemDelete(vehicle);
  GCLib::BufferControllersManager::GetInstance()->Synchronise();
  GCLib::BufferControllersManager::GetInstance()->Synchronise();
  world->Release();

  Stats stats;
  for (double ms : frameMs) stats.mean += ms;
  stats.mean /= static_cast<double>(frameMs.size());
  std::sort(frameMs.begin(), frameMs.end());
  stats.p99 = frameMs[static_cast<size_t>(0.99 * static_cast<double>(frameMs.size() - 1))];
  return stats;
}

}  // namespace

int main() {
  if (::chdir(ZEPH_DATA_STAGE) != 0) {
    std::fprintf(stderr, "vehicle_graphics_frame: no data folder %s\n", ZEPH_DATA_STAGE);
    return 1;
  }
  fuzzsupport::StartFileLayer();
  // The modules the program registers at start-up, listed by "Data/GraphicManager.xml".
  GraphicModule::PhantomModule::Register();
  GraphicModule::CameraTargetSwitchTextureModule::Register();
  GraphicModule::RegisterLodSelectionModule();
  GraphicModule::CameraObserverModule::Register();
  GraphicModule::WaterInteractionModule::Register();
  GraphicModule::BenderVolumeModule::Register();
  GraphicModule::RealtimeScreenModule::Register();
  GraphicModule::StateAnimationModule::Register();
  GraphicModule::HeatModule::Register();
  GraphicModule::SkidModule::Register();
  GraphicModule::HeightMapDeformationModule::Register();
  GraphicModule::WiperGraphicModule::Register();
  GraphicModule::AttachablePartModule::Register();
  // The shipped catalog gives each MX250 its two physics wheels, which the wheel items are bound to.
  if (!Physics::VehiclePropertiesCatalog::GetInstance().Load("Data/Physics/VehicleProperties.xml")) {
    std::fprintf(stderr, "vehicle_graphics_frame: no vehicle catalog\n");
    return 1;
  }
  const Stats baseline = Run(false);
  const Stats shipped = Run(true);
  std::printf("%-48s %10.4f ms\n", "mean frame time", shipped.mean);
  std::printf("%-48s %10.4f ms\n", "99th-percentile frame time", shipped.p99);
  std::printf("%-48s %10.4f ms\n", "baseline mean (bare composites)", baseline.mean);
  std::printf("%-48s %10.5f  (mean / 16.7 ms)\n", "mean to the frame budget", shipped.mean / kFrameBudgetMs);
  std::printf("%-48s %10.5f  (p99 / 16.7 ms)\n", "p99 to the frame budget", shipped.p99 / kFrameBudgetMs);
  std::printf("%-48s %10.3f  (mean / baseline mean)\n", "mean to the presentation baseline", shipped.mean / baseline.mean);
  return 0;
}
