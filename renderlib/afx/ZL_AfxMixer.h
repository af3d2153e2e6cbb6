#pragma once
// RenderLib::CZL_AfxMixer: the combining pass of one viewport. With two combining sections in a
// scene, the first call of a frame draws the haze and the particles and the second everything else.
#include "kiv/render/Object.h"
#include "renderlib/afx/ZL_AbstractAfx.h"
#include "renderlib/afx/ZL_Bloom.h"
#include "renderlib/afx/ZL_DepthOfField.h"
#include "renderlib/afx/ZL_Flare.h"
#include "renderlib/afx/ZL_Fog.h"

namespace KIV {
class AFX_EffectBased_Mixer;
class AFX_EffectBased_Flare;
class AFX_EffectBased_Bloom;
}  // namespace KIV

namespace RenderLib {

class CZL_AfxMixer : public CZL_AbstractAfx {
 public:
  // Bits of the effect's mode word.
  enum : KIV::uint32 {
    kModeDepthOfField = 1,
    kModeParticles = 2,
    kModeRadialGlow = 4,
    kModeBloom = 8,
    kModeCLUT = 0x10,
    kModeHaze = 0x20,
  };

  // The combining pass's own record (unreflected).
  struct MixerParams {
    CZL_Fog::HazeParamGroup Haze;
    CZL_Bloom::BloomBlock Bloom;
    CZL_Flare::SZL_Params Flare;
    CZL_DepthOfField::SZL_Params Dof;

    void BlendTowards(const MixerParams& other, float t);
    void CopyLayered(const MixerParams& other);
  };

  ~CZL_AfxMixer() override;
  void Advance(KIV::CCamera*, float) override {}
  void Render(KIV::CRenderDevice* device, KIV::CCamera* camera, KIV::SViewport* viewport, KIV::uint32 index,
              KIV::uint32 count) override;
  // A new frame: no render call made yet.
  void Update() override { m_iRenderCalls = 0; }

  // Held engine objects: the mixer effect, and the viewport's flare and bloom effects (set by the scene).
  void SetEffect(KIV::AFX_EffectBased_Mixer* effect);
  KIV::AFX_EffectBased_Mixer* GetEffect() const { return m_pEffect; }
  void SetFlareEffect(KIV::AFX_EffectBased_Flare* effect);
  void SetBloomEffect(KIV::AFX_EffectBased_Bloom* effect);
  KIV::AFX_EffectBased_Flare* GetFlareEffect() const { return m_pFlareEffect; }
  KIV::AFX_EffectBased_Bloom* GetBloomEffect() const { return m_pBloomEffect; }
  void SetExtraObject(KIV::Object* object);
  int GetRenderCalls() const { return m_iRenderCalls; }

  void SetParams(const MixerParams& params) { m_Params = params; }
  void SetFocusDistance(float distance) { m_fTargetDistance = distance; }
  // The bloom controller's exposure and light factor of the frame.
  void SetBloomValues(float ldrExposure, float lightFactor) {
    m_fLDRExposure = ldrExposure;
    m_fLightFactor = lightFactor;
  }
  // The light of the pass's lighting category (held), given whenever the scene's viewports change.
  void SetLight(KIV::CObject3d* light);
  KIV::CObject3d* GetLight() const { return m_pLight; }
  // The combining pass leaves its haze out while the fog is switched off.
  void SetHazeOff() { m_Params.Haze.HazeActive = false; }
  void SetParticlesRendered(bool rendered) { m_bParticlesRendered = rendered; }

  MixerParams m_Params;
  bool m_bParticlesRendered = false;  // written by the world
  float m_fTargetDistance = 10.0f;
  float m_fLDRExposure = 1.0f;  // both copied from the bloom controller by the world
  float m_fLightFactor = 1.0f;
  int m_iCombiningSections = 1;  // written by the scene
  int m_iLastParticleState = -1;

 private:
  KIV::AFX_EffectBased_Mixer* m_pEffect = nullptr;
  KIV::AFX_EffectBased_Flare* m_pFlareEffect = nullptr;
  KIV::AFX_EffectBased_Bloom* m_pBloomEffect = nullptr;
  KIV::Object* m_pExtra = nullptr;
  KIV::CObject3d* m_pLight = nullptr;
  int m_iRenderCalls = 0;
};

}  // namespace RenderLib
