// The physics services of the application object.
#include "app/ZL_App.h"
#include "ai/AIManager.h"
#include "collidables/ClothManager.h"
#include "gamelib/play/HighlightsDetector.h"
#include "gamelib/UpdateScheduler.h"
#include "gamelib/config/NamedFloatTables.h"
#include "gamelib/setup/SettingsPropertiesCatalog.h"
#include "kiv/core/LogContext.h"
#include "kiv/engine/Engine.h"
#include "physics/bullet/BulletWorld.h"
#include "physics/data/CollisionCategoryTable.h"
#include "physics/data/VehiclePropertiesCatalog.h"
#include "physics/data/WorldFactory.h"
#include "physics/terrain/MaterialsCatalog.h"
#include "screens/common/CommonHelpers.h"
#include "vehicle/feedback/ForceFeedbackProperties.h"
#include "vehicle/feedback/RumbleProperties.h"

namespace {

const KIV::LogContext& AppPhysicsLog() {
  static const KIV::LogContext log("/GAME/APP/PHYSICS");
  return log;
}

// Loaded in this order into the one catalogue: group ids must be distinct over all three files.
constexpr const char* kMaterialGroupFiles[] = {
    "Data/MaterialsGroups.xml",
    "Sfx\\Scripts\\SoundMaterialsGroup\\Collision.xml",
    "Sfx\\Scripts\\SoundMaterialsGroup\\Wheels.xml",
};

KIV::CEngine* g_pHighlightClockEngine = nullptr;

// The engine's fixed clock in microseconds: reproducible runs draw the same highlight cameras and
// seed the AI alike.
long long FixedHighlightClock() {
  return g_pHighlightClockEngine != nullptr ? static_cast<long long>(g_pHighlightClockEngine->GetFrameTime() * 1000000.0)
                                            : 0;
}

KIV::int64 FixedAIClock() { return static_cast<KIV::int64>(FixedHighlightClock()); }

}  // namespace

void CZL_App::InitPhysics() {
  // The rigid-body library's pool and the world builder come first. Missing data is reported by the
  // readers; the start goes on without it.
  Physics::InitBulletMemoryPool(0x400000);
  Physics::WorldFactory* factory = Physics::WorldFactory::GetInstance();
  if (factory != nullptr) {
    factory->SetBuilder(new Physics::BulletWorld::Builder);
    factory->SetCollisionAlgorithmPoolSize(1000);
    factory->SetPersistentManifoldPoolSize(1000);
    factory->SetReproducible(GetEngine() != nullptr && GetEngine()->GetClockMode() == KIV::EClockMode::FixedStep);
  }
  if (GetEngine() != nullptr && GetEngine()->GetClockMode() == KIV::EClockMode::FixedStep) {
    g_pHighlightClockEngine = GetEngine();
    SetHighlightSeedClock(&FixedHighlightClock);
  } else {
    g_pHighlightClockEngine = nullptr;  // no engine of an earlier start-up is read again
  }
  LoadMaterials();
  // The world data after the materials that index it; a failed file is read again by the first world.
  if (factory != nullptr) factory->LoadData();
  // The race's updaters and rates; without them the race keeps the default logic step.
  if (!LoadUpdateScheduler("Data/RaceSchedulerConfiguration.xml")) {
    AppPhysicsLog().Error("the race scheduler \"Data/RaceSchedulerConfiguration.xml\" did not load");
  }
  // The behaviour types before the vehicle catalog, whose records name them; both results are
  // ignored: the game runs on with what was read.
  Physics::CollisionBehaviourXmlLoader::LoadFile("Data/Physics/CollisionBehaviourTypes.xml");
  // The cloth types name behaviour types; their loader reports what it cannot use.
  PhysicsAnimators::LoadClothDescriptors("Data/Physics/ClothSettings.xml");
  if (!Physics::VehiclePropertiesCatalog::GetInstance().Load("Data/Physics/VehicleProperties.xml")) {
    AppPhysicsLog().Error("the vehicle catalog \"Data/Physics/VehicleProperties.xml\" did not load");
  }
  // The set-up groups: a group of the box settings wins over one of the same id in the skill settings.
  if (SettingsPropertiesCatalog* setups = SettingsPropertiesCatalog::GetInstance()) {
    for (const char* file : {"Data/Physics/BoxSettings.xml", "Data/Physics/SkillSettings.xml"}) {
      if (!setups->AddSettingsFile(file)) AppPhysicsLog().Error("the set-up settings \"%s\" did not load", file);
    }
  }
  if (ForceFeedbackPropertiesManager* feedback = KIV::TSingleton<ForceFeedbackPropertiesManager>::GetInstance()) {
    if (!feedback->Load("Data/Physics/ForceFeedback.xml")) {
      AppPhysicsLog().Error("the force feedback settings \"Data/Physics/ForceFeedback.xml\" did not load");
    }
  }
  if (!RegisterRumbleSettings("Data/Physics/Rumble.xml")) {
    AppPhysicsLog().Error("the rumble settings \"Data/Physics/Rumble.xml\" did not load");
  }
  if (!LoadNamedFloatTables("Data/rumbleEffect.qdl")) {
    AppPhysicsLog().Error("the rumble tables \"Data/rumbleEffect.qdl\" did not load");
  }
  if (factory != nullptr) factory->RegisterResourceManager();
  // The vehicle manager runs the race vehicles through the race's AI manager, seeded from the engine's
  // fixed clock in reproducible runs (the game's clock follows it only once the save system is up).
  const bool fixedStep = GetEngine() != nullptr && GetEngine()->GetClockMode() == KIV::EClockMode::FixedStep;
  CZL_AIManager::SetSeedClock(fixedStep ? &FixedAIClock : &GetTimeMicroseconds);
}

CollisionLib::MaterialsCatalog* CZL_App::GetMaterialsCatalog() { return CollisionLib::MaterialsCatalog::GetInstance(); }

bool CZL_App::LoadMaterials() {
  CollisionLib::MaterialsCatalog* catalog = GetMaterialsCatalog();
  if (catalog == nullptr) return false;
  bool loaded = catalog->LoadMaterials("Data/Materials.xml");
  if (!loaded) AppPhysicsLog().Error("the collision materials of \"Data/Materials.xml\" did not load");
  for (const char* file : kMaterialGroupFiles) {
    CollisionLib::GroupsLoader groups(*catalog);
    if (!groups.LoadFile(file)) {
      AppPhysicsLog().Error("the material groups of \"%s\" did not load", file);
      loaded = false;
    }
  }
  return loaded;
}
