/*
 * Reads and writes DDS and TGA headers, and creates the device's file textures, index buffers and
 * effects. CreateTextureFromFile loads a file, picks the header reader by extension and builds the
 * texture from the resulting DdsInfo alone, so the file's bytes are dropped on return. The readers
 * fill their output only once every check has passed.
 */
#include "kiv/render/RenderDevice.h"

#include <atomic>
#include <cstring>
#include <strings.h>

#include "kiv/render/ArchiveFormat.h"
#include "kiv/render/Buffers.h"
#include "kiv/render/Effect.h"
#include "kiv/render/RenderObjects.h"

namespace KIV {

namespace device_lock_detail {
// One copy per thread. constinit rules out a run-time initialiser, and the initial-exec model
// reaches the variable at an offset from the thread pointer without a resolver call.
constinit __attribute__((tls_model("initial-exec"))) thread_local char t_self = 0;
}  // namespace device_lock_detail

namespace {
// Assembles the value byte by byte, so neither alignment nor the host's byte order matters. The
// casts come before the shifts because a byte of 0x80 or more shifted by 24 would overflow int.
uint32 ReadU32(const uint8* p) {
  return static_cast<uint32>(p[0]) | (static_cast<uint32>(p[1]) << 8) | (static_cast<uint32>(p[2]) << 16) |
         (static_cast<uint32>(p[3]) << 24);
}
void PutU32(std::vector<uint8>& out, size_t at, uint32 v) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8>(v >> (8 * i));
}
constexpr uint32 kPixelFormatFourCC = 0x4;
}  // namespace

bool ReadDdsHeader(const uint8* data, size_t size, DdsInfo& out) {
  if (data == nullptr || size < kDdsHeaderSize) return false;
  if (std::memcmp(data, "DDS ", 4) != 0 || ReadU32(data + 4) != 124) return false;
  const uint32 height = ReadU32(data + 12);
  const uint32 width = ReadU32(data + 16);
  uint32 levels = ReadU32(data + 28);
  if (ReadU32(data + 76) != 32) return false;  // pixel format size
  if (width == 0 || height == 0 || width > kMaxTextureSide || height > kMaxTextureSide) return false;
  if (levels == 0) levels = 1;
  uint32 most = 1;
  // Counts the halvings of the longer side down to 1: 1280 x 720 gives 1280, 640, ... 5, 2, 1, so
  // at most 11 levels.
  for (uint32 side = width > height ? width : height; side > 1; side /= 2) ++most;
  if (levels > most) return false;
  out.width = width;
  out.height = height;
  out.levels = levels;
  out.format = (ReadU32(data + 80) & kPixelFormatFourCC) != 0 ? ReadU32(data + 84) : kTextureFormatRgba;
  return true;
}

void WriteDds(const DdsInfo& info, std::vector<uint8>& out, size_t dataBytes) {
  out.assign(kDdsHeaderSize + dataBytes, 0);
  std::memcpy(out.data(), "DDS ", 4);
  PutU32(out, 4, 124);
  PutU32(out, 8, 0x1007 | (info.levels > 1 ? 0x20000 : 0));  // caps, height, width, pixel format
  PutU32(out, 12, info.height);
  PutU32(out, 16, info.width);
  PutU32(out, 28, info.levels);
  PutU32(out, 76, 32);
  // The two layouts exclude each other: a four-character code, or a bit count with channel masks.
  // ReadDdsHeader tells them apart by the flag at offset 80.
  if (info.format != kTextureFormatRgba) {
    PutU32(out, 80, kPixelFormatFourCC);
    PutU32(out, 84, info.format);
  } else {
    PutU32(out, 80, 0x41);  // colour with alpha
    PutU32(out, 88, 32);
    PutU32(out, 92, 0x00FF0000);
    PutU32(out, 96, 0x0000FF00);
    PutU32(out, 100, 0x000000FF);
    PutU32(out, 104, 0xFF000000);
  }
  PutU32(out, 108, 0x1000);  // texture
}

CRenderDevice* CRenderDevice::GetDefault() {
  // Never deleted, so static destructors that run at exit can still use the device.
  static CRenderDevice* device = new CRenderDevice();  // lives for the whole process
  return device;
}

bool ReadTgaHeader(const uint8* data, size_t size, DdsInfo& out) {
  if (data == nullptr || size < kTgaHeaderSize) return false;
  const uint8 imageType = data[2];
  const uint32 width = static_cast<uint32>(data[12]) | (static_cast<uint32>(data[13]) << 8);
  const uint32 height = static_cast<uint32>(data[14]) | (static_cast<uint32>(data[15]) << 8);
  const uint8 bits = data[16];
  // Takes true-colour pictures without a colour map, plain (2) or run-length encoded (10).
  if (data[1] != 0 || (imageType != 2 && imageType != 10) || (bits != 24 && bits != 32)) return false;
  if (width == 0 || height == 0 || width > kMaxTextureSide || height > kMaxTextureSide) return false;
  out.width = width;
  out.height = height;
  out.levels = 1;
  out.format = kTextureFormatRgba;
  return true;
}

void WriteTga(uint32 width, uint32 height, std::vector<uint8>& out) {
  // Widening to size_t first keeps the product out of 32-bit arithmetic. Each side is stored in 16
  // bits, low byte first: 1280 becomes 0x00, 0x05.
  out.assign(kTgaHeaderSize + static_cast<size_t>(width) * height * 4, 0);
  out[2] = 2;
  out[12] = static_cast<uint8>(width);
  out[13] = static_cast<uint8>(width >> 8);
  out[14] = static_cast<uint8>(height);
  out[15] = static_cast<uint8>(height >> 8);
  out[16] = 32;
  out[17] = 8;  // eight alpha bits
}

EffectWrapper* CRenderDevice::LoadEffect(const char* path, const SInitEffectParams&) { return EffectWrapper::Load(path); }

ITexture* CRenderDevice::CreateTextureFromFile(const char* path, const char* name, int, int, int, int) {
  std::vector<uint8> data;
  if (!ReadWholeFile(path, data, 64u << 20)) return nullptr;
  DdsInfo info;
  const size_t length = std::strlen(path);
  // The header read here has no magic to test, so the extension decides, in either case; any other
  // name is read as DDS.
  const bool tga = length >= 4 && strcasecmp(path + length - 4, ".tga") == 0;
  if (!(tga ? ReadTgaHeader(data.data(), data.size(), info) : ReadDdsHeader(data.data(), data.size(), info))) return nullptr;
  ITexture* texture = NewObject<ITexture2d>(name, info.width, info.height, info.levels, info.format);
  if (texture != nullptr) ++m_createdTextures;
  return texture;
}

CIndexBuffer* CRenderDevice::CreateIndexBuffer(uint32 indexCount, uint32 format) {
  if (indexCount == 0) return nullptr;
  return NewObject<CIndexBuffer>(indexCount, format);
}

}  // namespace KIV
