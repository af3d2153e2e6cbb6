#pragma once
// Field-by-field reading of the terrain files from memory: little-endian (adjacency maps) or
// big-endian (height maps). A read past the end yields zeros and marks the reader failed, so a loader
// reads a section and tests Failed once; counts are checked against Remaining before any allocation.
#include <cstddef>
#include <cstring>
#include <vector>

#include "kiv/core/Types.h"

namespace CollisionLib {

class TerrainFileReader {
 public:
  TerrainFileReader(const void* data, size_t size, bool bigEndian)
      : m_data(static_cast<const KIV::uint8*>(data)), m_size(data != nullptr ? size : 0), m_bigEndian(bigEndian) {}

  bool Failed() const { return m_failed; }
  size_t Remaining() const { return m_size - m_offset; }
  size_t Offset() const { return m_offset; }
  // True when count records of recordSize bytes are still in the file.
  bool Holds(KIV::uint64 count, KIV::uint64 recordSize) const {
    return recordSize == 0 || count <= KIV::uint64(Remaining()) / recordSize;
  }

  bool Bytes(void* out, size_t count) {
    if (m_failed || count > Remaining()) {
      m_failed = true;
      std::memset(out, 0, count);
      return false;
    }
    std::memcpy(out, m_data + m_offset, count);
    m_offset += count;
    return true;
  }
  bool Skip(size_t count) {
    if (m_failed || count > Remaining()) return m_failed = true, false;
    m_offset += count;
    return true;
  }
  KIV::uint8 U8() {
    KIV::uint8 b = 0;
    Bytes(&b, 1);
    return b;
  }
  KIV::uint16 U16() {
    KIV::uint8 b[2];
    Bytes(b, 2);
    return m_bigEndian ? KIV::uint16((b[0] << 8) | b[1]) : KIV::uint16(b[0] | (b[1] << 8));
  }
  KIV::uint32 U32() {
    KIV::uint8 b[4];
    Bytes(b, 4);
    if (m_bigEndian) return (KIV::uint32(b[0]) << 24) | (KIV::uint32(b[1]) << 16) | (KIV::uint32(b[2]) << 8) | b[3];
    return KIV::uint32(b[0]) | (KIV::uint32(b[1]) << 8) | (KIV::uint32(b[2]) << 16) | (KIV::uint32(b[3]) << 24);
  }
  KIV::int32 I32() { return static_cast<KIV::int32>(U32()); }
  float F32() {
    const KIV::uint32 bits = U32();
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
  }

 private:
  const KIV::uint8* m_data;
  size_t m_size;
  size_t m_offset = 0;
  bool m_bigEndian;
  bool m_failed = false;
};

// The whole file through the game's file system; false when it does not open or read.
bool ReadTerrainFile(const char* fileName, std::vector<KIV::uint8>& out);

}  // namespace CollisionLib
