/*
 * Keeps the objects, targets, lighting and per-viewport state of one render pass, and supplies the
 * draw loop that derived passes share. Adding or removing an object raises a changed flag and a
 * count; UpdateObjectLists later hands the list to the sorting plug-in, rebuilds the low-quality
 * model list when that is switched on, and clears the flag. Render targets arrive through
 * SetInputTargets, which also passes the shadow map to the device. A low-quality draw goes between
 * ApplyLowQualityLODs and RestoreLODs, which share the entries made by RebuildLODLists. Render
 * itself draws nothing here and returns 1.
 */
#include "renderlib/WorldRenderSection.h"

#include <strings.h>

#include <algorithm>
#include <utility>

#include "kiv/render/Buffers.h"
#include "kiv/render/Camera.h"
#include "kiv/render/LODModel.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/render/VertexBuffer.h"
#include "renderlib/Base3dWorld.h"
#include "renderlib/scene/WorldScene.h"
#include "renderlib/scene/RenderItem.h"
#include "renderlib/scene/SceneEnvSettings.h"
#include "renderlib/scene/SortingPlugIns.h"
#include "renderlib/world/WorldConfigXml.h"

namespace RenderLib {

// The two masks are read against an object's flags by Accepts. "shadowcast" matches ShadowCast and
// gives required 0x20, so flags 0x60 pass and flags 0x40 are refused. MainRender is the one row
// that excludes: it takes any object without bit 0x80000.
CastCategory CastCategory::FromName(const char* name) {
  struct Row {
    const char* name;
    KIV::uint32 required;
    KIV::uint32 excluded;
  };
  static const Row kRows[] = {
      {"MainRender", 0, 0x80000u},        {"EnvCast", 0x100000u, 0},   {"ReflexCast", 0x200000u, 0},
      {"RearViewMirrorCast", 0x400000u, 0}, {"ShadowCast", 0x20u, 0},   {"ShadowCastCockpit", 0x40u, 0},
      {"ZPrepass", 0x800000u, 0},
  };
  CastCategory category;
  if (name == nullptr) return category;
  for (const Row& row : kRows) {
    if (strcasecmp(row.name, name) == 0) {
      category.required = row.required;
      category.excluded = row.excluded;
      break;
    }
  }
  return category;
}

CWorldRenderSection::Registry* CWorldRenderSection::GetRegistry() { return &Registry::Instance(); }

// The id is hashed from m_name rather than from the argument, so a null name hashes as the empty
// string. This needs m_name to stay declared before m_nameId, since members are initialised in
// declaration order.
CWorldRenderSection::CWorldRenderSection(const char* name, KIV::uint32 classId)
    : m_name(name != nullptr ? name : ""), m_nameId(KIV::Hash64(m_name.c_str())), m_classId(classId) {}

CWorldRenderSection::~CWorldRenderSection() {
  // The plug-in outlives this body and is destroyed with the members, so its back pointer is
  // cleared first.
  if (m_pPlugIn != nullptr) m_pPlugIn->SetSection(nullptr);
}

int CWorldRenderSection::Initialize(KIV::CRenderDevice* device, Base3dWorld* world) {
  (void)device;
  m_pWorld = world;
  // A plug-in that answers -1 ends the set-up before any lighting is attached, though the world is
  // already kept.
  if (m_pPlugIn != nullptr && m_pPlugIn->Initialize() == -1) return -1;
  AttachLighting(world);
  return 1;
}

// The pointer kept here leads into the environment's own data. Call this again after changing the
// lighting category or replacing the environment, as the setter of the category looks nothing up.
void CWorldRenderSection::AttachLighting(Base3dWorld* world) {
  m_pLighting = nullptr;
  SceneEnvSettings* environment = world != nullptr ? world->GetEnvironment() : nullptr;
  if (environment == nullptr) return;
  const SceneLighting& lighting = environment->Lighting;
  m_pLighting = &lighting.DefaultLighting;
  // This is the category a new section starts with; it means the default lighting, so no search is
  // needed. For other categories the first custom match wins, and the default stays when none
  // matches.
  if (m_lightingCategory == 0x33FF64F132C2B49Dull) return;
  for (int i = 0; i < lighting.CustomLightings.Count(); ++i) {
    if (lighting.CustomLightings[i].Category.ToUInt64() == m_lightingCategory) {
      m_pLighting = &lighting.CustomLightings[i];
      return;
    }
  }
}

void CWorldRenderSection::SetName(const char* name) {
  m_name = name != nullptr ? name : "";
  m_nameId = KIV::Hash64(m_name.c_str());
}

bool CWorldRenderSection::Accepts(const KIV::CObject3d* object) const {
  if (object == nullptr) return false;
  const KIV::uint32 flags = object->GetFlags();
  // One shared bit is enough: required 0x60 would accept an object with only 0x20. A zero mask
  // switches its test off.
  if (m_cast.required != 0 && (flags & m_cast.required) == 0) return false;
  if (m_cast.excluded != 0 && (flags & m_cast.excluded) != 0) return false;
  return true;
}

bool CWorldRenderSection::Contains(const KIV::CObject3d* object) const {
  return object != nullptr && m_objects.ContainsObject(object);
}

bool CWorldRenderSection::AddObject(KIV::CObject3d* object) {
  if (!Accepts(object) || Contains(object)) return false;
  if (!m_objects.Add(object)) return false;
  m_bObjectsChanged = true;
  ++m_objectListChanges;
  // The matrix is made only at this moment, so the reflection mode has to be set before the
  // objects are added. Refresh recomputes the entries that exist and creates none.
  if (m_reflectionMode == kReflectionPrecomputed) StoreReflectionMatrix(object);
  return true;
}

bool CWorldRenderSection::RemoveObject(KIV::CObject3d* object) {
  if (!Contains(object)) return false;
  m_objects.Remove(object);
  m_bObjectsChanged = true;
  ++m_objectListChanges;
  // The removal above may have released the last reference, so the pointer is only compared here,
  // not followed.
  std::erase_if(m_reflectionMatrices, [object](const auto& entry) { return entry.first == object; });
  return true;
}

void CWorldRenderSection::RemoveAll() {
  m_objects.RemoveAll();
  m_bObjectsChanged = true;
  ++m_objectListChanges;
  m_reflectionMatrices.clear();
}

// The normal (a, b, c) must have unit length. Points are row vectors, with the translation in the
// last row. For the plane y = 3 (b = 1, d = -3), m[5] is -1 and m[13] is 6, so y = 5 maps to 1.
void CWorldRenderSection::ReflectionMatrixOfPlane(float a, float b, float c, float d, float out[16]) {
  const float m[16] = {1 - 2 * a * a, -2 * a * b,    -2 * a * c,    0,  -2 * a * b, 1 - 2 * b * b, -2 * b * c, 0,
                       -2 * a * c,    -2 * b * c,    1 - 2 * c * c, 0,  -2 * a * d, -2 * b * d,    -2 * c * d, 1};
  for (int i = 0; i < 16; ++i) out[i] = m[i];
}

void CWorldRenderSection::StoreReflectionMatrix(const KIV::CObject3d* object) {
  // No object carries a reflection point here: every object mirrors in the ground plane y = 0.
  std::vector<float> matrix(16);
  ReflectionMatrixOfPlane(0.0f, 1.0f, 0.0f, 0.0f, matrix.data());
  // One entry is kept per object: an existing one is overwritten in place, and only an unknown
  // object adds to the list.
  for (auto& entry : m_reflectionMatrices) {
    if (entry.first == object) {
      entry.second = std::move(matrix);
      return;
    }
  }
  m_reflectionMatrices.emplace_back(object, std::move(matrix));
}

// The old plug-in is detached before reset destroys it. Null leaves the section without one. Only
// the back pointer is set here: Initialize starts the plug-in, and UpdateObjectLists gives it the
// objects while the changed flag is set.
void CWorldRenderSection::SetPlugIn(CWRSPlugInInterface* plugIn) {
  if (m_pPlugIn != nullptr) m_pPlugIn->SetSection(nullptr);
  m_pPlugIn.reset(plugIn);
  if (m_pPlugIn != nullptr) m_pPlugIn->SetSection(this);
}

void CWorldRenderSection::SetRenderStates(const std::vector<RenderStateItem>& items) {
  m_renderStates.clear();
  m_renderStates.reserve(items.size());
  for (const RenderStateItem& item : items) m_renderStates.push_back({item.category, item.state, item.value});
}

bool CWorldRenderSection::IsVisibilitySection() const {
  return m_classId == SectionClass::kPVS || m_classId == SectionClass::kGrassPVS ||
         m_classId == SectionClass::kTessellablePVS;
}

void CWorldRenderSection::SetPhotoMode(bool on) {
  m_bPhotoMode = on;
  // Every cell is marked on each call, whether the mode goes on, off or stays as it was.
  m_cellRefresh.assign(m_cellRefresh.size(), true);
}

}  // namespace RenderLib

namespace RenderLib {

int CWorldRenderSection::Render(KIV::CRenderDevice*, KIV::CCamera*, int, const KIV::uint8*, int, float, float) {
  return 1;
}

void CWorldRenderSection::SetViewportCount(int count, Base3dWorld*) {
  if (count < 0) count = 0;
  // Flags of viewports that remain keep their values; shrinking drops those at the end.
  if (static_cast<size_t>(count) != m_viewportFlags.size()) m_viewportFlags.resize(static_cast<size_t>(count), 0);
}

int CWorldRenderSection::UpdateVisibility(const std::vector<KIV::CCamera*>&, float, float) { return 1; }

KIV::uint32 CWorldRenderSection::MatchesFlags(const SceneSectionEntry& entry) const {
  return MatchesFlags(entry.enabledMask);
}

void CWorldRenderSection::Refresh() {
  if (m_bLodRebuild) {
    RebuildLODLists();
    m_bLodRebuild = false;
  }
  std::swap(m_bChanged[0], m_bChanged[1]);
  if (m_bReflectionRebuild) {
    // Storing during this walk is sound because each object is already in the list: its entry is
    // replaced and the vector does not grow, which would invalidate the loop.
    for (auto& entry : m_reflectionMatrices) StoreReflectionMatrix(entry.first);
    m_bReflectionRebuild = false;
  }
}

void CWorldRenderSection::UpdateObjectLists() {
  // This test must come before the block below, which clears m_bObjectsChanged; afterwards the
  // level-of-detail list would miss the change.
  if (m_bLowQualityModels && (m_bObjectsChanged || m_bChanged[0])) {
    m_bLodRebuild = true;
    m_bChanged[0] = false;
  }
  if (m_bObjectsChanged) {
    // The plug-in receives the address of the section's own list, not a copy.
    if (m_pPlugIn != nullptr) m_pPlugIn->SetObjects(&m_objects);
    m_bObjectsChanged = false;
  }
  if (m_bLodRebuild) {
    RebuildLODLists();
    m_bLodRebuild = false;
  }
}

void CWorldRenderSection::SetInputTargets(KIV::CRenderDevice* device, const RenderTargetSet& set) {
  // The explicit copy selects the overload taking an rvalue; passing the set itself would call
  // this method again without end.
  SetInputTargets(device, RenderTargetSet(set));
}

void CWorldRenderSection::SetInputTargets(KIV::CRenderDevice* device, RenderTargetSet&& set) {
  m_targets = std::move(set);
  HandShadowmapToDevice(device);
}

void CWorldRenderSection::HandShadowmapToDevice(KIV::CRenderDevice* device) {
  // Without a device the targets are still kept, but no shadow map is handed on.
  if (device != nullptr) device->SetShadowmap(m_targets.shadowMap);
}

// The returned pointer holds until the object's matrix is recomputed or the object is removed.
const float* CWorldRenderSection::GetReflectionMatrix(const KIV::CObject3d* object) const {
  for (const auto& entry : m_reflectionMatrices) {
    if (entry.first == object) return entry.second.data();
  }
  return nullptr;
}

// Objects that are not level-of-detail models, or have no levels, get no entry. Entries hold plain
// pointers without a reference, so the list must be rebuilt after objects leave and before levels
// are applied or restored.
void CWorldRenderSection::RebuildLODLists() {
  m_lods.clear();
  constexpr int kDefaultLevel = 2;
  for (int i = 0; i < m_objects.GetSize(); ++i) {
    auto* model = dynamic_cast<KIV::CLODModel3d*>(m_objects.GetAt(i));
    if (model == nullptr) continue;
    const int levels = model->GetNumLODs();
    if (levels <= 0) continue;
    int chosen;
    switch (m_lodMode) {
      case 1: chosen = levels - 1; break;
      case 2: chosen = kDefaultLevel; break;  // no object names its own low-quality level here
      case 3: chosen = KIV::CLODModel3d::LODLEVEL_AUTO; break;
      case 4: chosen = levels - 1; break;
      default: chosen = kDefaultLevel; break;
    }
    // The distant level is one coarser than the chosen one, capped at the coarsest. With 5 levels,
    // chosen 2 gives 3; chosen 4 or automatic gives 4.
    const int distant = chosen != KIV::CLODModel3d::LODLEVEL_AUTO && chosen + 1 < levels - 1 ? chosen + 1 : levels - 1;
    m_lods.push_back({model, model->GetActiveLOD(), chosen, distant});
  }
}

// The current level is saved anew on each call, so every call needs its RestoreLODs before the
// next; a second call in between would save the lowered level as the original.
void CWorldRenderSection::ApplyLowQualityLODs(KIV::CCamera* camera) {
  const float* eye = camera != nullptr ? camera->GetWorldMatrix() + 12 : nullptr;
  for (LodEntry& entry : m_lods) {
    auto* model = static_cast<KIV::CLODModel3d*>(entry.model);
    entry.saved = model->GetActiveLOD();
    float d2 = 0.0f;
    if (eye != nullptr) {
      float world[16];
      model->ComputeWorldMatrix(world);
      // Squared distance between the two translation rows, which spares a square root. Without a
      // camera it stays 0, so each model counts as near.
      for (int c = 0; c < 3; ++c) d2 += (world[12 + c] - eye[c]) * (world[12 + c] - eye[c]);
    }
    int wanted = entry.chosen;
    if (entry.chosen == KIV::CLODModel3d::LODLEVEL_AUTO) {
      // The limit is squared too: a model 10 units away (100) takes level 1, one 20 units away
      // (400) takes level 2. The section's own distance limit plays no part in automatic mode.
      wanted = d2 < 200.0f ? 1 : 2;
    } else if (m_fLowQualityDistanceSquared > 0.0f && d2 > m_fLowQualityDistanceSquared) {
      wanted = entry.distant;
    }
    // A level is only ever made coarser: a model already at 3 keeps it when 2 is wanted. An
    // automatic model is always pinned to the wanted level.
    if (entry.saved == KIV::CLODModel3d::LODLEVEL_AUTO || entry.saved < wanted) model->SetActiveLOD(wanted);
  }
}

void CWorldRenderSection::RestoreLODs() {
  for (LodEntry& entry : m_lods) static_cast<KIV::CLODModel3d*>(entry.model)->SetActiveLOD(entry.saved);
}

int CWorldRenderSection::DrawPrimitiveList(const RenderList* list, KIV::CRenderDevice* device, bool useOverrideMaterial) {
  if (list == nullptr || device == nullptr) return 1;
  (void)useOverrideMaterial;  // the headless draw records no material
  // Two or three device calls an item: the lock is taken once for them all.
  const auto hold = device->HoldCalls();
  // The device's calls change no list, so its count and items are read once.
  const int count = list->count;
  RenderItem* const* items = list->items;
  // While the device keeps no log a draw records nothing, and nothing in the loop reads the world
  // transform: only the last item's placement stays. It is set once, before the next recorded draw or
  // at the end, so the device holds the same transform after the loop and every logged draw its own.
  const KIV::CObject3d* placed = nullptr;
  float scratch[16];
  // The program sets the device's log once, before anything is drawn: without it the loop only places
  // the instances and finds the last item's object, and asks no more.
  if (!KIV::CRenderDevice::LogsKept()) {
    for (int i = 0; i < count; ++i) {
      const RenderItem* item = items[i];
      // The same skip test stands in the logging loop below. Both must agree, or the device would
      // end with a different transform depending on whether a log is kept.
      if (item == nullptr || item->enabled == 0 || item->customDraw != 0 || item->mesh == nullptr) continue;
      if (item->object != nullptr) placed = item->object;
      if (KIV::IVertexBuffer* instances = item->mesh->GetInstanceBuffer()) {
        const KIV::uint32 stride = instances->GetStride();
        device->SetInstanceBuffer(instances, stride, 0, InstanceCount(instances->GetNumElements(), stride));
      }
    }
    if (placed != nullptr) device->SetTransform(hold, 0, placed->World(scratch));
    return 1;
  }
  for (int i = 0; i < count; ++i) {
    const RenderItem* item = items[i];
    if (item == nullptr || item->enabled == 0 || item->customDraw != 0 || item->mesh == nullptr) continue;
    KIV::CMesh* mesh = item->mesh;
    // Drawn at the world product the list was sorted and culled by (the object's kept one).
    if (item->object != nullptr) placed = item->object;
    // An instanced mesh draws once per instance record; a record of no size is one instance.
    if (KIV::IVertexBuffer* instances = mesh->GetInstanceBuffer()) {
      const KIV::uint32 stride = instances->GetStride();
      device->SetInstanceBuffer(instances, stride, 0, InstanceCount(instances->GetNumElements(), stride));
    }
    if (placed != nullptr) {
      device->SetTransform(hold, 0, placed->World(scratch));
      // Cleared once set, so a following item without an object issues no transform and draws
      // under the one still on the device.
      placed = nullptr;
    }
    const KIV::CIndexBuffer* indices = mesh->GetIndexBuffer();
    // Counted as triangles, from the indices or, without an index buffer, from the vertices: 36
    // give 12, and a remainder is dropped.
    const KIV::uint32 primitives = indices != nullptr ? indices->GetIndexCount() / 3 : mesh->GetVertexCount() / 3;
    device->DrawIndexedPrimitive(static_cast<int>(mesh->GetPrimitiveType()), 0, 0, mesh->GetVertexCount(), 0, primitives);
  }
  if (placed != nullptr) device->SetTransform(hold, 0, placed->World(scratch));
  return 1;
}

}  // namespace RenderLib
