#pragma once
// KIV::CRenderDevice: the headless render device. It makes textures from ".dds" files (only the
// header is read: size, levels, format) and keeps no pixels.
//
// ".dds" header, little-endian: "DDS ", header size 124, flags, height, width, pitch, depth, level
// count (0 means 1), 11 reserved words, pixel format (size 32, flags, four-character code, bit
// count, four masks), four caps words, one reserved word: 128 bytes in all.
#include <atomic>
#include <vector>

#include "kiv/core/Types.h"

namespace KIV {

class ITexture;

struct DdsInfo {
  uint32 width = 0;
  uint32 height = 0;
  uint32 levels = 1;
  uint32 format = 0;  // the four-character code, or 0 for uncompressed colour
};

inline constexpr size_t kDdsHeaderSize = 128;
inline constexpr uint32 kMaxTextureSide = 16384;

// False for anything that is not a well-formed header (short data, wrong magic or sizes, a side of 0 or
// above kMaxTextureSide, more levels than the sides allow).
KIV_API bool ReadDdsHeader(const uint8* data, size_t size, DdsInfo& out);
// A header for the texture followed by `dataBytes` zero bytes.
KIV_API void WriteDds(const DdsInfo& info, std::vector<uint8>& out, size_t dataBytes);

class KIV_API CRenderDevice {
 public:
  // The device every headless engine shares.
  static CRenderDevice* GetDefault();

  // A new 2D texture named `name` from the ".dds" file (read through the engine's file system),
  // with one reference; null when the file cannot be read or is not a well-formed ".dds" file. The usage
  // values are kept for the record and change nothing here.
  ITexture* CreateTextureFromFile(const char* path, const char* name, int usage, int pool, int filter, int levels);
  int GetCreatedTextureCount() const { return m_createdTextures.load(); }

 private:
  std::atomic<int> m_createdTextures{0};
};

}  // namespace KIV
