/*
 * Builds the height map of the ground around the camera and hands it, with its world rectangle and
 * height range, to the device for later draws. Two passes share a base that gathers objects, takes
 * a rectangle from the first usable mesh and tracks the height range. One drives the engine's
 * manager and deformator inside Render. The other fills a working texture on the processor in
 * UpdateVisibility, moves the frame counter on in Refresh, and in Render draws the slot filled
 * before that step. Initialize must come before AddObject, because it resets the rectangle, the
 * box and the range that AddObject builds up.
 */
#include "renderlib/passes/HeightmapPasses.h"

#include <algorithm>
#include <cmath>

#include "genericlib/MemoryHelpers.h"
#include "kiv/render/Camera.h"
#include "kiv/render/Effect.h"
#include "kiv/render/Frustum.h"
#include "kiv/render/LODModel.h"
#include "kiv/render/MaterialParams.h"
#include "kiv/render/RenderContexts.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/render/RenderTargets.h"
#include "kiv/render/World.h"
#include "renderlib/RenderLibLog.h"
#include "renderlib/targets/PrivateRenderTargetManager.h"
#include "renderlib/world/Base3dWorld.h"
#include "renderlib/world/HeightMap.h"

namespace RenderLib {

namespace {

constexpr const char* kEffectPath = "Media/Shaders/Heightmap.fx";
// The order is part of the contract: BindGenerationMaterial addresses the handles by index (1
// sampler, 2 size, 3 range, 4 rectangle, 5 normal strength), and IsComplete refuses the map when
// even one of the six is not found.
constexpr const char* kParamNames[6] = {"g_mWorld",
                                        "g_HeightMapRunTimeSampler",
                                        "g_HeightMapRunTimeTxSizeInvSize",
                                        "g_HeightMapRunTimeStartAndRange",
                                        "g_HeightMapRunTimeRectWS",
                                        "g_HeightMapNormalStrength"};
// Render states of the generation draw (numbers of the world XML's state names).
constexpr int kStateColourWrite = 0;
constexpr int kStateAlphaTest = 20;
constexpr int kStateScissorTest = 24;
constexpr int kStateBlend = 33;
constexpr int kStateCullMode = 43;
constexpr KIV::uint32 kCullNone = 1;
// Cells written around each mesh centre.
constexpr int kStampHalf = 32;

// The object's box (its own, else its mesh's) placed by its world matrix; false without one.
bool WorldBox(const KIV::CObject3d* object, KIV::CAABoundingBox& out) {
  KIV::CAABoundingBox local;
  if (object->HasBoundingBox()) {
    local.Set(object->GetBoundingBoxMin(), object->GetBoundingBoxMax());
  } else if (object->GetMesh() != nullptr && !object->GetMesh()->GetBoundingBox().IsEmpty()) {
    local = object->GetMesh()->GetBoundingBox();
  } else {
    return false;
  }
  float world[16];
  object->ComputeWorldMatrix(world);
  out = local.Transformed(world);
  // A false result does not drop the object: CollectObjects then falls back to testing the
  // object's origin, and AddObject leaves the box and range as they were.
  return !out.IsEmpty();
}

// Away from zero by 0.0001, then truncated.
int Nudge(float v) { return static_cast<int>(v < 0.0f ? v - 0.0001f : v + 0.0001f); }

}  // namespace

// ---------------------------------------------------------------------------------------------------
// RuntimeHeightmap

RuntimeHeightmap* RuntimeHeightmap::CreateRuntimeHeightmap(KIV::CRenderDevice* device, KIV::ITexture* target,
                                                           float cellSize, const KIV::GVector2& heightRange,
                                                           IHeightMap* worldHeightMap) {
  if (device == nullptr || target == nullptr) return nullptr;
  KIV::EffectWrapper* effect = device->LoadEffect(kEffectPath, KIV::SInitEffectParams::DEFAULT);
  if (effect == nullptr) {
    RenderLibLog().Error("the run-time height map cannot load \"%s\"", kEffectPath);
    return nullptr;
  }
  // Until the map exists the effect reference belongs to this function, hence the release when the
  // allocation fails. From the next assignment on the map owns it, and deleting the map is enough
  // to give back everything collected so far.
  RuntimeHeightmap* map = MemNew<RuntimeHeightmap>();
  if (map == nullptr) {
    KIV::SafeRelease(effect);
    return nullptr;
  }
  map->m_pEffect = effect;
  for (int i = 0; i < 6; ++i) map->m_hParams[i] = effect->GetParameterHandle(kParamNames[i]);
  map->m_hNormalsGen = effect->GetTechniqueHandle("NormalsGenPhy");
  map->m_hNormalsGenNoDeform = effect->GetTechniqueHandle("NormalsGenPhyNoDeform");
  map->m_fCellX = map->m_fCellZ = cellSize;
  map->m_fHeightStart = heightRange.x;
  map->m_fHeightSize = heightRange.y;
  map->m_objects.reserve(128);
  // Four floats for each mesh rectangle, so 128 rectangles fit before the list has to grow.
  map->m_rects[0].reserve(4 * 128);
  map->m_rects[1].reserve(4 * 128);
  map->m_fWidth = static_cast<float>(target->GetWidth());
  map->m_fHeight = static_cast<float>(target->GetHeight());
  map->m_fInvWidth = map->m_fWidth > 0.0f ? 1.0f / map->m_fWidth : 0.0f;
  map->m_fInvHeight = map->m_fHeight > 0.0f ? 1.0f / map->m_fHeight : 0.0f;
  // The material is optional: IsComplete does not ask for it, so a failed creation does not stop
  // the map.
  map->m_pMaterial = KIV::CMaterialManager::Create(kMaterialClass, 1);
  if (map->m_pMaterial != nullptr) map->m_pMaterial->BindEffect(effect, 3);
  target->AddRef();
  map->m_pTarget = target;
  for (KIV::CRenderTexture*& work : map->m_work) {
    work = KIV::CTextureManager::Create(KIV::kTextureType2d);
    // One 32-bit float per cell at the target's size, so a cell has the same row and column in the
    // working texture as in the target. Only a result of 1 counts as success.
    if (work != nullptr && work->Create(target->GetWidth(), target->GetHeight(), 1, KIV::kEngineFormatR32F, 0, 1, 0, 0, 0) != 1) {
      KIV::SafeRelease(work);
    }
  }
  if (worldHeightMap != nullptr) {
    worldHeightMap->AddRef();
    map->m_pHeightMap = worldHeightMap;
  }
  // All failures above are left to this single check, so a half-built map is never returned. A
  // cell size of 0, which the physics pass passes when the configuration has no cells per meter,
  // also ends here.
  if (!map->IsComplete()) {
    RenderLibLog().Error("the run-time height map is incomplete (effect \"%s\", target, handles or work textures)",
                         kEffectPath);
    MemDelete(map);
    return nullptr;
  }
  return map;
}

RuntimeHeightmap::~RuntimeHeightmap() {
  KIV::SafeRelease(m_pEffect);
  KIV::SafeRelease(m_pMaterial);
  for (KIV::CRenderTexture*& work : m_work) KIV::SafeRelease(work);
  KIV::SafeRelease(m_pTarget);
  KIV::SafeRelease(m_pHeightMap);
}

bool RuntimeHeightmap::IsComplete() const {
  if (m_pEffect == nullptr || m_pTarget == nullptr || (m_pTarget->GetUsage() & KIV::CRenderDevice::kUsageRenderTarget) == 0) {
    return false;
  }
  for (KIV::uint32 handle : m_hParams) {
    if (handle == 0) return false;
  }
  if (m_hNormalsGen == 0 || m_hNormalsGenNoDeform == 0) return false;
  // Written as negated comparisons so that a NaN is refused along with zero and negative sizes.
  if (!(m_fCellX > 0.0f) || !(m_fCellZ > 0.0f) || !(m_fHeightSize > 0.0f)) return false;
  for (const KIV::CRenderTexture* work : m_work) {
    if (work == nullptr) return false;
  }
  return true;
}

// The centre is the camera position pushed along the x and z of the matrix's third row by half the
// shorter side times the look-ahead ratio. With 256 x 256 cells of 0.5 and ratio 1 the push is 64:
// a camera at x = 10.3 looking along +x gives 74.3, snapped to 74.0, and the rectangle starts at
// 74 - 128 * 0.5 = 10.
void RuntimeHeightmap::ComputeWorldRect(KIV::CCamera* camera, float out[4]) const {
  for (int i = 0; i < 4; ++i) out[i] = 0.0f;
  if (camera == nullptr) return;
  const int w = static_cast<int>(m_fWidth);
  const int h = static_cast<int>(m_fHeight);
  const float width = m_fCellX * static_cast<float>(w);
  const float depth = m_fCellZ * static_cast<float>(h);
  const float v = std::min(width, depth) * 0.5f * m_fLookAhead;
  const float* world = camera->GetWorldMatrix();
  // Rounding down to whole cells makes the rectangle move in cell steps, so a cell keeps its world
  // position while the camera moves by less than a cell. Without it the sampled heights would
  // shift a little every frame. Floor, unlike a cast, also steps evenly across negative
  // coordinates.
  const float x = std::floor((world[12] + v * world[8] - m_fOriginX) / m_fCellX) * m_fCellX + m_fOriginX;
  const float z = std::floor((world[14] + v * world[10] - m_fOriginZ) / m_fCellZ) * m_fCellZ + m_fOriginZ;
  out[0] = x - static_cast<float>(w / 2) * m_fCellX;
  out[1] = z - static_cast<float>(h / 2) * m_fCellZ;
  out[2] = width;
  out[3] = depth;
}

void RuntimeHeightmap::CollectObjects(KIV::CCamera* camera, const float grown[4],
                                      const std::vector<KIV::CObject3d*>& objects, float& lowest, float& highest) {
  m_objects.clear();
  // The limits start inverted, so lowest stays above highest when no object has a box; Update
  // relies on that to keep its fixed range.
  lowest = 1e30f;
  highest = -1e30f;
  // An unbuilt frustum turns the test off instead of rejecting objects. Update repeats the same
  // condition for the single meshes of LOD models.
  const bool culls = m_bFrustumTest && camera != nullptr && camera->GetWorldFrustum().IsBuilt();
  for (KIV::CObject3d* object : objects) {
    if (object == nullptr) continue;
    KIV::CAABoundingBox box;
    const bool hasBox = WorldBox(object, box);
    if (hasBox) {
      if (box.GetMax()[0] < grown[0] || box.GetMin()[0] > grown[2] || box.GetMax()[2] < grown[1] ||
          box.GetMin()[2] > grown[3]) {
        continue;
      }
    } else {
      float world[16];
      object->ComputeWorldMatrix(world);
      if (world[12] < grown[0] || world[12] > grown[2] || world[14] < grown[1] || world[14] > grown[3]) continue;
    }
    if (culls && !object->IsVisible(camera->GetWorldFrustum())) continue;
    m_objects.push_back(object);
    if (hasBox) {
      lowest = std::min(lowest, box.GetMin()[1]);
      highest = std::max(highest, box.GetMax()[1]);
    }
  }
}

// Rows follow z and columns follow x. Each cell offset from the centre is turned into a world
// position and then into a texel of the slot's rectangle; cells beyond its edge are skipped, so a
// mesh near the border is stamped in part. Where stamps overlap, the value is written again from
// the height map at that stamp's own sample position.
void RuntimeHeightmap::StampObjectHeights(const float centre[2], int slot, float* texels, int pitchFloats) const {
  const float* rect = m_slotRects[slot];
  const float* range = m_slotRanges[slot];
  const int gridX = static_cast<int>(m_fWidth);
  const int gridZ = static_cast<int>(m_fHeight);
  // Both sides are divisors below, and without a camera the rectangle is all zero.
  if (!(rect[2] > 0.0f) || !(rect[3] > 0.0f)) return;
  for (int i = -kStampHalf; i < kStampHalf; ++i) {
    const float wz = centre[1] + static_cast<float>(i) * m_fCellZ;
    const int row = static_cast<int>((wz - rect[1]) / rect[3] * static_cast<float>(gridZ));
    // The comparison with the edge is needed besides the row test: the cast truncates towards
    // zero, so a position half a cell before the edge gives -0.5 and would land in row 0.
    if (wz < rect[1] || row < 0 || row >= gridZ) continue;
    for (int j = -kStampHalf; j < kStampHalf; ++j) {
      const float wx = centre[0] + static_cast<float>(j) * m_fCellX;
      const int column = static_cast<int>((wx - rect[0]) / rect[2] * static_cast<float>(gridX));
      if (wx < rect[0] || column < 0 || column >= gridX) continue;
      float value = 0.0f;
      if (m_pHeightMap != nullptr) {
        if (m_bPackedSamples) {
          // The packed value stays in its raw 0 to 65535 form, which is why Update stores the
          // height map's own range for the slot in this mode and not that of the objects.
          value = static_cast<float>(m_pHeightMap->GetEncodedSample(wx, wz) & 0xFFFFu);
        } else if (range[1] != 0.0f) {
          value = (m_pHeightMap->GetHeight(wx, wz) - range[0]) / range[1];
        }
      }
      // The stride comes from the lock and may be larger than the width, so rows must be stepped
      // by it and not by the column count.
      texels[static_cast<size_t>(row) * static_cast<size_t>(pitchFloats) + static_cast<size_t>(column)] = value;
    }
  }
}

// The order matters: the slot's rectangle and range are fixed first because stamping reads both,
// then the texture is locked, and the rectangle list is refilled while the meshes are walked. The
// rectangle and range are stored per slot, so that Draw later publishes the ones its texels were
// made with, not those of the current frame.
bool RuntimeHeightmap::Update(KIV::CCamera* camera, const float sectionRect[4],
                              const std::vector<KIV::CObject3d*>& objects) {
  const int s = static_cast<int>(m_frameCounter % kSlots);
  float r[4];
  ComputeWorldRect(camera, r);
  for (int i = 0; i < 4; ++i) m_slotRects[s][i] = r[i];
  // A mesh centred outside the map can still reach into it, so the search area grows by half the
  // section's mesh size plus half a cell. A section rectangle of (-4, -3, 8, 6) with cells of 0.5
  // adds 4.25 on each x side and 3.25 on each z side.
  const float growX = sectionRect[2] * 0.5f + m_fCellX * 0.5f;
  const float growZ = sectionRect[3] * 0.5f + m_fCellZ * 0.5f;
  // The layout changes here from origin and size to minimum and maximum corners, which is what
  // CollectObjects and the mesh test below compare against.
  const float grown[4] = {r[0] - growX, r[1] - growZ, r[0] + r[2] + growX, r[1] + r[3] + growZ};
  float lowest = 0.0f, highest = 0.0f;
  CollectObjects(camera, grown, objects, lowest, highest);
  float start = m_fHeightStart, size = m_fHeightSize;
  // Equal limits would give a size of 0, and inverted ones mean that no box was found; both keep
  // the configured range.
  if (m_bUseObjectHeights && highest > lowest) {
    start = lowest;
    size = highest - lowest;
  }
  if (m_bPackedSamples && m_pHeightMap != nullptr) {
    const KIV::GVector2& range = m_pHeightMap->GetHeightRange();
    m_slotRanges[s][0] = range.x;
    m_slotRanges[s][1] = range.y;
  } else {
    m_slotRanges[s][0] = start;
    m_slotRanges[s][1] = size;
  }
  int pitch = 0;
  auto* texels = static_cast<float*>(m_work[s]->LockRect(0, &pitch));
  if (texels == nullptr) {
    RenderLibLog().Warning("the run-time height map cannot lock working texture %d", s);
    return false;
  }
  const int pitchFloats = pitch / static_cast<int>(sizeof(float));
  // Two lists alternate with the counter's parity, so the one filled now is left alone while the
  // next frame's Update fills the other, and Draw can still read it after one advance.
  std::vector<float>& rects = m_rects[m_frameCounter & 1u];
  rects.clear();
  const bool culls = m_bFrustumTest && camera != nullptr && camera->GetWorldFrustum().IsBuilt();
  for (KIV::CObject3d* object : m_objects) {
    const bool lod = object->GetClassID() == KIV::CLODModel3d::kRuntimeClassId && dynamic_cast<const KIV::CLODModel3d*>(object) != nullptr;
    // For LOD models only the meshes of level 0 are stamped, whichever level is being displayed.
    const int count = lod ? static_cast<const KIV::CLODModel3d*>(object)->GetLevelMeshCount(0) : object->GetMeshCount();
    float world[16];
    object->ComputeWorldMatrix(world);
    for (int m = 0; m < count; ++m) {
      KIV::CMesh* mesh = lod ? static_cast<const KIV::CLODModel3d*>(object)->GetLevelMesh(0, m) : object->GetMeshAt(m);
      if (mesh == nullptr) continue;
      const KIV::CAABoundingBox& box = mesh->GetBoundingBox();
      float centre[3] = {0.0f, 0.0f, 0.0f};
      if (!box.IsEmpty()) box.GetCenter(centre);
      const float cx = world[12] + centre[0];
      const float cz = world[14] + centre[2];
      // CollectObjects judged the model as a whole, so the meshes of a LOD model are tested again
      // one by one. Those of other objects follow the object's own result.
      if (lod) {
        if (cx < grown[0] || cx > grown[2] || cz < grown[1] || cz > grown[3]) continue;
        if (culls && !box.IsEmpty()) {
          float size[3];
          box.GetSize(size);
          // Half the diagonal is the radius of the sphere around the whole box: a size of (2, 2,
          // 1) has a diagonal of 3 and a radius of 1.5.
          const float radius = 0.5f * std::sqrt(size[0] * size[0] + size[1] * size[1] + size[2] * size[2]);
          const float placed[3] = {cx, world[13] + centre[1], cz};
          if (!camera->GetWorldFrustum().IsSphereVisible(placed, radius)) continue;
        }
      }
      if (m_bPerMeshRects && !box.IsEmpty() && r[2] > 0.0f && r[3] > 0.0f) {
        // Corners are stored as fractions of the slot's rectangle: with x0 = 10 and a width of
        // 128, a mesh edge at x = 42 becomes 0.25. Values may lie outside 0 to 1 here; Draw clamps
        // them.
        rects.push_back((world[12] + box.GetMin()[0] - r[0]) / r[2]);
        rects.push_back((world[14] + box.GetMin()[2] - r[1]) / r[3]);
        rects.push_back((world[12] + box.GetMax()[0] - r[0]) / r[2]);
        rects.push_back((world[14] + box.GetMax()[2] - r[1]) / r[3]);
      }
      const float at[2] = {cx, cz};
      StampObjectHeights(at, s, texels, pitchFloats);
    }
  }
  return m_work[s]->UnlockRect();
}

void RuntimeHeightmap::BindGenerationMaterial(KIV::ITexture* texture, int slot) {
  const float size[4] = {m_fWidth, m_fHeight, m_fInvWidth, m_fInvHeight};
  m_pEffect->SetFloat4(m_hParams[2], size);
  const float range[4] = {m_slotRanges[slot][0], m_slotRanges[slot][1], 0.0f, 0.0f};
  m_pEffect->SetFloat4(m_hParams[3], range);
  m_pEffect->SetFloat4(m_hParams[4], m_slotRects[slot]);
  m_pEffect->SetFloat1(m_hParams[5], m_fNormalStrength);
  m_pEffect->SetSampler(m_hParams[1], texture);
}

void RuntimeHeightmap::Draw(KIV::CRenderDevice* device) {
  if (m_frameCounter == 0 || device == nullptr) return;
  // Adding 2 modulo 3 steps back one slot. With the counter at 5 this is slot 1, the one Update
  // wrote at counter 4, and the list chosen below, (5 + 1) & 1 = 0, is the one of that same frame.
  const int r = static_cast<int>((m_frameCounter + 2) % kSlots);
  {
    KIV::CRenderDeviceTargetContext targets(device);
    KIV::CRenderDeviceStateContext states(device, true);
    states.SetRenderState(KIV::eRenderStatePixelTest, kStateAlphaTest, 0);
    states.SetRenderState(KIV::eRenderStateMisc, kStateCullMode, kCullNone);
    states.SetRenderState(KIV::eRenderStateBlend, kStateBlend, 0);
    states.SetRenderState(KIV::eRenderStateMisc, kStateColourWrite, 0xF);
    states.SetRenderState(KIV::eRenderStatePixelTest, kStateScissorTest, 1);
    targets.SetOnlyTarget(m_pTarget);
    device->SetViewport(0, 0, static_cast<int>(m_fWidth), static_cast<int>(m_fHeight));
    // The clear is needed because the mesh rectangles may cover only part of the target; the rest
    // would otherwise keep the map drawn a frame earlier.
    device->ClearRenderTarget(1, 0, 1.0f, 0);
    BindGenerationMaterial(m_work[r], r);
    // The technique has to match the form of the stored samples, raw 16-bit values or normalised
    // heights, so this flag must not change between an Update and the Draw that reads its slot.
    const KIV::uint32 technique = m_bPackedSamples ? m_hNormalsGen : m_hNormalsGenNoDeform;
    if (m_pEffect->BeginTechnique(device, technique, 0) == 1) {
      m_pEffect->BeginPassFromIndex(0);
      if (m_bPerMeshRects) {
        const std::vector<float>& rects = m_rects[(m_frameCounter + 1) & 1u];
        for (size_t i = 0; i + 3 < rects.size(); i += 4) {
          float q[4];
          // Clamping cuts a mesh at the map's border, for example (-0.2, 0.25, 0.5, 1.3) to (0,
          // 0.25, 0.5, 1). One fully outside collapses to a quad without area. The same numbers
          // serve as position and texture coordinates, so each part of the map is read from its
          // own place.
          for (int k = 0; k < 4; ++k) q[k] = std::clamp(rects[i + static_cast<size_t>(k)], 0.0f, 1.0f);
          device->DrawQuadHelper(q[0], q[1], q[2], q[3], q[0], q[1], q[2], q[3]);
        }
      } else {
        device->DrawQuadHelper(0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, 1.0f, 1.0f);
      }
      m_pEffect->EndPass();
      m_pEffect->EndTechnique();
      device->Resolve(0);
    }
  }
  // Map, rectangle and range belong together, and all three come from slot r; mixing in those of
  // another slot would shift or rescale the heights.
  device->SetHeightMap(m_pTarget);
  device->SetHeightMapRectWorldSpace(m_slotRects[r]);
  device->SetHeightMapStartAndRange(m_slotRanges[r]);
  RENDERLIB_DEBUG("run-time height map drawn into \"%s\": %zu objects, rect %.1f %.1f %.1f %.1f, heights from %.2f over %.2f",
                  m_pTarget->GetName(), m_objects.size(), m_slotRects[r][0], m_slotRects[r][1], m_slotRects[r][2],
                  m_slotRects[r][3], m_slotRanges[r][0], m_slotRanges[r][1]);
}

// ---------------------------------------------------------------------------------------------------
// The passes

namespace {

const HeightmapTargetSection* HeightmapGroup(const Base3dWorld* world) {
  PrivateRenderTargetManager* targets = world != nullptr ? world->GetRenderTargets() : nullptr;
  if (targets == nullptr || !targets->GetConfiguration()->HasTarget(kGroupHeightmap)) return nullptr;
  return &targets->GetConfiguration()->heightmap;
}

}  // namespace

bool HeightmapGenRenderSectionBase::BoundsToRect(const KIV::CAABoundingBox& box, int out[4]) {
  // An empty box (a mesh without vertices: its extents are -infinity) or one beyond the integers
  // gives no rectangle; converting it would be undefined.
  if (box.IsEmpty()) return false;
  const float width = box.GetMax()[0] - box.GetMin()[0];
  const float depth = box.GetMax()[2] - box.GetMin()[2];
  constexpr float kLimit = 2.0e9f;
  // The positive form inside the negation also refuses NaN and infinite extents, which would pass
  // a plain test for too large a value.
  if (!(width <= kLimit && depth <= kLimit)) return false;
  out[0] = Nudge(-width * 0.5f);
  out[1] = Nudge(-depth * 0.5f);
  out[2] = Nudge(width);
  out[3] = Nudge(depth);
  return true;
}

// A null world or missing targets count as the group being off. A negative width marks the
// rectangle as unset, so the next AddObject takes a new one.
int HeightmapGenRenderSectionBase::Initialize(KIV::CRenderDevice* device, Base3dWorld* world) {
  if (HeightmapGroup(world) == nullptr) {
    RenderLibLog().Warning("height-map pass %s: the height-map render targets are off", GetName().c_str());
    return -1;
  }
  const int result = CWorldRenderSection::Initialize(device, world);
  m_pDevice = device;
  for (float& v : m_rect) v = -1.0f;
  m_fHeightStart = 0.0f;
  m_fHeightSize = 1.0f;
  m_box.Reset();
  return result;
}

// The rectangle is taken once, and later objects do not change it. The range leaves one unit of
// room below and above the merged box: heights from 3 to 10 give a start of 2 and a size of 9,
// reaching 11. An object without a box is still added to the pass but leaves the range alone.
bool HeightmapGenRenderSectionBase::AddObject(KIV::CObject3d* object) {
  if (object == nullptr) return false;
  if (!IsRectSet()) {
    for (int i = 0; i < object->GetMeshCount(); ++i) {
      const KIV::CMesh* mesh = object->GetMeshAt(i);
      if (mesh == nullptr) continue;
      int rect[4];
      if (!BoundsToRect(mesh->GetBoundingBox(), rect)) {
        RenderLibLog().Warning("height-map pass %s: mesh \"%s\" of object \"%s\" has no extent to take the rectangle from",
                               GetName().c_str(), mesh->GetName(), object->GetName());
        continue;
      }
      for (int k = 0; k < 4; ++k) m_rect[k] = static_cast<float>(rect[k]);
      break;
    }
  }
  KIV::CAABoundingBox box;
  if (WorldBox(object, box)) {
    m_box.Merge(box);
    m_fHeightStart = m_box.GetMin()[1] - 1.0f;
    m_fHeightSize = m_box.GetMax()[1] - m_box.GetMin()[1] + 2.0f;
  }
  return CWorldRenderSection::AddObject(object);
}

// The returned reference is to a shared member list that the next call clears and refills, so
// callers must not hold on to it across calls.
const std::vector<KIV::CObject3d*>& HeightmapGenRenderSectionBase::ObjectPointers() const {
  std::vector<KIV::CObject3d*>& out = m_objectPointers;
  out.clear();
  const ObjectList& objects = GetObjects();
  out.reserve(static_cast<size_t>(objects.GetSize()));
  for (int i = 0; i < objects.GetSize(); ++i) out.push_back(objects.GetAt(i));
  return out;
}

int HeightmapGenRenderSectionGPU::Initialize(KIV::CRenderDevice* device, Base3dWorld* world) {
  if (HeightmapGenRenderSectionBase::Initialize(device, world) == -1) return -1;
  // The world can be used without a check here because the base has already returned -1 for a null
  // one.
  InitializeManager(device, world->GetRenderTargets());
  if (!m_manager.IsInitialized()) {
    RenderLibLog().Warning("height-map pass %s: the height-map manager cannot start", GetName().c_str());
    return -1;
  }
  return 1;
}

// Cell size is the reciprocal of the configured density, so 4 cells per meter give 0.25; a density
// of 0 gives 0 instead of a division by zero. Callers learn the outcome by asking the manager
// whether it is initialised.
void HeightmapGenRenderSectionGPU::InitializeManager(KIV::CRenderDevice* device, PrivateRenderTargetManager* targets) {
  if (m_manager.IsInitialized() || targets == nullptr) return;
  KIV::ITexture* map = targets->GetTarget(kHeightMapTarget);
  if (map == nullptr) return;
  const KIV::uint32 perMeter = targets->GetConfiguration()->heightmap.CellsPerMeter;
  const float cell = perMeter > 0 ? 1.0f / static_cast<float>(perMeter) : 0.0f;
  m_manager.Initialize(device, map, targets->GetTarget(kHeightMapWorkTarget), cell, cell, 0.0f, 0.0f,
                       m_fixedStartAndRange);
}

bool HeightmapGenRenderSectionGPU::AddObject(KIV::CObject3d* object) {
  if (!HeightmapGenRenderSectionBase::AddObject(object)) return false;
  m_deformator.ExecuteAddObject(object);
  return true;
}

void HeightmapGenRenderSectionGPU::Refresh() {
  // The request stays pending until the deformator has started, which happens in Render. As the
  // flag begins as true, the first refresh after that also performs a reset.
  if (m_bReset && m_deformator.IsInitialized()) {
    m_deformator.ResetDeformations(m_pDevice);
    m_bReset = false;
  }
  CWorldRenderSection::Refresh();
}

void HeightmapGenRenderSectionGPU::ConfigureRange() {
  m_manager.SetHeightMapFixedStartAndRange(m_fixedStartAndRange);
  const HeightmapTargetSection* group = HeightmapGroup(GetWorld());
  if (group != nullptr) {
    // The ratio is the range's share of the whole extent: a GridSize of 16 and a Range of 32 give
    // 32 / 64 = 0.5. The physics pass uses the same formula for its look-ahead.
    const float total = 2.0f * group->GridSize + group->Range;
    m_manager.SetMaxShiftRatioFromCameraPos(total != 0.0f ? group->Range / total : 0.0f);
  }
  m_manager.EnableAdaptiveHeightMapRange(true);
}

// The second pass runs only after the first succeeds. On failure the device keeps the null map
// that Render has set, so later draws do not get a map from an earlier frame.
bool HeightmapGenRenderSectionGPU::Generate(KIV::CRenderDevice* device, KIV::CCamera* camera) {
  KIV::HeightmapDeformator::DataProvider provider(&m_deformator);
  if (!m_manager.GeneratePass1Only(device, camera, &provider, ObjectPointers())) return false;
  m_manager.GeneratePass2Only(device);
  device->SetHeightMap(m_manager.GetHeightMap());
  device->SetHeightMapRectWorldSpace(m_manager.GetHeightMapRectWorldSpace());
  device->SetHeightMapStartAndRange(m_manager.GetHeightMapStartAndRange());
  return true;
}

int HeightmapGenRenderSectionGPU::Render(KIV::CRenderDevice* device, KIV::CCamera* camera, int, const KIV::uint8*,
                                         int, float, float) {
  if (device == nullptr) return 1;
  device->SetHeightMap(nullptr);
  if ((GetActiveMask() & 2u) == 0 || !IsRectSet()) return 1;
  // The deformator starts at the first draw that has objects, since none need exist yet at
  // Initialize. Until then the map is still generated, and the tiles are updated only from the
  // following draw on.
  if (!m_deformator.IsInitialized()) {
    if (GetObjects().GetSize() > 0) {
      m_deformator.ExecuteAddObjects(ObjectPointers());
      m_deformator.Initialize();
    }
  } else {
    m_deformator.UpdateTileRenderTargets(device);
  }
  ConfigureRange();
  if (Generate(device, camera)) {
    const float* rect = m_manager.GetHeightMapRectWorldSpace();
    RENDERLIB_DEBUG("height map %s generated: %d objects, rect %.1f %.1f %.1f %.1f", GetName().c_str(),
                    GetObjects().GetSize(), static_cast<double>(rect[0]), static_cast<double>(rect[1]),
                    static_cast<double>(rect[2]), static_cast<double>(rect[3]));
  }
  return 1;
}

HeightmapGenRenderSectionPhysics::~HeightmapGenRenderSectionPhysics() { MemDelete(m_pRuntime); }

int HeightmapGenRenderSectionPhysics::Initialize(KIV::CRenderDevice* device, Base3dWorld* world) {
  if (HeightmapGenRenderSectionBase::Initialize(device, world) == -1) return -1;
  PrivateRenderTargetManager* targets = world->GetRenderTargets();
  const HeightmapTargetSection* group = HeightmapGroup(world);
  KIV::ITexture* target = targets != nullptr ? targets->GetTarget(kHeightMapTarget) : nullptr;
  // An existing map is kept when Initialize runs again. The range passed in is the (0, 1) just set
  // by the base, so it serves only as the fallback for frames in which no object supplies heights.
  if (m_pRuntime == nullptr && device != nullptr && target != nullptr && group != nullptr) {
    const float cell = group->CellsPerMeter > 0 ? 1.0f / static_cast<float>(group->CellsPerMeter) : 0.0f;
    const float total = 2.0f * group->GridSize + group->Range;
    m_pRuntime = RuntimeHeightmap::CreateRuntimeHeightmap(device, target, cell, {m_fHeightStart, m_fHeightSize},
                                                          world->GetHeightMap());
    if (m_pRuntime != nullptr) m_pRuntime->SetLookAheadRatio(total != 0.0f ? group->Range / total : 0.0f);
  }
  if (m_pRuntime == nullptr) {
    RenderLibLog().Warning("height-map pass %s: no run-time height map", GetName().c_str());
    return -1;
  }
  return 1;
}

// Only the first camera decides where the map lies. Having no camera or no map counts as success;
// -1 is kept for a failed update.
int HeightmapGenRenderSectionPhysics::UpdateVisibility(const std::vector<KIV::CCamera*>& cameras, float, float) {
  KIV::CCamera* camera = cameras.empty() ? nullptr : cameras[0];
  if (camera == nullptr || m_pRuntime == nullptr) return 1;
  return m_pRuntime->Update(camera, m_rect, ObjectPointers()) ? 1 : -1;
}

// This advance is what makes the slot just written readable by Draw and moves Update on to the
// next one. Calling it twice between an Update and a Draw would make Draw skip the fresh slot.
void HeightmapGenRenderSectionPhysics::Refresh() {
  if (m_pRuntime != nullptr) m_pRuntime->AdvanceFrame();
  m_bReset = false;
  CWorldRenderSection::Refresh();
}

int HeightmapGenRenderSectionPhysics::Render(KIV::CRenderDevice* device, KIV::CCamera*, int, const KIV::uint8*, int,
                                             float, float) {
  if (device == nullptr) return 1;
  // Cleared before the checks, so an inactive pass or one without a rectangle leaves the device
  // with no map instead of an outdated one.
  device->SetHeightMap(nullptr);
  if ((GetActiveMask() & 2u) != 0 && IsRectSet() && m_pRuntime != nullptr) m_pRuntime->Draw(device);
  return 1;
}

// Has no effect before Initialize has made the runtime map; the value is not remembered, so it
// must be set again afterwards.
void HeightmapGenRenderSectionPhysics::SetNormalStrength(float strength) {
  if (m_pRuntime != nullptr) m_pRuntime->SetNormalStrength(strength);
}

void HeightmapGenRenderSectionPhysics::SetDeformFading(const KIV::GVector2& v) {
  if (m_pRuntime != nullptr) m_pRuntime->SetDeformFading(v.x, v.y);
}

void HeightmapGenRenderSectionPhysics::ComputeWorldRect(KIV::CCamera* camera, float out[4]) {
  if (m_pRuntime == nullptr) {
    for (int i = 0; i < 4; ++i) out[i] = 0.0f;
    return;
  }
  m_pRuntime->ComputeWorldRect(camera, out);
}

namespace {

template <class T>
CWorldRenderSection* CreateHeightmapPass() {
  return MemNew<T>();
}

}  // namespace

// The check before each entry lets the function be called repeatedly without registering a class
// id twice.
void RegisterHeightmapPasses() {
  CWorldRenderSection::Registry* registry = CWorldRenderSection::GetRegistry();
  if (!registry->Contains(HeightmapGenRenderSectionGPU::kClassId)) {
    registry->Register(HeightmapGenRenderSectionGPU::kClassId, &CreateHeightmapPass<HeightmapGenRenderSectionGPU>);
  }
  if (!registry->Contains(HeightmapGenRenderSectionPhysics::kClassId)) {
    registry->Register(HeightmapGenRenderSectionPhysics::kClassId, &CreateHeightmapPass<HeightmapGenRenderSectionPhysics>);
  }
}

}  // namespace RenderLib
