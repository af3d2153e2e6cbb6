#include "kiv/files/Streams.h"

#include <cstdlib>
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

FileOutputStream::FileOutputStream(const char* name, int mode) {
  m_file = name != nullptr ? KIV::fopen(name, mode) : nullptr;
}

bool FileOutputStream::SeekTo(int64 offset) {
  if (!IsOk() || offset < 0 || KIV::fseek(m_file, offset, 0) != 0) {
    m_failed = true;
    return false;
  }
  return true;
}

bool FileInputStream::SeekTo(int64 offset) {
  if (m_file == nullptr || offset < 0 || KIV::fseek(m_file, offset, 0) != 0) {
    m_failed = true;
    return false;
  }
  m_failed = false;
  return true;
}

size_t FileInputStream::ReadSome(void* buffer, size_t size) {
  if (!IsOk() || buffer == nullptr || size == 0) return 0;
  return KIV::fread(buffer, 1, size, m_file);
}

// ---- asynchronous streams ------------------------------------------------------------------------

AsyncOutputStream::AsyncOutputStream(FileOutputStream& file, size_t bufferSize) : m_file(file) {
  m_buffer = bufferSize != 0 ? static_cast<uint8*>(std::malloc(bufferSize)) : nullptr;
  m_capacity = m_buffer != nullptr ? bufferSize : 0;
  m_failed = m_buffer == nullptr;
}

AsyncOutputStream::~AsyncOutputStream() {
  Stop();
  std::free(m_buffer);
}

bool AsyncOutputStream::Start() {
  if (m_failed || !m_file.IsOk()) return false;
  m_started = true;
  return true;
}

bool AsyncOutputStream::Flush() {
  if (m_used == 0) return true;
  const bool ok = m_file.Write(m_buffer, m_used);
  m_used = 0;
  if (!ok) m_failed = true;
  return ok;
}

bool AsyncOutputStream::Stop() {
  if (!m_started) return !m_failed;
  m_started = false;
  return Flush();
}

bool AsyncOutputStream::Seek(int64 offset, int origin) {
  if (!m_started || origin != kSeekFromStart || !Flush()) return false;
  if (!m_file.SeekTo(offset)) {
    m_failed = true;
    return false;
  }
  return true;
}

bool AsyncOutputStream::Write(const void* buffer, size_t size) {
  if (size == 0) return IsOk();
  if (!m_started || buffer == nullptr || !IsOk()) {
    m_failed = true;
    return false;
  }
  const auto* bytes = static_cast<const uint8*>(buffer);
  while (size != 0) {
    if (m_used == m_capacity && !Flush()) return false;
    const size_t part = size < m_capacity - m_used ? size : m_capacity - m_used;
    std::memcpy(m_buffer + m_used, bytes, part);
    m_used += part;
    bytes += part;
    size -= part;
  }
  return true;
}

AsyncInputStream::AsyncInputStream(FileInputStream& file, size_t bufferSize) : m_file(file) {
  m_buffer = bufferSize != 0 ? static_cast<uint8*>(std::malloc(bufferSize)) : nullptr;
  m_capacity = m_buffer != nullptr ? bufferSize : 0;
  m_failed = m_buffer == nullptr;
}

AsyncInputStream::~AsyncInputStream() {
  Stop();
  std::free(m_buffer);
}

bool AsyncInputStream::Start() {
  if (m_failed || !m_file.IsOk()) return false;
  m_started = true;
  return true;
}

bool AsyncInputStream::Stop() {
  m_started = false;
  m_used = m_position = 0;
  return !m_failed;
}

bool AsyncInputStream::Seek(int64 offset, int origin) {
  if (!m_started || origin != kSeekFromStart) return false;
  m_used = m_position = 0;
  m_failed = false;
  if (!m_file.SeekTo(offset)) {
    m_failed = true;
    return false;
  }
  return true;
}

bool AsyncInputStream::Refill() {
  m_position = 0;
  m_used = m_file.ReadSome(m_buffer, m_capacity);
  return m_used != 0;
}

bool AsyncInputStream::Read(void* buffer, size_t size) {
  if (size == 0) return IsOk();
  if (!m_started || buffer == nullptr || m_failed) {
    if (buffer != nullptr) std::memset(buffer, 0, size);
    m_failed = true;
    return false;
  }
  auto* bytes = static_cast<uint8*>(buffer);
  size_t done = 0;
  while (done < size) {
    if (m_position == m_used && !Refill()) {
      std::memset(bytes, 0, size);
      m_failed = true;
      return false;
    }
    const size_t part = size - done < m_used - m_position ? size - done : m_used - m_position;
    std::memcpy(bytes + done, m_buffer + m_position, part);
    m_position += part;
    done += part;
  }
  return true;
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
