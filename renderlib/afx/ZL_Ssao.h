/*
 * Declares the ambient-occlusion controller, which pairs one parameter set with one
 * reference-counted effect. Both are set from outside, in either order, and are brought together
 * only in Render; Advance and Update do nothing, so it keeps no clock or frame history.
 */
#pragma once
// RenderLib::CZL_Ssao: the screen-space ambient-occlusion controller.
#include "renderlib/afx/ZL_AbstractAfx.h"

namespace KIV {
class AFX_EffectBased_Ssao;
namespace Metadata {
class Class;
}
}  // namespace KIV

namespace RenderLib {

class CZL_Ssao : public CZL_AbstractAfx {
 public:
  // The defaults are a complete set with the effect switched off, so turning on SsaoActive is
  // enough to draw.
  struct SZL_Params {
    bool SsaoActive = false;
    float SphereSizeX = 0.1f;
    float SphereSizeY = 0.1f;
    float SphereSizeZ = 0.1f;
    float SphereScaleOnFarPlane = 10.0f;
    float DistanceScalingSecond = 20.0f;  // unreflected
    float DefaultAperture = 0.4f;
    float DepthSoftness = 64.0f;
    float HighQualityScale = 0.2f;
    float ApertureMultiplier = 1.0f;
    float ApertureAdder = 0.5f;
    float OcclusionRelevance = 0.03f;
    float DistanceRelevance = 0.03f;
    bool FirstSwitch = false;  // unreflected
    bool ShowSsao = false;
    bool SecondSwitch = false;  // unreflected
    bool ThirdSwitch = false;   // unreflected

    void BlendTowards(const SZL_Params& other, float t);
    // Takes over the unreflected fields too.
    void CopyLayered(const SZL_Params& other) { *this = other; }
    static KIV::Metadata::Class* GetMetadata();
  };

  ~CZL_Ssao() override;
  void Advance(KIV::CCamera*, float) override {}
  void Render(KIV::CRenderDevice* device, KIV::CCamera* camera, KIV::SViewport* viewport, KIV::uint32 index,
              KIV::uint32 count) override;
  void Update() override {}

  void SetEffect(KIV::AFX_EffectBased_Ssao* effect);
  // Borrowed pointer: no reference is added for the caller. Null until SetEffect is given an
  // effect.
  KIV::AFX_EffectBased_Ssao* GetEffect() const { return m_pEffect; }

  void SetParams(const SZL_Params& params) { m_Params = params; }

  SZL_Params m_Params;
  bool m_bReload = false;  // the section looks its sampling texture up again while set

 private:
  // Counted reference, released in the destructor.
  KIV::AFX_EffectBased_Ssao* m_pEffect = nullptr;
};

}  // namespace RenderLib
