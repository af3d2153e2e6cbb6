/*
 * Keeps index data and per-instance records in plain memory so they can be written and read back.
 * An index buffer fills one of two vectors, chosen by its format, and lends out a pointer under a
 * single lock. Instance records live in the bytes of a vertex buffer; the writers reach a record
 * through At, which relies on GetInstanceData to recognise the buffer and then checks the index.
 */
#include "kiv/render/Buffers.h"

#include <cstring>
#include <new>

namespace KIV {

// A format other than kFormatIndex32 gets 16-bit storage. The vector of the other width stays
// empty.
CIndexBuffer::CIndexBuffer(uint32 indexCount, uint32 format) : m_format(format), m_count(indexCount) {
  if (Is32Bit()) m_indices32.resize(indexCount);
  else m_indices.resize(indexCount);
}

// One flag serves both widths, so a second lock before Unlock gets null. The mode is ignored.
uint16* CIndexBuffer::Lock(int) {
  if (m_locked || Is32Bit()) return nullptr;
  m_locked = true;
  return m_indices.data();
}

uint32* CIndexBuffer::Lock32(int) {
  if (m_locked || !Is32Bit()) return nullptr;
  m_locked = true;
  return m_indices32.data();
}

bool CIndexBuffer::Unlock() {
  if (!m_locked) return false;
  m_locked = false;
  return true;
}

IVertexBuffer* InstanceBufferMaker::Create(CRenderDevice*, uint32 flags, uint32 count) {
  IVertexBuffer* buffer = NewObject<IVertexBuffer>(count, static_cast<uint32>(sizeof(InstanceRecord)));
  if (buffer == nullptr) return nullptr;
  // GetInstanceData takes zero flags to mean no instance data, so 0 becomes 0x1.
  buffer->SetInstanceFlags(flags != 0 ? flags : 0x1u);
  InstanceRecord* records = reinterpret_cast<InstanceRecord*>(buffer->GetData());
  // Constructs the records in place, so that scales start at 1 and matrices at identity.
  for (uint32 i = 0; i < count; ++i) new (&records[i]) InstanceRecord();
  return buffer;
}

bool InstanceBufferMaker::GetInstanceData(IVertexBuffer* buffer, InstanceData& out) {
  // The stride test keeps an ordinary vertex buffer from being read as InstanceRecord entries. On
  // failure out is left untouched.
  if (buffer == nullptr || buffer->GetInstanceFlags() == 0 || buffer->GetStride() != sizeof(InstanceRecord)) {
    return false;
  }
  out.flags = buffer->GetInstanceFlags();
  out.count = buffer->GetNumElements();
  out.records = reinterpret_cast<InstanceRecord*>(buffer->GetData());
  return true;
}

InstanceRecord* InstanceBufferMaker::At(IVertexBuffer* buffer, int index) {
  InstanceData data;
  // The sign is tested before the cast, since -1 as uint32 is 4294967295. With a count of 4,
  // indices 0 to 3 pass.
  if (!GetInstanceData(buffer, data) || index < 0 || static_cast<uint32>(index) >= data.count) return nullptr;
  return &data.records[index];
}

namespace {
// Copies one part of an instance record from the values.
template <size_t N>
bool SetPart(InstanceRecord* record, float (InstanceRecord::*part)[N], const float* values) {
  if (record == nullptr) return false;
  // N comes from the field's own array type: translation copies 3 floats, morphWeight 8. The
  // values must hold that many.
  std::memcpy(record->*part, values, sizeof(float) * N);
  return true;
}
}  // namespace

bool InstanceBufferMaker::SetTransform(IVertexBuffer* buffer, int index, const float columns[3][4]) {
  InstanceRecord* r = At(buffer, index);
  if (r == nullptr) return false;
  std::memcpy(r->matrix, columns, sizeof r->matrix);
  return true;
}

bool InstanceBufferMaker::SetTranslation(IVertexBuffer* buffer, int index, const float* xyz) {
  return SetPart(At(buffer, index), &InstanceRecord::translation, xyz);
}

bool InstanceBufferMaker::SetRotation(IVertexBuffer* buffer, int index, const float* quaternion) {
  return SetPart(At(buffer, index), &InstanceRecord::rotation, quaternion);
}

bool InstanceBufferMaker::SetScale(IVertexBuffer* buffer, int index, const float* xyz) {
  return SetPart(At(buffer, index), &InstanceRecord::scale, xyz);
}

bool InstanceBufferMaker::SetTranslationAndMaxScale(IVertexBuffer* buffer, int index, const float* xyzs) {
  return SetPart(At(buffer, index), &InstanceRecord::translationScale, xyzs);
}

bool InstanceBufferMaker::SetUVShift(IVertexBuffer* buffer, int index, const float* uv) {
  return SetPart(At(buffer, index), &InstanceRecord::uvShift, uv);
}

bool InstanceBufferMaker::SetBakedTextureUVShift(IVertexBuffer* buffer, int index, const float* uv) {
  return SetPart(At(buffer, index), &InstanceRecord::bakedUvShift, uv);
}

bool InstanceBufferMaker::SetMorphWeight(IVertexBuffer* buffer, int index, const float* weights8) {
  return SetPart(At(buffer, index), &InstanceRecord::morphWeight, weights8);
}

bool InstanceBufferMaker::GetIdentifier(IVertexBuffer* buffer, int index, uint32& out) {
  InstanceRecord* r = At(buffer, index);
  if (r == nullptr) return false;
  out = r->identifier;
  return true;
}

int InstanceBufferMaker::FindByIdentifier(IVertexBuffer* buffer, uint32 identifier) {
  InstanceData data;
  if (!GetInstanceData(buffer, data)) return -1;
  for (uint32 i = 0; i < data.count; ++i) {
    // Records start with identifier 0, so a search for 0 finds the first one still at its default.
    if (data.records[i].identifier == identifier) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace KIV
