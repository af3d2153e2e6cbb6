/*
 * Sets up and runs the effect that combines a viewport's after effects. Render counts its calls
 * since the last Update, and that count decides which parts a call combines. It turns the parts
 * into a mode word, hands over the parameters of the selected ones and then runs the effect. The
 * luminance weight and colour tables come from the held bloom effect, the glow value from the held
 * flare effect. The destructor gives back the references that the setters took.
 */
#include "renderlib/afx/ZL_AfxMixer.h"

#include "kiv/render/RenderObjects.h"
#include "kiv/render/afx/AfterFX.h"
#include "renderlib/RenderLibLog.h"

namespace RenderLib {

// This record has its own four groups, apart from those of the same types in
// CZL_AfterEffectsConfig, so it has to be layered separately.
void CZL_AfxMixer::MixerParams::BlendTowards(const MixerParams& o, float t) {
  Haze.BlendTowards(o.Haze, t);
  Bloom.BlendTowards(o.Bloom, t);
  Flare.BlendTowards(o.Flare, t);
  Dof.BlendTowards(o.Dof, t);
}

void CZL_AfxMixer::MixerParams::CopyLayered(const MixerParams& o) {
  Haze.CopyLayered(o.Haze);
  Bloom.CopyLayered(o.Bloom);
  Flare.CopyLayered(o.Flare);
  Dof.CopyLayered(o.Dof);
}

CZL_AfxMixer::~CZL_AfxMixer() {
  KIV::SafeRelease(m_pEffect);
  KIV::SafeRelease(m_pFlareEffect);
  KIV::SafeRelease(m_pBloomEffect);
  KIV::SafeRelease(m_pExtra);
  KIV::SafeRelease(m_pLight);
}

// Null is accepted by this and the next four setters and drops the object held.
void CZL_AfxMixer::SetLight(KIV::CObject3d* light) { AfxHold(m_pLight, light); }
void CZL_AfxMixer::SetEffect(KIV::AFX_EffectBased_Mixer* effect) { AfxHold(m_pEffect, effect); }
void CZL_AfxMixer::SetFlareEffect(KIV::AFX_EffectBased_Flare* effect) { AfxHold(m_pFlareEffect, effect); }
void CZL_AfxMixer::SetBloomEffect(KIV::AFX_EffectBased_Bloom* effect) { AfxHold(m_pBloomEffect, effect); }
void CZL_AfxMixer::SetExtraObject(KIV::Object* object) { AfxHold(m_pExtra, object); }

void CZL_AfxMixer::Render(KIV::CRenderDevice* device, KIV::CCamera* camera, KIV::SViewport* viewport,
                          KIV::uint32 index, KIV::uint32 count) {
  const int n = m_iRenderCalls;
  if (m_pEffect == nullptr) {
    // The call is counted without an effect too, so the count stays in step with the combining
    // sections.
    ++m_iRenderCalls;
    return;
  }
  const CZL_DepthOfField::SZL_Params& dof = m_Params.Dof;
  const CZL_Fog::HazeParamGroup& haze = m_Params.Haze;
  const CZL_Bloom::CLUTParamGroup& clut = m_Params.Bloom.CLUT;
  const CZL_Bloom::LuminanceParamGroup& lum = m_Params.Bloom.Luminance;
  // With two sections and active haze, call 0 gets the haze and any particles, and call 1 the
  // bloom, colour table, glow and depth of field. Without particles, depth of field and haze there
  // is no split: call 0 is the main one and call 1 runs with mode 0.
  const bool split = m_iCombiningSections == 2 && (m_bParticlesRendered || dof.Active || haze.HazeActive);
  const bool main = n == (split ? 1 : 0);

  KIV::uint32 bits = 0;
  if (n == 0 && m_bParticlesRendered) bits |= kModeParticles;
  if (main) {
    if (m_Params.Bloom.Bloom.BloomEnable) bits |= kModeBloom;
    if (clut.CLUTEnable) bits |= kModeCLUT;
    if (m_Params.Flare.RadialGlowActive) bits |= kModeRadialGlow;
    if (dof.Active) bits |= kModeDepthOfField;
  }
  if (n == 0 && haze.HazeActive) bits |= kModeHaze;
  m_pEffect->SetMode(bits & 0x3f);
  RENDERLIB_DEBUG("mixer: viewport %u combines%s%s%s%s%s%s", index, (bits & kModeBloom) != 0 ? " bloom" : "",
                  (bits & kModeCLUT) != 0 ? " colour-table" : "", (bits & kModeDepthOfField) != 0 ? " depth-of-field" : "",
                  (bits & kModeRadialGlow) != 0 ? " radial-glow" : "", (bits & kModeHaze) != 0 ? " haze" : "",
                  (bits & kModeParticles) != 0 ? " particles" : "");

  if (main && dof.Active) {
    const float focus = dof.UseCameraTarget ? m_fTargetDistance : dof.FocusPlaneDistance;
    m_pEffect->SetDofParameters(dof.Intensity, focus, dof.FocusRange, dof.MinToMaxOutOfFocusRange, dof.HeatEnabled,
                                dof.HeatSpeed, dof.HeatSlide, dof.HeatStrength);
  }
  if (main && clut.CLUTEnable) {
    const float weight = m_pBloomEffect != nullptr ? m_pBloomEffect->GetLuminanceWeight(index) : 0.0f;
    // Built from the same inputs as the colour-table factor in CZL_Bloom::Render, except that the
    // weight is 0 when no bloom effect is held.
    const float c = LitInterpolationFactor(clut.LuminanceInterpolation, weight, m_fLightFactor,
                                           lum.ToneMappingEnableLDRonly, lum.Minimum, lum.Maximum);
    // A factor of 1 gives the lit value and 0 the other: with c = 0.25, a Contrast of 2 and a
    // ContrastNoLight of 1 give 1.25.
    auto lerp = [c](float lit, float noLight) { return lit * c + noLight * (1.0f - c); };
    const float bounds[4] = {clut.GammaInputMin, clut.GammaInputMax, clut.GammaOutputMin, clut.GammaOutputMax};
    m_pEffect->SetGammaCorrection(lerp(clut.Gamma, clut.GammaNoLight), bounds);
    m_pEffect->SetCLUTParameters(lerp(clut.Luminosity, clut.LuminosityNoLight), lerp(clut.Contrast, clut.ContrastNoLight),
                                 lerp(clut.Desat, clut.DesatNoLight), lerp(clut.Exposure, clut.ExposureNoLight),
                                 clut.WhiteBalance.ToPacked());
    // Without a bloom effect the three slots are set to null instead of keeping textures from an
    // earlier call.
    for (int i = 0; i < 3; ++i)
      m_pEffect->SetCLUTTexture(i, m_pBloomEffect != nullptr ? m_pBloomEffect->GetCLUTTexture(i, index) : nullptr);
    m_pEffect->SetCLUTFirstTextureWeight(clut.FirstTextureWeight, index);
    m_pEffect->SetLDRExposure(m_fLDRExposure);
  }
  if (n == 0 && haze.HazeActive) {
    m_pEffect->SetFogNearColour(haze.NearColor.ToPacked());
    m_pEffect->SetFogFarColour(haze.FarColor.ToPacked());
    const float strength[4] = {haze.NearStrength, haze.NearDesat, haze.FarStrength, haze.FarDesat};
    m_pEffect->SetFogStrengthAndDesat(strength);
    const float distances[3] = {haze.DeadZone, haze.NearDist, haze.FarDist};
    m_pEffect->SetFogDistances(distances);
    const float falloff[4] = {haze.HorizonNearHeight, haze.FalloffNearRangeFromHorizon, haze.HorizonHeight,
                              haze.FalloffRangeFromHorizon};
    m_pEffect->SetFogFalloff(falloff, haze.AbsoluteHorizonHeight);
  }
  if (main && m_Params.Flare.RadialGlowActive && m_pFlareEffect != nullptr) {
    m_pEffect->SetGlowValue(m_pFlareEffect->GetRadialGlowValue());
  }
  m_pEffect->Render(device, camera, viewport, index, count);
  ++m_iRenderCalls;
}

}  // namespace RenderLib
