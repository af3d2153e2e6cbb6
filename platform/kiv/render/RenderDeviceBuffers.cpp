// Vertex buffers, indexed draws and the default 2D effect of the headless render device.
#include <cstring>

#include "kiv/render/Effect.h"
#include "kiv/render/RenderContexts.h"
#include "kiv/render/RenderDevice.h"
#include "kiv/render/RenderObjects.h"
#include "kiv/render/VertexBuffer.h"

namespace KIV {

namespace {

constexpr float kIdentityTransform[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Enough of IEEE half precision to read back what was written.
float HalfBitsToFloat(uint16 h) {
  // Works on the bit pattern: the sign moves from bit 15 to bit 31, the exponent is rebiased from
  // 15 to 127 and the ten mantissa bits move up by 13. For example 0xC000 has its sign set and
  // exponent 16, which becomes 128, so the result is -2.0.
  const uint32 sign = static_cast<uint32>(h & 0x8000u) << 16;
  uint32 exponent = (h >> 10) & 0x1Fu;
  uint32 mantissa = h & 0x3FFu;
  uint32 bits;
  if (exponent == 0) {
    if (mantissa == 0) {
      bits = sign;
    } else {
      // A subnormal half has no implied leading one, so the loop shifts the mantissa until bit 10
      // is set and lowers the exponent once per shift. For 0x0200 one shift takes the exponent
      // from 113 to 112, giving 2 to the power -15. Zero is split off above because the loop would
      // never end on it.
      exponent = 127 - 15 + 1;
      while ((mantissa & 0x400u) == 0) {
        mantissa <<= 1;
        --exponent;
      }
      bits = sign | (exponent << 23) | ((mantissa & 0x3FFu) << 13);
    }
  } else if (exponent == 0x1F) {
    // Exponent 31 marks infinity or NaN; carrying the mantissa over keeps the two apart.
    bits = sign | 0x7F800000u | (mantissa << 13);
  } else {
    bits = sign | ((exponent + 127 - 15) << 23) | (mantissa << 13);
  }
  float out;
  // Copying the bytes avoids reading an integer through a float pointer, which the aliasing rules
  // forbid.
  std::memcpy(&out, &bits, sizeof out);
  return out;
}

// The handle getters below and kDefault2dTechniques look these names up as strings, so a rename
// here has to be made there too.
constexpr const char* kDefault2dFxText =
    "technique Default2d_Colour 1\n"
    "technique Default2d_Textured 1\n"
    "technique Default2d_MaskColour 1\n"
    "technique Default2d_MaskTextured 1\n"
    "technique Default2d_TintColour 1\n"
    "technique Default2d_TintTextured 1\n"
    "technique Technique_PaletteColor 1\n"
    "param g_mWorldViewProj\n"
    "param g_vColorFactor\n"
    "param g_tDiffuse\n"
    "param g_vMaskColor0\n"
    "param g_vMaskColor1\n"
    "param g_vMaskColor2\n"
    "param g_vTintMultiplier\n"
    "param g_vTintOffset\n"
    "param g_fInverseGamma\n"
    "param g_aPaletteColor\n";

}  // namespace

// The position in this array is the index GetDefault2dFxDefaultTechniqueHandle takes: 2 gives
// Default2d_MaskColour. Reordering the entries changes what callers get, and the bound of 6 there
// must follow the array's length.
const char* const CRenderDevice::kDefault2dTechniques[6] = {"Default2d_Colour",     "Default2d_Textured",
                                                            "Default2d_MaskColour", "Default2d_MaskTextured",
                                                            "Default2d_TintColour", "Default2d_TintTextured"};

CRenderDevice::CRenderDevice() {
  for (auto& transform : m_transforms) std::memcpy(transform, kIdentityTransform, sizeof kIdentityTransform);
}

IVertexBuffer* CRenderDevice::CreateVertexBuffer(uint32, uint32 count, const VertexElement* elements, uint32) {
  // An element list ends at kVertexTypeEnd, so one that starts with it describes no vertex and is
  // refused like a null list.
  if (m_refuseBuffers || count == 0 || elements == nullptr || elements[0].type == kVertexTypeEnd) return nullptr;
  return NewObject<IVertexBuffer>(count, elements);
}

CVertexDeclaration* CRenderDevice::CreateVertexDeclaration(IVertexBuffer* const* buffers, int count, const void*,
                                                           const Material*) {
  if (m_refuseBuffers || buffers == nullptr || count < 1 || buffers[0] == nullptr) return nullptr;
  // Only the first buffer's layout goes into the declaration; later buffers are neither checked
  // nor read.
  return NewObject<CVertexDeclaration>(buffers[0]->GetElements());
}

void CRenderDevice::SetVertexDeclaration(CVertexDeclaration* declaration) {
  std::lock_guard<DeviceLock> lock(m_drawLock);
  m_declaration = declaration;
}

void CRenderDevice::SetIndexBuffer(const void*) {}

void CRenderDevice::SetVertexBuffer(int stream, IVertexBuffer* buffer) {
  if (stream < 0 || stream >= 4) return;
  std::lock_guard<DeviceLock> lock(m_drawLock);
  // The device holds the stream it draws from: a pass may let its buffer go while it is still bound
  // (a world unloaded after its last frame), and a later draw must not read freed vertices.
  if (buffer != nullptr) buffer->AddRef();
  // The new buffer gained its reference first, so rebinding the buffer already in this stream
  // can't drop its count to zero on the way.
  SafeRelease(m_vertexBuffers[stream]);
  m_vertexBuffers[stream] = buffer;
}

void CRenderDevice::SetInstanceBuffer(const void* buffer, uint32, uint32, uint32) {
  std::lock_guard<DeviceLock> lock(m_drawLock);
  m_instanceBuffer = buffer;
}

const void* CRenderDevice::GetInstanceBuffer() const {
  std::lock_guard<DeviceLock> lock(m_drawLock);
  return m_instanceBuffer;
}

void CRenderDevice::DrawPrimitive(int primitiveType, uint32 startVertex, uint32 primitiveCount) {
  // A list reads three vertices per triangle, a strip two more than its triangles.
  const uint64 count = primitiveType == kPrimitiveTriangleList ? 3ull * primitiveCount : primitiveCount + 2ull;
  RecordVertexDraw("DrawPrimitive", primitiveType, static_cast<int>(startVertex), static_cast<uint32>(count),
                   primitiveCount);
}

void CRenderDevice::RecordVertexDraw(const char* call, int primitiveType, int baseVertex, uint32 numVertices,
                                     uint32 primitiveCount) {
  if (!LogsKept()) return;  // the draw's record, vertices and all, would only be dropped
  // m_drawLock has to be re-entrant: GetRenderStateTexture takes it again below while this method
  // holds it.
  std::lock_guard<DeviceLock> lock(m_drawLock);
  DrawCall& entry = Append(call);
  entry.texture = GetRenderStateTexture(eRenderStateMisc, kMiscTexture);
  if (entry.texture != nullptr) entry.textureName = entry.texture->GetName();
  entry.primitives = static_cast<int>(primitiveCount);
  entry.firstVertex = baseVertex;
  // The primitive type sits in the upper 16 bits, as in DrawIndexedPrimitiveUP; the lower half
  // stays zero because no sampler is passed here.
  entry.flags = static_cast<uint32>(primitiveType) << 16;
  std::memcpy(entry.world, m_transforms[0], sizeof entry.world);
  // Reads the member instead of calling GetDefault2dFx, so recording a draw doesn't create the
  // effect.
  if (m_default2dFx != nullptr) entry.technique = m_default2dFx->GetCurrentTechnique();
  const IVertexBuffer* buffer = m_vertexBuffers[0];
  // From here on, an early return leaves the entry in the log with its header fields but no
  // vertices.
  if (buffer == nullptr || baseVertex < 0) return;
  // Summed in 64 bits so that a large count can't wrap round and pass the check. Base 4 with 6
  // vertices ends at 10, which a buffer of 10 elements still satisfies.
  const uint64 end = static_cast<uint64>(baseVertex) + numVertices;
  if (end > buffer->GetNumElements()) return;  // reads nothing past the buffer
  for (uint32 i = 0; i < numVertices; ++i) {
    const uint8* v = buffer->GetData() + static_cast<size_t>(baseVertex + i) * buffer->GetStride();
    // Starts zeroed, so attributes the layout lacks read as zero in the log.
    Vertex2d out{};
    uint32 offset = 0;
    for (const VertexElement& e : buffer->GetElements()) {
      if (e.type == kVertexTypeFloat3 && e.usage == 0) {
        std::memcpy(&out.x, v + offset, 4);
        std::memcpy(&out.y, v + offset + 4, 4);
      } else if (e.type == kVertexTypeHalf2) {
        uint16 h[2];
        std::memcpy(h, v + offset, 4);
        out.s = HalfBitsToFloat(h[0]);
        out.t = HalfBitsToFloat(h[1]);
      } else if (e.type == kVertexTypeFloat2 && e.usage == kVertexUsageTexCoord) {
        std::memcpy(&out.s, v + offset, 4);
        std::memcpy(&out.t, v + offset + 4, 4);
      } else if (e.type == kVertexTypeColor) {
        std::memcpy(&out.colour, v + offset, 4);
      }
      // Elements lie packed in list order, so the offset must also move past the ones that aren't
      // decoded; otherwise every later attribute would be read from the wrong bytes.
      offset += VertexElementSize(e.type);
    }
    entry.vertices.push_back(out);
  }
}

void CRenderDevice::SetSamplerState(int sampler, ITexture* texture, int) {
  if (sampler < 0 || sampler >= 8) return;
  std::lock_guard<DeviceLock> lock(m_drawLock);
  m_samplers[sampler] = texture;
}

ITexture* CRenderDevice::GetSamplerTexture(int sampler) const {
  if (sampler < 0 || sampler >= 8) return nullptr;
  std::lock_guard<DeviceLock> lock(m_drawLock);
  return m_samplers[sampler];
}

void CRenderDevice::GetTargetSize(uint32& width, uint32& height) const {
  std::lock_guard<DeviceLock> lock(m_drawLock);
  if (m_targets[0] != nullptr) {
    width = m_targets[0]->GetWidth();
    height = m_targets[0]->GetHeight();
  } else {
    // With no target in slot 0 callers still get a usable, non-zero size.
    width = 1280;
    height = 720;
  }
}

EffectWrapper* CRenderDevice::GetDefault2dFx() {
  std::lock_guard<DeviceLock> lock(m_drawLock);
  // The effect is created and parsed on first use. After SetDefault2dFx(nullptr) the next call
  // builds the built-in one again. No reference is added for the caller, so the pointer is
  // borrowed from the device.
  if (m_default2dFx == nullptr) {
    m_default2dFx = NewObject<EffectWrapper>();
    if (m_default2dFx != nullptr) m_default2dFx->Parse(kDefault2dFxText);
  }
  return m_default2dFx;
}

void CRenderDevice::SetDefault2dFx(EffectWrapper* effect) {
  std::lock_guard<DeviceLock> lock(m_drawLock);
  // Referenced before the old effect is released, so that setting the current effect again doesn't
  // destroy it.
  if (effect != nullptr) effect->AddRef();
  SafeRelease(m_default2dFx);
  m_default2dFx = effect;
}

void CRenderDevice::GetDefault2dFxDefaultHandle(uint32* matrix, uint32* colourFactor, uint32* sampler) {
  EffectWrapper* fx = GetDefault2dFx();
  // Each output is optional, and the ones asked for are always written: 0 stands for a missing
  // effect.
  if (matrix != nullptr) *matrix = fx != nullptr ? fx->GetParameterHandle("g_mWorldViewProj") : 0;
  if (colourFactor != nullptr) *colourFactor = fx != nullptr ? fx->GetParameterHandle("g_vColorFactor") : 0;
  if (sampler != nullptr) *sampler = fx != nullptr ? fx->GetParameterHandle("g_tDiffuse") : 0;
}

void CRenderDevice::GetDefault2dFxMaskHandle(uint32* mask0, uint32* mask1, uint32* mask2) {
  EffectWrapper* fx = GetDefault2dFx();
  if (mask0 != nullptr) *mask0 = fx != nullptr ? fx->GetParameterHandle("g_vMaskColor0") : 0;
  if (mask1 != nullptr) *mask1 = fx != nullptr ? fx->GetParameterHandle("g_vMaskColor1") : 0;
  if (mask2 != nullptr) *mask2 = fx != nullptr ? fx->GetParameterHandle("g_vMaskColor2") : 0;
}

void CRenderDevice::GetDefault2dFxTintHandle(uint32* multiplier, uint32* offset) {
  EffectWrapper* fx = GetDefault2dFx();
  if (multiplier != nullptr) *multiplier = fx != nullptr ? fx->GetParameterHandle("g_vTintMultiplier") : 0;
  if (offset != nullptr) *offset = fx != nullptr ? fx->GetParameterHandle("g_vTintOffset") : 0;
}

uint32 CRenderDevice::GetDefault2dFxInverseGammaHandle() {
  EffectWrapper* fx = GetDefault2dFx();
  return fx != nullptr ? fx->GetParameterHandle("g_fInverseGamma") : 0;
}

uint32 CRenderDevice::GetDefault2dFxDefaultTechniqueHandle(int which) {
  EffectWrapper* fx = GetDefault2dFx();
  if (fx == nullptr || which < 0 || which >= 6) return 0;
  return fx->GetTechniqueHandle(kDefault2dTechniques[which]);
}

}  // namespace KIV
