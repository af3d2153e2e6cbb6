#pragma once
// Index and instance buffers of the headless device. A buffer keeps its bytes so that what the game
// writes can be read back.
//
// An instance buffer is a vertex buffer (KIV::IVertexBuffer) whose records are InstanceRecord
// entries and whose
// instance flags (non-zero) say which parts of a record the model uses: 0x1 translation,
// 0x2 rotation (quaternion), 0x4 scale, 0x40 full 3 x 4 matrix, 0x800 translation with a uniform
// scale, 0x10 UV shift, 0x100 identifier, 0x8000 baked-texture UV shift.
#include <vector>

#include "kiv/core/Types.h"
#include "kiv/render/Object.h"
#include "kiv/render/VertexBuffer.h"

namespace KIV {

class CRenderDevice;

// The engine class of vertex and instance buffers made through the device.
inline constexpr uint32 kVertexBufferClass = 0x45966538u;
// Lock modes.
inline constexpr int kLockRead = 1;
inline constexpr int kLockWrite = 2;

class KIV_API CIndexBuffer : public NamedObject {
 public:
  static constexpr uint32 kFormatIndex16 = 101;
  static constexpr uint32 kFormatIndex32 = 102;

  CIndexBuffer(uint32 indexCount, uint32 format);
  uint32 GetIndexCount() const { return m_count; }
  uint32 GetFormat() const { return m_format; }
  bool Is32Bit() const { return m_format == kFormatIndex32; }
  // Null when a lock is already open, or for the other index width.
  uint16* Lock(int mode);
  uint32* Lock32(int mode);
  bool Unlock();
  bool IsLocked() const { return m_locked; }
  const uint16* GetData() const { return m_indices.data(); }
  // Index i of the buffer, of either width (0 past the end).
  uint32 GetIndex(uint32 i) const {
    if (i >= m_count) return 0u;
    return Is32Bit() ? m_indices32[i] : m_indices[i];
  }

 private:
  uint32 m_format;
  uint32 m_count;
  bool m_locked = false;
  std::vector<uint16> m_indices;
  std::vector<uint32> m_indices32;
};

// One instance as the instance buffers hold it.
struct InstanceRecord {
  float translation[3] = {0, 0, 0};
  float rotation[4] = {0, 0, 0, 1};  // x, y, z, w
  float scale[3] = {1, 1, 1};
  // Three vectors, the columns of a 3 x 4 matrix, the translation in the fourth element.
  float matrix[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
  float translationScale[4] = {0, 0, 0, 1};  // translation and uniform scale
  float uvShift[2] = {0, 0};
  float bakedUvShift[2] = {0, 0};
  uint32 identifier = 0;
  uint8 flagByte = 0;  // bit 7: the record carries morph vectors
  float morphVectors[2][4] = {{0, 0, 0, 0}, {0, 0, 0, 0}};
  float morphWeight[8] = {0, 0, 0, 0, 0, 0, 0, 0};
};

struct InstanceData {
  uint32 flags = 0;
  uint32 count = 0;
  InstanceRecord* records = nullptr;
};

class KIV_API InstanceBufferMaker {
 public:
  // A new instance buffer of count records (default records), with one reference, or null.
  static IVertexBuffer* Create(CRenderDevice* device, uint32 flags, uint32 count);
  // False for no buffer or a buffer without instance data.
  static bool GetInstanceData(IVertexBuffer* buffer, InstanceData& out);
  // Each writer answers false for no instance data or an index outside the buffer.
  static bool SetTransform(IVertexBuffer* buffer, int index, const float columns[3][4]);
  static bool SetTranslation(IVertexBuffer* buffer, int index, const float* xyz);
  static bool SetRotation(IVertexBuffer* buffer, int index, const float* quaternion);
  static bool SetScale(IVertexBuffer* buffer, int index, const float* xyz);
  static bool SetTranslationAndMaxScale(IVertexBuffer* buffer, int index, const float* xyzs);
  static bool SetUVShift(IVertexBuffer* buffer, int index, const float* uv);
  static bool SetBakedTextureUVShift(IVertexBuffer* buffer, int index, const float* uv);
  static bool SetMorphWeight(IVertexBuffer* buffer, int index, const float* weights8);
  static bool GetIdentifier(IVertexBuffer* buffer, int index, uint32& out);
  // The first record with the identifier, or -1.
  static int FindByIdentifier(IVertexBuffer* buffer, uint32 identifier);

 private:
  static InstanceRecord* At(IVertexBuffer* buffer, int index);
};

}  // namespace KIV
