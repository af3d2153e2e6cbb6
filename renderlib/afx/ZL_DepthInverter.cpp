/*
 * Passes a viewport's draw on to a held engine effect, which the destructor releases; with no
 * device, camera or effect set, the call does nothing.
 */
#include "renderlib/afx/ZL_DepthInverter.h"

#include "kiv/render/afx/AfterFX.h"

namespace RenderLib {

CZL_DepthInverter::~CZL_DepthInverter() { KIV::SafeRelease(m_pEffect); }

void CZL_DepthInverter::SetEffect(KIV::AFX_EffectBased_DepthInverter* effect) { AfxHold(m_pEffect, effect); }

void CZL_DepthInverter::Render(KIV::CRenderDevice* device, KIV::CCamera* camera, KIV::SViewport* viewport,
                               KIV::uint32 index, KIV::uint32 count) {
  if (device == nullptr || camera == nullptr || m_pEffect == nullptr) return;
  m_pEffect->Render(device, camera, viewport, index, count);
}

}  // namespace RenderLib
