#pragma once
// RenderLib::CZL_MotionBlur: the motion-blur controller of one viewport.
#include "genericlib/math/GVector.h"
#include "renderlib/afx/ZL_AbstractAfx.h"

namespace KIV {
class AFX_EffectBased_MotionBlur;
namespace Metadata {
class Class;
}
}  // namespace KIV

namespace RenderLib {

class CZL_MotionBlur : public CZL_AbstractAfx {
 public:
  struct SZL_Params {
    bool Active = false;
    bool TargetModeSpeed = false;
    float Desaturation = 0.0f;
    float ZThreshold = 1.0f;
    bool Smooth = true;
    float Smoothness = 0.1f;
    float Strength = 0.1f;
    float MaxVelocity = 0.25f;

    void BlendTowards(const SZL_Params& other, float t);
    void CopyLayered(const SZL_Params& other) { *this = other; }
    static KIV::Metadata::Class* GetMetadata();
  };

  // alphaMaskMode: the motion-blur section's run-while-inactive flag.
  explicit CZL_MotionBlur(bool alphaMaskMode = false) : AlphaMaskMode(alphaMaskMode) {}
  ~CZL_MotionBlur() override;
  void Advance(KIV::CCamera*, float) override {}
  void Render(KIV::CRenderDevice* device, KIV::CCamera* camera, KIV::SViewport* viewport, KIV::uint32 index,
              KIV::uint32 count) override;
  // The displacement moves on; a camera cut restarts the blur history.
  void Update() override;

  void SetEffect(KIV::AFX_EffectBased_MotionBlur* effect);
  KIV::AFX_EffectBased_MotionBlur* GetEffect() const { return m_pEffect; }

  // What the world hands over: the configuration's group, a restart of the blur history (new view,
  // effects reset) and the camera's motion per frame.
  void SetParams(const SZL_Params& params) { m_Params = params; }
  void Restart() { m_bReset = true; }
  void SetVelocity(const KIV::GVector3& perFrame) { m_TargetDisplacement = perFrame; }
  // The blur runs (its passes stay on) while active or in alpha-mask mode.
  bool IsActive() const { return m_Params.Active || AlphaMaskMode; }

  SZL_Params m_Params;
  int m_iQuality = 2;
  bool m_bReset = true;
  bool AlphaMaskMode = false;
  KIV::GVector3 m_TargetDisplacement;  // per frame, written by the world
  KIV::GVector3 m_PreviousDisplacement;

 private:
  KIV::AFX_EffectBased_MotionBlur* m_pEffect = nullptr;
};

}  // namespace RenderLib
