/*
 * Drives the rain effect: four rain layers, a procedural lightning flash and mist. Advance runs
 * the clock, Render turns it into a flash through LightningAt and pushes all values before
 * drawing. Layering touches only the Active switch, so the other values stay those of the set that
 * receives the layer.
 */
#include "renderlib/afx/ZL_Rain.h"

#include <cmath>

#include "kiv/render/afx/AfterFX.h"
#include "renderlib/afx/AfxMetadata.h"

namespace RenderLib {

KIV::Metadata::Class* CZL_Rain::SZL_Params::GetMetadata() {
  using C = SZL_Params;
  // 25 is one switch, five groups of four layer values and four single values.
  return DescribeClass<C, 25, kNotCreatable>({"RenderLib::CZL_Rain::SZL_Params"}, [](ClassProperties& p) {
    p.Add<GBool>("Active", AFX_MEMBER(C, Active));
    static const char* const kSpeeds[4] = {"RainSpeeds_1", "RainSpeeds_2", "RainSpeeds_3", "RainSpeeds_4"};
    static const char* const kIntensities[4] = {"RainIntensitys_1", "RainIntensitys_2", "RainIntensitys_3",
                                                "RainIntensitys_4"};
    static const char* const kScales[4] = {"RainScales_1", "RainScales_2", "RainScales_3", "RainScales_4"};
    static const char* const kDirections[4] = {"RainDirections_1", "RainDirections_2", "RainDirections_3",
                                               "RainDirections_4"};
    // The fourth distance's name is the one the data uses.
    static const char* const kDistances[4] = {"RainDistances_1", "RainDistances_2", "RainDistances_3",
                                              "vRainDistances_4"};
    // Each array element becomes a property of its own, addressed by the array's offset plus the
    // index times the element size: speed 3 (i = 2) lies 8 bytes into RainSpeeds. This needs the
    // arrays to stay plain and contiguous.
    for (int i = 0; i < 4; ++i) p.Add<GReal>(kSpeeds[i], offsetof(C, RainSpeeds) + i * sizeof(float), sizeof(float));
    for (int i = 0; i < 4; ++i)
      p.Add<GReal>(kIntensities[i], offsetof(C, RainIntensitys) + i * sizeof(float), sizeof(float));
    for (int i = 0; i < 4; ++i)
      p.Add<GVector2>(kScales[i], offsetof(C, RainScales) + i * sizeof(KIV::GVector2), sizeof(KIV::GVector2));
    for (int i = 0; i < 4; ++i)
      p.Add<GVector3>(kDirections[i], offsetof(C, RainDirections) + i * sizeof(KIV::GVector3), sizeof(KIV::GVector3));
    for (int i = 0; i < 4; ++i)
      p.Add<GReal>(kDistances[i], offsetof(C, RainDistances) + i * sizeof(float), sizeof(float));
    p.Add<GReal>("LightingDensity", AFX_MEMBER(C, LightingDensity));
    p.Add<GReal>("LightingAmbient", AFX_MEMBER(C, LightingAmbient));
    // The two mist properties carry a prefix that their fields lack. The strings are the names
    // that data is matched by, so renaming a field must not change them.
    p.Add<GReal>("m_fMistIntensity", AFX_MEMBER(C, MistIntensity));
    p.Add<GReal>("m_fMistDensity", AFX_MEMBER(C, MistDensity));
  });
}

CZL_Rain::~CZL_Rain() { KIV::SafeRelease(m_pEffect); }

void CZL_Rain::SetEffect(KIV::AFX_EffectBased_Rain* effect) { AfxHold(m_pEffect, effect); }

// The lightning clock advances even without an effect, so an effect set later joins a clock that
// is already running.
void CZL_Rain::Advance(KIV::CCamera*, float step) {
  if (m_pEffect != nullptr) m_pEffect->Update(0.0f, step);
  m_fTime += step;
}

// Sums three sines and subtracts 1.5, so only high peaks give light; the result is clamped to
// 0..1. At t = 0 the sum is -1.5 and gives 0, at t = 1 it is about 0.39. The squared term swings
// faster as t grows, so the flashes have no fixed period. A NaN fails both comparisons and gives
// 0.
float CZL_Rain::LightningAt(float t) {
  const float h = std::sin(2.0f * t * t) + std::sin(t) + std::sin(3.0f * t) - 1.5f;
  if (h > 1.0f) return 1.0f;
  return h > 0.0f ? h : 0.0f;
}

void CZL_Rain::Render(KIV::CRenderDevice* device, KIV::CCamera* camera, KIV::SViewport* viewport, KIV::uint32 index,
                      KIV::uint32 count) {
  if (device == nullptr || camera == nullptr || m_pEffect == nullptr) return;
  // Layers share one index over all five arrays, so entry i of each describes the same layer.
  for (int layer = 0; layer < 4; ++layer) {
    const float direction[3] = {m_Params.RainDirections[layer].x, m_Params.RainDirections[layer].y,
                                m_Params.RainDirections[layer].z};
    m_pEffect->SetRainDirection(layer, direction, m_Params.RainSpeeds[layer], m_Params.RainIntensitys[layer]);
    const float scale[2] = {m_Params.RainScales[layer].x, m_Params.RainScales[layer].y};
    m_pEffect->SetRainScale(layer, scale, m_Params.RainDistances[layer]);
  }
  const float flash = LightningAt(m_fTime);
  // Density follows the strength of the flash, while the ambient part is switched: at a flash of
  // 0.39 the defaults give a density of about 0.002 but the full ambient 0.05.
  m_pEffect->SetLightningDensity(m_Params.LightingDensity * flash);
  m_pEffect->SetLightningAmbient(flash > 0.0f ? m_Params.LightingAmbient : 0.0f);
  m_pEffect->SetMistIntensity(m_Params.MistIntensity);
  m_pEffect->SetMistDensity(m_Params.MistDensity);
  m_pEffect->Render(device, camera, viewport, index, count);
}

}  // namespace RenderLib
