#pragma once
// KIV::CRenderDevice: the headless render device. It makes textures from ".dds" files (only the
// header is read: size, levels, format) and keeps no pixels.
//
// ".dds" header, little-endian: "DDS ", header size 124, flags, height, width, pitch, depth, level
// count (0 means 1), 11 reserved words, pixel format (size 32, flags, four-character code, bit
// count, four masks), four caps words, one reserved word: 128 bytes in all.
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "kiv/core/Types.h"

namespace KIV {

class ITexture;
class EffectWrapper;
struct SInitEffectParams;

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
  // The device every headless engine shares.
  static CRenderDevice* GetDefault();

  // An effect from its text form (EffectWrapper) with one reference, or null.
  EffectWrapper* LoadEffect(const char* path, const SInitEffectParams& params);
  // A new 2D texture named `name` from the ".dds" (or ".tga") file (read through the engine's file system),
  // with one reference; null when the file cannot be read or is not a well-formed ".dds" file. The usage
  // values are kept for the record and change nothing here.
  ITexture* CreateTextureFromFile(const char* path, const char* name, int usage, int pool, int filter, int levels);
  int GetCreatedTextureCount() const { return m_createdTextures.load(); }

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
  // Whether the device keeps stacks of targets and states (it does).
  bool KeepsStateStacks() const { return true; }

  void SetRenderTarget(int index, ITexture* texture);
  ITexture* GetRenderTarget(int index) const;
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

  // Transforms 0 (world), 1 (view) and 2 (projection), 16 floats each.
  void SetTransform(int index, const float* matrix);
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
    std::string technique;
    std::map<uint32, uint32> states;  // (group << 16 | number) -> value, at the time of the call
  };

  void ClearRenderTarget(uint32 flags, uint32 colour, float depth, uint32 stencil);
  void Resolve(uint32 flags);
  // Copies the content of source into destination (both recorded).
  void ConvertTexture(ITexture* source, ITexture* destination);
  // primitiveType 3: a strip of two triangles over the four vertices.
  void DrawIndexedPrimitiveUP(int primitiveType, const Vertex2d* vertices, int vertexCount, int primitiveCount,
                              uint32 colour, int sampler);
  // Records the texture of the misc texture state as the one drawn.
  void DrawFullscreenQuad2d(float x, float y, const char* technique);
  // Any other recorded call (effect passes, mesh draws).
  void Record(const char* call, const char* label);

  std::vector<DrawCall> GetDrawLog() const;
  void ClearDrawLog();

 private:
  struct StateKey {
    static uint32 Of(int group, int number) { return (static_cast<uint32>(group) << 16) | static_cast<uint32>(number & 0xFFFF); }
  };
  DrawCall& Append(const char* call);

  std::atomic<int> m_createdTextures{0};
  mutable std::recursive_mutex m_drawLock;
  int m_cooperativeStatus = 0;
  int m_sceneDepth = 0;
  ITexture* m_targets[kMaxTargets] = {};
  // Targets and texture states hold no references: the caller keeps them while it draws.
  std::vector<std::vector<ITexture*>> m_savedTargets;
  std::map<uint32, uint32> m_states;
  std::map<uint32, ITexture*> m_textureStates;
  std::vector<std::pair<std::map<uint32, uint32>, std::map<uint32, ITexture*>>> m_savedStates;
  float m_transforms[3][16] = {};
  int m_viewport[4] = {0, 0, 0, 0};
  std::vector<DrawCall> m_log;
};

}  // namespace KIV
