/*
 * Drives the bloom, halo, colour-table and luminance effect of a viewport and defines how its
 * parameters are layered. SetCLUTTextureNames notes changed table names, and a later Render looks
 * the tables up. UpdateLightFactor smooths m_fLightFactor from call to call, and Render combines
 * it with the measured luminance weight to mix lit values with their NoLight counterparts. Render
 * in turn stores m_bLDRToneMapping, which selects the kind of smoothing in the next
 * UpdateLightFactor. Update passes a pending reset on, which makes the following UpdateLightFactor
 * forget the old factor.
 */
#include "renderlib/afx/ZL_Bloom.h"

#include <cmath>

#include "genericlib/CObjectId.h"
#include "kiv/render/Camera.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/render/afx/AfterFX.h"
#include "renderlib/ParticleToTextureRenderSection.h"
#include "renderlib/afx/AfxLayering.h"
#include "renderlib/afx/AfxMetadata.h"

namespace RenderLib {

using namespace afx_layering;

// BlurringTexelStep is left out, so this layer keeps its own value, as it does in CopyLayered.
void CZL_Bloom::BloomParamGroup::BlendTowards(const BloomParamGroup& o, float t) {
  Or(BloomEnable, o.BloomEnable);
  Or(UserSourceEnabled, o.UserSourceEnabled);
  Or(ParticleSource, o.ParticleSource);
  Or(LuminanceInterpolation, o.LuminanceInterpolation);
  Or(SkyMultiplierEnable, o.SkyMultiplierEnable);
  Lerp(PreMultiplierLimit, o.PreMultiplierLimit, t);
  Lerp(UserSourceMultiplier, o.UserSourceMultiplier, t);
  Lerp(PreMultiplier, o.PreMultiplier, t);
  Lerp(SkyMultiplier, o.SkyMultiplier, t);
  Lerp(ParticleMultiplier, o.ParticleMultiplier, t);
  Lerp(Start, o.Start, t);
  Lerp(GammaExp, o.GammaExp, t);
  Lerp(Desat, o.Desat, t);
  Lerp(Strength, o.Strength, t);
  Lerp(StartNoLight, o.StartNoLight, t);
  Lerp(GammaExpNoLight, o.GammaExpNoLight, t);
  Lerp(DesatNoLight, o.DesatNoLight, t);
  Lerp(StrengthNoLight, o.StrengthNoLight, t);
}

void CZL_Bloom::BloomParamGroup::CopyLayered(const BloomParamGroup& o) {
  // The assignment below overwrites the whole record, so the texel step is saved first and put
  // back afterwards.
  const float texelStep = BlurringTexelStep;
  *this = o;
  BlurringTexelStep = texelStep;
}

void CZL_Bloom::HaloParamGroup::BlendTowards(const HaloParamGroup& o, float t) {
  Or(HaloEnable, o.HaloEnable);
  Lerp(HaloSource, o.HaloSource, t);
  Lerp(DownsampleMultiplier, o.DownsampleMultiplier, t);
  Lerp(FirstLevelMultiplier, o.FirstLevelMultiplier, t);
  Lerp(LastLevelMultiplier, o.LastLevelMultiplier, t);
  Lerp(MultipliersLinearity, o.MultipliersLinearity, t);
  // A whole number of levels is not interpolated: it switches to the other layer's count at once,
  // even at a small weight.
  NumberOfLevels = o.NumberOfLevels;
}

// The twelve exposure-to-desaturation values, lit and away from the light.
#define CLUT_GRADING_VALUES(X) \
  X(Exposure)                  \
  X(SkyExposure)               \
  X(Luminosity)                \
  X(Contrast)                  \
  X(Gamma)                     \
  X(Desat)                     \
  X(ExposureNoLight)           \
  X(SkyExposureNoLight)        \
  X(LuminosityNoLight)         \
  X(ContrastNoLight)           \
  X(GammaNoLight)              \
  X(DesatNoLight)

// Colour tables are not mixed here but named for the effect to mix. This layer's CLUTTexture stays
// the first table, the other layer's becomes the second, and with t = 0.3 the first one counts
// 0.7. The other layer's own second table and weight are ignored, and a further blend replaces the
// second table set by the one before.
void CZL_Bloom::CLUTParamGroup::BlendTowards(const CLUTParamGroup& o, float t) {
  Or(CLUTEnable, o.CLUTEnable);
  Or(LuminanceInterpolation, o.LuminanceInterpolation);
  Or(SkyExposureEnabled, o.SkyExposureEnabled);
  Lerp(WhiteBalance, o.WhiteBalance, t);
  FirstTextureWeight = 1.0f - t;
  CLUTSecondTexture = o.CLUTTexture;
#define CLUT_LERP(m) Lerp(m, o.m, t);
  // The same list drives CopyLayered, so a value added to it is both blended and copied.
  CLUT_GRADING_VALUES(CLUT_LERP)
#undef CLUT_LERP
}

// Leaves this layer's table names and its four gamma bounds as they are, which a plain assignment
// would replace.
void CZL_Bloom::CLUTParamGroup::CopyLayered(const CLUTParamGroup& o) {
  CLUTEnable = o.CLUTEnable;
  LuminanceInterpolation = o.LuminanceInterpolation;
  SkyExposureEnabled = o.SkyExposureEnabled;
  WhiteBalance = o.WhiteBalance;
  FirstTextureWeight = o.FirstTextureWeight;
#define CLUT_COPY(m) m = o.m;
  CLUT_GRADING_VALUES(CLUT_COPY)
#undef CLUT_COPY
}

void CZL_Bloom::LuminanceParamGroup::BlendTowards(const LuminanceParamGroup& o, float t) {
  Or(LuminanceEnable, o.LuminanceEnable);
  Or(ToneMappingEnableLDRonly, o.ToneMappingEnableLDRonly);
  Lerp(ToneMappedLuminance, o.ToneMappedLuminance, t);
  Lerp(ToneMappingCorrectionLDRonly, o.ToneMappingCorrectionLDRonly, t);
  Lerp(SceneLuminanceWeight, o.SceneLuminanceWeight, t);
  Lerp(SkyWeight, o.SkyWeight, t);
  Lerp(LightDirectionThreshold, o.LightDirectionThreshold, t);
  Lerp(Delay, o.Delay, t);
  Lerp(Minimum, o.Minimum, t);
  Lerp(Maximum, o.Maximum, t);
}

// CZL_AfterEffectsConfig holds this block twice, directly and inside Mixer, so a change to these
// rules affects both.
void CZL_Bloom::BloomBlock::BlendTowards(const BloomBlock& o, float t) {
  Bloom.BlendTowards(o.Bloom, t);
  Halo.BlendTowards(o.Halo, t);
  CLUT.BlendTowards(o.CLUT, t);
  ColorCorrection.BlendTowards(o.ColorCorrection, t);
  Luminance.BlendTowards(o.Luminance, t);
}

void CZL_Bloom::BloomBlock::CopyLayered(const BloomBlock& o) {
  Bloom.CopyLayered(o.Bloom);
  Halo.CopyLayered(o.Halo);
  CLUT.CopyLayered(o.CLUT);
  ColorCorrection.CopyLayered(o.ColorCorrection);
  Luminance.CopyLayered(o.Luminance);
}

KIV::Metadata::Class* CZL_Bloom::BloomParamGroup::GetMetadata() {
  using C = BloomParamGroup;
  // The 17 equals the number of Add calls. ParticleSource and PreMultiplierLimit are layered and
  // used but have no property here.
  return DescribeClass<C, 17, kNotCreatable>({"RenderLib::CZL_Bloom::BloomParamGroup"}, [](ClassProperties& p) {
    p.Add<GBool>("BloomEnable", AFX_MEMBER(C, BloomEnable));
    p.Add<GBool>("UserSourceEnabled", AFX_MEMBER(C, UserSourceEnabled));
    p.Add<GBool>("LuminanceInterpolation", AFX_MEMBER(C, LuminanceInterpolation));
    p.Add<GBool>("SkyMultiplierEnable", AFX_MEMBER(C, SkyMultiplierEnable));
    p.Add<GReal>("UserSourceMultiplier", AFX_MEMBER(C, UserSourceMultiplier));
    p.Add<GReal>("PreMultiplier", AFX_MEMBER(C, PreMultiplier));
    p.Add<GReal>("SkyMultiplier", AFX_MEMBER(C, SkyMultiplier));
    p.Add<GReal>("ParticleMultiplier", AFX_MEMBER(C, ParticleMultiplier));
    p.Add<GReal>("BlurringTexelStep", AFX_MEMBER(C, BlurringTexelStep));
    p.Add<GReal>("Start", AFX_MEMBER(C, Start));
    p.Add<GReal>("GammaExp", AFX_MEMBER(C, GammaExp));
    p.Add<GReal>("Desat", AFX_MEMBER(C, Desat));
    p.Add<GReal>("Strength", AFX_MEMBER(C, Strength));
    p.Add<GReal>("StartNoLight", AFX_MEMBER(C, StartNoLight));
    p.Add<GReal>("GammaExpNoLight", AFX_MEMBER(C, GammaExpNoLight));
    p.Add<GReal>("DesatNoLight", AFX_MEMBER(C, DesatNoLight));
    p.Add<GReal>("StrengthNoLight", AFX_MEMBER(C, StrengthNoLight));
  });
}

KIV::Metadata::Class* CZL_Bloom::HaloParamGroup::GetMetadata() {
  using C = HaloParamGroup;
  // HaloSource takes part in blending and rendering but has no entry in this list.
  return DescribeClass<C, 6, kNotCreatable>({"RenderLib::CZL_Bloom::HaloParamGroup"}, [](ClassProperties& p) {
    p.Add<GBool>("HaloEnable", AFX_MEMBER(C, HaloEnable));
    p.Add<GReal>("DownsampleMultiplier", AFX_MEMBER(C, DownsampleMultiplier));
    p.Add<GReal>("FirstLevelMultiplier", AFX_MEMBER(C, FirstLevelMultiplier));
    p.Add<GReal>("LastLevelMultiplier", AFX_MEMBER(C, LastLevelMultiplier));
    p.Add<GReal>("MultipliersLinearity", AFX_MEMBER(C, MultipliersLinearity));
    p.Add<GInt>("NumberOfLevels", AFX_MEMBER(C, NumberOfLevels));
  });
}

KIV::Metadata::Class* CZL_Bloom::CLUTParamGroup::GetMetadata() {
  using C = CLUTParamGroup;
  // AFX_MEMBER supplies offset and size, so members can be reordered freely, but the strings are
  // the names that camera files use.
  return DescribeClass<C, 23, kNotCreatable>({"RenderLib::CZL_Bloom::CLUTParamGroup"}, [](ClassProperties& p) {
    p.Add<GBool>("CLUTEnable", AFX_MEMBER(C, CLUTEnable));
    p.Add<GBool>("LuminanceInterpolation", AFX_MEMBER(C, LuminanceInterpolation));
    p.Add<GBool>("SkyExposureEnabled", AFX_MEMBER(C, SkyExposureEnabled));
    p.Add<GColor>("WhiteBalance", AFX_MEMBER(C, WhiteBalance));
    p.Add<GReal>("FirstTextureWeight", AFX_MEMBER(C, FirstTextureWeight));
    p.Add<GString>("CLUTTexture", AFX_MEMBER(C, CLUTTexture));
    p.Add<GString>("CLUTSecondTexture", AFX_MEMBER(C, CLUTSecondTexture));
    p.Add<GReal>("GammaInputMin", AFX_MEMBER(C, GammaInputMin));
    p.Add<GReal>("GammaInputMax", AFX_MEMBER(C, GammaInputMax));
    p.Add<GReal>("GammaOutputMin", AFX_MEMBER(C, GammaOutputMin));
    p.Add<GReal>("GammaOutputMax", AFX_MEMBER(C, GammaOutputMax));
    p.Add<GReal>("Exposure", AFX_MEMBER(C, Exposure));
    p.Add<GReal>("SkyExposure", AFX_MEMBER(C, SkyExposure));
    p.Add<GReal>("Luminosity", AFX_MEMBER(C, Luminosity));
    p.Add<GReal>("Contrast", AFX_MEMBER(C, Contrast));
    p.Add<GReal>("Gamma", AFX_MEMBER(C, Gamma));
    p.Add<GReal>("Desat", AFX_MEMBER(C, Desat));
    p.Add<GReal>("ExposureNoLight", AFX_MEMBER(C, ExposureNoLight));
    p.Add<GReal>("SkyExposureNoLight", AFX_MEMBER(C, SkyExposureNoLight));
    p.Add<GReal>("LuminosityNoLight", AFX_MEMBER(C, LuminosityNoLight));
    p.Add<GReal>("ContrastNoLight", AFX_MEMBER(C, ContrastNoLight));
    p.Add<GReal>("GammaNoLight", AFX_MEMBER(C, GammaNoLight));
    p.Add<GReal>("DesatNoLight", AFX_MEMBER(C, DesatNoLight));
  });
}

KIV::Metadata::Class* CZL_Bloom::LuminanceParamGroup::GetMetadata() {
  using C = LuminanceParamGroup;
  return DescribeClass<C, 10, kNotCreatable>({"RenderLib::CZL_Bloom::LuminanceParamGroup"}, [](ClassProperties& p) {
    p.Add<GBool>("LuminanceEnable", AFX_MEMBER(C, LuminanceEnable));
    p.Add<GBool>("ToneMappingEnableLDRonly", AFX_MEMBER(C, ToneMappingEnableLDRonly));
    p.Add<GReal>("ToneMappedLuminance", AFX_MEMBER(C, ToneMappedLuminance));
    p.Add<GReal>("ToneMappingCorrectionLDRonly", AFX_MEMBER(C, ToneMappingCorrectionLDRonly));
    p.Add<GReal>("SceneLuminanceWeight", AFX_MEMBER(C, SceneLuminanceWeight));
    p.Add<GReal>("SkyWeight", AFX_MEMBER(C, SkyWeight));
    p.Add<GReal>("LightDirectionThreshold", AFX_MEMBER(C, LightDirectionThreshold));
    p.Add<GReal>("Delay", AFX_MEMBER(C, Delay));
    p.Add<GReal>("Minimum", AFX_MEMBER(C, Minimum));
    p.Add<GReal>("Maximum", AFX_MEMBER(C, Maximum));
  });
}

// m_pParticleSection is not released, because SetUserSource takes no reference on it.
CZL_Bloom::~CZL_Bloom() {
  KIV::SafeRelease(m_pEffect);
  KIV::SafeRelease(m_pCamera);
  KIV::SafeRelease(m_pLight);
}

void CZL_Bloom::SetEffect(KIV::AFX_EffectBased_Bloom* effect) { AfxHold(m_pEffect, effect); }
void CZL_Bloom::SetCamera(KIV::CCamera* camera) { AfxHold(m_pCamera, camera); }
void CZL_Bloom::SetLight(KIV::CObject3d* light) { AfxHold(m_pLight, light); }
// The section must outlive its use here or be replaced by null, which HasParticleSource accepts.
void CZL_Bloom::SetUserSource(const ParticleToTextureRenderSection* section) { m_pParticleSection = section; }

// A section that has not drawn in this frame does not count, so its texture from an earlier frame
// does not switch the source on.
bool CZL_Bloom::HasParticleSource() const {
  return m_Params.Bloom.ParticleSource && m_pParticleSection != nullptr && m_pParticleSection->WasRenderedThisFrame();
}

void CZL_Bloom::SetCLUTTextureNames() {
  const CLUTParamGroup& clut = m_Params.CLUT;
  // Unchanged names return here, so repeated calls do not restart the lookup.
  if (clut.CLUTTexture == m_requestedNames[0] && clut.CLUTSecondTexture == m_requestedNames[1]) return;
  m_bCLUTChanged = true;
  // With 0 as the last seen size, ResolveColourTables waits while the texture collection is empty
  // and searches once it holds something.
  m_iTextureCountSeen = 0;
  m_loadStates[0] = 0;
  m_loadStates[1] = 0;
  m_requestedNames[0] = clut.CLUTTexture;
  m_requestedNames[1] = clut.CLUTSecondTexture;
}

// Moves m_fLightFactor towards a target given by the angle between L and the camera. r is the
// share of the old factor that survives a call: 0 jumps straight to the target and 1 stays put. No
// time step enters, so the speed of the change depends on how often this is called.
void CZL_Bloom::UpdateLightFactor(const KIV::GVector3& L) {
  const LuminanceParamGroup& lum = m_Params.Luminance;
  float r = 0.0f;
  // One call uses the reset up: r stays 0 and the target is taken over at once.
  if (m_bReset) {
    m_bReset = false;
  } else if (!lum.LuminanceEnable) {
    r = 0.0f;
  } else if (m_bLDRToneMapping) {
    // The clamp keeps r between 0 and 1, and the cube makes the change slower: a Delay of 0.5
    // gives r = 0.875 here, against 0.5 in the last branch.
    float v = 1.0f - lum.Delay;
    if (v > 1.0f) v = 1.0f;
    if (v < 0.0f) v = 0.0f;
    r = 1.0f - v * v * v;
  } else {
    r = lum.Delay;
  }
  m_fRetention = r;

  // f is the squared length of L in the x-z plane. When it is small that plane gives no clear
  // direction, so a part of L.y fades in as k: f = 0.05 gives k = 0.25 * L.y, and f = 0 gives all
  // of L.y.
  double f = static_cast<double>(L.x) * L.x + static_cast<double>(L.z) * L.z;
  double k = 0.0;
  if (f < static_cast<double>(0.1f)) {
    const double a = 1.0 - f / static_cast<double>(0.1f);
    k = a * a * L.y;
    f = k * k + f;
  }
  // Stays 1 without a camera, or when either direction is too short to divide by.
  double l = 1.0;
  if (m_pCamera != nullptr) {
    const float* world = m_pCamera->GetWorldMatrix();
    const double zx = world[8], zy = world[9], zz = world[10];
    const double side = zx * zx + zz * zz;
    if (f > static_cast<double>(0.0001f) && side > static_cast<double>(0.0001f)) {
      // Maps a cosine onto 0 to 1. For a camera axis lying in the x-z plane and an L in it too,
      // the same direction gives 0, a right angle 0.5 and the opposite direction 1.
      l = 0.5 * (1.0 - (zy * k + zx * L.x + zz * L.z) / std::sqrt(side * f));
    }
  }
  const double m = lum.LightDirectionThreshold;
  // The threshold is the lower end of the target: with 0.4, l = 0.5 gives 0.7. With r = 0.5 and an
  // old factor of 1, the new factor is then 0.85.
  const double target = m + (1.0 - m) * l;
  m_fLightFactor = static_cast<float>(target * (1.0 - r) + r * m_fLightFactor);
}

// m_bReset is overwritten, so a reset that UpdateLightFactor has not used by now lapses unless
// another one is pending.
void CZL_Bloom::Update() {
  m_bReset = m_bPendingReset;
  m_bPendingReset = false;
}

// Looks up both tables after a change of names. Nothing happens while either table counts as
// loaded, or while the collection still has the size last seen.
void CZL_Bloom::ResolveColourTables(KIV::uint32 viewport) {
  if (m_loadStates[0] != 0 || m_loadStates[1] != 0 || m_pTextures == nullptr || !m_bCLUTChanged) return;
  if (m_pTextures->GetSize() == m_iTextureCountSeen) return;
  const CLUTParamGroup& clut = m_Params.CLUT;
  // Without a second name both slots search for the first table.
  const KIV::GString& second = clut.CLUTSecondTexture.IsEmpty() ? clut.CLUTTexture : clut.CLUTSecondTexture;
  auto find = [this](const KIV::GString& name) {
    KIV::ITexture* texture = m_pTextures->Find(CObjectId(name).ToUInt64());
    return texture != nullptr ? texture : m_pTextures->Find(CObjectId("NeutralRGBTable").ToUInt64());
  };
  KIV::ITexture* tables[2] = {find(clut.CLUTTexture), find(second)};
  // A slot for which neither its own table nor the neutral one was found borrows the other slot's.
  // Both stay null only if neither search found anything.
  if (tables[0] == nullptr) tables[0] = tables[1];
  if (tables[1] == nullptr) tables[1] = tables[0];
  for (int i = 0; i < 2; ++i) {
    if (m_pEffect != nullptr) m_pEffect->SetCLUTTexture(tables[i], i, viewport);
    m_loadStates[i] = tables[i] != nullptr ? 1u : 0u;
  }
  m_iTextureCountSeen = m_pTextures->GetSize();
  m_bCLUTChanged = false;
}

void CZL_Bloom::Render(KIV::CRenderDevice* device, KIV::CCamera* camera, KIV::SViewport* viewport, KIV::uint32 index,
                       KIV::uint32 count) {
  // Done before the early returns, so the tables are resolved even while nothing is drawn.
  ResolveColourTables(index);
  const BloomParamGroup& bloom = m_Params.Bloom;
  const HaloParamGroup& halo = m_Params.Halo;
  const CLUTParamGroup& clut = m_Params.CLUT;
  const LuminanceParamGroup& lum = m_Params.Luminance;
  const bool particles = HasParticleSource();
  if (m_pLight == nullptr || m_pEffect == nullptr) return;
  if (!bloom.BloomEnable && !clut.CLUTEnable && !lum.LuminanceEnable && !bloom.UserSourceEnabled && !halo.HaloEnable &&
      !particles)
    return;
  // Bloom with halo gives 5, for example. Luminance alone gives 0 and still goes on to render.
  const KIV::uint32 mode = (bloom.BloomEnable ? 1u : 0u) | (clut.CLUTEnable ? 2u : 0u) |
                           ((bloom.UserSourceEnabled || halo.HaloEnable || particles) ? 4u : 0u);
  m_pEffect->SetViewportMode(mode, index);
  if (lum.LuminanceEnable) {
    m_pEffect->SetLuminanceParameters(m_fRetention, lum.Minimum, lum.Maximum, lum.SceneLuminanceWeight, lum.SkyWeight,
                                      index);
    // Measured before the weight is read, because the blends below depend on that weight.
    m_pEffect->ComputeAverageLuminance(device, index);
  }
  const float weight = m_pEffect->GetLuminanceWeight(index);
  auto blend = [&](bool interpolate) {
    return LitInterpolationFactor(interpolate, weight, m_fLightFactor, lum.ToneMappingEnableLDRonly, lum.Minimum,
                                  lum.Maximum);
  };
  // At 1 the lit values apply in full, at 0 the NoLight ones: with o = 0.25, a Start of 0.8 and a
  // StartNoLight of 0.4 give 0.5.
  const float o = blend(bloom.LuminanceInterpolation);
  auto lerp = [](float lit, float noLight, float factor) { return lit * factor + noLight * (1.0f - factor); };
  m_pEffect->SetBloomParameters(lerp(bloom.Start, bloom.StartNoLight, o), lerp(bloom.Desat, bloom.DesatNoLight, o),
                                lerp(bloom.GammaExp, bloom.GammaExpNoLight, o),
                                lerp(bloom.Strength, bloom.StrengthNoLight, o), bloom.BlurringTexelStep, index);
  m_pEffect->SetUserSourceMultiplier(0, bloom.UserSourceMultiplier, index);
  m_pEffect->SetUserSourceMultiplier(2, bloom.ParticleMultiplier, index);
  m_pEffect->SetHaloUserSourceParameters(halo.FirstLevelMultiplier, halo.LastLevelMultiplier, halo.MultipliersLinearity,
                                         halo.HaloSource, halo.DownsampleMultiplier, halo.NumberOfLevels, 1, index);
  // With the sky multiplier off, the sky gets the same multiplier as the rest.
  m_pEffect->SetPreMultiplier(bloom.PreMultiplier, bloom.SkyMultiplierEnable ? bloom.SkyMultiplier : bloom.PreMultiplier,
                              bloom.PreMultiplierLimit, index);
  // The ratio of sky exposure to general exposure, 1 when the sky has none of its own. A sky
  // exposure of 2 and an exposure of 4 give 0.5, and the effect receives the inverse, 2.
  float k = 1.0f;
  if (clut.CLUTEnable) {
    const float c = blend(clut.LuminanceInterpolation);
    const float luminosity = lerp(clut.Luminosity, clut.LuminosityNoLight, c);
    const float contrast = lerp(clut.Contrast, clut.ContrastNoLight, c);
    const float desat = lerp(clut.Desat, clut.DesatNoLight, c);
    const float exposure = lerp(clut.Exposure, clut.ExposureNoLight, c);
    const float gamma = lerp(clut.Gamma, clut.GammaNoLight, c);
    // An exposure of 0 leaves nothing to correct.
    if (clut.SkyExposureEnabled && exposure != 0.0f) k = lerp(clut.SkyExposure, clut.SkyExposureNoLight, c) / exposure;
    const bool hdr = device != nullptr && device->IsRenderingHDR();
    double t = 1.0;
    if (lum.ToneMappingEnableLDRonly || hdr) {
      if (hdr) {
        // HDR goes first when both conditions hold. Exposure falls as the weight rises: a
        // ToneMappedLuminance of 0.5 and a weight of 0.249 give 2. The added 0.001 prevents a
        // division by zero at weight 0.
        t = lum.ToneMappedLuminance / (weight + 0.001);
      } else {
        const double m = static_cast<double>(weight) / lum.ToneMappedLuminance;
        const double correction = lum.ToneMappingCorrectionLDRonly;
        // Here exposure rises with the weight, and the two curves meet at m = 1. With a correction
        // of 1, m = 0.25 gives 0.5 and m = 2 gives 4.
        t = m < 1.0 ? std::pow(m, 1.0 / (2.0 * correction)) : std::pow(m, 2.0 * correction);
      }
    }
    // Kept for the next UpdateLightFactor. While the colour table is off, this flag and
    // m_fLDRExposure keep their last values.
    m_bLDRToneMapping = lum.ToneMappingEnableLDRonly && !hdr;
    m_fLDRExposure = static_cast<float>(t);
    m_pEffect->SetLDRToneMapping(m_bLDRToneMapping, m_fLDRExposure, index);
    const float bounds[4] = {clut.GammaInputMin, clut.GammaInputMax, clut.GammaOutputMin, clut.GammaOutputMax};
    m_pEffect->SetCLUTGammaCorrection(gamma, bounds, index);
    m_pEffect->SetCLUTParameters(luminosity, contrast, desat, exposure, mode + 1, index);
    m_pEffect->SetCLUTFirstTextureWeight(clut.FirstTextureWeight, index);
  }
  m_fExposureRatio = k;
  m_pEffect->SetExposureCorrection(1.0f / k, index);
  m_pEffect->Render(device, camera, viewport, index, count);
}

}  // namespace RenderLib
