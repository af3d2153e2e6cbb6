/*
 * Keeps a vertex buffer's bytes in memory and finds positions in them through the element list.
 * The constructor derives the stride from that list, and PositionOffset repeats the same running
 * sum, so both depend on VertexElementSize.
 */
#include "kiv/render/VertexBuffer.h"

#include <cstring>

namespace KIV {

uint32 VertexElementSize(uint16 type) {
  switch (type) {
    case kVertexTypeFloat2: return 8;
    case kVertexTypeFloat3: return 12;
    case kVertexTypeFloat4: return 16;
    case kVertexTypeColor: return 4;
    case kVertexTypeHalf2: return 4;
    case kVertexTypeHalf4: return 8;
    default: return 0;
  }
}

IVertexBuffer::IVertexBuffer(uint32 count, const VertexElement* elements) : m_count(count) {
  for (const VertexElement* e = elements; e != nullptr && e->type != kVertexTypeEnd; ++e) {
    m_elements.push_back(*e);
    // Elements are packed without padding: three floats, a colour and two floats give 12 + 4 + 8 =
    // 24 bytes.
    m_stride += VertexElementSize(e->type);
  }
  // Widened before multiplying, so that count times stride does not wrap at 32 bits where size_t
  // is wider.
  m_bytes.assign(static_cast<size_t>(m_count) * m_stride, 0);
}

IVertexBuffer::IVertexBuffer(uint32 count, uint32 stride) : m_count(count), m_stride(stride) {
  m_bytes.assign(static_cast<size_t>(m_count) * m_stride, 0);
}

void* IVertexBuffer::LockData(int mode) {
  // Locks do not nest: a second one gets null and leaves the count and mode alone.
  if (m_locked) return nullptr;
  m_locked = true;
  ++m_lockCount;
  m_lockMode = mode;
  return m_bytes.data();
}

void IVertexBuffer::UnlockData() { m_locked = false; }

namespace {
// Byte offset of the three-float position element, or -1.
int PositionOffset(const std::vector<VertexElement>& elements) {
  uint32 offset = 0;
  for (const VertexElement& e : elements) {
    if (e.usage == kVertexUsagePosition && e.type == kVertexTypeFloat3) return static_cast<int>(offset);
    offset += VertexElementSize(e.type);
  }
  return -1;
}
}  // namespace

bool IVertexBuffer::HasPositions() const { return PositionOffset(m_elements) >= 0; }

bool IVertexBuffer::GetPosition(const void* locked, uint32 index, float out[3]) const {
  const int offset = PositionOffset(m_elements);
  // A buffer built from a bare stride has no elements, so it ends here with out untouched.
  if (locked == nullptr || offset < 0 || index >= m_count) return false;
  // With stride 24 and offset 0, vertex 2 is read from byte 48.
  std::memcpy(out, static_cast<const uint8*>(locked) + static_cast<size_t>(index) * m_stride + offset, 3 * sizeof(float));
  return true;
}

}  // namespace KIV
