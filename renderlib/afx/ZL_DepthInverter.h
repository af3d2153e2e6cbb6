#pragma once
// RenderLib::CZL_DepthInverter: hands the frame to the engine's depth inverter (the ambient-occlusion
// pass reads the inverted depth).
#include "renderlib/afx/ZL_AbstractAfx.h"

namespace KIV {
class AFX_EffectBased_DepthInverter;
}

namespace RenderLib {

class CZL_DepthInverter : public CZL_AbstractAfx {
 public:
  ~CZL_DepthInverter() override;
  void Advance(KIV::CCamera*, float) override {}
  void Render(KIV::CRenderDevice* device, KIV::CCamera* camera, KIV::SViewport* viewport, KIV::uint32 index,
              KIV::uint32 count) override;
  void Update() override {}

  void SetEffect(KIV::AFX_EffectBased_DepthInverter* effect);
  KIV::AFX_EffectBased_DepthInverter* GetEffect() const { return m_pEffect; }

  void SetActive(bool active) { Active = active; }
  bool Active = true;  // the world sets it to the configuration's "SsaoActive"

 private:
  KIV::AFX_EffectBased_DepthInverter* m_pEffect = nullptr;
};

}  // namespace RenderLib
