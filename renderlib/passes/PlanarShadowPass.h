#pragma once
// The lamp-lit surroundings of each viewport: the world's lamps light a small diffuse cube map around
// the viewport's point of interest, and the materials that know how to sample it switch to the
// technique that does.
#include <vector>

#include "kiv/render/DiffuseCubeMapManager.h"
#include "renderlib/WorldRenderSection.h"
#include "renderlib/scene/Lighting.h"

namespace KIV {
class Material;
}

namespace RenderLib {

class PlanarShadowRenderSection : public CWorldRenderSection {
 public:
  static constexpr KIV::uint32 kClassId = SectionClass::kPlanarShadow;
  // Engine classes: the lamps, and the other light objects the cube map sees.
  static constexpr KIV::uint32 kLampClass = 0x52071167u;
  static constexpr KIV::uint32 kLightClassA = 0x401F7116u;
  static constexpr KIV::uint32 kLightClassB = 0xD15EC710u;
  // Material resources: the light entries, the cube map.
  static constexpr KIV::uint32 kLightEntriesResource = 0x62C89401u;
  static constexpr KIV::uint32 kCubeMapResource = 0x083B39DAu;

  struct LightEntry {
    float position[3] = {0.0f, 0.0f, 0.0f};
    float reciprocalRange = 0.0f;
    float direction[3] = {0.0f, 0.0f, 1.0f};
    float coneCosine = 0.0f;
    float cameraDistance2 = 0.0f;
    float fade[2] = {1.0f, 1.0f};
    KIV::uint8 active[2] = {0, 0};
  };
  // The light entries as the lamp-lit materials read them (their resource kLightEntriesResource):
  // the lamps nearest the camera of the viewport being drawn first, refreshed every frame; the first
  // `lit` of them light the surface (no more than the pass's MaxLights).
  class LightEntryList : public KIV::Object {
   public:
    const std::vector<LightEntry>& GetEntries() const { return m_entries; }
    int GetLitCount() const { return m_lit; }
    int GetViewport() const { return m_viewport; }

   private:
    friend class PlanarShadowRenderSection;
    std::vector<LightEntry> m_entries;
    int m_lit = 0;
    int m_viewport = 0;
  };
  struct Config {
    bool Enabled = false;
    float FadeTime0 = 0.1f;
    float FadeTime1 = 0.1f;
    float LightRange = 100.0f;
    float ConeAngleDeg = 75.0f;
    KIV::int32 MaxLights = 128;
  };

  PlanarShadowRenderSection();
  ~PlanarShadowRenderSection() override;

  int Initialize(KIV::CRenderDevice* device, Base3dWorld* world) override;
  int Render(KIV::CRenderDevice* device, KIV::CCamera* camera, int viewport, const KIV::uint8* visibility,
             int reserved, float time, float frameTime) override;
  // The helmet visor and the mechanic are never lit by this pass.
  bool AddObject(KIV::CObject3d* object) override;

  // The scene lighting's block replaces the pass's own; ApplySourceLighting hands it to the cube map.
  void SetSourceLighting(const LightingFromTexture& lighting) { m_sourceLighting = lighting; }
  const LightingFromTexture& GetSourceLighting() const { return m_sourceLighting; }
  void ApplySourceLighting();
  // The world's objects of the lamp class, and of the three light classes.
  void CollectLightObjects();
  void CollectSpecialObjects();

  Config& GetLightingConfig() { return m_config; }
  void SetInterestPoint(int viewport, const float point[3]);
  const float* GetInterestPoint(int viewport) const { return m_interestPoints[viewport == 1 ? 1 : 0]; }
  // The horizontal plane through the interest point: normal then distance (a, b, c, d).
  const float* GetInterestPlane(int viewport) const { return m_interestPlanes[viewport == 1 ? 1 : 0]; }

  const std::vector<LightEntry>& GetLightEntries() const { return m_entries; }
  const std::vector<const LightEntry*>& GetSortedEntries() const { return m_sorted; }
  const std::vector<KIV::CObject3d*>& GetSourceLights() const { return m_sourceLights; }
  const std::vector<KIV::CObject3d*>& GetCubeLights() const { return m_cubeLights; }
  const std::vector<KIV::Material*>& GetPatchedMaterials() const { return m_patched; }
  // The list handed to the patched materials; null before the lighting is built.
  const LightEntryList* GetLightEntryList() const { return m_entryList; }
  const KIV::DiffuseCubeMapManager& GetCubeMapManager() const { return m_cubeMap; }
  // The corners of the four squares tiling -2000..2000 in x and z.
  const float* GetCorners() const { return &m_corners[0][0]; }

 private:
  void BuildLighting(KIV::CRenderDevice* device);
  void PatchMaterials();
  void ReleaseObjects();
  // Each entry's squared distance to the camera; the pointers nearest first.
  void SortByCamera(const float cameraPos[3]);
  void RefreshEntryList(int viewport);

  KIV::DiffuseCubeMapManager m_cubeMap;
  LightingFromTexture m_sourceLighting;
  std::vector<KIV::CObject3d*> m_sourceLights;  // counted
  std::vector<KIV::CObject3d*> m_cubeLights;    // counted
  std::vector<LightEntry> m_entries;
  std::vector<const LightEntry*> m_sorted;
  std::vector<float> m_reciprocalRanges;
  float m_corners[16][3] = {};
  Config m_config;
  float m_interestPoints[2][3] = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
  float m_interestPlanes[2][4] = {{0.0f, 1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f}};
  std::vector<KIV::Material*> m_patched;  // counted
  LightEntryList* m_entryList = nullptr;  // counted
  KIV::CRenderDevice* m_pDevice = nullptr;
};

void RegisterPlanarShadowPass();

}  // namespace RenderLib
