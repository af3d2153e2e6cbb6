#pragma once
// RenderLib::CZL_Upscaler: scales a smaller scene target up to the output target.
#include "renderlib/afx/ZL_AbstractAfx.h"

namespace KIV {
class AFX_EffectBased_Upscaler;
class ITexture;
}  // namespace KIV

namespace RenderLib {

class CZL_Upscaler : public CZL_AbstractAfx {
 public:
  ~CZL_Upscaler() override;
  void Advance(KIV::CCamera*, float) override {}
  // Nothing to scale when both targets have one size.
  void Render(KIV::CRenderDevice* device, KIV::CCamera* camera, KIV::SViewport* viewport, KIV::uint32 index,
              KIV::uint32 count) override;
  void Update() override {}

  // Keeps source and target (held) and makes a new effect over the three textures.
  void Initialize(KIV::ITexture* source, KIV::ITexture* target, KIV::ITexture* third);
  KIV::AFX_EffectBased_Upscaler* GetEffect() const { return m_pEffect; }

  bool Active = true;

 private:
  KIV::AFX_EffectBased_Upscaler* m_pEffect = nullptr;
  KIV::ITexture* m_pSource = nullptr;
  KIV::ITexture* m_pTarget = nullptr;
};

}  // namespace RenderLib
