#pragma once
// The after-effects that work from the scene's depth: depth of field, motion blur, the haze
// parameters, ambient occlusion with the depth inverter that prepares its input, and the upscaler.
#include <vector>

#include "kiv/core/Types.h"
#include "renderlib/passes/AfterEffectPasses.h"

namespace KIV {
class AFX_EffectBased_DOF;
class AFX_EffectBased_DepthInverter;
class AFX_EffectBased_MotionBlur;
class AFX_EffectBased_Ssao;
class ITexture;
}  // namespace KIV

namespace RenderLib {

class CZL_DepthInverter;
class CZL_DepthOfField;
class CZL_Fog;
class CZL_MotionBlur;
class CZL_Ssao;
class CZL_Upscaler;

// One shared engine effect, a controller per viewport; needs the bloom-and-DOF targets.
class DofRenderSection : public IAfterEffectRenderSection {
 public:
  static constexpr KIV::uint32 kClassId = SectionClass::kDepthOfField;
  static constexpr KIV::uint32 kEngineEffectId = 0xD45C47BEu;
  DofRenderSection() : IAfterEffectRenderSection(kClassId) {}
  ~DofRenderSection() override;

  int Initialize(KIV::CRenderDevice* device, Base3dWorld* world) override;
  int GetEffectCount() const override { return static_cast<int>(m_controllers.size()); }
  CZL_AbstractAfx* GetEffect(int viewport) const override;
  KIV::AfterFXBase* GetEngineEffect(int viewport) const override;
  CZL_DepthOfField* GetDof(int viewport) const;
  void SetViewportCount(int count, Base3dWorld* world) override;
  void BindInputs() override;
  // Active while some viewport's depth of field is on.
  void Refresh() override;

 private:
  void Release();
  KIV::CRenderDevice* m_pDevice = nullptr;
  KIV::AFX_EffectBased_DOF* m_pEffect = nullptr;  // counted
  std::vector<CZL_DepthOfField*> m_controllers;
};

// A controller and its own engine effect per viewport.
class MotionBlurRenderSection : public IAfterEffectRenderSection {
 public:
  static constexpr KIV::uint32 kClassId = SectionClass::kMotionBlur;
  static constexpr KIV::uint32 kEngineEffectId = 0xEF1A881Bu;
  MotionBlurRenderSection() : IAfterEffectRenderSection(kClassId) {}
  ~MotionBlurRenderSection() override;

  int GetEffectCount() const override { return static_cast<int>(m_viewports.size()); }
  CZL_AbstractAfx* GetEffect(int viewport) const override;
  KIV::AfterFXBase* GetEngineEffect(int viewport) const override;
  CZL_MotionBlur* GetBlur(int viewport) const;
  // The section's "AlphaMask" setting goes into each controller and effect.
  void SetViewportCount(int count, Base3dWorld* world) override;
  void BindInputs() override;
  // Active while some viewport blurs or runs on the alpha mask.
  void Refresh() override;

 private:
  struct Viewport {
    CZL_MotionBlur* controller = nullptr;
    KIV::AFX_EffectBased_MotionBlur* effect = nullptr;  // counted
  };
  void Release();
  std::vector<Viewport> m_viewports;
};

// Only carries each viewport's haze parameters (the mixer draws the haze): never drawn itself.
class FogRenderSection : public IAfterEffectRenderSection {
 public:
  static constexpr KIV::uint32 kClassId = SectionClass::kFog;
  FogRenderSection() : IAfterEffectRenderSection(kClassId) {}
  ~FogRenderSection() override;

  int GetEffectCount() const override { return static_cast<int>(m_controllers.size()); }
  CZL_AbstractAfx* GetEffect(int viewport) const override;
  KIV::AfterFXBase* GetEngineEffect(int) const override { return nullptr; }
  CZL_Fog* GetFog(int viewport) const;
  void SetViewportCount(int count, Base3dWorld* world) override;
  void Refresh() override;

 private:
  void Release();
  std::vector<CZL_Fog*> m_controllers;
};

// One controller for the frame; reads the inverted depth. Needs the SSAO targets.
class SsaoRenderSection : public IAfterEffectRenderSection {
 public:
  static constexpr KIV::uint32 kClassId = SectionClass::kSsao;
  static constexpr KIV::uint32 kEngineEffectId = 0xF606413Au;
  SsaoRenderSection() : IAfterEffectRenderSection(kClassId) {}
  ~SsaoRenderSection() override;

  int Initialize(KIV::CRenderDevice* device, Base3dWorld* world) override;
  CZL_AbstractAfx* GetEffect(int viewport) const override;
  KIV::AfterFXBase* GetEngineEffect(int viewport) const override;
  CZL_Ssao* GetSsao() const { return m_pController; }
  KIV::ITexture* GetRandomNormals() const { return m_pRandomNormals; }
  void BindInputs() override;
  // Active with "SsaoActive"; without its sampling texture it looks it up again on a reload request
  // and whenever the world's textures changed.
  void Refresh() override;
  int Render(KIV::CRenderDevice* device, KIV::CCamera* camera, int viewport, const KIV::uint8* visibility,
             int reserved, float time, float frameTime) override;

 private:
  void LookUpRandomNormals();
  CZL_Ssao* m_pController = nullptr;
  KIV::AFX_EffectBased_Ssao* m_pEffect = nullptr;  // counted
  KIV::ITexture* m_pRandomNormals = nullptr;       // counted
  int m_lookedUpAmong = 0;                         // the world's texture count at the last look
};

// Turns the scene depth around for the ambient occlusion. Needs the SSAO targets.
class DepthInverterRenderSection : public IAfterEffectRenderSection {
 public:
  static constexpr KIV::uint32 kClassId = SectionClass::kDepthInverter;
  static constexpr KIV::uint32 kEngineEffectId = 0x1E3DDF92u;
  DepthInverterRenderSection() : IAfterEffectRenderSection(kClassId) {}
  ~DepthInverterRenderSection() override;

  int Initialize(KIV::CRenderDevice* device, Base3dWorld* world) override;
  CZL_AbstractAfx* GetEffect(int viewport) const override;
  KIV::AfterFXBase* GetEngineEffect(int viewport) const override;
  CZL_DepthInverter* GetInverter() const { return m_pController; }
  void Refresh() override;
  int Render(KIV::CRenderDevice* device, KIV::CCamera* camera, int viewport, const KIV::uint8* visibility,
             int reserved, float time, float frameTime) override;

 private:
  CZL_DepthInverter* m_pController = nullptr;
  KIV::AFX_EffectBased_DepthInverter* m_pEffect = nullptr;  // counted
};

// Scales the smaller scene target up to the output; its controller is made at the first render
// whose target set has both textures.
class UpscalerRenderSection : public IAfterEffectRenderSection {
 public:
  static constexpr KIV::uint32 kClassId = SectionClass::kUpscaler;
  UpscalerRenderSection() : IAfterEffectRenderSection(kClassId) {}
  ~UpscalerRenderSection() override;

  CZL_AbstractAfx* GetEffect(int viewport) const override;
  KIV::AfterFXBase* GetEngineEffect(int viewport) const override;
  CZL_Upscaler* GetUpscaler() const { return m_pController; }
  int Render(KIV::CRenderDevice* device, KIV::CCamera* camera, int viewport, const KIV::uint8* visibility,
             int reserved, float time, float frameTime) override;
  int UpdateVisibility(const std::vector<KIV::CCamera*>& cameras, float time, float frameTime) override;
  // Without an active controller the mask is left as it is.
  void Refresh() override;

 private:
  CZL_Upscaler* m_pController = nullptr;
};

}  // namespace RenderLib
