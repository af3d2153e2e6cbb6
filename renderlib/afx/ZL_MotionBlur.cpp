/*
 * Feeds the motion-blur effect from the layered parameters and from the displacement the world
 * hands over. Render pushes parameters, an optional previous view matrix and the camera, then
 * draws. Update comes after it in a frame: it shifts the displacement on and passes a pending
 * restart to the effect, so both take hold in the next Render.
 */
#include "renderlib/afx/ZL_MotionBlur.h"

#include "kiv/render/Camera.h"
#include "kiv/render/afx/AfterFX.h"
#include "renderlib/afx/AfxLayering.h"
#include "renderlib/afx/AfxMetadata.h"

namespace RenderLib {

using namespace afx_layering;

// The three switches ignore t, so even a small weight merges them in full, while the numbers move
// gradually.
void CZL_MotionBlur::SZL_Params::BlendTowards(const SZL_Params& o, float t) {
  Or(Active, o.Active);
  Or(TargetModeSpeed, o.TargetModeSpeed);
  Lerp(Desaturation, o.Desaturation, t);
  Lerp(ZThreshold, o.ZThreshold, t);
  Or(Smooth, o.Smooth);
  Lerp(Smoothness, o.Smoothness, t);
  Lerp(Strength, o.Strength, t);
  Lerp(MaxVelocity, o.MaxVelocity, t);
}

KIV::Metadata::Class* CZL_MotionBlur::SZL_Params::GetMetadata() {
  using C = SZL_Params;
  return DescribeClass<C, 8, kNotCreatable>({"RenderLib::CZL_MotionBlur::SZL_Params"}, [](ClassProperties& p) {
    p.Add<GBool>("Active", AFX_MEMBER(C, Active));
    p.Add<GBool>("TargetModeSpeed", AFX_MEMBER(C, TargetModeSpeed));
    p.Add<GReal>("Desaturation", AFX_MEMBER(C, Desaturation));
    p.Add<GReal>("ZThreshold", AFX_MEMBER(C, ZThreshold));
    p.Add<GBool>("Smooth", AFX_MEMBER(C, Smooth));
    p.Add<GReal>("Smoothness", AFX_MEMBER(C, Smoothness));
    p.Add<GReal>("Strength", AFX_MEMBER(C, Strength));
    p.Add<GReal>("MaxVelocity", AFX_MEMBER(C, MaxVelocity));
  });
}

// Gives back the reference that SetEffect took through AfxHold.
CZL_MotionBlur::~CZL_MotionBlur() { KIV::SafeRelease(m_pEffect); }

void CZL_MotionBlur::SetEffect(KIV::AFX_EffectBased_MotionBlur* effect) { AfxHold(m_pEffect, effect); }

void CZL_MotionBlur::Render(KIV::CRenderDevice* device, KIV::CCamera* camera, KIV::SViewport* viewport,
                            KIV::uint32 index, KIV::uint32 count) {
  if (device == nullptr || camera == nullptr || m_pEffect == nullptr) return;
  if (m_Params.Active || AlphaMaskMode) {
    // With the defaults, Strength 0.1 goes out as 1.0 and MaxVelocity 0.25 as about 0.025. The
    // last argument is true only when alpha-mask mode alone keeps the blur running.
    m_pEffect->SetParameters(m_iQuality, m_Params.Desaturation, m_Params.ZThreshold, m_Params.Smoothness,
                             m_Params.Smooth, m_Params.Strength * 10.0f,
                             static_cast<double>(m_Params.MaxVelocity) * static_cast<double>(0.1f),
                             AlphaMaskMode && !m_Params.Active);
  }
  if (m_Params.TargetModeSpeed) {
    // Motion measured against the tracked target: the camera as it was before the target moved.
    float moved[16];
    const float* world = camera->GetWorldMatrix();
    for (int i = 0; i < 16; ++i) moved[i] = world[i];
    // Elements 12 to 14 hold the translation. A camera at x = 105 with a displacement of 5 is put
    // back to 100, while its rotation stays the current one.
    moved[12] -= m_PreviousDisplacement.x;
    moved[13] -= m_PreviousDisplacement.y;
    moved[14] -= m_PreviousDisplacement.z;
    float view[16];
    KIV::CCamera::ComputeViewMatrix(moved, view);
    m_pEffect->SetPreviousViewMatrix(view);
  }
  m_pEffect->SetCamera(camera, false);
  m_pEffect->Render(device, camera, viewport, index, count);
}

void CZL_MotionBlur::Update() {
  // Copied after Render has used the old value, so Render works with the displacement of the
  // Update before it.
  m_PreviousDisplacement = m_TargetDisplacement;
  if (m_bReset) {
    // Cleared at once, so one Restart causes one history reset. The flag starts out true, which
    // makes the first Update a reset as well.
    m_bReset = false;
    if (m_pEffect != nullptr) m_pEffect->SetResetHistory(true);
  }
}

}  // namespace RenderLib
