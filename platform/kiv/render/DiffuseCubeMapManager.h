#pragma once
// KIV::DiffuseCubeMapManager: a small cube texture lit by a list of lamps around a box, for surfaces
// that take their diffuse light from it. Headless: the settings are kept, each render picks the lamps
// (the nearest ones within the distance threshold, up to the active count) and keeps the box's matrix;
// the lamps used are logged.
#include <vector>

#include "genericlib/math/GVector.h"
#include "kiv/core/Types.h"
#include "kiv/render/OOBoundingBox.h"

namespace KIV {

class CObject3d;
class CRenderDevice;
class ITexture;

class KIV_API DiffuseCubeMapManager {
 public:
  // The cube's side, a second value kept as given, flag bit 0: the device filters float textures.
  struct SInitParams {
    uint32 size = 32;
    uint32 second = 1;
    uint32 flags = 0;
  };
  struct Config {
    GVector4 ambientColor{0.0f, 0.0f, 0.0f, 1.0f};
  };
  struct OverrideLightAttribs {
    GVector3 intensityHDR{0.0f, 0.0f, 0.0f};
    GVector4 attenParams{1.0f, 0.0f, 0.0f, 0.0f};
    GVector2 coneParams{0.0f, 1.0f};
  };
  static constexpr uint32 kOverrideIntensity = 1u;
  static constexpr uint32 kOverrideAtten = 2u;
  static constexpr uint32 kOverrideCone = 4u;

  DiffuseCubeMapManager() = default;
  ~DiffuseCubeMapManager();
  DiffuseCubeMapManager(const DiffuseCubeMapManager&) = delete;
  DiffuseCubeMapManager& operator=(const DiffuseCubeMapManager&) = delete;

  // False without a device or for a side outside 1..1024; the cube texture is the manager's.
  bool Initialize(CRenderDevice* device, const SInitParams& params, void* reserved);
  bool IsInitialized() const { return m_cube != nullptr; }
  const SInitParams& GetInitParams() const { return m_params; }
  void EnableHDR(bool enable) { m_hdr = enable; }
  bool IsHDREnabled() const { return m_hdr; }
  void SetLightSelectionMode(int mode) { m_selectionMode = mode; }
  int GetLightSelectionMode() const { return m_selectionMode; }
  void SetNumActiveLights(int count) { m_activeLights = count < 0 ? 0 : count; }
  int GetNumActiveLights() const { return m_activeLights; }
  void SetLightsDistanceThreshold(float distance) { m_distanceThreshold = distance; }
  float GetLightsDistanceThreshold() const { return m_distanceThreshold; }
  void SetConstantAmbientLight(const GVector4& ambient) { m_ambient = ambient; }
  const GVector4& GetConstantAmbientLight() const { return m_ambient; }
  void SetLightIntensityMultiplier(const GVector3& multiplier) { m_intensityMultiplier = multiplier; }
  const GVector3& GetLightIntensityMultiplier() const { return m_intensityMultiplier; }
  void SetOverrideLightAttribsFlags(uint32 flags) { m_overrideFlags = flags; }
  uint32 GetOverrideLightAttribsFlags() const { return m_overrideFlags; }
  const OverrideLightAttribs& GetOverrideLightAttribs() const { return m_override; }
  void SetOverrideLightAttribs(const OverrideLightAttribs& attribs) { m_override = attribs; }
  ITexture* GetCubeMap() const { return m_cube; }
  Config& TempGetConfig() { return m_config; }
  // Lights the cube from the lamps around the box's centre; the number of lamps used.
  int Render(CRenderDevice* device, const std::vector<CObject3d*>& lights, const COOBoundingBox& box);
  // The box of the last render as a world matrix (rows: axes scaled by the extents, then the centre).
  const float* GetRenderBoxWorldMatrix() const { return m_boxMatrix; }
  int GetRenderCount() const { return m_renders; }
  int GetLastLightCount() const { return m_lastLights; }

 private:
  ITexture* m_cube = nullptr;  // counted
  SInitParams m_params;
  Config m_config;
  OverrideLightAttribs m_override;
  GVector4 m_ambient{0.0f, 0.0f, 0.0f, 1.0f};
  GVector3 m_intensityMultiplier{1.0f, 1.0f, 1.0f};
  float m_distanceThreshold = 0.0f;
  int m_activeLights = 0;
  int m_selectionMode = 0;
  uint32 m_overrideFlags = 0;
  bool m_hdr = false;
  float m_boxMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  int m_renders = 0;
  int m_lastLights = 0;
};

}  // namespace KIV
