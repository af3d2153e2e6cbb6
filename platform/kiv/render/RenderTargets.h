#pragma once
// The engine's render-target objects, headless: textures made empty by type through
// KIV::CTextureManager and then created with their size, format and flags (kept and readable, no
// pixels); the texture helper (KIV::TextureUtils) whose depth blits and blurs are recorded on the
// device's call log; the shadow-map creation of KIV::CShadowmapManager; and the shading data a shadow
// map is drawn with (KIV::ShadowmapShadingData).
//
// A switch makes the n-th texture creation from now fail (SetFailingCreation), as a device that runs
// out of video memory would; the environment variable ZEPH_FAIL_TEXTURE_CREATION=n sets it at the
// first creation of the process, so that the real program can be seen failing.
#include <vector>

#include "kiv/core/Types.h"
#include "kiv/render/ConvexBody.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/render/World.h"

namespace KIV {

class CRenderDevice;
class CRenderDeviceTargetContext;

// Texture types of CTextureManager::Create.
inline constexpr uint32 kTextureType2d = 0x5DF033FBu;
inline constexpr uint32 kTextureTypeCube = 0xFA224581u;
inline constexpr uint32 kTextureTypeDepthStencil = 0x129578CDu;

// The engine's texture formats by number.
inline constexpr uint32 kEngineFormatA8R8G8B8 = 2;
inline constexpr uint32 kEngineFormatR32F = 29;
inline constexpr uint32 kEngineFormatA16B16G16R16F = 31;
inline constexpr uint32 kEngineFormatA32B32G32R32F = 32;
inline constexpr uint32 kEngineFormatD24S8 = 36;

class KIV_API CRenderTexture : public ITexture {
 public:
  explicit CRenderTexture(uint32 type) : ITexture("", 0, 0, 1, 0), m_type(type) {}

  uint32 GetClassID() const override { return m_type; }
  uint32 GetTextureType() const { return m_type; }
  bool IsDepthStencil() const { return m_type == kTextureTypeDepthStencil; }
  bool IsCube() const { return m_type == kTextureTypeCube; }
  bool IsCreated() const { return m_created; }

  // 2D: (width, height, levels, format, 0, 1, creation flags, 0, multisample). 1 on success; 0 for a
  // zero side, a second creation, an object of another type or when the failure switch fires.
  int Create(uint32 width, uint32 height, uint32 levels, uint32 format, uint32 a, uint32 b, uint32 flags, uint32 c,
             uint32 multisample);
  // Cube: (edge, levels, format, 0, 1, creation flags, 0, 0).
  int CreateCube(uint32 edge, uint32 levels, uint32 format, uint32 a, uint32 b, uint32 flags, uint32 c, uint32 d);
  // Depth-stencil surface: (width, height, flags, format, multisample, render device or null).
  int CreateDepthStencil(uint32 width, uint32 height, uint32 flags, uint32 format, uint32 multisample,
                         CRenderDevice* device);

  uint32 GetCreationFlags() const { return m_usage; }
  uint32 GetMultisample() const { return m_multisample; }
  // Cube faces: 6 for a cube, 1 otherwise. Selecting a face beyond the count keeps the current one.
  int GetFaceCount() const { return IsCube() ? 6 : 1; }
  void SelectFace(int face);
  int GetCurrentFace() const { return m_face; }
  // A created R32F 2D texture keeps its level-0 texels, so that what is written can be read back:
  // Lock gives the row pitch in bytes and the texels; null for another format or level, or while
  // locked. Unlock is false when nothing is locked.
  void* LockRect(int level, int* pitch);
  bool UnlockRect();
  bool IsLocked() const { return m_locked; }
  float GetTexel(uint32 x, uint32 y) const {
    return x < m_width && y < m_height && !m_texels.empty() ? m_texels[static_cast<size_t>(y) * m_width + x] : 0.0f;
  }
  // The device's own surfaces: created without counting as a creation.
  void ForceSize(uint32 width, uint32 height, uint32 format) {
    m_width = width;
    m_height = height;
    m_format = format;
    m_created = true;
  }

 private:
  bool Begin(uint32 type);

  uint32 m_type;
  uint32 m_multisample = 0;
  int m_face = 0;
  bool m_created = false;
  bool m_locked = false;
  std::vector<float> m_texels;
};


// The helper the render-target manager blits depth and blurs with.
class KIV_API TextureUtils {
 public:
  TextureUtils() = default;
  ~TextureUtils() = default;
  TextureUtils(const TextureUtils&) = delete;
  TextureUtils& operator=(const TextureUtils&) = delete;

  // False without a device.
  bool Initialize(CRenderDevice* device, void* first, void* second);
  bool IsInitialized() const { return m_device != nullptr; }
  // A target of the source's kind, size and format named after it with "Work" appended, with one
  // reference; null without a source, before Initialize or when the creation fails.
  ITexture* CreateCompatibleWorkBuffer(ITexture* source);
  // Logs "BlitDepth <source> <left> <top> <right> <bottom>" on the device's call log.
  void BlitDepth(CRenderDeviceTargetContext* context, ITexture* source, float left, float top, float right,
                 float bottom);
  // Logs "Blur <target> <work> <passes>".
  void Blur(ITexture* target, ITexture* work, int passes);
  int GetBlitDepthCount() const { return m_blits; }
  int GetBlurCount() const { return m_blurs; }

 private:
  CRenderDevice* m_device = nullptr;
  int m_blits = 0;
  int m_blurs = 0;
};

// What a pass needs to sample a shadow map: the light's matrices of up to four cascades and their
// split distances.
struct KIV_API ShadowmapShadingData {
  static constexpr int kMaxCascades = 4;
  float matrices[kMaxCascades][16];
  float splits[kMaxCascades];
  int cascadeCount;

  ShadowmapShadingData() { Reset(); }
  // Identity matrices, zero splits, no cascade.
  void Reset();
  bool operator==(const ShadowmapShadingData& other) const;
};

class KIV_API CShadowmapManager {
 public:
  static constexpr int kMaxCascades = 4;
  // What one cascade is generated with.
  struct Cascade {
    float nearDistance = 0.0f;
    float farDistance = 0.0f;
    float viewport[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    int32 scaleSteps = 0;
    float splitStep = 0.0f;
    float depthBias = 0.0f;
    float scaleDepthBias = 0.0f;
    float casterRadiusThreshold = -1.0f;
    uint8 alphaThreshold = 0;
  };
  // On the render-target manager's depth surface and shadow map, or on a size of its own (no map
  // then); false for a missing surface or a zero side.
  bool Initialize(ITexture* depthSurface, ITexture* shadowMap, uint32 maxObjects, const char* name);
  bool Initialize(uint32 width, uint32 height, uint32 depthBits, uint32 maxObjects, const char* name);
  bool IsInitialized() const { return m_initialized; }
  void Uninitialize() {
    m_initialized = false;
    m_shadowMap = nullptr;
    m_blurWorkBuffer = nullptr;
  }
  void SetShadowmappingMode(int32 mode) { m_mode = mode; }
  int32 GetShadowmappingMode() const { return m_mode; }
  void EnableBlurring(bool on) { m_blurring = on; }
  bool IsBlurring() const { return m_blurring; }
  void SetBlurMode(int32 mode) { m_blurMode = mode; }
  int32 GetBlurMode() const { return m_blurMode; }
  // Not counted: the render-target manager keeps its targets.
  void SetBlurWorkBuffer(ITexture* buffer) { m_blurWorkBuffer = buffer; }
  ITexture* GetBlurWorkBuffer() const { return m_blurWorkBuffer; }
  void SetRenderFlags(uint32 flags) { m_renderFlags = flags; }
  uint32 GetRenderFlags() const { return m_renderFlags; }
  // The viewport the next generation is for, of how many.
  void SetViewport(int index, int count) {
    m_viewportIndex = index;
    m_viewportCount = count;
  }
  int GetViewportIndex() const { return m_viewportIndex; }
  int GetViewportCount() const { return m_viewportCount; }
  ITexture* GetShadowMap() const { return m_shadowMap; }
  // What the last generation leaves the receivers: one split distance per cascade.
  const ShadowmapShadingData& GetShadingData() const { return m_shading; }

  // The settings are kept as given; the engine's meaning of them is its own.
  void SetNearFar(float nearDistance, float farDistance) {
    m_near = nearDistance;
    m_far = farDistance;
  }
  void SetDepthBias(float bias) { m_depthBias = bias; }
  void SetScaleDepthBias(float bias) { m_scaleDepthBias = bias; }
  void SetAlphaThreshold(uint8 threshold) { m_alphaThreshold = threshold; }
  void SetPushValue(float value) { m_push = value; }
  void SetNormalizedViewport(const float viewport[4]) {
    for (int i = 0; i < 4; ++i) m_viewport[i] = viewport[i];
  }
  // Limited to 1..kMaxCascades.
  void SetCascadeCount(int count) { m_cascadeCount = count < 1 ? 1 : (count > kMaxCascades ? kMaxCascades : count); }
  // An index outside 0..kMaxCascades-1 is ignored.
  void SetCascade(int index, const Cascade& cascade) {
    if (index >= 0 && index < kMaxCascades) m_cascades[index] = cascade;
  }
  float GetNear() const { return m_near; }
  float GetFar() const { return m_far; }
  float GetDepthBias() const { return m_depthBias; }
  float GetScaleDepthBias() const { return m_scaleDepthBias; }
  uint8 GetAlphaThreshold() const { return m_alphaThreshold; }
  float GetPushValue() const { return m_push; }
  const float* GetNormalizedViewport() const { return m_viewport; }
  int GetCascadeCount() const { return m_cascadeCount; }
  // Null outside 0..kMaxCascades-1.
  Cascade* GetCascade(int index) { return index >= 0 && index < kMaxCascades ? &m_cascades[index] : nullptr; }
  const Cascade* GetCascade(int index) const {
    return index >= 0 && index < kMaxCascades ? &m_cascades[index] : nullptr;
  }
  // One generation: the cascades in use, in order (what the device would render into).
  int Generate() {
    ++m_generations;
    m_shading.cascadeCount = m_cascadeCount;
    for (int i = 0; i < kMaxCascades; ++i) m_shading.splits[i] = i < m_cascadeCount ? m_cascades[i].farDistance : 0.0f;
    return m_cascadeCount;
  }
  // A generation fitted around the interest body, keeping the casters that can shade the receivers
  // body, with an optional clip plane (a, b, c, d); the bodies and the plane are kept as given.
  int Generate(const SimpleConvexBody& interest, const SimpleConvexBody& receivers, const float* clipPlane) {
    m_interest = interest;
    m_receivers = receivers;
    m_hasClipPlane = clipPlane != nullptr;
    for (int i = 0; i < 4; ++i) m_clipPlane[i] = clipPlane != nullptr ? clipPlane[i] : 0.0f;
    return Generate();
  }
  const SimpleConvexBody& GetInterestBody() const { return m_interest; }
  const SimpleConvexBody& GetReceiversBody() const { return m_receivers; }
  // Null when the last generation had no clip plane.
  const float* GetClipPlane() const { return m_hasClipPlane ? m_clipPlane : nullptr; }
  int GetGenerationCount() const { return m_generations; }

  // A shadow map of width x height: with colour an A8R8G8B8 texture "ShadowMap" (else R32F
  // "ShadowMapDepth") and a D24S8 depth-stencil "ShadowMapStencil" of the depth bits. Both slots get a
  // new object with one reference; false (both null) when a creation fails or a side is 0.
  static bool CreateShadowmaps(CRenderDevice* device, bool colour, uint32 width, uint32 height, uint32 depthBits,
                               ITexture*& texture, ITexture*& depthStencil);

 private:
  SimpleConvexBody m_interest;
  SimpleConvexBody m_receivers;
  float m_clipPlane[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  bool m_hasClipPlane = false;
  float m_near = 0.0f;
  float m_far = 0.0f;
  float m_depthBias = 0.0f;
  float m_scaleDepthBias = 0.0f;
  uint8 m_alphaThreshold = 0;
  float m_push = 0.0f;
  float m_viewport[4] = {0.0f, 0.0f, 1.0f, 1.0f};
  int m_cascadeCount = 1;
  Cascade m_cascades[kMaxCascades];
  int m_generations = 0;
  bool m_initialized = false;
  ITexture* m_shadowMap = nullptr;
  ITexture* m_blurWorkBuffer = nullptr;
  int32 m_mode = 0;
  bool m_blurring = false;
  int32 m_blurMode = 0;
  uint32 m_renderFlags = 0;
  int m_viewportIndex = 0;
  int m_viewportCount = 1;
  ShadowmapShadingData m_shading;
};

}  // namespace KIV
