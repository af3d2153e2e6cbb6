#include "gamelib/construction/RaceConstruction.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "challenges/PhysicsSimulation.h"
#include "challenges/RacePhysicsAccess.h"
#include "gamelib/AbsRace/Race.h"
#include "gamelib/play/PlayManager.h"
#include "gamelib/graphics/GraphicsManager.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/track/Markers.h"
#include "gamelib/raceelements/RaceController.h"
#include "gamelib/world/GameWorld.h"
#include "gclib/component/ComponentBuild.h"
#include "gclib/component/GraphicComponent.h"
#include "gclib/component/GraphicItem.h"
#include "gclib/modules/PhantomModule.h"
#include "gclib/vehiclebehaviours/VehicleLookBehaviours.h"
#include "cameralib/race/RaceViewManager.h"
#include "gclib/terrain/MultiHeightMapTerrainAdapter.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/SharedBufferMemoryAllocator.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/meta/DescribeClass.h"
#include "genericlib/meta/RecordNumbers.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "gamelib/raceelements/CollidableObjectRecords.h"
#include "collidables/DeformableSkeletonManager.h"
#include "gclib/rideranimation/RiderAnimationParams.h"
#include "gclib/vehiclebehaviours/ControlZones.h"
#include "kiv/core/LogContext.h"
#include "kiv/engine/Engine.h"
#include "kiv/meta/GVariant.h"
#include "kiv/render/Manager.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/ThreadWorldHelper.h"
#include "kiv/render/World.h"
#include "kiv/threads/ThreadManager.h"
#include "physics/data/ResourceManager.h"
#include "physics/data/TyresCatalog.h"
#include "physics/data/VehiclePropertiesCatalog.h"
#include "physics/data/WorldFactory.h"
#include "physics/terrain/MaterialsCatalog.h"
#include "physics/terrain/AdjMap.h"
#include "physics/terrain/HeightMapTerrain.h"
#include "renderlib/Base3dWorld.h"
#include "renderlib/targets/PrivateRenderTargetManager.h"
#include "hud/overprint3d/GuiLayerSet.h"
#include "online/OnlineManagerBase.h"
#include "online/race/CRaceOnline.h"
#include "ai/AIConfig.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "vehicle/damage/DamageComponent.h"
#include "vehicle/dirt/DirtProperties.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"
#include "gclib/track/TrackGfxKivMng.h"
#include "gclib/resources/GraphicComponentResource.h"
#include "gclib/rideranimation/RiderAnimationsBehaviour.h"
#include "gamelibs/resources/GraphicResourceManagerBase.h"
#include "renderlib/WorldRenderSection.h"
#include "vehicle/VehicleCfg.h"
#include "kiv/render/RenderObjects.h"
#include "vehicle/physics/VehicleTuningCatalog.h"

namespace RaceConstruction {

namespace {

IRaceBuildAccess* g_raceBuildAccess = nullptr;

const KIV::LogContext& ConstructionLog() {
  static const KIV::LogContext log("/GAME/RACE/CONSTRUCTION");
  return log;
}

// The vehicle graphic manager of the race's vehicle manager, or null.
CZL_GraphicsManager* GraphicsOf(CAbsRace* race) {
  CZL_BaseVehicleManager* vehicles = race != nullptr ? race->GetVehicleManager() : nullptr;
  return vehicles != nullptr ? vehicles->GetGraphicsManager() : nullptr;
}

// The track scene's extent: the mesh boxes of its objects placed by their world matrices. The sky's
// dome and box follow the camera and stand for no place on the track: they are left out. False when
// no object has a box.
bool ComputeTrackSceneBounds(KIV::CPVSWorld* track, float minimum[3], float maximum[3]) {
  KIV::CManagerBase* objects = track != nullptr ? track->GetManager(KIV::kPackObjects) : nullptr;
  if (objects == nullptr) return false;
  static const KIV::uint64 kCategory = KIV::Hash64("KIV_Category");
  KIV::CAABoundingBox box;
  for (int i = 0; i < objects->GetCount(); ++i) {
    auto* object = dynamic_cast<KIV::CObject3d*>(objects->GetObjectAt(i));
    if (object == nullptr) continue;
    if (const KIV::GVariant* category = object->FindUserProperty(kCategory)) {
      if (category->GetType() == KIV::kVariantString) {
        const std::string name = category->GetString().c_str();
        if (name == "SkyDome" || name == "SkyBox") continue;
      }
    }
    float world[16];
    object->ComputeWorldMatrix(world);
    for (int m = 0; m < object->GetMeshCount(); ++m) {
      const KIV::CMesh* mesh = object->GetMeshAt(m);
      if (mesh == nullptr || mesh->GetBoundingBox().IsEmpty()) continue;
      const float* lo = mesh->GetBoundingBox().GetMin();
      const float* hi = mesh->GetBoundingBox().GetMax();
      for (int corner = 0; corner < 8; ++corner) {
        const float p[3] = {(corner & 1) != 0 ? hi[0] : lo[0], (corner & 2) != 0 ? hi[1] : lo[1],
                            (corner & 4) != 0 ? hi[2] : lo[2]};
        float q[3];
        for (int c = 0; c < 3; ++c) q[c] = p[0] * world[c] + p[1] * world[4 + c] + p[2] * world[8 + c] + world[12 + c];
        if (std::isfinite(q[0]) && std::isfinite(q[1]) && std::isfinite(q[2])) box.AddPoint(q);
      }
    }
  }
  if (box.IsEmpty()) return false;
  std::memcpy(minimum, box.GetMin(), 3 * sizeof(float));
  std::memcpy(maximum, box.GetMax(), 3 * sizeof(float));
  return true;
}

}  // namespace

IRaceBuildAccess* GetRaceBuildAccess() { return g_raceBuildAccess; }
void SetRaceBuildAccess(IRaceBuildAccess* access) { g_raceBuildAccess = access; }

void ResetSharedBufferFillMark() {
  KIV::CSharedBufferMemoryAllocator* allocator = KIV::CSharedBufferMemoryAllocator::GetInstance();
  if (allocator != nullptr && allocator->HasBuffer()) allocator->Rewind();
}

// ---- the race data ------------------------------------------------------------------------------

RaceData::RaceData() { m_iPriority = 100; }

RaceData::~RaceData() {
  // The destroy step frees these; a record deleted another way must not leak them.
  MemDelete(m_pRaceController);
  MemDelete(m_pWorldSelection);
  MemDelete(m_pRaceSettings);
  KIV::SafeRelease(m_pTrackWorld);
  if (RacePhysicsAccess::Instance().GetRaceTerrain() == m_pTerrain) RacePhysicsAccess::Instance().SetRaceTerrain(nullptr);
  MemDelete(m_pTerrain);
}

// The record is polymorphic (its sequence base); its members' offsets are what the reflection reads.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
KIV::Metadata::Class* RaceData::GetMetadata() {
  return DescribeClass<RaceData, 3, kNotCreatable>({"RaceConstructionRaceData"}, [](ClassProperties& p) {
    p.Add<GBool>("m_bIsFinalized", offsetof(RaceData, m_bIsFinalized), sizeof(GBool));
    p.Add<CObjectId>("m_InitialRaceStateForStreaming", offsetof(RaceData, m_InitialRaceStateForStreaming),
                     sizeof(CObjectId));
    p.Add<CAbsRaceSettings*>("m_pRaceSettings", offsetof(RaceData, m_pRaceSettings), sizeof(void*));
  });
}
#pragma GCC diagnostic pop

// ---- the factory --------------------------------------------------------------------------------

RaceFactory::RaceFactory()
    : KIV::GFunctor1C<RaceFactory, WorkSequence::SequenceData*>(this, &RaceFactory::OnRaceBuilt),
      m_DestroyedFunctor(this, &RaceFactory::OnRaceDestroyed) {
  m_BuildSequence.SetCompletionFunctor(this);
  m_DestroySequence.SetCompletionFunctor(&m_DestroyedFunctor);
}

RaceFactory::~RaceFactory() = default;

void RaceFactory::SetupRaceData(const RenderLib::WorldSelection& selection, const CAbsRaceSettings& settings,
                                IRaceResourceManager* resourceManager, const CObjectId& initialRaceState,
                                RaceData* data) {
  if (data == nullptr) return;
  data->m_pResourceManager = resourceManager;
  MemDelete(data->m_pRaceSettings);
  data->m_pRaceSettings = MemNew<CAbsRaceSettings>();
  // Every scalar and the two lists entry by entry; the entries stay the game mode's.
  if (data->m_pRaceSettings != nullptr) data->m_pRaceSettings->CopyFrom(settings);
  MemDelete(data->m_pWorldSelection);
  data->m_pWorldSelection = MemNew<RenderLib::WorldSelection>(selection);
  data->m_InitialRaceStateForStreaming = initialRaceState;
  data->m_bIsFinalized = false;
}

void RaceFactory::StartSequence(WorkSequence::Sequence& sequence, RaceData* data) {
  KIV::CEngine* engine = data->m_pResourceManager != nullptr ? data->m_pResourceManager->GetEngine() : nullptr;
  sequence.AddSyncStep(engine);
  sequence.SetSequenceData(data);
  sequence.Start();
}

void RaceFactory::Build(RaceData* data) {
  if (data == nullptr) return;
  StartSequence(m_BuildSequence, data);
}

void RaceFactory::Destroy(RaceData* data) {
  if (data == nullptr) return;
  if (m_BuildSequence.IsRunning() && m_BuildSequence.GetSequenceData() == data) {
    // The worker may still be using the record: the destroy starts when the build completes.
    ConstructionLog().Info("a race destroy waits for its build to complete");
    m_pPendingDestroy = data;
    return;
  }
  StartSequence(m_DestroySequence, data);
}

void RaceFactory::OnRaceBuilt(WorkSequence::SequenceData* data) {
  auto* race = dynamic_cast<RaceData*>(data);
  if (race == nullptr) return;
  race->m_bIsFinalized = true;
  if (race->m_pRace != nullptr && RaceController::GetInstance() == nullptr) {
    race->m_pRaceController = MemNew<RaceController>();
  }
  if (m_pPendingDestroy == race) {
    m_pPendingDestroy = nullptr;
    StartSequence(m_DestroySequence, race);
  }
}

void RaceFactory::OnRaceDestroyed(WorkSequence::SequenceData* data) { MemDelete(data); }

// ---- main-thread steps --------------------------------------------------------------------------

KIV::int32 TransferStep::Execute(WorkSequence::SequenceData* sequenceData) {
  auto* data = dynamic_cast<RaceData*>(sequenceData);
  if (data == nullptr) return 0;
  CGameWorld* world = data->m_pWorld;
  CAbsRace* race = data->m_pRace;
  CZL_GraphicsManager* graphics = GraphicsOf(race);
  if (world != nullptr && data->m_pTrackWorld != nullptr) {
    // The track's scene, loaded on the worker, joins the world here on the main thread: its objects,
    // materials and textures; it stays the world's visibility world.
    KIV::CPVSWorld* track = data->m_pTrackWorld;
    world->TransferResources(track->GetManager(KIV::kPackObjects), track->GetManager(KIV::kPackObjects2), nullptr,
                             track->GetManager(KIV::kPackMaterials), track->GetManager(KIV::kPackTextures), nullptr,
                             nullptr, nullptr);
    world->SetPVSWorld(track);
  }
  if (graphics != nullptr && world != nullptr) graphics->SetWorld(world);
  TransferHook(data);
  if (race != nullptr && world != nullptr) {
    if (graphics != nullptr) graphics->TransferObjects();
    // The cloth groups of the race's cloth types join the world.
    if (CZL_BaseVehicleManager* vehicles = race->GetVehicleManager()) {
      if (PhysicsSimulation* simulation = vehicles->GetPhysicsSimulation()) simulation->SetUpClothGraphics(*world);
    }
  }
  if (auto* offline = dynamic_cast<CRace*>(race)) offline->MakeCurrent();
  if (world != nullptr) {
    world->SetupRaceScenes();
    // The reflection maps the clouds' shadows over the track's extent.
    float low[3], high[3];
    if (ComputeTrackSceneBounds(data->m_pTrackWorld, low, high)) {
      world->SetRaceReflectionBounds(low, high);
      ConstructionLog().Info("the track scene spans (%.1f, %.1f, %.1f) to (%.1f, %.1f, %.1f)", low[0], low[1], low[2],
                             high[0], high[1], high[2]);
    }
    KIV::CEngine* engine = data->m_pResourceManager != nullptr ? data->m_pResourceManager->GetEngine() : nullptr;
    KIV::CThreadWorldHelper<KIV::SWorldHelper>::Post(world, engine, 1);
  }
  return 0;
}

KIV::int32 DestroyStep::Execute(WorkSequence::SequenceData* sequenceData) {
  auto* data = dynamic_cast<RaceData*>(sequenceData);
  if (data == nullptr) return 0;
  KIV::CEngine* engine = data->m_pResourceManager != nullptr ? data->m_pResourceManager->GetEngine() : nullptr;
  if (data->m_pWorld != nullptr) data->m_pWorld->ResetLoadedState();
  // The controller observes the race and steps it: it goes first.
  MemDelete(data->m_pRaceController);
  data->m_pRaceController = nullptr;
  if (data->m_pRace != nullptr) {
    data->m_pRace->Shutdown();
    data->m_pRace->Destroy();
    data->m_pRace = nullptr;
  }
  if (CGameWorld* world = data->m_pWorld) {
    world->SetBaseValue(0);
    world->DropThreadWorldData();
    KIV::CThreadWorldHelper<KIV::SWorldHelper>::Post(world, engine, 0);
    world->Terminate();
    // The engine may hold the world a little longer than the terrain lives: no adapter over it stays.
    if (auto* adapter = dynamic_cast<GameLib::MultiHeightMapTerrainAdapter*>(world->GetHeightMap())) {
      if (adapter->GetTerrain() == data->m_pTerrain) {
        auto* flat = KIV::NewObject<RenderLib::NullHeightMap>();
        world->SetHeightMap(flat);
        KIV::SafeRelease(flat);
      }
    }
    data->m_pWorld = nullptr;
    world->Release();  // the loading step's reference; the engine keeps its own until it removed the world
  }
  MemDelete(data->m_pWorldSelection);
  data->m_pWorldSelection = nullptr;
  MemDelete(data->m_pRaceSettings);
  data->m_pRaceSettings = nullptr;
  KIV::SafeRelease(data->m_pTrackWorld);
  // The physics side must not keep the terrain that goes now.
  if (RacePhysicsAccess::Instance().GetRaceTerrain() == data->m_pTerrain) RacePhysicsAccess::Instance().SetRaceTerrain(nullptr);
  MemDelete(data->m_pTerrain);
  data->m_pTerrain = nullptr;
  for (const CObjectId& id : data->m_RaceResources) {
    if (data->m_pResourceManager != nullptr) data->m_pResourceManager->ReleaseResource(id);
  }
  data->m_RaceResources.Free();
  ResetSharedBufferFillMark();
  return 0;
}

}  // namespace RaceConstruction

// ---- the game's steps ---------------------------------------------------------------------------

namespace {

const KIV::LogContext& ZeStepsLog() {
  static const KIV::LogContext log("/GAME/RACE/LOADING");
  return log;
}

// The extension of a path with its dot ("" without one).
const char* ZePathExtension(const char* path) {
  const char* dot = nullptr;
  for (const char* c = path; *c != '\0'; ++c) {
    if (*c == '.') dot = c;
    else if (*c == '\\' || *c == '/') dot = nullptr;
  }
  return dot != nullptr ? dot : "";
}

bool ZeEqualsNoCase(const char* a, const char* b) {
  for (; *a != '\0' && *b != '\0'; ++a, ++b) {
    const char x = (*a >= 'A' && *a <= 'Z') ? static_cast<char>(*a - 'A' + 'a') : *a;
    const char y = (*b >= 'A' && *b <= 'Z') ? static_cast<char>(*b - 'A' + 'a') : *b;
    if (x != y) return false;
  }
  return *a == *b;
}

// The base name of a path, without folder and extension.
std::string ZeBaseName(const char* path) {
  const char* start = path;
  for (const char* c = path; *c != '\0'; ++c) {
    if (*c == '\\' || *c == '/') start = c + 1;
  }
  std::string name = start;
  const size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.resize(dot);
  return name;
}

// The track's ground from its "AdjFile"; null, with the reason in `error`, when there is none to
// ride on.
CollisionLib::Terrain* ZeLoadTerrain(const char* path, CGameWorld* world, std::string& error) {
  if (path == nullptr || path[0] == '\0') {
    error = "the track's scene names no ground file (\"AdjFile\")";
    return nullptr;
  }
  const char* extension = ZePathExtension(path);
  if (ZeEqualsNoCase(extension, ".adj")) {
    CZL_AdjMap* map = MemNew<CZL_AdjMap>();
    if (map != nullptr && map->Load(path) != 0) {
      error = std::string("the ground file \"") + path + "\" cannot be read: " + map->GetLoadError();
      MemDelete(map);
      map = nullptr;
    }
    return map;
  }
  if (ZeEqualsNoCase(extension, ".hmt")) {
    auto* terrain = MemNew<CollisionLib::HeighMapTerrain>();
    if (terrain != nullptr && !terrain->LoadFile(path)) {
      error = std::string("the ground file \"") + path + "\" cannot be read or is not a sound height map";
      MemDelete(terrain);
      terrain = nullptr;
    }
    return terrain;
  }
  if (ZeEqualsNoCase(extension, ".mht")) {
    auto* terrain = MemNew<CollisionLib::MultiHeighMapTerrain>();
    if (terrain != nullptr && !terrain->LoadFile(path)) {
      error = std::string("the ground file \"") + path + "\" cannot be read or is not a sound height map";
      MemDelete(terrain);
      terrain = nullptr;
    }
    // The world's height-map passes sample the ground the bikes ride on.
    if (terrain != nullptr && world != nullptr) {
      auto* adapter = KIV::NewObject<GameLib::MultiHeightMapTerrainAdapter>(terrain);
      world->SetHeightMap(adapter);
      KIV::SafeRelease(adapter);
    }
    return terrain;
  }
  error = std::string("the ground file \"") + path + "\" is of no known kind (.adj, .hmt or .mht)";
  return nullptr;
}

// Why the track's scene descriptor cannot be raced on (empty when it can): a file it names that is not
// there (a value cut short or damaged), or no markers file or scene file named at all (a descriptor
// cut before them, or a key damaged): the race would be lined up at the world's origin or ridden
// on a track nobody sees. (The ground and the splines are asked for on their own.)
std::string ZeSceneError(const ResourceManagement::SceneFileTable& files) {
  const std::string scene = std::string("the track's scene \"") + files.GetScenePath() + "\"";
  for (int i = 0; i < files.GetEntryCount(); ++i) {
    const ResourceManagement::SceneFileTable::Entry& entry = files.GetEntryAt(i);
    if (entry.path[0] == '\0') continue;
    const bool there = ZeEqualsNoCase(ZePathExtension(entry.path), ".xml") ? DocumentFileExists(entry.path)
                                                                           : FileExists(entry.path);
    if (!there) return scene + " names for \"" + entry.label + "\" the file \"" + entry.path + "\", which is not there";
  }
  for (const auto& [label, what] : {std::pair{"MarkersFile", "markers file"}, std::pair{"ScnFile0", "scene file"}}) {
    if (files.GetPath(label)[0] == '\0') return scene + " names no " + what + " (\"" + label + "\")";
  }
  return {};
}

// Why the physics data the bikes ride on cannot be had (empty when it can): the collision materials
// everything else names, then the world factory's files (read again here, as a world would), then
// each tyre catalog the collection lists.
std::string PhysicsDataError() {
  const CollisionLib::MaterialsCatalog* materials = CollisionLib::MaterialsCatalog::GetInstance();
  if (materials != nullptr && materials->GetFailedFile()[0] != '\0') {
    return std::string("the collision materials \"") + materials->GetFailedFile() +
           "\" are missing, do not read back as a document or list a material the game cannot hold: the track's "
           "terrains, frictions and tyre grips name them";
  }
  Physics::WorldFactory* factory = Physics::WorldFactory::GetInstance();
  if (factory == nullptr) return {};
  if (factory->LoadData()) {
    const std::string& refused = factory->GetResourceManager()->GetTerrainsRefusal();
    if (!refused.empty()) {
      return std::string("the physics data file \"") + factory->GetFailedFile() + "\" is refused: " + refused +
             ": the bikes would ride on unsound ground";
    }
    return std::string("the physics data file \"") + factory->GetFailedFile() +
           "\" is missing, does not read back as a document or names what the game does not hold: the bikes would "
           "have no physics world to ride in";
  }
  const Physics::TyresCatalogCollection& tyres = factory->GetResourceManager()->GetTyresCatalogCollection();
  for (int i = 0; i < tyres.GetCatalogCount(); ++i) {
    const Physics::TyresCatalog* catalog = tyres.GetCatalog(i);
    if (catalog == nullptr || !catalog->HasReadFailed()) continue;
    if (!catalog->GetRefusal().empty()) {
      return std::string("the tyre catalog \"") + catalog->GetFileName() + "\" is refused: " + catalog->GetRefusal() +
             ": the bikes' tyres would have no sound grip";
    }
    return std::string("the tyre catalog \"") + catalog->GetFileName() +
           "\" is missing or does not read back whole: the bikes' tyres would have no grip";
  }
  return {};
}

}  // namespace

void Ze_LoadingStep::RegisterTrackLabels(ResourceManagement::SceneFileTable& files) {
  static const char* const kLabels[][2] = {
      {"EnvFile", "env"},
      {"WorldSettings", "xml"},
      {"AdjFile", "adj"},
      {"MarkersFile", "xml"},
      {"ExtraData", "xml"},
      {"Checkpoints", "xml"},
      {"BufFile", "buf"},
      {"CamFile", "cam"},
      {"CamSplineSpecializer", "xml"},
      {"CelebrationCamera", "xml"},
      {"GateSelectionCamera", "xml"},
      {"TrackPreviewCamera", "xml"},
      {"StartingGridRecapCamera", "xml"},
      {"ReplaySpecialCamera", "xml"},
      {"ScnFile0", "bin"},
      {"AfxFlowFile", "afl"},
      {"RenderPipeFile", "rpl"},
      {"SHLightProbe", "xml"},
      {"SeqFile", "seq"},
      {"SplineBasedAfx", "sba"},
      {"SHAlongTrack", "tsh"},
      {"PhyFile", "phy"},
      {"ParticlesCfg", "xml"},
      {"CodriverPacenotesList", "xml"},
      {"SfxReverbPreset", "xml"},
      {"PosedSoundScript", "ens"},
      {"PosedSoundScriptOptional", "ens"},
      {"ParticleFile", "pex"},
      {"ParticleListFile", "pex"},
      {"SplineHelpers", "xml"},
  };
  for (const auto& label : kLabels) files.AddLabel(label[0], label[1], 0);
}

bool Ze_LoadingStep::BuildScenePath(char* out, int size, const char* basePath, const char* sceneFile) {
  const int written = std::snprintf(out, static_cast<size_t>(size), "%s%s", basePath != nullptr ? basePath : "",
                                    sceneFile != nullptr ? sceneFile : "");
  if (written < 0 || written >= size) {
    out[0] = '\0';
    return false;
  }
  return true;
}

KIV::int32 Ze_LoadingStep::Execute(WorkSequence::SequenceData* sequenceData) {
  auto* data = dynamic_cast<RaceConstruction::RaceData*>(sequenceData);
  if (data == nullptr) return 0;
  CAbsRaceSettings* settings = data->m_pRaceSettings;
  RaceConstruction::IRaceResourceManager* resources = data->m_pResourceManager;
  KIV::CEngine* engine = resources != nullptr ? resources->GetEngine() : nullptr;
  RaceConstruction::IRaceBuildAccess* build = RaceConstruction::GetRaceBuildAccess();

  // 1-2. The shared buffer and the track files.
  RaceConstruction::ResetSharedBufferFillMark();
  ResourceManagement::SceneFileTable& files = data->m_TrackFiles;
  RegisterTrackLabels(files);
  if (settings != nullptr) {
    if (const CTrackGfxKiv* track = CTrackGfxKivMng::GetInstance()->FindTrack(settings->Track)) {
      char scenePath[kPathSize];
      if (BuildScenePath(scenePath, kPathSize, track->m_BasePath.c_str(), track->FindTextById(settings->Weather))) {
        if (!files.LoadFromScene(scenePath)) ZeStepsLog().Warning("the scene descriptor %s cannot be read", scenePath);
      } else {
        ZeStepsLog().Error("the scene descriptor path of %s is too long: the track loads no files",
                           track->m_Name.c_str());
      }
    }
  }

  // 3. The world.
  KIV::CWorld* created = KIV::CWorldManager::Create(CGameWorld::kClassId);
  data->m_pWorld = dynamic_cast<CGameWorld*>(created);
  if (data->m_pWorld == nullptr && created != nullptr) created->Release();
  if (data->m_pWorld != nullptr) {
    data->m_pWorld->Attach(engine, RenderLib::PrivateRenderTargetManager::GetShared());
    if (engine != nullptr) data->m_pWorld->SetRenderDevice(engine->GetRenderDevice());
  }

  // 4. The terrain. A race without it would have its riders fall through the track: the race flow
  // gives the load up.
  std::string terrainError;
  data->m_pTerrain = ZeLoadTerrain(files.GetPath("AdjFile"), data->m_pWorld, terrainError);
  if (data->m_pTerrain == nullptr && settings != nullptr) {
    if (terrainError.empty()) terrainError = "the track's ground cannot be made";
    ZeStepsLog().Error("%s", terrainError.c_str());
    data->m_LoadError = terrainError;
  }
  if (data->m_LoadError.empty() && settings != nullptr) {
    data->m_LoadError = ZeSceneError(files);
    if (!data->m_LoadError.empty()) ZeStepsLog().Error("%s", data->m_LoadError.c_str());
  }
  // The race's vehicles are made on this terrain (the physics side reads it when the race starts).
  RacePhysicsAccess::Instance().SetRaceTerrain(data->m_pTerrain);

  // 5. The race.
  data->m_pRace = nullptr;
  if (settings != nullptr) {
    CRaceOnline* online = settings->IsOnlineRace() ? MemNew<CRaceOnline>() : nullptr;
    CRace* race = online != nullptr ? online : (settings->IsOnlineRace() ? nullptr : MemNew<CRace>());
    if (race != nullptr) {
      race->SetTrackFiles(&files);
      race->SetTerrain(data->m_pTerrain);
      race->Init(settings, resources != nullptr ? resources->GetEngineContext() : nullptr);
      race->SetWorld(data->m_pWorld);
      data->m_pRace = race;
    }
    // The online race talks through the session of the game's online manager, asked afresh each
    // frame (the session can go while the race runs). Without a session nobody would answer its
    // start: it runs as a local race.
    if (online != nullptr) {
      ONLINE::OnlineManagerBase* manager = ONLINE::OnlineManagerBase::GetCurrent();
      if (manager != nullptr && manager->GetSession() != nullptr && online->CreateNetworkManager(manager)) {
        ZeStepsLog().Info("the online race talks through the online manager's session");
      } else {
        ZeStepsLog().Warning("the online race has no session: every rider is ridden here");
      }
    }
  }
  CRace* race = dynamic_cast<CRace*>(data->m_pRace);

  // 6. The world load.
  if (CGameWorld* world = data->m_pWorld) {
    KIV::CManagerBase* afterEffects = resources != nullptr ? resources->GetAfterEffectsTextures() : nullptr;
    if (data->m_pWorldSelection != nullptr) world->SetWorldSelection(*data->m_pWorldSelection);
    world->SetBaseValue(0);
    const int split = settings != nullptr ? settings->SplitScreenPlayers : 1;
    if (world->Load(files.GetPath("RenderPipeFile"), files.GetPath("EnvFile"), files.GetPath("WorldSettings"), split)) {
      if (afterEffects != nullptr) {
        KIV::TManager<KIV::ITexture>& own = world->GetTextures();
        for (int i = 0; i < afterEffects->GetCount(); ++i) {
          KIV::NamedObject* texture = afterEffects->GetObjectAt(i);
          if (texture != nullptr && !own.ContainsObject(texture)) own.AddObject(texture);
        }
      }
      world->ClearLoaded();
    }
    const char* along = files.GetPath("SHAlongTrack");
    if (along[0] != '\0') world->LoadSHAlongTrack(along);
  }

  // 7. The particles.
  const char* particles = files.GetPath("ParticleListFile");
  if (resources != nullptr && ZeEqualsNoCase(ZePathExtension(particles), ".pex")) {
    std::vector<std::string> names;
    if (resources->ParseParticleList(particles, names)) {
      for (const std::string& name : names) {
        CObjectId id;
        if (resources->AcquireParticleResource(name.c_str(), data->m_pWorld, id)) data->m_RaceResources.PushBack(id);
      }
    }
  }

  // 8-11. The game hooks around the extra data and the checkpoints.
  FirstGameHook(data);
  LoadOverprints(data);
  if (race != nullptr) {
    race->LoadExtraData(files.GetPath("ExtraData"));
    race->LoadCheckpoints(files.GetPath("Checkpoints"));
    // The extra data's load layers the AI parameters: a value there that is not a number would stand
    // the computer's riders on the grid or send them off the track.
    const AIConfig* ai = AIConfig::HasInstance() ? AIConfig::Instance() : nullptr;
    if (data->m_LoadError.empty() && settings != nullptr && ai != nullptr && ai->GetRefusedFile()[0] != '\0') {
      data->m_LoadError = std::string("the AI parameters \"") + ai->GetRefusedFile() + "\" are refused: " +
                          ai->GetRefusal() + ": the computer's riders would not ride as set up";
      ZeStepsLog().Error("%s", data->m_LoadError.c_str());
    }
  }
  SecondGameHook(data);

  // 12. Every vehicle owns its components from here on (all vehicles are set up), then the skid marks.
  if (data->m_pRace != nullptr) {
    if (CZL_BaseVehicleManager* vehicles = data->m_pRace->GetVehicleManager()) {
      for (CZL_BaseVehicle* vehicle : vehicles->GetVehicles()) {
        if (vehicle != nullptr) vehicle->AttachComponents();
      }
      // The bikes read their damage settings at the start; one that is refused would leave them on
      // defaults.
      if (data->m_LoadError.empty() && settings != nullptr) {
        const std::string refusal = DamageComponent::CheckSettingsFile();
        if (!refusal.empty()) {
          data->m_LoadError = "the damage settings are refused: " + refusal +
                              ": the bikes' damage would not be what it is set up to be";
          ZeStepsLog().Error("%s", data->m_LoadError.c_str());
        }
      }
      // The vehicles refused their control zones as they read them (the set-up settings were refused at
      // the start).
      if (data->m_LoadError.empty() && settings != nullptr && !ControlZonesSettings::GetLoadRefusal().empty()) {
        data->m_LoadError = ControlZonesSettings::GetLoadRefusal();
        ZeStepsLog().Error("%s", data->m_LoadError.c_str());
      }
      // A bike without its catalog entry has no wheels: it would stand on the grid for the whole race.
      // (Only once the game has read its catalog: a race of vehicles that need none has no file.)
      const char* catalog = Physics::VehiclePropertiesCatalog::GetInstance().GetFileName();
      for (int i = 0; i < vehicles->GetVehicleCount() && data->m_LoadError.empty() && settings != nullptr && catalog[0] != '\0';
           ++i) {
        const CZL_BaseVehicle* vehicle = vehicles->GetItem(i);
        const CZL_PhysicsComponent* physics = vehicle != nullptr ? vehicle->GetPhysicsComponent() : nullptr;
        if (physics == nullptr || physics->GetCatalogEntry() != nullptr) continue;
        data->m_LoadError = std::string("the vehicle catalog \"") + catalog +
                            "\" is missing, does not read back as a document or lists no bike: vehicle " +
                            std::to_string(i) + " would have no wheels";
        ZeStepsLog().Error("%s", data->m_LoadError.c_str());
      }
      // Without the physics data the bikes have no world to ride in (the field stands on the grid)
      // or no grip on their tyres: as for the catalog, once the game has read its data.
      if (data->m_LoadError.empty() && settings != nullptr && catalog[0] != '\0') {
        data->m_LoadError = PhysicsDataError();
        if (!data->m_LoadError.empty()) ZeStepsLog().Error("%s", data->m_LoadError.c_str());
      }
      // A bike's tuning file that does not read back leaves its bikes on default tunings (mass, engine,
      // suspension): the field would ride machines nobody set up. (The tunings are applied at the
      // start's reset; read here, the reset finds them read.)
      for (CZL_BaseVehicle* vehicle : vehicles->GetVehicles()) {
        CZL_PhysicsComponent* physics = vehicle != nullptr ? vehicle->GetPhysicsComponent() : nullptr;
        if (physics != nullptr && physics->GetCatalogEntry() != nullptr) physics->ReadTuning();
      }
      const char* tuning = VehicleTuningCatalog::GetInstance().GetDamagedFile();
      if (data->m_LoadError.empty() && settings != nullptr && tuning[0] != '\0') {
        data->m_LoadError = std::string("the vehicle tuning \"") + tuning +
                            "\" does not read back as a document or gives values the game refuses: the bikes would "
                            "ride on default tunings";
        ZeStepsLog().Error("%s", data->m_LoadError.c_str());
      }
    }
  }
  if (build != nullptr && data->m_pRace != nullptr && settings != nullptr) {
    build->PrepareSkidMarks(*data->m_pRace, *settings, data->m_pTerrain, data->m_pWorld);
  }

  // 13-15. Markers and splines, cameras and sounds, the vehicle manager's track files.
  if (race != nullptr) {
    const char* markers = files.GetPath("MarkersFile");
    race->LoadTrackData(markers, &files);
    // Without its markers the race has no grid to line the field up on and no line to count laps
    // on: the load gives up naming the file, as without ground or splines.
    if (data->m_LoadError.empty() && settings != nullptr && markers != nullptr && markers[0] != '\0') {
      const std::string named = std::string("the markers file \"") + markers + "\"";
      if (race->GetMarkers() == nullptr) {
        data->m_LoadError = named + " cannot be read: it is missing or does not read back as a document";
      } else {
        for (const char* section : {"StartingGrid", "FinishLines"}) {
          const MarkerSection* found = race->FindMarkerSection(section);
          if (found == nullptr || found->Point.Count() == 0) {
            data->m_LoadError = named + " has no point in a \"" + section + "\" section";
            break;
          }
        }
      }
      if (!data->m_LoadError.empty()) ZeStepsLog().Error("%s", data->m_LoadError.c_str());
    }
    // Without its splines no rider has a line to follow round the track: the race flow gives the
    // load up, as without ground.
    const CZL_PlayManager* play = CZL_PlayManager::OfRace(*race);
    if (data->m_LoadError.empty() && settings != nullptr && play != nullptr && play->GetSplineCount() == 0) {
      const char* package = play->GetSplineName();
      data->m_LoadError = package[0] != '\0' ? std::string("the spline package \"") + package + "\" cannot be read"
                                            : std::string("the track's scene names no spline package (\"BufFile\")");
      ZeStepsLog().Error("%s", data->m_LoadError.c_str());
    }
    race->SetupRaceCameras(&files);
    // A camera file with a number that is not finite was left out as it was read.
    if (const CZL_RaceViewManger* views = race->GetRaceViews();
        data->m_LoadError.empty() && settings != nullptr && views != nullptr && !views->GetLoadRefusal().empty()) {
      data->m_LoadError = views->GetLoadRefusal() + ": the race cameras would not be as set up";
      ZeStepsLog().Error("%s", data->m_LoadError.c_str());
    }
    race->SetupSounds(&files);
    if (CZL_BaseVehicleManager* vehicles = race->GetVehicleManager()) vehicles->LoadReverbZones(files.GetPath("SfxReverbPreset"));
    if (build != nullptr) build->HandTrackFiles(*race, files);
  }
  return 0;
}

void Ze_LoadingStep::SetRaceRequests(const RaceRequests& requests) {
  m_Participants = requests.participants;
  m_TrackResourceId = requests.trackResourceId;
  m_Requests = requests.requests;
  m_bHasRequests = true;
}

bool Ze_LoadingStep::ApplyRaceSet(ResourceManagement::SetManager& sets) {
  if (!m_bHasRequests) return false;
  static const CObjectId kRaceSet("Race");
  bool applied = false;
  if (sets.IsInitialised() && sets.FindSet(kRaceSet) != nullptr) {
    applied = sets.ApplySetData(kRaceSet, m_Requests, true, nullptr);
    if (applied) {
      ZeStepsLog().Info("the race resource set is loaded (%d request(s))", static_cast<int>(m_Requests.size()));
    } else {
      ZeStepsLog().Warning("the race resource set cannot be applied");
    }
  }
  m_Requests.clear();
  m_bHasRequests = false;
  return applied;
}

int Ze_LoadingStep::AddResourcesToWorld(const ResourceManagement::GraphicResourceManagerBase& resources,
                                        const ResourceManagement::SetManager& sets, KIV::CWorld* world) {
  if (world == nullptr) return 0;
  struct Kind {
    const char* type;
    KIV::uint32 kinds;
  };
  static const Kind kKinds[] = {
      {"BikeAndRider", 1}, {"ParticleGraphicComponent", 63}, {"Box", 63},
      {"Track", 13},       {"Mechanic", 63},                 {"CountdownGirl", 63},
      {"Cameraman", 63},   {"Journalist", 63},               {"StartingGridDummies", 63},
  };
  int given = 0;
  for (const Kind& kind : kKinds) {
    std::vector<CObjectId> ids;
    sets.GetResourcesOfType(CObjectId(kind.type), ids);
    for (const CObjectId& id : ids) {
      if (ResourceManagement::Resource* resource = resources.FindCreatedResource(id)) {
        resource->TransferToWorld(world, kind.kinds);
        ++given;
      }
    }
  }
  return given;
}

void Ze_LoadingStep::ApplyTrackLighting(const CTrackGfxKiv* track, CGameWorld& world) {
  if (track != nullptr && track->m_bNight) {
    world.SetGfxSwitch(CGameWorld::kPlanarShadows, true);
    world.SetGfxSwitch(CGameWorld::kShadows, false);
    world.SetGfxSwitch(CGameWorld::kLowResShadows, false);
    world.SetGfxSwitch(CGameWorld::kClouds, false);
    world.SetGfxSwitch(CGameWorld::kDynamicReflection, false);
    world.EnableClipPlanes(true);
    if (RenderLib::CWorldRenderSection* flares = world.FindRenderSection("NightLampFlares")) flares->SetSkip(false);
  } else {
    world.SetGfxSwitch(CGameWorld::kPlanarShadows, false);
  }
  if (track != nullptr && track->m_bDisableDynShadow) {
    world.SetGfxSwitch(CGameWorld::kShadows, false);
    world.SetGfxSwitch(CGameWorld::kLowResShadows, false);
  }
}

namespace {
// The first texture of the resource's entry of that label, or null.
KIV::ITexture* ZeFirstTextureOf(const ResourceManagement::Resource& resource, const char* label) {
  KIV::CResourcePack* pack = resource.FindPackByLabel(CObjectId(label));
  if (pack == nullptr || pack->GetTextures().GetSize() == 0) return nullptr;
  return pack->GetTextures().GetAt(0);
}
}  // namespace

void Ze_LoadingStep::FirstGameHook(RaceConstruction::RaceData* data) {
  if (data == nullptr || data->m_pResourceManager == nullptr) return;
  ZeStepsLog().Info("Load Vehicle And Track");
  ResourceManagement::GraphicResourceManagerBase* resources = data->m_pResourceManager->GetGraphicResources();
  ResourceManagement::SetManager* sets = ResourceManagement::SetManager::GetInstance();
  // The race's set: its track, event sounds and riders and bikes (kept from their preload) are
  // created here, on the step's thread, before they are given to the world.
  ApplyRaceSet(*sets);
  if (resources != nullptr && sets->IsInitialised() && data->m_pWorld != nullptr) {
    const int given = AddResourcesToWorld(*resources, *sets, data->m_pWorld);
    ZeStepsLog().Info("%d race resource(s) given to the world", given);
  }
  // The track's visibility world: the created track resource's, else the scene pack itself.
  KIV::SafeRelease(data->m_pTrackWorld);
  using TrackResource = ResourceManagement::OwnedResourceImpl<KIV::CPVSWorld>;
  auto* track = resources != nullptr ? ResourceManagement::ResourceCast<TrackResource>(
                                           resources->FindCreatedResource(m_TrackResourceId))
                                     : nullptr;
  if (track != nullptr && track->GetObject() != nullptr) {
    data->m_pTrackWorld = track->GetObject();
    data->m_pTrackWorld->AddRef();
    if (CGameWorld* world = data->m_pWorld) {
      // The track's HDR environment map stays the world's (no environment map is rendered live).
      if (KIV::ITexture* hdr = ZeFirstTextureOf(*track, "EnvMapHDRTexture")) world->SetGlobalTexture(hdr);
    }
  } else {
    const char* scene = data->m_TrackFiles.GetPath("ScnFile0");
    if (scene[0] != '\0') {
      data->m_pTrackWorld = data->m_pResourceManager->AcquireTrackWorld(scene);
      if (data->m_pTrackWorld == nullptr) ZeStepsLog().Warning("the track scene %s gives no visibility world", scene);
    }
  }
  if (data->m_pWorld != nullptr && data->m_pRaceSettings != nullptr) {
    ApplyTrackLighting(CTrackGfxKivMng::GetInstance()->FindTrack(data->m_pRaceSettings->Track), *data->m_pWorld);
  }
  ZeStepsLog().Info("End of Load Vehicle And Track");
}

void Ze_LoadingStep::SecondGameHook(RaceConstruction::RaceData* data) { LinkVehicleGraphics(data); }

int Ze_LoadingStep::LinkGhostGraphics(const CAbsRaceSettings& settings,
                                      const ResourceManagement::GraphicResourceManagerBase& resources,
                                      CZL_GraphicsManager* graphics) {
  auto* ghosts = graphics != nullptr ? dynamic_cast<GraphicModule::PhantomModule*>(
                                           graphics->FindByClassId(GraphicModule::PhantomModule::kClassId))
                                     : nullptr;
  if (ghosts == nullptr) return 0;
  int given = 0;
  // The ghosts' participants stand after the race's vehicles; each has its bike and rider like a rider.
  for (int i = settings.NumVehicles > 0 ? settings.NumVehicles : settings.Partecipant.Count();
       i < settings.Partecipant.Count(); ++i) {
    const CVehicleCfg* participant = settings.Partecipant[i];
    if (participant == nullptr) continue;
    const auto entry = m_Participants.find(participant->ParticipantHash.GetKey());
    if (entry == m_Participants.end()) continue;
    auto* pair = ResourceManagement::ResourceCast<ResourceManagement::GraphicComponentResource>(
        resources.FindCreatedResource(entry->second));
    GCLib::GraphicComponentInterface* component = pair != nullptr ? pair->GetObject() : nullptr;
    if (component == nullptr) continue;
    if (ghosts->SetGraphicComponent(participant->ParticipantHash.GetId(), component)) {
      ++given;
    }
  }
  if (given > 0) ZeStepsLog().Info("%d ghost(s) drawn with their bike and rider graphics", given);
  return given;
}

int Ze_LoadingStep::LinkVehicleGraphics(RaceConstruction::RaceData* data) {
  int linked = 0, vehicleCount = 0, seated = 0, reaching = 0;
  CAbsRaceSettings* settings = data != nullptr ? data->m_pRaceSettings : nullptr;
  CZL_BaseVehicleManager* vehicles = data != nullptr && data->m_pRace != nullptr ? data->m_pRace->GetVehicleManager() : nullptr;
  ResourceManagement::GraphicResourceManagerBase* resources =
      data != nullptr && data->m_pResourceManager != nullptr ? data->m_pResourceManager->GetGraphicResources() : nullptr;
  if (settings != nullptr && vehicles != nullptr && resources != nullptr) {
    const auto& list = vehicles->GetVehicles();
    vehicleCount = static_cast<int>(list.Count());
    for (int i = 0; i < vehicleCount; ++i) {
      CZL_BaseVehicle* vehicle = list[i];
      // A vehicle beyond the participant list has no participant of its own to take graphics from.
      if (vehicle == nullptr || i >= settings->Partecipant.Count() || settings->Partecipant[i] == nullptr) continue;
      const auto entry = m_Participants.find(settings->Partecipant[i]->ParticipantHash.GetKey());
      if (entry == m_Participants.end()) continue;
      auto* pair = ResourceManagement::ResourceCast<ResourceManagement::GraphicComponentResource>(
          resources->FindCreatedResource(entry->second));
      if (pair == nullptr || pair->GetObject() == nullptr) continue;
      // The local player's bike and rider are the priority components: always drawn in full.
      pair->GetObject()->SetCustomFlag(vehicle->IsLocalHuman());
      vehicle->SetGraphicComponent(pair->GetObject());
      ++linked;
      GCLib::GraphicComponentInterface* driver = pair->GetObject()->FindChildByRole(KIV::Hash64("Driver"));
      if (GCLib::RiderAnimationsBehaviour::IsSeatedOnBike(driver)) ++seated;
      if (GCLib::RiderAnimationsBehaviour::ReachesBike(driver)) ++reaching;
    }
    ZeStepsLog().Info("%d of %d vehicle(s) linked to their bike and rider graphics", linked, vehicleCount);
    ZeStepsLog().Info("%d of %d rider(s) placed on their bike's rider position", seated, linked);
    ZeStepsLog().Info("%d of %d rider(s) reach their bike's handles and foot rests", reaching, linked);
    LinkGhostGraphics(*settings, *resources, RaceConstruction::GraphicsOf(data->m_pRace));
  }
  m_Participants.clear();
  return linked;
}

void Ze_LoadingStep::LoadOverprints(RaceConstruction::RaceData* data) {
  CRace* race = data != nullptr ? dynamic_cast<CRace*>(data->m_pRace) : nullptr;
  if (race == nullptr) return;
  GuiLayerSet* layers = race->MakeGuiLayers();
  if (layers == nullptr) {
    ZeStepsLog().Error("the race's 3D overprint layers cannot be made");
    return;
  }
  KIV::CEngine* engine = data->m_pResourceManager != nullptr ? data->m_pResourceManager->GetEngine() : nullptr;
  if (!layers->SetUp(engine)) {
    ZeStepsLog().Warning("the race's 3D overprint layers cannot be set up: the race shows no 3D overprint");
    return;
  }
  const int pages = layers->Load(GuiLayerSet::kOverprintsFile);
  if (pages < 0) {
    ZeStepsLog().Warning("\"%s\" gives the race no 3D overprint pages", GuiLayerSet::kOverprintsFile);
  } else {
    ZeStepsLog().Info("%d 3D overprint pages on %d layers", pages, layers->GetLayerCount());
  }
  layers->SetRace(race);
  GuiLayerSet::SetRaceLayers(layers);
}

namespace {
// The vehicle manager's physics simulation binds its collidable-object managers to the world.
void SetupRaceCollidables(CAbsRace& race, CGameWorld& world) {
  CZL_BaseVehicleManager* vehicles = race.GetVehicleManager();
  if (PhysicsSimulation* simulation = vehicles != nullptr ? vehicles->GetPhysicsSimulation() : nullptr) {
    simulation->SetupCollidables(world, 0);
  }
}
}  // namespace

KIV::int32 Ze_SetupStep::Execute(WorkSequence::SequenceData* sequenceData) {
  auto* data = dynamic_cast<RaceConstruction::RaceData*>(sequenceData);
  if (data == nullptr) return 0;
  CGameWorld* world = data->m_pWorld;
  CAbsRace* race = data->m_pRace;
  if (world != nullptr) world->SetupPhysicsObjects(data->m_TrackFiles.GetPath("PhyFile"));
  FirstGameHook(data);
  CZL_GraphicsManager* graphics = RaceConstruction::GraphicsOf(race);
  if (graphics != nullptr) graphics->SetupWheelItems();
  if (race != nullptr) {
    race->Start(ZeBaseName(data->m_TrackFiles.GetScenePath()).c_str(), true);
    if (world != nullptr) SetupRaceCollidables(*race, *world);
    if (graphics != nullptr) graphics->HookBehaviours();
    race->ResetStateMachine();
    // The online race starts its network manager once its state machine stands.
    if (auto* online = dynamic_cast<CRaceOnline*>(race)) online->SetUp();
    if (auto* offline = dynamic_cast<CRace*>(race)) {
      offline->InitDirt();
      offline->CreateChallengeGhost();
      // Rejected dirt values stay stored (a file that cannot be read leaves none): the wheels' dirt,
      // part of what a replay records, would be computed from them.
      CZL_BaseVehicleManager* vehicles = race->GetVehicleManager();
      const DirtPropertiesStore* dirt = vehicles != nullptr ? vehicles->GetDirtStore() : nullptr;
      if (data->m_LoadError.empty() && data->m_pRaceSettings != nullptr && dirt != nullptr &&
          !dirt->GetRejection().empty()) {
        data->m_LoadError = "the dirt properties \"Data\\DirtProperties.xml\" are refused: " + dirt->GetRejection();
        ZeStepsLog().Error("%s", data->m_LoadError.c_str());
      }
    }
    // The track objects', the fences' and the rider animation's settings, refused by their readers as
    // the race started and bound its objects (a NaN damping, size, dent or decoupling limit).
    if (data->m_LoadError.empty() && data->m_pRaceSettings != nullptr) {
      for (const std::string* refusal : {&CollidableObjectsFileRefusal(), &DeformableObjectsSettingsRefusal(),
                                         &GCLib::rideranim::AnimationParams::Get().GetLoadRefusal()}) {
        if (refusal->empty()) continue;
        data->m_LoadError = *refusal;
        ZeStepsLog().Error("%s", data->m_LoadError.c_str());
        break;
      }
    }
  }
  if (world != nullptr) {
    // The look-up textures: the race's own list comes with the race's graphics; the neutral table last.
    std::vector<KIV::uint64> lookUps;
    KIV::TManager<KIV::ITexture>& textures = world->GetTextures();
    const KIV::uint64 neutral = KIV::Hash64("NeutralRGBTable");
    if (textures.FindObject(neutral) != nullptr) lookUps.push_back(neutral);
    world->SetLookUpTextures(lookUps);
  }
  SecondGameHook(data);
  return 0;
}

KIV::int32 Ze_RestorePhysicsPositionStep::Execute(WorkSequence::SequenceData* sequenceData) {
  auto* data = dynamic_cast<RaceConstruction::RaceData*>(sequenceData);
  if (data == nullptr || data->m_pWorld == nullptr) return 0;
  KIV::CEngine* engine = data->m_pResourceManager != nullptr ? data->m_pResourceManager->GetEngine() : nullptr;
  CollidableObjectManager& collidables = data->m_pWorld->GetCollidableObjects();
  collidables.ResetAllTransforms();
  collidables.Update(engine != nullptr ? engine->GetRenderDevice() : KIV::CRenderDevice::GetDefault());
  return 0;
}

void Ze_SetupStep::FirstGameHook(RaceConstruction::RaceData* data) {
  ResourceManagement::GraphicResourceManagerBase* resources =
      data != nullptr && data->m_pResourceManager != nullptr ? data->m_pResourceManager->GetGraphicResources() : nullptr;
  RegisterEffectComponents(data, resources, *ResourceManagement::SetManager::GetInstance());
  CreateTrackComponents(data);
}

int Ze_SetupStep::CreateTrackComponents(RaceConstruction::RaceData* data) {
  CZL_GraphicsManager* graphics = data != nullptr ? RaceConstruction::GraphicsOf(data->m_pRace) : nullptr;
  if (graphics == nullptr || data->m_pRaceSettings == nullptr) return 0;
  const CTrackGfxKiv* track = CTrackGfxKivMng::GetInstance()->FindTrack(data->m_pRaceSettings->Track);
  if (track == nullptr || track->m_Name.Length() == 0) return 0;
  const std::string name = track->m_Name.c_str();
  const std::string folder = "Data/Graphic/Tracks/" + name + "/" + name;
  const struct {
    const char* suffix;
    KIV::CWorld* world;
  } parts[] = {{"", data->m_pTrackWorld}, {"_FX", data->m_pWorld}};
  int built = 0;
  for (const auto& part : parts) {
    if (part.world == nullptr) continue;
    const std::string model = folder + part.suffix + "_GraphicConfig.xml";
    const std::string behaviours = folder + part.suffix + "_BehaviourConfig.xml";
    GCLib::GraphicComponentInterface* component =
        GCLib::CreateComponentFromFiles(model.c_str(), behaviours.c_str(), nullptr, part.world, "");
    if (component == nullptr) {
      ZeStepsLog().Warning("%s gives the track no graphic component", model.c_str());
      continue;
    }
    graphics->AddTrackComponent(component);
    ZeStepsLog().Info("the track's graphic component %s: %d behaviours", model.c_str(), component->GetBehaviourCount());
    ++built;
  }
  return built;
}

int Ze_SetupStep::RegisterEffectComponents(RaceConstruction::RaceData* data,
                                           const ResourceManagement::GraphicResourceManagerBase* resources,
                                           const ResourceManagement::SetManager& sets) {
  CZL_GraphicsManager* graphics = data != nullptr ? RaceConstruction::GraphicsOf(data->m_pRace) : nullptr;
  if (graphics == nullptr) return 0;
  graphics->AddAllVehicles();
  if (resources == nullptr || !sets.IsInitialised()) return 0;
  std::vector<CObjectId> ids;
  sets.GetResourcesOfType(CObjectId("ParticleGraphicComponent"), ids);
  sets.GetResourcesOfType(CObjectId("RainGraphicComponent"), ids);
  int registered = 0;
  for (const CObjectId& id : ids) {
    auto* effect = ResourceManagement::ResourceCast<ResourceManagement::GraphicComponentResource>(
        resources->FindCreatedResource(id));
    if (effect == nullptr || effect->GetObject() == nullptr) continue;
    graphics->RegisterGraphicComponent(effect->GetObject());
    ++registered;
  }
  ZeStepsLog().Info("%d effect component(s) join the race's graphics", registered);
  return registered;
}

void Ze_SetupStep::SecondGameHook(RaceConstruction::RaceData* data) { SetupCameraFading(data); }

int Ze_SetupStep::SetupCameraFading(RaceConstruction::RaceData* data) {
  CAbsRace* race = data != nullptr ? data->m_pRace : nullptr;
  if (race == nullptr) return 0;
  const CZL_RaceViewManger* views = race->GetRaceViews();
  cameralib::CZL_CameraMng* cameras = views != nullptr && views->GetManagerCount() > 0 ? views->GetManager(0) : nullptr;
  const CZL_BaseVehicleManager* vehicles = race->GetVehicleManager();
  if (vehicles == nullptr) return 0;
  static const KIV::uint64 kVehicle = KIV::Hash64("Vehicle");
  static const KIV::uint64 kDriver = KIV::Hash64("Driver");
  static const KIV::uint64 kFading = KIV::Hash64("AlphaOnCameraCollision");
  static const KIV::uint64 kRoot = KIV::Hash64("ROOT");
  int count = 0;
  for (CZL_BaseVehicle* vehicle : vehicles->GetVehicles()) {
    GCLib::GraphicComponentInterface* composite = vehicle != nullptr ? vehicle->GetComponentSlot0() : nullptr;
    GCLib::GraphicComponentInterface* bike = composite != nullptr ? composite->FindChildByRole(kVehicle) : nullptr;
    if (bike == nullptr) continue;
    auto* bikeFading = dynamic_cast<GCLib::AlphaOnCameraCollisionBehaviour*>(bike->FindBehaviour(kFading));
    if (bikeFading == nullptr) continue;
    const GCLib::GraphicItem* rootItem = bike->FindGraphicItem(kRoot);
    KIV::CObject3d* root = rootItem != nullptr ? rootItem->FindObject3dById(kRoot) : nullptr;
    bikeFading->SetCameraManager(cameras);
    if (root != nullptr) bikeFading->SetRootObject(root);
    bikeFading->ComputeThreshold();
    bool rider = false;
    GCLib::GraphicComponentInterface* driver = composite->FindChildByRole(kDriver);
    auto* riderFading =
        driver != nullptr ? dynamic_cast<GCLib::AlphaOnCameraCollisionBehaviour*>(driver->FindBehaviour(kFading)) : nullptr;
    if (riderFading != nullptr && root != nullptr) {
      riderFading->SetCameraManager(cameras);
      riderFading->SetRootObject(root);
      riderFading->ComputeThreshold();
      rider = true;
    }
    ZeStepsLog().Info("camera fading: bike %d watches \"%s\" (threshold %.2f)%s%s", count,
                      root != nullptr ? root->GetName() : "", bikeFading->GetThreshold(), rider ? ", its rider too" : "",
                      cameras != nullptr ? "" : ", no race camera yet");
    ++count;
  }
  return count;
}

// Start-up object: the race's construction record is known by name before any data is read.
extern const KIV::Metadata::Class* const g_forcedRaceConstructionClasses[];
const KIV::Metadata::Class* const g_forcedRaceConstructionClasses[] = {RaceConstruction::RaceData::GetMetadata()};
