#pragma once
// RenderLib::CZL_DepthOfField: the depth-of-field controller of one viewport.
#include "kiv/meta/BasicTypes.h"
#include "renderlib/afx/ZL_AbstractAfx.h"

namespace KIV {
class AFX_EffectBased_DOF;
namespace Metadata {
class Class;
}
}  // namespace KIV

namespace RenderLib {

class CZL_DepthOfField : public CZL_AbstractAfx {
 public:
  struct SZL_Params {
    bool Active = false;
    bool UseCameraTarget = true;
    float Intensity = 0.6f;
    float FocusPlaneDistance = 5.0f;
    float FocusRange = 5.0f;
    float MinToMaxOutOfFocusRange = 50.0f;
    bool HeatEnabled = false;
    float HeatSpeed = 0.03f;
    float HeatSlide = 0.03f;
    float HeatStrength = 0.015f;

    void BlendTowards(const SZL_Params& other, float t);
    void CopyLayered(const SZL_Params& other);
    static KIV::Metadata::Class* GetMetadata();
  };

  ~CZL_DepthOfField() override;
  void Advance(KIV::CCamera*, float) override {}
  void Render(KIV::CRenderDevice* device, KIV::CCamera* camera, KIV::SViewport* viewport, KIV::uint32 index,
              KIV::uint32 count) override;
  void Update() override {}

  // The section's shared effect (held).
  void SetEffect(KIV::AFX_EffectBased_DOF* effect);
  KIV::AFX_EffectBased_DOF* GetEffect() const { return m_pEffect; }

  void SetParams(const SZL_Params& params) { m_Params = params; }
  // The distance from the viewport's camera to what it looks at.
  void SetFocusDistance(float distance) { m_fTargetDistance = distance; }

  SZL_Params m_Params;
  float m_fTargetDistance = 10.0f;  // to the camera's target, written by the world

 private:
  KIV::AFX_EffectBased_DOF* m_pEffect = nullptr;
};

}  // namespace RenderLib
