/*
 * Decides which objects of a render pass each camera can see, and draws the pass from that answer.
 * An update sorts the pass's objects against the scene's PVS world, then fills one byte per object
 * and viewport, either at once or in a scheduler task; whoever reads or changes those results
 * first waits for the task. Drawing combines the bytes with the caller's own flags and has the
 * sorting plug-in build the list to draw. The grass pass switches techniques by distance before it
 * draws, and the shadow pass adds double-buffered per-viewport parameters, an interest volume and
 * a loop over cascades. Registration of these pass types, with some from other modules, stands at
 * the end.
 */
#include "renderlib/passes/VisibilityPasses.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <mutex>
#include <string>
#include <utility>

#include "genericlib/MemoryHelpers.h"
#include "genericlib/math/CameraMath.h"
#include "genericlib/math/GMatrix.h"
#include "kiv/core/Hash.h"
#include "kiv/meta/GVariant.h"
#include "kiv/render/Camera.h"
#include "kiv/render/Frustum.h"
#include "kiv/render/LODModel.h"
#include "kiv/render/PVSVisibility.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/threads/Event.h"
#include "renderlib/RenderLibLog.h"
#include "renderlib/passes/ParticlePasses.h"
#include "renderlib/passes/TerrainPasses.h"
#include "renderlib/passes/WaterPasses.h"
#include "renderlib/scene/WorldScene.h"
#include "renderlib/targets/PrivateRenderTargetManager.h"
#include "renderlib/world/Base3dWorld.h"
#include "renderlib/scene/SortingPlugIns.h"

namespace RenderLib {

// The task holds a raw pointer to this object and signals m_pDone as its last act, so both must
// outlive it. Deleting the event before the wait would leave the task signalling freed memory.
PVSRenderSection::~PVSRenderSection() {
  WaitForVisibility();
  MemDelete(m_pDone);
}

// m_bPending is set and cleared on the calling side, not by the task, so a second call after a
// finished wait returns at once without touching the event. It also covers the case where m_pDone
// was not created, because m_bPending is then still false.
void PVSRenderSection::WaitForVisibility() {
  if (!m_bPending) return;
  m_pDone->Wait();
  m_bPending = false;
}

// Dropping m_bPrepared makes the next UpdateVisibility classify all objects again before it
// computes anything.
void PVSRenderSection::ReleaseVisibility() {
  WaitForVisibility();
  m_visibility.clear();
  m_bPrepared = false;
}

// The wait comes first because a running task walks the same object list. A successful add makes
// the stored positions stale, so classification has to run again; a refused add leaves the list
// and the earlier classification in force.
bool PVSRenderSection::AddObject(KIV::CObject3d* object) {
  WaitForVisibility();
  if (!DefaultRenderSection::AddObject(object)) return false;
  m_bPrepared = false;
  return true;
}

bool PVSRenderSection::RemoveObject(KIV::CObject3d* object) {
  WaitForVisibility();
  if (!DefaultRenderSection::RemoveObject(object)) return false;
  m_bPrepared = false;
  return true;
}

// Waits before the list is emptied, since the task fetches objects by position and would otherwise
// read past the shortened list.
void PVSRenderSection::RemoveAll() {
  WaitForVisibility();
  DefaultRenderSection::RemoveAll();
  m_bPrepared = false;
}

// Sorts each object into one of three groups: known to the PVS world and passing the masks
// (m_registered, holding PVS indices), known but masked out (m_failedMask, holding list
// positions), or not known (m_unknown, holding list positions). An object at position 3 with PVS
// index 7 gives m_slotOfPVSIndex[7] = 3, and 7 goes into m_registered if it passes the masks.
// Masked-out objects enter no visible list, so their bytes stay 0.
void PVSRenderSection::Classify(const KIV::CWorld* pvsWorld) {
  const ObjectList& objects = GetObjects();
  m_slotOfPVSIndex.assign(static_cast<size_t>(KIV::CPVSVisibility::GetIndexCount(pvsWorld)), -1);
  m_registered.clear();
  m_failedMask.clear();
  m_unknown.clear();
  for (int i = 0; i < objects.GetSize(); ++i) {
    const KIV::CObject3d* object = objects.GetAt(i);
    const int index = KIV::CPVSVisibility::FindIndex(pvsWorld, object);
    if (index < 0) {
      m_unknown.push_back(i);
      continue;
    }
    m_slotOfPVSIndex[static_cast<size_t>(index)] = i;
    if (PassesMasks(object)) {
      m_registered.push_back(static_cast<KIV::uint32>(index));
    } else {
      m_failedMask.push_back(i);
    }
  }
  m_classifiedWorld = pvsWorld;
  m_registeredWith.clear();  // every query registers the new list
  // The bytes of the last update are ordered by the old positions and may now belong to other
  // objects, so ComputeAll must start the history from zeros.
  m_bResetPrevious = true;
  m_bPrepared = true;
}

// Blends linearly between two thresholds by the frame-rate recovery factor, clamped to 0..1. With
// t[0] = 10, t[1] = 50 and a factor of 0.25 the result is 7.5 + 12.5 = 20. Without a world the
// factor is 0 and t[0] is used; the cast drops any fraction.
KIV::uint8 PVSRenderSection::CurrentThreshold() const {
  const Base3dWorld* world = GetWorld();
  float f = world != nullptr ? world->GetFrameRateRecoveryFactor() : 0.0f;
  f = f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
  const KIV::uint8* t = GetVisibilityThresholds();
  const float value = (1.0f - f) * static_cast<float>(t[0]) + f * static_cast<float>(t[1]);
  return static_cast<KIV::uint8>(value > 255.0f ? 255.0f : value);
}

// Fills one list of PVS indices per camera, not of list positions; ComputeAll translates them
// through m_slotOfPVSIndex. A viewport uses its PVS query only if that query looks at the same
// world the objects were classified against, because indices from another world would name other
// objects.
void PVSRenderSection::ComputeVisibility(const std::vector<KIV::CCamera*>& cameras) {
  const ObjectList& objects = GetObjects();
  CWorldScene* scene = GetScene();
  m_visibleLists.assign(cameras.size(), {});
  // After Classify has cleared this vector the resize fills it with null, so each query differs
  // from its entry and gets the new registration.
  m_registeredWith.resize(cameras.size(), nullptr);
  const KIV::uint8 threshold = CurrentThreshold();
  for (size_t v = 0; v < cameras.size(); ++v) {
    KIV::CCamera* camera = cameras[v];
    std::vector<KIV::uint32>& visible = m_visibleLists[v];
    const int viewport = static_cast<int>(v);
    KIV::CPVSVisibility* query = scene != nullptr ? scene->GetPVSVisibility(viewport) : nullptr;
    if (query != nullptr && query->GetWorld() == m_classifiedWorld && camera != nullptr) {
      // Registering, aiming and reading the answer happen under one hold of the scene's lock. The
      // query belongs to the scene, and if it were aimed elsewhere between the last two steps, the
      // list would be for the wrong camera.
      std::lock_guard<std::recursive_mutex> lock(scene->GetLock());
      // Registration is repeated only when the viewport's query has changed or the objects were
      // classified again; otherwise the query still has this pass's objects from an earlier
      // update.
      if (m_registeredWith[v] != query) {
        for (KIV::uint32 index : m_registered) {
          query->RegisterObject(static_cast<int>(index), objects.GetAt(m_slotOfPVSIndex[index]));
        }
        m_registeredWith[v] = query;
      }
      scene->AimViewportQuery(viewport, camera, nullptr, -1.0f, threshold);
      query->GetVisibleRange(m_registered.data(), static_cast<int>(m_registered.size()), visible);
      continue;
    }
    // No query: the camera's frustum decides.
    const bool culls = camera != nullptr && camera->GetWorldFrustum().IsBuilt();
    // Without a camera or a built frustum there is nothing to cull against, so every registered
    // object that is not hidden is listed.
    for (KIV::uint32 index : m_registered) {
      const KIV::CObject3d* object = objects.GetAt(m_slotOfPVSIndex[index]);
      if ((object->GetFlags() & KIV::CObject3d::kFlagHidden) != 0) continue;
      if (!culls || object->IsVisible(camera->GetWorldFrustum())) visible.push_back(index);
    }
  }
}

// Brings the classification up to date on the calling thread, then computes the visibility in a
// scheduler task or, failing that, right here. It returns 1 either way, so a caller cannot tell
// from the result whether the bytes are ready; the getters wait for that. The wait at the top
// keeps an earlier task from reading data that Classify is rebuilding.
int PVSRenderSection::UpdateVisibility(const std::vector<KIV::CCamera*>& cameras, float, float) {
  WaitForVisibility();
  CWorldScene* scene = GetScene();
  // The query of viewport 0 alone decides which world the objects are classified against. A
  // viewport whose query uses another world falls back to its frustum in ComputeVisibility.
  const KIV::CPVSVisibility* query = scene != nullptr ? scene->GetPVSVisibility(0) : nullptr;
  const KIV::CWorld* pvsWorld = query != nullptr ? query->GetWorld() : nullptr;
  if (!m_bPrepared || pvsWorld != m_classifiedWorld) Classify(pvsWorld);
  // The list is copied because the task can run after the caller's vector is gone. Only pointers
  // are copied, so the cameras themselves must live until the task is done, and changes made to
  // them meanwhile can be seen by it.
  m_taskCameras = cameras;
  Base3dWorld* world = GetWorld();
  if (world != nullptr && world->VisibilityUsesWorker()) {
    if (m_pDone == nullptr) m_pDone = MemNew<KIV::CEvent>(true, false);
    if (m_pDone != nullptr) {
      // The event is reset before the push, or a signal left from the previous update would end
      // the next wait too early. m_bPending is raised before the push as well and taken back if
      // the scheduler refuses the task; otherwise a later wait would have no task to end it. A
      // refused task, like an event that could not be created, leads to ComputeAll on this thread.
      m_pDone->Reset();
      m_bPending = true;
      if (world->GetScheduler().PushTask(&PVSRenderSection::VisibilityTask, this)) return 1;
      m_bPending = false;
    }
  }
  ComputeAll();
  return 1;
}

// Runs on the scheduler with the pass as its argument. The signal must stay the last statement:
// once it is given, a waiting thread may change the lists or destroy the pass.
void PVSRenderSection::VisibilityTask(void* pass) {
  auto* self = static_cast<PVSRenderSection*>(pass);
  self->ComputeAll();
  ++self->m_workerRuns;
  self->m_pDone->Set();
}

// Turns the index lists into one byte per object position for each viewport, 1 for seen and 0 for
// not seen, and keeps the previous update's bytes in m_previous. It runs either inside the task or
// on the updating thread, and relies on the object list and the classification staying unchanged
// meanwhile.
void PVSRenderSection::ComputeAll() {
  const std::vector<KIV::CCamera*>& cameras = m_taskCameras;
  const ObjectList& objects = GetObjects();
  ComputeVisibility(cameras);
  m_visibility.resize(cameras.size());
  m_previous.resize(cameras.size());
  const size_t count = static_cast<size_t>(objects.GetSize());
  for (size_t v = 0; v < cameras.size(); ++v) {
    std::vector<KIV::uint8>& bytes = m_visibility[v];
    // The old bytes are saved before they are overwritten. They count as history only if the
    // positions still mean the same objects; after a new classification or a change in size every
    // object starts as not seen before.
    if (m_bResetPrevious || bytes.size() != count) m_previous[v].assign(count, 0);
    else m_previous[v] = bytes;
    bytes.assign(static_cast<size_t>(objects.GetSize()), 0);
    for (KIV::uint32 index : m_visibleLists[v]) {
      // An index outside the table, or one with no object of this pass behind it, gives -1 and is
      // skipped.
      const int slot = index < m_slotOfPVSIndex.size() ? m_slotOfPVSIndex[index] : -1;
      if (slot < 0) continue;
      const KIV::CObject3d* object = objects.GetAt(slot);
      // The hidden flag is tested here because the query branch of ComputeVisibility takes its
      // answer as it comes, without looking at the flags.
      if ((object->GetFlags() & KIV::CObject3d::kFlagHidden) == 0) bytes[static_cast<size_t>(slot)] = 1;
    }
    // Objects the PVS world does not hold: the frustum alone.
    KIV::CCamera* camera = cameras[v];
    const bool culls = camera != nullptr && camera->GetWorldFrustum().IsBuilt();
    for (int i : m_unknown) {
      const KIV::CObject3d* object = objects.GetAt(i);
      if (object == nullptr || (object->GetFlags() & KIV::CObject3d::kFlagHidden) != 0) continue;
      // Classify puts an object in m_unknown before it looks at the masks, so they have to be
      // applied here.
      if (!PassesMasks(object)) continue;
      bytes[static_cast<size_t>(i)] = !culls || object->IsVisible(camera->GetWorldFrustum()) ? 1 : 0;
    }
  }
  m_bResetPrevious = false;
}

// After the base class's update, prepares instanced LOD models that an earlier update has seen. It
// stops early while the pass is inactive, the objects have changed or no classification exists,
// because positions in m_previous and m_visibility would then not match the list.
void PVSRenderSection::UpdateObjectLists() {
  DefaultRenderSection::UpdateObjectLists();
  if ((GetActiveMask() & 2u) == 0 || HaveObjectsChanged() || !m_bPrepared) return;
  WaitForVisibility();
  if (!m_bPrepareInstancedLODs || GetLowQualityModels()) return;
  const ObjectList& objects = GetObjects();
  // Tells whether an object was seen in at least one viewport; a position beyond a viewport's
  // bytes counts as not seen there.
  auto seen = [](const std::vector<std::vector<KIV::uint8>>& frames, int position) {
    for (const std::vector<KIV::uint8>& bytes : frames) {
      if (static_cast<size_t>(position) < bytes.size() && bytes[static_cast<size_t>(position)] != 0) return true;
    }
    return false;
  };
  // The two loops visit each position once, grouped by position modulo kRoundRobin. If kRoundRobin
  // were 4, positions 2, 6 and 10 would all belong to slot 2.
  for (int slot = 0; slot < kRoundRobin; ++slot) {
    for (int p = slot; p < objects.GetSize(); p += kRoundRobin) {
      KIV::CObject3d* object = objects.GetAt(p);
      if (object->GetClassID() != KIV::CInstancingLODModel3d::kClassId) continue;
      auto* model = dynamic_cast<KIV::CInstancingLODModel3d*>(object);
      if (model == nullptr || !seen(m_previous, p) || model->IsStatic() ||
          (model->GetFlags() & KIV::CObject3d::kFlagHidden) != 0) {
        continue;
      }
      // Models that were seen before but are out of view now are prepared on each pass through
      // here. Those still in view are prepared only when their slot's turn comes, which spreads
      // the work over kRoundRobin calls.
      if (slot != m_roundRobinSlot && seen(m_visibility, p)) continue;
      model->PrepareForRendering(m_taskCameras);
    }
  }
  // The turn moves on only when the loops have run; a call that returned early leaves it where it
  // was.
  m_roundRobinSlot = (m_roundRobinSlot + 1) % kRoundRobin;
}

// Returns PVS indices, so objects unknown to the PVS world are absent even when they are visible;
// GetVisibility includes them. The const_cast is needed because waiting clears m_bPending. A
// viewport out of range gets a shared empty list. The reference shows new contents after the next
// update, so it should not be kept across one.
const std::vector<KIV::uint32>& PVSRenderSection::GetVisibleList(int viewport) const {
  const_cast<PVSRenderSection*>(this)->WaitForVisibility();
  static const std::vector<KIV::uint32> kNone;
  return viewport >= 0 && static_cast<size_t>(viewport) < m_visibleLists.size()
             ? m_visibleLists[static_cast<size_t>(viewport)]
             : kNone;
}

// One byte per position in the object list as it was at the last update, so the vector can be
// shorter than the present list. It waits for the task and treats a viewport out of range as
// GetVisibleList does.
const std::vector<KIV::uint8>& PVSRenderSection::GetVisibility(int viewport) const {
  const_cast<PVSRenderSection*>(this)->WaitForVisibility();
  static const std::vector<KIV::uint8> kNone;
  return viewport >= 0 && static_cast<size_t>(viewport) < m_visibility.size()
             ? m_visibility[static_cast<size_t>(viewport)]
             : kNone;
}

// Reads through GetVisibility and so also waits for a pending task; a viewport out of range counts
// 0.
int PVSRenderSection::CountVisible(int viewport) const {
  int count = 0;
  for (KIV::uint8 byte : GetVisibility(viewport)) count += byte != 0 ? 1 : 0;
  return count;
}

int PVSRenderSection::Render(KIV::CRenderDevice* device, KIV::CCamera* camera, int viewport,
                             const KIV::uint8* visibility, int, float, float) {
  return DrawCulled(Cull(device, camera, viewport, visibility), device);
}

// Builds the draw list without drawing it, so that a caller can draw one list several times, as
// the shadow pass does for its cascades. Without a plug-in or device the result has listed false,
// which also silences the log. If no object is drawable, listed is true but the list stays null
// and the plug-in is not asked.
PVSRenderSection::Culled PVSRenderSection::Cull(KIV::CRenderDevice* device, KIV::CCamera* camera, int viewport,
                                                const KIV::uint8* visibility) {
  Culled culled;
  CWRSPlugInInterface* plugIn = GetPlugIn();
  if (plugIn == nullptr || device == nullptr) return culled;
  culled.listed = true;
  const std::vector<KIV::uint8>& seen = GetVisibility(viewport);
  const int count = GetObjects().GetSize();
  culled.count = count;
  // Objects beyond the last update's list were added since: they wait for the next one.
  m_combined.assign(static_cast<size_t>(count), 0);
  int drawable = 0;
  for (int i = 0; i < count && static_cast<size_t>(i) < seen.size(); ++i) {
    // An object must be seen by the last update and also allowed by the caller. A null flag array
    // allows everything; a non-null one needs an entry for each position visited.
    const bool on = seen[static_cast<size_t>(i)] != 0 && (visibility == nullptr || visibility[i] != 0);
    m_combined[static_cast<size_t>(i)] = on ? 1 : 0;
    drawable += on ? 1 : 0;
  }
  culled.drawable = drawable;
  LogCulled(viewport, culled);
  if (drawable == 0) return culled;
  PlugInFilter filter;
  filter.count = count;
  // The filter points into m_combined, which the next Cull of this pass overwrites.
  filter.flags = m_combined.data();
  culled.list = plugIn->GetRenderList(&filter, 0, device, camera);
  return culled;
}

void PVSRenderSection::LogCulled(int viewport, const Culled& culled) const {
  if (!culled.listed) return;
  RENDERLIB_DEBUG("culled pass %s: viewport %d, %d of %d objects drawn", GetName().c_str(), viewport, culled.drawable,
                  culled.count);
}

// Nothing to draw counts as success and returns 1, so an empty pass is not mistaken for a failed
// one.
int PVSRenderSection::DrawCulled(const Culled& culled, KIV::CRenderDevice* device) {
  if (culled.list == nullptr || culled.list->count == 0) return 1;
  return DrawPrimitiveList(culled.list, device, GetOverrideMaterial() != nullptr);
}

// A mask of 0 sets no condition. With an include mask of 6 and an exclude mask of 8, flags 2 pass,
// flags 1 fail for lack of an included bit, and flags 10 fail because bit 8 is excluded.
bool PVSRenderSection::PassesMasks(const KIV::CObject3d* object) const {
  const KIV::uint32 flags = object->GetFlags();
  return (m_includeMask == 0 || (m_includeMask & flags) != 0) && (m_excludeMask == 0 || (m_excludeMask & flags) == 0);
}

namespace {

KIV::Material* FirstMaterial(const KIV::CObject3d* object) {
  if (object == nullptr || object->GetMeshCount() == 0 || object->GetMeshAt(0) == nullptr) return nullptr;
  KIV::CMesh* mesh = object->GetMeshAt(0);
  return mesh->GetMaterialCount() > 0 ? mesh->GetMaterialAt(0) : nullptr;
}

}  // namespace

// Besides adding the object, records which shadowed and unshadowed technique names belong
// together. Only the first material of the first mesh is looked at, and a pair is entered only if
// the effect really has the unshadowed technique, so a later switch has something to switch to. An
// object without a fitting material is still added and the result is true.
bool GrassPVSRenderSection::AddObject(KIV::CObject3d* object) {
  if (!PVSRenderSection::AddObject(object)) return false;
  KIV::Material* material = FirstMaterial(object);
  if (material == nullptr || material->GetEffect() == nullptr) return true;
  const std::string& technique = material->GetTechniqueName();
  static const char* const kPairs[][2] = {{"Grass", "Grass_NoShadows"}, {"GrassBillboard", "GrassBillboard_NoShadows"}};
  for (const auto& pair : kPairs) {
    // Either name of a pair matches, so an object that arrives already unshadowed also registers
    // its pair.
    if (technique != pair[0] && technique != pair[1]) continue;
    if (!material->GetEffect()->HasTechnique(pair[1])) break;
    // A pair already entered keeps its partner.
    m_toUnshadowed.emplace(pair[0], pair[1]);
    m_toShadowed.emplace(pair[1], pair[0]);
    break;
  }
  return true;
}

// An empty string means the technique has no recorded partner, which SetTechniques takes as leave
// it alone.
std::string GrassPVSRenderSection::UnshadowedOf(const std::string& technique) const {
  auto found = m_toUnshadowed.find(technique);
  return found != m_toUnshadowed.end() ? found->second : std::string();
}

std::string GrassPVSRenderSection::ShadowedOf(const std::string& technique) const {
  auto found = m_toShadowed.find(technique);
  return found != m_toShadowed.end() ? found->second : std::string();
}

// Works on every material of every mesh. A material already in the wanted state is left untouched,
// because its name is not a key of the map being searched: asking for the shadowed form of "Grass"
// finds nothing. Calling this each frame therefore changes only materials that have crossed the
// radius.
void GrassPVSRenderSection::SetTechniques(KIV::CObject3d* object, bool shadowed) {
  for (int m = 0; m < object->GetMeshCount(); ++m) {
    KIV::CMesh* mesh = object->GetMeshAt(m);
    if (mesh == nullptr) continue;
    for (int k = 0; k < mesh->GetMaterialCount(); ++k) {
      KIV::Material* material = mesh->GetMaterialAt(k);
      if (material == nullptr) continue;
      const std::string& current = material->GetTechniqueName();
      // A technique outside the maps is left as it is.
      const std::string partner = shadowed ? ShadowedOf(current) : UnshadowedOf(current);
      if (!partner.empty()) material->SetTechniqueByName(partner.c_str());
    }
  }
}

// Chooses each object's technique first and then lets the base class cull and draw, so the draw
// already uses the new choice. All objects are handled, not only the visible ones.
int GrassPVSRenderSection::Render(KIV::CRenderDevice* device, KIV::CCamera* camera, int viewport,
                                  const KIV::uint8* visibility, int reserved, float time, float frameTime) {
  const ObjectList& objects = GetObjects();
  if (m_bDistanceMode && camera != nullptr) {
    const float* view = camera->GetWorldMatrix();
    for (int i = 0; i < objects.GetSize(); ++i) {
      KIV::CObject3d* object = objects.GetAt(i);
      float world[16];
      object->ComputeWorldMatrix(world);
      const float* sphere = object->GetLocalBoundingSphere();
      float distance = 0.0f;
      for (int a = 0; a < 3; ++a) {
        // Moves the local sphere centre into the world with the translation in elements 12 to 14.
        // A centre (1, 0, 0) with no rotation and a translation of (10, 0, 5) lands on (11, 0, 5);
        // for a camera at (11, 0, 1) the distance is 4. The distance goes to the centre, without
        // taking off the sphere's radius.
        const float centre = sphere[0] * world[a] + sphere[1] * world[4 + a] + sphere[2] * world[8 + a] + world[12 + a];
        distance += (centre - view[12 + a]) * (centre - view[12 + a]);
      }
      SetTechniques(object, std::sqrt(distance) < m_fShadowRadius);
    }
  } else if (m_bWasDistanceMode) {
    for (int i = 0; i < objects.GetSize(); ++i) SetTechniques(objects.GetAt(i), true);
  }
  m_bWasDistanceMode = m_bDistanceMode;
  return PVSRenderSection::Render(device, camera, viewport, visibility, reserved, time, frameTime);
}

// Copies one set of shadow parameters into the manager, with each viewport rectangle placed inside
// the camera's own. Offsets are added and sizes multiplied: a full {0, 0, 1, 1} in a camera
// viewport of {0.5, 0, 0.5, 1} becomes {0.5, 0, 0.5, 1}.
void ShadowRenderSection::SetManagerParams(KIV::CShadowmapManager& manager,
                                           const SceneEnvSettings::SShadowParams& params, const float viewport[4],
                                           float zRangeMultiplier) {
  auto place = [viewport](const float* in, float* out) {
    out[0] = in[0] + viewport[0];
    out[1] = in[1] + viewport[1];
    out[2] = in[2] * viewport[2];
    out[3] = in[3] * viewport[3];
  };
  manager.SetNearFar(params.m_fAdjustedNearPlaneDist, params.m_fAdjustedFarPlaneDist);
  manager.SetDepthBias(params.m_fConstDepthBias);
  manager.SetScaleDepthBias(params.m_fScaleDepthBias);
  manager.SetAlphaThreshold(static_cast<KIV::uint8>(params.m_uiAlphaThreshold & 0xFF));
  manager.SetPushValue(params.m_fPushValue);
  float normalised[4];
  place(params.NormalizedViewport, normalised);
  manager.SetNormalizedViewport(normalised);
  // A count outside 1..4 would index past the four-entry cascade arrays.
  manager.SetCascadeCount(params.m_cascadeNumSplits);
  // The loop runs to the count the manager reports, not to the one requested from the parameters.
  for (int i = 0; i < manager.GetCascadeCount(); ++i) {
    KIV::CShadowmapManager::Cascade cascade;
    // The multiplier stretches both ends of the cascade: 10 to 40 with a multiplier of 2 becomes
    // 20 to 80. The near and far planes set above are not scaled by it.
    cascade.nearDistance = params.GetCascadeNear(i) * zRangeMultiplier;
    cascade.farDistance = params.CascadeViewFarDistances[i] * zRangeMultiplier;
    place(&params.CascadeViewports[4 * i], cascade.viewport);
    cascade.scaleSteps = params.CascadeNumOfScaleQuantizationSteps[i];
    cascade.splitStep = params.CascadeSplitBoundariesQuantizationStep[i];
    cascade.depthBias = params.CascadeDepthBiases[i];
    cascade.scaleDepthBias = params.CascadeScaleDepthBiases[i];
    cascade.casterRadiusThreshold = params.CascadeCasterRadiusThreshold[i];
    cascade.alphaThreshold = params.CascadeAlphaThresholds[i];
    manager.SetCascade(i, cascade);
  }
}

namespace {

// A property set to true: a true bool, a number other than 0, or the text "true" or "1".
bool IsPropertyTrue(const KIV::CObject3d* object, KIV::uint64 id) {
  const KIV::GVariant* value = object->FindUserProperty(id);
  if (value == nullptr) return false;
  switch (value->GetType()) {
    case KIV::kVariantBool:
      return value->GetBool();
    case KIV::kVariantInt:
    case KIV::kVariantUInt:
      return value->GetInt() != 0;
    case KIV::kVariantString: {
      std::string text = value->GetString().c_str();
      // std::tolower is undefined for negative values, and a plain char above 127 can be negative,
      // hence the step through unsigned char. Lowering the case makes "True" and "TRUE" count too.
      for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      return text == "true" || text == "1";
    }
    default:
      return false;
  }
}

}  // namespace

// Refuses null objects and those whose "DoNotCastDynamicShadow" property is true. The property is
// read only here, so setting it on an object already in the pass does not take it out.
bool ShadowRenderSection::AddObject(KIV::CObject3d* object) {
  static const KIV::uint64 kNoShadowId = KIV::Hash64("DoNotCastDynamicShadow");
  if (object == nullptr || IsPropertyTrue(object, kNoShadowId)) return false;
  return PVSRenderSection::AddObject(object);
}

// Keeps two entries per viewport, one to write and one to read: viewport 2 owns entries 4 and 5. A
// changed count throws away all entries and starts from defaults; the same count keeps them. A
// count of 0 or less leaves none.
void ShadowRenderSection::SetViewportCount(int count, Base3dWorld* world) {
  const size_t size = static_cast<size_t>(count > 0 ? 2 * count : 0);
  if (size != m_shadowData.size()) {
    m_shadowData.clear();
    m_shadowData.resize(size);
  }
  PVSRenderSection::SetViewportCount(count, world);
}

// Stores into the write half; Render sees the values after the next Refresh has swapped the
// halves. Refresh then drops the flag on the new write half, so the parameters must be given again
// for each frame or the defaults apply. A viewport without an entry is ignored.
void ShadowRenderSection::SetShadowParams(int viewport, const SceneEnvSettings::SShadowParams& params) {
  SShadowData* entry = GetWriteData(viewport);
  if (entry == nullptr) return;
  entry->m_bUseShadowParams = true;
  entry->m_oShadowParams = params;
}

ShadowRenderSection::~ShadowRenderSection() {
  m_manager.Uninitialize();
  KIV::SafeRelease(m_pShadowCamera);
}

// Returns -1 if the pass's render-target group is missing or off, or if the shadow-map manager
// cannot start, and 1 on success. A repeated call resets the per-viewport data but keeps a manager
// that is already running, along with its settings.
int ShadowRenderSection::Initialize(KIV::CRenderDevice* device, Base3dWorld* world) {
  const bool lowRes = GetClassId() == SectionClass::kShadowLowRes;
  const int group = lowRes ? kGroupLowResShadow : kGroupShadow;
  PrivateRenderTargetManager* targets = world != nullptr ? world->GetRenderTargets() : nullptr;
  const ShadowTargetSectionEntry* entry = targets != nullptr ? targets->GetConfiguration()->FindShadow(group) : nullptr;
  if (entry == nullptr || !entry->Enabled) {
    RenderLibLog().Warning("shadow pass %s: render-target group %d is off", GetName().c_str(), group);
    return -1;
  }
  PVSRenderSection::Initialize(device, world);
  m_pDevice = device;
  // The two indices are always 0 and 1 in some order; Refresh only swaps them, so writer and
  // reader do not meet in the same entry.
  m_writeIndex = 0;
  m_readIndex = 1;
  for (size_t v = 0; 2 * v + 1 < m_shadowData.size(); ++v) {
    m_shadowData[2 * v] = SShadowData();
    m_shadowData[2 * v + 1] = m_shadowData[2 * v];
  }
  const float origin[3] = {0.0f, 0.0f, 0.0f};
  m_objectsBounds.Set(origin, origin);
  m_objectsBounds.Reset();
  if (m_pShadowCamera == nullptr) m_pShadowCamera = KIV::CCameraManager::Create(0x31CE52B8u, 0);
  if (m_manager.IsInitialized()) return 1;
  // Three neighbouring targets serve the pass: the map, its depth texture and the optional blur
  // work buffer, which makes 35 to 37, or 39 to 41 for the low-resolution pass.
  const int first = lowRes ? 39 : 35;
  KIV::ITexture* map = targets->GetTarget(first);
  KIV::ITexture* depth = targets->GetTarget(first + 1);
  const bool started =
      depth != nullptr ? m_manager.Initialize(depth, map, 512, nullptr)
                       : m_manager.Initialize(static_cast<KIV::uint32>(entry->Width), static_cast<KIV::uint32>(entry->Height),
                                              static_cast<KIV::uint32>(entry->DepthBits), 512, nullptr);
  if (!started) {
    RenderLibLog().Warning("shadow pass %s: the shadow-map manager cannot start", GetName().c_str());
    return -1;
  }
  m_manager.SetShadowmappingMode(entry->ShadowmappingMode);
  m_manager.EnableBlurring(entry->Blurring);
  m_manager.SetBlurMode(entry->blurKind);
  if (KIV::ITexture* work = targets->GetTarget(first + 2)) m_manager.SetBlurWorkBuffer(work);
  // "RENDERSTATE_ALPHAREF" (21): a negative value read from the file counts as 0.
  KIV::uint32 threshold = kDefaultAlphaThreshold;
  // If the state is listed more than once the last one wins. Values are held to the range of a
  // byte, so 300 becomes 255; with no such state the default stays.
  for (const RenderStateOverride& state : GetRenderStates()) {
    if (state.state != 21) continue;
    const auto value = static_cast<KIV::int32>(state.value);
    threshold = static_cast<KIV::uint32>(std::clamp(value, 0, 255));
  }
  m_manager.SetAlphaThreshold(static_cast<KIV::uint8>(threshold));
  return 1;
}

// Only marks the bounds as stale; Refresh recomputes them, or Render if that comes first.
void ShadowRenderSection::UpdateObjectLists() {
  if (HaveObjectsChanged()) m_bBoundsDirty = true;
  PVSRenderSection::UpdateObjectLists();
}

// Merges the world-space boxes of all objects in the pass, seen or not. Objects without a box are
// left out, and if none has one the bounds stay reset, which sends ComputeInterestBody on to its
// camera box.
void ShadowRenderSection::ComputeObjectsBounds() {
  m_objectsBounds.Reset();
  const ObjectList& objects = GetObjects();
  for (int i = 0; i < objects.GetSize(); ++i) {
    const KIV::CObject3d* object = objects.GetAt(i);
    if (!object->HasBoundingBox()) continue;
    float world[16];
    object->ComputeWorldMatrix(world);
    m_objectsBounds.Merge(KIV::CAABoundingBox(object->GetBoundingBoxMin(), object->GetBoundingBoxMax()).Transformed(world));
  }
  m_bBoundsDirty = false;
}

// Starts the frame for the shadow pass. With the shadow switch off it binds the no-shadow texture,
// clears the pass's mask and returns before the halves are swapped. Otherwise it updates the
// bounds and makes the data written since the last call readable for Render.
void ShadowRenderSection::Refresh() {
  Base3dWorld* world = GetWorld();
  PrivateRenderTargetManager* targets = world != nullptr ? world->GetRenderTargets() : nullptr;
  KIV::ITexture* noShadow = targets != nullptr ? targets->GetTarget(kNoShadowTarget) : nullptr;
  if (world != nullptr && !world->GetAfterEffectSwitch(Base3dWorld::kSwitchShadow)) {
    if (noShadow != nullptr && m_pDevice != nullptr) {
      // Only a texture created as a render target can be cleared this way; another kind is bound
      // with the contents it has.
      if ((noShadow->GetUsage() & KIV::CRenderDevice::kUsageRenderTarget) != 0) {
        m_pDevice->BeginScene("Clear NULL ShadowMap");
        m_pDevice->PushRenderTargets();
        m_pDevice->SetRenderTarget(0, noShadow);
        // The caller's other targets are unbound so that the clear does not hit them; the push and
        // pop around this block bring them back.
        for (int i = 1; i < KIV::CRenderDevice::kMaxTargets; ++i) m_pDevice->SetRenderTarget(i, nullptr);
        m_pDevice->ClearRenderTarget(7, 0xFFFFFFFFu, 1.0f, 0);
        m_pDevice->Resolve(31);
        m_pDevice->PopRenderTargets();
        m_pDevice->EndScene();
      }
      m_pDevice->SetShadowmap(noShadow);
    }
    SetMask(0);
    return;
  }
  PVSRenderSection::Refresh();
  if (m_bBoundsDirty) ComputeObjectsBounds();
  // What was written up to now becomes the half Render reads. The new write half still holds older
  // data, so its validity flags are dropped below, and a value not set again cannot pass for a
  // current one. The viewport scale is carried over and so lasts until someone changes it.
  std::swap(m_writeIndex, m_readIndex);
  for (size_t v = 0; 2 * v + 1 < m_shadowData.size(); ++v) {
    SShadowData& write = m_shadowData[2 * v + static_cast<size_t>(m_writeIndex)];
    const SShadowData& read = m_shadowData[2 * v + static_cast<size_t>(m_readIndex)];
    write.m_bUseShadowParams = false;
    write.m_oShadowPlane.m_bValid = false;
    write.m_bReceiversConvexBodyValid = false;
    write.m_fViewportScale = read.m_fViewportScale;
  }
  // Without an active shadow pass no new map is drawn, so receivers get the no-shadow texture
  // instead of an old map.
  if ((GetActiveMask() & 2u) == 0 && noShadow != nullptr && m_pDevice != nullptr) m_pDevice->SetShadowmap(noShadow);
}

// The body is stored even when invalid, but Render then uses the interest body for the receivers.
void ShadowRenderSection::SetReceiversBody(int viewport, const KIV::SimpleConvexBody& body) {
  SShadowData* entry = GetWriteData(viewport);
  if (entry == nullptr) return;
  entry->m_receiversBody = body;
  entry->m_bReceiversConvexBodyValid = body.IsValid();
}

// Finds the volume whose shadows matter, taking the first choice that works: a box standing on the
// shadow plane, then the bounds of all casters, then a box around the camera. The plane counts
// only together with parameters set for this entry.
void ShadowRenderSection::ComputeInterestBody(const SShadowData& entry, KIV::CCamera* camera,
                                              const KIV::CAABoundingBox& objectsBounds, KIV::SimpleConvexBody& out) {
  const SceneEnvSettings::SShadowParams defaults;
  const SceneEnvSettings::SShadowParams& params = entry.m_bUseShadowParams ? entry.m_oShadowParams : defaults;
  const ShadowPlane& plane = entry.m_oShadowPlane;
  const float* n = plane.m_vNormal;
  const float length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  // A zero, infinite or NaN normal cannot be normalised and would spoil the box, so such a plane
  // is passed over.
  if (entry.m_bUseShadowParams && plane.m_bValid && length > 0.0f && std::isfinite(length)) {
    KIV::GVector3 normal, centre, target, reference;
    normal.SetComponents(n[0] / length, n[1] / length, n[2] / length);
    // With a top of 10 and a bottom of -2 the centre lies 4 along the normal and the half height
    // below is 6, which spans -2 to 10.
    const float middle = (params.m_fOOBBTop + params.m_fOOBBBottom) * 0.5f;
    centre.SetComponents(plane.m_vPoint[0] + normal.x * middle, plane.m_vPoint[1] + normal.y * middle,
                         plane.m_vPoint[2] + normal.z * middle);
    target.SetComponents(centre.x + normal.x, centre.y + normal.y, centre.z + normal.z);
    // The camera's view axis is the reference; one along the normal cannot orient the box, and the
    // world's x axis (or z, for a normal along x) takes its place.
    const float* view = camera != nullptr ? camera->GetWorldMatrix() : nullptr;
    reference.SetComponents(view != nullptr ? view[8] : 0.0f, view != nullptr ? view[9] : 0.0f, view != nullptr ? view[10] : 1.0f);
    KIV::GVector3 across;
    reference.Cross(across, normal);
    // A cross product near zero means the two directions are parallel. For a normal of (0, 1, 0)
    // seen straight along it, the reference becomes (1, 0, 0); for a normal of (1, 0, 0) it
    // becomes (0, 0, 1).
    if (across.LengthSquared() < 1.0e-8f) {
      reference.SetComponents(std::fabs(normal.x) < 0.9f ? 1.0f : 0.0f, 0.0f, std::fabs(normal.x) < 0.9f ? 0.0f : 1.0f);
    }
    KIV::GMatrix frame;
    // The target lies one normal away from the centre so that the frame's third axis follows the
    // normal; the box takes its height along that axis.
    LookAtFrame::Set(frame, centre, target, reference);
    KIV::GVector3 axes[3];
    for (int a = 0; a < 3; ++a) axes[a].SetComponents(frame.m[a][0], frame.m[a][1], frame.m[a][2]);
    // The sizes are whole sides: the box stands from "m_fOOBBBottom" to "m_fOOBBTop" over the point.
    const KIV::COOBoundingBox box(centre, axes[0], axes[1], axes[2], params.m_fOOBBSide * 0.5f,
                                  params.m_fOOBBSide * 0.5f, (params.m_fOOBBTop - params.m_fOOBBBottom) * 0.5f);
    out.Set(box);
    return;
  }
  // The second test turns away inverted bounds, whose maximum lies below their minimum.
  if (!objectsBounds.IsEmpty() && !(objectsBounds.GetMax()[0] < objectsBounds.GetMin()[0])) {
    out.Set(objectsBounds.GetMin(), objectsBounds.GetMax());
    return;
  }
  const float* world = camera != nullptr ? camera->GetWorldMatrix() : nullptr;
  // Without a camera the box is placed around the origin.
  const float at[3] = {world != nullptr ? world[12] : 0.0f, world != nullptr ? world[13] : 0.0f,
                       world != nullptr ? world[14] : 0.0f};
  const float minimum[3] = {at[0] - params.m_fOOBBSide, at[1] + params.m_fOOBBBottom, at[2] - params.m_fOOBBSide};
  const float maximum[3] = {at[0] + params.m_fOOBBSide, at[1] + params.m_fOOBBTop, at[2] + params.m_fOOBBSide};
  out.Set(minimum, maximum);
}

// Computes the interest bodies into the write half before the base class starts its visibility
// work, so Render uses them after the next Refresh. An entry that missed this step is caught in
// Render by the validity test on its body.
int ShadowRenderSection::UpdateVisibility(const std::vector<KIV::CCamera*>& cameras, float time, float frameTime) {
  if ((GetActiveMask() & 1u) != 0) {
    for (size_t v = 0; v < cameras.size(); ++v) {
      SShadowData* entry = GetWriteData(static_cast<int>(v));
      if (entry != nullptr) ComputeInterestBody(*entry, cameras[v], m_objectsBounds, entry->m_interestBody);
    }
  }
  return PVSRenderSection::UpdateVisibility(cameras, time, frameTime);
}

// Loads the manager with the entry's parameters, or the defaults, and then may move the first
// cascade onto the shadow plane's point. The manager is loaded anew on each call, so a shift made
// for one viewport or frame does not leak into the next.
void ShadowRenderSection::ApplyShadowParams(KIV::CCamera* camera, const SShadowData& entry) {
  const SceneEnvSettings::SShadowParams defaults;
  const SceneEnvSettings::SShadowParams& params = entry.m_bUseShadowParams ? entry.m_oShadowParams : defaults;
  // The camera's viewport as a fraction of the scene's size.
  float viewport[4] = {0.0f, 0.0f, 1.0f, entry.m_fViewportScale};
  const PrivateRenderTargetManager* targets = GetWorld() != nullptr ? GetWorld()->GetRenderTargets() : nullptr;
  if (camera != nullptr && targets != nullptr) {
    const int* pixels = camera->GetViewport();
    const float w = static_cast<float>(targets->GetConfiguration()->width);
    const float h = static_cast<float>(targets->GetConfiguration()->height);
    // Turns pixels into fractions of the configured size: {960, 0, 960, 1080} in 1920 by 1080
    // gives {0.5, 0, 0.5, 1} at a scale of 1. Empty sizes keep the full viewport set above and
    // avoid a division by zero.
    if (w > 0.0f && h > 0.0f && pixels[2] > 0 && pixels[3] > 0) {
      viewport[0] = static_cast<float>(pixels[0]) / w;
      viewport[1] = static_cast<float>(pixels[1]) / h;
      viewport[2] = static_cast<float>(pixels[2]) / w;
      viewport[3] = static_cast<float>(pixels[3]) / h * entry.m_fViewportScale;
    }
  }
  SetManagerParams(m_manager, params, viewport, entry.m_fZRangeMultiplier);
  // Near the plane's point the first cascade is centred on it for the frame.
  const ShadowPlane& plane = entry.m_oShadowPlane;
  if (camera == nullptr || !plane.m_bValid || !entry.m_CascadeOptions.m_centerFirstCascadeOnInterestVolume) return;
  const float* world = camera->GetWorldMatrix();
  float d2 = 0.0f;
  for (int c = 0; c < 3; ++c) d2 += (plane.m_vPoint[c] - world[12 + c]) * (plane.m_vPoint[c] - world[12 + c]);
  const float d = std::sqrt(d2);
  // Written as a negated less-than so that a NaN distance also leaves the cascades alone. With
  // fading values 50 and 10, a point 60 or more from the camera is ignored.
  if (!(d < params.m_dynamicShadowFadingParams[0] + params.m_dynamicShadowFadingParams[1])) return;
  if (entry.m_CascadeOptions.m_enableShadowInterestVolumeFrustumCheck) {
    // The visibility test needs planes that match the camera's present position and projection, so
    // stale ones are rebuilt first.
    if (camera->IsFrustumDirty() || camera->IsProjMatrixDirty() || !camera->GetWorldFrustum().IsBuilt()) {
      camera->UpdateWorldFrustum();
    }
    if (!camera->GetWorldFrustum().IsSphereVisible(plane.m_vPoint, 3.0f)) return;
  }
  KIV::CShadowmapManager::Cascade* first = m_manager.GetCascade(0);
  KIV::CShadowmapManager::Cascade* second = m_manager.GetCascade(1);
  // The old start is read before the first cascade is moved. The second cascade can then begin
  // there, which keeps the stretch in front of the moved cascade covered. It is written only if
  // the manager really has more than one cascade.
  const float oldStart = first->nearDistance;
  if (entry.m_CascadeOptions.m_moveBackSecondCascadeNear && m_manager.GetCascadeCount() > 1) {
    second->nearDistance = oldStart;
  }
  // The first cascade's far distance serves as its length. With a length of 20, a point at
  // distance 50 gives 40 to 60, and one at distance 5 gives 0 to 15, since the near end is held at
  // 0.
  const float span = params.CascadeViewFarDistances[0];
  first->nearDistance = std::max(d - span * 0.5f, 0.0f);
  first->farDistance = std::max(d + span * 0.5f, first->nearDistance);
}

void ShadowRenderSection::ApplyFovLimiter(const CascadeOptions& options) {
  if (!options.m_enableShadowCameraFOVLimiter || m_pShadowCamera == nullptr) return;
  float frustum[6];
  for (int i = 0; i < 6; ++i) frustum[i] = m_pShadowCamera->GetFrustumParams()[i];
  const float n = frustum[4], w = frustum[0];
  if (!(n > 0.0f) || !(w > 0.0f)) return;
  const float k = std::min(n * options.m_maxShadowHorizHalfFOVTangent / w, 1.0f);
  for (int i = 0; i < 4; ++i) frustum[i] *= k;
  m_pShadowCamera->SetFrustumParams(frustum);
  m_pShadowCamera->MarkFrustumDirty();
}

// Draws the casters into every cascade of one viewport's shadow map and then hands the map to the
// receivers. It reads the half that the last Refresh made readable; a viewport without an entry
// runs on defaults.
int ShadowRenderSection::Render(KIV::CRenderDevice* device, KIV::CCamera* camera, int viewport,
                                const KIV::uint8* visibility, int, float, float) {
  SShadowData* entry = Entry(viewport, m_readIndex);
  const SShadowData fallback;
  const SShadowData& data = entry != nullptr ? *entry : fallback;
  // Objects can change after Refresh has run, so the bounds and the interest body built from them
  // are renewed here before they are used.
  if (m_bBoundsDirty) {
    ComputeObjectsBounds();
    if (entry != nullptr) ComputeInterestBody(*entry, camera, m_objectsBounds, entry->m_interestBody);
  }
  if (GetLowQualityModels() && camera != nullptr) ApplyLowQualityLODs(camera);
  ApplyShadowParams(camera, data);
  m_manager.SetRenderFlags(kRenderFlags);
  if (m_pShadowCamera != nullptr && camera != nullptr) {
    // The narrowing and the shift below work on a copy, so the viewer's camera keeps its own
    // frustum and position. Copying comes first because it would overwrite both changes.
    m_pShadowCamera->Copy(*camera);
    ApplyFovLimiter(data.m_CascadeOptions);
    const SceneEnvSettings::SShadowParams defaults;
    const float shift = (data.m_bUseShadowParams ? data.m_oShadowParams : defaults).m_fViewCameraTranslationOnZAxis;
    if (shift != 0.0f) {
      float local[16];
      for (int i = 0; i < 16; ++i) local[i] = m_pShadowCamera->GetLocalMatrix()[i];
      // Moves the camera along its own z axis, which is the third row of the matrix: a shift of 5
      // with an axis of (0, 0, 1) adds 5 to z.
      for (int a = 0; a < 3; ++a) local[12 + a] += shift * local[8 + a];
      m_pShadowCamera->SetLocalMatrix(local);
    }
  }
  const int viewports = GetScene() != nullptr ? GetScene()->GetViewportCount() : GetViewportCount();
  m_manager.SetViewport(viewport, viewports);
  // An entry whose body was never computed (no update ran for it) takes it from this camera.
  KIV::SimpleConvexBody interest = data.m_interestBody;
  if (!interest.IsValid()) ComputeInterestBody(data, camera, m_objectsBounds, interest);
  const ShadowPlane& plane = data.m_oShadowPlane;
  float clip[4] = {plane.m_vNormal[0], plane.m_vNormal[1], plane.m_vNormal[2], 0.0f};
  // Completes the plane equation so that the plane's point gives 0: a normal of (0, 1, 0) through
  // (3, 2, 7) has a last term of -2. An invalid plane is passed on as null.
  clip[3] = -(clip[0] * plane.m_vPoint[0] + clip[1] * plane.m_vPoint[1] + clip[2] * plane.m_vPoint[2]);
  const int cascades = m_manager.Generate(interest, data.m_bReceiversConvexBodyValid ? data.m_receiversBody : interest,
                                          plane.m_bValid ? clip : nullptr);
  int result = 1;
  // Every cascade draws the same casters: a cascade's draw changes neither the objects nor what the
  // last update saw nor the camera, so the list the first cascade culls is the one each later
  // cascade would cull again, and each later cascade only logs it again and draws it.
  Culled casters;
  for (int i = 0; i < cascades; ++i) {
    const KIV::CShadowmapManager::Cascade* cascade = m_manager.GetCascade(i);
    if (RenderLibLog().IsEnabled()) {
      RenderLibLog().Debug("shadow pass %s: viewport %d cascade %d, %.1f-%.1f m, %d casters seen", GetName().c_str(),
                           viewport, i, static_cast<double>(cascade->nearDistance),
                           static_cast<double>(cascade->farDistance), CountVisible(viewport));
    } else {
      WaitForVisibility();  // as the count would have: the update's task is done before the cull
    }
    if (i == 0) {
      casters = Cull(device, camera, viewport, visibility);
    } else {
      LogCulled(viewport, casters);
    }
    // A cascade that fails to draw turns the result to 0, but the remaining cascades are still
    // drawn.
    if (DrawCulled(casters, device) != 1) result = 0;
  }
  // Undone only after the last cascade, because all of them draw the list that was culled with the
  // low-quality models in place.
  if (GetLowQualityModels()) RestoreLODs();
  // The receivers sample this viewport's map; after the last viewport the remaining slots share it.
  PrivateRenderTargetManager* targets = GetWorld() != nullptr ? GetWorld()->GetRenderTargets() : nullptr;
  if (targets != nullptr && m_manager.GetShadowMap() != nullptr) {
    targets->SetViewportShadowMap(viewport, m_manager.GetShadowMap(), m_manager.GetShadingData());
    // With 2 viewports rendered and 4 slots in the target manager, the last viewport's map also
    // goes into slots 2 and 3.
    if (viewport == viewports - 1) {
      for (int v = viewport + 1; v < targets->GetViewportCount(); ++v) {
        targets->SetViewportShadowMap(v, m_manager.GetShadowMap(), m_manager.GetShadingData());
      }
    }
  }
  return result;
}

// Goes by class id, not by C++ type: the shadow passes give false although they build on
// PVSRenderSection. Null gives false as well.
bool IsPVSRenderSection(const CWorldRenderSection* section) {
  if (section == nullptr) return false;
  switch (section->GetClassId()) {
    case SectionClass::kPVS:
    case SectionClass::kEnvmapPVS:
    case SectionClass::kGrassPVS:
    case SectionClass::kTessellablePVS:
      return true;
    default:
      return false;
  }
}

namespace {

// Each instantiation is an ordinary function, so the registry can hold its address and create a
// pass from the class id alone.
template <class T>
CWorldRenderSection* CreateCulledPass() {
  return MemNew<T>();
}

// An id that is already registered keeps its present creator, which makes repeated calls harmless.
template <class T>
void RegisterCulledPass() {
  CWorldRenderSection::Registry* registry = CWorldRenderSection::GetRegistry();
  if (!registry->Contains(T::kClassId)) registry->Register(T::kClassId, &CreateCulledPass<T>);
}

}  // namespace

// Has to run before one of these passes is created through the registry. The template names each
// type, so a new pass type needs its own line here.
void RegisterVisibilityPasses() {
  RegisterCulledPass<PVSRenderSection>();
  RegisterCulledPass<EnvmapPVSRenderSection>();
  RegisterCulledPass<GrassPVSRenderSection>();
  RegisterCulledPass<TessellablePVSRenderSection>();
  RegisterCulledPass<ShadowRenderSection>();
  RegisterCulledPass<ShadowLowResRenderSection>();
  RegisterCulledPass<ParticleRenderSection>();
  RegisterCulledPass<WaterInteractionRenderSection>();
}

}  // namespace RenderLib
