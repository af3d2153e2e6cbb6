#pragma once
// The passes that make the terrain height map around the camera, which deformable ground and the
// tessellated terrain sample: on the graphics card (the engine's height-map manager and its rut
// deformator) or on the processor from the world's height map (RenderLib::RuntimeHeightmap).
#include <vector>

#include "genericlib/math/GVector.h"
#include "kiv/core/Types.h"
#include "kiv/render/BoundingBox.h"
#include "kiv/render/Heightmap.h"
#include "renderlib/WorldRenderSection.h"

namespace KIV {
class CRenderTexture;
class EffectWrapper;
class ITexture;
class Material;
}  // namespace KIV

namespace RenderLib {

class IHeightMap;
class PrivateRenderTargetManager;

inline constexpr KIV::uint32 kSectionClassHeightmap = 0xCBEB9928u;
inline constexpr KIV::uint32 kSectionClassHeightmapPhysics = 0x159B2A4Eu;
// The render-target manager's height-map target and its work buffer.
inline constexpr int kHeightMapTarget = 61;
inline constexpr int kHeightMapWorkTarget = 62;

// The height map built on the processor: every frame the cells under the objects near the camera are
// written into one of three working textures (slot = frame counter mod 3); the frame after, Draw turns
// the slot written last into the "HeightMap" target through the normals-generation technique.
class RuntimeHeightmap {
 public:
  static constexpr KIV::uint32 kMaterialClass = 0x6B56496Eu;
  static constexpr int kSlots = 3;
  // Null when "Heightmap.fx" cannot be loaded or the result is not complete; the target and the
  // world's height map gain a reference.
  static RuntimeHeightmap* CreateRuntimeHeightmap(KIV::CRenderDevice* device, KIV::ITexture* target, float cellSize,
                                                  const KIV::GVector2& heightRange, IHeightMap* worldHeightMap);
  RuntimeHeightmap() = default;  // made through CreateRuntimeHeightmap
  ~RuntimeHeightmap();
  RuntimeHeightmap(const RuntimeHeightmap&) = delete;
  RuntimeHeightmap& operator=(const RuntimeHeightmap&) = delete;

  // The effect, a render target as its target, the six parameter and two technique handles, cell and
  // height sizes above 0, the three working textures.
  bool IsComplete() const;
  // The target's extent in cells, placed ahead of the camera on the cell grid (x0, z0, width, depth);
  // zero without camera.
  void ComputeWorldRect(KIV::CCamera* camera, float out[4]) const;
  // Writes slot (counter mod 3) from the objects in the rectangle grown by the section's; false when
  // its working texture cannot be locked.
  bool Update(KIV::CCamera* camera, const float sectionRect[4], const std::vector<KIV::CObject3d*>& objects);
  // The slot written before the last advance into the target, and the device told of the map;
  // nothing while the counter is 0.
  void Draw(KIV::CRenderDevice* device);
  void AdvanceFrame() { ++m_frameCounter; }
  KIV::uint32 GetFrameCounter() const { return m_frameCounter; }

  void SetNormalStrength(float strength) { m_fNormalStrength = strength; }
  float GetNormalStrength() const { return m_fNormalStrength; }
  void SetDeformFading(float start, float range) {
    m_fFadingStart = start;
    m_fFadingRange = range;
  }
  float GetFadingStart() const { return m_fFadingStart; }
  float GetFadingRange() const { return m_fFadingRange; }
  void SetLookAheadRatio(float ratio) { m_fLookAhead = ratio; }
  float GetLookAheadRatio() const { return m_fLookAhead; }
  void SetUseObjectHeights(bool on) { m_bUseObjectHeights = on; }
  void SetFrustumTest(bool on) { m_bFrustumTest = on; }
  void SetPerMeshRects(bool on) { m_bPerMeshRects = on; }
  void SetPackedSamples(bool on) { m_bPackedSamples = on; }

  const float* GetSlotRect(int slot) const { return m_slotRects[slot]; }
  const float* GetSlotRange(int slot) const { return m_slotRanges[slot]; }
  KIV::CRenderTexture* GetWorkTexture(int slot) const { return m_work[slot]; }
  const std::vector<KIV::CObject3d*>& GetCollected() const { return m_objects; }
  // The normalised mesh rectangles (x0, z0, x1, z1) of the list of that parity.
  const std::vector<float>& GetRectList(int parity) const { return m_rects[parity & 1]; }

 private:
  // The objects whose world box meets the rectangle (min x, min z, max x, max z), frustum-tested when
  // asked; the lowest and highest y of their boxes (lowest > highest when none had a box).
  void CollectObjects(KIV::CCamera* camera, const float grown[4], const std::vector<KIV::CObject3d*>& objects,
                      float& lowest, float& highest);
  // The 64 x 64 cells around the mesh centre: the packed sample (its 16 bits) or the height
  // normalised to the slot's range, at row x pitch + column.
  void StampObjectHeights(const float centre[2], int slot, float* texels, int pitchFloats) const;
  // Texture size and reciprocals, the slot's range and rectangle, the normal strength, the sampler.
  void BindGenerationMaterial(KIV::ITexture* texture, int slot);

  KIV::EffectWrapper* m_pEffect = nullptr;
  KIV::Material* m_pMaterial = nullptr;
  KIV::uint32 m_hParams[6] = {};
  KIV::uint32 m_hNormalsGen = 0;
  KIV::uint32 m_hNormalsGenNoDeform = 0;
  float m_fCellX = 0.0f, m_fCellZ = 0.0f;
  float m_fOriginX = 0.0f, m_fOriginZ = 0.0f;
  float m_fHeightStart = 0.0f, m_fHeightSize = 0.0f;
  float m_fNormalStrength = 4.0f;
  float m_fFadingStart = 0.3f, m_fFadingRange = 0.45f;
  float m_fLookAhead = 1.0f;
  bool m_bUseObjectHeights = true;
  bool m_bFrustumTest = true;
  bool m_bPerMeshRects = true;
  std::vector<KIV::CObject3d*> m_objects;
  std::vector<float> m_rects[2];
  float m_fWidth = 0.0f, m_fHeight = 0.0f, m_fInvWidth = 0.0f, m_fInvHeight = 0.0f;
  KIV::ITexture* m_pTarget = nullptr;
  KIV::CRenderTexture* m_work[kSlots] = {};
  KIV::uint32 m_frameCounter = 0;
  float m_slotRects[kSlots][4] = {};
  float m_slotRanges[kSlots][2] = {};
  IHeightMap* m_pHeightMap = nullptr;
  bool m_bPackedSamples = true;
};

class HeightmapGenRenderSectionBase : public CWorldRenderSection {
 public:
  explicit HeightmapGenRenderSectionBase(KIV::uint32 classId) : CWorldRenderSection("", classId) {}
  // -1 when the render-target configuration's height-map group is off; the rectangle unset, the
  // height range (0, 1), the box emptied.
  int Initialize(KIV::CRenderDevice* device, Base3dWorld* world) override;
  // The first object with a mesh sets the rectangle from its first mesh box with an extent (a mesh
  // without one is said and passed over); every object grows the box
  // and the height range (box bottom - 1, box height + 2).
  bool AddObject(KIV::CObject3d* object) override;
  virtual void SetNormalStrength(float strength) = 0;
  virtual void SetDeformRange(float range) = 0;
  virtual void SetDeformFading(const KIV::GVector2& startAndRange) = 0;
  virtual void ComputeWorldRect(KIV::CCamera* camera, float out[4]) = 0;

  // A box's x and z extents as a centred rectangle (x, z, width, depth), each value moved 0.0001
  // away from zero and truncated. False, out untouched, for an empty box or one wider than 2e9.
  static bool BoundsToRect(const KIV::CAABoundingBox& box, int out[4]);
  const float* GetRect() const { return m_rect; }
  bool IsRectSet() const { return m_rect[2] >= 0.0f; }
  // The deformations are cleared at the next refresh (a race restart).
  void RequestReset() { m_bReset = true; }
  bool IsResetRequested() const { return m_bReset; }
  float GetHeightStart() const { return m_fHeightStart; }
  float GetHeightSize() const { return m_fHeightSize; }
  const KIV::CAABoundingBox& GetObjectsBox() const { return m_box; }
  // The pass's objects in list order, in a list kept from one call to the next.
  const std::vector<KIV::CObject3d*>& ObjectPointers() const;

 protected:
  float m_rect[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
  float m_fHeightStart = 0.0f;
  float m_fHeightSize = 1.0f;
  KIV::CAABoundingBox m_box;
  bool m_bReset = true;
  KIV::CRenderDevice* m_pDevice = nullptr;
  mutable std::vector<KIV::CObject3d*> m_objectPointers;
};

class HeightmapGenRenderSectionGPU : public HeightmapGenRenderSectionBase {
 public:
  static constexpr KIV::uint32 kClassId = kSectionClassHeightmap;
  HeightmapGenRenderSectionGPU() : HeightmapGenRenderSectionBase(kClassId) {}
  // Also the manager on the height-map targets; -1 when that fails.
  int Initialize(KIV::CRenderDevice* device, Base3dWorld* world) override;
  bool AddObject(KIV::CObject3d* object) override;
  // Once, when the deformator is initialised: its deformations reset.
  void Refresh() override;
  // Clears the device's map; when drawing and the rectangle is set: the deformator (from the world's
  // objects the first time), the manager configured, both generation passes, the device given the map.
  int Render(KIV::CRenderDevice* device, KIV::CCamera* camera, int viewport, const KIV::uint8* visibility,
             int reserved, float time, float frameTime) override;
  void SetNormalStrength(float strength) override { m_manager.SetHeightMapNormalStrength(strength); }
  void SetDeformRange(float range) override { m_manager.SetHeightMapDeformRange(range); }
  void SetDeformFading(const KIV::GVector2& v) override {
    m_manager.SetHeightMapDeformFadingStartAndRangeClipSpace(v.x, v.y);
  }
  void ComputeWorldRect(KIV::CCamera* camera, float out[4]) override {
    m_manager.ComputeHeightMapWorldRect(camera, out);
  }
  // Nothing when initialised already or target 61 is missing.
  void InitializeManager(KIV::CRenderDevice* device, PrivateRenderTargetManager* targets);
  const KIV::HeightmapManager& GetManager() const { return m_manager; }
  const KIV::HeightmapDeformator& GetDeformator() const { return m_deformator; }
  // The deformator the bikes' rut brushes draw with.
  KIV::HeightmapDeformator& GetDeformator() { return m_deformator; }

 private:
  void ConfigureRange();
  bool Generate(KIV::CRenderDevice* device, KIV::CCamera* camera);
  KIV::HeightmapDeformator m_deformator;
  KIV::HeightmapManager m_manager;
  float m_fixedStartAndRange[2] = {0.0f, 1.0f};
};

class HeightmapGenRenderSectionPhysics : public HeightmapGenRenderSectionBase {
 public:
  static constexpr KIV::uint32 kClassId = kSectionClassHeightmapPhysics;
  HeightmapGenRenderSectionPhysics() : HeightmapGenRenderSectionBase(kClassId) {}
  ~HeightmapGenRenderSectionPhysics() override;
  // Also the runtime height map on the "HeightMap" target; -1 without one.
  int Initialize(KIV::CRenderDevice* device, Base3dWorld* world) override;
  // The runtime height map's update for the first camera; -1 when it failed.
  int UpdateVisibility(const std::vector<KIV::CCamera*>& cameras, float time, float frameTime) override;
  void Refresh() override;
  int Render(KIV::CRenderDevice* device, KIV::CCamera* camera, int viewport, const KIV::uint8* visibility,
             int reserved, float time, float frameTime) override;
  void SetNormalStrength(float strength) override;
  void SetDeformRange(float) override {}
  void SetDeformFading(const KIV::GVector2& startAndRange) override;
  void ComputeWorldRect(KIV::CCamera* camera, float out[4]) override;
  RuntimeHeightmap* GetRuntimeHeightmap() const { return m_pRuntime; }

 private:
  KIV::HeightmapDeformator m_deformator;
  RuntimeHeightmap* m_pRuntime = nullptr;
};

void RegisterHeightmapPasses();

}  // namespace RenderLib
