/*
 * Holds an ordered list of render passes with one viewport per camera, culls their objects and
 * walks the passes to draw a frame. Setters wrap their change in a command for the world's queue,
 * or apply it at once when there is no queue. ApplyCameras rebuilds the viewports and everything
 * sized by their number, and UpdateSections copies the source cameras into the scene's own render
 * cameras. Render then culls, works out scene parity and resolves, and draws the entries in list
 * order, running a split-screen range once per viewport. Visibility bytes live in the entries,
 * while the viewports keep pointers to them, so a change to either marks the object groups dirty.
 */
#include "renderlib/scene/WorldScene.h"

#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <utility>

#include "gamelibs/resources/ThreadCommandManager.h"
#include "genericlib/MemoryHelpers.h"
#include "kiv/engine/Engine.h"
#include "kiv/render/Camera.h"
#include "kiv/render/PVSVisibility.h"
#include "kiv/render/RenderContexts.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/RenderObjects.h"
#include "renderlib/world/Base3dWorld.h"
#include "renderlib/ParticleToTextureRenderSection.h"
#include "renderlib/afx/ZL_AfxMixer.h"
#include "renderlib/afx/ZL_Bloom.h"
#include "renderlib/afx/ZL_Flare.h"
#include "renderlib/RenderFunction.h"
#include "renderlib/scene/EnvMapScene.h"
#include "renderlib/scene/ReflectionScene.h"
#include "renderlib/WorldRenderSection.h"
#include "renderlib/targets/PrivateRenderTargetManager.h"

namespace RenderLib {

namespace {

// The scene's commands, each holding a reference on the scene.
class SceneCommand : public CThreadCommand {
 public:
  // The reference taken here is dropped only in the destructor, so the scene outlives each command
  // that still waits in a queue.
  explicit SceneCommand(CWorldScene* scene) : m_pScene(scene) { m_pScene->AddRef(); }
  ~SceneCommand() override { m_pScene->Release(); }

 protected:
  CWorldScene* m_pScene;
};

// The standing per-frame work of a scene, added once by Initialize as a persistent command.
// UpdateSections runs before the sections refresh, so they see the cameras, cut flags and mixer
// links of this update.
class WorldSceneMainCmd : public SceneCommand {
 public:
  using SceneCommand::SceneCommand;
  bool Execute() override {
    if (m_pScene->GetCommandQueue() == nullptr) return false;
    m_pScene->UpdateSections();
    for (int i = 0; i < m_pScene->GetSectionCount(); ++i) m_pScene->GetSectionAt(i)->Refresh();
    return false;
  }
  void RunFirstHook() override {
    for (int i = 0; i < m_pScene->GetSectionCount(); ++i) m_pScene->GetSectionAt(i)->OnQueueStep();
  }
  void RunSecondHook() override {
    for (int i = 0; i < m_pScene->GetSectionCount(); ++i) m_pScene->GetSectionAt(i)->UpdateObjectLists();
  }
};

class SetWRSEnabledCmd : public SceneCommand {
 public:
  SetWRSEnabledCmd(CWorldScene* scene, int index, KIV::uint32 mask) : SceneCommand(scene), m_index(index), m_mask(mask) {}
  bool Execute() override {
    m_pScene->ApplyRenderSectionEnabled(m_index, m_mask);
    return true;
  }

 private:
  int m_index;
  KIV::uint32 m_mask;
};

class SetCameraCmd : public SceneCommand {
 public:
  // The command takes its own reference on each camera because the caller may drop its list before
  // the queue gets to it. Null cameras are kept, since the position in the list is the viewport
  // number.
  SetCameraCmd(CWorldScene* scene, const std::vector<KIV::CCamera*>& cameras) : SceneCommand(scene), m_cameras(cameras) {
    for (KIV::CCamera* camera : m_cameras) {
      if (camera != nullptr) camera->AddRef();
    }
  }
  ~SetCameraCmd() override {
    for (KIV::CCamera*& camera : m_cameras) KIV::SafeRelease(camera);
  }
  bool Execute() override {
    // ApplyCameras takes references of its own for the viewports, so the ones held here can be
    // released with the command.
    m_pScene->ApplyCameras(m_cameras);
    return true;
  }

 private:
  std::vector<KIV::CCamera*> m_cameras;
};

// Runs the command on the queue, or at once when there is none.
void Queue(ThreadCommandManager* queue, CThreadCommand* command) {
  if (command == nullptr) return;
  // The queue may be held with the render, which would take the command a frame early.
  KIV::CEngine::FinishHeldRender();
  // Once the queue accepts the command it is no longer touched here. A missing queue or a refused
  // command falls through: the change is made on the calling thread and the command is freed here,
  // so no request is lost.
  if (queue != nullptr && queue->AddCommand(command, ThreadCommandManager::kOneShot)) return;
  command->Execute();
  MemDelete(command);
}

CWorldScene* CreateDefaultScene() { return KIV::NewObject<CDefaultWorldScene>(); }

// Gives the registry a plain function pointer for each scene class, with the result converted to
// the base type.
template <class T>
CWorldScene* CreateSceneKind() {
  return KIV::NewObject<T>();
}

// The after-effect slots by section class (the two water-drop slots share one class).
constexpr KIV::uint32 kAfterEffectClasses[CWorldScene::kAfterEffectSlotCount] = {
    SectionClass::kMotionBlur, SectionClass::kRain,     SectionClass::kFog,        SectionClass::kBloom,
    SectionClass::kDepthOfField, SectionClass::kDepthInverter, SectionClass::kWaterDrop, SectionClass::kWaterDrop,
    SectionClass::kFlare,      SectionClass::kVignetting, SectionClass::kSsao,     SectionClass::kAfxMixer,
    SectionClass::kParticleToTexture, SectionClass::kHeatDistortion};

// Tells whether a pass writes one of the two scene colours, 1 or 2. The parity count, the viewport
// choice and the main texture in Render all rest on this test.
bool WritesScene(KIV::int32 colour) { return colour == 1 || colour == 2; }

// The entry's bytes for the viewport: null only for an entry that skips visibility.
const KIV::uint8* VisibilityOf(const SceneSectionEntry& entry, int viewport) {
  // A single zero byte that gives callers a non-null pointer when there are no bytes for the
  // viewport. Null has its own meaning, a pass that does not use visibility, so the two cases must
  // not be mixed.
  static const KIV::uint8 kNone = 0;
  if (entry.visibilityCheck == kSkipVisibility) return nullptr;
  if (viewport < 0 || static_cast<size_t>(viewport) >= entry.visibility.size()) return &kNone;
  const std::vector<KIV::uint8>& bytes = entry.visibility[static_cast<size_t>(viewport)];
  return bytes.empty() ? &kNone : bytes.data();
}

}  // namespace

CWorldScene::Registry* CWorldScene::GetRegistry() { return &Registry::Instance(); }

void RegisterSceneKinds() {
  CWorldScene::Registry* registry = CWorldScene::GetRegistry();
  // The Contains tests let this function run more than once without registering a class id twice.
  if (!registry->Contains(CDefaultWorldScene::kClassId)) registry->Register(CDefaultWorldScene::kClassId, &CreateDefaultScene);
  if (!registry->Contains(CEnvMapScene::kClassId)) registry->Register(CEnvMapScene::kClassId, &CreateSceneKind<CEnvMapScene>);
  if (!registry->Contains(CReflectionScene::kClassId)) {
    registry->Register(CReflectionScene::kClassId, &CreateSceneKind<CReflectionScene>);
  }
}

CDefaultWorldScene::CDefaultWorldScene() { m_classId = kClassId; }

CWorldScene::CWorldScene() : m_nameId(KIV::Hash64("")) {}

const KIV::uint8* CWorldScene::EntryVisibility(const SceneSectionEntry& entry, int viewport) {
  return VisibilityOf(entry, viewport);
}

CWorldScene::~CWorldScene() {
  KIV::SafeRelease(m_pPre);
  KIV::SafeRelease(m_pPost);
  for (SceneSectionEntry& entry : m_entries) {
    KIV::SafeRelease(entry.pre);
    KIV::SafeRelease(entry.post);
  }
  m_entries.clear();
  // Also releases the objects held by the groups, the visibility queries and both cameras of each
  // viewport.
  ReleaseViewports();
}

void CWorldScene::SetName(const char* name) {
  m_name = name != nullptr ? name : "";
  // The id is hashed from the stored string, so a null name and an empty one give the same id.
  m_nameId = KIV::Hash64(m_name.c_str());
}

void CWorldScene::SetRenderFunctions(IRenderFunction* pre, IRenderFunction* post) {
  // The new functions gain their references before the old ones lose theirs. Passing the function
  // already set therefore cannot bring its count to zero halfway. Null clears the slot.
  if (pre != nullptr) pre->AddRef();
  if (post != nullptr) post->AddRef();
  KIV::SafeRelease(m_pPre);
  KIV::SafeRelease(m_pPost);
  m_pPre = pre;
  m_pPost = post;
}

bool CWorldScene::Initialize(KIV::CRenderDevice*, KIV::CThreadManager* threads, PrivateRenderTargetManager* targets,
                             Base3dWorld* world, const char*) {
  m_pThreads = threads;
  m_pTargets = targets;
  m_pWorld = world;
  // Without a world the queue stays null: later setters then apply their changes directly, and
  // UpdateSections returns early.
  m_pQueue = world != nullptr ? world->GetCommandQueue(1) : nullptr;
  if (m_pQueue != nullptr) {
    auto* main = MemNew<WorldSceneMainCmd>(this);
    // A refused command is deleted here, which also gives back the scene reference it took.
    if (main != nullptr && !m_pQueue->AddCommand(main, ThreadCommandManager::kPersistent)) MemDelete(main);
  }
  return true;
}

void CWorldScene::SetRenderSectionMask(KIV::uint32 bits) {
  for (SceneSectionEntry& entry : m_entries) entry.section->SetMask(bits);
}

// Takes over the entries and leaves the caller's list empty. Each section learns its scene first,
// then gets one zero byte per object and viewport, so nothing counts as visible before the first
// cull. Entries that skip visibility get no bytes.
void CWorldScene::AddEntries(std::vector<SceneSectionEntry>& entries) {
  for (SceneSectionEntry& entry : entries) {
    entry.section->SetScene(this);
    if (entry.visibilityCheck != kSkipVisibility) {
      entry.visibility.assign(m_viewports.size(),
                              std::vector<KIV::uint8>(static_cast<size_t>(entry.section->GetObjects().GetSize()), 0));
    }
    m_entries.push_back(std::move(entry));
  }
  entries.clear();
  // The groups hold pointers into the entries' visibility bytes and know nothing of the new
  // entries, so they have to be rebuilt before the next cull.
  m_bGroupsDirty = true;
}

void CWorldScene::ForgetWrittenAnswers() {
  // 2 matches neither visible nor hidden, so the next CullObjects writes the bytes of each group
  // again even where its answer has not changed.
  for (Viewport& viewport : m_viewports) viewport.groupWritten.assign(viewport.groupWritten.size(), 2);
}

void CWorldScene::SetRenderSectionEnabled(int index, KIV::uint32 mask) {
  Queue(m_pQueue, MemNew<SetWRSEnabledCmd>(this, index, mask));
}

void CWorldScene::ApplyRenderSectionEnabled(int index, KIV::uint32 mask) {
  // The index is looked up when the command runs, not when it was queued; one without an entry is
  // ignored.
  if (SceneSectionEntry* entry = GetSectionEntry(index)) entry->enabledMask = mask;
}

void CWorldScene::SetCamera(const std::vector<KIV::CCamera*>& cameras) {
  // Counted when the request is made, before the command runs. ApplyCamerasLater queues the same
  // command without counting it.
  ++m_cameraUpdates;
  Queue(m_pQueue, MemNew<SetCameraCmd>(this, cameras));
}

void CWorldScene::ApplyCamerasLater(const std::vector<KIV::CCamera*>& cameras) {
  Queue(m_pQueue, MemNew<SetCameraCmd>(this, cameras));
}

// Finds columns and rows whose product is exactly n, starting near a square and widening until the
// division leaves no remainder. For 4, the root of 5 gives 2 columns and 2 rows. For 2 it starts
// at 1 column and stays there, so the views are stacked. For 3 it starts at 2, 2 x 1 is not 3, and
// it ends at 3 columns and 1 row. The loop ends at the latest with n columns and one row.
void CWorldScene::ComputeViewportGrid(int n, int& columns, int& rows) {
  if (n < 1) n = 1;
  columns = static_cast<int>(std::floor(std::sqrt(static_cast<double>(n + 1))) + 0.001);
  if (columns < 1) columns = 1;
  rows = n / columns;
  while (rows * columns != n) {
    ++columns;
    rows = n / columns;
  }
}

void CWorldScene::ClearGroups() {
  for (Viewport& viewport : m_viewports) {
    // Each group object carries a reference taken in RebuildObjectGroups, one per viewport; this
    // is where it is given back.
    for (KIV::CObject3d*& object : viewport.groupObjects) KIV::SafeRelease(object);
    viewport.groupObjects.clear();
    viewport.groupBytes.clear();
    viewport.groupEnds.clear();
    viewport.groupWritten.clear();
  }
  // Empty groups do not describe the entries any more, so the next cull has to rebuild them.
  m_bGroupsDirty = true;
}

void CWorldScene::ReleaseViewports() {
  // The groups and queries hang on the viewports and must go before the viewport list is cleared.
  // The source camera list holds the same pointers as the viewports without references of its own,
  // so it is emptied together with them.
  ClearGroups();
  DestroyVisibility();
  for (Viewport& viewport : m_viewports) {
    KIV::SafeRelease(viewport.source);
    KIV::SafeRelease(viewport.render);
  }
  m_viewports.clear();
  m_sourceCameras.clear();
}

// Replaces all viewports by one per camera. The sections are told of the new count before the
// after-effect slots are built, because the slots ask them for an effect per viewport. An empty
// list leaves the scene without viewports, and Render then draws nothing.
void CWorldScene::ApplyCameras(const std::vector<KIV::CCamera*>& cameras) {
  int n = static_cast<int>(cameras.size());
  // Without split-screen support only the first camera is used; the others get neither a viewport
  // nor a reference.
  if (n > 1 && !m_bSupportSplitScreen) n = 1;
  for (int i = 0; i < n; ++i) {
    // This reference becomes the one held by the viewport's source. It must be taken before
    // ReleaseViewports, as the old viewport may hold the last reference on a camera that is also
    // in the new list.
    if (cameras[static_cast<size_t>(i)] != nullptr) cameras[static_cast<size_t>(i)]->AddRef();
  }
  ReleaseViewports();
  m_viewports.resize(static_cast<size_t>(n));
  int columns = 1, rows = 1;
  ComputeViewportGrid(n, columns, rows);
  for (int k = 0; k < n; ++k) {
    Viewport& viewport = m_viewports[static_cast<size_t>(k)];
    // Viewports fill the grid row by row. With 4 cameras in 2 columns, number 3 lies in row 1,
    // column 1, so x and y are both 0.5 and width and height are 0.5. The rectangle is a fraction
    // of the full view, turned into pixels later by SetViewportRectangle.
    const int row = k / columns;
    const int column = k % columns;
    viewport.x = columns == 1 ? 0.0f : static_cast<float>(column) / static_cast<float>(columns);
    viewport.width = columns == 1 ? 1.0f : 1.0f / static_cast<float>(columns);
    viewport.y = rows == 1 ? 0.0f : static_cast<float>(row) / static_cast<float>(rows);
    viewport.height = rows == 1 ? 1.0f : 1.0f / static_cast<float>(rows);
    viewport.source = cameras[static_cast<size_t>(k)];
    // The scene draws with its own camera and refreshes it from the source in UpdateSections, so
    // the split rectangles and field-of-view changes made while rendering never reach the source.
    viewport.render = KIV::CCameraManager::Create(kCameraClassId, 0);
    if (viewport.render != nullptr && viewport.source != nullptr) viewport.render->Copy(*viewport.source);
    m_sourceCameras.push_back(viewport.source);
  }
  m_viewportMarkers.assign(static_cast<size_t>(n), 0);
  for (SceneSectionEntry& entry : m_entries) {
    entry.section->SetViewportCount(n, m_pWorld);
    if (m_pWorld != nullptr) m_pWorld->RegisterRenderSection(entry.section);
    entry.section->OnViewportsChanged();
  }
  BuildAfterEffectSlots();
}

// Gives each after-effect slot the first section of its class and asks that section for one
// controller per viewport. Filled slots are left alone, so a second section of the same class
// finds no slot and later calls change only the controllers.
void CWorldScene::BuildAfterEffectSlots() {
  const size_t n = m_viewports.size();
  for (AfterEffectSlotData& slot : m_afterEffects) slot.controllers.assign(n, nullptr);
  const KIV::uint64 cockpit = KIV::Hash64("WaterDropsCockpit");
  for (const SceneSectionEntry& entry : m_entries) {
    const KIV::uint32 kind = entry.section->GetClassId();
    for (int slot = 0; slot < kAfterEffectSlotCount; ++slot) {
      if (kAfterEffectClasses[slot] != kind || m_afterEffects[slot].section != nullptr) continue;
      // Both water-drop slots accept the same class, so the section's name decides: the cockpit
      // slot takes only the section with the cockpit name, and the other slot takes only a section
      // without it.
      if (kind == SectionClass::kWaterDrop && (slot == kSlotWaterDropCockpit) != (entry.section->GetNameId() == cockpit)) continue;
      m_afterEffects[slot].section = entry.section;
      break;
    }
  }
  // A slot keeps its section over a viewport change; its controllers follow the new count.
  for (int slot = 0; slot < kAfterEffectSlotCount; ++slot) {
    CWorldRenderSection* section = m_afterEffects[slot].section;
    // These two slots record their section only; their controllers stay null, so
    // GetAfterEffectController returns null for them.
    if (section == nullptr || slot == kSlotVignetting || slot == kSlotParticleToTexture) continue;
    for (size_t v = 0; v < n; ++v) m_afterEffects[slot].controllers[v] = section->GetEffect(static_cast<int>(v));
  }
  CountMixers();
}

// The stored controller only tells whether the section had an effect for this viewport when the
// slots were built. The pointer returned is asked from the section anew, so callers get the
// section's present effect. A bad slot, a bad viewport or an empty slot gives null.
CZL_AbstractAfx* CWorldScene::GetAfterEffectController(int slot, int viewport) const {
  if (slot < 0 || slot >= kAfterEffectSlotCount) return nullptr;
  const AfterEffectSlotData& data = m_afterEffects[slot];
  const bool kept = data.section != nullptr && viewport >= 0 && static_cast<size_t>(viewport) < data.controllers.size() &&
                    data.controllers[static_cast<size_t>(viewport)] != nullptr;
  return kept ? data.section->GetEffect(viewport) : nullptr;
}

void CWorldScene::CountMixers() {
  // Counts every mixer section in the list, while only the mixers of the section in the mixer slot
  // are told the number. The slots must be filled first, which is why BuildAfterEffectSlots calls
  // this last.
  m_mixerCount = 0;
  for (const SceneSectionEntry& entry : m_entries) {
    if (entry.section->GetClassId() == SectionClass::kAfxMixer) ++m_mixerCount;
  }
  for (int v = 0; v < static_cast<int>(m_afterEffects[kSlotMixer].controllers.size()); ++v) {
    if (auto* mixer = dynamic_cast<CZL_AfxMixer*>(GetAfterEffectController(kSlotMixer, v))) mixer->m_iCombiningSections = m_mixerCount;
  }
}

// Hands each viewport's flare and bloom effects to the mixer of the same viewport. It runs on
// every update, so an effect that a section has replaced is picked up. Viewports without a mixer
// are passed over, bloom source included.
void CWorldScene::ConnectMixerInputs() {
  auto* particles = dynamic_cast<ParticleToTextureRenderSection*>(m_afterEffects[kSlotParticleToTexture].section);
  for (int v = 0; v < GetViewportCount(); ++v) {
    auto* mixer = dynamic_cast<CZL_AfxMixer*>(GetAfterEffectController(kSlotMixer, v));
    if (mixer == nullptr) continue;
    if (auto* flare = dynamic_cast<CZL_Flare*>(GetAfterEffectController(kSlotFlare, v))) {
      mixer->SetFlareEffect(flare->GetEffect());
    }
    if (auto* bloom = dynamic_cast<CZL_Bloom*>(GetAfterEffectController(kSlotBloom, v))) {
      // The particle section is null when the scene has none, and bloom is then given a null
      // source.
      bloom->SetUserSource(particles);
      mixer->SetBloomEffect(bloom->GetEffect());
    }
  }
}

int CWorldScene::UpdateSections() {
  if (m_pQueue == nullptr) return 1;
  for (Viewport& viewport : m_viewports) {
    // Overwrites the render camera with the source's present state, so whatever the last frame
    // left in it is gone before the next cull.
    if (viewport.source != nullptr && viewport.render != nullptr) viewport.render->Copy(*viewport.source);
    viewport.pvsUpdated = false;
  }
  ConnectMixerInputs();
  for (int v = 0; v < GetViewportCount(); ++v) {
    Viewport& viewport = m_viewports[static_cast<size_t>(v)];
    // A camera cut is reported to the sections for one update only: the flag is passed on and then
    // cleared, so the next update sends 0.
    for (SceneSectionEntry& entry : m_entries) entry.section->SetViewportFlag(v, viewport.cameraCut ? 1 : 0);
    viewport.cameraCut = false;
  }
  // A one-time request: only sections with precomputed reflections are asked to rebuild, and the
  // flag is cleared so that they are not asked again next frame.
  if (m_bResetReflections) {
    for (SceneSectionEntry& entry : m_entries) {
      if (entry.section->GetReflectionMode() == CWorldRenderSection::kReflectionPrecomputed) entry.section->RequestReflectionRebuild();
    }
    m_bResetReflections = false;
  }
  return 1;
}

// Runs the visibility step of the sections when bit 1 of the scene flags is set. Queries are made
// here on first need, one per viewport, so they come back by themselves after ReleaseVisibility or
// a camera change. A section that fails turns the result to 0 but does not stop the others.
int CWorldScene::UpdateVisibility(float time, float frameTime) {
  if ((m_flags & 1u) == 0) return 1;
  KIV::CWorld* pvsWorld = m_pWorld != nullptr ? m_pWorld->GetSourceWorld() : nullptr;
  if (pvsWorld != nullptr) {
    for (Viewport& viewport : m_viewports) {
      if (viewport.pvs == nullptr) viewport.pvs = MemNew<KIV::CPVSVisibility>(pvsWorld);
    }
  }
  int result = 1;
  for (SceneSectionEntry& entry : m_entries) {
    // Bit 1 of MatchesFlags admits a section to the visibility step; bit 2, tested elsewhere,
    // admits it to rendering.
    if ((entry.section->MatchesFlags(entry) & 1u) == 0) continue;
    if (entry.section->UpdateVisibility(m_sourceCameras, time, frameTime) != 1) result = 0;
  }
  return result;
}

void CWorldScene::DestroyVisibility() {
  for (Viewport& viewport : m_viewports) {
    MemDelete(viewport.pvs);
    // The pointer is cleared because UpdateVisibility creates a new query only where it finds
    // null.
    viewport.pvs = nullptr;
  }
}

void CWorldScene::ReleaseVisibility() {
  DestroyVisibility();
  for (SceneSectionEntry& entry : m_entries) entry.section->ReleaseVisibility();
}

// Points a viewport's visibility query at a camera. With a viewer position, the query takes the
// camera's world frustum but looks from that position; without one it takes everything from the
// camera. It does nothing until UpdateVisibility has made the query.
void CWorldScene::AimViewportQuery(int viewport, KIV::CCamera* camera, const float* viewer, float cameraHeight,
                                   KIV::uint8 threshold) {
  if (viewport < 0 || viewport >= GetViewportCount() || camera == nullptr) return;
  Viewport& v = m_viewports[static_cast<size_t>(viewport)];
  if (v.pvs == nullptr) return;
  // A negative height means the caller has none to give, and the query keeps the one it had.
  if (cameraHeight >= 0.0f) v.pvs->SetCameraHeight(cameraHeight);
  v.pvs->SetVisibilityThreshold(threshold);
  if (viewer != nullptr) {
    // The frustum is read directly below, so it has to be brought up to date first if the camera
    // or its projection has changed since it was built.
    if (camera->IsFrustumDirty() || camera->IsProjMatrixDirty() || !camera->GetWorldFrustum().IsBuilt()) {
      camera->UpdateWorldFrustum();
    }
    v.pvs->Update(camera->GetWorldFrustum(), viewer);
  } else {
    v.pvs->Update(camera);
  }
  v.pvsUpdated = true;
}

// Gathers, for each viewport, all visibility bytes that depend on the same object, so that an
// object drawn by several passes is tested once. Groups may span entries. The object lists must
// hold no null objects, as each one is dereferenced here.
void CWorldScene::RebuildObjectGroups() {
  ClearGroups();
  // Must follow ClearGroups, which sets the flag.
  m_bGroupsDirty = false;
  const size_t n = m_viewports.size();
  // Each viewport's groups in the order their objects are first met, found again by object, with the
  // bytes of each group until they are laid out one group after another.
  std::vector<std::unordered_map<const KIV::CObject3d*, size_t>> found(n);
  std::vector<std::vector<std::vector<KIV::uint8*>>> bytesOf(n);
  for (SceneSectionEntry& entry : m_entries) {
    if (entry.visibilityCheck == kSkipVisibility) continue;
    const CWorldRenderSection::ObjectList& objects = entry.section->GetObjects();
    entry.visibility.resize(n);
    // The bytes get their final size before any pointer to them is stored below; a later resize
    // could move them and leave those pointers dangling.
    for (std::vector<KIV::uint8>& bytes : entry.visibility) bytes.resize(static_cast<size_t>(objects.GetSize()), 0);
    if (entry.visibilityCheck != kRootObject && entry.visibilityCheck != kEachObject) continue;
    // Answers its pass never reads are not asked for: their objects are tested only for the others.
    if (!entry.section->ReadsVisibility()) continue;
    for (int i = 0; i < objects.GetSize(); ++i) {
      KIV::CObject3d* object = objects.GetAt(i);
      if (entry.visibilityCheck == kRootObject) {
        while (object->GetParent() != nullptr) object = object->GetParent();
      }
      for (size_t v = 0; v < n; ++v) {
        std::vector<std::vector<KIV::uint8*>>& groups = bytesOf[v];
        // The index offered is the place a new group would take. An object already known keeps its
        // old index, so added is true only on the first meeting.
        const auto [at, added] = found[v].try_emplace(object, groups.size());
        if (added) {
          // The group keeps the object alive until ClearGroups, even if its section drops it in
          // the meantime.
          object->AddRef();
          groups.emplace_back();
          m_viewports[v].groupObjects.push_back(object);
        }
        groups[at->second].push_back(&entry.visibility[v][static_cast<size_t>(i)]);
      }
    }
  }
  for (size_t v = 0; v < n; ++v) {
    Viewport& viewport = m_viewports[v];
    viewport.groupEnds.reserve(bytesOf[v].size());
    for (const std::vector<KIV::uint8*>& bytes : bytesOf[v]) {
      viewport.groupBytes.insert(viewport.groupBytes.end(), bytes.begin(), bytes.end());
      // Each end is the running total of bytes, so a group starts where the one before it ended.
      // Groups of 3 and 2 bytes give ends 3 and 5, and the second group covers bytes 3 and 4.
      viewport.groupEnds.push_back(viewport.groupBytes.size());
    }
  }
}

void CWorldScene::CullObjects(int viewport) {
  if (viewport < 0 || viewport >= GetViewportCount()) return;
  // A pass given objects since the groups were made holds bytes for fewer objects than it draws.
  if (!m_bGroupsDirty) {
    for (const SceneSectionEntry& entry : m_entries) {
      if (entry.visibilityCheck == kSkipVisibility) continue;
      const size_t objects = static_cast<size_t>(entry.section->GetObjects().GetSize());
      const size_t at = static_cast<size_t>(viewport);
      // Sizes are compared, not the objects themselves. One mismatch is enough, since the rebuild
      // covers all entries and viewports.
      if (at >= entry.visibility.size() || entry.visibility[at].size() != objects) {
        m_bGroupsDirty = true;
        break;
      }
    }
  }
  if (m_bGroupsDirty) RebuildObjectGroups();
  Viewport& v = m_viewports[static_cast<size_t>(viewport)];
  if (v.render == nullptr) return;
  // AreVisible tests against the world frustum, so a changed camera or projection must be worked
  // in first. With several viewports, Render has just set the split rectangles, which makes this
  // matter on each frame.
  if (v.render->IsFrustumDirty() || v.render->IsProjMatrixDirty() || !v.render->GetWorldFrustum().IsBuilt()) {
    v.render->UpdateWorldFrustum();
  }
  const size_t count = v.groupObjects.size();
  assert(v.groupEnds.size() == count);
  v.groupVisible.resize(count);
  KIV::CObject3d::AreVisible(v.groupObjects.data(), count, v.render->GetWorldFrustum(), v.groupVisible.data());
  // From one frame to the next few objects come into view or leave it: only a group whose answer is
  // not the one its bytes hold writes them. New groups hold none yet (2 is no answer).
  if (v.groupWritten.size() != count) v.groupWritten.assign(count, 2);
  // The block and the answers read into locals: the byte stores may alias anything.
  KIV::uint8* const* bytes = v.groupBytes.data();
  const KIV::uint8* answers = v.groupVisible.data();
  KIV::uint8* written = v.groupWritten.data();
  const size_t* ends = v.groupEnds.data();
  // Brings one group's bytes in line with its new answer and remembers that answer. The first
  // group has no end before it and starts at byte 0.
  const auto follow = [&](size_t i) {
    const KIV::uint8 visible = answers[i];
    if (written[i] == visible) return;
    written[i] = visible;
    for (size_t k = i == 0 ? 0 : ends[i - 1]; k < ends[i]; ++k) *bytes[k] = visible;
  };
  // Eight groups at a time while their answers all stand.
  constexpr size_t kRun = sizeof(KIV::uint64);
  size_t i = 0;
  // Compares eight one-byte answers as a single number and goes into the groups only where they
  // differ. With 19 groups, two runs cover 0 to 15 and the last loop takes 16 to 18 one by one.
  // Copying through memcpy avoids any demand on alignment.
  for (; i + kRun <= count; i += kRun) {
    KIV::uint64 now, before;
    std::memcpy(&now, answers + i, kRun);
    std::memcpy(&before, written + i, kRun);
    if (now == before) continue;
    for (size_t g = i; g < i + kRun; ++g) follow(g);
  }
  for (; i < count; ++i) follow(i);
}

// There is one saved state per viewport, and a second save overwrites the first. Saves and
// restores must therefore come in pairs and not be nested.
void CWorldScene::SaveCameraStates() {
  for (Viewport& v : m_viewports) {
    if (v.render == nullptr) continue;
    std::memcpy(v.savedFrustum, v.render->GetFrustumParams(), sizeof v.savedFrustum);
    std::memcpy(v.savedViewport, v.render->GetViewport(), sizeof v.savedViewport);
    v.savedDepth[0] = v.render->GetMinDepth();
    v.savedDepth[1] = v.render->GetMaxDepth();
  }
}

void CWorldScene::RestoreCameraStates() {
  for (Viewport& v : m_viewports) {
    if (v.render == nullptr) continue;
    v.render->SetFrustumParams(v.savedFrustum);
    v.render->SetViewport(v.savedViewport[0], v.savedViewport[1], v.savedViewport[2], v.savedViewport[3], v.savedDepth[0],
                          v.savedDepth[1]);
  }
}

// Narrows a camera to its viewport's share of the reference size. It reads the frustum stored by
// SaveCameraStates, not the camera's present one, so the save must come first and repeated calls
// do not add up. For the second of two stacked views at 1280 x 720, y and height become 360, and
// f[2] and f[3] are divided by 0.5, which doubles them.
void CWorldScene::SetViewportRectangle(int viewport, const int reference[4], KIV::CCamera* camera) {
  if (camera == nullptr || viewport < 0 || viewport >= GetViewportCount()) return;
  const Viewport& v = m_viewports[static_cast<size_t>(viewport)];
  const float w = static_cast<float>(reference[2]);
  const float h = static_cast<float>(reference[3]);
  camera->SetViewport(static_cast<int>(v.x * w), static_cast<int>(v.y * h), static_cast<int>(v.width * w),
                      static_cast<int>(v.height * h), camera->GetMinDepth(), camera->GetMaxDepth());
  float f[6];
  std::memcpy(f, v.savedFrustum, sizeof f);
  f[0] /= v.width;
  f[1] /= v.width;
  f[2] /= v.height;
  f[3] /= v.height;
  camera->SetFrustumParams(f);
}

// Decides after which passes the device must resolve. Suppose A and B both write colour 1 and
// depth 1 without reading them, and C reads colour 1 and writes colour 2. A gets 0 because its run
// goes on in B, B gets 31 because C reads its output, and C gets 31 as the last pass.
void CWorldScene::ComputeAutoResolve() {
  std::vector<ResolveInput>& rendering = m_resolveScratch;
  rendering.clear();
  for (size_t i = 0; i < m_entries.size(); ++i) {
    const SceneSectionEntry& e = m_entries[i];
    if ((e.section->MatchesFlags(e) & 2u) != 0) {
      // The entry's index is part of the record, so passes that change places or are switched on
      // or off also make the comparison with the last frame fail.
      rendering.push_back({static_cast<int>(i), e.outputColour, e.outputDepth, e.inputColour, e.inputDepth});
    }
  }
  // The walk below reads nothing but these: the flags of the last frame stand while they are the same.
  if (m_resolveFlags.size() == m_entries.size() && rendering == m_resolveInputs) {
    for (size_t i = 0; i < m_entries.size(); ++i) m_entries[i].resolveFlags = m_resolveFlags[i];
    return;
  }
  for (SceneSectionEntry& e : m_entries) e.resolveFlags = 0;
  // Runs of passes writing the same colour and depth; the last of a run resolves when a later pass
  // reads what it wrote or nothing later writes it again.
  for (size_t r = 0; r < rendering.size(); ++r) {
    const ResolveInput& e = rendering[r];
    if (e.outputColour == 0 && e.outputDepth == 0) continue;
    bool runGoesOn = false;
    for (size_t n = r + 1; n < rendering.size(); ++n) {
      const ResolveInput& next = rendering[n];
      if (next.outputColour == 0 && next.outputDepth == 0) continue;
      // The next writing pass extends the run only if it has the same outputs and reads neither of
      // them. Reading one needs the finished content, so the run has to end before that pass.
      runGoesOn = next.outputColour == e.outputColour && next.outputDepth == e.outputDepth &&
                  next.inputColour != e.outputColour && (e.outputDepth == 0 || next.inputDepth != e.outputDepth);
      break;
    }
    if (runGoesOn) continue;
    bool read = false, written = false;
    for (size_t n = r + 1; n < rendering.size(); ++n) {
      const ResolveInput& later = rendering[n];
      if ((e.outputColour != 0 && later.inputColour == e.outputColour) ||
          (e.outputDepth != 0 && later.inputDepth == e.outputDepth)) {
        read = true;
      }
      if ((e.outputColour != 0 && later.outputColour == e.outputColour) ||
          (e.outputDepth != 0 && later.outputDepth == e.outputDepth)) {
        written = true;
      }
    }
    // Output that is written again later and never read is not resolved.
    if (read || !written) m_entries[static_cast<size_t>(e.index)].resolveFlags = 31;
  }
  // The last rendering pass is resolved whatever the tests above said.
  if (!rendering.empty()) m_entries[static_cast<size_t>(rendering.back().index)].resolveFlags = 31;
  m_resolveFlags.resize(m_entries.size());
  for (size_t i = 0; i < m_entries.size(); ++i) m_resolveFlags[i] = m_entries[i].resolveFlags;
  // Swapping keeps this frame's inputs for the next comparison and leaves the old buffer as
  // scratch, so both vectors keep their memory.
  m_resolveInputs.swap(rendering);
}

void CWorldScene::LogPass(KIV::CRenderDevice* device, const SceneSectionEntry& entry, int viewport) const {
  // Leaves before any formatting when no log is kept. A line too long for the buffer is cut off by
  // snprintf.
  if (!KIV::CRenderDevice::LogsKept()) return;
  char line[320];
  std::snprintf(line, sizeof line, "Pass %s %s 0x%08X viewport %d out %d/%d in %d/%d/%d resolve %u", m_name.c_str(),
                entry.section->GetName().c_str(), entry.section->GetClassId(), viewport, entry.outputColour,
                entry.outputDepth, entry.inputColour, entry.inputDepth, entry.inputShadowMap, entry.resolveFlags);
  device->LogCall(line);
}

// Draws one frame and returns 0 if any section failed, though the walk goes on to the end.
// Culling, parity and resolves come before the walk because the passes read their results. During
// the walk, j is the current viewport and split counts the run through a split-screen range, with
// 0 meaning outside one.
int CWorldScene::Render(KIV::CRenderDevice* device, float time, float frameTime) {
  if (device == nullptr) return 1;
  // A scene without viewports (no camera yet) draws nothing.
  const int n = GetViewportCount();
  if (n == 0) return 1;
  const auto cameraOf = [this](int v) { return m_viewports[static_cast<size_t>(v)].render; };
  // 1-3. Culling, with the split rectangles when there are several viewports.
  if (n > 1) {
    SaveCameraStates();
    for (int v = 0; v < n; ++v) {
      int reference[4];
      std::memcpy(reference, m_viewports[static_cast<size_t>(v)].savedViewport, sizeof reference);
      SetViewportRectangle(v, reference, cameraOf(v));
    }
  }
  for (int v = 0; v < n; ++v) CullObjects(v);
  // The walk starts outside any split range, so the cameras go back to the full view once culling
  // is done.
  if (n > 1) RestoreCameraStates();
  // 4. The scene-target parity.
  UpdateSceneColorParity();
  // 5. Resolves.
  if (m_bAutoResolve) ComputeAutoResolve();
  // 6-8. Begin.
  if (!m_bSkipBeginScene) {
    device->BeginScene(m_name.c_str());
    if (KIV::CRenderDevice::LogsKept()) device->LogCall("Scene " + m_name);
  }
  // From here on the update of camera j stays open. Whenever j may change, the old camera is ended
  // and the new one begun, and the last one is ended after the walk.
  if (!m_bSkipCameraUpdate && cameraOf(0) != nullptr) cameraOf(0)->BeginCameraUpdate(device);
  if (m_pPre != nullptr) m_pPre->Execute(device);
  // 9. The walk.
  int j = 0, split = 0;
  size_t splitStart = 0;
  const CWorldRenderSection* last = nullptr;
  RenderTargetSet bound;
  bool pushed = false;
  KIV::ITexture* mainTexture = nullptr;
  int result = 1;
  KIV::CRenderDeviceTargetContext context(device);
  for (size_t index = 0; index < m_entries.size(); ++index) {
    SceneSectionEntry* e = &m_entries[index];
    RunViewHooks(j);
    // Split-screen sections mark the start and the end of a range. With 2 viewports and marks at
    // entries 3 and 7, the first mark sets split 1 and j 0. At entry 7 the walk jumps back to 3
    // with split 2 and j 1. On reaching 7 again, split is 2, the range closes and j returns to 0.
    if (n > 1 && e->section->GetClassId() == SectionClass::kSplitScreen) {
      if (!m_bSkipCameraUpdate && cameraOf(j) != nullptr) cameraOf(j)->EndCameraUpdate(device);
      if (split == 0) {
        splitStart = index;
        split = 1;
        j = 0;
      } else if (split < n) {
        index = splitStart;
        // The entry has to be replaced along with the index: the rest of this turn handles the
        // opening mark, and the loop goes on with the entry after it.
        e = &m_entries[index];
        ++split;
        ++j;
      } else {
        split = 0;
        j = 0;
      }
      if (split == 0) {
        RestoreCameraStates();
      } else if (split == 1) {
        // Done only when the range opens; later rounds keep the rectangles set here for all
        // cameras at once.
        SaveCameraStates();
        for (int v = 0; v < n; ++v) SetViewportRectangle(v, m_viewports[static_cast<size_t>(v)].savedViewport, cameraOf(v));
      }
      if (!m_bSkipCameraUpdate && cameraOf(j) != nullptr) cameraOf(j)->BeginCameraUpdate(device);
    }
    CWorldRenderSection* section = e->section;
    KIV::CCamera* camera = cameraOf(j);
    // Only the device's projection carries the field-of-view override.
    const bool fov = section->GetFovOverride() && camera != nullptr && !camera->IsProjectionLocked();
    // The override is put into the projection matrix and sent to the device, then the saved
    // frustum goes back into the camera. The matrix is rebuilt from that frustum after the pass,
    // so the next section gets the normal projection.
    if (fov) {
      float saved[6];
      std::memcpy(saved, camera->GetFrustumParams(), sizeof saved);
      camera->SetVerticalFovPerspectiveDeg(m_fFovOverride);
      camera->UpdateProjMatrix();
      device->SetTransform(2, camera->GetProjMatrix());
      camera->SetFrustumParams(saved);
    }
    if ((section->MatchesFlags(*e) & 2u) != 0) {
      const bool setViewport = !m_bSkipCameraUpdate && WritesScene(e->outputColour);
      section->RebuildInputTargets(device, [&](RenderTargetSet& targets) { GetSectionTargets(j, *e, targets); });
      const RenderTargetSet& set = section->GetInputTargets();
      // A pass without colour or depth output binds nothing and only takes the target manager's
      // viewport.
      if (set.colour[0] == nullptr && set.depthStencil == nullptr) {
        if (m_pTargets != nullptr) {
          const KIV::SViewport* v = m_pTargets->GetViewport();
          device->SetViewport(v->x, v->y, v->width, v->height);
        }
      } else {
        // Targets are pushed once, at the first pass that binds any, and popped once after the
        // walk.
        if (!pushed) {
          device->PushRenderTargets();
          pushed = true;
        }
        // Passes in a row with the same outputs share one binding, so targets are applied only
        // when the outputs change.
        if (!bound.SameOutputs(set)) {
          bound.HoldOutputsOf(set);
          if (m_pTargets != nullptr) m_pTargets->ApplyTargetSet(set, &context);
        }
        // Remembers the texture drawn to last as scene colour; the final copy after the walk takes
        // it as its source.
        if (WritesScene(e->outputColour) || e->outputColour == 19) mainTexture = set.colour[0];
      }
      device->SetGlobalTextureLODBias(section->GetMipmapBias());
      // Comes after the targets are applied, and only for passes that write the scene colours.
      if (setViewport && camera != nullptr) {
        const int* v = camera->GetViewport();
        device->SetViewport(v[0], v[1], v[2], v[3]);
      }
      // The lighting changes only between passes of another record or kind of objects.
      const bool lightingChanged = last == nullptr || last->GetLighting() != section->GetLighting() ||
                                   last->RendersDynamicObjects() != section->RendersDynamicObjects();
      if (lightingChanged && m_pWorld != nullptr) m_pWorld->ApplySectionLighting(device, section);
      if (e->pre != nullptr) e->pre->Execute(device);
      // Outside a split range, a section with repeat mode 1 is drawn once per viewport, each time
      // with that viewport's camera and visibility bytes. Inside a range the walk already repeats
      // the pass, so it is drawn once for j.
      const bool repeat = n > 1 && split == 0 && section->GetRepeatMode() == 1;
      if (repeat) {
        for (int k = 0; k < n; ++k) {
          LogPass(device, *e, k);
          const KIV::uint8* visibility = VisibilityOf(*e, k);
          if (!m_bSkipCameraUpdate && cameraOf(k) != nullptr) cameraOf(k)->BeginCameraUpdate(device);
          if (section->Render(device, cameraOf(k), k, visibility, 0, time, frameTime) != 1) result = 0;
          if (!m_bSkipCameraUpdate && cameraOf(k) != nullptr) cameraOf(k)->EndCameraUpdate(device);
        }
      } else {
        LogPass(device, *e, j);
        const KIV::uint8* visibility = VisibilityOf(*e, j);
        if (section->Render(device, camera, j, visibility, 0, time, frameTime) != 1) result = 0;
      }
      if (e->post != nullptr) e->post->Execute(device);
      device->ResetGlobalTextureLODBiasToDefault();
      if (e->resolveFlags != 0) device->Resolve(e->resolveFlags | 0x10000u);
      // Set only by passes that were drawn, so a skipped entry does not disturb the lighting
      // comparison.
      last = section;
    }
    if (fov && camera != nullptr) {
      camera->UpdateProjMatrix();
      device->SetTransform(2, camera->GetProjMatrix());
    }
  }
  // 10. The final copy of the main texture to the pass's destination.
  if (pushed) {
    const SceneSectionEntry* final = nullptr;
    if (!m_entries.empty()) {
      final = &m_entries.back();
      // A trailing section of class kNoFlag does not decide the destination; the entry before it
      // does, if there is one.
      if (final->section->GetClassId() == SectionClass::kNoFlag) final = m_entries.size() >= 2 ? &m_entries[m_entries.size() - 2] : nullptr;
    }
    if (final != nullptr && mainTexture != nullptr && m_pTargets != nullptr) {
      // Output colour 1 maps to target 0, 2 to target 3 and 19 to target 12. Any other colour
      // gives -1, and no copy is made.
      const int destinationId = final->outputColour == 1 ? 0 : final->outputColour == 2 ? 3 : final->outputColour == 19 ? 12 : -1;
      KIV::ITexture* destination = destinationId >= 0 ? m_pTargets->GetTarget(destinationId) : nullptr;
      // When the last pass already drew into the destination there is nothing to copy, and a
      // texture must not be read while it is the bound target.
      if (destination != nullptr && destination != mainTexture) {
        context.SetOnlyTarget(destination);
        if (!m_bSkipCameraUpdate && cameraOf(j) != nullptr) {
          const int* v = cameraOf(j)->GetViewport();
          device->SetViewport(v[0], v[1], v[2], v[3]);
        }
        device->SetRenderState(0, 27, 0);  // RENDERSTATE_BLENDENABLE
        device->SetSamplerState(0, mainTexture, 0);
        const KIV::CRenderDevice::Vertex2d quad[4] = {{0, 0, 0, 0, 0xFFFFFFFFu}, {1, 0, 1, 0, 0xFFFFFFFFu},
                                                      {0, 1, 0, 1, 0xFFFFFFFFu}, {1, 1, 1, 1, 0xFFFFFFFFu}};
        device->DrawIndexedPrimitiveUP(3, quad, 4, 2, 0xFFFFFFFFu, 0);
        device->Resolve(0x10002u);
        if (KIV::CRenderDevice::LogsKept()) device->LogCall("FinalCopy " + m_name + " " + destination->GetName());
      }
    }
    // The context is closed before the pop, so the targets pushed at the first binding are the
    // last thing to be put back.
    context.Close();
    device->PopRenderTargets();
  }
  // 11. End.
  if (m_pPost != nullptr) m_pPost->Execute(device);
  if (!m_bSkipCameraUpdate && cameraOf(j) != nullptr) cameraOf(j)->EndCameraUpdate(device);
  if (!m_bSkipBeginScene) {
    device->EndScene();
    if (KIV::CRenderDevice::LogsKept()) device->LogCall("EndScene " + m_name);
  }
  return result;
}

// Builds the target set for an entry's named inputs and outputs. The result is true only when the
// second colour target was taken out; false covers both an unchanged set and a scene without a
// target manager, which yields an empty set.
bool CWorldScene::GetSectionTargets(int viewport, const SceneSectionEntry& entry, RenderTargetSet& set) const {
  if (m_pTargets == nullptr) {
    set = RenderTargetSet();
    return false;
  }
  RenderTargetNames names;
  names.output = entry.outputColour;
  names.outputDepth = entry.outputDepth;
  names.input = entry.inputColour;
  names.inputDepth = entry.inputDepth;
  names.inputShadowMap = entry.inputShadowMap;
  m_pTargets->BuildTargetSet(viewport, names, set);
  if (set.colour[1] == nullptr) return false;
  // The last override of the depth-write state decides.
  constexpr KIV::uint32 kZWriteEnable = 2;
  const auto& states = entry.section->GetRenderStates();
  bool noDepthWrite = false;
  // Walks backwards so that the first match is the latest override. Without an override the second
  // colour target stays.
  for (auto it = states.rbegin(); it != states.rend(); ++it) {
    if (it->state != kZWriteEnable) continue;
    noDepthWrite = it->value == 0;
    break;
  }
  if (!noDepthWrite) return false;
  KIV::SafeRelease(set.colour[1]);
  set.colourCount = 0;
  // The count is one past the highest target still set, so gaps are included: with targets 0 and 2
  // left, it is 3.
  for (int c = RenderTargetSet::kMaxColourTargets - 1; c >= 0; --c) {
    if (set.colour[c] != nullptr) {
      set.colourCount = c + 1;
      break;
    }
  }
  return true;
}

// Only colour targets count here: a pass that writes depth alone does not make the scene
// renderable, nor does any pass when there is no target manager.
bool CWorldScene::HasRenderableSections(int viewport) const {
  for (const SceneSectionEntry& e : m_entries) {
    if ((e.section->MatchesFlags(e) & 2u) == 0) continue;
    RenderTargetSet set;
    GetSectionTargets(viewport, e, set);
    for (KIV::ITexture* colour : set.colour) {
      if (colour != nullptr) return true;
    }
  }
  return false;
}

int CWorldScene::UpdateSceneColorParity() {
  int parity = 0;
  for (const SceneSectionEntry& e : m_entries) {
    // Each rendering pass that reads and writes the same scene colour flips the parity, so three
    // of them give 1 and two give 0. Render calls this before the walk, ahead of the target sets
    // being built.
    if ((e.section->MatchesFlags(e) & 2u) != 0 && e.outputColour == e.inputColour && WritesScene(e.outputColour)) {
      parity ^= 1;
    }
  }
  if (m_pTargets != nullptr) m_pTargets->SetCurrentSceneTarget(parity);
  return parity;
}

// Draws the rendering sections once with the given camera. It opens no scene, binds no targets and
// makes no resolves, so the caller must have set these up. Visibility comes from viewport 0 and
// its own render camera, not from the camera passed in.
int CWorldScene::RenderSectionsForCamera(KIV::CRenderDevice* device, KIV::CCamera* camera, float time, float frameTime,
                                         int) {
  if (device == nullptr || GetViewportCount() == 0) return 1;
  CullObjects(0);
  int result = 1;
  const CWorldRenderSection* previous = nullptr;
  for (SceneSectionEntry& e : m_entries) {
    if ((e.section->MatchesFlags(e) & 2u) == 0) continue;
    // Lighting is applied again only when the record differs from that of the section drawn
    // before; the first section drawn gets it in any case.
    if ((previous == nullptr || previous->GetLighting() != e.section->GetLighting()) && m_pWorld != nullptr) {
      m_pWorld->ApplySectionLighting(device, e.section);
    }
    previous = e.section;
    device->SetGlobalTextureLODBias(e.section->GetMipmapBias());
    if (e.pre != nullptr) e.pre->Execute(device);
    const KIV::uint8* visibility = VisibilityOf(e, 0);
    LogPass(device, e, 0);
    if (e.section->Render(device, camera, 0, visibility, 0, time, frameTime) != 1) result = 0;
    if (e.post != nullptr) e.post->Execute(device);
    device->ResetGlobalTextureLODBiasToDefault();
  }
  return result;
}

void CWorldScene::SetBounds(const float minimum[3], const float maximum[3]) {
  std::memcpy(m_boundsMin, minimum, sizeof m_boundsMin);
  std::memcpy(m_boundsMax, maximum, sizeof m_boundsMax);
  // Marks the bounds as given, since the values alone could not tell set bounds from unset ones.
  m_hasBounds = true;
}

void CWorldScene::SetCaptureFrame(const float frame[16]) { std::memcpy(m_captureFrame, frame, sizeof m_captureFrame); }

}  // namespace RenderLib
