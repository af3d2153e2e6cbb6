/*
 * Walks a buffer's element list once to turn it into byte offsets, then copies single attributes
 * to or from a vertex at those offsets. An offset still at its initial -1 marks an element that is
 * absent or of another type, and its writer then does nothing. The element lists at the top are
 * constant tables, handed out by pointer.
 */
#include "gamelib/world/VertexLayout.h"

#include <algorithm>
#include <cstring>

#include "kiv/render/VertexBuffer.h"

namespace {

const KIV::VertexElement kPositionTexColour[] = {{KIV::kVertexTypeFloat3, KIV::kVertexUsagePosition, 0},
                                                 {KIV::kVertexTypeFloat2, KIV::kVertexUsageTexCoord, 0},
                                                 {KIV::kVertexTypeColor, KIV::kVertexUsageColor, 0},
                                                 KIV::kVertexElementEnd};
const KIV::VertexElement kPositionColour[] = {{KIV::kVertexTypeFloat3, KIV::kVertexUsagePosition, 0},
                                              {KIV::kVertexTypeColor, KIV::kVertexUsageColor, 0},
                                              KIV::kVertexElementEnd};
const KIV::VertexElement kPositionTex[] = {{KIV::kVertexTypeFloat3, KIV::kVertexUsagePosition, 0},
                                           {KIV::kVertexTypeFloat2, KIV::kVertexUsageTexCoord, 0},
                                           KIV::kVertexElementEnd};

// Adding 0.5 before the truncating cast rounds to the nearest step: 0.5 gives 127.5 + 0.5 = 128,
// and 1.0 gives 255.5, cut to 255.
KIV::uint8 ToByte(float value) {
  return static_cast<KIV::uint8>(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f);
}

}  // namespace

VertexLayout::VertexLayout(const KIV::IVertexBuffer* buffer) {
  if (buffer == nullptr) return;
  m_stride = buffer->GetStride();
  int offset = 0;
  for (const KIV::VertexElement& e : buffer->GetElements()) {
    // Only the first set of each usage is recorded; a second set of texture coordinates, for
    // example, is passed over but still moves the offset below.
    if (e.usageIndex == 0) {
      if (e.usage == KIV::kVertexUsagePosition && e.type == KIV::kVertexTypeFloat3) m_position = offset;
      if (e.usage == KIV::kVertexUsageNormal && e.type == KIV::kVertexTypeFloat3) m_normal = offset;
      if (e.usage == KIV::kVertexUsageTangent && e.type == KIV::kVertexTypeFloat3) m_tangent = offset;
      if (e.usage == KIV::kVertexUsageColor && e.type == KIV::kVertexTypeColor) m_colour = offset;
      if (e.usage == KIV::kVertexUsageTexCoord && e.type == KIV::kVertexTypeFloat2) m_texCoord = offset;
    }
    // Elements are taken as packed in list order, so the offset must advance past unrecorded ones
    // too. Position, texture coordinate and colour in that order land at 0, 12 and 20.
    offset += static_cast<int>(KIV::VertexElementSize(e.type));
  }
}

void VertexLayout::SetPosition(KIV::uint8* vertex, const float p[3]) const {
  if (m_position >= 0) std::memcpy(vertex + m_position, p, 12);
}

void VertexLayout::GetPosition(const KIV::uint8* vertex, float p[3]) const {
  if (m_position >= 0) {
    std::memcpy(p, vertex + m_position, 12);
  } else {
    // Without a position the caller still gets defined values, the origin.
    p[0] = p[1] = p[2] = 0.0f;
  }
}

void VertexLayout::SetNormal(KIV::uint8* vertex, const float n[3]) const {
  if (m_normal >= 0) std::memcpy(vertex + m_normal, n, 12);
}

void VertexLayout::SetTangent(KIV::uint8* vertex, const float t[3]) const {
  if (m_tangent >= 0) std::memcpy(vertex + m_tangent, t, 12);
}

void VertexLayout::SetTexCoord(KIV::uint8* vertex, float u, float v) const {
  if (m_texCoord < 0) return;
  const float uv[2] = {u, v};
  std::memcpy(vertex + m_texCoord, uv, 8);
}

void VertexLayout::SetColour(KIV::uint8* vertex, KIV::uint32 argb) const {
  if (m_colour >= 0) std::memcpy(vertex + m_colour, &argb, 4);
}

KIV::uint32 VertexLayout::PackColour(const float rgba[4]) {
  // Alpha takes the top byte, then red, green and blue: opaque red {1, 0, 0, 1} packs to
  // 0xFFFF0000.
  return (static_cast<KIV::uint32>(ToByte(rgba[3])) << 24) | (static_cast<KIV::uint32>(ToByte(rgba[0])) << 16) |
         (static_cast<KIV::uint32>(ToByte(rgba[1])) << 8) | ToByte(rgba[2]);
}

void VertexLayout::SetColour(KIV::uint8* vertex, const float rgba[4]) const { SetColour(vertex, PackColour(rgba)); }

const KIV::VertexElement* VertexLayout::PositionTexColour() { return kPositionTexColour; }
const KIV::VertexElement* VertexLayout::PositionColour() { return kPositionColour; }
const KIV::VertexElement* VertexLayout::PositionTex() { return kPositionTex; }
