/*
 * Links scene objects into a tree, culls them by bounding sphere, and keeps the materials, meshes
 * and animation that go with them. A link change marks the moved child as changed and raises a
 * global hierarchy stamp; culling then multiplies local matrices up the parents and tests the
 * placed sphere against the frustum. Animation feeds the same path, as an animator samples tracks
 * by node ID and writes local matrices into its targets. Ownership is by reference count: setters
 * that replace a held object take the new reference before dropping the old one, so setting the
 * object already held does not destroy it.
 */
#include "kiv/render/RenderObjects.h"

#include <cmath>
#include <cstring>

#include "kiv/core/Hash.h"
#include "kiv/core/RowProduct.h"
#include "kiv/render/Frustum.h"
#include "kiv/render/HierarchyStamp.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "kiv/meta/PropertyCollection.h"
#include "kiv/render/Buffers.h"
#include "kiv/render/Controller.h"
#include "kiv/render/Effect.h"
#include "kiv/render/MaterialData.h"
#include "kiv/render/MaterialParams.h"
#include "kiv/threads/Thread.h"

#include <atomic>
#include <mutex>

namespace KIV {

namespace {

// The last hierarchy stamp given out.
std::atomic<uint64> g_lastHierarchyStamp{0};

// Called when tree links change. The release order pairs with the acquire load in HierarchyStamp,
// so a reader that sees the new count also sees the link writes made before it.
void Relinked() { g_lastHierarchyStamp.fetch_add(1, std::memory_order_release); }

// The data resources of the materials that have any, by material: kept apart from the material so
// that the material's layout stays as every unit knows it.
struct MaterialDataTable {
  // Guards the whole table, inner maps included. It is not recursive, so code holding it must not
  // call anything that may come back to the table.
  std::mutex lock;
  // Each pointer stored here owns one reference, taken in SetMaterialDataResource.
  std::map<const Material*, std::map<uint32, Object*>> resources;
};

MaterialDataTable& DataTable() {
  static MaterialDataTable* table = new MaterialDataTable();  // outlives every material
  return *table;
}

// Takes the material's data resources out of the table (the caller releases them).
std::map<uint32, Object*> TakeDataResources(const Material* material) {
  // The entries are moved out under the lock and released by the caller after it is dropped,
  // because a Release can run a destructor that needs this lock again.
  MaterialDataTable& table = DataTable();
  std::lock_guard<std::mutex> guard(table.lock);
  auto it = table.resources.find(material);
  if (it == table.resources.end()) return {};
  std::map<uint32, Object*> taken = std::move(it->second);
  table.resources.erase(it);
  return taken;
}

}  // namespace

// Puts data in the material's slot for the semantic, or empties the slot when data is null.
// Emptying a slot that holds nothing still returns true; only a null material gives false.
bool SetMaterialDataResource(Material* material, uint32 semantic, Object* data) {
  if (material == nullptr) return false;
  if (data != nullptr) {
    data->AddRef();
    // Gives the semantic a resource index as well. The index stays when the data is later cleared,
    // so the indices after it do not shift.
    if (material->GetResourceIndex(semantic) < 0) material->DeclareResource(semantic);
  }
  Object* previous = nullptr;
  {
    MaterialDataTable& table = DataTable();
    std::lock_guard<std::mutex> guard(table.lock);
    auto it = table.resources.find(material);
    if (it != table.resources.end()) {
      auto slot = it->second.find(semantic);
      if (slot != it->second.end()) {
        previous = slot->second;
        it->second.erase(slot);
      }
      // The inner map is dropped only when clearing. When new data follows, the insertion below
      // uses the same map again.
      if (data == nullptr && it->second.empty()) table.resources.erase(it);
    }
    if (data != nullptr) table.resources[material][semantic] = data;
  }
  // Outside the locked block: if this is the last reference, the destructor that runs may be a
  // material's, which locks the table itself.
  if (previous != nullptr) previous->Release();
  return true;
}

// The pointer is borrowed: no reference is added and the lock ends with the call, so it stays
// valid only while the slot or the caller holds a reference.
Object* GetMaterialDataResource(const Material* material, uint32 semantic) {
  if (material == nullptr) return nullptr;
  MaterialDataTable& table = DataTable();
  std::lock_guard<std::mutex> guard(table.lock);
  auto it = table.resources.find(material);
  if (it == table.resources.end()) return nullptr;
  auto slot = it->second.find(semantic);
  return slot == it->second.end() ? nullptr : slot->second;
}

bool IsLightClass(uint32 classId) {
  for (uint32 light : kLightClasses) {
    if (light == classId) return true;
  }
  return false;
}

CObject3d::CObject3d(const char* name, uint32 classId) : NamedObject(name), m_classId(classId) {
  // Rows follow one another in memory and the translation sits in elements 12 to 14, which is
  // where the culling reads it from a world matrix.
  static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  std::memcpy(m_matrix, kIdentity, sizeof(m_matrix));
  MarkChanged();
}

std::atomic<uint64> CObject3d::s_lastChangeStamp{0};
std::atomic<uint64> CObject3d::s_meshChanges{0};

uint64 HierarchyStamp() { return g_lastHierarchyStamp.load(std::memory_order_acquire); }

// Children and controllers held elsewhere outlive this object, so their back pointers are cleared
// before the reference is given up. After the Release the pointer may already be dead.
CObject3d::~CObject3d() {
  for (CObject3d* child : m_children) {
    child->m_parent = nullptr;
    child->MarkChanged();
    child->Release();
  }
  m_children.clear();
  // Even a leaf: a walk kept over the hierarchy may hold this address, which a new object can take.
  Relinked();
  SafeRelease(m_mesh);
  SafeRelease(m_userData);
  for (Controller* controller : m_controllers) {
    controller->m_owner = nullptr;
    controller->Release();
  }
  m_controllers.clear();
  m_controllerIds.clear();
}

void CObject3d::RemoveAllChildren() {
  // The list is swapped out first, so code run by a child's Release finds this object already
  // without children and cannot disturb the loop.
  std::vector<CObject3d*> children;
  children.swap(m_children);
  for (CObject3d* child : children) {
    child->m_parent = nullptr;
    child->MarkChanged();
    child->Release();
  }
  if (!children.empty()) Relinked();
}

void CObject3d::SetUserData(Object* data) {
  if (data != nullptr) data->AddRef();
  SafeRelease(m_userData);
  m_userData = data;
}

const GVariant* CObject3d::FindUserProperty(uint64 nameId) const {
  // The cast gives null both for missing user data and for user data of another type, so either
  // case reads as "no such property".
  const PropertyCollection* collection = dynamic_cast<const PropertyCollection*>(m_userData);
  return collection != nullptr ? collection->Find(nameId) : nullptr;
}

// Holds at most one controller per class ID. A newcomer of a class already present takes over that
// position, so m_controllerIds, which runs parallel to m_controllers, needs no change.
void CObject3d::SetController(Controller* controller) {
  if (controller == nullptr) return;
  controller->AddRef();
  controller->m_owner = this;
  for (Controller*& held : m_controllers) {
    if (held->GetClassID() == controller->GetClassID()) {
      // When the same controller is set again, the owner assigned above must survive; the Release
      // below then only balances the extra AddRef.
      if (held != controller) held->m_owner = nullptr;
      held->Release();
      held = controller;
      return;
    }
  }
  m_controllers.push_back(controller);
  m_controllerIds.push_back(controller->GetClassID());
}

bool CObject3d::RemoveController(uint32 classId) {
  for (auto it = m_controllers.begin(); it != m_controllers.end(); ++it) {
    if ((*it)->GetClassID() == classId) {
      Controller* held = *it;
      // The ID goes first because its position is computed from the iterator, which the erase on
      // the next line invalidates.
      m_controllerIds.erase(m_controllerIds.begin() + (it - m_controllers.begin()));
      m_controllers.erase(it);
      held->m_owner = nullptr;
      held->Release();
      return true;
    }
  }
  return false;
}


namespace {
#ifdef KIV_ROW_PRODUCT_WIDE
// Asked once, when the library is loaded: the answer never changes.
const bool g_wideRows = WideRowsAvailable();
#endif

// The object's local matrix times every parent's local, the object's own first, into `out`: the
// culling makes the product of every moved object of a frame.
void ChainProduct(const CObject3d* object, float out[16]) {
  const float* local = object->GetLocalMatrix();
  // Each call steps the captured pointer one parent up, and null past the root ends the chain. It
  // must not be called again after returning null, since it would then step from a null object.
  auto next = [object]() mutable -> const float* {
    object = object->GetParent();
    return object != nullptr ? object->GetLocalMatrix() : nullptr;
  };
#ifdef KIV_ROW_PRODUCT_WIDE
  // The wide code is compiled in but usable only if the processor has the instructions, hence the
  // choice at run time.
  if (g_wideRows) {
    RowProductChainWide(local, next, out);
    return;
  }
#endif
  RowProductChain(local, next, out);
}
}  // namespace

// Computes into the caller's buffer and leaves the kept matrix and its stamp untouched, unlike
// RecomputeKept.
const float* CObject3d::ProductInto(float scratch[16]) const {
  ChainProduct(this, scratch);
  return scratch;
}

const float* CObject3d::RecomputeKept() const {
  // Read before the chain is walked: a change stamped during the product is then not covered by
  // the stamp stored with the result.
  const uint64 stamp = CurrentStamp();
  ChainProduct(this, m_world);
  m_worldStamp = stamp;
  return m_world;
}

void CObject3d::ComputeWorldMatrix(float out[16]) const {
  const float* world = World(out);
  // World may return the object's kept matrix instead of filling the buffer. The copy is made only
  // in that case, as memcpy must not be given overlapping ranges.
  if (world != out) std::memcpy(out, world, sizeof m_world);
}

namespace {
// The local bounding sphere `s` placed by the world matrix, against the frustum. Inline in both
// callers: the culling asks it of every object of every view.
[[gnu::always_inline]] inline bool SphereInFrustum(const float* s, const float* world, const CFrustum& frustum) {
  // Four floats though three are used, because the SSE store below writes a full row.
  float centre[4];
  // The radius is scaled by the length of the first row alone, which suits a uniform scale. A
  // first row of (3, 0, 4) gives 25, so a scale of 5, and a local radius of 2 becomes 10.
  const float squared = world[0] * world[0] + world[1] * world[1] + world[2] * world[2];
#ifdef KIV_ROW_PRODUCT_SSE
  // The three coordinates at once, each summed as the scalar line below sums it.
  __m128 sum = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(s[0]), _mm_loadu_ps(world)), _mm_mul_ps(_mm_set1_ps(s[1]), _mm_loadu_ps(world + 4)));
  sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(s[2]), _mm_loadu_ps(world + 8)));
  _mm_storeu_ps(centre, _mm_add_ps(sum, _mm_loadu_ps(world + 12)));
  // The square root instruction itself, without the library's test for a negative argument (made
  // only to set errno): the same correctly rounded root, and a NaN radius compares alike either way.
  const float scale = _mm_cvtss_f32(_mm_sqrt_ss(_mm_set_ss(squared)));
#else
  for (int c = 0; c < 3; ++c) centre[c] = s[0] * world[c] + s[1] * world[4 + c] + s[2] * world[8 + c] + world[12 + c];
  const float scale = std::sqrt(squared);
#endif
  return frustum.IsSphereVisible(centre, s[3] * scale);
}
}  // namespace

bool CObject3d::IsVisible(const CFrustum& frustum) const {
  // Room for the product when World has no kept matrix to return.
  float scratch[16];
  return SphereInFrustum(m_sphere, World(scratch), frustum);
}

// Writes 1 or 0 to visible[i] for each object, so the array needs count bytes. Whichever path is
// taken, the test is the one IsVisible makes.
void CObject3d::AreVisible(const CObject3d* const* objects, size_t count, const CFrustum& frustum, uint8* visible) {
  // The paths below bring the objects' kept matrices up to date as they go, which is a write to
  // shared objects. Other threads therefore go through IsVisible, which supplies its own scratch
  // matrix.
  if (!CThread::IsProgramThread()) {
    for (size_t i = 0; i < count; ++i) visible[i] = objects[i]->IsVisible(frustum) ? 1 : 0;
    return;
  }
#ifdef KIV_ROW_PRODUCT_WIDE
  if (g_wideRows) {
    AreVisibleWide(objects, count, frustum, visible);
    return;
  }
#endif
  // The objects lie all over the heap and each test reads the object's sphere, its stamps and its kept
  // world matrix: ask for those of the object a few places ahead while this one is tested.
  constexpr size_t kAhead = 4;
  // One stamp serves the whole batch, so every object's kept matrix is judged against the same
  // moment.
  const uint64 now = CurrentStamp();
  for (size_t i = 0; i < count; ++i) {
    if (i + kAhead < count) {
      const CObject3d* ahead = objects[i + kAhead];
      __builtin_prefetch(ahead->m_sphere);
      __builtin_prefetch(&ahead->m_changeStamp);  // the stamps and the start of the kept matrix
      __builtin_prefetch(&ahead->m_world[15]);
    }
    const CObject3d* object = objects[i];
    visible[i] = SphereInFrustum(object->m_sphere, object->KeptWorld(now), frustum) ? 1 : 0;
  }
}

#ifdef KIV_ROW_PRODUCT_WIDE
namespace {
// The eight answer bytes of a block from the bits of the planes' test (bit j set: object j lies
// behind a plane), object j's byte at byte j.
constexpr std::array<uint64, 256> kAnswerBytes = [] {
  // Example: bits 0x05 means objects 0 and 2 are behind a plane, so bytes 0 and 2 stay 0 and the
  // rest are 1, giving 0x0101010101000100. On a little-endian processor byte j then lands at
  // address j when the word is copied out.
  std::array<uint64, 256> bytes{};
  for (int bits = 0; bits < 256; ++bits) {
    for (int j = 0; j < 8; ++j) {
      if ((bits & (1 << j)) == 0) bytes[static_cast<size_t>(bits)] |= uint64{1} << (8 * j);
    }
  }
  return bytes;
}();
}  // namespace

// Each object's sphere is placed as SphereInFrustum places it (the same operations in the same order);
// then eight centres meet each plane at once, every lane summed as IsSphereVisible sums it, so each
// answer is the one the plain test gives.
[[gnu::target("avx")]] void CObject3d::AreVisibleWide(const CObject3d* const* objects, size_t count,
                                                     const CFrustum& frustum, uint8* visible) {
  constexpr size_t kAhead = 4;
  const uint64 now = CurrentStamp();
  if (!frustum.IsBuilt()) {
    // Everything is inside; the kept matrices are brought up to date as the test would.
    for (size_t i = 0; i < count; ++i) {
      objects[i]->KeptWorld(now);
      visible[i] = 1;
    }
    return;
  }
  // Each plane's a, b, c and d in all eight lanes.
  __m256 planes[6][4];
  // The planes are the same for every block, so they are spread over the lanes once per call.
  for (int p = 0; p < 6; ++p) {
    const GPlane& plane = frustum.GetPlane(p);
    planes[p][0] = _mm256_set1_ps(plane.a);
    planes[p][1] = _mm256_set1_ps(plane.b);
    planes[p][2] = _mm256_set1_ps(plane.c);
    planes[p][3] = _mm256_set1_ps(plane.d);
  }
  // The block's centres and radii, one row of eight lanes each (one block on the stack, addressed from
  // one place).
  alignas(32) float lanes[4][8];
  float* const x = lanes[0];
  float* const y = lanes[1];
  float* const z = lanes[2];
  float* const radius = lanes[3];
  for (size_t first = 0; first < count; first += 8) {
    // The last block may be short: 19 objects make blocks of 8, 8 and 3.
    const size_t n = count - first < 8 ? count - first : 8;
    for (size_t j = 0; j < n; ++j) {
      const size_t i = first + j;
      // The look-ahead uses the index in the whole array, so it runs on into the next block and
      // stops before the end.
      if (i + kAhead < count) {
        const CObject3d* ahead = objects[i + kAhead];
        __builtin_prefetch(ahead->m_sphere);
        __builtin_prefetch(&ahead->m_changeStamp);  // the stamps and the start of the kept matrix
        __builtin_prefetch(&ahead->m_world[15]);
      }
      const CObject3d* object = objects[i];
      const float* world = object->KeptWorld(now);
      const float* s = object->m_sphere;
      const __m128 row0 = _mm_loadu_ps(world);
      // The first row's squares summed from the left, (x x + y y) + z z, taken from the row loaded once.
      const __m128 squares = _mm_mul_ps(row0, row0);
      // The duplicated odd lanes bring y y to lane 0 and the high half brings z z there, so only
      // the lowest lane holds a meaningful sum.
      const __m128 squared = _mm_add_ss(_mm_add_ss(squares, _mm_movehdup_ps(squares)), _mm_movehl_ps(squares, squares));
      __m128 sum = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(s[0]), row0), _mm_mul_ps(_mm_set1_ps(s[1]), _mm_loadu_ps(world + 4)));
      sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(s[2]), _mm_loadu_ps(world + 8)));
      const __m128 centre = _mm_add_ps(sum, _mm_loadu_ps(world + 12));
      x[j] = _mm_cvtss_f32(centre);
      // 0x55 repeats lane 1 and 0xAA lane 2, bringing y and then z to the lane that can be read as
      // a float.
      y[j] = _mm_cvtss_f32(_mm_shuffle_ps(centre, centre, 0x55));
      z[j] = _mm_cvtss_f32(_mm_shuffle_ps(centre, centre, 0xAA));
      radius[j] = s[3] * _mm_cvtss_f32(_mm_sqrt_ss(squared));
    }
    if (n < 8) {
      for (size_t j = n; j < 8; ++j) x[j] = y[j] = z[j] = radius[j] = 0.0f;  // lanes read by nobody
    }
    const __m256 cx = _mm256_load_ps(x), cy = _mm256_load_ps(y), cz = _mm256_load_ps(z);
    // -radius: the sign bit flipped, as the negation does.
    const __m256 limit = _mm256_xor_ps(_mm256_load_ps(radius), _mm256_set1_ps(-0.0f));
    __m256 behind = _mm256_setzero_ps();
    for (int p = 0; p < 6; ++p) {
      __m256 distance = _mm256_add_ps(_mm256_mul_ps(planes[p][0], cx), _mm256_mul_ps(planes[p][1], cy));
      distance = _mm256_add_ps(distance, _mm256_mul_ps(planes[p][2], cz));
      distance = _mm256_add_ps(distance, planes[p][3]);
      // A sphere is out when its centre lies more than a radius behind some plane: with radius 2
      // the limit is -2, so distance -3 is out while -1 straddles the plane and stays. The
      // comparison is ordered, so a NaN distance counts as not behind and the object stays
      // visible.
      behind = _mm256_or_ps(behind, _mm256_cmp_ps(distance, limit, _CMP_LT_OS));
    }
    // The mask takes the sign bit of each lane, so bit j belongs to object j of the block and
    // indexes the table directly.
    const uint64 answers = kAnswerBytes[static_cast<size_t>(_mm256_movemask_ps(behind))];
    if (n == 8) {
      std::memcpy(visible + first, &answers, 8);
    } else {
      // A short block is written byte by byte, since copying all eight would run past the end of
      // the caller's array.
      for (size_t j = 0; j < n; ++j) visible[first + j] = static_cast<uint8>(answers >> (8 * j));
    }
  }
}
#endif

// Refuses null, itself, an ancestor and a child that already has a parent; the last must be
// detached first. On success the child list owns one reference to the child.
bool CObject3d::AddChild(CObject3d* child) {
  if (child == nullptr || child == this || child->m_parent != nullptr) return false;
  // A child may not be an ancestor: the hierarchy stays a tree.
  for (CObject3d* up = m_parent; up != nullptr; up = up->m_parent) {
    if (up == child) return false;
  }
  child->AddRef();
  child->m_parent = this;
  child->MarkChanged();
  m_children.push_back(child);
  Relinked();
  return true;
}

// Undoes AddChild, including its reference. An object without a parent is left as it is.
void CObject3d::Detach() {
  CObject3d* parent = m_parent;
  if (parent == nullptr) return;
  auto it = std::find(parent->m_children.begin(), parent->m_children.end(), this);
  if (it == parent->m_children.end()) return;
  parent->m_children.erase(it);
  m_parent = nullptr;
  Relinked();
  MarkChanged();
  // Must stay last: it gives up the parent's reference, which may be the final one, and no member
  // may be touched afterwards.
  Release();
}

// After a true result the child may already be destroyed, unless the caller holds a reference of
// its own.
bool CObject3d::RemoveChild(CObject3d* child) {
  if (child == nullptr || child->m_parent != this) return false;
  child->Detach();
  return true;
}

void CObject3d::SetMesh(CMesh* mesh) {
  if (mesh != nullptr) mesh->AddRef();
  SafeRelease(m_mesh);
  m_mesh = mesh;
  // One counter for all objects, raised by every call, even one that sets the same mesh again.
  s_meshChanges.fetch_add(1, std::memory_order_release);
}

// Keys are unique and keep the order of first insertion. A null value is stored as empty text, so
// GetProperty can tell it from an unknown key, for which it returns null.
void CObject3d::SetProperty(const char* key, const char* value) {
  if (key == nullptr) return;
  for (auto& property : m_properties) {
    if (property.first == key) {
      property.second = value != nullptr ? value : "";
      return;
    }
  }
  m_properties.emplace_back(key, value != nullptr ? value : "");
}

// The text belongs to the property list, and setting a property may replace or move it, so callers
// should not keep the pointer across SetProperty.
const char* CObject3d::GetProperty(const char* key) const {
  if (key == nullptr) return nullptr;
  for (const auto& property : m_properties) {
    if (property.first == key) return property.second.c_str();
  }
  return nullptr;
}

Material::~Material() {
  // The table is keyed by address, so an entry left behind would be picked up by a later material
  // created at the same place.
  for (auto& data : TakeDataResources(this)) data.second->Release();
  for (auto& texture : m_textures) texture.second->Release();
  m_textures.clear();
  if (m_effect != nullptr) m_effect->Release();
}

// The copy has its own parameter values but shares the textures, the effect and the data
// resources, adding a reference to each.
Material* Material::Clone() const {
  Material* copy = NewObject<Material>(m_name.c_str());
  if (copy == nullptr) return nullptr;
  copy->SetId(m_nameId);
  // Copying the map copies bare pointers, so the copy's references are added here by hand.
  for (const auto& texture : m_textures) texture.second->AddRef();
  copy->m_textures = m_textures;
  copy->m_parameters = m_parameters;
  copy->m_rawParams = m_rawParams;
  copy->m_unknownParams = m_unknownParams;
  copy->m_paramOrder = m_paramOrder;
  // The slots point into the parameter maps, so they are built afresh; copied ones would write
  // into the source material.
  copy->RebuildParamSlots();
  copy->m_resourceOrder = m_resourceOrder;
  // Comes after the resource order is copied, so the copy keeps the source's indices and the
  // effect appends only semantics not yet declared.
  copy->BindEffect(m_effect, 0);
  copy->m_technique = m_technique;
  std::map<uint32, Object*> data;
  {
    // The entry is copied under the lock and applied after it, because SetMaterialDataResource
    // takes the same lock.
    MaterialDataTable& table = DataTable();
    std::lock_guard<std::mutex> guard(table.lock);
    auto it = table.resources.find(this);
    if (it != table.resources.end()) data = it->second;
  }
  for (const auto& slot : data) SetMaterialDataResource(copy, slot.first, slot.second);
  return copy;
}

// Slots declared for an earlier effect remain, so resource indices stay valid across a change of
// effect. A null effect simply unbinds.
void Material::BindEffect(EffectWrapper* effect, int) {
  if (effect != nullptr) {
    effect->AddRef();
    // The material has a slot for every resource its effect reads.
    for (uint32 semantic : effect->GetResourceSemantics()) DeclareResource(semantic);
  }
  if (m_effect != nullptr) m_effect->Release();
  m_effect = effect;
}

// Needs a bound effect that knows the name; on failure the technique chosen earlier stays in
// force.
bool Material::SetTechniqueByName(const char* name) {
  if (m_effect == nullptr || !m_effect->HasTechnique(name)) return false;
  m_technique = name;
  return true;
}

// Gives 0 when no effect or technique is set. The pass calls and End go to whatever effect is
// bound at that time, so the effect must not be changed between Begin and End.
int Material::Begin(CRenderDevice* device) {
  if (m_effect == nullptr || m_technique.empty()) return 0;
  return m_effect->BeginTechnique(device, m_technique.c_str());
}

void Material::BeginPass(int pass) {
  if (m_effect != nullptr) m_effect->BeginPass(pass);
}

void Material::EndPass() {
  if (m_effect != nullptr) m_effect->EndPass();
}

void Material::End() {
  if (m_effect != nullptr) m_effect->EndTechnique();
}

// A null texture removes the binding but leaves the semantic in the resource order, so indices
// handed out earlier keep their meaning.
void Material::SetTexture(uint32 parameterId, ITexture* texture) {
  auto it = m_textures.find(parameterId);
  if (texture != nullptr) texture->AddRef();
  if (it != m_textures.end()) {
    it->second->Release();
    m_textures.erase(it);
  }
  if (texture != nullptr) m_textures.emplace(parameterId, texture);
  if (texture != nullptr && GetResourceIndex(parameterId) < 0) m_resourceOrder.push_back(parameterId);
}

ITexture* Material::GetTexture(uint32 parameterId) const {
  auto it = m_textures.find(parameterId);
  return it == m_textures.end() ? nullptr : it->second;
}

// The index runs over the bound textures in ascending parameter ID, not over the resource order
// used by GetResourceByIndex. Binding or removing a texture can therefore shift it.
std::pair<uint32, ITexture*> Material::GetTextureAt(int index) const {
  if (index < 0 || index >= GetTextureCount()) return {0, nullptr};
  auto it = m_textures.begin();
  std::advance(it, index);
  return *it;
}

void Material::SetParameter(uint32 parameterId, const float* values) {
  if (values == nullptr) return;
  // Copied over the four held (every parameter holds four), so a rewrite makes no new block.
  m_parameters[parameterId].assign(values, values + 4);
}

bool Material::GetParameter(uint32 parameterId, float* values) const {
  auto it = m_parameters.find(parameterId);
  if (it == m_parameters.end()) return false;
  // A null buffer turns the call into a mere check that the parameter exists; otherwise it needs
  // room for four floats.
  if (values != nullptr) std::copy(it->second.begin(), it->second.end(), values);
  return true;
}

bool Material::HasParameter(uint32 parameterId) const { return m_parameters.count(parameterId) != 0; }

// Declaring a semantic again changes only its byte size; its index and any stored value stay.
void Material::DeclareParam(uint32 semantic, uint32 byteSize) {
  const bool known = m_rawParams.count(semantic) != 0;
  RawParam& param = m_rawParams[semantic];
  param.byteSize = byteSize;
  if (known) return;
  m_paramOrder.emplace_back(semantic, false);
  // The address can be kept because a std::map does not move its elements when others are added.
  // Order and slots grow together, so entry i of one always describes entry i of the other.
  m_paramSlots.push_back(ParamSlot{&param});
}

// Unknown parameters have a map of their own but share the index sequence, so one semantic can
// appear once in each map under two different indices.
void Material::DeclareUnknownParam(uint32 semantic, uint32 byteSize) {
  const bool known = m_unknownParams.count(semantic) != 0;
  RawParam& param = m_unknownParams[semantic];
  param.byteSize = byteSize;
  if (known) return;
  m_paramOrder.emplace_back(semantic, true);
  m_paramSlots.push_back(ParamSlot{&param});
}

void Material::RebuildParamSlots() {
  m_paramSlots.clear();
  for (const auto& entry : m_paramOrder) {
    // The flag in the order entry picks the map. The references are to this material's own
    // elements, which is what makes the slots usable after Clone.
    m_paramSlots.push_back(ParamSlot{&(entry.second ? m_unknownParams : m_rawParams)[entry.first]});
  }
}

// Example: with the order (7, known), (7, unknown), this returns 0 for semantic 7 and
// GetUnknownParamIndex returns 1. Both give -1 when nothing matches.
int Material::GetParamIndex(uint32 semantic) const {
  for (size_t i = 0; i < m_paramOrder.size(); ++i) {
    if (m_paramOrder[i].first == semantic && !m_paramOrder[i].second) return static_cast<int>(i);
  }
  return -1;
}

int Material::GetUnknownParamIndex(uint32 semantic) const {
  for (size_t i = 0; i < m_paramOrder.size(); ++i) {
    if (m_paramOrder[i].first == semantic && m_paramOrder[i].second) return static_cast<int>(i);
  }
  return -1;
}

uint32 Material::GetParamSemantic(int index) const {
  return index >= 0 && index < GetParamCount() ? m_paramOrder[static_cast<size_t>(index)].first : 0u;
}

// Writes through the slot without a map lookup. Null data is accepted only together with a byte
// count of 0.
bool Material::SetParamByIndex(int index, const void* data, uint32 byteCount) {
  if (index < 0 || index >= GetParamCount()) return false;
  if (data == nullptr && byteCount > 0) return false;
  ParamSlot& slot = m_paramSlots[static_cast<size_t>(index)];
  const MaterialParamsRegistry* registry = MaterialParamsRegistry::Instance();
  const uint32 generation = registry->GetGeneration();
  // The size limit is cached in the slot and asked for again only when the registry's generation
  // has moved on, so a repeated write costs one comparison.
  if (slot.generation != generation) {
    slot.limit = registry->SizeLimit(m_paramOrder[static_cast<size_t>(index)].first);
    slot.generation = generation;
  }
  if (byteCount > slot.limit) return false;
  Store(*slot.param, data, byteCount);
  return true;
}

bool Material::GetParamByIndex(int index, void* out, uint32 byteCount) const {
  // The buffer is cleared before any check, so it holds zeros even on failure. A stored 4-byte
  // value read into 16 bytes leaves the last 12 zero, and a longer value is cut to byteCount.
  if (out != nullptr) std::memset(out, 0, byteCount);
  if (index < 0 || index >= GetParamCount()) return false;
  const RawParam* param = m_paramSlots[static_cast<size_t>(index)].param;
  // A parameter that was declared but not yet written counts as absent.
  const std::vector<uint8>* bytes = param->written ? &param->bytes : nullptr;
  if (bytes == nullptr) return false;
  if (out != nullptr) std::memcpy(out, bytes->data(), std::min<size_t>(bytes->size(), byteCount));
  return true;
}

// Returns the existing index, or appends and returns the new one; since it only appends, earlier
// indices do not move.
int Material::DeclareResource(uint32 semantic) {
  const int known = GetResourceIndex(semantic);
  if (known >= 0) return known;
  m_resourceOrder.push_back(semantic);
  return GetResourceCount() - 1;
}

int Material::GetResourceIndex(uint32 semantic) const {
  for (size_t i = 0; i < m_resourceOrder.size(); ++i) {
    if (m_resourceOrder[i] == semantic) return static_cast<int>(i);
  }
  return -1;
}

bool Material::SetResourceByIndex(int index, Object* resource) {
  if (index < 0 || index >= GetResourceCount()) return false;
  ITexture* texture = dynamic_cast<ITexture*>(resource);
  // Only textures fit here: an object of another type is refused, while a null resource passes on
  // and clears the slot.
  if (resource != nullptr && texture == nullptr) return false;
  SetTexture(m_resourceOrder[static_cast<size_t>(index)], texture);
  return true;
}

ITexture* Material::GetResourceByIndex(int index) const {
  return index >= 0 && index < GetResourceCount() ? GetTexture(m_resourceOrder[static_cast<size_t>(index)]) : nullptr;
}

// The parameter must have been declared, and the registry must accept the size for its semantic. A
// refused write leaves the held value as it was.
bool Material::WriteRaw(std::map<uint32, RawParam>& params, uint32 semantic, const void* data, uint32 byteCount) {
  auto it = params.find(semantic);
  if (it == params.end() || (data == nullptr && byteCount > 0)) return false;
  if (!MaterialParamsRegistry::Instance()->AcceptsSize(semantic, byteCount)) return false;
  Store(it->second, data, byteCount);
  return true;
}

void Material::Store(RawParam& param, const void* data, uint32 byteCount) {
  // A value of the size held already, as the parameters set every frame are, is copied over the held
  // bytes in place (one or four words as fixed moves); another size takes the bytes anew.
  if (param.bytes.size() == byteCount) {
    uint8* held = param.bytes.data();
    if (byteCount == 16) {
      std::memcpy(held, data, 16);
    } else if (byteCount == 4) {
      std::memcpy(held, data, 4);
    } else if (byteCount != 0) {
      std::memmove(held, data, byteCount);
    }
  } else {
    const auto* bytes = static_cast<const uint8*>(data);
    param.bytes.assign(bytes, bytes + byteCount);
  }
  // Separates a declared parameter from one with a value; the readers return bytes only once this
  // is set.
  param.written = true;
}

// Null means either undeclared or not yet written. Otherwise the pointer refers to the live bytes,
// so a later write shows through it.
const std::vector<uint8>* Material::ReadRaw(const std::map<uint32, RawParam>& params, uint32 semantic) {
  auto it = params.find(semantic);
  return it != params.end() && it->second.written ? &it->second.bytes : nullptr;
}

bool Material::SetParamRaw(uint32 semantic, const void* data, uint32 byteCount) {
  return WriteRaw(m_rawParams, semantic, data, byteCount);
}

bool Material::SetUnknownParamRaw(uint32 semantic, const void* data, uint32 byteCount) {
  return WriteRaw(m_unknownParams, semantic, data, byteCount);
}

const std::vector<uint8>* Material::GetParamRaw(uint32 semantic) const { return ReadRaw(m_rawParams, semantic); }

const std::vector<uint8>* Material::GetUnknownParamRaw(uint32 semantic) const { return ReadRaw(m_unknownParams, semantic); }

CMesh::~CMesh() {
  for (Material* material : m_materials) material->Release();
  m_materials.clear();
  for (IVertexBuffer* buffer : m_vertexBuffers) buffer->Release();
  m_vertexBuffers.clear();
  SafeRelease(m_indexBuffer);
  SafeRelease(m_instanceBuffer);
}

// The vertex, index and instance buffers are shared with the copy, each setter adding a reference.
// Materials are not carried over, so the caller adds those it wants.
CMesh* CMesh::CopyGeometry() const {
  CMesh* copy = NewObject<CMesh>(m_name.c_str(), m_vertexCount);
  if (copy == nullptr) return nullptr;
  copy->SetId(m_nameId);
  copy->m_box = m_box;
  for (IVertexBuffer* buffer : m_vertexBuffers) copy->AddVertexBuffer(buffer);
  copy->SetIndexBuffer(m_indexBuffer);
  copy->SetPrimitiveType(m_primitiveType);
  copy->SetInstanceBuffer(m_instanceBuffer);
  return copy;
}

void CMesh::AddVertexBuffer(IVertexBuffer* buffer) {
  if (buffer == nullptr) return;
  buffer->AddRef();
  m_vertexBuffers.push_back(buffer);
}

IVertexBuffer* CMesh::GetVertexBufferAt(int index) const {
  if (index < 0 || index >= GetVertexBufferCount()) return nullptr;
  return m_vertexBuffers[static_cast<size_t>(index)];
}

// Returns the first buffer with a matching element. The offset is the summed size of the elements
// before it in that buffer: after two elements of 12 bytes each it is 24. When nothing matches,
// offset is left untouched.
IVertexBuffer* CMesh::FindVertexStream(uint16 usage, uint16 usageIndex, uint32& offset) const {
  for (IVertexBuffer* buffer : m_vertexBuffers) {
    if (buffer == nullptr) continue;
    uint32 at = 0;
    for (const VertexElement& element : buffer->GetElements()) {
      // The end marker closes the list; entries after it are not considered.
      if (element.type == kVertexTypeEnd) break;
      if (element.usage == usage && element.usageIndex == usageIndex) {
        offset = at;
        return buffer;
      }
      at += VertexElementSize(element.type);
    }
  }
  return nullptr;
}

void CMesh::SetIndexBuffer(CIndexBuffer* buffer) {
  if (buffer != nullptr) buffer->AddRef();
  SafeRelease(m_indexBuffer);
  m_indexBuffer = buffer;
}

void CMesh::SetInstanceBuffer(IVertexBuffer* buffer) {
  if (buffer != nullptr) buffer->AddRef();
  SafeRelease(m_instanceBuffer);
  m_instanceBuffer = buffer;
}

CMesh* CMeshManager::Create(const char* name) { return NewObject<CMesh>(name); }

bool CMesh::AddMaterial(Material* material) {
  if (material == nullptr) return false;
  material->AddRef();
  // The same material may be added more than once; each entry holds its own reference, which the
  // destructor gives back.
  m_materials.push_back(material);
  return true;
}

Material* CMesh::GetMaterialAt(int index) const {
  if (index < 0 || index >= GetMaterialCount()) return nullptr;
  return m_materials[static_cast<size_t>(index)];
}

void ITexture::LimitSize(uint32 limit) {
  if (limit == 0) return;
  // Each step drops the largest mip level and halves both sides, never below 1. With 2048 x 512,
  // 12 levels and a limit of 1000, two steps give 512 x 128 and 10 levels. The last level is kept
  // even if it is still over the limit; a limit of 0 means none.
  while (m_levels > 1 && (m_width > limit || m_height > limit)) {
    m_width = m_width > 1 ? m_width / 2 : 1;
    m_height = m_height > 1 ? m_height / 2 : 1;
    --m_levels;
  }
}

CAnimator::~CAnimator() {
  SafeRelease(m_animation);
  for (auto& blended : m_blended) blended.first->Release();
  m_blended.clear();
}

// An end time set explicitly wins over the animation's duration, and with neither the end is 0.
float CAnimator::GetPlayEndTime() const {
  if (m_hasEndTime) return m_endTime;
  return m_animation != nullptr ? m_animation->GetDuration() : 0.0f;
}

void CAnimator::Update(float frameTime) {
  if (!m_playing) return;
  Advance(frameTime);
  const float end = GetPlayEndTime();
  const float length = end - m_startTime;
  // An empty, negative or NaN range neither wraps nor stops playback. Writing the test as a
  // negated comparison is what catches NaN, and it also keeps a zero length out of fmod.
  if (!(length > 0.0f) || m_playTime < end) return;
  if (m_looping) {
    // The overshoot is carried into the next round: with start 1, end 3 and time 3.5 the result is
    // 1 + fmod(2.5, 2) = 1.5. Several rounds missed in one long frame are handled as well.
    m_playTime = m_startTime + std::fmod(m_playTime - m_startTime, length);
  } else {
    m_playTime = end;
    m_playing = false;
  }
}

void CAnimator::AddBlendedAnimation(CAnimation* animation) {
  if (animation == nullptr) return;
  animation->AddRef();
  m_blended.emplace_back(animation, 1.0f);
  // The list of animations and the list of their times run in parallel, so every insertion and
  // removal must touch both at the same index.
  m_blendedTimes.push_back(0.0f);
}

void CAnimator::SetAllAnimationsTime(float seconds) {
  for (float& t : m_blendedTimes) t = seconds;
}

// An index out of range is clamped to the front or the end, and the position actually used is
// returned. Only a null animation gives -1.
int CAnimator::AddAnimation(CAnimation* animation, int index) {
  if (animation == nullptr) return -1;
  if (index < 0) index = 0;
  if (index > GetAnimationsNumber()) index = GetAnimationsNumber();
  animation->AddRef();
  m_blended.insert(m_blended.begin() + index, std::make_pair(animation, 1.0f));
  m_blendedTimes.insert(m_blendedTimes.begin() + index, 0.0f);
  return index;
}

bool CAnimator::RemoveAnimation(CAnimation* animation) {
  const int index = IndexOfAnimation(animation);
  if (index < 0) return false;
  m_blended.erase(m_blended.begin() + index);
  m_blendedTimes.erase(m_blendedTimes.begin() + index);
  // Removes one entry and its reference, even if the animation was added twice. The pointer may be
  // dead after this line.
  animation->Release();
  return true;
}

void CAnimator::RemoveAllAnimations() {
  for (auto& blended : m_blended) blended.first->Release();
  m_blended.clear();
  m_blendedTimes.clear();
}

int CAnimator::IndexOfAnimation(const CAnimation* animation) const {
  for (size_t i = 0; animation != nullptr && i < m_blended.size(); ++i) {
    if (m_blended[i].first == animation) return static_cast<int>(i);
  }
  return -1;
}

int CAnimator::FindAnimationIndex(uint64 animationId) const {
  for (size_t i = 0; i < m_blended.size(); ++i) {
    if (m_blended[i].first->GetId() == animationId) return static_cast<int>(i);
  }
  return -1;
}

float CAnimator::GetAnimEndTime(int index) const {
  return index >= 0 && index < GetAnimationsNumber() ? m_blended[static_cast<size_t>(index)].first->GetDuration() : 0.0f;
}

float CAnimator::GetAnimTime(int index) const {
  return index >= 0 && index < GetAnimationsNumber() ? m_blendedTimes[static_cast<size_t>(index)] : 0.0f;
}

bool CAnimator::SetAnimTime(int index, float seconds) {
  if (index < 0 || index >= GetAnimationsNumber()) return false;
  m_blendedTimes[static_cast<size_t>(index)] = seconds;
  return true;
}

bool CAnimator::SetAnimBlendingFactor(int index, float factor) {
  if (index < 0 || index >= GetAnimationsNumber()) return false;
  // The factor is stored as given, without clamping; ManualUpdate skips entries whose factor is
  // not above zero.
  m_blended[static_cast<size_t>(index)].second = factor;
  return true;
}

float CAnimator::GetAnimBlendingFactor(int index) const {
  return index >= 0 && index < GetAnimationsNumber() ? m_blended[static_cast<size_t>(index)].second : 0.0f;
}

namespace {

void PoseTarget(CObject3d* object, const CAnimation& animation, float seconds, int depth) {
  // Bounds the recursion: the target is depth 0, and objects more than 64 levels below it are not
  // posed.
  if (object == nullptr || depth > 64) return;
  float local[16];
  // Tracks are found by the object's name ID, against the hashed node names from AddNodeKey. An
  // object without a track keeps its local matrix, but its children are still visited.
  if (animation.SampleNode(object->GetNameId(), seconds, local)) object->SetLocalMatrix(local);
  for (int i = 0; i < object->GetChildCount(); ++i) PoseTarget(object->GetChildAt(i), animation, seconds, depth + 1);
}

float RowLength(const float* row) { return std::sqrt(row[0] * row[0] + row[1] * row[1] + row[2] * row[2]); }

// Forward row unit, up made perpendicular to it, right = up x forward (rows right, up, forward).
void Orthonormalise(float m[16]) {
  float* right = m;
  float* up = m + 4;
  float* forward = m + 8;
  const float lf = RowLength(forward);
  // Too short a row cannot be given a direction, so the matrix is left as it stands; the negated
  // test also stops on NaN.
  if (!(lf > 1e-6f)) return;
  for (int i = 0; i < 3; ++i) forward[i] /= lf;
  const float d = up[0] * forward[0] + up[1] * forward[1] + up[2] * forward[2];
  // Removes the part of up that lies along forward. Forward must already have unit length for this
  // to leave the two perpendicular.
  for (int i = 0; i < 3; ++i) up[i] -= d * forward[i];
  const float lu = RowLength(up);
  if (!(lu > 1e-6f)) return;
  for (int i = 0; i < 3; ++i) up[i] /= lu;
  // With up (0, 1, 0) and forward (0, 0, 1) this yields (1, 0, 0). The old right row is
  // overwritten, and the translation row is not touched.
  right[0] = up[1] * forward[2] - up[2] * forward[1];
  right[1] = up[2] * forward[0] - up[0] * forward[2];
  right[2] = up[0] * forward[1] - up[1] * forward[0];
}

}  // namespace

void CAnimation::AddNodeKey(const char* node, float seconds, const float matrix[16]) {
  // A NaN time would break the sorted order that the binary searches rely on, so times that are
  // not finite are dropped.
  if (matrix == nullptr || !std::isfinite(seconds)) return;
  const uint64 id = Hash64(node != nullptr ? node : "");
  NodeTrack* track = nullptr;
  for (NodeTrack& t : m_nodes) {
    if (t.nodeId == id) track = &t;
  }
  if (track == nullptr) {
    m_nodes.push_back(NodeTrack{id, {}});
    // Points into the vector, so it holds only until another track is added.
    track = &m_nodes.back();
  }
  NodeKey key{seconds, {}};
  std::memcpy(key.matrix, matrix, sizeof(key.matrix));
  auto at = std::lower_bound(track->keys.begin(), track->keys.end(), seconds,
                             [](const NodeKey& k, float t) { return k.time < t; });
  // Keys are kept in rising time with no two equal: a key at an existing time replaces the old
  // one. SampleNode needs this so that it does not divide by zero.
  if (at != track->keys.end() && at->time == seconds) {
    *at = key;
  } else {
    track->keys.insert(at, key);
  }
}

const CAnimation::NodeTrack* CAnimation::FindNodeTrack(uint64 nodeId) const {
  for (const NodeTrack& t : m_nodes) {
    // Tracks without keys count as missing, so callers may read the first and last key without a
    // check.
    if (t.nodeId == nodeId && !t.keys.empty()) return &t;
  }
  return nullptr;
}

bool CAnimation::GetNodeKeyRange(uint64 nodeId, float& first, float& last) const {
  const NodeTrack* track = FindNodeTrack(nodeId);
  if (track == nullptr) return false;
  first = track->keys.front().time;
  last = track->keys.back().time;
  return true;
}

// Before the first key and after the last the end pose is held, copied exactly as stored. Between
// keys the matrices are blended and made orthonormal again. Returns false and leaves out alone
// when the node has no track.
bool CAnimation::SampleNode(uint64 nodeId, float seconds, float out[16]) const {
  const NodeTrack* track = FindNodeTrack(nodeId);
  if (track == nullptr) return false;
  const std::vector<NodeKey>& keys = track->keys;
  // Written as a negated comparison so that a NaN time also ends here, with the first pose, and
  // does not reach the search below.
  if (!(seconds > keys.front().time)) {
    std::memcpy(out, keys.front().matrix, sizeof(keys.front().matrix));
    return true;
  }
  if (!(seconds < keys.back().time)) {
    std::memcpy(out, keys.back().matrix, sizeof(keys.back().matrix));
    return true;
  }
  // The time now lies strictly between the first and last key, so next is neither the beginning
  // nor the end and next - 1 exists.
  auto next = std::upper_bound(keys.begin(), keys.end(), seconds, [](float t, const NodeKey& k) { return t < k.time; });
  const NodeKey& b = *next;
  const NodeKey& a = *(next - 1);
  // With keys at 1 and 3 and a time of 1.5 the factor is 0.25, so an element going from 4 to 8
  // becomes 5.
  const float f = (seconds - a.time) / (b.time - a.time);
  for (int i = 0; i < 16; ++i) out[i] = a.matrix[i] + (b.matrix[i] - a.matrix[i]) * f;
  // Blending element by element shortens and skews the axes of a rotation, which this repairs. The
  // blended pose therefore has unit axes.
  Orthonormalise(out);
  return true;
}

// Advances the time first and poses afterwards, so the targets show the new moment. A dt of 0
// poses again without moving the time, which suits times set by SetAnimTime.
void CAnimator::ManualUpdate(float dt) {
  ++m_manualUpdates;
  if (dt != 0.0f) Update(dt);
  for (size_t i = 0; i < m_blended.size(); ++i) {
    const CAnimation* animation = m_blended[i].first;
    // The factor only decides whether an animation takes part; it does not weight the result.
    // Where two animations move the same node, the later one in the list overwrites the earlier.
    if (animation == nullptr || animation->GetAnimatedNodeCount() == 0 || !(m_blended[i].second > 0.0f)) continue;
    for (CObject3d* target : m_targets) PoseTarget(target, *animation, m_blendedTimes[i], 0);
  }
}

void CAnimator::SetAnimation(CAnimation* animation) {
  if (animation != nullptr) animation->AddRef();
  SafeRelease(m_animation);
  m_animation = animation;
}

void CAnimator::SetTargetName(const char* name) { m_target = name != nullptr ? name : ""; }

namespace {

void SetHiddenBit(CObject3d* object, bool hidden, int depth) {
  if (object == nullptr || depth > 64) return;
  const uint32 flags = object->GetFlags();
  // Changes the hidden bit alone and keeps the other flags, for the object and its descendants
  // down to the same depth limit as PoseTarget.
  object->SetFlags(hidden ? flags | CObject3d::kFlagHidden : flags & ~CObject3d::kFlagHidden);
  for (int i = 0; i < object->GetChildCount(); ++i) SetHiddenBit(object->GetChildAt(i), hidden, depth + 1);
}

}  // namespace

void CAnimator::SetTargetsHidden(bool hidden) {
  for (CObject3d* target : m_targets) SetHiddenBit(target, hidden, 0);
}

}  // namespace KIV

