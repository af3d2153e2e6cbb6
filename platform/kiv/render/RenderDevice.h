#pragma once
// KIV::CRenderDevice: the headless render device. It makes textures from ".dds" files (only the
// header is read: size, levels, format) and keeps no pixels.
//
// ".dds" header, little-endian: "DDS ", header size 124, flags, height, width, pitch, depth, level
// count (0 means 1), 11 reserved words, pixel format (size 32, flags, four-character code, bit
// count, four masks), four caps words, one reserved word: 128 bytes in all.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "kiv/core/Types.h"
#include "kiv/render/DeviceLock.h"
#include "kiv/render/LightProbes.h"

namespace KIV {

class ITexture;
class CObject3d;
class EffectWrapper;
class IVertexBuffer;
class CVertexDeclaration;
class Material;
class CIndexBuffer;
struct SInitEffectParams;
struct VertexElement;

struct DdsInfo {
  uint32 width = 0;
  uint32 height = 0;
  uint32 levels = 1;
  uint32 format = 0;  // the four-character code, or 0 for uncompressed colour
};

inline constexpr size_t kDdsHeaderSize = 128;
inline constexpr uint32 kMaxTextureSide = 16384;

// False for anything that is not a well-formed header (short data, wrong magic or sizes, a side of 0 or
// above kMaxTextureSide, more levels than the sides allow).
KIV_API bool ReadDdsHeader(const uint8* data, size_t size, DdsInfo& out);
// A header for the texture followed by `dataBytes` zero bytes.
KIV_API void WriteDds(const DdsInfo& info, std::vector<uint8>& out, size_t dataBytes);

// ".tga" pictures: an 18-byte header (identifier length, colour-map type, image type 2 or 10, colour-map
// description, origin, width, height, bits per pixel 24 or 32, descriptor). Only the header is read.
inline constexpr size_t kTgaHeaderSize = 18;
KIV_API bool ReadTgaHeader(const uint8* data, size_t size, DdsInfo& out);
// An uncompressed 32-bit picture of zero pixels.
KIV_API void WriteTga(uint32 width, uint32 height, std::vector<uint8>& out);

class KIV_API CRenderDevice {
 public:
  // Every transform starts as the identity.
  CRenderDevice();
  ~CRenderDevice();
  CRenderDevice(const CRenderDevice&) = delete;
  CRenderDevice& operator=(const CRenderDevice&) = delete;
  // The device every headless engine shares.
  static CRenderDevice* GetDefault();

  // An effect from its text form (EffectWrapper) with one reference, or null.
  EffectWrapper* LoadEffect(const char* path, const SInitEffectParams& params);
  // A new 2D texture named `name` from the ".dds" (or ".tga") file (read through the engine's file system),
  // with one reference; null when the file cannot be read or is not a well-formed ".dds" file. The usage
  // values are kept for the record and change nothing here.
  ITexture* CreateTextureFromFile(const char* path, const char* name, int usage, int pool, int filter, int levels);
  int GetCreatedTextureCount() const { return m_createdTextures.load(); }

  // An index buffer with one reference (null for a count of 0).
  CIndexBuffer* CreateIndexBuffer(uint32 indexCount, uint32 format);

  // --- Drawing, headless: every call is kept in the draw log with the target it went to.
  // Usage bit of textures that can be drawn into.
  static constexpr uint32 kUsageRenderTarget = 4;
  static constexpr int kMaxTargets = 4;
  static constexpr int kMaxSavedTargetSets = 10;

  // A new texture with one reference (null for a zero side).
  ITexture* CreateTexture(uint32 classId, const char* name, uint32 width, uint32 height, uint32 levels, uint32 format,
                          uint32 usage);

  // The native device's cooperative status: negative while the device is lost or not reset.
  int GetCooperativeStatus() const;
  void SetCooperativeStatus(int status);

  void BeginScene(const char* label);
  void EndScene();
  bool IsInScene() const;
  // Whether the device renders in high dynamic range (off unless set).
  bool IsRenderingHDR() const { return m_hdr; }
  void SetRenderingHDR(bool on) { m_hdr = on; }
  // Whether the device keeps stacks of targets and states (it does).
  bool KeepsStateStacks() const { return true; }

  // The texture LOD bias every sampler takes: a default, and a current value that passes set and
  // reset to the default.
  void SetGlobalTextureDefaultLODBias(float bias) { m_defaultLodBias = bias; }
  float GetGlobalTextureDefaultLODBias() const { return m_defaultLodBias; }
  void SetGlobalTextureLODBias(float bias) { m_lodBias = bias; }
  void ResetGlobalTextureLODBiasToDefault() { m_lodBias = m_defaultLodBias; }
  float GetGlobalTextureLODBias() const { return m_lodBias; }
  // What the world hands the device for a frame: its times, the dynamic-object shadow map and its
  // switch, the dynamic reflection map, the current shadow map of a pass (none: null).
  float m_fTime = 0.0f;
  float m_fFrameTime = 0.0f;
  // The distance and range over which dynamic objects' shadows fade out.
  void SetDynamicShadowFadingParams(const float params[2]) {
    m_shadowFading[0] = params[0];
    m_shadowFading[1] = params[1];
  }
  const float* GetDynamicShadowFadingParams() const { return m_shadowFading; }
  void SetDynamicShadowmap(const void* data) { m_dynamicShadowmap = data; }
  const void* GetDynamicShadowmap() const { return m_dynamicShadowmap; }
  void SetShadowmapEnabled(bool on) { m_shadowmapEnabled = on; }
  bool IsShadowmapEnabled() const { return m_shadowmapEnabled; }
  void SetDynamicReflectionMap(ITexture* texture) { m_dynamicReflection = texture; }
  ITexture* GetDynamicReflectionMap() const { return m_dynamicReflection; }
  // The diffuse lighting cube map that lamp-lit materials sample, and the world matrix of its box.
  void SetLightingMap(ITexture* texture) { m_lightingMap = texture; }
  ITexture* GetLightingMap() const { return m_lightingMap; }
  void SetLightingMapWorld(const float matrix[16]) {
    for (int i = 0; i < 16; ++i) m_lightingMapWorld[i] = matrix[i];
  }
  const float* GetLightingMapWorld() const { return m_lightingMapWorld; }
  // The capability word; bit 0x40000000: float textures are filtered (set by default).
  uint32 GetCapabilityWord() const { return m_capabilityWord; }
  void SetCapabilityWord(uint32 word) { m_capabilityWord = word; }
  // The dynamic reflection fades out between the two distances; the reset returns to no fading (0, 0).
  void SetDynamicReflectionFadingParams(float start, float end) {
    m_reflectionFading[0] = start;
    m_reflectionFading[1] = end;
  }
  void ResetDynamicReflectionFadingParams() { m_reflectionFading[0] = m_reflectionFading[1] = 0.0f; }
  const float* GetDynamicReflectionFadingParams() const { return m_reflectionFading; }
  // The point the environment map was rendered around (the reflections' parallax centre).
  void SetEnvReflCenterWorld(float x, float y, float z, float w) {
    m_envReflCentre[0] = x;
    m_envReflCentre[1] = y;
    m_envReflCentre[2] = z;
    m_envReflCentre[3] = w;
  }
  const float* GetEnvReflCenterWorld() const { return m_envReflCentre; }
  void SetShadowmap(ITexture* texture) { m_shadowmap = texture; }
  // The terrain height map the shaders sample, its world rectangle (x0, z0, width, depth) and its
  // height start and range; null clears the map (the rectangle and range stay).
  void SetHeightMap(ITexture* texture) { m_heightMap = texture; }
  ITexture* GetHeightMap() const { return m_heightMap; }
  void SetHeightMapRectWorldSpace(const float rect[4]) {
    for (int i = 0; i < 4; ++i) m_heightMapRect[i] = rect[i];
  }
  const float* GetHeightMapRectWorldSpace() const { return m_heightMapRect; }
  void SetHeightMapStartAndRange(const float startAndRange[2]) {
    m_heightMapRange[0] = startAndRange[0];
    m_heightMapRange[1] = startAndRange[1];
  }
  const float* GetHeightMapStartAndRange() const { return m_heightMapRange; }
  // The near terrain's tessellation: the grid's square in its own space, its fading start and range,
  // and the height map's UV scale and offset for the cell being drawn.
  void SetHeightMapTessellationRect(const float rect[4]) {
    for (int i = 0; i < 4; ++i) m_tessellationRect[i] = rect[i];
  }
  const float* GetHeightMapTessellationRect() const { return m_tessellationRect; }
  void SetHeightMapTessellationFading(float start, float range) {
    m_tessellationFading[0] = start;
    m_tessellationFading[1] = range;
  }
  const float* GetHeightMapTessellationFading() const { return m_tessellationFading; }
  void SetTessellationUVScaleOffset(const float values[4]) {
    for (int i = 0; i < 4; ++i) m_tessellationUV[i] = values[i];
  }
  const float* GetTessellationUVScaleOffset() const { return m_tessellationUV; }
  ITexture* GetShadowmap() const { return m_shadowmap; }

  void SetRenderTarget(int index, ITexture* texture);
  ITexture* GetRenderTarget(int index) const;
  // The depth-stencil surface drawn with (logged as "SetDepthStencil <name>").
  void SetDepthStencil(ITexture* surface);
  ITexture* GetDepthStencil() const;

  // --- The device's own surfaces, made on first use at the display size (1280 x 720 until the engine
  // sets the back-buffer size) and kept by the device: the caller takes its own reference.
  void SetDisplaySize(uint32 width, uint32 height);
  ITexture* GetDisplayBuffer(int swapChain, int buffer, int type);
  ITexture* GetDepthStencilBuffer(int which);
  // A 1 x 1 texture passes sample where they have no texture of their own ("NoShadowTexture").
  ITexture* GetPlaceholderTexture();
  // The colour the device clears a new scene to (the clear colour is SetClearColor's).
  uint32 GetBackgroundColor() const { return m_backgroundColor; }
  void SetBackgroundColor(uint32 colour) { m_backgroundColor = colour; }
  // Debugging markers around groups of calls, logged as "BeginMarker <label>" and "EndMarker".
  void BeginMarker(const char* label);
  void EndMarker();
  // Clears targets from index on.
  void ResetRenderTargets(int fromIndex);
  void PushRenderTargets();
  void PopRenderTargets();
  int GetSavedTargetSetCount() const;

  // Render states by group and number; a texture state holds a texture.
  void SetRenderState(int group, int number, uint32 value);
  uint32 GetRenderState(int group, int number) const;
  void SetRenderStateTexture(int group, int number, ITexture* texture);
  ITexture* GetRenderStateTexture(int group, int number) const;
  void PushRenderStates();
  void PopRenderStates();

  // Holds the device's lock while the returned lock lives, for a draw loop on one thread: each call it
  // makes meanwhile takes the lock again with a count instead of an exchange, and calls of other
  // threads wait for the loop's end. Nothing in the loop may wait for another thread.
  [[nodiscard]] std::unique_lock<DeviceLock> HoldCalls() const { return std::unique_lock<DeviceLock>(m_drawLock); }

  // Transforms by type, 16 floats each: 0 world, 1 view, 2 projection, 6 the 2D screen transform
  // (identity unless set); types up to kTransformCount - 1 are kept. Inline: the draw loops set the
  // world transform of every item they draw.
  void SetTransform(int index, const float* matrix) {
    if (index < 0 || index >= kTransformCount || matrix == nullptr) return;
    std::lock_guard<DeviceLock> lock(m_drawLock);
    StoreTransform(index, matrix);
  }
  // The same inside a draw loop that holds this device's calls (a hold from HoldCalls): the lock is not
  // taken again for every item. A thread that does not hold them (a hold of another device's calls, or
  // one given back) takes it as above.
  void SetTransform(const std::unique_lock<DeviceLock>& /*held*/, int index, const float* matrix) {
    if (!m_drawLock.HeldByThisThread()) {
      SetTransform(index, matrix);
      return;
    }
    if (index < 0 || index >= kTransformCount || matrix == nullptr) return;
    StoreTransform(index, matrix);
  }
  void GetTransform(int index, float* matrix) const;
  void SetViewport(int x, int y, int width, int height);
  void GetViewport(int* out) const;

  struct Vertex2d {
    float x, y, s, t;
    uint32 colour;
  };
  struct DrawCall {
    std::string call;  // "BeginScene", "Clear", "DrawIndexedPrimitiveUP", "Resolve", "ConvertTexture", ...
    std::string label;
    const ITexture* target = nullptr;
    std::string targetName;
    const ITexture* texture = nullptr;
    std::string textureName;
    std::vector<Vertex2d> vertices;
    uint32 colour = 0;
    uint32 flags = 0;
    int primitives = 0;
    int firstVertex = 0;
    std::string technique;
    float world[16] = {};  // DrawIndexedPrimitive: the world transform at the time of the call
    std::map<uint32, uint32> states;  // (group << 16 | number) -> value, at the time of the call
  };

  void ClearRenderTarget(uint32 flags, uint32 colour, float depth, uint32 stencil);
  // A colour clear limited to the scissor rectangle (logged "ClearRect", label "x y width height").
  void ClearRect(int x, int y, int width, int height, uint32 colour);
  // Screen-space sprites: between Begin2d and End2d each DrawSprite draws the texture over the
  // rectangle (x0, y0)-(x1, y1) with the texture coordinates (u0, v0)-(u1, v1) in one colour (0xAARRGGBB)
  // and the sampler state (logged "DrawSprite" with its four corners; a sprite outside a 2D block
  // is refused).
  void Begin2d();
  void End2d();
  bool DrawSprite(ITexture* texture, float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1,
                  uint32 colour, int sampler);
  bool IsIn2d() const { return m_in2d; }
  void Resolve(uint32 flags);
  // Copies the content of source into destination (both recorded).
  void ConvertTexture(ITexture* source, ITexture* destination);
  // primitiveType 3: a strip of two triangles over the four vertices.
  void DrawIndexedPrimitiveUP(int primitiveType, const Vertex2d* vertices, int vertexCount, int primitiveCount,
                              uint32 colour, int sampler);
  // Records the texture of the misc texture state as the one drawn.
  void DrawFullscreenQuad2d(float x, float y, const char* technique);
  // A quad of the current target from (x0, y0) to (x1, y1) in 0..1, with its texture coordinates
  // (logged "DrawQuadHelper" with its corners).
  void DrawQuadHelper(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1);
  // Any other recorded call (effect passes, mesh draws).
  void Record(const char* call, const char* label);

  std::vector<DrawCall> GetDrawLog() const;
  void ClearDrawLog();

  // --- The call log: one line for every target change and clear and for every world-level state
  // call below, in order ("SetRenderTarget 0 <name>", "PushRenderTargets", "Clear flags colour depth
  // stencil", "SetClearColor colour", ...), with the line of any recorded pass. Kept apart from the
  // draw log. A null target is named "-".
  std::vector<std::string> GetCallLog() const;
  void ClearCallLog();
  // Appends a line of the caller's (a render pass of a world).
  void LogCall(const std::string& line);
  void LogCall(const char* line);
  // Whether the devices keep their draw and call logs (on by default, for tests that read them back).
  // The game program turns them off: nothing in it reads them, and they would grow every frame.
  static void SetLogsKept(bool kept);
  // Callers test this before they format a line or gather a draw's vertices that would be dropped.
  static bool LogsKept() { return s_logsKept.load(std::memory_order_relaxed); }

  // World-level state of the race renderer; each value is kept and logged.
  void SetClearColor(uint32 colour);
  uint32 GetClearColor() const;
  void SetLightsNum(int count);
  int GetLightsNum() const;
  // The lighting a world hands over before it draws: light slots (each held by the device until
  // another light replaces it), the global ambient colour (red in the low byte), the specular intensity, the
  // environment and diffuse-texture modifiers (four floats each), the harmonic lights and probes
  // and the six ambient-cube colours (four floats each: side, side, top, bottom, side, side).
  void SetLight(int index, const CObject3d* light);
  const CObject3d* GetLight(int index) const;
  void SetGlobalAmbient(uint32 colour);
  uint32 GetGlobalAmbient() const;
  void SetSpecularIntensity(float intensity);
  float GetSpecularIntensity() const;
  void SetEnvModifier(const float modifier[4]);
  void GetEnvModifier(float out[4]) const;
  void SetDiffuseTextureModifier(const float modifier[4]);
  void GetDiffuseTextureModifier(float out[4]) const;
  SHLighting& GetSHLighting() { return m_shLighting; }
  void SetAmbientLightProbeFromColors(const float colours[6][4]);
  void GetAmbientLightProbeColors(float out[6][4]) const;
  int GetAmbientProbeUpdates() const;
  void SetEvolvingTrackAmounts(const float amounts[3]);
  void GetEvolvingTrackAmounts(float out[3]) const;
  void SetBenderVolume(bool enabled, const float scale[3], const float transform[16]);
  bool IsBenderVolumeEnabled() const;
  void SetCapsuleOccluder(bool enabled, const float centre[3], const float axis[3], float radius, float halfHeight);
  bool IsCapsuleOccluderEnabled() const;
  // The engine-held pointer of a render context that a world may suspend (null while suspended).
  void* GetEngineHeldPointer() const;
  void SetEngineHeldPointer(void* pointer);

  // --- Vertex buffers and indexed draws.
  // A new buffer of `count` vertices of the element list (ended by kVertexElementEnd) with one
  // reference; null for no vertices, an empty layout or while buffers are refused. The creation
  // values are the engine's and change nothing here.
  IVertexBuffer* CreateVertexBuffer(uint32 creationValue, uint32 count, const VertexElement* elements, uint32 value);
  // Tests: buffers (and declarations) are refused while set.
  void SetRefuseVertexBuffers(bool refuse) { m_refuseBuffers = refuse; }
  // A declaration of the first buffer's layout with one reference; null without a buffer.
  CVertexDeclaration* CreateVertexDeclaration(IVertexBuffer* const* buffers, int count, const void* indexBuffer,
                                              const Material* material);
  // The device holds no references: the caller keeps what it set while it draws.
  void SetVertexDeclaration(CVertexDeclaration* declaration);
  void SetIndexBuffer(const void* indexBuffer);
  void SetVertexBuffer(int stream, IVertexBuffer* buffer);
  void SetInstanceBuffer(const void* buffer, uint32 stride, uint32 offset, uint32 frequency);
  const void* GetInstanceBuffer() const;
  // Records "DrawIndexedPrimitive" with the vertices it reads from the vertex buffer of stream 0
  // (numVertices from baseVertex), the world transform and the default 2D effect's technique. Inline
  // up to the log test: while no logs are kept a draw records nothing, and the draw loops make one
  // for every item.
  void DrawIndexedPrimitive(int primitiveType, int baseVertex, uint32, uint32 numVertices, uint32,
                            uint32 primitiveCount) {
    if (LogsKept()) RecordVertexDraw("DrawIndexedPrimitive", primitiveType, baseVertex, numVertices, primitiveCount);
  }
  // Records "DrawPrimitive" the same way, without indices: primitiveCount triangles of a list (type
  // kPrimitiveTriangleList) or of a strip (kPrimitiveTriangleStrip) from startVertex.
  static constexpr int kPrimitiveTriangleList = 4;
  static constexpr int kPrimitiveTriangleStrip = 5;
  void DrawPrimitive(int primitiveType, uint32 startVertex, uint32 primitiveCount);
  void SetSamplerState(int sampler, ITexture* texture, int state);
  ITexture* GetSamplerTexture(int sampler) const;
  // The size of render target 0, or of the back buffer (1280 x 720) when none is set.
  void GetTargetSize(uint32& width, uint32& height) const;

  // --- The default 2D effect: six default techniques, "Technique_PaletteColor", the matrix, colour
  // factor and sampler parameters, three mask colours, two tint vectors, the inverse gamma and
  // "g_aPaletteColor" (64 float3). Made on first use; SetDefault2dFx replaces it (tests).
  EffectWrapper* GetDefault2dFx();
  void SetDefault2dFx(EffectWrapper* effect);
  // Matrix, colour factor and sampler, in that order.
  void GetDefault2dFxDefaultHandle(uint32* matrix, uint32* colourFactor, uint32* sampler);
  void GetDefault2dFxMaskHandle(uint32* mask0, uint32* mask1, uint32* mask2);
  void GetDefault2dFxTintHandle(uint32* multiplier, uint32* offset);
  uint32 GetDefault2dFxInverseGammaHandle();
  // which: 0 to 5 of the default-2D-technique enumeration; 0 outside it.
  uint32 GetDefault2dFxDefaultTechniqueHandle(int which);
  static const char* const kDefault2dTechniques[6];

 private:
  struct StateKey {
    static uint32 Of(int group, int number) { return (static_cast<uint32>(group) << 16) | static_cast<uint32>(number & 0xFFFF); }
  };
  // States by key, in the order their keys were first set, in one block: saving and restoring them
  // around a pass is one copy. The table stays small, and most of a pass's states come in anew after
  // the pop that ended the last one took them away: a new key is appended without moving the others, and
  // a key is looked for from the latest one back, and not at all when its bit of the table's mask is
  // clear. Only ToMap gives them in key order.
  template <class V>
  class StateTable {
   public:
    void Set(uint32 key, V value) {
      const size_t at = IndexOf(key);
      if (at < m_entries.size()) {
        m_entries[at].second = value;
      } else {
        m_entries.emplace_back(key, value);
        m_held |= Bit(key);
      }
    }
    const V* Find(uint32 key) const {
      const size_t at = IndexOf(key);
      return at < m_entries.size() ? &m_entries[at].second : nullptr;
    }
    std::map<uint32, V> ToMap() const { return std::map<uint32, V>(m_entries.begin(), m_entries.end()); }
    void Swap(StateTable& other) {
      m_entries.swap(other.m_entries);
      std::swap(m_held, other.m_held);
    }

   private:
    // One of 64 bits for a key, from the top bits of a multiplicative hash; the table's mask holds the
    // bits of all its keys, so a key whose bit is clear is not held.
    static uint64 Bit(uint32 key) { return uint64{1} << ((key * 0x9E3779B1u) >> 26); }
    // Where the key is held (once at most), or the size when it is not.
    size_t IndexOf(uint32 key) const {
      if ((m_held & Bit(key)) == 0) return m_entries.size();
      for (size_t i = m_entries.size(); i-- > 0;) {
        if (m_entries[i].first == key) return i;
      }
      return m_entries.size();
    }
    std::vector<std::pair<uint32, V>> m_entries;
    uint64 m_held = 0;
  };
  DrawCall& Append(const char* call);
  void PushCall(std::string line);
  void RecordVertexDraw(const char* call, int primitiveType, int baseVertex, uint32 numVertices, uint32 primitiveCount);

  std::atomic<int> m_createdTextures{0};
  mutable DeviceLock m_drawLock;
  int m_cooperativeStatus = 0;
  int m_sceneDepth = 0;
  ITexture* m_targets[kMaxTargets] = {};
  // Targets and texture states hold no references: the caller keeps them while it draws.
  std::vector<std::array<ITexture*, kMaxTargets>> m_savedTargets;
  StateTable<uint32> m_states;
  StateTable<ITexture*> m_textureStates;
  // The saved state sets: the first m_savedStateCount are pushed; the slots above them keep their blocks
  // from earlier pushes, so a push copies into a block already made and a pop exchanges blocks.
  std::vector<std::pair<StateTable<uint32>, StateTable<ITexture*>>> m_savedStates;
  size_t m_savedStateCount = 0;
  static constexpr int kTransformCount = 8;
  float m_transforms[kTransformCount][16] = {};
  // Under the device's lock, the index checked.
  void StoreTransform(int index, const float* matrix) {
    std::memcpy(m_transforms[index], matrix, sizeof m_transforms[index]);
  }
  bool m_refuseBuffers = false;
  CVertexDeclaration* m_declaration = nullptr;
  IVertexBuffer* m_vertexBuffers[4] = {};
  const void* m_instanceBuffer = nullptr;
  ITexture* m_samplers[8] = {};
  ITexture* m_heightMap = nullptr;
  float m_heightMapRect[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  float m_heightMapRange[2] = {0.0f, 0.0f};
  float m_tessellationRect[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  float m_tessellationFading[2] = {0.0f, 0.0f};
  float m_tessellationUV[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  EffectWrapper* m_default2dFx = nullptr;
  int m_viewport[4] = {0, 0, 0, 0};
  std::vector<DrawCall> m_log;
  DrawCall m_unkept;  // what Append hands out while the logs are not kept
  std::vector<std::string> m_callLog;
  static std::atomic<bool> s_logsKept;
  uint32 m_clearColor = 0;
  int m_lightsNum = 0;
  std::vector<CObject3d*> m_lightSlots;  // each held (a reference) until replaced
  uint32 m_globalAmbient = 0;
  float m_specularIntensity = 1.0f;
  float m_envModifier[4] = {1, 1, 1, 1};
  float m_diffuseModifier[4] = {1, 0, 0, 0};
  SHLighting m_shLighting;
  float m_ambientCube[6][4] = {};
  int m_ambientUpdates = 0;
  float m_evolvingAmounts[3] = {0.0f, 0.0f, 1.0f};
  bool m_benderEnabled = false;
  bool m_occluderEnabled = false;
  void* m_engineHeld = this;
  bool m_hdr = false;
  bool m_in2d = false;
  ITexture* m_depthStencil = nullptr;
  uint32 m_displayWidth = 1280;
  uint32 m_displayHeight = 720;
  ITexture* m_displayBuffer = nullptr;     // owned
  ITexture* m_displayDepth = nullptr;      // owned
  ITexture* m_placeholder = nullptr;       // owned
  uint32 m_backgroundColor = 0xFF000000u;
  float m_defaultLodBias = 0.0f;
  float m_lodBias = 0.0f;
  const void* m_dynamicShadowmap = nullptr;
  float m_shadowFading[2] = {0.0f, 0.0f};
  bool m_shadowmapEnabled = true;
  ITexture* m_dynamicReflection = nullptr;  // not counted
  ITexture* m_lightingMap = nullptr;        // not counted
  float m_lightingMapWorld[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  uint32 m_capabilityWord = 0x40000000u;
  float m_reflectionFading[2] = {0.0f, 0.0f};
  float m_envReflCentre[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  ITexture* m_shadowmap = nullptr;          // not counted
};

}  // namespace KIV
