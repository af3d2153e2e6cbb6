#pragma once
// The sky behind the track: the sky-box meshes centred on the camera, the procedural gradient dome
// with its sun disc, and the drifting cloud impostors cut from an atlas texture.
#include <string>
#include <vector>

#include "genericlib/math/GVector.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"
#include "kiv/meta/BasicTypes.h"
#include "kiv/render/BoundingSphere.h"
#include "renderlib/passes/UtilityPasses.h"

namespace KIV {
class CIndexBuffer;
class CVertexDeclaration;
class EffectWrapper;
class IVertexBuffer;
class ITexture;
namespace Metadata {
class Class;
}
}  // namespace KIV

namespace RenderLib {

class SceneEnvSettings;

class SkyboxRenderSection : public DefaultRenderSection {
 public:
  static constexpr KIV::uint32 kClassId = SectionClass::kSkybox;
  SkyboxRenderSection() : DefaultRenderSection(kClassId) {}
  // The sky meshes around the camera, the far plane pushed out to hold them, tinted by the sky settings.
  int Render(KIV::CRenderDevice* device, KIV::CCamera* camera, int viewport, const KIV::uint8* visibility,
             int reserved, float time, float frameTime) override;
  // A changed object list gives the union of the objects' bounding spheres.
  void UpdateObjectLists() override;
  // Set when the section joins a scene: an environment-map scene scales, the others blend by light.
  void SetBlendMode(bool blendByLight, bool scaleByEnvMultiplier) {
    m_bBlendByLight = blendByLight;
    m_bScaleByEnvMultiplier = scaleByEnvMultiplier;
  }
  bool GetBlendByLight() const { return m_bBlendByLight; }
  bool GetScaleByEnvMultiplier() const { return m_bScaleByEnvMultiplier; }
  const float* GetSkyColor() const { return m_skyColor; }
  float GetSkyColorScale() const { return m_fSkyColorScale; }
  const KIV::CBoundingSphere& GetSkyBounds() const { return m_bounds; }
  // The 16-byte colour parameter of the sky materials.
  static constexpr KIV::uint32 kSkyColorParam = 0x5C1E0D11u;

 private:
  float m_skyColor[3] = {0.0f, 0.0f, 0.0f};
  float m_fSkyColorScale = 0.0f;
  bool m_bBlendByLight = false;
  bool m_bScaleByEnvMultiplier = false;
  bool m_bBoundsDirty = false;
  KIV::CBoundingSphere m_bounds;
};

class SkyGradientRenderSection : public CWorldRenderSection {
 public:
  static constexpr KIV::uint32 kClassId = SectionClass::kSkyGradient;
  // The material resource of a sky object that carries the in-scattering texture.
  static constexpr KIV::uint32 kInscatterResource = 0x264084FEu;
  static constexpr KIV::uint32 kMaxSubdivision = 1024;
  SkyGradientRenderSection() : CWorldRenderSection("", kClassId) {}
  ~SkyGradientRenderSection() override;
  // The dome, then "SkyModel.fx" and its handles; -1 when the effect does not load.
  int Initialize(KIV::CRenderDevice* device, Base3dWorld* world) override;
  // An object with meshes whose first material holds the in-scattering texture gives it.
  bool AddObject(KIV::CObject3d* object) override;
  // -1 without a sky texture.
  int Render(KIV::CRenderDevice* device, KIV::CCamera* camera, int viewport, const KIV::uint8* visibility,
             int reserved, float time, float frameTime) override;
  // One triangle strip over the rings and segments, degenerate vertices between the rings.
  bool BuildDome(KIV::CRenderDevice* device);
  // The environment's dynamic-sky values; a subdivision out of 1..1024 keeps the previous dome.
  void ApplySky(const SceneEnvSettings& env);
  // Colours reach the effect squared (linear space).
  void SetGradientColors(const KIV::GVector4& sun, const KIV::GVector4& corona);
  void SetSunDisc(float a, float b, float c);

  KIV::uint32 GetRings() const { return m_rings; }
  KIV::uint32 GetSegments() const { return m_segments; }
  float GetDomeRadius() const { return m_fDomeRadius; }
  float GetDomeHeight() const { return m_fDomeHeight; }
  float GetEnvExposureScale() const { return m_fEnvExposureScale; }
  bool IsRebuildPending() const { return m_bRebuildDome; }
  KIV::uint32 GetDomeVertexCount() const { return m_domeCount + (m_pDome != nullptr ? 1u : 0u); }
  KIV::IVertexBuffer* GetDome() const { return m_pDome; }
  KIV::EffectWrapper* GetEffect() const { return m_pEffect; }
  KIV::ITexture* GetSkyTexture() const { return m_pSkyTexture; }

 private:
  KIV::ITexture* m_pSkyTexture = nullptr;  // counted
  KIV::EffectWrapper* m_pEffect = nullptr;  // counted
  KIV::IVertexBuffer* m_pDome = nullptr;    // counted
  KIV::CVertexDeclaration* m_pDeclaration = nullptr;  // counted
  KIV::uint32 m_domeCount = 0;  // vertices - 1
  KIV::uint32 m_rings = 18;
  KIV::uint32 m_segments = 11;
  float m_fDomeHeight = 0.0f;
  float m_fDomeRadius = 500.0f;
  float m_fEnvExposureScale = 1.0f;
  bool m_bRebuildDome = true;
  KIV::CRenderDevice* m_pDevice = nullptr;
};

class CloudRenderSection : public CWorldRenderSection {
 public:
  static constexpr KIV::uint32 kClassId = SectionClass::kCloud;
  static constexpr KIV::uint32 kMaxVertices = 1024;
  static constexpr KIV::uint32 kMaxIndices = 3072;

  struct AtlasInfo {
    KIV::GString TexturePath;
    static KIV::Metadata::Class* GetMetadata();  // "CloudRenderSectionAtlasInfo"
  };
  struct MetaCloudVertex {
    KIV::GVector3 pos{0.0f, 0.0f, 0.0f};
    static KIV::Metadata::Class* GetMetadata();  // "CloudVertex"
  };
  struct MetaCloudTriangle {
    KIV::CGrowableArray<KIV::GInt> idx;  // three indices into the shape's vertices
    static KIV::Metadata::Class* GetMetadata();  // "CloudTriangle"
  };
  struct ImpostorsEntry {
    float m_minElevation = 0.0f;
    float m_maxElevation = 0.0f;
    KIV::GVector2 m_size{0.0f, 0.0f};
    float m_minDistance = 1000.0f;
    float m_maxDistance = 1000.0f;
    float m_direction = 0.0f;
    KIV::CGrowableArray<KIV::GInt> m_startTexCoord;  // pixels (x, y)
    KIV::CGrowableArray<KIV::GInt> m_endTexCoord;
    bool m_cylindricalProjection = false;
    float OcclusionShare = 0.0f;
    float OcclusionNormaliser = 6.2831855f;
    float m_percentCoverage = 100.0f;
    KIV::CGrowableArray<MetaCloudVertex> Vertex;
    KIV::CGrowableArray<MetaCloudTriangle> Triangle;
    // False when a triangle has fewer than three indices or one past the shape's vertices: such a
    // shape would draw other clouds' vertices and is never shown.
    bool IsDrawable() const;
    KIV::uint32 TexCoord(bool end, int axis) const;
    static KIV::Metadata::Class* GetMetadata();  // "ImpostorsEntry"
  };
  struct Configuration {
    AtlasInfo Texture;
    KIV::CGrowableArray<ImpostorsEntry> Impostor;
    KIV::GString ShadowTexture;
    static KIV::Metadata::Class* GetMetadata();  // "CloudRenderSectionConfiguration"
  };
  struct CloudRuntime {
    bool Active = false;
    KIV::uint32 Unused0 = 0;
    int ImpostorIndex = -1;
    float Elevation = 0.0f;
    float Direction = 0.0f;
    float Speed = 0.0f;
    float Occlusion = 0.0f;
    float Mass = 0.0f;
    float Distance = 0.0f;
    float Opacity = 0.0f;
    bool Flipped = false;
    KIV::uint32 Unused1 = 0;
    KIV::uint32 Unused2 = 0;
    KIV::GVector2 Size{0.0f, 0.0f};
    KIV::GVector3 Position{0.0f, 0.0f, 0.0f};
    static KIV::Metadata::Class* GetMetadata();  // "CloudRuntime"
  };
  struct Clouds {
    float CloudLevel = 0.0f;
    float MaxSpeed = 0.2f;
    float Damping = 0.2f;
    KIV::CGrowableArray<CloudRuntime> List;  // "Clouds"
    static KIV::Metadata::Class* GetMetadata();  // "CloudRuntimeParams"
  };
  // One vertex of the impostor geometry (position, normal, binormal, tangent, uv, opacity/flipped).
  struct CloudVertex {
    float position[3];
    float normal[3];
    float binormal[3];
    float tangent[3];
    float uv[2];
    float opacityFlip[2];
  };

  CloudRenderSection() : CWorldRenderSection("", kClassId) {}
  ~CloudRenderSection() override;
  // The two buffer sets, "CloudScattering.fx" (-1 when it does not load), then the clouds of
  // "<section name>.xml" beside the world XML (none without the file).
  int Initialize(KIV::CRenderDevice* device, Base3dWorld* world) override;
  // Reads the configuration and the cloud list from the file; false (the section keeps no clouds)
  // when the file cannot be read. Cloud k takes impostor k modulo the impostor count.
  bool LoadClouds(const char* path);
  // The same for records given by the caller (copied).
  void SetClouds(const Configuration& config, const Clouds& clouds, KIV::ITexture* atlas);
  int UpdateVisibility(const std::vector<KIV::CCamera*>& cameras, float time, float frameTime) override;
  void Refresh() override { m_currentSet = 1 - m_currentSet; }
  // With the world rendering: the drift and the frame's geometry.
  void UpdateObjectLists() override;
  int Render(KIV::CRenderDevice* device, KIV::CCamera* camera, int viewport, const KIV::uint8* visibility,
             int reserved, float time, float frameTime) override;

  void UpdateMotion(float frameTime);
  // The shown clouds into the current buffer set, then at most one cloud shown or hidden to follow
  // "CloudLevel".
  void BuildGeometry(const float cameraMatrix[16], const float viewMatrix[16]);
  // cameraMatrix: the viewer's world matrix (null: no direction test).
  void ShowOneCloud(const float* cameraMatrix);
  void HideOneCloud(const float* cameraMatrix);
  float ComputeOcclusionShare(int impostor) const;
  void SetCloudColors(KIV::uint32 terrain, KIV::uint32 sky);
  void ApplySky(const SceneEnvSettings& env, const float sunDirection[3]);
  // The weather's cloudiness and wind, scaled by the environment's multipliers.
  void SetWeather(float cloudiness, float wind) {
    m_runtime.CloudLevel = m_fCloudLevelMultiplier * cloudiness;
    m_fWindSpeed = m_fWindSpeedMultiplier * wind;
  }

  Configuration& GetConfig() { return m_config; }
  Clouds& GetRuntime() { return m_runtime; }
  const Clouds& GetRuntime() const { return m_runtime; }
  const std::vector<int>& GetActiveClouds() const { return m_active; }
  int GetInactiveCount() const { return m_inactiveCount; }
  KIV::uint32 GetVertexTotal() const { return m_vertexTotal; }
  KIV::uint32 GetTriangleTotal() const { return m_triangleTotal; }
  int GetCurrentSet() const { return m_currentSet; }
  KIV::IVertexBuffer* GetVertexBuffer(int set) const { return m_vertices[set & 1]; }
  KIV::CIndexBuffer* GetIndexBuffer(int set) const { return m_indices[set & 1]; }
  KIV::ITexture* GetAtlas() const { return m_pAtlas; }
  KIV::ITexture* GetShadowTexture() const { return m_pShadowTexture; }
  KIV::EffectWrapper* GetEffect() const { return m_pEffect; }
  void SetWindSpeed(float speed) { m_fWindSpeed = speed; }
  float GetWindSpeed() const { return m_fWindSpeed; }
  KIV::uint8 GetAlphaReference() const { return m_alphaReference; }
  float GetSunMinMultiplier() const { return m_fSunMin; }
  float GetSunMaxMultiplier() const { return m_fSunMax; }
  const float* GetSunDirection() const { return m_sunDirection; }
  float GetCloudLevelMultiplier() const { return m_fCloudLevelMultiplier; }
  float GetWindSpeedMultiplier() const { return m_fWindSpeedMultiplier; }
  void SetRandomState(KIV::int32 state) { m_randomState = state; }

 private:
  void ResetActivity();
  // The next draw of the ran0 generator over the section's state.
  KIV::int32 NextRandom();
  // True when the cloud's azimuth is more than 90 degrees away from the camera's heading.
  static bool IsBehind(const float* cameraMatrix, float direction);
  void RecomputeShare(int impostor);
  void Release();

  Configuration m_config;
  int m_inactiveCount = 0;
  Clouds m_runtime;
  std::vector<int> m_active;
  KIV::ITexture* m_pAtlas = nullptr;          // counted
  KIV::ITexture* m_pShadowTexture = nullptr;  // counted
  KIV::EffectWrapper* m_pEffect = nullptr;    // counted
  KIV::int32 m_randomState = static_cast<KIV::int32>(0xDFB57561u);
  KIV::IVertexBuffer* m_vertices[2] = {nullptr, nullptr};  // counted
  KIV::CIndexBuffer* m_indices[2] = {nullptr, nullptr};    // counted
  KIV::CVertexDeclaration* m_pDeclaration = nullptr;       // counted
  int m_currentSet = 0;
  KIV::uint8 m_alphaReference = 64;
  KIV::uint32 m_vertexTotal = 0;
  KIV::uint32 m_triangleTotal = 0;
  float m_fWindSpeed = 0.0f;
  float m_fFrameTime = 0.0f;
  float m_cameraMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  float m_viewMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  float m_fSunMin = 1.0f;
  float m_fSunMax = 1.0f;
  float m_fCloudLevelMultiplier = 1.0f;
  float m_fWindSpeedMultiplier = 1.0f;
  float m_sunDirection[3] = {0.0f, 0.0f, 1.0f};
  KIV::CRenderDevice* m_pDevice = nullptr;
};

// The creators of the sky kinds in the section registry, each once per process.
void RegisterSkyPasses();

}  // namespace RenderLib
