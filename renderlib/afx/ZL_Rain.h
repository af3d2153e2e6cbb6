#pragma once
// RenderLib::CZL_Rain: the rain controller of one viewport (four layers, lightning and mist).
#include "genericlib/math/GVector.h"
#include "renderlib/afx/ZL_AbstractAfx.h"

namespace KIV {
class AFX_EffectBased_Rain;
namespace Metadata {
class Class;
}
}  // namespace KIV

namespace RenderLib {

class CZL_Rain : public CZL_AbstractAfx {
 public:
  struct SZL_Params {
    bool Active = false;
    float RainSpeeds[4] = {20.0f, 10.0f, 20.0f, 40.0f};
    float RainIntensitys[4] = {0.2f, 0.2f, 0.2f, 0.2f};
    KIV::GVector2 RainScales[4] = {{0.1f, 0.025f}, {1.0f, 0.1f}, {4.0f, 0.2f}, {8.0f, 1.0f}};
    KIV::GVector3 RainDirections[4] = {{0.15f, -1.0f, 0.0f}, {0.25f, -1.0f, 0.0f}, {0.25f, -1.0f, 0.0f}, {-0.01f, -1.0f, 0.0f}};
    float RainDistances[4] = {0.0f, 2.0f, 8.0f, 60.0f};
    float LightingDensity = 0.005f;
    float LightingAmbient = 0.05f;
    float MistIntensity = 0.35f;
    float MistDensity = 0.035f;

    // Only "Active" takes part in layering.
    void BlendTowards(const SZL_Params& other, float) { Active = Active || other.Active; }
    void CopyLayered(const SZL_Params& other) { Active = other.Active; }
    static KIV::Metadata::Class* GetMetadata();
  };

  ~CZL_Rain() override;
  // Runs the effect's clock and the lightning clock.
  void Advance(KIV::CCamera* camera, float step) override;
  void Render(KIV::CRenderDevice* device, KIV::CCamera* camera, KIV::SViewport* viewport, KIV::uint32 index,
              KIV::uint32 count) override;
  void Update() override {}

  void SetEffect(KIV::AFX_EffectBased_Rain* effect);
  KIV::AFX_EffectBased_Rain* GetEffect() const { return m_pEffect; }
  // The lightning flash at a clock time: 0 (none) to 1.
  static float LightningAt(float time);

  void SetParams(const SZL_Params& params) { m_Params = params; }

  SZL_Params m_Params;
  float m_fTime = 0.0f;

 private:
  KIV::AFX_EffectBased_Rain* m_pEffect = nullptr;
};

}  // namespace RenderLib
