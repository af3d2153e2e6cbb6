/*
 * Owns the upscaling effect and holds the two textures whose sizes decide whether it runs.
 * Initialize can be called again: it swaps the textures and rebuilds the effect.
 */
#include "renderlib/afx/ZL_Upscaler.h"

#include "kiv/render/RenderObjects.h"
#include "kiv/render/afx/AfterFX.h"

namespace RenderLib {

CZL_Upscaler::~CZL_Upscaler() {
  KIV::SafeRelease(m_pEffect);
  KIV::SafeRelease(m_pSource);
  KIV::SafeRelease(m_pTarget);
}

void CZL_Upscaler::Initialize(KIV::ITexture* source, KIV::ITexture* target, KIV::ITexture* third) {
  AfxHold(m_pSource, source);
  AfxHold(m_pTarget, target);
  // The old effect goes first, since the assignment below overwrites its pointer. Create's
  // reference is kept directly, without AfxHold.
  KIV::SafeRelease(m_pEffect);
  m_pEffect = static_cast<KIV::AFX_EffectBased_Upscaler*>(KIV::AfterFXManager::Create(KIV::AFX_EffectBased_Upscaler::kKind));
  if (m_pEffect != nullptr) m_pEffect->Initialize(source, target, third);
}

void CZL_Upscaler::Render(KIV::CRenderDevice* device, KIV::CCamera* camera, KIV::SViewport* viewport, KIV::uint32 index,
                          KIV::uint32 count) {
  // Without both textures there is no size to scale between.
  if (m_pEffect == nullptr || m_pSource == nullptr || m_pTarget == nullptr) return;
  // Both dimensions must match to skip; 1280x720 to 1280x1080 still draws.
  if (m_pSource->GetWidth() == m_pTarget->GetWidth() && m_pSource->GetHeight() == m_pTarget->GetHeight()) return;
  m_pEffect->Render(device, camera, viewport, index, count);
}

}  // namespace RenderLib
