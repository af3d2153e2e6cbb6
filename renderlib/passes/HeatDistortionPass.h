#pragma once
// The heat shimmer over hot engines and the sunny ground: each heat source of the frame is drawn as
// a small screen-facing quad with the heat material, which bends the scene copied under it.
#include <vector>

#include "kiv/core/Types.h"
#include "renderlib/passes/AfterEffectPasses.h"

namespace KIV {
class CMesh;
class IHeatDistorsionMaterial;
class ITexture;
class Material;
}  // namespace KIV

namespace RenderLib {

class CZL_Heat;

// One shimmering spot, added by the heat producers during the frame.
struct HeatSource {
  float position[3] = {0.0f, 0.0f, 0.0f};
  float strength = 0.0f;
  float scale[2] = {0.0f, 0.0f};
  float speed = 0.0f;
  bool ambient = false;
  float maxDistance = 0.0f;  // not drawn from this far away
};

class HeatDistortionRenderSection : public IAfterEffectRenderSection {
 public:
  static constexpr KIV::uint32 kClassId = SectionClass::kHeatDistortion;
  static constexpr KIV::uint32 kMaterialClassId = 0xD46EF606u;
  static constexpr const char* kEffectFile = "Media\\Shaders\\HeatDistortion.fx";

  HeatDistortionRenderSection();
  ~HeatDistortionRenderSection() override;

  // -1 when the material, its effect file or the quad mesh cannot be made.
  int Initialize(KIV::CRenderDevice* device, Base3dWorld* world) override;
  CZL_AbstractAfx* GetEffect(int viewport) const override;
  KIV::AfterFXBase* GetEngineEffect(int) const override { return nullptr; }
  CZL_Heat* GetHeat() const { return m_pController; }
  // The scene copied to the target, then one draw of the material per visible source.
  int Render(KIV::CRenderDevice* device, KIV::CCamera* camera, int viewport, const KIV::uint8* visibility,
             int reserved, float time, float frameTime) override;
  // Textures looked up again while missing; the frame's sources become the ones drawn; drawing
  // stays off (bit 0 kept) until material, mesh, textures and sources are all there.
  void Refresh() override;

  // The producers' list of this frame.
  void ClearHeatSources() { m_lists[kWriteList].clear(); }
  void AddHeatSource(const HeatSource& source) { m_lists[kWriteList].push_back(source); }
  const std::vector<HeatSource>& GetDrawnSources() const { return m_lists[kReadList]; }
  bool AreTexturesPending() const { return m_bTexturesPending; }
  float GetTime() const { return m_fTime; }
  KIV::IHeatDistorsionMaterial* GetMaterial() const { return m_pMaterial; }
  KIV::CMesh* GetMesh() const { return m_pMesh; }

  // A unit quad (a strip of two triangles over 16-bit indices) centred on the origin in the XY
  // plane, drawn with the material (held by the mesh).
  static KIV::CMesh* CreateQuadMesh(KIV::CRenderDevice* device, const char* name, KIV::Material* material);
  static constexpr KIV::uint32 kQuadStrip = 3;
  // The scene and its depth to the heat material.
  void BindInputs() override;

 private:
  static constexpr int kWriteList = 0;
  static constexpr int kReadList = 1;
  void LookUpTextures();
  bool Ready() const;

  KIV::IHeatDistorsionMaterial* m_pMaterial = nullptr;  // counted
  KIV::CMesh* m_pMesh = nullptr;                        // counted
  KIV::ITexture* m_pAmbientMask = nullptr;              // counted
  KIV::ITexture* m_pParticleMask = nullptr;             // counted
  KIV::ITexture* m_pNoise[2] = {nullptr, nullptr};      // counted
  bool m_bTexturesPending = true;
  float m_fTime = 0.0f;
  float m_fTimeScale = 0.8f;
  std::vector<HeatSource> m_lists[2];
  CZL_Heat* m_pController = nullptr;
};

}  // namespace RenderLib
