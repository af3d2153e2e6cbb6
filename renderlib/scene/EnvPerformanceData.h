#pragma once
// The performance switches of a world's environment ("PerformanceData"): environment cube maps,
// frame-rate recovery, grass, level of detail and water meshes.
#include "kiv/core/Types.h"

namespace KIV::Metadata {
class Class;
}

namespace RenderLib {

struct CubeEnvMappingPerformanceData {
  KIV::int32 FacesPerFrame = 6;
  float FarPlaneDistance = 50.0f;
  static KIV::Metadata::Class* GetMetadata();  // "CubeEnvMappingPerformanceData"
};

struct SFramerateRecovery {
  static constexpr KIV::int32 kMaxThreshold = 255;

  bool Enabled = false;
  bool EnvLowRateEnabled = false;
  bool LODSwitchEnabled = false;
  float LODReductionFactor = 0.5f;
  KIV::int32 PVSMinThreshold = 0;
  KIV::int32 PVSMaxThreshold = 40;

  // Both thresholds within 0..255: the sections keep them as bytes.
  void LimitThresholds();
  static KIV::Metadata::Class* GetMetadata();  // "SFramerateRecovery"
};

struct GrassPerformanceSettings {
  bool bEnableOptimization = true;
  float fShadowRadius = 25.0f;
  static KIV::Metadata::Class* GetMetadata();  // "GrassPerformanceSettings"
};

struct LODPerformanceSettings {
  float SwitchDistanceFactor = 1.0f;
  static KIV::Metadata::Class* GetMetadata();  // "LODPerformanceSettings"
};

struct SWaterSimulation {
  bool EnableSimulation = false;
  float MaxWaveDepth = -0.2f;
  float MaxWaveHeight = 0.2f;
  static KIV::Metadata::Class* GetMetadata();  // "RenderLib::SWaterSimulation"
};

struct Env_PerformanceData {
  CubeEnvMappingPerformanceData EnvironmentPerformanceData;
  SFramerateRecovery FrameRateRecovery;
  GrassPerformanceSettings GrassPerformaceSettings;
  RenderLib::LODPerformanceSettings LODPerformanceSettings;
  SWaterSimulation WaterSimulation;
  static KIV::Metadata::Class* GetMetadata();  // "Env_PerformanceData"
};

}  // namespace RenderLib
