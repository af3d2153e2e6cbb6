#include "kiv/render/VertexBuffer.h"

namespace KIV {

uint32 VertexElementSize(uint16 type) {
  switch (type) {
    case kVertexTypeFloat2: return 8;
    case kVertexTypeFloat3: return 12;
    case kVertexTypeColor: return 4;
    case kVertexTypeHalf2: return 4;
    default: return 0;
  }
}

IVertexBuffer::IVertexBuffer(uint32 count, const VertexElement* elements) : m_count(count) {
  for (const VertexElement* e = elements; e != nullptr && e->type != kVertexTypeEnd; ++e) {
    m_elements.push_back(*e);
    m_stride += VertexElementSize(e->type);
  }
  m_bytes.assign(static_cast<size_t>(m_count) * m_stride, 0);
}

IVertexBuffer::IVertexBuffer(uint32 count, uint32 stride) : m_count(count), m_stride(stride) {
  m_bytes.assign(static_cast<size_t>(m_count) * m_stride, 0);
}

void* IVertexBuffer::LockData(int mode) {
  if (m_locked) return nullptr;
  m_locked = true;
  ++m_lockCount;
  m_lockMode = mode;
  return m_bytes.data();
}

void IVertexBuffer::UnlockData() { m_locked = false; }

}  // namespace KIV
