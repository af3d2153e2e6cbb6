#pragma once
// IGraphicResourceSource: what the skid trails and the drawables take from the game's graphic
// resources: textures by path and group, vertex and index buffers. Each answer is a counted engine
// object (the caller's reference) or null. DeviceResourceSource answers from a render device.
#include "kiv/core/Types.h"

namespace KIV {
class CIndexBuffer;
class CRenderDevice;
class EffectWrapper;
class ITexture;
class IVertexBuffer;
struct VertexElement;
}  // namespace KIV

class IGraphicResourceSource {
 public:
  virtual ~IGraphicResourceSource() = default;
  virtual KIV::ITexture* LoadTexture(const char* path, const char* group) = 0;
  // layout ends with KIV::kVertexElementEnd.
  virtual KIV::IVertexBuffer* CreateVertexBuffer(KIV::uint32 usage, KIV::uint32 count,
                                                 const KIV::VertexElement* layout) = 0;
  virtual KIV::CIndexBuffer* CreateIndexBuffer(KIV::uint32 count) = 0;
  // An effect by name with its default parameters, or null when it cannot be had.
  virtual KIV::EffectWrapper* LoadEffect(const char* name) {
    (void)name;
    return nullptr;
  }
};

class DeviceResourceSource : public IGraphicResourceSource {
 public:
  explicit DeviceResourceSource(KIV::CRenderDevice* device) : m_pDevice(device) {}
  // The texture is named after its path; null when the file does not load.
  KIV::ITexture* LoadTexture(const char* path, const char* group) override;
  KIV::IVertexBuffer* CreateVertexBuffer(KIV::uint32 usage, KIV::uint32 count,
                                         const KIV::VertexElement* layout) override;
  KIV::CIndexBuffer* CreateIndexBuffer(KIV::uint32 count) override;
  // "Gfx\\Shaders\\" + name + ".fx".
  KIV::EffectWrapper* LoadEffect(const char* name) override;
  KIV::CRenderDevice* GetDevice() const { return m_pDevice; }

 private:
  KIV::CRenderDevice* m_pDevice;
};
