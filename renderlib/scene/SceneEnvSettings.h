#pragma once
// RenderLib::SceneEnvSettings: a world's environment, tuned per track: lighting, performance
// switches, dirt looks, camera planes, sky box and dynamic sky, outlines, per-vertex fog, dynamic
// reflections, grass wind, shadows, the after-effect climate, the height-map terrain and the world
// settings applied to materials. Built by the world's environment loader from the layered
// environment data and published as "World." + world name + ".EnvSettings"; its users read the
// values every frame, so the record stays at one address while the world lives.
//
// A group built on its own (its instancer) starts with its own defaults; the environment's
// constructor gives the camera planes 1, 1000 and 60 degrees and the reflection a perturbation
// reduction of 0.6 instead.
#include "genericlib/math/GColor.h"
#include "genericlib/math/GVector.h"
#include "kiv/core/Types.h"
#include "renderlib/scene/DirtParameters.h"
#include "renderlib/scene/EnvPerformanceData.h"
#include "renderlib/scene/SceneLighting.h"
#include "renderlib/world/WorldSettings.h"

namespace KIV {
class CManagerBase;
}

namespace RenderLib {

class Base3dWorld;

struct SceneEnvSettings {
  struct SCamera {
    float fNearPlane = 0.0f;
    float fFarPlane = 0.0f;
    float fVerticalFOVDeg = 0.0f;  // 0 means 60
    // The first camera's field of view: 60 degrees for 0.
    float GetVerticalFOVDeg() const { return fVerticalFOVDeg == 0.0f ? 60.0f : fVerticalFOVDeg; }
    static KIV::Metadata::Class* GetMetadata();  // "RenderLib::SceneEnvSettings::SCamera"
  };

  struct SSky {
    KIV::GColor BackgroundColorViewport{0, 0, 0, 0};
    float VerticalOffsetDelta = 0.0f;
    float RotationDelta = 0.0f;
    float fDiffuseMultiplierRed = 0.0f;
    float fDiffuseMultiplierGreen = 0.0f;
    float fDiffuseMultiplierBlue = 0.0f;
    float RedMultNoLight = -1.0f;  // negative: as in full light
    float GreenMultNoLight = -1.0f;
    float BlueMultNoLight = -1.0f;
    bool LuminanceInterpolation = false;
    float EnvMappingDiffuseMultiplier = 1.0f;
    static KIV::Metadata::Class* GetMetadata();  // "RenderLib::SceneEnvSettings::SSky"
  };

  struct SDynamicSky {
    float SkyLuminanceContribution = 0.1f;
    float SunLuminanceContribution = 1.0f;
    float CloudsLuminanceContribution = 0.25f;
    float SunSize = 0.0f;
    float CoronaSize = 0.1f;
    float CoronaFalloff = 256.0f;
    float SkySunMultiplier = 1.0f;
    float SkyEnvMultiplier = 1.0f;
    KIV::GVector4 SunColor{1.0f, 1.0f, 1.0f, 1.0f};
    KIV::GVector4 CoronaColor{1.0f, 1.0f, 1.0f, 1.0f};
    float CloudLevelMultiplier = 1.0f;
    float WindSpeedMultiplier = 1.0f;
    float Scattering = 1.0f;
    float BackScattering = 0.0f;
    float BackScatteringFalloff = 1.0f;
    KIV::GColor SkyAmbientColorHigh{10, 20, 25, 255};
    KIV::GColor TerrainAmbientColor{20, 20, 20, 255};
    float CloudSunMinMultiplier = 1.0f;
    float CloudSunMaxMultiplier = 1.0f;
    KIV::int32 m_LongitudeSubdivision = 18;
    KIV::int32 m_LatitudeSubdivision = 11;
    float m_DomeRadius = 500.0f;
    float m_DomeHeight = 0.0f;
    float m_UVScale = 1.0f;
    float m_UVShift = 0.0f;
    static KIV::Metadata::Class* GetMetadata();  // "RenderLib::SceneEnvSettings::SDynamicSky"
  };

  struct SOutline {
    bool Use5x5Kernel = true;
    bool Blur = false;
    float Thickness = 0.8f;
    KIV::GColor InsideColor{60, 190, 90, 180};
    KIV::GColor OutlineColor{255, 0, 0, 255};
    static KIV::Metadata::Class* GetMetadata();  // "RenderLib::SceneEnvSettings::SOutline"
  };

  struct SDynamicReflection {
    float fPerturbationReduction = 0.5f;
    float fReflectionAmount = 0.6f;
    float fFresnelReflRelevance = 0.3f;
    float fReflectionCameraFarPlane = 100.0f;
    float ReflectionFadingStart = 0.8f;
    bool BlurEnablePlatform1 = true;
    bool BlurEnablePlatform2 = true;
    bool BlurEnablePlatform3 = true;
    bool BlurEnablePlatform4 = true;
    float BlurAmountPlatform1 = 1.0f;
    float BlurAmountPlatform2 = 1.0f;
    float BlurAmountPlatform3 = 3.0f;
    float BlurAmountPlatform4 = 1.0f;
    float m_fUnused = 0.0f;
    float Perturbation_Min_Max_Range_0_1[2] = {0.01f, 0.2f};
    float Perturbation_Water_Range_0_1 = 0.25f;

    // Back to the group's own defaults.
    void SetDefaults() { *this = SDynamicReflection(); }
    static KIV::Metadata::Class* GetMetadata();  // "RenderLib::SceneEnvSettings::SDynamicReflection"
  };

  struct SPerVertexFogSettings {
    KIV::GColor FogColor{126, 156, 156, 255};
    float StartRange = 35.0f;
    float EndRange = 500.0f;
    float Density = 0.7f;
    KIV::int32 PercentAtEndRange = 100;
    bool Enable = false;
    static KIV::Metadata::Class* GetMetadata();  // "RenderLib::SceneEnvSettings::SPerVertexFogSettings"
  };

  struct SWindSettings {
    float GrassSpeed = 0.0f;
    float GrassFlex = 0.0f;
    static KIV::Metadata::Class* GetMetadata();  // "RenderLib::SceneEnvSettings::SWindSettings"
  };

  struct SShadowParams {
    float m_fConstDepthBias = 0.07f;
    float m_fScaleDepthBias = 0.1f;
    KIV::int32 m_uiAlphaThreshold = 128;
    float m_fPushValue = 0.8f;
    float m_dynamicShadowFadingParams[2] = {120.0f, 30.0f};
    float m_fViewCameraTranslationOnZAxis = 0.0f;
    bool Focus_Plane_enabled = true;
    float Focus_Plane_start_using_at_FOV_Deg = 40.0f;
    float Focus_Plane_use_full_effect_at_FOV_Deg = 35.0f;
    KIV::GVector2 Focus_Plane_top_view_displacements{3.0f, -3.0f};
    KIV::GVector2 Focus_Plane_side_view_displacements{1.0f, 0.0f};
    float m_fOOBBTop = 30.0f;
    float m_fOOBBBottom = -5.0f;
    float m_fOOBBSide = 5000.0f;
    float m_fNearPlaneDist = 0.0f;
    float m_fFarPlaneDist = 250.0f;
    float m_fAdjustedNearPlaneDist = 0.0f;
    float m_fAdjustedFarPlaneDist = 250.0f;
    float m_fAdjustFactor = 1.0f;
    bool UseFOVDependentResolutionAdjustFactor = false;
    float FOVDependentResolutionAdjustFactors[8] = {30.0f, 0.8f, 38.0f, 0.8f, 45.0f, 0.5f, 80.0f, 0.3f};
    float NormalizedViewport[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    KIV::int32 m_cascadeNumSplits = 3;
    float CascadeViewFarDistances[4] = {8.0f, 45.0f, 150.0f, 700.0f};
    float CascadeViewports[16] = {0.0f,        0.0f, 1.0f / 3.0f, 1.0f, 1.0f / 3.0f, 0.0f, 1.0f / 3.0f, 1.0f,
                                  2.0f / 3.0f, 0.0f, 1.0f / 3.0f, 1.0f, 0.0f,        0.0f, 0.0f,        0.0f};
    KIV::int32 CascadeNumOfScaleQuantizationSteps[4] = {1, 10, 30, 60};
    float CascadeSplitBoundariesQuantizationStep[4] = {0.5f, 1.0f, 5.0f, 10.0f};
    float CascadeDepthBiases[4] = {0.07f, 0.2f, 0.4f, 0.6f};
    float CascadeScaleDepthBiases[4] = {0.1f, 0.15f, 0.2f, 0.25f};
    float CascadeCasterRadiusThreshold[4] = {-1.0f, -1.0f, 1.5f, 3.0f};
    KIV::uint8 CascadeAlphaThresholds[4] = {128, 160, 190, 220};
    KIV::int32 ShadowColorIntensity = 128;
    float ShadowExpBias = 0.0f;
    float ShadowExpStrength = 350.0f;
    KIV::GVector2 m_v2ShadowFade{0.996f, 1.0f};
    KIV::int32 MaxScreenSpaceOcclusion = 255;
    KIV::GColor AmbientColorForDiffuseCubemap{64, 64, 64, 0};
    float m_cockpitShadowNearDist = 0.2f;
    float m_cockpitShadowFarDist = 5.0f;
    float m_cockpitShadowViewCameraTranslationOnZAxis = -0.5f;
    KIV::GVector2 m_bakedDist{0.45f, 0.55f};
    float StaticShadowMaxHeight = 10000000.0f;

    // Cascade i reaches from the previous far distance (the near plane for the first) to its own.
    float GetCascadeNear(int cascade) const {
      return cascade <= 0 ? m_fNearPlaneDist : CascadeViewFarDistances[cascade < 4 ? cascade - 1 : 3];
    }
    static KIV::Metadata::Class* GetMetadata();  // "RenderLib::SceneEnvSettings::SShadowParams"
  };

  struct SAfxSettings {
    static constexpr int kClimateLength = 8;  // 7 characters and the terminator
    char szClimateStatus[kClimateLength] = {};
    static KIV::Metadata::Class* GetMetadata();  // "RenderLib::SceneEnvSettings::SAfxSettings"
  };

  SceneEnvSettings();
  SceneEnvSettings(const SceneEnvSettings&) = delete;
  SceneEnvSettings& operator=(const SceneEnvSettings&) = delete;
  ~SceneEnvSettings();

  // What the loader does to a record it has just read: the no-light sky multipliers that are
  // negative take the full-light ones, and a reflection far plane of 0.001 or less resets the
  // reflection group.
  void Normalize();
  // The world settings from a world-settings file: a container already there stays; a file that
  // is not named or gives nothing leaves an empty container. False when a named file gave nothing.
  bool LoadWorldSettings(const char* file);
  // Every world setting, then the terrain.
  void AttachWorld(Base3dWorld* world);
  void AddObjects(const KIV::CManagerBase* objects);
  void RemoveObjects(const KIV::CManagerBase* objects);
  void ApplyWorldSettings();

  static KIV::Metadata::Class* GetMetadata();  // "RenderLib::SceneEnvSettings"

  RenderLib::SceneLighting Lighting;
  Env_PerformanceData PerformanceData;
  SCamera m_sCamera;
  SSky m_sSky;
  SDynamicSky DynamicSky;
  SOutline Outline;
  SDynamicReflection m_sDynamicReflection;
  SPerVertexFogSettings PerVertexFog;
  DirtParameters Dirt;
  CrewDirtParam CrewDirt;
  SShadowParams m_sShadowSettings;
  SAfxSettings m_sAfxSettings;
  SWindSettings WindSettings;
  float m_fUnnamed = 1.0f;
  WorldHeightmapSettings Terrain;
  RenderLib::WorldSettingContainer* m_pWorldSettingContainer = nullptr;  // "WorldSettingContainer", owned
};

}  // namespace RenderLib
