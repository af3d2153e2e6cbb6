/*
 * Answers the race construction's request for skid marks by gathering what SkidModule needs and
 * starting its build. The participants come from the vehicle manager, the surfaces from the
 * materials catalog, and the device and thread manager from the world's engine. A race whose
 * graphics manager has no skid module is logged and left without marks.
 */
#include "gclib/modules/SkidMarkBuildAccess.h"

#include <vector>

#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/graphics/GraphicsManager.h"
#include "gamelib/world/GameWorld.h"
#include "gamelib/world/GraphicResourceSource.h"
#include "gclib/modules/SkidModule.h"
#include "kiv/core/LogContext.h"
#include "kiv/engine/Engine.h"
#include "physics/terrain/MaterialsCatalog.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace GraphicModule {

namespace {
const KIV::LogContext& BuildLog() {
  static const KIV::LogContext log("/GCLib/Modules/Skid");
  return log;
}
}  // namespace

SkidMarkBuildAccess::SkidMarkBuildAccess() = default;
SkidMarkBuildAccess::~SkidMarkBuildAccess() = default;

void SkidMarkBuildAccess::Install() {
  static SkidMarkBuildAccess s_access;
  // The static object lives until the program ends, so the registered pointer stays valid. An
  // access that is already installed is kept.
  if (RaceConstruction::GetRaceBuildAccess() == nullptr) RaceConstruction::SetRaceBuildAccess(&s_access);
}

void SkidMarkBuildAccess::PrepareSkidMarks(CAbsRace& race, const CAbsRaceSettings&, CollisionLib::Terrain*,
                                           CGameWorld* world) {
  CZL_BaseVehicleManager* vehicles = race.GetVehicleManager();
  CZL_GraphicsManager* graphics = vehicles != nullptr ? vehicles->GetGraphicsManager() : nullptr;
  auto* skid = graphics != nullptr ? static_cast<SkidModule*>(graphics->FindByClassId(SkidModule::kClassId)) : nullptr;
  if (skid == nullptr) {
    BuildLog().Info("the race has no skid module: no tyre tracks");
    return;
  }
  std::vector<SkidModule::ParticipantEntry> participants;
  for (const CZL_BaseVehicle* vehicle : vehicles->GetVehicles()) {
    if (vehicle == nullptr) continue;
    SkidModule::ParticipantEntry entry;
    entry.participant = vehicle->ParticipantId;
    const CZL_PhysicsComponent* physics = vehicle->GetPhysicsComponent();
    // A vehicle without physics still gets an entry, with 0 wheels and therefore no strips.
    entry.wheels = physics != nullptr ? static_cast<int>(physics->GetNumWheels()) : 0;
    entry.localPlayer = vehicle->GetConfig() != nullptr && vehicle->GetConfig()->IsLocalHuman();
    participants.push_back(entry);
  }
  // The surfaces a wheel can touch: every collision material (a wheel's surface is its material).
  std::vector<KIV::uint64> surfaces;
  for (const CollisionLib::Material& material : CollisionLib::MaterialsCatalog::GetInstance()->GetMaterials()) {
    surfaces.push_back(material.id.ToUInt64());
  }
  KIV::CEngine* engine = world != nullptr ? world->GetEngine() : nullptr;
  // The source is created at the first build that finds a render device and kept as a member, so
  // it outlives the build and serves later ones. Without a device the build receives null.
  if (!m_pSource && engine != nullptr && engine->GetRenderDevice() != nullptr) {
    m_pSource = std::make_unique<DeviceResourceSource>(engine->GetRenderDevice());
  }
  // The thread manager has to be known before the build, which registers its synchronisation
  // command at the end.
  if (engine != nullptr) skid->SetThreadManager(engine->GetThreadManager());
  skid->BuildSkidMarks(surfaces, participants, m_pSource.get(), nullptr, world, false);
}

void SkidMarkBuildAccess::HandTrackFiles(CAbsRace&, const ResourceManagement::SceneFileTable&) {}

}  // namespace GraphicModule
