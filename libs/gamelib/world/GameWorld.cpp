/*
 * Runs the 3D world of a race: it builds the scenes, follows the race clock, places the capsule
 * occluder and clears the render targets. Update works on the game-side state, SyncRenderState
 * copies what the renderer needs, and Render reads those copies. Mobile sound positions travel the
 * other way through a buffer with a game and a render index: Render writes them and a later Update
 * hands them to the sounds. Update and Render return early until OnWorldLoaded has set the loaded
 * state. The render functions registered at start-up call back into the world for its clears.
 */
#include "gamelib/world/GameWorld.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/UpdateScheduler.h"
#include "gamelib/world/ThreadWorldData.h"
#include "genericlib/events/EventRegistry.h"
#include "kiv/core/Hash.h"
#include "kiv/core/LogContext.h"
#include "kiv/engine/Engine.h"
#include "kiv/render/Camera.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/threads/ThreadManager.h"
#include "renderlib/passes/PlanarShadowPass.h"
#include "renderlib/passes/WaterPasses.h"
#include "renderlib/scene/EnvMapScene.h"
#include "renderlib/RenderFunction.h"
#include "renderlib/targets/PrivateRenderTargetManager.h"
#include "renderlib/WorldRenderSection.h"
#include "renderlib/WorldScene.h"
#include "sound/game/ZL_EnvironmentSoundComponent.h"
#include "sound/game/ZL_SoundManager.h"

namespace {

constexpr KIV::uint32 kClearAll = 7;           // target, depth and stencil
constexpr KIV::uint32 kSingleTargetUsage = 8;  // the engine texture flag that asks for one target at a time

namespace SC = RenderLib::SectionClass;

const KIV::LogContext& WorldClockLog() {
  // A function-local static, so the context is constructed on first use, whatever the start-up
  // order of other files.
  static const KIV::LogContext log("/GAME3D/WORLD");
  return log;
}

// The world's clear targets: 0, 1, 2 (depth-stencil) and 6 of the render-target manager.
constexpr int kClearTargetIndex[4] = {0, 1, 2, 6};

// Multiplies a row vector by the matrix, with the translation in elements 12 to 14: an identity
// matrix with m[12] = 5 takes (1, 0, 0) to (6, 0, 0). The output must not be the input array,
// because all of p is read again for each component.
void GameWorldMulPoint(const float m[16], const float p[3], float out[3]) {
  for (int c = 0; c < 3; ++c) out[c] = p[0] * m[c] + p[1] * m[4 + c] + p[2] * m[8 + c] + m[12 + c];
}

// The same product without the translation, for offsets and directions. Here too the output must
// be a separate array.
void GameWorldRotate(const float m[16], const float v[3], float out[3]) {
  for (int c = 0; c < 3; ++c) out[c] = v[0] * m[c] + v[1] * m[4 + c] + v[2] * m[8 + c];
}

// The environment component of the race's sounds, when there is one.
CZL_EnvironmentSoundComponent* RaceEnvironmentSounds() {
  CZL_SoundManager* sound = CZL_SoundManager::FindInstance();
  return sound != nullptr ? sound->GetPooledEnvironment() : nullptr;
}

}  // namespace

// ---- the render functions -----------------------------------------------------------------------

namespace {

// The identifier is a template argument, so the name is hashed at compile time. It must be the
// same string that the registration below uses, or the function's class identifier would differ
// from its registry key.
template <KIV::uint32 kId>
class GameWorldRenderFunction : public RenderLib::IRenderFunction {
 public:
  KIV::uint32 GetClassId() const override { return kId; }
};

class Class_PreStaticRender : public GameWorldRenderFunction<KIV::Hash32("PreStaticRender")> {
 public:
  int Execute(KIV::CRenderDevice*) override { return 1; }
};
class Class_PostStaticRender : public GameWorldRenderFunction<KIV::Hash32("PostStaticRender")> {
 public:
  int Execute(KIV::CRenderDevice*) override { return 1; }
};
class Class_PreWholeRender : public GameWorldRenderFunction<KIV::Hash32("PreWholeRender")> {
 public:
  int Execute(KIV::CRenderDevice* device) override {
    // A world of another type, or none, makes the cast yield null; the function then does no work
    // and still returns 1.
    if (auto* world = dynamic_cast<CGameWorld*>(GetWorld())) world->PreWholeRender(device);
    return 1;
  }
};
class Class_PostWholeRender : public GameWorldRenderFunction<KIV::Hash32("PostWholeRender")> {
 public:
  int Execute(KIV::CRenderDevice*) override { return 1; }
};
class Class_FillAlphaMask : public GameWorldRenderFunction<KIV::Hash32("FillAlphaMask")> {
 public:
  int Execute(KIV::CRenderDevice* device) override {
    if (auto* world = dynamic_cast<CGameWorld*>(GetWorld())) world->FillAlphaMask(device);
    return 1;
  }
};

template <class F>
RenderLib::IRenderFunction* CreateGameWorldRenderFunction() {
  return KIV::NewObject<F>();
}

template <class F>
void RegisterGameWorldRenderFunction(const char* name) {
  RenderLib::RenderFunctionRegistry::Instance().Register(KIV::Hash32(name), &CreateGameWorldRenderFunction<F>);
}

// The constructor does the registering, so the one static object of this type below makes the
// world class and its render functions known during start-up.
struct GameWorldRegistrations {
  GameWorldRegistrations() {
    KIV::CWorldManager::Register(CGameWorld::kClassId, &CGameWorld::Create);
    RegisterGameWorldRenderFunction<Class_PreStaticRender>("PreStaticRender");
    RegisterGameWorldRenderFunction<Class_PostStaticRender>("PostStaticRender");
    RegisterGameWorldRenderFunction<Class_PreWholeRender>("PreWholeRender");
    RegisterGameWorldRenderFunction<Class_PostWholeRender>("PostWholeRender");
    RegisterGameWorldRenderFunction<Class_FillAlphaMask>("FillAlphaMask");
  }
};
const GameWorldRegistrations g_gameWorldRegistrations;

// The first section of the class in the world's list order, found in place; null when there is none.
RenderLib::CWorldRenderSection* FirstSectionOf(const RenderLib::Base3dWorld& world, KIV::uint32 classId) {
  for (int i = 0; i < world.GetSectionCount(); ++i) {
    RenderLib::CWorldRenderSection* section = world.GetSectionAt(i);
    if (section->GetClassId() == classId) return section;
  }
  return nullptr;
}

}  // namespace

// ---- construction -------------------------------------------------------------------------------

KIV::CWorld* CGameWorld::Create() { return KIV::NewObject<CGameWorld>(); }

CGameWorld::CGameWorld() : RenderLib::Base3dWorld("GameWorld") {}

CGameWorld::~CGameWorld() {
  // Comes before the loop over the pending list: it takes the thread data out of that list, which
  // would otherwise destroy the same object a second time.
  DropThreadWorldData();
  for (KIV::ThreadSync* sync : m_PendingSyncs) KIV::ThreadSync::Destroy(sync);
  m_PendingSyncs.clear();
  // Balances the AddRef in SetupRaceScenes; entries that were never taken are null.
  for (KIV::ITexture*& texture : m_apClearTargets) KIV::SafeRelease(texture);
  DestroyMobileSounds();
  m_CamerasSeen.clear();
  m_ParticleSections.clear();
  m_CollidableObjects.Clear();
  KIV::SafeRelease(m_pPVSWorld);
}

bool CGameWorld::TransferResources(KIV::CManagerBase* objects, KIV::CManagerBase* objects2, KIV::CManagerBase* meshes,
                                   KIV::CManagerBase* materials, KIV::CManagerBase* textures,
                                   KIV::CManagerBase* animations, KIV::CManagerBase* animators,
                                   KIV::CManagerBase* skeletons) {
  // The base class takes over the resources first. Its result is returned unchanged, whatever the
  // two collecting steps find in the objects.
  const bool result = RenderLib::Base3dWorld::TransferResources(objects, objects2, meshes, materials, textures,
                                                                animations, animators, skeletons);
  if (objects != nullptr) {
    CollectNoParticleVolumes(objects);
    CreateSkidMaterials(objects);
  }
  return result;
}

void CGameWorld::CreateSkidMaterials(KIV::CManagerBase* objects) {
  if (objects == nullptr) return;
  const KIV::uint64 skid = KIV::Hash64("Skid");
  for (int i = 0; i < objects->GetCount(); ++i) {
    auto* object = dynamic_cast<KIV::CObject3d*>(objects->GetObjectAt(i));
    // Either form marks an object as a skid object: a user property found by hash or a property
    // found by its text name.
    if (object == nullptr || (object->FindUserProperty(skid) == nullptr && object->GetProperty("Skid") == nullptr)) {
      continue;
    }
    for (int m = 0; m < object->GetMeshCount(); ++m) {
      KIV::CMesh* mesh = object->GetMeshAt(m);
      if (mesh == nullptr) continue;
      for (int k = 0; k < mesh->GetMaterialCount(); ++k) {
        KIV::Material* material = mesh->GetMaterialAt(k);
        // Meshes can share a material, so it is added only once; otherwise it would also get
        // several colour entries.
        if (material != nullptr && !m_SkidMaterials.ContainsObject(material)) m_SkidMaterials.Add(material);
      }
    }
  }
  // One colour per skid material at the same index, all bits set to start with. Collecting again
  // resets the colours of earlier materials as well.
  m_SkidColours.assign(static_cast<size_t>(m_SkidMaterials.GetSize()), 0xFFFFFFFFu);
}

void CGameWorld::CollectNoParticleVolumes(KIV::CManagerBase* objects) {
  if (objects == nullptr) return;
  const KIV::uint64 volumeName = KIV::Hash64("NoParticleVolume");
  for (int i = 0; i < objects->GetCount(); ++i) {
    auto* object = dynamic_cast<KIV::CObject3d*>(objects->GetObjectAt(i));
    if (object != nullptr && object->GetNameId() == volumeName) m_NoParticleVolumes.Add(object);
  }
}

// ---- scenes -------------------------------------------------------------------------------------

CThreadWorldData* CGameWorld::EnsureThreadWorldData() {
  // Created once and then reused, which lets SetupRaceScenes call this again without a second set
  // of buffers.
  if (m_pThreadData != nullptr) return m_pThreadData;
  KIV::CThreadManager* manager = m_pEngine != nullptr ? m_pEngine->GetThreadManager() : nullptr;
  KIV::CRenderDevice* device = m_pEngine != nullptr ? m_pEngine->GetRenderDevice() : KIV::CRenderDevice::GetDefault();
  // The thread manager makes the object when the engine has one; otherwise it is allocated
  // directly. Either way it then goes through AddThreadSync, and a failed allocation leaves
  // m_pThreadData null.
  CThreadWorldData* data = manager != nullptr ? manager->CreateSync<CThreadWorldData>(device)
                                              : KIV::NewObject<CThreadWorldData>(device);
  if (data == nullptr) return nullptr;
  m_pThreadData = data;
  AddThreadSync(data);
  return data;
}

void CGameWorld::DropThreadWorldData() {
  if (m_pThreadData == nullptr) return;
  KIV::CThreadManager* manager = m_pThreadData->GetThreadManager();
  // Removed from the pending list before it is destroyed, so that OnWorldLoaded cannot hand a dead
  // object to the thread manager.
  std::erase(m_PendingSyncs, static_cast<KIV::ThreadSync*>(m_pThreadData));
  // Destroyed here when there is no manager or when the manager does not accept the removal.
  if (manager == nullptr || !manager->Remove(m_pThreadData, true)) KIV::ThreadSync::Destroy(m_pThreadData);
  m_pThreadData = nullptr;
  // The render-side copy is cleared too; Render would otherwise use the destroyed object until the
  // next synchronisation.
  m_pThreadDataRender = nullptr;
}

void CGameWorld::AddThreadSync(KIV::ThreadSync* sync) {
  if (sync == nullptr) return;
  KIV::CThreadManager* manager = m_pEngine != nullptr ? m_pEngine->GetThreadManager() : nullptr;
  // Before the world is loaded, or without a manager, the object waits in the pending list.
  // OnWorldLoaded passes the list on, and the destructor destroys whatever is still in it.
  if (m_bLoaded && manager != nullptr) {
    manager->Add(sync);
    return;
  }
  m_PendingSyncs.push_back(sync);
}

bool CGameWorld::SetupRaceScenes() {
  EnsureThreadWorldData();
  // The flag makes this happen once: a second pass would add references that the destructor does
  // not release.
  if (m_pTargets != nullptr && !m_bClearTargetsTaken) {
    for (int i = 0; i < 4; ++i) {
      m_apClearTargets[i] = m_pTargets->GetTexture(kClearTargetIndex[i]);
      // The world holds its own reference, so the textures outlive a change in the render-target
      // manager for as long as the world keeps them.
      if (m_apClearTargets[i] != nullptr) m_apClearTargets[i]->AddRef();
    }
    m_bClearTargetsTaken = true;
  }
  AdaptiveQuality& quality = GetAdaptiveQuality();
  quality.frameTime = 1.0f / 30.0f;
  quality.threshold = 0.8f;
  quality.decay = 0.01f;
  quality.rise = 0.95f;
  quality.frames = 50;

  const std::vector<KIV::CCamera*>* cameras = &GetCameras();
  // The full reflection and the environment map are built for exactly one camera. With another
  // number the reflection shows the sky only and no environment map scene exists, so Update skips
  // its capture step.
  const bool oneCamera = GetNumberOfCameras() == 1;
  CreateScene("Shadowmap", "RaceShadowmap", cameras);
  CreateScene("ShadowMapLowRes", "RaceShadowmapLowRes", cameras);
  // The heightmap scene is created only when the target configuration contains the heightmap
  // group.
  if (m_pTargets != nullptr && m_pTargets->GetConfiguration()->HasTarget(RenderLib::kGroupHeightmap)) {
    CreateScene("Heightmap", "RaceHeightmap", cameras);
  }
  if (m_bReflectionEnabled) {
    if (GetReflectionOption() && oneCamera) CreateScene("Reflection", "RaceReflection", cameras);
    else CreateScene("Reflection_SkyOnly", "RaceReflection", cameras);
  }
  if (oneCamera) CreateScene("EnvMap", "RaceEnvMap", cameras);
  CreateScene("RearviewMirror", "RaceRearviewMirror", cameras);
  CreateScene("WaterDrop", "RaceWaterDrop", cameras);
  CreateScene("Race", "RaceScene", cameras);
  CreateScene("PhotoMode", "PhotoMode", cameras);
  // Walks the sections that exist at this moment, so it has to follow the scene creation; the new
  // sections then agree with the mode already applied.
  SetPhotoModeOnSections(m_bPhotoModeApplied);
  if (HasPVSWorld()) CreateMobileSounds();
  return true;
}

void CGameWorld::SetPhotoModeOnSections(bool value) {
  for (int i = 0; i < GetSectionCount(); ++i) {
    RenderLib::CWorldRenderSection* section = GetSectionAt(i);
    // Sections that are not visibility sections are left as they are.
    if (section->IsVisibilitySection()) section->SetPhotoMode(value);
  }
}

void CGameWorld::DestroyMobileSounds() {
  CZL_EnvironmentSoundComponent* environment = RaceEnvironmentSounds();
  for (MobileSound* sound : m_MobileSounds) {
    auto* copy = static_cast<EnvironmentMovingSound*>(sound->instance);
    // Unregistered before it is deleted, so the environment component keeps no pointer to freed
    // memory. The instance is stored untyped, hence the cast back to the type that
    // CreateMobileSounds allocated.
    if (environment != nullptr) environment->RemoveMobileSound(copy);
    delete copy;
    delete sound;
  }
  m_MobileSounds.clear();
}

void CGameWorld::CreateMobileSounds() {
  // Starts from an empty list, so repeated scene setup does not double the sounds.
  DestroyMobileSounds();
  CZL_EnvironmentSoundComponent* environment = RaceEnvironmentSounds();
  const EnvironmentMovingSoundSet* set = environment != nullptr ? environment->GetMobileSoundSet() : nullptr;
  if (environment == nullptr || environment->GetLibrary() == nullptr || set == nullptr) return;
  KIV::TManager<KIV::CObject3d>& objects = GetObjects(0);
  for (int i = 0; i < objects.GetCount(); ++i) {
    auto* object = dynamic_cast<KIV::CObject3d*>(objects.GetObjectAt(i));
    if (object == nullptr) continue;
    const char* text = object->GetProperty("MobileSound");
    if (text == nullptr) continue;
    const EnvironmentMovingSound* entry = set->Find(CObjectId(text));
    if (entry == nullptr) continue;
    // Each object gets its own copy of the set's entry, because Update writes a position into it:
    // two objects naming the same sound need two positions.
    auto* copy = new EnvironmentMovingSound(*entry);
    environment->AddMobileSound(copy);  // not registered when all ten slots are taken
    copy->SetupSound(environment->GetLibrary());
    copy->m_bEnabled = true;
    auto* sound = new MobileSound;
    sound->object = object;
    sound->instance = copy;
    m_MobileSounds.push_back(sound);
  }
}

void CGameWorld::OnWorldLoaded() {
  // Without a PVS world nothing below happens, and the loaded flag keeps its value.
  if (!HasPVSWorld()) return;
  KIV::CThreadManager* manager = m_pEngine != nullptr ? m_pEngine->GetThreadManager() : nullptr;
  if (manager != nullptr) {
    for (KIV::ThreadSync* sync : m_PendingSyncs) manager->Add(sync);
    // Cleared once the manager has the objects, so the destructor does not destroy them as pending
    // ones. Without a manager they stay in the list and remain this world's to destroy.
    m_PendingSyncs.clear();
  }
  if (m_pTargets != nullptr) {
    for (KIV::CCamera* camera : GetCameras()) {
      camera->SetSetupRecord(m_pTargets->GetCameraSetup());
      camera->MarkFrustumDirty();
    }
  }
  m_pPhotoModeScene = FindScene("PhotoMode");
  // The scene may not have existed when the bounds were given; they are tried again now.
  if (m_bReflectionBoundsPending) SetRaceReflectionBounds(m_afReflectionBounds, m_afReflectionBounds + 3);
  m_bLoaded = true;
  // Forgetting the counts makes the next Update see a difference and pass the cameras to every
  // scene again.
  m_iCameraCountSeen = 0;
  m_iSceneCountSeen = 0;
  m_uiFrameCounter = 0;
  RenderLib::CWorldRenderSection* grass = FindRenderSection("GrassSection");
  // The name alone is not enough: a section of another class under this name is ignored, since
  // SetCapsuleOccluder sends it the bending centre.
  m_pGrassSection = grass != nullptr && grass->GetClassId() == SC::kGrassPVS ? grass : nullptr;
  // Collected only into an empty list, so a second load event does not add the sections twice.
  // OnClear empties it when the sections go.
  if (m_ParticleSections.empty()) {
    CollectSections(SC::kParticle, m_ParticleSections);
    CollectSections(SC::kParticleToTexture, m_ParticleSections);
  }
  m_pWaterSection = FindRenderSection("InteractiveWaterSection");
  // A loaded race is shown: its scenes and passes are switched on at the next synchronisation.
  SetEnabledAll(3);
  EventRegistry::GetInstance()->RaiseEvent("GameWorld/WorldLoaded", nullptr, nullptr);
}

// Update stops at once after this, and Render follows at the next synchronisation. The zeroed
// counters make the next load repeat the camera assignment and the graphics switches.
void CGameWorld::ResetLoadedState() {
  m_bLoaded = false;
  m_iCameraCountSeen = 0;
  m_iSceneCountSeen = 0;
  m_uiFrameCounter = 0;
}

void CGameWorld::SetRaceReflectionBounds(const float minimum[3], const float maximum[3]) {
  if (RenderLib::CWorldScene* scene = FindScene("RaceReflection")) {
    scene->SetBounds(minimum, maximum);
    m_bReflectionBoundsPending = false;
    return;
  }
  // No such scene yet: the two corners are kept as six floats, minimum first, until OnWorldLoaded
  // tries again.
  std::memcpy(m_afReflectionBounds, minimum, 3 * sizeof(float));
  std::memcpy(m_afReflectionBounds + 3, maximum, 3 * sizeof(float));
  m_bReflectionBoundsPending = true;
}

void CGameWorld::SetCapsuleOccluder(const float transform[16], const float* boxMin, const float* boxMax,
                                    float radiusScale, float heightScale, const float offset[3]) {
  std::memcpy(m_afOccluderTransform, transform, sizeof m_afOccluderTransform);
  // Only the pointers are kept, and Update reads through them every frame. The caller's box must
  // stay in place as long as it is set here; SetObservedVehicle meets this with its own copy.
  m_pBoxMin = boxMin;
  m_pBoxMax = boxMax;
  m_fRadiusScale = radiusScale;
  m_fHeightScale = heightScale;
  std::memcpy(m_afOffset, offset, sizeof m_afOffset);
  m_CapsuleOccluder.enabled = true;
  // Elements 12 to 14 are the position, so the grass bends around the followed object.
  if (m_pGrassSection != nullptr) m_pGrassSection->SetBendingCentre(transform + 12);
}

void CGameWorld::SetObservedVehicle(const float matrix[16], const KIV::CAABoundingBox* box, float radiusScale,
                                    float heightScale, const float offset[3]) {
  // Without a box the previous occluder stays in force.
  if (box == nullptr) return;
  // A copy: the observer's list moves its boxes when vehicles come and go.
  m_ObservedBox = *box;
  SetCapsuleOccluder(matrix, m_ObservedBox.GetMin(), m_ObservedBox.GetMax(), radiusScale, heightScale, offset);
  m_bObservedSet = true;
}

void CGameWorld::SetWaterInteractionPoints(const std::vector<KIV::GVector4>& points) {
  // The points are kept even when the water section is absent or of another class; in that case
  // they are not passed on.
  m_WaterPoints = points;
  auto* water = dynamic_cast<RenderLib::WaterInteractionRenderSection*>(m_pWaterSection);
  if (water == nullptr) return;
  for (const KIV::GVector4& point : points) {
    const float position[3] = {point.x, point.y, point.z};
    water->AddWheelPosition(position);
  }
}

void CGameWorld::SetWaterInteractionData(const void* data) {
  if (m_pWaterSection != nullptr) m_pWaterSection->SetWaterData(data);
}

// Gives each target the matrix that reflects across a plane through the source's position plus the
// offset. Mirrors without a source, a target or a usable normal are skipped and the target keeps
// its matrix.
void CGameWorld::UpdateMirrors() {
  for (const Mirror& mirror : m_Mirrors) {
    if (mirror.source == nullptr || mirror.target == nullptr) continue;
    const float* at = mirror.source->GetLocalMatrix() + 12;  // row 3: the position
    const float length = std::sqrt(mirror.normal[0] * mirror.normal[0] + mirror.normal[1] * mirror.normal[1] +
                                   mirror.normal[2] * mirror.normal[2]);
    // The negated test also rejects a NaN length, which would otherwise spread through the whole
    // matrix.
    if (!(length > 0.0f)) continue;
    const float n[3] = {mirror.normal[0] / length, mirror.normal[1] / length, mirror.normal[2] / length};
    float d = 0.0f;
    // The plane is n·x + d = 0. For normal (0, 1, 0) and a point at height 2, d is -2.
    for (int i = 0; i < 3; ++i) d -= n[i] * (at[i] + mirror.offset[i]);
    float m[16];
    for (int r = 0; r < 3; ++r) {
      // The rotation part is I - 2nnᵀ and the translation is -2dn. Continuing the example, y is
      // multiplied by -1 and 4 is added, so height 3 becomes 1, the same distance below the plane
      // at 2.
      for (int c = 0; c < 3; ++c) m[r * 4 + c] = (r == c ? 1.0f : 0.0f) - 2.0f * n[r] * n[c];
      m[r * 4 + 3] = 0.0f;
      m[12 + r] = -2.0f * d * n[r];
    }
    m[15] = 1.0f;
    mirror.target->SetLocalMatrix(m);
  }
}

void CGameWorld::SetFocusPoint(const float point[3]) {
  for (int i = 0; i < 3; ++i) {
    // One component has to move by more than 0.001 to count. The comparison is with the last
    // accepted point, so slow drift adds up and is passed on in the end.
    if (std::fabs(point[i] - m_afFocus[i]) > 0.001f) {
      std::memcpy(m_afFocus, point, sizeof m_afFocus);
      m_bFocusChanged = true;
      return;
    }
  }
}

void CGameWorld::SetViewPoint(const float cameraPosition[3], const float lookAt[3]) {
  if (m_pThreadData == nullptr) return;
  // Written to the game-side slot; the renderer works with the slot at the render index.
  CThreadWorldData::ViewPoint& view = m_pThreadData->GetViewPoint(m_pThreadData->GameIndex());
  std::memcpy(view.cameraPosition, cameraPosition, sizeof view.cameraPosition);
  std::memcpy(view.lookAt, lookAt, sizeof view.lookAt);
  view.set = true;
}

void CGameWorld::OnClear() {
  // These pointers refer to sections and scenes that the world does not own through them, so they
  // must not survive a clear. The next load looks them up again.
  m_pGrassSection = nullptr;
  m_pWaterSection = nullptr;
  m_ParticleSections.clear();
  m_pEnvMapScene = nullptr;
  m_pPhotoModeScene = nullptr;
  m_bLoaded = false;
}

void CGameWorld::ApplyViewportSettings(int viewport) {
  RenderLib::Base3dWorld::ApplyViewportSettings(viewport);
  for (int i = 0; i < GetSceneCount(); ++i) {
    std::vector<int>& markers = GetSceneAt(i)->GetViewportMarkers();
    // Resets this viewport's marker in every scene; a scene with fewer markers is left alone.
    if (viewport >= 0 && viewport < static_cast<int>(markers.size())) markers[static_cast<size_t>(viewport)] = 0;
  }
}

// ---- the frame ----------------------------------------------------------------------------------

void CGameWorld::ApplyGfxSwitches() {
  // Keeps bit 0 of what the section allows, so at most the pass behind that bit stays on. A null
  // section is accepted because the lookups by name can fail.
  const auto limitToBitZero = [](RenderLib::CWorldRenderSection* section) {
    if (section != nullptr) section->SetMask(section->GetAllowedMask() & 1u);
  };
  std::vector<RenderLib::CWorldRenderSection*> found;
  if (!m_abGfxSwitch[kShadows]) {
    CollectSections(SC::kShadow, found);
    for (auto* s : found) limitToBitZero(s);
    // Emptied between uses: CollectSections adds to the vector, and the shadow sections would
    // otherwise be limited again with the next group.
    found.clear();
  }
  if (!m_abGfxSwitch[kLowResShadows]) {
    CollectSections(SC::kShadowLowRes, found);
    for (auto* s : found) limitToBitZero(s);
    found.clear();
  }
  if (!m_abGfxSwitch[kClouds]) SetRenderSectionMask(SC::kCloud, 0);
  if (!m_abGfxSwitch[kSkyGradient]) SetRenderSectionMask(SC::kSkyGradient, 0);
  // The lamps' pass draws only when switched on: its mask and its own switch.
  const bool planar = m_abGfxSwitch[kPlanarShadows];
  // Unlike the switches above, this one sets the mask both ways, 3 for on and 0 for off.
  SetRenderSectionMask(SC::kPlanarShadow, planar ? 3 : 0);
  if (planar) SetPlanarShadow(true);
  for (int i = 0; i < GetSectionCount(); ++i) {
    if (auto* pass = dynamic_cast<RenderLib::PlanarShadowRenderSection*>(GetSectionAt(i))) pass->GetLightingConfig().Enabled = planar;
  }
  if (!m_abGfxSwitch[kDynamicReflection]) {
    limitToBitZero(FindRenderSection("ReflectionOpaqueDynamicSection"));
    limitToBitZero(FindRenderSection("ReflectionAlphaDynamicSection"));
  }
}

// Gathers figures while a replay runs and logs them in one line when it ends. Update passes false
// for a paused replay, so a pause closes the record and resuming opens a new one.
void CGameWorld::WatchReplayClock(bool replaying, float step, bool jump) {
  ReplayWatch& watch = m_ReplayWatch;
  if (!replaying) {
    if (!watch.on) return;
    WorldClockLog().Info(
        "a replay of %d frame(s) played: the world clock ran from %.2f s to %.2f s, on in %d frame(s) (%d jump(s) "
        "taken as no movement); the world's %d playing animator(s) moved on in %d frame(s), and in %d more but for "
        "one started anew",
        watch.frames, static_cast<double>(watch.from), static_cast<double>(watch.to), watch.clockMoved, watch.jumps,
        watch.animators, watch.animatorsMoved, watch.animatorsRestarted);
    // A fresh record clears the counters and the stored play times together, ready for the next
    // replay.
    watch = ReplayWatch();
    return;
  }
  if (!watch.on) {
    watch.on = true;
    // Update has already stored the new time, so this is the clock of the first replayed frame and
    // not of the one before it.
    watch.from = m_fWorldTime;
  }
  ++watch.frames;
  watch.to = m_fWorldTime;
  if (step != 0.0f) ++watch.clockMoved;
  if (jump) ++watch.jumps;
}

void CGameWorld::WatchReplayAnimators() {
  ReplayWatch& watch = m_ReplayWatch;
  std::vector<const KIV::CAnimator*> animators;
  // Animators of this world and of its source world share one list in a fixed order; the stored
  // play times are matched to them by index.
  for (KIV::CWorld* world : {static_cast<KIV::CWorld*>(this), GetSourceWorld()}) {
    if (world == nullptr) continue;
    KIV::TManager<KIV::CAnimator>& list = world->GetAnimators();
    for (int i = 0; i < list.GetSize(); ++i) animators.push_back(list.GetAt(i));
  }
  const size_t count = animators.size();
  // An animator that plays now and played a frame ago has moved on when its time changed. One that
  // stands at the start of its play window was started anew since (a state change stops and plays
  // it from there), and stands there still when it was started anew in both frames.
  int playing = 0;
  bool allMoved = watch.playTimes.size() == count;
  bool restarted = false;
  // After a change in number the old times no longer belong to the same indexes. All become -1 and
  // this frame does not count as moved.
  if (watch.playTimes.size() != count) watch.playTimes.assign(count, -1.0f);
  for (size_t i = 0; i < count; ++i) {
    const KIV::CAnimator* animator = animators[i];
    // -1 stands for an animator that is missing or not playing; it takes no part in the comparison
    // in this frame or the next.
    const float now = animator != nullptr && animator->IsPlaying() ? animator->GetCurrentPlayTime() : -1.0f;
    if (now >= 0.0f) ++playing;
    if (now >= 0.0f && watch.playTimes[i] >= 0.0f && now == watch.playTimes[i]) {
      if (now == animator->GetPlayStartTime()) {
        restarted = true;
      } else {
        allMoved = false;
      }
    }
    watch.playTimes[i] = now;
  }
  watch.animators = std::max(watch.animators, playing);
  // The counter to raise is chosen by the conditional. A frame counts only when at least one
  // animator plays and none stood still in mid-window.
  if (allMoved && playing > 0) ++(restarted ? watch.animatorsRestarted : watch.animatorsMoved);
}

int CGameWorld::Update(float& time, float& frameTime) {
  if (!m_bLoaded) return 1;
  // The animators as the last frame left them (the source world's after its animation task).
  if (m_ReplayWatch.on) {
    // The animation task must have finished before the play times are read, or they could change
    // during the comparison.
    WaitForAnimation();
    WatchReplayAnimators();
  }
  // 1. Mobile sounds from the game-side buffer.
  if (m_pThreadData != nullptr) {
    const KIV::uint32 game = m_pThreadData->GameIndex();
    for (MobileSound* sound : m_MobileSounds) {
      // Render marks a slot valid when it writes it; before that the position holds nothing to
      // pass on.
      if (!sound->valid[game]) continue;
      const float* p = sound->position[game];
      static_cast<EnvironmentMovingSound*>(sound->instance)->m_position = {p[0], p[1], p[2]};
    }
  }
  // 2. Cameras.
  const std::vector<KIV::CCamera*>& cameras = GetCameras();
  // Compares the pointers as well as the counts, so swapping one camera for another is noticed
  // although the number stays the same. A change in the number of scenes counts too, because new
  // scenes have no cameras yet.
  bool same = static_cast<int>(cameras.size()) == m_iCameraCountSeen && GetSceneCount() == m_iSceneCountSeen;
  for (size_t i = 0; same && i < cameras.size(); ++i) same = i < m_CamerasSeen.size() && m_CamerasSeen[i] == cameras[i];
  if (!same) {
    for (int i = 0; i < GetSceneCount(); ++i) GetSceneAt(i)->SetCamera(cameras);
    for (KIV::CCamera* camera : cameras) {
      // A camera that already has a setup record keeps it. The others get the targets' record and
      // must rebuild their frustum.
      if (camera->HasSetupRecord() || m_pTargets == nullptr) continue;
      camera->SetSetupRecord(m_pTargets->GetCameraSetup());
      camera->MarkFrustumDirty();
    }
    m_CamerasSeen = cameras;
    m_iCameraCountSeen = static_cast<KIV::int32>(cameras.size());
    m_iSceneCountSeen = GetSceneCount();
  }
  // 3. The first frames apply the graphics switches.
  if (m_uiFrameCounter < 3) {
    ++m_uiFrameCounter;
    // Looked up again in these frames because the scene may join the world later than the load.
    if (m_pEnvMapScene == nullptr) m_pEnvMapScene = FindScene("RaceEnvMap");
    ApplyGfxSwitches();
  }
  // 4. The environment map captures at the first vehicle view.
  if (m_pThreadData != nullptr && m_pEnvMapScene != nullptr) {
    const CThreadWorldData::VehicleViewRecord& view = m_pThreadData->GetVehicleView(m_pThreadData->GameIndex(), 0);
    // An identity frame with the capture point as its translation in elements 12 to 14.
    float frame[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::memcpy(frame + 12, view.capturePoint, sizeof view.capturePoint);
    m_pEnvMapScene->SetCaptureFrame(frame);
    if (auto* envMap = dynamic_cast<RenderLib::CEnvMapScene*>(m_pEnvMapScene)) {
      envMap->SetEnvMapPosition(KIV::GVector3{view.capturePoint[0], view.capturePoint[1], view.capturePoint[2]});
    }
  }
  // 5. The world clock follows the race clock; a jump above 2 s (restart, rewind) moves it without
  // a time-scale spike.
  if (CAbsRace* race = GetCurrentRace()) {
    float newTime;
    if (race->RaceStarted) {
      newTime = m_fClockOffset + race->RaceTime;
    } else {
      newTime = static_cast<float>(race->ActualFrameCount) * GetLogicPeriod();
      // Before the start the clock runs on logic frames, and the offset follows every change of
      // the world time. If both begin at 0 and the start comes at 2.5 s, the offset is 2.5; race
      // time 0.5 then gives 3.0 and the clock passes the start without a jump.
      m_fClockOffset += newTime - m_fWorldTime;
    }
    float step = newTime - m_fWorldTime;
    // Counts in both directions, and a step of exactly 2 s is still played as movement.
    const bool jump = std::fabs(step) > 2.0f;
    if (jump) {
      WorldClockLog().Info("the world clock jumps from %.2f s to %.2f s (race clock %.2f s): no movement this frame",
                           static_cast<double>(m_fWorldTime), static_cast<double>(newTime), static_cast<double>(race->RaceTime));
      step = 0.0f;
    }
    // The ratio of clock step to frame time: a step of 0.02 s in a frame of 0.04 s gives 0.5. A
    // standing clock or a jump gives 0, and a frame time of 0 avoids the division.
    SetTimeScale(frameTime > 0.0f ? step / frameTime : 0.0f);
    // Stored after a jump as well, so the next frame measures its step from the new time and does
    // not jump again.
    m_fWorldTime = newTime;
    WatchReplayClock(race->Replay && !race->IsPaused(), step, jump);
  } else {
    WatchReplayClock(false, 0.0f, false);
  }
  // 6. The base update.
  const int result = RenderLib::Base3dWorld::Update(time, frameTime);
  // 7. The low-resolution shadow section's per-viewport records.
  if (m_abGfxSwitch[kLowResShadows]) {
    if (RenderLib::CWorldRenderSection* section = FirstSectionOf(*this, SC::kShadowLowRes)) {
      std::vector<RenderLib::CWorldRenderSection::ViewportRecord>& records = section->GetViewportRecords();
      const int viewports = GetSplitScreenCount() > 0 ? GetSplitScreenCount() : 1;
      // Two records per viewport, grown when needed and never shrunk: viewport 1 uses records 2
      // and 3.
      if (records.size() < static_cast<size_t>(2 * viewports)) records.resize(static_cast<size_t>(2 * viewports));
      const SettingsRecord* settings = GetSettingsRecord();
      // Without a settings record these defaults apply, so the section always receives defined
      // values.
      const float a = settings != nullptr ? settings->lowResShadow[0] : 0.2f;
      const float b = settings != nullptr ? settings->lowResShadow[1] : 5.0f;
      const float c = settings != nullptr ? settings->lowResShadow[2] : -0.5f;
      for (int v = 0; v < static_cast<int>(records.size()) / 2; ++v) {
        RenderLib::CWorldRenderSection::ViewportRecord& first = records[static_cast<size_t>(2 * v)];
        const float values[5] = {a, a, b, b, c};
        std::memcpy(first.values, values, sizeof values);
        RenderLib::CWorldRenderSection::ViewportRecord& second = records[static_cast<size_t>(2 * v + 1)];
        second.enabled = true;
        second.value = GetViewportValue(v);
      }
    }
  }
  // 8. The capsule occluder from the followed object's box.
  if (m_pBoxMin != nullptr && m_pBoxMax != nullptr) {
    float centre[3];
    float boxCentre[3];
    // The box is in the object's own space: its centre goes through the full matrix, and the
    // offset is only rotated before it is added.
    for (int i = 0; i < 3; ++i) boxCentre[i] = 0.5f * (m_pBoxMin[i] + m_pBoxMax[i]);
    GameWorldMulPoint(m_afOccluderTransform, boxCentre, centre);
    float offset[3];
    GameWorldRotate(m_afOccluderTransform, m_afOffset, offset);
    for (int i = 0; i < 3; ++i) centre[i] += offset[i];
    if (m_CapsuleOccluder.enabled) {
      const float ex = m_pBoxMax[0] - m_pBoxMin[0];
      const float ey = m_pBoxMax[1] - m_pBoxMin[1];
      const float ez = m_pBoxMax[2] - m_pBoxMin[2];
      // Half the diagonal of the X and Y extents, so the circle encloses the box's cross-section.
      // Extents 3, 4 and 6 with both scales at 1 give radius 2.5 and half height 3.
      m_CapsuleOccluder.radius = 0.5f * std::sqrt(ex * ex + ey * ey) * m_fRadiusScale;
      m_CapsuleOccluder.halfHeight = 0.5f * ez * m_fHeightScale;
      // Row 2 of the matrix, the object's Z axis, which is the direction the half height was
      // measured along.
      std::memcpy(m_CapsuleOccluder.axis, m_afOccluderTransform + 8, sizeof m_CapsuleOccluder.axis);
      std::memcpy(m_CapsuleOccluder.centre, centre, sizeof centre);
    }
  }
  return result;
}

void CGameWorld::SyncRenderState() {
  // Everything copied here is read by Render in place of the game-side fields, so Update can go on
  // changing those without affecting the frame being drawn.
  std::memcpy(m_afEvolvingRender, m_afEvolving, sizeof m_afEvolving);
  m_bLoadedRender = m_bLoaded;
  m_uiFrameCounterRender = m_uiFrameCounter;
  m_pThreadDataRender = m_pThreadData;
  // Passed on once per accepted change; SetFocusPoint raises the flag.
  if (m_bFocusChanged) {
    RenderLib::Base3dWorld::SetFocusPoint(m_afFocus);
    m_bFocusChanged = false;
  }
  if (m_pRenderDevice != nullptr) {
    m_pRenderDevice->SetBenderVolume(m_BenderVolume.enabled, m_BenderVolume.scale, m_BenderVolume.transform);
    m_pRenderDevice->SetCapsuleOccluder(m_CapsuleOccluder.enabled, m_CapsuleOccluder.centre, m_CapsuleOccluder.axis,
                                        m_CapsuleOccluder.radius, m_CapsuleOccluder.halfHeight);
  }
  // A request takes effect here, so all sections change mode at the same synchronisation and not
  // in the middle of a frame.
  if (m_bPhotoModeRequested != m_bPhotoModeApplied) {
    m_bPhotoModeApplied = m_bPhotoModeRequested;
    SetPhotoModeOnSections(m_bPhotoModeApplied);
  }
  RenderLib::Base3dWorld::SyncRenderState();
}

// Returns the volume whose box is closest to the position, or null when the list holds no object.
// A position inside a box has distance 0, and on a tie the first volume in the list stays.
KIV::CObject3d* CGameWorld::FindNearestVolume(const float position[3]) const {
  KIV::CObject3d* best = nullptr;
  float bestDistance = 0.0f;
  for (int i = 0; i < m_NoParticleVolumes.GetCount(); ++i) {
    auto* object = dynamic_cast<KIV::CObject3d*>(m_NoParticleVolumes.GetObjectAt(i));
    if (object == nullptr) continue;
    // The closest point of the oriented box: the position in the box's frame, clamped to its extents.
    const float* m = object->GetLocalMatrix();
    const float* lo = object->GetBoundingBoxMin();
    const float* hi = object->GetBoundingBoxMax();
    float d[3] = {position[0] - m[12], position[1] - m[13], position[2] - m[14]};
    float distanceSq = 0.0f;
    for (int axis = 0; axis < 3; ++axis) {
      const float* row = m + 4 * axis;
      const float length = std::sqrt(row[0] * row[0] + row[1] * row[1] + row[2] * row[2]);
      // An axis scaled to zero has no direction to measure along and would cause a division by
      // zero, so it adds nothing to the distance.
      if (length <= 0.0f) continue;
      // Dividing by the squared length gives box units; multiplying the gap by the length returns
      // to world units. For an axis of length 2, extents -1 to 1 and a position 10 along it, local
      // is 5, clamped is 1, and the gap is 4 * 2 = 8.
      float local = (d[0] * row[0] + d[1] * row[1] + d[2] * row[2]) / (length * length);
      const float clamped = local < lo[axis] ? lo[axis] : (local > hi[axis] ? hi[axis] : local);
      const float gap = (local - clamped) * length;
      distanceSq += gap * gap;
    }
    if (best == nullptr || distanceSq < bestDistance) {
      best = object;
      bestDistance = distanceSq;
    }
  }
  return best;
}

// Fits a capsule around the volume nearest to the first camera and gives it to all particle
// sections. Without a camera the distance is measured from the origin; without volumes the
// sections keep their last capsule.
void CGameWorld::ApplyNoParticleCapsule() {
  if (m_NoParticleVolumes.GetCount() == 0) return;
  KIV::CCamera* camera = GetCurrentCamera(0);
  float position[3] = {0.0f, 0.0f, 0.0f};
  if (camera != nullptr) std::memcpy(position, camera->GetCachedWorldMatrix() + 12, sizeof position);
  KIV::CObject3d* volume = FindNearestVolume(position);
  if (volume == nullptr) return;
  const float* m = volume->GetLocalMatrix();
  const float* lo = volume->GetBoundingBoxMin();
  const float* hi = volume->GetBoundingBoxMax();
  float sizes[3];
  float axes[3][3];
  float localCentre[3];
  for (int a = 0; a < 3; ++a) {
    const float* row = m + 4 * a;
    const float length = std::sqrt(row[0] * row[0] + row[1] * row[1] + row[2] * row[2]);
    // World-space size: the extent times the axis length, so a scaled object gets a capsule of
    // matching size.
    sizes[a] = (hi[a] - lo[a]) * length;
    for (int c = 0; c < 3; ++c) axes[a][c] = length > 0.0f ? row[c] / length : 0.0f;
    localCentre[a] = 0.5f * (lo[a] + hi[a]);
  }
  float centre[3];
  GameWorldMulPoint(m, localCentre, centre);
  int longest = 0;
  for (int a = 1; a < 3; ++a) {
    if (sizes[a] > sizes[longest]) longest = a;
  }
  float other = 0.0f;
  for (int a = 0; a < 3; ++a) {
    if (a != longest && sizes[a] > other) other = sizes[a];
  }
  // The longest side plus the larger of the other two at both ends. Sizes 10, 4 and 2 give 10 + 2
  // * 4 = 18, and the capsule starts 9 before the centre along the longest axis.
  float length = sizes[longest] + 2.0f * other;
  if (length < 0.0f) length = 0.0f;
  RenderLib::CWorldRenderSection::Capsule capsule;
  for (int c = 0; c < 3; ++c) {
    capsule.axis[c] = axes[longest][c];
    capsule.start[c] = centre[c] - axes[longest][c] * length * 0.5f;
  }
  capsule.length = length;
  capsule.radius = other * other;
  for (RenderLib::CWorldRenderSection* section : m_ParticleSections) section->SetClipperCapsule(capsule);
}

void CGameWorld::ClearCurrentTarget(KIV::CRenderDevice* device, KIV::uint32 colour) {
  device->ClearRenderTarget(kClearAll, colour, 1.0f, 0);
}

int CGameWorld::Render(KIV::CRenderDevice* device, void* viewport, float frameTime) {
  // Checks the synchronised copy of the loaded flag, so nothing is drawn before the first
  // synchronisation after a load.
  if (!m_bLoadedRender || device == nullptr) return 1;
  // 1. The evolving-track amounts: second, third, then first.
  const float amounts[3] = {m_afEvolvingRender[1], m_afEvolvingRender[2], m_afEvolvingRender[0]};
  device->SetEvolvingTrackAmounts(amounts);
  // 2. Mobile-sound positions into the render-side buffer.
  if (m_pThreadDataRender != nullptr) {
    const KIV::uint32 render = m_pThreadDataRender->RenderIndex();
    for (MobileSound* sound : m_MobileSounds) {
      // The first three floats of the sphere are its centre in object space; the object's matrix
      // takes it to the world position that Update later gives to the sound.
      const float* s = sound->object->GetLocalBoundingSphere();
      GameWorldMulPoint(sound->object->GetLocalMatrix(), s, sound->position[render]);
      sound->valid[render] = true;
    }
  }
  // 3. The bonnet blit switch, once.
  if (!m_bBonnetApplied) {
    // Set before the lookup, so this is attempted a single time even when the sections are not
    // found.
    m_bBonnetApplied = true;
    RenderLib::CWorldRenderSection* blur = FindRenderSection("MotionBlur");
    if (blur == nullptr || blur->IsSkipped()) {
      if (RenderLib::CWorldRenderSection* blit = FindRenderSection("BlitTextureToViewportForBonnet")) {
        // Clears bit 1 of the blit's active mask and keeps the others: a mask of 3 becomes 1. It
        // happens when the motion blur is absent or skipped.
        blit->SetMask(blit->GetActiveMask() & ~2u);
      }
    }
  }
  // 4. Clear colour and lights.
  const SettingsRecord* settings = GetSettingsRecord();
  device->SetClearColor(settings != nullptr ? settings->clearColor : 0);
  device->SetLightsNum(0);
  // 5. The low-resolution shadow focus volume.
  if (RenderLib::CWorldRenderSection* section = FirstSectionOf(*this, SC::kShadowLowRes)) section->ResetFocusVolume();
  // 6. Particles are clipped in the nearest no-particle volume.
  ApplyNoParticleCapsule();
  // 7. The base render.
  const int result = RenderLib::Base3dWorld::Render(device, viewport, frameTime);
  // 8. The photo mode must enable its scene again for the next frame (the scene joins the world at
  // a synchronisation after the load).
  if (m_pPhotoModeScene == nullptr) m_pPhotoModeScene = FindScene("PhotoMode");
  if (m_pPhotoModeScene != nullptr) m_pPhotoModeScene->SetMask(0);
  // 9. The first three frames show the clear colour only.
  if (m_uiFrameCounterRender < 3) {
    const KIV::uint32 colour = device->GetClearColor();
    ClearCurrentTarget(device, colour);
    if (m_pTargets != nullptr) {
      for (int index : {3, 4, 0, 1}) {
        // Targets that the manager does not have are passed over, so the current configuration
        // need not contain all four.
        if (KIV::ITexture* target = m_pTargets->GetTexture(index)) {
          device->SetRenderTarget(0, target);
          ClearCurrentTarget(device, colour);
        }
      }
    }
    device->ResetRenderTargets(0);
    ClearCurrentTarget(device, colour);
  }
  return result;
}

// ---- the render functions' work -----------------------------------------------------------------

int CGameWorld::PreWholeRender(KIV::CRenderDevice* device) {
  // Clears the world's targets before the frame is drawn: the first two to the device's clear
  // colour, the last one to all bits set.
  if (device == nullptr) return 1;
  const KIV::uint32 colour = device->GetClearColor();
  if (!m_bClearTargetsTaken) {
    // Before the world took its targets there is only the current one.
    ClearCurrentTarget(device, colour);
    return 1;
  }
  KIV::ITexture* const* t = m_apClearTargets;
  const bool stacks = device->KeepsStateStacks();
  // The caller's targets are saved only on a device that keeps state stacks; the matching pop
  // below uses the same flag, so the two stay balanced.
  if (stacks) device->PushRenderTargets();
  // A missing first target, or one whose usage asks for a single target at a time, leads to two
  // separate clears: the first here, the second by the shared call after the branch. Otherwise
  // both targets are bound and that shared call clears them together.
  if (t[0] == nullptr || (t[0]->GetUsage() & kSingleTargetUsage) != 0) {
    device->SetRenderTarget(0, t[0]);
    device->ResetRenderTargets(1);
    if (KIV::CRenderDevice::LogsKept()) device->LogCall(std::string("SetDepthStencil ") + (t[2] != nullptr ? t[2]->GetName() : "-"));
    ClearCurrentTarget(device, colour);
    device->SetRenderTarget(0, t[1]);
  } else {
    device->SetRenderTarget(0, t[0]);
    device->SetRenderTarget(1, t[1]);
    if (KIV::CRenderDevice::LogsKept()) device->LogCall(std::string("SetDepthStencil ") + (t[2] != nullptr ? t[2]->GetName() : "-"));
  }
  ClearCurrentTarget(device, colour);
  if (t[3] != nullptr) {
    device->SetRenderTarget(0, t[3]);
    // The second slot is reset first, so that the white clear is meant for the last target alone.
    device->ResetRenderTargets(1);
    ClearCurrentTarget(device, 0xFFFFFFFFu);
  }
  if (stacks) device->PopRenderTargets();
  return 1;
}

int CGameWorld::FillAlphaMask(KIV::CRenderDevice* device) {
  if (device == nullptr) return 1;
  // Before SetupRaceScenes has taken the targets, whatever is bound at the moment is cleared
  // instead.
  if (!m_bClearTargetsTaken) {
    device->ClearRenderTarget(2, 0xFF000000u, 1.0f, 0);
    return 1;
  }
  KIV::ITexture* const* t = m_apClearTargets;
  const bool stacks = device->KeepsStateStacks();
  if (stacks) device->PushRenderTargets();
  device->SetRenderTarget(0, t[0]);
  device->SetRenderTarget(1, t[1]);
  if (KIV::CRenderDevice::LogsKept()) device->LogCall(std::string("SetDepthStencil ") + (t[2] != nullptr ? t[2]->GetName() : "-"));
  device->ClearRenderTarget(2, 0xFF000000u, 1.0f, 0);
  // The last of the taken targets gets the same clear on its own, after the first two were cleared
  // together.
  device->SetRenderTarget(0, t[3]);
  device->ResetRenderTargets(1);
  device->ClearRenderTarget(2, 0xFF000000u, 1.0f, 0);
  if (stacks) device->PopRenderTargets();
  device->PushRenderStates();
  device->SetRenderState(0, 0, 8);
  device->SetRenderState(3, 62, 0);
  device->PopRenderStates();
  return 1;
}
