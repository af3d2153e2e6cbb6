/*
 * Passes requests for graphic resources straight to the render device and keeps nothing of what it
 * hands out; without a device the answer is null.
 */
#include "gamelib/world/GraphicResourceSource.h"

#include <string>

#include "kiv/render/Buffers.h"
#include "kiv/render/Effect.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/RenderObjects.h"

KIV::ITexture* DeviceResourceSource::LoadTexture(const char* path, const char*) {
  if (m_pDevice == nullptr || path == nullptr || path[0] == '\0') return nullptr;
  // The group plays no part here: calls with one path and different groups make the same request.
  return m_pDevice->CreateTextureFromFile(path, path, 4, 3, 0, 1);
}

KIV::IVertexBuffer* DeviceResourceSource::CreateVertexBuffer(KIV::uint32 usage, KIV::uint32 count,
                                                             const KIV::VertexElement* layout) {
  return m_pDevice != nullptr ? m_pDevice->CreateVertexBuffer(usage, count, layout, 0) : nullptr;
}

KIV::CIndexBuffer* DeviceResourceSource::CreateIndexBuffer(KIV::uint32 count) {
  return m_pDevice != nullptr ? m_pDevice->CreateIndexBuffer(count, KIV::CIndexBuffer::kFormatIndex16) : nullptr;
}

KIV::EffectWrapper* DeviceResourceSource::LoadEffect(const char* name) {
  // An empty name would still build a path, Gfx\Shaders\.fx, so it is refused first.
  if (m_pDevice == nullptr || name == nullptr || name[0] == '\0') return nullptr;
  const std::string path = std::string("Gfx\\Shaders\\") + name + ".fx";
  return m_pDevice->LoadEffect(path.c_str(), KIV::SInitEffectParams::DEFAULT);
}
