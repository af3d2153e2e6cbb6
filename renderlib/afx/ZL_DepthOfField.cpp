/*
 * Layers, describes and applies the focus settings of one viewport. Settings are blended or copied
 * from layer to layer first, then Render pushes them into an effect object that other viewports
 * share, and finally asks that effect to draw. The controller holds the effect from SetEffect
 * until its destructor runs.
 */
#include "renderlib/afx/ZL_DepthOfField.h"

#include "kiv/render/afx/AfterFX.h"
#include "renderlib/afx/AfxLayering.h"
#include "renderlib/afx/AfxMetadata.h"

namespace RenderLib {

using namespace afx_layering;

// The switches are combined with Or and do not depend on t; only the numbers fade. The Heat values
// take no part here or in CopyLayered, so a layer keeps its own.
void CZL_DepthOfField::SZL_Params::BlendTowards(const SZL_Params& o, float t) {
  Or(Active, o.Active);
  Or(UseCameraTarget, o.UseCameraTarget);
  Lerp(Intensity, o.Intensity, t);
  Lerp(FocusPlaneDistance, o.FocusPlaneDistance, t);
  Lerp(FocusRange, o.FocusRange, t);
  Lerp(MinToMaxOutOfFocusRange, o.MinToMaxOutOfFocusRange, t);
}

void CZL_DepthOfField::SZL_Params::CopyLayered(const SZL_Params& o) {
  Active = o.Active;
  UseCameraTarget = o.UseCameraTarget;
  Intensity = o.Intensity;
  FocusPlaneDistance = o.FocusPlaneDistance;
  FocusRange = o.FocusRange;
  MinToMaxOutOfFocusRange = o.MinToMaxOutOfFocusRange;
}

KIV::Metadata::Class* CZL_DepthOfField::SZL_Params::GetMetadata() {
  using C = SZL_Params;
  return DescribeClass<C, 10, kNotCreatable>({"RenderLib::CZL_DepthOfField::SZL_Params"}, [](ClassProperties& p) {
    p.Add<GBool>("Active", AFX_MEMBER(C, Active));
    p.Add<GBool>("UseCameraTarget", AFX_MEMBER(C, UseCameraTarget));
    p.Add<GReal>("Intensity", AFX_MEMBER(C, Intensity));
    p.Add<GReal>("FocusPlaneDistance", AFX_MEMBER(C, FocusPlaneDistance));
    p.Add<GReal>("FocusRange", AFX_MEMBER(C, FocusRange));
    p.Add<GReal>("MinToMaxOutOfFocusRange", AFX_MEMBER(C, MinToMaxOutOfFocusRange));
    p.Add<GBool>("HeatEnabled", AFX_MEMBER(C, HeatEnabled));
    p.Add<GReal>("HeatSpeed", AFX_MEMBER(C, HeatSpeed));
    p.Add<GReal>("HeatSlide", AFX_MEMBER(C, HeatSlide));
    p.Add<GReal>("HeatStrength", AFX_MEMBER(C, HeatStrength));
  });
}

CZL_DepthOfField::~CZL_DepthOfField() { KIV::SafeRelease(m_pEffect); }

void CZL_DepthOfField::SetEffect(KIV::AFX_EffectBased_DOF* effect) { AfxHold(m_pEffect, effect); }

void CZL_DepthOfField::Render(KIV::CRenderDevice* device, KIV::CCamera* camera, KIV::SViewport* viewport,
                              KIV::uint32 index, KIV::uint32 count) {
  // Left alone, the shared effect keeps the last viewport's values.
  if (device == nullptr || camera == nullptr || !m_Params.Active || m_pEffect == nullptr) return;
  // Each value goes in under this viewport's index, and all of them before the effect draws.
  m_pEffect->SetIntensity(m_Params.Intensity, index);
  // With the defaults the camera target wins: focus is the target distance 10, and the plane
  // distance 5 is not used.
  const float focus = m_Params.UseCameraTarget ? m_fTargetDistance : m_Params.FocusPlaneDistance;
  m_pEffect->SetFocusRange(focus, m_Params.FocusRange, m_Params.MinToMaxOutOfFocusRange, index);
  m_pEffect->SetHeatParams(m_Params.HeatEnabled, m_Params.HeatSpeed, m_Params.HeatSlide, m_Params.HeatStrength, index);
  m_pEffect->Render(device, camera, viewport, index, count);
}

}  // namespace RenderLib
