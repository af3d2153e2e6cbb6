#include "renderlib/afx/ZL_Bloom.h"

#include "renderlib/afx/AfxLayering.h"
#include "renderlib/afx/AfxMetadata.h"

namespace RenderLib {

using namespace afx_layering;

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

void CZL_Bloom::CLUTParamGroup::BlendTowards(const CLUTParamGroup& o, float t) {
  Or(CLUTEnable, o.CLUTEnable);
  Or(LuminanceInterpolation, o.LuminanceInterpolation);
  Or(SkyExposureEnabled, o.SkyExposureEnabled);
  Lerp(WhiteBalance, o.WhiteBalance, t);
  FirstTextureWeight = 1.0f - t;
  CLUTSecondTexture = o.CLUTTexture;
#define CLUT_LERP(m) Lerp(m, o.m, t);
  CLUT_GRADING_VALUES(CLUT_LERP)
#undef CLUT_LERP
}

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

}  // namespace RenderLib
