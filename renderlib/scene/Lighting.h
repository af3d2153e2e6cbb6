#pragma once
// The reflected records of a scene's lighting, read from its environment settings by property name.
#include "genericlib/CObjectId.h"
#include "genericlib/math/GVector.h"

namespace KIV::Metadata {
class Class;
}

namespace RenderLib {

struct ConstantAmbient {
  KIV::GVector4 Color;
  static KIV::Metadata::Class* GetMetadata();  // "ConstantAmbient"
};

// Per-channel scales of the harmonic lights and probes, and the ambient terms up, down and sideways.
struct AmbientProbeModifiers {
  KIV::GVector3 SHLightsIntensityScaleRGB{1.0f, 1.0f, 1.0f};
  KIV::GVector3 SHLightProbesIntensityScaleRGB{1.0f, 1.0f, 1.0f};
  KIV::GVector3 Ambient6XMultPosY{1.0f, 1.0f, 1.0f};
  KIV::GVector3 Ambient6XMultNegY{1.0f, 1.0f, 1.0f};
  KIV::GVector3 Ambient6XMultSide{1.0f, 1.0f, 1.0f};
  KIV::GVector3 Ambient6XBiasPosY;
  KIV::GVector3 Ambient6XBiasNegY;
  KIV::GVector3 Ambient6XBiasSide;
  static KIV::Metadata::Class* GetMetadata();  // "AmbientProbeModifiers"
};

struct SHController {
  float Multiplier = 1.0f;
  float Bias = 0.0f;
  float DiffusePercentage = 0.0f;
  static KIV::Metadata::Class* GetMetadata();  // "SHController", made only as a member
};

struct SkyLight {
  KIV::GVector4 Color{0.0f, 0.0f, 0.0f, 1.0f};
  static KIV::Metadata::Class* GetMetadata();  // "SkyLight"
};

struct AmbientModulation {
  KIV::GVector3 RgbMultiplier{1.0f, 1.0f, 1.0f};
  float RgbBias = 0.0f;
  static KIV::Metadata::Class* GetMetadata();  // "AmbientModulation"
};

// The dominant (sun) light; negative colour and intensity mean "not given".
struct LightProperties {
  KIV::GVector4 DiffuseColor{-1.0f, -1.0f, -1.0f, -1.0f};
  float Intensity = -1.0f;
  KIV::GVector3 Direction;
  float IntensityMultiplierForDynamic = 1.0f;
  static KIV::Metadata::Class* GetMetadata();  // "LightProperties"
};

struct EnvironmentReflections {
  KIV::GVector4 EnvModifier{1.0f, 1.0f, 1.0f, 1.0f};
  static KIV::Metadata::Class* GetMetadata();  // "EnvironmentReflections"
};

struct SpecularIntensity {
  float Intensity = 1.0f;
  static KIV::Metadata::Class* GetMetadata();  // "SpecularIntensity"
};

struct AmbientLighting {
  RenderLib::ConstantAmbient ConstantAmbient;
  AmbientProbeModifiers AmbientProbeMultipliers;
  AmbientProbeModifiers ForcedAmbientProbes;
  SHController SphericalHarmonics;
  RenderLib::SkyLight SkyLight;
  KIV::GVector4 AmbientOcclusionColor{1.0f, 1.0f, 1.0f, 1.0f};
  bool ForceAmbientProbes = false;
  static KIV::Metadata::Class* GetMetadata();  // "AmbientLighting"
};

struct Lighting {
  RenderLib::AmbientLighting AmbientLighting;
  RenderLib::AmbientModulation AmbientModulation;
  LightProperties DominantLight;
  RenderLib::EnvironmentReflections EnvironmentReflections;
  RenderLib::SpecularIntensity SpecularIntensity;
  KIV::GVector4 DiffuseTextureModifier{1.0f, 0.0f, 0.0f, 0.0f};
  float CloudShadowIntensity = 1.0f;
  float NormalmapStrength = 1.0f;
  static KIV::Metadata::Class* GetMetadata();  // "Lighting"
};

// A lighting variant that render sections pick by category.
struct CustomLighting : Lighting {
  CObjectId Category;
  static KIV::Metadata::Class* GetMetadata();  // "CustomLighting", parent "Lighting"
};

struct LightingFromTexture {
  // How the lights read from a light texture are overridden.
  struct SourceLightsParams {
    KIV::GVector3 OverrideIntensityHDR{500.0f, 500.0f, 500.0f};
    KIV::GVector4 OverrideAttenParams{1.0f, 0.0f, 0.15f, 0.0f};
    KIV::GVector2 OverrideConeParams{0.4f, 0.85f};
    KIV::GVector3 IntensityMultiplier{1.0f, 1.0f, 1.0f};
    bool OverrideIntensityHDREnabled = true;
    bool OverrideAttenParamsEnabled = true;
    bool OverrideConeParamsEnabled = true;
    KIV::int32 MaxNumLights = 16;
    float DistanceThreshold = 400.0f;
    static KIV::Metadata::Class* GetMetadata();  // "SourceLightsParams"
  };

  SourceLightsParams SourceLights;
  KIV::GVector4 AmbientLight{0.05f, 0.05f, 0.05f, 1.0f};
  static KIV::Metadata::Class* GetMetadata();  // "LightingFromTexture"
};

}  // namespace RenderLib
