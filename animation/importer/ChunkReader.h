#pragma once
// Field-by-field reading of chunk bodies: byte swaps for big-endian files, the coordinate-system
// rules, and string fields bounded by the bytes left in the file.
#include <cstdint>
#include <cstring>

#include "animation/importer/Importer.h"
#include "animation/mcore/Matrix.h"

namespace AnimKit {

// Little-endian or swapped field access over a byte record already read.
class RecordView {
 public:
  RecordView(const uint8_t* data, bool bigEndian) : m_data(data), m_big(bigEndian) {}
  uint32_t U32(uint32_t off) const {
    const uint8_t* p = m_data + off;
    return m_big ? (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]
                 : uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
  }
  int32_t I32(uint32_t off) const { return static_cast<int32_t>(U32(off)); }
  uint16_t U16(uint32_t off) const {
    const uint8_t* p = m_data + off;
    return m_big ? static_cast<uint16_t>((p[0] << 8) | p[1]) : static_cast<uint16_t>(p[0] | (p[1] << 8));
  }
  uint8_t U8(uint32_t off) const { return m_data[off]; }
  float F32(uint32_t off) const {
    const uint32_t u = U32(off);
    float f;
    std::memcpy(&f, &u, 4);
    return f;
  }
  MCore::Vector3 Vec3(uint32_t off) const { return {F32(off), F32(off + 4), F32(off + 8)}; }
  MCore::Quaternion Quat(uint32_t off) const { return {F32(off), F32(off + 4), F32(off + 8), F32(off + 12)}; }

 private:
  const uint8_t* m_data;
  bool m_big;
};

// Reads exactly 'size' bytes of a record, or fails.
inline bool ReadRecord(MCore::Stream* stream, uint8_t* out, uint32_t size) { return stream->ReadExact(out, size); }

// A string field into the load's shared buffer; null when the count passes the end of the file.
const char* ReadStringField(MCore::Stream* stream, ImportParameters& params);

// Where the body of the chunk being read ends, from the chunk header in front of the stream's
// position (a processor asks before it reads anything); never past the end of the file.
uint32_t ChunkBodyEnd(MCore::Stream* stream, const ImportParameters& params);

// The coordinate-system rules the readers apply after the swap.
MCore::Vector3 ConvertPosition(const MCore::Vector3& v);
MCore::Vector3 ConvertScale(const MCore::Vector3& v);
// Converted, normalised and turned to w >= 0.
MCore::Quaternion ConvertRotation(const MCore::Quaternion& q);
void ConvertMatrix(MCore::Matrix& m);

}  // namespace AnimKit
