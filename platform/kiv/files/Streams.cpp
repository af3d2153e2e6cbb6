#include "kiv/files/Streams.h"

#include <cstring>

#include "kiv/files/FileSystem.h"

namespace KIV {

FileInputStream::FileInputStream(const char* name) {
  m_file = name != nullptr ? KIV::fopen(name, kFileRead) : nullptr;
}

FileInputStream::~FileInputStream() { Close(); }

void FileInputStream::Close() {
  if (m_file != nullptr) KIV::fclose(m_file);
  m_file = nullptr;
}

bool FileInputStream::Read(void* buffer, size_t size) {
  if (size == 0) return IsOk();
  if (buffer == nullptr) {
    m_failed = true;
    return false;
  }
  if (!IsOk() || KIV::fread(buffer, 1, size, m_file) != size) {
    std::memset(buffer, 0, size);
    m_failed = true;
    return false;
  }
  return true;
}

FileOutputStream::FileOutputStream(const char* name) {
  m_file = name != nullptr ? KIV::fopen(name, kFileWrite) : nullptr;
}

FileOutputStream::~FileOutputStream() { Close(); }

bool FileOutputStream::Close() {
  if (m_file == nullptr) return false;
  const bool flushed = KIV::fflush(m_file) == 0;
  const bool closed = KIV::fclose(m_file) == 0;
  m_file = nullptr;
  const bool ok = flushed && closed && !m_failed;
  m_failed = true;  // nothing more can be written
  return ok;
}

bool FileOutputStream::Write(const void* buffer, size_t size) {
  if (size == 0) return IsOk();
  if (buffer == nullptr || !IsOk() || KIV::fwrite(buffer, 1, size, m_file) != size) {
    m_failed = true;
    return false;
  }
  return true;
}

uint8 ByteSwapInputStream::ReadUInt8() {
  uint8 value = 0;
  m_stream.Read(&value, 1);
  return value;
}

uint16 ByteSwapInputStream::ReadUInt16() {
  uint8 b[2] = {};
  m_stream.Read(b, 2);
  return static_cast<uint16>(b[0] | (b[1] << 8));
}

uint32 ByteSwapInputStream::ReadUInt32() {
  uint8 b[4] = {};
  m_stream.Read(b, 4);
  return uint32(b[0]) | (uint32(b[1]) << 8) | (uint32(b[2]) << 16) | (uint32(b[3]) << 24);
}

float ByteSwapInputStream::ReadFloat() {
  const uint32 bits = ReadUInt32();
  float value;
  std::memcpy(&value, &bits, sizeof(value));
  return value;
}

bool ByteSwapOutputStream::WriteUInt16(uint16 value) {
  const uint8 b[2] = {static_cast<uint8>(value), static_cast<uint8>(value >> 8)};
  return m_stream.Write(b, 2);
}

bool ByteSwapOutputStream::WriteUInt32(uint32 value) {
  const uint8 b[4] = {static_cast<uint8>(value), static_cast<uint8>(value >> 8), static_cast<uint8>(value >> 16),
                      static_cast<uint8>(value >> 24)};
  return m_stream.Write(b, 4);
}

bool ByteSwapOutputStream::WriteFloat(float value) {
  uint32 bits;
  std::memcpy(&bits, &value, sizeof(bits));
  return WriteUInt32(bits);
}

}  // namespace KIV
