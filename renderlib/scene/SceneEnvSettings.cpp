/*
 * Registers metadata classes that give the environment's setting groups named properties with
 * offsets and sizes, and holds the steps that work on the filled values. Small groups are
 * described first, larger ones embed them, and SceneEnvSettings ties them together; the globals at
 * the end run these descriptions during static initialisation. Normalize then replaces values that
 * stand for "not set", and LoadWorldSettings supplies the container of world settings.
 * AttachWorld, AddObjects, RemoveObjects and ApplyWorldSettings hand their call to each setting in
 * that container and then to Terrain, so the container has to be loaded first: a missing one is
 * skipped.
 */
#include "renderlib/scene/SceneEnvSettings.h"

#include <cstddef>

#include "genericlib/meta/DescribeClass.h"
#include "genericlib/xml/XmlMetadataReader.h"
#include "renderlib/RenderLibLog.h"

#pragma GCC diagnostic ignored "-Winvalid-offsetof"

#define ENV_MEMBER(T, m) offsetof(T, m), sizeof(T::m)

namespace RenderLib {

// ---- performance

void SFramerateRecovery::LimitThresholds() {
  // Takes the value by reference, so the member itself is changed: -5 becomes 0, anything above
  // kMaxThreshold becomes kMaxThreshold, and values in between stay.
  const auto limit = [](KIV::int32& value) {
    if (value < 0) value = 0;
    if (value > kMaxThreshold) value = kMaxThreshold;
  };
  // The two thresholds are limited separately and never compared. Limiting keeps their order,
  // though: a minimum that was not above the maximum before is not above it afterwards, at worst
  // equal, as when both exceed kMaxThreshold.
  limit(PVSMinThreshold);
  limit(PVSMaxThreshold);
}

KIV::Metadata::Class* CubeEnvMappingPerformanceData::GetMetadata() {
  using C = CubeEnvMappingPerformanceData;
  // The number in the template arguments equals the count of Add calls in the lambda, here 2, and
  // this holds for the descriptions below too. Adding or removing a property means changing both.
  return DescribeClass<C, 2, kNotCreatable>({"CubeEnvMappingPerformanceData"}, [](ClassProperties& p) {
    // The string is the name the metadata knows the property by and is independent of the C++
    // identifier. Renaming the member leaves it alone; changing the string changes the name that
    // data has to use.
    p.Add<GInt>("FacesPerFrame", ENV_MEMBER(C, FacesPerFrame));
    p.Add<GReal>("FarPlaneDistance", ENV_MEMBER(C, FarPlaneDistance));
  });
}

KIV::Metadata::Class* SFramerateRecovery::GetMetadata() {
  using C = SFramerateRecovery;
  // Leaves out kNotCreatable, unlike CubeEnvMappingPerformanceData above, and so takes the
  // template's default for that argument.
  return DescribeClass<C, 6>({"SFramerateRecovery"}, [](ClassProperties& p) {
    p.Add<GBool>("Enabled", ENV_MEMBER(C, Enabled));
    p.Add<GBool>("EnvLowRateEnabled", ENV_MEMBER(C, EnvLowRateEnabled));
    p.Add<GBool>("LODSwitchEnabled", ENV_MEMBER(C, LODSwitchEnabled));
    p.Add<GReal>("LODReductionFactor", ENV_MEMBER(C, LODReductionFactor));
    p.Add<GInt>("PVSMinThreshold", ENV_MEMBER(C, PVSMinThreshold));
    p.Add<GInt>("PVSMaxThreshold", ENV_MEMBER(C, PVSMaxThreshold));
  });
}

KIV::Metadata::Class* GrassPerformanceSettings::GetMetadata() {
  using C = GrassPerformanceSettings;
  return DescribeClass<C, 2, kNotCreatable>({"GrassPerformanceSettings"}, [](ClassProperties& p) {
    p.Add<GBool>("bEnableOptimization", ENV_MEMBER(C, bEnableOptimization));
    p.Add<GReal>("fShadowRadius", ENV_MEMBER(C, fShadowRadius));
  });
}

KIV::Metadata::Class* LODPerformanceSettings::GetMetadata() {
  using C = LODPerformanceSettings;
  return DescribeClass<C, 1, kNotCreatable>({"LODPerformanceSettings"}, [](ClassProperties& p) {
    p.Add<GReal>("SwitchDistanceFactor", ENV_MEMBER(C, SwitchDistanceFactor));
  });
}

KIV::Metadata::Class* SWaterSimulation::GetMetadata() {
  using C = SWaterSimulation;
  // This class is registered under its namespace-qualified name, while SFramerateRecovery and the
  // other performance groups use the bare one. The two styles are not interchangeable, because the
  // string is the class's identity in the metadata.
  return DescribeClass<C, 3>({"RenderLib::SWaterSimulation"}, [](ClassProperties& p) {
    p.Add<GBool>("EnableSimulation", ENV_MEMBER(C, EnableSimulation));
    p.Add<GReal>("MaxWaveDepth", ENV_MEMBER(C, MaxWaveDepth));
    p.Add<GReal>("MaxWaveHeight", ENV_MEMBER(C, MaxWaveHeight));
  });
}

KIV::Metadata::Class* Env_PerformanceData::GetMetadata() {
  using C = Env_PerformanceData;
  return DescribeClass<C, 5, kNotCreatable>({"Env_PerformanceData"}, [](ClassProperties& p) {
    // The five groups are embedded by value: each property's type is itself a described class, and
    // its offset is that of the whole sub-object inside Env_PerformanceData.
    p.Add<CubeEnvMappingPerformanceData>("EnvironmentPerformanceData", ENV_MEMBER(C, EnvironmentPerformanceData));
    p.Add<SFramerateRecovery>("FrameRateRecovery", ENV_MEMBER(C, FrameRateRecovery));
    p.Add<GrassPerformanceSettings>("GrassPerformaceSettings", ENV_MEMBER(C, GrassPerformaceSettings));
    // The type needs its namespace here. Env_PerformanceData has a data member of the same name,
    // and inside this member function the bare name would find that member instead of the type, so
    // the template argument would not compile.
    p.Add<RenderLib::LODPerformanceSettings>("LODPerformanceSettings", ENV_MEMBER(C, LODPerformanceSettings));
    p.Add<SWaterSimulation>("WaterSimulation", ENV_MEMBER(C, WaterSimulation));
  });
}

// ---- dirt

KIV::Metadata::Class* DirtTransferFunction::GetMetadata() {
  using C = DirtTransferFunction;
  // One description serves three members of DirtParameters: Mud, Dust and Scratch. A property
  // added here therefore appears in all three.
  return DescribeClass<C, 7, kNotCreatable>({"DirtTransferFunction"}, [](ClassProperties& p) {
    p.Add<GReal>("DiffuseLevel", ENV_MEMBER(C, DiffuseLevel));
    p.Add<GReal>("EnvLevel", ENV_MEMBER(C, EnvLevel));
    p.Add<GReal>("SpecularLevel", ENV_MEMBER(C, SpecularLevel));
    p.Add<GReal>("GlossinessLevel", ENV_MEMBER(C, GlossinessLevel));
    p.Add<GReal>("Alpha", ENV_MEMBER(C, Alpha));
    p.Add<GReal>("Hardness", ENV_MEMBER(C, Hardness));
    p.Add<GColor>("Color", ENV_MEMBER(C, Color));
  });
}

KIV::Metadata::Class* MorphParam::GetMetadata() {
  using C = MorphParam;
  return DescribeClass<C, 2, kNotCreatable>({"MorphParam"}, [](ClassProperties& p) {
    p.Add<GReal>("Alpha", ENV_MEMBER(C, Alpha));
    p.Add<GReal>("Hardness", ENV_MEMBER(C, Hardness));
  });
}

KIV::Metadata::Class* DirtParameters::GetMetadata() {
  using C = DirtParameters;
  return DescribeClass<C, 4, kNotCreatable>({"DirtParameters"}, [](ClassProperties& p) {
    p.Add<DirtTransferFunction>("Mud", ENV_MEMBER(C, Mud));
    p.Add<DirtTransferFunction>("Dust", ENV_MEMBER(C, Dust));
    // Morph is the odd one out among the four: it has just Alpha and Hardness, without the levels
    // and the colour of a DirtTransferFunction.
    p.Add<MorphParam>("Morph", ENV_MEMBER(C, Morph));
    p.Add<DirtTransferFunction>("Scratch", ENV_MEMBER(C, Scratch));
  });
}

KIV::Metadata::Class* CrewDirtParam::GetMetadata() {
  using C = CrewDirtParam;
  return DescribeClass<C, 2, kNotCreatable>({"CrewDirtParam"}, [](ClassProperties& p) {
    p.Add<GColor>("Dirt", ENV_MEMBER(C, Dirt));
    p.Add<GColor>("Scratch", ENV_MEMBER(C, Scratch));
  });
}

// ---- the environment's groups

using Env = SceneEnvSettings;

// The nested groups are defined through the Env alias. Once the qualified name is read, lookup
// happens inside SCamera and its enclosing class, which is why the bare SCamera works in the body.
KIV::Metadata::Class* Env::SCamera::GetMetadata() {
  using C = SCamera;
  return DescribeClass<C, 3>({"RenderLib::SceneEnvSettings::SCamera"}, [](ClassProperties& p) {
    p.Add<GReal>("fNearPlane", ENV_MEMBER(C, fNearPlane));
    p.Add<GReal>("fFarPlane", ENV_MEMBER(C, fFarPlane));
    p.Add<GReal>("fVerticalFOVDeg", ENV_MEMBER(C, fVerticalFOVDeg));
  });
}

KIV::Metadata::Class* Env::SSky::GetMetadata() {
  using C = SSky;
  return DescribeClass<C, 11>({"RenderLib::SceneEnvSettings::SSky"}, [](ClassProperties& p) {
    p.Add<GColor>("BackgroundColorViewport", ENV_MEMBER(C, BackgroundColorViewport));
    p.Add<GReal>("VerticalOffsetDelta", ENV_MEMBER(C, VerticalOffsetDelta));
    p.Add<GReal>("RotationDelta", ENV_MEMBER(C, RotationDelta));
    p.Add<GReal>("fDiffuseMultiplierRed", ENV_MEMBER(C, fDiffuseMultiplierRed));
    p.Add<GReal>("fDiffuseMultiplierGreen", ENV_MEMBER(C, fDiffuseMultiplierGreen));
    p.Add<GReal>("fDiffuseMultiplierBlue", ENV_MEMBER(C, fDiffuseMultiplierBlue));
    // A negative value in one of the three NoLight multipliers means "use the matching
    // fDiffuseMultiplier": Normalize copies that channel over. Zero is a real value and is kept.
    p.Add<GReal>("RedMultNoLight", ENV_MEMBER(C, RedMultNoLight));
    p.Add<GReal>("GreenMultNoLight", ENV_MEMBER(C, GreenMultNoLight));
    p.Add<GReal>("BlueMultNoLight", ENV_MEMBER(C, BlueMultNoLight));
    p.Add<GBool>("LuminanceInterpolation", ENV_MEMBER(C, LuminanceInterpolation));
    p.Add<GReal>("EnvMappingDiffuseMultiplier", ENV_MEMBER(C, EnvMappingDiffuseMultiplier));
  });
}

KIV::Metadata::Class* Env::SDynamicSky::GetMetadata() {
  using C = SDynamicSky;
  return DescribeClass<C, 25>({"RenderLib::SceneEnvSettings::SDynamicSky"}, [](ClassProperties& p) {
    p.Add<GReal>("SkyLuminanceContribution", ENV_MEMBER(C, SkyLuminanceContribution));
    p.Add<GReal>("SunLuminanceContribution", ENV_MEMBER(C, SunLuminanceContribution));
    p.Add<GReal>("CloudsLuminanceContribution", ENV_MEMBER(C, CloudsLuminanceContribution));
    p.Add<GReal>("SunSize", ENV_MEMBER(C, SunSize));
    p.Add<GReal>("CoronaSize", ENV_MEMBER(C, CoronaSize));
    p.Add<GReal>("CoronaFalloff", ENV_MEMBER(C, CoronaFalloff));
    // The sun and corona colours are registered as four-component vectors, while
    // SkyAmbientColorHigh and TerrainAmbientColor further down are GColor. The property type has
    // to follow the member's type, not the word "Color" in its name.
    p.Add<GVector4>("SunColor", ENV_MEMBER(C, SunColor));
    p.Add<GVector4>("CoronaColor", ENV_MEMBER(C, CoronaColor));
    p.Add<GReal>("SkySunMultiplier", ENV_MEMBER(C, SkySunMultiplier));
    p.Add<GReal>("SkyEnvMultiplier", ENV_MEMBER(C, SkyEnvMultiplier));
    p.Add<GReal>("CloudLevelMultiplier", ENV_MEMBER(C, CloudLevelMultiplier));
    p.Add<GReal>("WindSpeedMultiplier", ENV_MEMBER(C, WindSpeedMultiplier));
    p.Add<GReal>("Scattering", ENV_MEMBER(C, Scattering));
    p.Add<GReal>("BackScattering", ENV_MEMBER(C, BackScattering));
    p.Add<GReal>("BackScatteringFalloff", ENV_MEMBER(C, BackScatteringFalloff));
    p.Add<GColor>("SkyAmbientColorHigh", ENV_MEMBER(C, SkyAmbientColorHigh));
    p.Add<GColor>("TerrainAmbientColor", ENV_MEMBER(C, TerrainAmbientColor));
    p.Add<GReal>("CloudSunMaxMultiplier", ENV_MEMBER(C, CloudSunMaxMultiplier));
    p.Add<GReal>("CloudSunMinMultiplier", ENV_MEMBER(C, CloudSunMinMultiplier));
    // From here on the m_ prefix is part of the property name, so data has to spell it too.
    p.Add<GInt>("m_LongitudeSubdivision", ENV_MEMBER(C, m_LongitudeSubdivision));
    p.Add<GInt>("m_LatitudeSubdivision", ENV_MEMBER(C, m_LatitudeSubdivision));
    p.Add<GReal>("m_DomeRadius", ENV_MEMBER(C, m_DomeRadius));
    p.Add<GReal>("m_DomeHeight", ENV_MEMBER(C, m_DomeHeight));
    p.Add<GReal>("m_UVScale", ENV_MEMBER(C, m_UVScale));
    p.Add<GReal>("m_UVShift", ENV_MEMBER(C, m_UVShift));
  });
}

KIV::Metadata::Class* Env::SOutline::GetMetadata() {
  using C = SOutline;
  return DescribeClass<C, 5>({"RenderLib::SceneEnvSettings::SOutline"}, [](ClassProperties& p) {
    p.Add<GBool>("Use5x5Kernel", ENV_MEMBER(C, Use5x5Kernel));
    p.Add<GBool>("Blur", ENV_MEMBER(C, Blur));
    p.Add<GReal>("Thickness", ENV_MEMBER(C, Thickness));
    p.Add<GColor>("InsideColor", ENV_MEMBER(C, InsideColor));
    p.Add<GColor>("OutlineColor", ENV_MEMBER(C, OutlineColor));
  });
}

KIV::Metadata::Class* Env::SDynamicReflection::GetMetadata() {
  using C = SDynamicReflection;
  return DescribeClass<C, 15>({"RenderLib::SceneEnvSettings::SDynamicReflection"}, [](ClassProperties& p) {
    // The SceneEnvSettings constructor presets this to 0.6, so that is the value in place until
    // something else writes the member.
    p.Add<GReal>("fPerturbationReduction", ENV_MEMBER(C, fPerturbationReduction));
    p.Add<GReal>("fReflectionAmount", ENV_MEMBER(C, fReflectionAmount));
    p.Add<GReal>("fFresnelReflRelevance", ENV_MEMBER(C, fFresnelReflRelevance));
    // Doubles as the sign that the group was filled in: at 0.001 or less, Normalize calls
    // SetDefaults on the whole group.
    p.Add<GReal>("fReflectionCameraFarPlane", ENV_MEMBER(C, fReflectionCameraFarPlane));
    p.Add<GReal>("ReflectionFadingStart", ENV_MEMBER(C, ReflectionFadingStart));
    // Blur comes as four pairs of a switch and an amount, one pair per platform. All four are
    // described whatever platform the code is built for, so the same data fits each of them.
    p.Add<GBool>("BlurEnablePlatform1", ENV_MEMBER(C, BlurEnablePlatform1));
    p.Add<GReal>("BlurAmountPlatform1", ENV_MEMBER(C, BlurAmountPlatform1));
    p.Add<GBool>("BlurEnablePlatform2", ENV_MEMBER(C, BlurEnablePlatform2));
    p.Add<GReal>("BlurAmountPlatform2", ENV_MEMBER(C, BlurAmountPlatform2));
    p.Add<GBool>("BlurEnablePlatform3", ENV_MEMBER(C, BlurEnablePlatform3));
    p.Add<GReal>("BlurAmountPlatform3", ENV_MEMBER(C, BlurAmountPlatform3));
    p.Add<GBool>("BlurEnablePlatform4", ENV_MEMBER(C, BlurEnablePlatform4));
    p.Add<GReal>("BlurAmountPlatform4", ENV_MEMBER(C, BlurAmountPlatform4));
    // An array is a single property: the type names the element count and the macro's sizeof
    // covers the whole array, not one element. Changing the member's length means changing the
    // number in brackets as well.
    p.Add<GReal[2]>("Perturbation_Min_Max_Range_0_1", ENV_MEMBER(C, Perturbation_Min_Max_Range_0_1));
    p.Add<GReal>("Perturbation_Water_Range_0_1", ENV_MEMBER(C, Perturbation_Water_Range_0_1));
  });
}

KIV::Metadata::Class* Env::SPerVertexFogSettings::GetMetadata() {
  using C = SPerVertexFogSettings;
  return DescribeClass<C, 6>({"RenderLib::SceneEnvSettings::SPerVertexFogSettings"}, [](ClassProperties& p) {
    p.Add<GBool>("Enable", ENV_MEMBER(C, Enable));
    p.Add<GColor>("FogColor", ENV_MEMBER(C, FogColor));
    p.Add<GReal>("StartRange", ENV_MEMBER(C, StartRange));
    p.Add<GReal>("EndRange", ENV_MEMBER(C, EndRange));
    p.Add<GReal>("Density", ENV_MEMBER(C, Density));
    p.Add<GInt>("PercentAtEndRange", ENV_MEMBER(C, PercentAtEndRange));
  });
}

KIV::Metadata::Class* Env::SWindSettings::GetMetadata() {
  using C = SWindSettings;
  return DescribeClass<C, 2>({"RenderLib::SceneEnvSettings::SWindSettings"}, [](ClassProperties& p) {
    p.Add<GReal>("GrassSpeed", ENV_MEMBER(C, GrassSpeed));
    p.Add<GReal>("GrassFlex", ENV_MEMBER(C, GrassFlex));
  });
}

KIV::Metadata::Class* Env::SShadowParams::GetMetadata() {
  using C = SShadowParams;
  // The count is 42 although the calls fill 43 lines, because the Add for
  // m_cockpitShadowViewCameraTranslationOnZAxis is wrapped over two.
  return DescribeClass<C, 42>({"RenderLib::SceneEnvSettings::SShadowParams"}, [](ClassProperties& p) {
    p.Add<GReal>("m_fConstDepthBias", ENV_MEMBER(C, m_fConstDepthBias));
    p.Add<GReal>("m_fScaleDepthBias", ENV_MEMBER(C, m_fScaleDepthBias));
    // Registered as a signed GInt in spite of the ui in its name.
    p.Add<GInt>("m_uiAlphaThreshold", ENV_MEMBER(C, m_uiAlphaThreshold));
    p.Add<GReal>("m_fPushValue", ENV_MEMBER(C, m_fPushValue));
    p.Add<GReal[2]>("m_dynamicShadowFadingParams", ENV_MEMBER(C, m_dynamicShadowFadingParams));
    p.Add<GReal>("m_fViewCameraTranslationOnZAxis", ENV_MEMBER(C, m_fViewCameraTranslationOnZAxis));
    p.Add<GBool>("Focus_Plane_enabled", ENV_MEMBER(C, Focus_Plane_enabled));
    p.Add<GReal>("Focus_Plane_start_using_at_FOV_Deg", ENV_MEMBER(C, Focus_Plane_start_using_at_FOV_Deg));
    p.Add<GReal>("Focus_Plane_use_full_effect_at_FOV_Deg", ENV_MEMBER(C, Focus_Plane_use_full_effect_at_FOV_Deg));
    p.Add<GVector2>("Focus_Plane_top_view_displacements", ENV_MEMBER(C, Focus_Plane_top_view_displacements));
    p.Add<GVector2>("Focus_Plane_side_view_displacements", ENV_MEMBER(C, Focus_Plane_side_view_displacements));
    p.Add<GReal>("m_fOOBBTop", ENV_MEMBER(C, m_fOOBBTop));
    p.Add<GReal>("m_fOOBBBottom", ENV_MEMBER(C, m_fOOBBBottom));
    p.Add<GReal>("m_fOOBBSide", ENV_MEMBER(C, m_fOOBBSide));
    p.Add<GVector2>("m_bakedDist", ENV_MEMBER(C, m_bakedDist));
    p.Add<GReal>("m_cockpitShadowNearDist", ENV_MEMBER(C, m_cockpitShadowNearDist));
    p.Add<GReal>("m_cockpitShadowFarDist", ENV_MEMBER(C, m_cockpitShadowFarDist));
    p.Add<GReal>("m_cockpitShadowViewCameraTranslationOnZAxis",
                 ENV_MEMBER(C, m_cockpitShadowViewCameraTranslationOnZAxis));
    p.Add<GReal>("m_fNearPlaneDist", ENV_MEMBER(C, m_fNearPlaneDist));
    p.Add<GReal>("m_fFarPlaneDist", ENV_MEMBER(C, m_fFarPlaneDist));
    p.Add<GReal>("m_fAdjustedNearPlaneDist", ENV_MEMBER(C, m_fAdjustedNearPlaneDist));
    p.Add<GReal>("m_fAdjustedFarPlaneDist", ENV_MEMBER(C, m_fAdjustedFarPlaneDist));
    p.Add<GReal>("m_fAdjustFactor", ENV_MEMBER(C, m_fAdjustFactor));
    p.Add<GBool>("UseFOVDependentResolutionAdjustFactor", ENV_MEMBER(C, UseFOVDependentResolutionAdjustFactor));
    p.Add<GReal[8]>("FOVDependentResolutionAdjustFactors", ENV_MEMBER(C, FOVDependentResolutionAdjustFactors));
    p.Add<GReal[4]>("NormalizedViewport", ENV_MEMBER(C, NormalizedViewport));
    // The per-cascade arrays below have four entries each, so they hold values for split indices 0
    // to 3 only. Supporting more splits means enlarging the members and these array types
    // together.
    p.Add<GInt>("m_cascadeNumSplits", ENV_MEMBER(C, m_cascadeNumSplits));
    p.Add<GReal[4]>("CascadeViewFarDistances", ENV_MEMBER(C, CascadeViewFarDistances));
    // One flat array of 16, four times the length of NormalizedViewport, in line with the four
    // entries of the other cascade arrays.
    p.Add<GReal[16]>("CascadeViewports", ENV_MEMBER(C, CascadeViewports));
    p.Add<GInt[4]>("CascadeNumOfScaleQuantizationSteps", ENV_MEMBER(C, CascadeNumOfScaleQuantizationSteps));
    p.Add<GReal[4]>("CascadeSplitBoundariesQuantizationStep", ENV_MEMBER(C, CascadeSplitBoundariesQuantizationStep));
    p.Add<GReal[4]>("CascadeDepthBiases", ENV_MEMBER(C, CascadeDepthBiases));
    p.Add<GReal[4]>("CascadeScaleDepthBiases", ENV_MEMBER(C, CascadeScaleDepthBiases));
    p.Add<GReal[4]>("CascadeCasterRadiusThreshold", ENV_MEMBER(C, CascadeCasterRadiusThreshold));
    // Stored as bytes, so a cascade's threshold can only be 0 to 255, whereas the single
    // m_uiAlphaThreshold above is a full integer.
    p.Add<GUInt8[4]>("CascadeAlphaThresholds", ENV_MEMBER(C, CascadeAlphaThresholds));
    p.Add<GInt>("ShadowColorIntensity", ENV_MEMBER(C, ShadowColorIntensity));
    p.Add<GReal>("ShadowExpBias", ENV_MEMBER(C, ShadowExpBias));
    p.Add<GReal>("ShadowExpStrength", ENV_MEMBER(C, ShadowExpStrength));
    p.Add<GReal>("StaticShadowMaxHeight", ENV_MEMBER(C, StaticShadowMaxHeight));
    p.Add<GVector2>("m_v2ShadowFade", ENV_MEMBER(C, m_v2ShadowFade));
    p.Add<GInt>("MaxScreenSpaceOcclusion", ENV_MEMBER(C, MaxScreenSpaceOcclusion));
    p.Add<GColor>("AmbientColorForDiffuseCubemap", ENV_MEMBER(C, AmbientColorForDiffuseCubemap));
  });
}

KIV::Metadata::Class* Env::SAfxSettings::GetMetadata() {
  using C = SAfxSettings;
  return DescribeClass<C, 1>({"RenderLib::SceneEnvSettings::SAfxSettings"}, [](ClassProperties& p) {
    // The length comes from the class's own constant, so the property follows when the buffer is
    // resized. A C string kept here needs one of these characters for its terminator.
    p.Add<GChar[C::kClimateLength]>("szClimateStatus", ENV_MEMBER(C, szClimateStatus));
  });
}

// ---- the environment

SceneEnvSettings::SceneEnvSettings() {
  // Starting values for an environment whose data leaves the camera out: planes at 1 and 1000 and
  // a vertical field of view of 60, in degrees as the member's name says.
  m_sCamera.fNearPlane = 1.0f;
  m_sCamera.fFarPlane = 1000.0f;
  m_sCamera.fVerticalFOVDeg = 60.0f;
  m_sDynamicReflection.fPerturbationReduction = 0.6f;
}

SceneEnvSettings::~SceneEnvSettings() {
  // The container stays null until it is read with the environment or LoadWorldSettings makes one,
  // so an environment that never had either has nothing to release.
  if (m_pWorldSettingContainer != nullptr) {
    // The container was made through the metadata system, by the reader or by CreateInstance, so
    // it goes back through the class's instancer rather than through delete.
    WorldSettingContainer::GetMetadata()->GetInstancer()->Destroy(m_pWorldSettingContainer);
    m_pWorldSettingContainer = nullptr;
  }
}

void SceneEnvSettings::Normalize() {
  // Pointers on this side because the values are written back into m_sSky; the full-light values
  // are only read and are copied. Both arrays list red, green, blue, and the loop pairs them by
  // index.
  float* const noLight[3] = {&m_sSky.RedMultNoLight, &m_sSky.GreenMultNoLight, &m_sSky.BlueMultNoLight};
  const float fullLight[3] = {m_sSky.fDiffuseMultiplierRed, m_sSky.fDiffuseMultiplierGreen,
                              m_sSky.fDiffuseMultiplierBlue};
  for (int i = 0; i < 3; ++i) {
    // With RedMultNoLight at -1 and fDiffuseMultiplierRed at 0.8, red becomes 0.8. Each channel
    // decides for itself, so green can keep its own value while red is copied. This has to run
    // after the members are filled, or the copy would take values that are about to change.
    if (*noLight[i] < 0.0f) *noLight[i] = fullLight[i];
  }
  // The small tolerance treats zero, negative and nearly zero far planes alike, with 0.001 itself
  // included. The call goes to the group, not to the one field, so do not expect other reflection
  // values read beforehand to survive it.
  if (m_sDynamicReflection.fReflectionCameraFarPlane <= 0.001f) m_sDynamicReflection.SetDefaults();
}

bool SceneEnvSettings::LoadWorldSettings(const char* file) {
  // The first container wins. One that came with the environment, through its
  // "WorldSettingContainer" property, or from an earlier call stays, and the file name is then not
  // even looked at. Without this, the assignment below would lose the old container without
  // releasing it.
  if (m_pWorldSettingContainer != nullptr) return true;
  const KIV::Metadata::Class* cls = WorldSettingContainer::GetMetadata();
  bool read = false;
  if (file != nullptr && file[0] != '\0') {
    XmlMetadataReader reader;
    // static_cast checks nothing at run time, so the result has to be a WorldSettingContainer; cls
    // is handed to the reader for that reason. The result goes straight into the member, which
    // makes the environment its owner.
    m_pWorldSettingContainer = static_cast<WorldSettingContainer*>(reader.ReadFile(file, nullptr, cls));
    read = m_pWorldSettingContainer != nullptr;
    if (read) {
      // Runs before the log line, so the count reported is the one after compacting.
      m_pWorldSettingContainer->Compact();
      RenderLibLog().Info("world settings %s: %d settings", file, m_pWorldSettingContainer->Settings.Count());
    } else {
      // A failed read is only a warning: the code below still creates a fresh container, and the
      // caller learns of the failure from the return value.
      RenderLibLog().Warning("the world settings %s cannot be read: the world has none", file);
    }
  }
  if (m_pWorldSettingContainer == nullptr) {
    // Reached when no file was named or the named one could not be read. A later call then finds
    // this container and returns true at the top, so a failure is reported once and the file is
    // not tried again.
    m_pWorldSettingContainer = static_cast<WorldSettingContainer*>(cls->CreateInstance());
  }
  // False is kept for one case, a named file that could not be read. A null or empty name counts
  // as success, because no settings were asked for.
  return read || file == nullptr || file[0] == '\0';
}

void SceneEnvSettings::AttachWorld(Base3dWorld* world) {
  // Only settings present at this moment get the world. A container loaded afterwards is not
  // attached by itself, so LoadWorldSettings has to come before this.
  if (m_pWorldSettingContainer != nullptr) {
    // Entries are dereferenced without a check, here and in the three methods below, so the list
    // must not contain null pointers.
    for (WorldSetting* setting : m_pWorldSettingContainer->Settings) setting->AttachWorld(world);
  }
  // Terrain is a direct member, not an entry of the container, so it is served even when there is
  // no container. It comes last in all four of these methods.
  Terrain.AttachWorld(world);
}

void SceneEnvSettings::AddObjects(const KIV::CManagerBase* objects) {
  if (m_pWorldSettingContainer != nullptr) {
    // The manager is passed on as it is, and nothing about it is remembered here. RemoveObjects
    // therefore needs to be given the same manager again to undo this call.
    for (WorldSetting* setting : m_pWorldSettingContainer->Settings) setting->AddObjects(objects);
  }
  Terrain.AddObjects(objects);
}

void SceneEnvSettings::RemoveObjects(const KIV::CManagerBase* objects) {
  if (m_pWorldSettingContainer != nullptr) {
    // Goes through the settings in the same order as AddObjects, not in reverse, so a setting
    // cannot count on later ones having let go of the objects first.
    for (WorldSetting* setting : m_pWorldSettingContainer->Settings) setting->RemoveObjects(objects);
  }
  Terrain.RemoveObjects(objects);
}

void SceneEnvSettings::ApplyWorldSettings() {
  if (m_pWorldSettingContainer != nullptr) {
    // Settings are applied in list order, so where two of them write the same state, the later one
    // has the last word, and Terrain comes after them all.
    for (WorldSetting* setting : m_pWorldSettingContainer->Settings) setting->Apply();
  }
  Terrain.Apply();
}

KIV::Metadata::Class* SceneEnvSettings::GetMetadata() {
  using C = SceneEnvSettings;
  // The root description: fourteen groups embedded by value and one pointer.
  return DescribeClass<C, 15>({"RenderLib::SceneEnvSettings"}, [](ClassProperties& p) {
    p.Add<SceneLighting>("Lighting", ENV_MEMBER(C, Lighting));
    p.Add<Env_PerformanceData>("PerformanceData", ENV_MEMBER(C, PerformanceData));
    p.Add<DirtParameters>("Dirt", ENV_MEMBER(C, Dirt));
    p.Add<CrewDirtParam>("CrewDirt", ENV_MEMBER(C, CrewDirt));
    p.Add<SCamera>("m_sCamera", ENV_MEMBER(C, m_sCamera));
    p.Add<SSky>("m_sSky", ENV_MEMBER(C, m_sSky));
    p.Add<SDynamicSky>("DynamicSky", ENV_MEMBER(C, DynamicSky));
    p.Add<SOutline>("Outline", ENV_MEMBER(C, Outline));
    p.Add<SPerVertexFogSettings>("PerVertexFog", ENV_MEMBER(C, PerVertexFog));
    p.Add<SDynamicReflection>("m_sDynamicReflection", ENV_MEMBER(C, m_sDynamicReflection));
    p.Add<SWindSettings>("WindSettings", ENV_MEMBER(C, WindSettings));
    p.Add<SShadowParams>("m_sShadowSettings", ENV_MEMBER(C, m_sShadowSettings));
    p.Add<SAfxSettings>("m_sAfxSettings", ENV_MEMBER(C, m_sAfxSettings));
    p.Add<WorldHeightmapSettings>("Terrain", ENV_MEMBER(C, Terrain));
    // The only pointer among the properties, and the only one whose name differs from its member,
    // which has an m_p prefix. The owned flag matches the destructor, which destroys the
    // container. When the environment's data fills this property, LoadWorldSettings leaves it as
    // it is.
    p.Add<WorldSettingContainer*>("WorldSettingContainer", ENV_MEMBER(C, m_pWorldSettingContainer))
        .SetFlag(KIV::Metadata::kPropertyOwned, true);
  });
}

// The environment's classes exist before the first environment is read.
KIV::Metadata::Class* g_pCubeEnvMappingPerformanceDataMetadata = CubeEnvMappingPerformanceData::GetMetadata();
// Globals of one translation unit are initialised from top to bottom, so the order of these lines
// is the order of registration. Between translation units the language promises no order, so
// initialisers elsewhere should call GetMetadata rather than read these pointers.
KIV::Metadata::Class* g_pFramerateRecoveryMetadata = SFramerateRecovery::GetMetadata();
KIV::Metadata::Class* g_pGrassPerformanceSettingsMetadata = GrassPerformanceSettings::GetMetadata();
KIV::Metadata::Class* g_pLODPerformanceSettingsMetadata = LODPerformanceSettings::GetMetadata();
KIV::Metadata::Class* g_pWaterSimulationMetadata = SWaterSimulation::GetMetadata();
// Comes after the five groups it embeds, just as DirtParameters follows DirtTransferFunction and
// MorphParam. A new group belongs above the class that contains it.
KIV::Metadata::Class* g_pEnvPerformanceDataMetadata = Env_PerformanceData::GetMetadata();
KIV::Metadata::Class* g_pDirtTransferFunctionMetadata = DirtTransferFunction::GetMetadata();
KIV::Metadata::Class* g_pMorphParamMetadata = MorphParam::GetMetadata();
KIV::Metadata::Class* g_pDirtParametersMetadata = DirtParameters::GetMetadata();
KIV::Metadata::Class* g_pCrewDirtParamMetadata = CrewDirtParam::GetMetadata();
KIV::Metadata::Class* g_pEnvCameraMetadata = SceneEnvSettings::SCamera::GetMetadata();
KIV::Metadata::Class* g_pEnvSkyMetadata = SceneEnvSettings::SSky::GetMetadata();
KIV::Metadata::Class* g_pEnvDynamicSkyMetadata = SceneEnvSettings::SDynamicSky::GetMetadata();
KIV::Metadata::Class* g_pEnvOutlineMetadata = SceneEnvSettings::SOutline::GetMetadata();
KIV::Metadata::Class* g_pEnvShadowParamsMetadata = SceneEnvSettings::SShadowParams::GetMetadata();
KIV::Metadata::Class* g_pEnvAfxSettingsMetadata = SceneEnvSettings::SAfxSettings::GetMetadata();
KIV::Metadata::Class* g_pEnvDynamicReflectionMetadata = SceneEnvSettings::SDynamicReflection::GetMetadata();
KIV::Metadata::Class* g_pEnvWindSettingsMetadata = SceneEnvSettings::SWindSettings::GetMetadata();
KIV::Metadata::Class* g_pEnvPerVertexFogMetadata = SceneEnvSettings::SPerVertexFogSettings::GetMetadata();
// Last, because it embeds the groups registered above, directly or through Env_PerformanceData and
// DirtParameters.
KIV::Metadata::Class* g_pSceneEnvSettingsMetadata = SceneEnvSettings::GetMetadata();

}  // namespace RenderLib
