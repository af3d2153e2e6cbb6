#include "kiv/render/Buffers.h"

#include <cstring>
#include <new>

namespace KIV {

CIndexBuffer::CIndexBuffer(uint32 indexCount, uint32 format) : m_format(format), m_indices(indexCount) {}

uint16* CIndexBuffer::Lock(int) {
  if (m_locked) return nullptr;
  m_locked = true;
  return m_indices.data();
}

bool CIndexBuffer::Unlock() {
  if (!m_locked) return false;
  m_locked = false;
  return true;
}

IVertexBuffer* InstanceBufferMaker::Create(CRenderDevice*, uint32 flags, uint32 count) {
  IVertexBuffer* buffer = NewObject<IVertexBuffer>(count, static_cast<uint32>(sizeof(InstanceRecord)));
  if (buffer == nullptr) return nullptr;
  buffer->SetInstanceFlags(flags != 0 ? flags : 0x1u);
  InstanceRecord* records = reinterpret_cast<InstanceRecord*>(buffer->GetData());
  for (uint32 i = 0; i < count; ++i) new (&records[i]) InstanceRecord();
  return buffer;
}

bool InstanceBufferMaker::GetInstanceData(IVertexBuffer* buffer, InstanceData& out) {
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
  if (!GetInstanceData(buffer, data) || index < 0 || static_cast<uint32>(index) >= data.count) return nullptr;
  return &data.records[index];
}

bool InstanceBufferMaker::SetTransform(IVertexBuffer* buffer, int index, const float columns[3][4]) {
  InstanceRecord* r = At(buffer, index);
  if (r == nullptr) return false;
  std::memcpy(r->matrix, columns, sizeof r->matrix);
  return true;
}

bool InstanceBufferMaker::SetTranslation(IVertexBuffer* buffer, int index, const float* xyz) {
  InstanceRecord* r = At(buffer, index);
  if (r == nullptr) return false;
  std::memcpy(r->translation, xyz, sizeof r->translation);
  return true;
}

bool InstanceBufferMaker::SetRotation(IVertexBuffer* buffer, int index, const float* quaternion) {
  InstanceRecord* r = At(buffer, index);
  if (r == nullptr) return false;
  std::memcpy(r->rotation, quaternion, sizeof r->rotation);
  return true;
}

bool InstanceBufferMaker::SetScale(IVertexBuffer* buffer, int index, const float* xyz) {
  InstanceRecord* r = At(buffer, index);
  if (r == nullptr) return false;
  std::memcpy(r->scale, xyz, sizeof r->scale);
  return true;
}

bool InstanceBufferMaker::SetTranslationAndMaxScale(IVertexBuffer* buffer, int index, const float* xyzs) {
  InstanceRecord* r = At(buffer, index);
  if (r == nullptr) return false;
  std::memcpy(r->translationScale, xyzs, sizeof r->translationScale);
  return true;
}

bool InstanceBufferMaker::SetUVShift(IVertexBuffer* buffer, int index, const float* uv) {
  InstanceRecord* r = At(buffer, index);
  if (r == nullptr) return false;
  std::memcpy(r->uvShift, uv, sizeof r->uvShift);
  return true;
}

bool InstanceBufferMaker::SetBakedTextureUVShift(IVertexBuffer* buffer, int index, const float* uv) {
  InstanceRecord* r = At(buffer, index);
  if (r == nullptr) return false;
  std::memcpy(r->bakedUvShift, uv, sizeof r->bakedUvShift);
  return true;
}

bool InstanceBufferMaker::SetMorphWeight(IVertexBuffer* buffer, int index, const float* weights8) {
  InstanceRecord* r = At(buffer, index);
  if (r == nullptr) return false;
  std::memcpy(r->morphWeight, weights8, sizeof r->morphWeight);
  return true;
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
    if (data.records[i].identifier == identifier) return static_cast<int>(i);
  }
  return -1;
}

}  // namespace KIV
