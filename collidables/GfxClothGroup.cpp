/*
 * Draws the cloths of one type as a single mesh object: positions are copied from the simulation
 * to a source slot, then from the slot to a vertex buffer. Update lists the active cloths and
 * fills the slot its synchroniser names; Syncronizer::Run later hands a freshly filled slot to
 * UpdateMesh, which alternates between two meshes. Init must succeed before Start adds the object
 * to the world, and Stop undoes Start. Stamps on slots and meshes tell which texture coordinates a
 * mesh already holds, so unchanged attributes are not written again.
 */
#include "collidables/GfxClothGroup.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>

#include "gamelib/world/GameWorld.h"
#include "gamelib/world/GraphicResourceSource.h"
#include "gamelib/world/OverlayObj.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/math/Ran0Random.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/Allocator.h"
#include "kiv/core/LogContext.h"
#include "kiv/engine/Engine.h"
#include "kiv/render/Buffers.h"
#include "kiv/render/Manager.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/render/VertexBuffer.h"
#include "kiv/threads/ThreadManager.h"
#include "kiv/core/SeedClock.h"

namespace {

KIV::LogContext g_clothGfxLog("/GAME/Physics/Animators/ClothGraphics");

using Cloth = PhysicsAnimators::ClothManager::ClothInstance;
using V3 = KIV::GVector3;

// Twelve bytes of position, two directions of eight bytes each and four bytes of texture
// coordinates: 12 + 16 + 4. UpdateMesh leaves a buffer with any other stride untouched.
constexpr KIV::uint32 kVertexSize = 32;

V3 GfxAdd(const V3& a, const V3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 GfxSub(const V3& a, const V3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// Each float straight to its place, not through a copy on the stack.
void PutFloat3(KIV::uint8* at, const V3& p) {
  std::memcpy(at, &p.x, 4);
  std::memcpy(at + 4, &p.y, 4);
  std::memcpy(at + 8, &p.z, 4);
}
// Writes two bytes per value, one after the other; the caller provides the room.
void PutHalves(KIV::uint8* at, std::initializer_list<float> values) {
  for (float v : values) {
    const KIV::uint16 h = ClothHalf(v);
    std::memcpy(at, &h, 2);
    at += 2;
  }
}
// The halves of the directions (1, 0, 0, 0) and (0, 1, 0, 1), the same for every vertex of every
// frame: converted once, at start-up.
const std::array<KIV::uint8, 16> kDirectionHalves = [] {
  std::array<KIV::uint8, 16> bytes{};
  PutHalves(bytes.data(), {1.0f, 0.0f, 0.0f, 0.0f});
  PutHalves(bytes.data() + 8, {0.0f, 1.0f, 0.0f, 1.0f});
  return bytes;
}();

// The attributes other than the position: the directions, then u, v.
inline void PutAttributes(KIV::uint8* vertex, const GfxClothGroup::SourceVertex& source) {
  std::memcpy(vertex + 12, kDirectionHalves.data(), kDirectionHalves.size());
  // Converting to halves is done only when u or v has changed since the last conversion; the
  // result is kept in the source vertex itself. Comparing bits rather than floats lets even a NaN
  // match itself and keeps 0 and -0 apart.
  KIV::uint32 bits[2];
  std::memcpy(&bits[0], &source.u, 4);
  std::memcpy(&bits[1], &source.v, 4);
  // Both coordinates' bits against both kept ones in one comparison.
  KIV::uint64 now, kept;
  std::memcpy(&now, bits, sizeof now);
  std::memcpy(&kept, source.halvesOf, sizeof kept);
  if (now != kept) {
    source.halves[0] = ClothHalf(source.u);
    source.halves[1] = ClothHalf(source.v);
    source.halvesOf[0] = bits[0];
    source.halvesOf[1] = bits[1];
  }
  std::memcpy(vertex + 28, source.halves, 4);
}

// Looks among the game world's own objects first and only then in its PVS world, so an id present
// in both gives the game world's object. An empty id gives null without a search.
KIV::CObject3d* FindObject3dById(CGameWorld& world, const CObjectId& id) {
  if (id.IsEmpty()) return nullptr;
  if (KIV::CObject3d* object = world.GetObjects().Find(id.ToUInt64())) return object;
  if (KIV::CWorld* scene = world.GetPVSWorld()) return scene->GetObjects().Find(id.ToUInt64());
  return nullptr;
}

}  // namespace

// Converts a float to a 16-bit half, rounding to nearest even. Exponent 31 is used for ordinary
// numbers here, not for infinity and NaN: 65536 becomes 0x7C00, and the largest value is 131008,
// 0x7FFF.
KIV::uint16 ClothHalf(float value) {
  KIV::uint32 bits;
  std::memcpy(&bits, &value, 4);
  const KIV::uint16 sign = static_cast<KIV::uint16>((bits >> 16) & 0x8000u);
  const float magnitude = std::fabs(value);
  // 131040 lies halfway between 131008 and the next step, 131072, so everything from there on is
  // held at the largest half. The negated comparison sends NaN the same way.
  if (!(magnitude < 131040.0f)) return static_cast<KIV::uint16>(sign | 0x7FFFu);
  if (magnitude < 6.103515625e-05f) {
    // Denormal: units of 2^-24, to nearest even (the default rounding).
    const auto units = static_cast<KIV::uint32>(std::nearbyint(magnitude * 16777216.0f));
    // Values just under 2^-14 may round up to 1024 units, which is 0x0400, the smallest normal
    // half, so no special case is needed at the border.
    return static_cast<KIV::uint16>(sign | units);
  }
  // Moves the exponent from the float's bias of 127 to the half's bias of 15. For 1.0f it is 127 -
  // 127 + 15 = 15, which gives 0x3C00.
  const KIV::uint32 exponent = ((bits >> 23) & 0xFFu) - 127u + 15u;
  const KIV::uint32 mantissa = bits & 0x7FFFFFu;
  KIV::uint32 half = (exponent << 10) | (mantissa >> 13);
  const KIV::uint32 rest = mantissa & 0x1FFFu;
  // The 13 dropped bits decide: above half a step rounds up, exactly half goes to the even
  // neighbour. 1 + 2^-11 stays at 0x3C00, while 1 + 3 * 2^-11 goes from 0x3C01 to 0x3C02. A carry
  // out of a full mantissa runs into the exponent, which is the correct next value.
  if (rest > 0x1000u || (rest == 0x1000u && (half & 1u) != 0)) ++half;
  return static_cast<KIV::uint16>(sign | half);
}

// Order and types give the offsets 0, 12, 20 and 28 that PutFloat3 and PutAttributes write to by
// hand; a change here has to be made there and in kVertexSize as well.
const KIV::VertexElement* GfxClothGroup::VertexDeclaration() {
  static const KIV::VertexElement kElements[] = {
      {KIV::kVertexTypeFloat3, KIV::kVertexUsagePosition, 0},
      {KIV::kVertexTypeHalf4, KIV::kVertexUsageNormal, 0},
      {KIV::kVertexTypeHalf4, KIV::kVertexUsageTangent, 0},
      {KIV::kVertexTypeHalf2, KIV::kVertexUsageTexCoord, 0},
      KIV::kVertexElementEnd};
  return kElements;
}

// ---- the synchroniser

void GfxClothGroup::Syncronizer::Run() {
  if (m_owner == nullptr) return;
  const int slot = GetSlot();
  SourceSlot& source = m_owner->m_slots[slot];
  // Taken once: a slot the logic side does not fill again is not written to a mesh again.
  if (source.dirty) {
    m_owner->UpdateMesh(slot);
    source.dirty = false;
  }
}

// ---- the group

GfxClothGroup::GfxClothGroup() { m_random = static_cast<KIV::int32>(KIV::SeedTimeMicroseconds()); }

// Stop comes first: it takes the object out of the world and detaches the synchroniser, so that no
// later run reaches the slots freed below.
GfxClothGroup::~GfxClothGroup() {
  Stop();
  m_drawList.Free();
  for (SourceSlot& slot : m_slots) {
    slot.vertices.Free();
    slot.uvFor.Free();
  }
  m_states.Free();
}

// Sizes the grid, creates the two-mesh object, writes parked vertices to both meshes and fills the
// index buffers once. Returns false without a reference object, for an empty grid or a negative
// capacity, or when the mesh or its buffers cannot be made. Nothing is visible until Start.
bool GfxClothGroup::Init(CGameWorld* world, int pointsPerRow, int rows, int capacity,
                         const KIV::CGrowableArray<Cloth>* cloths, const Params& params) {
  // 1.
  KIV::CObject3d* reference = world != nullptr ? FindObject3dById(*world, params.ReferenceObject) : nullptr;
  if (reference == nullptr) {
    g_clothGfxLog.Warning("cloth type %d: no reference object 0x%llX in the world: its cloths are not drawn",
                          params.ClothType, static_cast<unsigned long long>(params.ReferenceObject.ToUInt64()));
    return false;
  }
  KIV::CMesh* referenceMesh = reference->GetMesh();
  KIV::Material* material = referenceMesh != nullptr ? referenceMesh->GetMaterialAt(0) : nullptr;
  const KIV::uint32 flags = reference->GetFlags() & ~1u;
  // 2.
  m_params = params;
  // The two extra columns leave room in each row for the vertices FillSource doubles at a tear.
  // From here on the group's row length includes them.
  const int a = params.extraColumns ? pointsPerRow + 2 : pointsPerRow;
  const int b = rows;
  if (a < 1 || b < 1 || capacity < 0) return false;
  m_pointsPerRow = a;
  m_rows = b;
  m_sourcePerCloth = a * b;
  m_cloths = cloths;
  m_params.tiling = params.UVTileColoumRow.x != 1.0f || params.UVTileColoumRow.y != 1.0f;
  // Two triangles for each cell of the grid: 5 columns and 4 rows give 4 * 3 * 2 = 24. On that
  // grid Star takes 40 vertices and 48 triangles, VPrism 25 vertices and 32 triangles.
  const int q = (a - 1) * (b - 1) * 2;
  switch (params.appearance) {
    case PhysicsAnimators::ClothManager::Star:
      m_meshVertices = 2 * a * b;
      m_triangles = 2 * q;
      break;
    case PhysicsAnimators::ClothManager::VPrism:
      m_meshVertices = a * (b + 1);
      m_triangles = (a - 1) * b * 2;
      break;
    default:
      m_meshVertices = a * b;
      m_triangles = q;
      break;
  }
  // Sixteen-bit indices reach no further than this many cloths.
  const int fits = m_meshVertices > 0 ? static_cast<int>(kMaxVertices / static_cast<KIV::uint32>(m_meshVertices)) : 0;
  if (capacity > fits) {
    g_clothGfxLog.Warning("cloth type %d: %d cloths do not fit one mesh, %d are drawn", params.ClothType, capacity, fits);
    capacity = fits;
  }
  m_capacity = capacity;
  // 3.
  m_object = KIV::NewObject<KIV::COverlayObj>("GfxClothGroup");
  if (m_object == nullptr) return false;
  m_device = world->GetEngine() != nullptr ? world->GetEngine()->GetRenderDevice() : KIV::CRenderDevice::GetDefault();
  DeviceResourceSource source(m_device);
  const KIV::uint32 vertexCount = static_cast<KIV::uint32>(m_capacity * m_meshVertices);
  const KIV::uint32 indexCount = static_cast<KIV::uint32>(m_capacity * m_triangles * 3);
  const char* name = m_params.name.c_str() != nullptr ? m_params.name.c_str() : "";
  // At capacity 0 the buffers still get one vertex and one triangle's indices, so neither is asked
  // for with a size of zero.
  if (!m_object->CreateMeshes(name, material, 0) ||
      !m_object->AddVertexBuffers(&source, vertexCount > 0 ? vertexCount : 1, VertexDeclaration()) ||
      !m_object->AddIndexBuffers(&source, indexCount > 0 ? indexCount : 3, true)) {
    KIV::SafeRelease(m_object);
    return false;
  }
  m_object->SetCurrentList(0);
  for (MeshState& state : m_meshes) state = MeshState{};
  // 4.
  for (SourceSlot& slot : m_slots) slot.vertices.Resize(m_capacity * m_sourcePerCloth);
  m_object->SetFlags(m_object->GetFlags() | flags);
  m_object->SetProperty("KIV_Category", "GfxCloth");
  m_object->SetProperty("DoNotCastDynamicShadow", "true");
  // 5.
  float d[3] = {0.0f, 0.0f, 0.0f};
  if (referenceMesh != nullptr || reference->HasBoundingBox()) {
    const float* lo = reference->GetBoundingBoxMin();
    const float* hi = reference->GetBoundingBoxMax();
    for (int i = 0; i < 3; ++i) d[i] = hi[i] - lo[i];
  }
  // Sorting puts the smallest extent, the thickness, first, and it is not used. The longer of the
  // other two goes to the grid's longer direction: extents 0.02, 1 and 3 on 5 columns by 9 rows
  // give a row size of 1 and a column size of 3.
  std::sort(d, d + 3);
  m_referenceSize[0] = a < b ? d[1] : d[2];
  m_referenceSize[1] = a < b ? d[2] : d[1];
  // UpdateMesh switches to the other mesh on each call, so two passes are needed to write both.
  // The draw list holds no cloths yet, so FillSource parks every place and leaves the coordinates
  // set here alone.
  for (int mesh = 0; mesh < 2; ++mesh) {
    for (SourceSlot& slot : m_slots) {
      for (int i = 0; i < slot.vertices.Count(); ++i) {
        // Column and row of the vertex within its own cloth: with 5 columns, the eighth vertex
        // (index 7) is column 2 of row 1.
        const int j = (i % m_sourcePerCloth) % a, k = (i % m_sourcePerCloth) / a;
        SourceVertex& v = slot.vertices[i];
        v.u = m_params.GfxSize.x * (m_params.UVOffset.x + (a > 1 ? static_cast<float>(j) / static_cast<float>(a - 1) : 0.0f));
        v.v = (m_params.UVOffset.y + (b > 1 ? static_cast<float>(k) / static_cast<float>(b - 1) : 0.0f)) * m_params.GfxSize.y;
      }
    }
    FillSource(true, 0);
    FillSource(true, 1);
    UpdateMesh(0);
  }
  // 6.
  const int states = cloths != nullptr ? cloths->Count() : 0;
  // One record for each place in the cloth array as it is now; Update looks no further than the
  // shorter of the two.
  m_states.Resize(states);
  m_drawList.Reserve(m_capacity > 0 ? m_capacity : 1);
  // 7. The triangles, once, for both meshes.
  for (int list = 0; list < 2; ++list) {
    KIV::CMesh* mesh = m_object->GetFirstMesh(list);
    KIV::CIndexBuffer* indices = mesh != nullptr ? mesh->GetIndexBuffer() : nullptr;
    KIV::uint16* out = indices != nullptr ? indices->Lock(KIV::kLockWrite) : nullptr;
    // A mesh without an index buffer to write to is passed over, and Init still succeeds.
    if (out == nullptr) continue;
    KIV::uint32 n = 0;
    const KIV::uint32 limit = indices->GetIndexCount();
    auto quads = [&](int base, int rowsOfQuads) {
      for (int row = 0; row < rowsOfQuads; ++row) {
        for (int j = 0; j + 1 < a; ++j) {
          const int v0 = base + a * row + j;
          // Two triangles sharing a diagonal, both wound the same way. With 5 columns the first
          // cell gives 0, 1, 5 and 1, 6, 5.
          const int quad[6] = {v0, v0 + 1, v0 + a, v0 + 1, v0 + a + 1, v0 + a};
          for (int index : quad) {
            if (n < limit) out[n++] = static_cast<KIV::uint16>(index);
          }
        }
      }
    };
    // Indices are written for the full capacity and stay as they are. Places without a cloth are
    // hidden by their positions, not by drawing fewer triangles.
    for (int s = 0; s < m_capacity; ++s) {
      switch (params.appearance) {
        case PhysicsAnimators::ClothManager::Star:
          for (int layer = 0; layer < 2; ++layer) quads(2 * a * b * s + layer * a * b, b - 1);
          break;
        case PhysicsAnimators::ClothManager::VPrism:
          quads(a * (b + 1) * s, b);
          break;
        default:
          quads(s * a * b, b - 1);
          break;
      }
    }
    indices->Unlock();
  }
  // 8.
  m_world = world;
  return true;
}

// Does nothing for a group whose Init failed or that already has a synchroniser, so a second call
// does not add the object twice.
void GfxClothGroup::Start() {
  if (m_object == nullptr || m_world == nullptr || m_sync != nullptr) return;
  KIV::CEngine* engine = m_world->GetEngine();
  KIV::CThreadManager* threads = engine != nullptr ? engine->GetThreadManager() : nullptr;
  if (threads != nullptr) {
    m_sync = threads->CreateSync<Syncronizer>(this);
  } else {
    // The world keeps it until it has a thread manager (and frees it if it never gets one).
    void* block = KIV::IAllocator::Instance()->Allocate(sizeof(Syncronizer), "", 0, "", KIV::kAllocObject);
    m_sync = block != nullptr ? new (block) Syncronizer(this) : nullptr;
  }
  if (m_sync != nullptr) m_world->AddThreadSync(m_sync);
  m_world->GetObjects().Add(m_object);
}

// Takes the object out of the world before giving up its reference. The synchroniser is not
// deleted here; the thread manager or the world keeps it. A repeated call finds the synchroniser
// pointer cleared.
void GfxClothGroup::Stop() {
  if (m_object != nullptr) {
    if (m_world != nullptr) m_world->GetObjects().Remove(m_object);
    KIV::SafeRelease(m_object);
  }
  if (m_sync != nullptr) {
    // Detached first: a run still to come finds no group, and a detached synchroniser is finished.
    m_sync->Detach();
    if (KIV::CThreadManager* threads = m_sync->GetThreadManager()) threads->Remove(m_sync, true);
    m_sync = nullptr;
  }
}

// Compares each cloth of this type with what was seen last time. The draw list is rebuilt on every
// call, but a slot is filled only when some cloth is activated, has appeared or has gone;
// otherwise the meshes keep what they have.
void GfxClothGroup::Update() {
  if (m_object == nullptr || m_cloths == nullptr) return;
  // The list holds pointers into the cloth array, so they are good only as long as that array does
  // not move its elements.
  m_drawList.Clear();
  bool dirty = false;
  const int count = std::min(m_cloths->Count(), m_states.Count());
  for (int i = 0; i < count; ++i) {
    const Cloth& cloth = (*m_cloths)[i];
    if (cloth.GetType() != m_params.ClothType) continue;
    ClothState& state = m_states[i];
    // A cloth counts as new when its place was inactive before or when its generation differs: a
    // place freed and taken again between two calls looks active both times.
    const bool newlyShown = cloth.IsActive() && (!state.active || state.generation != cloth.GetGeneration());
    const bool changed = newlyShown || state.active != cloth.IsActive();
    // A cloth that has just gone is not drawn again: its place is parked with the empty ones.
    if (cloth.IsActive() && m_drawList.Count() < m_capacity) m_drawList.PushBack(&cloth);
    if (cloth.IsActivated() || changed) dirty = true;
    state.active = cloth.IsActive();
    state.activated = cloth.IsActivated();
    state.generation = cloth.GetGeneration();
  }
  // The synchroniser names the slot; without one, slot 0 is used.
  const int slot = m_sync != nullptr ? m_sync->GetSlot() : 0;
  if (dirty) {
    m_slots[slot].dirty = true;
    // Texture coordinates are kept place by place in each slot: they are computed again whenever the
    // slot's places now hold other cloths than they were computed for, as after a cloth shown while
    // the other slot was filled, or one gone that moves the later ones up a place. A cloth newly shown
    // is among them: it became active through Init, which gave it a new generation.
    FillSource(!HoldsCoordinatesOfDrawList(m_slots[slot]), slot);
  }
}

// Compares place by place, in order. If the slot was computed for cloths A, B, C and A has gone
// while D has come, the list is now B, C, D: the counts agree, but place 0 already differs.
bool GfxClothGroup::HoldsCoordinatesOfDrawList(const SourceSlot& slot) const {
  if (slot.uvFor.Count() != m_drawList.Count()) return false;
  for (int i = 0; i < m_drawList.Count(); ++i) {
    if (slot.uvFor[i].cloth != m_drawList[i] || slot.uvFor[i].generation != m_drawList[i]->GetGeneration()) return false;
  }
  return true;
}

// Copies the drawn cloths into the slot one after another and parks the places left over. Without
// computeUV the coordinates stay as they are, which is right only while the places hold the same
// cloths.
void GfxClothGroup::FillSource(bool computeUV, int slotIndex) {
  SourceSlot& slot = m_slots[slotIndex & 1];
  const int a = m_pointsPerRow, b = m_rows;
  // The number of columns that come from the simulation, without the two extra ones.
  const int n = m_params.extraColumns ? a - 2 : a;
  int out = 0;
  const int total = slot.vertices.Count();
  for (const Cloth* cloth : m_drawList) {
    if (out + m_sourcePerCloth > total) break;
    const int first = out;
    // The cloth's grid may be smaller than the group's (another dictionary): its own points only.
    const int clothRows = std::min(b, cloth->GetRows());
    const int clothPoints = std::min(n, cloth->GetPointsPerRow());
    auto put = [&](int row, int column) {
      // Columns past the cloth's last point repeat that point, as rows past its last row do below.
      // The surplus cells have no area, and every cloth still fills exactly m_sourcePerCloth
      // vertices.
      const int c = std::clamp(column, 0, clothPoints - 1);
      const V3& p = cloth->GetPoint(row, c);
      SourceVertex& v = slot.vertices[out++];
      v.x = p.x;
      v.y = p.y;
      v.z = p.z;
    };
    for (int row = 0; row < b; ++row) {
      const int r = std::min(row, clothRows - 1);
      const int tear = cloth->GetTearColumn();
      if (!m_params.extraColumns) {
        for (int j = 0; j < a; ++j) put(r, j);
      } else if (tear < 0 || tear >= n - 1) {
        // Without a tear inside the row, the last point is put three times in all, and the two
        // extra cells collapse at the edge.
        for (int j = 0; j < n; ++j) put(r, j);
        put(r, n - 1);
        put(r, n - 1);
      } else {
        // The two extra vertices sit at the tear: the sheet opens there.
        for (int j = 0; j <= tear; ++j) put(r, j);
        put(r, tear);
        put(r, tear + 1);
        for (int j = tear + 1; j < n; ++j) put(r, j);
      }
    }
    if (!computeUV) continue;
    const float s1 = m_referenceSize[0] > 0.0f ? m_referenceSize[0] : 1.0f;
    const float s2 = m_referenceSize[1] > 0.0f ? m_referenceSize[1] : 1.0f;
    // Spreads the coordinates so that the texture repeats once per reference size. A row of length
    // 6 with a reference size of 3 and 7 columns steps by 6 / (3 * 6), a third, and reaches 2 at
    // the last column, before offset and scale.
    const float along = a > 1 ? cloth->GetRowLength() / (s1 * static_cast<float>(a - 1)) : 0.0f;
    const float down = b > 1 ? cloth->GetColumnLength() / (s2 * static_cast<float>(b - 1)) : 0.0f;
    int tileU = 0, tileV = 0;
    const float tilesU = m_params.UVTileColoumRow.x, tilesV = m_params.UVTileColoumRow.y;
    if (m_params.tiling) {
      // The pole's instance keeps its tile whatever else is drawn.
      m_random = cloth->GetPoleA() != nullptr ? static_cast<KIV::int32>(cloth->GetPoleA()->userValue) : 0;
      // Tile counts from data are whole numbers of a sane size.
      auto tiles = [](float t) { return t >= 1.0f && t <= 4096.0f ? static_cast<int>(t) : 1; };
      tileU = RandomIndex(m_random, tiles(tilesU));
      tileV = RandomIndex(m_random, tiles(tilesV));
    }
    for (int k = 0; k < b; ++k) {
      for (int j = 0; j < a; ++j) {
        SourceVertex& v = slot.vertices[first + k * a + j];
        v.u = m_params.GfxSize.x * (m_params.UVOffset.x + static_cast<float>(j) * along);
        v.v = (static_cast<float>(k) * down + m_params.UVOffset.y) * m_params.GfxSize.y;
        // Shrinks the coordinates to one tile and moves them to the chosen one: with 4 tiles
        // across and tile 2, u = 0.5 becomes 0.125 + 0.5 = 0.625. The test for zero guards the
        // divisions.
        if (m_params.tiling && tilesU != 0.0f && tilesV != 0.0f) {
          v.u = v.u / tilesU + static_cast<float>(tileU) / tilesU;
          v.v = v.v / tilesV + static_cast<float>(tileV) / tilesV;
        }
      }
    }
  }
  // All vertices of an unused place share one point, so its triangles have no area. Its texture
  // coordinates are left as they were.
  for (int i = out; i < total; ++i) {
    slot.vertices[i].x = kParked;
    slot.vertices[i].y = kParked;
    slot.vertices[i].z = kParked;
  }
  if (computeUV) {
    if (++m_uvStamps == 0) ++m_uvStamps;  // 0 stands for no stamp
    // A new stamp makes each mesh that held the slot's earlier coordinates write its attributes
    // again.
    slot.uvStamp = m_uvStamps;
    slot.uvFor.Clear();
    for (const Cloth* cloth : m_drawList) slot.uvFor.PushBack({cloth, cloth->GetGeneration()});
  }
  // The number of places filled, and so the first parked place.
  slot.parkedFrom = out / m_sourcePerCloth;
}

// Writes a slot into the mesh that is not current and makes that mesh the current one. Every early
// return comes before the buffer is locked, so the unlock at the end matches each successful lock.
void GfxClothGroup::UpdateMesh(int slotIndex) {
  if (m_object == nullptr) return;
  m_object->SetCurrentList(m_object->GetCurrentList() ^ 1);
  KIV::CMesh* mesh = m_object->GetFirstMesh(m_object->GetCurrentList());
  KIV::IVertexBuffer* buffer = mesh != nullptr ? mesh->GetVertexBufferAt(0) : nullptr;
  if (buffer == nullptr || buffer->GetStride() != kVertexSize) return;
  auto* data = static_cast<KIV::uint8*>(buffer->LockData(KIV::kLockWrite));
  if (data == nullptr) return;
  const KIV::uint32 vertices = buffer->GetNumElements();
  const SourceSlot& slot = m_slots[slotIndex & 1];
  // The slot's vertices and count are read once: the vertex bytes written below may alias anything,
  // so the array's fields would be read again for every vertex.
  const SourceVertex* const sources = slot.vertices.Data();
  const int sourceCount = slot.vertices.Count();
  const int a = m_pointsPerRow, b = m_rows;
  // A mesh last written from this slot at its present texture coordinates holds their attributes, and
  // where both it and the slot are parked, the parked positions: only the rest is written.
  MeshState& state = m_meshes[m_object->GetCurrentList() & 1];
  // Stamp 0 never matches, so a mesh without a stamp is written in full.
  const bool kept = state.uvStamp != 0 && state.uvStamp == slot.uvStamp;
  // The larger count is needed to hide cloths that have gone: if the mesh held 3 and the slot now
  // holds 2, the third place is written once more with its parked positions.
  const int places = kept ? std::min(m_capacity, std::max(state.parkedFrom, slot.parkedFrom)) : m_capacity;
  if (!kept) state.uvStamp = slot.uvStamp;
  const bool writeAll = !kept;
  state.parkedFrom = slot.parkedFrom;
  auto vertexAt = [data, vertices](int index) -> KIV::uint8* {
    return index >= 0 && static_cast<KIV::uint32>(index) < vertices ? data + static_cast<size_t>(index) * kVertexSize
                                                                      : nullptr;
  };
  auto sourcePoint = [sources](int index) -> V3 {
    const SourceVertex& v = sources[index];
    return {v.x, v.y, v.z};
  };
  const int appearance = m_params.appearance;
  if (appearance == PhysicsAnimators::ClothManager::Star || appearance == PhysicsAnimators::ClothManager::VPrism) {
    // Both shapes are built from the first two rows of a cloth, so they need at least two.
    for (int s = 0; s < places && b >= 2; ++s) {
      const int source = s * m_sourcePerCloth;
      if (source + 2 * a > sourceCount) break;
      const V3 first0 = sourcePoint(source), last0 = sourcePoint(source + a - 1), first1 = sourcePoint(source + a);
      V3 d = GfxSub(first0, last0);
      const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
      // A parked place has all its points equal and a length of 0. The direction then stays zero
      // and adds no offset, so the built vertices stay parked too.
      if (length > 1e-6f) d = {d.x / length, d.y / length, d.z / length};
      const int base = s * m_meshVertices;
      if (appearance == PhysicsAnimators::ClothManager::Star) {
        const V3 v = GfxSub(first0, first1);
        // The cross product of the row's direction and the edge between the two rows,
        // perpendicular to both. With the edge at a right angle to the row it is as long as the
        // edge.
        const V3 x{d.y * v.z - d.z * v.y, d.z * v.x - d.x * v.z, d.x * v.y - d.y * v.x};
        // The two diagonals along which the strip is extended, giving two sheets that cross. For a
        // row along x at height 1 above one at height 0, with last0 at larger x, v is (0, 1, 0)
        // and x is (0, 0, -1). The first sheet then runs from (0, 2, -1) to (0, -1, 1), the second
        // from (0, 2, 1) to (0, -1, -1).
        const V3 plus = GfxAdd(v, x), minus = GfxSub(v, x);
        for (int j = 0; j < a; ++j) {
          const int r0 = source + j, r1 = source + a + j;
          const struct {
            int row;
            int from;
            V3 p;
          } rows[4] = {{0, r0, GfxAdd(sourcePoint(r0), plus)},
                       {1, r1, GfxSub(sourcePoint(r1), plus)},
                       {2, r0, GfxAdd(sourcePoint(r0), minus)},
                       {3, r1, GfxSub(sourcePoint(r1), minus)}};
          for (const auto& r : rows) {
            KIV::uint8* vertex = vertexAt(base + r.row * a + j);
            if (vertex == nullptr) continue;
            PutFloat3(vertex, r.p);
            if (writeAll) PutAttributes(vertex, sources[r.from]);
          }
        }
      } else {
        // Perpendicular to the row with no y component. The first row is moved out by it to both
        // sides while the second stays in place, so the cross-section is a V whose sides meet at
        // the second row.
        const V3 offset{-d.z * m_params.prismWidth, 0.0f, d.x * m_params.prismWidth};
        for (int j = 0; j < a; ++j) {
          const int r0 = source + j, r1 = source + a + j;
          const struct {
            int row;
            int from;
            V3 p;
          } rows[3] = {{0, r0, GfxAdd(sourcePoint(r0), offset)}, {1, r1, sourcePoint(r1)}, {2, r0, GfxSub(sourcePoint(r0), offset)}};
          for (const auto& r : rows) {
            KIV::uint8* vertex = vertexAt(base + r.row * a + j);
            if (vertex == nullptr) continue;
            PutFloat3(vertex, r.p);
            if (writeAll) PutAttributes(vertex, sources[r.from]);
          }
        }
      }
    }
  } else {
    // Each source vertex at its own place, as far as the buffer reaches.
    const KIV::uint32 count = std::min({static_cast<KIV::uint32>(sourceCount), vertices,
                                        static_cast<KIV::uint32>(places) * static_cast<KIV::uint32>(m_sourcePerCloth)});
    // Positions are written every time, attributes only when the mesh does not yet hold those of
    // this slot.
    for (KIV::uint32 i = 0; i < count; ++i) {
      KIV::uint8* vertex = data + static_cast<size_t>(i) * kVertexSize;
      PutFloat3(vertex, sourcePoint(static_cast<int>(i)));
      if (writeAll) PutAttributes(vertex, sources[i]);
    }
  }
  buffer->UnlockData();
}

// ---- records

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#define GFX_MEMBER(T, m) offsetof(T, m), sizeof(T::m)

// Describes the five properties read by name. The appearance, prism width, tiling and extra
// columns are not among them and are set in code.
KIV::Metadata::Class* GfxClothGroup::Params::GetMetadata() {
  using P = GfxClothGroup::Params;
  return DescribeClass<P, 5, kNotCreatable>({"GfxClothManagerParams"}, [](ClassProperties& p) {
    p.Add<CObjectId>("ReferenceObject", GFX_MEMBER(P, ReferenceObject));
    p.Add<GVector2>("UVOffset", GFX_MEMBER(P, UVOffset));
    p.Add<GVector2>("GfxSize", GFX_MEMBER(P, GfxSize));
    p.Add<GInt>("ClothType", GFX_MEMBER(P, ClothType));
    p.Add<GVector2>("UVTileColoumRow", GFX_MEMBER(P, UVTileColoumRow));
  });
}

KIV::Metadata::Class* GfxClothManager::Params::GetMetadata() {
  using P = GfxClothManager::Params;
  return DescribeClass<P, 1, kNotCreatable>({"GfxClothManagerParams"}, [](ClassProperties& p) {
    p.AddArray<GfxClothGroup::Params>("Groups", GFX_MEMBER(P, Groups));
  });
}

#undef GFX_MEMBER
#pragma GCC diagnostic pop

KIV::Metadata::Class* g_pGfxClothGroupParamsMetadata = GfxClothGroup::Params::GetMetadata();
KIV::Metadata::Class* g_pGfxClothManagerParamsMetadata = GfxClothManager::Params::GetMetadata();

// ---- the race world's groups

void SetUpClothGraphics(CGameWorld& world, const PhysicsAnimators::ClothManager& cloths,
                        KIV::CGrowableArray<GfxClothGroup*>& groups) {
  // Removes the groups of an earlier call first, so a repeated set-up does not draw the cloths
  // twice.
  DestroyClothGraphics(groups);
  const PhysicsAnimators::ClothManager::ClothDictionary* dictionary = PhysicsAnimators::GetClothDictionary();
  if (dictionary == nullptr) return;
  groups.Reserve(dictionary->Cloth.Count());
  for (int i = 0; i < dictionary->Cloth.Count(); ++i) {
    const PhysicsAnimators::ClothManager::ClothProperties& type = dictionary->Cloth[i];
    GfxClothGroup* group = MemNew<GfxClothGroup>();
    if (group == nullptr) continue;
    groups.PushBack(group);
    // A refused type has no cloths to draw.
    if (type.GetMask() == 0) continue;
    GfxClothGroup::Params params;
    params.name = type.Flag;
    params.ReferenceObject = type.Object3dName;
    params.appearance = type.Appearance;
    params.prismWidth = type.VPrismWidth;
    params.UVOffset = type.UvStart;
    params.GfxSize = type.GfxSize;
    params.ClothType = i;
    params.UVTileColoumRow = type.UVTileColoumRow;
    params.extraColumns = true;
    // A number of steps has one more point than steps: 4 horizontal steps give 5 points, and Init
    // makes 7 columns of them. The result is not needed here, since Start passes over a group
    // without an object.
    group->Init(&world, type.HorizontalSteps + 1, type.VerticalSteps + 1, type.MaxStrips, &cloths.GetCloths(), params);
  }
  for (GfxClothGroup* group : groups) group->Start();
}

// Deleting a group runs its destructor, which stops it, so the groups need no separate Stop. The
// cloth manager and the world have to be still there.
void DestroyClothGraphics(KIV::CGrowableArray<GfxClothGroup*>& groups) {
  for (GfxClothGroup* group : groups) MemDelete(group);
  groups.Free();
}
