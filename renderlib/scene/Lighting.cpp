/*
 * Describes the records of a scene's lighting to the reflection system, so that settings can fill
 * their members by property name. Each GetMetadata hands DescribeClass a class name and a callback
 * that pairs property names with the types and places of the members. Small records, such as a
 * single colour, are nested as properties of larger ones, up to SceneLighting, which holds the
 * default lighting, the variants and the texture lighting. The array at the end calls the getters
 * during static initialization, so the classes are described without a call from the scene code.
 */
#include "renderlib/scene/Lighting.h"

#include "renderlib/afx/AfxMetadata.h"
#include "renderlib/scene/SceneLighting.h"

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace RenderLib {

// The pattern of the getters below: the number given to DescribeClass equals the count of
// properties its callback adds, here one. Adding or removing a member therefore changes both the
// callback and the number.
KIV::Metadata::Class* ConstantAmbient::GetMetadata() {
  using C = ConstantAmbient;
  return DescribeClass<C, 1>({"ConstantAmbient"}, [](ClassProperties& p) { p.Add<GVector4>("Color", AFX_MEMBER(C, Color)); });
}

KIV::Metadata::Class* AmbientProbeModifiers::GetMetadata() {
  using C = AmbientProbeModifiers;
  // Two scales, then three multipliers and three biases for up, down and sideways. AmbientLighting
  // holds this record twice, as AmbientProbeMultipliers and as ForcedAmbientProbes, so a property
  // added here appears under both.
  return DescribeClass<C, 8>({"AmbientProbeModifiers"}, [](ClassProperties& p) {
    p.Add<GVector3>("SHLightsIntensityScaleRGB", AFX_MEMBER(C, SHLightsIntensityScaleRGB));
    p.Add<GVector3>("SHLightProbesIntensityScaleRGB", AFX_MEMBER(C, SHLightProbesIntensityScaleRGB));
    p.Add<GVector3>("Ambient6XMultPosY", AFX_MEMBER(C, Ambient6XMultPosY));
    p.Add<GVector3>("Ambient6XMultNegY", AFX_MEMBER(C, Ambient6XMultNegY));
    p.Add<GVector3>("Ambient6XMultSide", AFX_MEMBER(C, Ambient6XMultSide));
    p.Add<GVector3>("Ambient6XBiasPosY", AFX_MEMBER(C, Ambient6XBiasPosY));
    p.Add<GVector3>("Ambient6XBiasNegY", AFX_MEMBER(C, Ambient6XBiasNegY));
    p.Add<GVector3>("Ambient6XBiasSide", AFX_MEMBER(C, Ambient6XBiasSide));
  });
}

KIV::Metadata::Class* SHController::GetMetadata() {
  using C = SHController;
  // No other class here carries kNotCreatable. The record comes into being with the
  // AmbientLighting that holds it by value.
  return DescribeClass<C, 3, kNotCreatable>({"SHController"}, [](ClassProperties& p) {
    p.Add<GReal>("Multiplier", AFX_MEMBER(C, Multiplier));
    p.Add<GReal>("Bias", AFX_MEMBER(C, Bias));
    p.Add<GReal>("DiffusePercentage", AFX_MEMBER(C, DiffusePercentage));
  });
}

KIV::Metadata::Class* SkyLight::GetMetadata() {
  using C = SkyLight;
  return DescribeClass<C, 1>({"SkyLight"}, [](ClassProperties& p) { p.Add<GVector4>("Color", AFX_MEMBER(C, Color)); });
}

KIV::Metadata::Class* AmbientModulation::GetMetadata() {
  using C = AmbientModulation;
  return DescribeClass<C, 2>({"AmbientModulation"}, [](ClassProperties& p) {
    p.Add<GVector3>("RgbMultiplier", AFX_MEMBER(C, RgbMultiplier));
    p.Add<GReal>("RgbBias", AFX_MEMBER(C, RgbBias));
  });
}

KIV::Metadata::Class* LightProperties::GetMetadata() {
  using C = LightProperties;
  return DescribeClass<C, 4>({"LightProperties"}, [](ClassProperties& p) {
    // Colour and intensity start at -1, so a given black or a given 0 remains distinct from a
    // value that was left out.
    p.Add<GVector4>("DiffuseColor", AFX_MEMBER(C, DiffuseColor));
    p.Add<GReal>("Intensity", AFX_MEMBER(C, Intensity));
    p.Add<GVector3>("Direction", AFX_MEMBER(C, Direction));
    p.Add<GReal>("IntensityMultiplierForDynamic", AFX_MEMBER(C, IntensityMultiplierForDynamic));
  });
}

KIV::Metadata::Class* EnvironmentReflections::GetMetadata() {
  using C = EnvironmentReflections;
  return DescribeClass<C, 1>({"EnvironmentReflections"},
                             [](ClassProperties& p) { p.Add<GVector4>("EnvModifier", AFX_MEMBER(C, EnvModifier)); });
}

KIV::Metadata::Class* SpecularIntensity::GetMetadata() {
  using C = SpecularIntensity;
  // The property name differs from the member, which is just Intensity. Settings know the string,
  // so the member can be renamed freely but the string can't.
  return DescribeClass<C, 1>({"SpecularIntensity"},
                             [](ClassProperties& p) { p.Add<GReal>("SpecularIntensity", AFX_MEMBER(C, Intensity)); });
}

KIV::Metadata::Class* AmbientLighting::GetMetadata() {
  using C = AmbientLighting;
  return DescribeClass<C, 7>({"AmbientLighting"}, [](ClassProperties& p) {
    // The RenderLib:: prefix is needed where a member has the same name as its type: inside this
    // class the plain name finds the member, which is no template type argument.
    // AmbientProbeModifiers and SHController do without it because their members are named
    // differently.
    p.Add<RenderLib::ConstantAmbient>("ConstantAmbient", AFX_MEMBER(C, ConstantAmbient));
    p.Add<AmbientProbeModifiers>("AmbientProbeMultipliers", AFX_MEMBER(C, AmbientProbeMultipliers));
    p.Add<AmbientProbeModifiers>("ForcedAmbientProbes", AFX_MEMBER(C, ForcedAmbientProbes));
    p.Add<SHController>("SphericalHarmonics", AFX_MEMBER(C, SphericalHarmonics));
    p.Add<RenderLib::SkyLight>("SkyLight", AFX_MEMBER(C, SkyLight));
    p.Add<GVector4>("AmbientOcclusionColor", AFX_MEMBER(C, AmbientOcclusionColor));
    p.Add<GBool>("ForceAmbientProbes", AFX_MEMBER(C, ForceAmbientProbes));
  });
}

KIV::Metadata::Class* Lighting::GetMetadata() {
  using C = Lighting;
  return DescribeClass<C, 8>({"Lighting"}, [](ClassProperties& p) {
    p.Add<RenderLib::AmbientLighting>("AmbientLighting", AFX_MEMBER(C, AmbientLighting));
    p.Add<RenderLib::AmbientModulation>("AmbientModulation", AFX_MEMBER(C, AmbientModulation));
    p.Add<LightProperties>("DominantLight", AFX_MEMBER(C, DominantLight));
    p.Add<RenderLib::EnvironmentReflections>("EnvironmentReflections", AFX_MEMBER(C, EnvironmentReflections));
    p.Add<RenderLib::SpecularIntensity>("SpecularIntensity", AFX_MEMBER(C, SpecularIntensity));
    p.Add<GVector4>("DiffuseTextureModifier", AFX_MEMBER(C, DiffuseTextureModifier));
    // CReflectionScene::DrawCloudShadows reads this from the default lighting: 0 draws no cloud
    // shadows, and 0.5 gives them an alpha of 127.
    p.Add<GReal>("CloudShadowIntensity", AFX_MEMBER(C, CloudShadowIntensity));
    p.Add<GReal>("NormalmapStrength", AFX_MEMBER(C, NormalmapStrength));
  });
}

KIV::Metadata::Class* CustomLighting::GetMetadata() {
  using C = CustomLighting;
  // Only the added member is listed, hence the 1; the eight of Lighting come through the parent
  // class. Asking for the parent here also makes its description exist first, whatever the order
  // of the array below. With data in both base and derived struct the type isn't standard layout,
  // the case the silenced offsetof warning is about.
  return DescribeClass<C, 1>({"CustomLighting", Lighting::GetMetadata()},
                             [](ClassProperties& p) { p.Add<CObjectId>("Category", AFX_MEMBER(C, Category)); });
}

KIV::Metadata::Class* LightingFromTexture::SourceLightsParams::GetMetadata() {
  using C = SourceLightsParams;
  return DescribeClass<C, 9>({"SourceLightsParams"}, [](ClassProperties& p) {
    // The HDR intensity, attenuation and cone overrides each have an Enabled switch, true by
    // default. IntensityMultiplier, MaxNumLights and DistanceThreshold have none.
    p.Add<GVector3>("OverrideIntensityHDR", AFX_MEMBER(C, OverrideIntensityHDR));
    p.Add<GVector4>("OverrideAttenParams", AFX_MEMBER(C, OverrideAttenParams));
    p.Add<GVector2>("OverrideConeParams", AFX_MEMBER(C, OverrideConeParams));
    p.Add<GVector3>("IntensityMultiplier", AFX_MEMBER(C, IntensityMultiplier));
    p.Add<GBool>("OverrideIntensityHDREnabled", AFX_MEMBER(C, OverrideIntensityHDREnabled));
    p.Add<GBool>("OverrideAttenParamsEnabled", AFX_MEMBER(C, OverrideAttenParamsEnabled));
    p.Add<GBool>("OverrideConeParamsEnabled", AFX_MEMBER(C, OverrideConeParamsEnabled));
    p.Add<GInt>("MaxNumLights", AFX_MEMBER(C, MaxNumLights));
    p.Add<GReal>("DistanceThreshold", AFX_MEMBER(C, DistanceThreshold));
  });
}

KIV::Metadata::Class* LightingFromTexture::GetMetadata() {
  using C = LightingFromTexture;
  return DescribeClass<C, 2>({"LightingFromTexture"}, [](ClassProperties& p) {
    // The property carries the type's name while the member is SourceLights.
    p.Add<SourceLightsParams>("SourceLightsParams", AFX_MEMBER(C, SourceLights));
    p.Add<GVector4>("AmbientLight", AFX_MEMBER(C, AmbientLight));
  });
}

KIV::Metadata::Class* SceneLighting::GetMetadata() {
  using C = SceneLighting;
  return DescribeClass<C, 3>({"SceneLighting"}, [](ClassProperties& p) {
    p.Add<Lighting>("DefaultLighting", AFX_MEMBER(C, DefaultLighting));
    // An array property: each element is a whole Lighting plus its Category. The settings' name is
    // singular, the member's plural.
    p.AddArray<CustomLighting>("CustomLighting", AFX_MEMBER(C, CustomLightings));
    p.Add<RenderLib::LightingFromTexture>("LightingFromTexture", AFX_MEMBER(C, LightingFromTexture));
  });
}

// The lighting records' classes exist before the first scene settings are read.
static const KIV::Metadata::Class* const g_forcedLightingClasses[] = {
    ConstantAmbient::GetMetadata(),
    AmbientProbeModifiers::GetMetadata(),
    SHController::GetMetadata(),
    SkyLight::GetMetadata(),
    AmbientLighting::GetMetadata(),
    AmbientModulation::GetMetadata(),
    LightProperties::GetMetadata(),
    EnvironmentReflections::GetMetadata(),
    SpecularIntensity::GetMetadata(),
    Lighting::GetMetadata(),
    CustomLighting::GetMetadata(),
    LightingFromTexture::SourceLightsParams::GetMetadata(),
    LightingFromTexture::GetMetadata(),
    SceneLighting::GetMetadata(),
};

}  // namespace RenderLib
