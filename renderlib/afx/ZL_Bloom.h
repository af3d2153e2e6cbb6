#pragma once
// RenderLib::CZL_Bloom: the bloom, halo, colour look-up and eye-adaptation controller of one viewport.
#include "genericlib/math/GColor.h"
#include "kiv/meta/BasicTypes.h"
#include "renderlib/afx/ColorCorrectionGroup.h"

namespace KIV::Metadata {
class Class;
}

namespace RenderLib {

class CZL_Bloom {
 public:
  // The "NoLight" values hold when the camera looks away from the dominant light.
  struct BloomParamGroup {
    bool BloomEnable = false;
    bool UserSourceEnabled = false;
    bool ParticleSource = false;  // unreflected
    bool LuminanceInterpolation = false;
    bool SkyMultiplierEnable = false;
    float PreMultiplierLimit = 1000.0f;  // unreflected: the third value of the pre-multiplier call
    float UserSourceMultiplier = 1.0f;
    float PreMultiplier = 1.0f;
    float SkyMultiplier = 1.0f;
    float ParticleMultiplier = 0.0f;
    float BlurringTexelStep = 1.0f;
    float Start = 0.67f;
    float GammaExp = 2.0f;
    float Desat = 0.6f;
    float Strength = 3.0f;
    float StartNoLight = 0.67f;
    float GammaExpNoLight = 2.0f;
    float DesatNoLight = 0.6f;
    float StrengthNoLight = 3.0f;

    void BlendTowards(const BloomParamGroup& other, float t);
    void CopyLayered(const BloomParamGroup& other);
    static KIV::Metadata::Class* GetMetadata();
  };

  struct HaloParamGroup {
    bool HaloEnable = false;
    float HaloSource = 2.0f;  // unreflected
    float DownsampleMultiplier = 1.3f;
    float FirstLevelMultiplier = 0.1f;
    float LastLevelMultiplier = 10.0f;
    float MultipliersLinearity = 5.0f;
    KIV::int32 NumberOfLevels = -1;

    void BlendTowards(const HaloParamGroup& other, float t);
    void CopyLayered(const HaloParamGroup& other) { *this = other; }
    static KIV::Metadata::Class* GetMetadata();
  };

  struct CLUTParamGroup {
    bool CLUTEnable = false;
    bool LuminanceInterpolation = false;
    bool SkyExposureEnabled = false;
    KIV::GColor WhiteBalance = KIV::GColor::FromPacked(0xffffffffu);
    float FirstTextureWeight = 1.0f;
    KIV::GString CLUTTexture;
    KIV::GString CLUTSecondTexture;
    float GammaInputMin = 0.0f;
    float GammaInputMax = 1.0f;
    float GammaOutputMin = 0.0f;
    float GammaOutputMax = 1.0f;
    float Exposure = 1.0f;
    float SkyExposure = 1.0f;
    float Luminosity = 0.0f;
    float Contrast = 1.1f;
    float Gamma = 1.3f;
    float Desat = 0.1f;
    float ExposureNoLight = 1.0f;
    float SkyExposureNoLight = 1.0f;
    float LuminosityNoLight = 0.0f;
    float ContrastNoLight = 1.1f;
    float GammaNoLight = 1.3f;
    float DesatNoLight = 0.1f;

    // The combining pass then mixes this layer's table (weight 1 - t) with the other's (weight t).
    void BlendTowards(const CLUTParamGroup& other, float t);
    void CopyLayered(const CLUTParamGroup& other);
    static KIV::Metadata::Class* GetMetadata();
  };

  struct LuminanceParamGroup {
    bool LuminanceEnable = false;
    bool ToneMappingEnableLDRonly = false;
    float ToneMappedLuminance = 0.4f;
    float ToneMappingCorrectionLDRonly = 1.0f;
    float SceneLuminanceWeight = 1.0f;
    float SkyWeight = 0.0f;
    float LightDirectionThreshold = 0.2f;
    float Delay = 0.5f;
    float Minimum = 0.0f;
    float Maximum = 1.0f;

    void BlendTowards(const LuminanceParamGroup& other, float t);
    void CopyLayered(const LuminanceParamGroup& other) { *this = other; }
    static KIV::Metadata::Class* GetMetadata();
  };

  // One unit in memory: the configuration, the combining pass and the controller hold it alike.
  struct BloomBlock {
    BloomParamGroup Bloom;
    HaloParamGroup Halo;
    CLUTParamGroup CLUT;
    ColorCorrectionGroup ColorCorrection;
    LuminanceParamGroup Luminance;

    void BlendTowards(const BloomBlock& other, float t);
    void CopyLayered(const BloomBlock& other);
  };
};

}  // namespace RenderLib
