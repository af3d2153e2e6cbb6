#include "renderlib/scene/SortingPlugIns.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "kiv/core/Hash.h"
#include "kiv/meta/GVariant.h"
#include "kiv/render/Camera.h"
#include "kiv/render/Controller.h"
#include "kiv/render/LODModel.h"
#include "kiv/render/RenderObjects.h"
#include "renderlib/world/Sorters.h"

namespace RenderLib {

namespace {

constexpr KIV::uint64 kAlphaSortPriority = KIV::Hash64("AlphaSortPriority");

// The object as a LOD model (`asModel`, its cast) when its class is one the plug-ins know as a model's.
const KIV::CLODModel3d* AsLodModel(const KIV::CObject3d* object, const KIV::CLODModel3d* asModel) {
  const KIV::uint32 cls = object->GetClassID();
  if (cls != KIV::CLODModel3d::kClassId && cls != KIV::CLODModel3d::kRuntimeClassId &&
      cls != KIV::CInstancingLODModel3d::kClassId) {
    return nullptr;
  }
  return asModel;
}

// The object's local matrices combined up its parents (row vectors: local first), each product a
// running sum cleared first. That is the object's own world matrix, which it keeps while it and its
// parents stand still, except that a sum cleared first turns a -0 into +0: adding +0 to each element
// does the same and changes nothing else (x + +0 is x for any other x, a NaN included).
void WorldMatrix(const KIV::CObject3d* object, float* out) {
  object->ComputeWorldMatrix(out);
  if (object->GetParent() == nullptr) return;
  for (int i = 0; i < 16; ++i) out[i] = 0.0f + out[i];
}

// Whether the object at position i, within the plug-in's TakenRange, is taken this frame: its filter
// byte (read first, before the object) is set and it is not hidden. The range keeps i - first within
// the filter's bytes.
bool Takes(const KIV::CObject3d* object, const PlugInFilter* filter, int i, int first) {
  if (filter != nullptr && filter->flags[i - first] == 0) return false;
  return object != nullptr && (object->GetFlags() & KIV::CObject3d::kFlagHidden) == 0;
}

// Appends the items of one level of the object (a custom-draw item when it has no drawable meshes).
// Called by CWRSPlugInSort::GetRenderList and CWRSPlugInPresort::Presort. Forced inline, as measured:
// without the attribute the list builders cost 2.4 M instructions more over the 3000-frame demo
// profile.
[[gnu::always_inline]] inline void AppendItems(PlugInObjectRecord* record, int level, bool skinnedByClass,
                                               std::vector<RenderItem>& out) {
  KIV::CObject3d* object = record->object;
  const auto append = [&](KIV::CMesh* mesh) -> RenderItem& {
    RenderItem& item = out.emplace_back();
    item.mesh = mesh;
    item.object = object;
    item.reflectionMatrix = record->reflectionMatrix;
    item.dynamicReflection = record->dynamicReflection;
    item.record = record;
    return item;
  };
  // A skinned item draws with its controller and the skinning technique; when skinning goes by class,
  // only a level-of-detail model's controller is used, so no other object looks for one.
  const auto skinOf = [&]() -> KIV::Controller* {
    const bool mayBeSkinned = !skinnedByClass || record->plainLodClass != 0;
    return mayBeSkinned ? object->GetControllerById(KIV::SkinController::kClassId) : nullptr;
  };
  const auto appendSkinned = [&](KIV::CMesh* mesh, KIV::Controller* skin) {
    RenderItem& item = append(mesh);
    if (skin != nullptr) {
      item.skinController = skin;
      item.techniqueIndex = 1;
    }
  };
  // A mesh with materials draws as an item; an object with no mesh, or any that does not, draws itself.
  const auto drawable = [](const KIV::CMesh* mesh) { return mesh != nullptr && mesh->GetMaterialCount() > 0; };
  const auto appendCustomDraw = [&]() { append(nullptr).customDraw = 1; };
  const KIV::CLODModel3d* model = record->lodView;
  // No LOD model of any class (so no lodView either).
  if (record->ownMeshOnly != 0) {
    // An object that is no model holds its own mesh alone (what its mesh array answers, without the
    // array's two calls): the walk below for at most one mesh.
    KIV::CMesh* mesh = object->GetMesh();
    if (!drawable(mesh)) {
      appendCustomDraw();
      return;
    }
    appendSkinned(mesh, skinOf());
    return;
  }
  // The level's meshes for a model, where the model keeps them; any other object's meshes are asked
  // for once each (all of them when they are few, as they nearly always are).
  constexpr int kOwnMeshes = 8;
  KIV::CMesh* own[kOwnMeshes];
  int count = 0;
  KIV::CMesh* const* meshes = nullptr;
  if (model != nullptr) {
    meshes = model->GetLevelMeshes(level, count);
  } else {
    count = object->GetMeshCount();
    if (count <= kOwnMeshes) {
      for (int i = 0; i < count; ++i) own[i] = object->GetMeshAt(i);
      meshes = own;
    }
  }
  const auto meshAt = [&](int i) { return meshes != nullptr ? meshes[i] : object->GetMeshAt(i); };
  bool allDrawable = count > 0;
  for (int i = 0; i < count && allDrawable; ++i) allDrawable = drawable(meshAt(i));
  if (!allDrawable) {
    appendCustomDraw();
    return;
  }
  KIV::Controller* const itemSkin = skinOf();
  for (int i = 0; i < count; ++i) appendSkinned(meshAt(i), itemSkin);
}

template <class T>
CWRSPlugInInterface* NewPlugIn() {
  return new (std::nothrow) T();
}

const bool g_plugInsRegistered = [] {
  RegisterSortingPlugIns();
  return true;
}();

}  // namespace

void RegisterSortingPlugIns() {
  (void)g_plugInsRegistered;
  PlugInRegistry& registry = PlugInRegistry::Instance();
  registry.Register(CWRSPlugInInterface::kPresortId, &NewPlugIn<CWRSPlugInPresort>);
  registry.Register(CWRSPlugInInterface::kSortId, &NewPlugIn<CWRSPlugInSort>);
  registry.Register(CWRSPlugInInterface::kRealtimePresortId, &NewPlugIn<CWRSPlugInRealtimePresort>);
}

CWRSPlugInInterface::~CWRSPlugInInterface() = default;

CWRSPlugInInterface* CWRSPlugInInterface::Create(KIV::uint32 plugInId, KIV::uint32 sorterId) {
  CWRSPlugInInterface* plugIn = PlugInRegistry::Instance().Create(plugInId != 0 ? plugInId : kSortId);
  if (plugIn != nullptr && plugInId != 0) plugIn->SetSorter(CSorter::Create(sorterId));
  return plugIn;
}

void CWRSPlugInInterface::SetSorter(CSorter* sorter) { m_pSorter.reset(sorter); }

void CWRSPlugInInterface::Clear() { m_records.clear(); }

void CWRSPlugInInterface::SetObjects(const PlugInObjectList* objects) {
  Clear();
  m_pObjects = objects;
  if (objects == nullptr) return;
  m_records.reserve(static_cast<size_t>(objects->GetCount()));
  for (int i = 0; i < objects->GetCount(); ++i) {
    auto record = std::make_unique<PlugInObjectRecord>();
    KIV::CObject3d* object = objects->GetAt(i);
    record->object = object;
    record->index = i;
    if (object != nullptr) {
      // An object keeps its class: its view as a LOD model and its class test are made once.
      const auto* asModel = dynamic_cast<const KIV::CLODModel3d*>(object);
      record->lodView = AsLodModel(object, asModel);
      record->lodModel = record->lodView != nullptr ? 1 : 0;
      record->plainLodClass = object->GetClassID() == KIV::CLODModel3d::kClassId ? 1 : 0;
      record->ownMeshOnly = asModel == nullptr ? 1 : 0;
      if (const KIV::GVariant* priority = object->FindUserProperty(kAlphaSortPriority)) record->priority = priority->GetInt();
    }
    m_records.push_back(std::move(record));
  }
}

KIV::int32 CWRSPlugInInterface::DepthKey(double z) {
  const double key = z * 1000.0 + 0.5;
  if (std::isnan(key)) return 0;
  if (key >= static_cast<double>(std::numeric_limits<KIV::int32>::max())) return std::numeric_limits<KIV::int32>::max();
  if (key <= static_cast<double>(std::numeric_limits<KIV::int32>::min())) return std::numeric_limits<KIV::int32>::min();
  return static_cast<KIV::int32>(key);
}

double CWRSPlugInInterface::ViewDepth(const KIV::CObject3d* object, const float* view) {
  float world[16];
  WorldMatrix(object, world);
  return DepthIn(world, object->GetLocalBoundingSphere(), view);
}

void CWRSPlugInInterface::TakenRange(const PlugInFilter* filter, int first, int& begin, int& end) const {
  const int count = m_pObjects != nullptr ? std::min(m_pObjects->GetCount(), static_cast<int>(m_records.size())) : 0;
  begin = std::max(first, 0);
  end = filter == nullptr ? count : filter->flags == nullptr ? 0 : std::min(count, first + std::max(filter->count, 0));
}

int CWRSPlugInInterface::ModelLevelOf(const PlugInObjectRecord& record, KIV::CCamera* camera, const float* world) {
  const KIV::CLODModel3d* model = record.lodView;
  const int forced = model->GetActiveLOD();
  if (forced != KIV::CLODModel3d::LODLEVEL_AUTO && forced >= 0) return forced;
  if (camera == nullptr) return 0;
  const float* eye = camera->GetWorldMatrix();
  float scratch[16];
  if (world == nullptr) world = record.object->World(scratch);
  const float dx = world[12] - eye[12], dy = world[13] - eye[13], dz = world[14] - eye[14];
  return model->GetLODLevelBySquareDistance(dx * dx + dy * dy + dz * dz, 1.0f);
}

RenderList* CWRSPlugInSort::GetRenderList(const PlugInFilter* filter, int first, KIV::CRenderDevice*,
                                          KIV::CCamera* camera) {
  m_items.clear();
  m_list.count = 0;
  m_list.items = nullptr;
  if (m_pObjects == nullptr || m_records.empty()) {
    m_pointers.clear();  // no tail of the last list's pointers left behind
    return &m_list;
  }
  // The depth keys are written only for a sorter that reads them; otherwise they stay stale, or 0.
  const bool depth = m_pSorter && m_pSorter->ReadsDepth();
  double column[4] = {};
  const bool haveView = camera != nullptr;
  if (depth && haveView) {
    float view[16];
    KIV::CCamera::ComputeViewMatrix(camera->GetWorldMatrix(), view);
    for (int k = 0; k < 4; ++k) column[k] = view[2 + 4 * k];
  }
  int begin = 0, end = 0;
  TakenRange(filter, first, begin, end);
  for (int i = begin; i < end; ++i) {
    PlugInObjectRecord* record = m_records[static_cast<size_t>(i)].get();
    if (!Takes(record->object, filter, i, first)) continue;
    // One product serves the depth and the level: nothing moves while the list is made. Without the
    // depth, the level asks for it only of a model that chooses by distance.
    float scratch[16];
    const float* world = nullptr;
    if (depth) {
      world = record->object->World(scratch);
      record->depthKey = DepthKey(DepthIn(world, record->object->GetLocalBoundingSphere(), haveView ? column : nullptr));
    }
    record->visible = 1;
    AppendItems(record, LevelOf(*record, camera, world), true, m_items);
  }
  // Sized once and written in place: the items are all made, so their addresses stand.
  m_pointers.resize(m_items.size());
  RenderItem* next = m_items.data();
  for (RenderItem*& pointer : m_pointers) pointer = next++;
  if (m_pSorter && !m_pointers.empty()) m_pSorter->Sort(m_pointers.data(), m_pointers.data() + m_pointers.size());
  m_list.count = static_cast<int>(m_pointers.size());
  m_list.items = m_pointers.data();
  return &m_list;
}

void CWRSPlugInPresort::Clear() {
  CWRSPlugInInterface::Clear();
  m_bPresorted = false;
  m_items.clear();
  m_objectItems.clear();
  m_sorted.clear();
  m_visible.clear();
  m_output.clear();
}

void CWRSPlugInPresort::Presort(KIV::CCamera* camera) {
  m_items.clear();
  m_objectItems.assign(m_records.size(), ObjectItems());
  float view[16];
  const bool haveView = camera != nullptr;
  if (haveView) KIV::CCamera::ComputeViewMatrix(camera->GetWorldMatrix(), view);
  for (size_t i = 0; i < m_records.size(); ++i) {
    PlugInObjectRecord* record = m_records[i].get();
    if (record->object == nullptr) continue;
    record->depthKey = DepthKey(ViewDepth(record->object, haveView ? view : nullptr));
    record->visible = 0;
    const KIV::CLODModel3d* model = record->lodView;
    const int levels = model != nullptr ? std::max(model->GetNumLODs(), 1) : 1;
    for (int level = 0; level < levels; ++level) {
      m_objectItems[i].levelStart.push_back(static_cast<int>(m_items.size()));
      AppendItems(record, level, false, m_items);
    }
    m_objectItems[i].levelStart.push_back(static_cast<int>(m_items.size()));
  }
  m_sorted.clear();
  m_sorted.reserve(m_items.size());
  for (RenderItem& item : m_items) m_sorted.push_back(&item);
  // Without a sorter the gathered order stands.
  if (m_pSorter && !m_sorted.empty()) m_pSorter->Sort(m_sorted.data(), m_sorted.data() + m_sorted.size());
  for (size_t p = 0; p < m_sorted.size(); ++p) m_sorted[p]->sortedPosition = static_cast<KIV::uint32>(p);
  m_bPresorted = true;
}

RenderList* CWRSPlugInPresort::GetRenderList(const PlugInFilter* filter, int first, KIV::CRenderDevice*,
                                             KIV::CCamera* camera) {
  m_list.count = 0;
  m_list.items = nullptr;
  if (m_pObjects == nullptr || m_records.empty()) return &m_list;
  if (!m_bPresorted) Presort(camera);
  if (m_bRealtime) {
    m_visible.clear();
    m_output.clear();
  } else {
    for (RenderItem& item : m_items) item.enabled = 0;
  }
  int begin = 0, end = 0;
  TakenRange(filter, first, begin, end);
  for (int i = begin; i < end; ++i) {
    PlugInObjectRecord* record = m_records[static_cast<size_t>(i)].get();
    if (!Takes(record->object, filter, i, first)) continue;
    const std::vector<int>& starts = m_objectItems[static_cast<size_t>(i)].levelStart;
    if (starts.size() < 2) continue;
    int level = LevelOf(*record, camera);
    level = std::clamp(level, 0, static_cast<int>(starts.size()) - 2);
    for (int k = starts[static_cast<size_t>(level)]; k < starts[static_cast<size_t>(level) + 1]; ++k) {
      RenderItem& item = m_items[static_cast<size_t>(k)];
      item.enabled = 1;
      if (m_bRealtime) m_visible.push_back(item.sortedPosition);
    }
  }
  if (!m_bRealtime) {
    m_list.count = static_cast<int>(m_sorted.size());
    m_list.items = m_sorted.data();
    return &m_list;
  }
  std::sort(m_visible.begin(), m_visible.end());
  m_output.reserve(m_visible.size());
  for (KIV::uint32 position : m_visible) m_output.push_back(m_sorted[position]);
  m_list.count = static_cast<int>(m_output.size());
  m_list.items = m_output.data();
  return &m_list;
}

}  // namespace RenderLib
