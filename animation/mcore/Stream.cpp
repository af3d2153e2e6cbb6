/*
 * Implements the streams over memory and over engine files. A memory stream either owns a buffer
 * that Grow enlarges, or borrows a caller's block of fixed size; m_owned decides which, and
 * whether Close frees it. Its position never passes m_size, and the bounds checks rely on that. A
 * disk stream holds one file handle and answers with 0 or false while none is open.
 */
#include "animation/mcore/Stream.h"

#include <cstring>

#include "animation/mcore/Log.h"
#include "animation/mcore/Memory.h"
#include "kiv/files/FileSystem.h"

namespace MCore {
namespace {
constexpr uint16_t kStreamCategory = 0;
}

// A step of 0 becomes 1, as the loop in Grow would otherwise never advance.
MemoryStream::MemoryStream(uint32_t preAllocate, uint32_t growStep) : m_growStep(growStep ? growStep : 1) {
  if (preAllocate) {
    Grow(preAllocate);
  }
}

MemoryStream::MemoryStream(void* block, uint32_t size)
    : m_data(static_cast<uint8_t*>(block)), m_size(block ? size : 0), m_capacity(m_size), m_owned(false) {}

MemoryStream::~MemoryStream() { Close(); }

void MemoryStream::Close() {
  if (m_owned) {
    Free(m_data);
  }
  m_data = nullptr;
  m_size = m_capacity = m_pos = 0;
  // After Close even a stream over a borrowed block is an empty, owning one, so later writes
  // allocate.
  m_owned = true;
}

bool MemoryStream::Grow(uint32_t needed) {
  if (needed <= m_capacity) {
    return true;
  }
  if (!m_owned) {
    return false;
  }
  uint32_t capacity = m_capacity;
  // Capacity rises in whole steps: from 0 with a step of 1024, a need of 1500 gives 2048.
  while (capacity < needed) {
    const uint32_t next = capacity + m_growStep;
    // The 32-bit sum wrapped around, so the size can't be reached.
    if (next < capacity) {
      return false;
    }
    capacity = next;
  }
  // The members change only after success, so a refused request leaves size, position and capacity
  // as they were.
  void* fresh = Reallocate(m_data, capacity, kStreamCategory);
  if (!fresh) {
    return false;
  }
  m_data = static_cast<uint8_t*>(fresh);
  m_capacity = capacity;
  return true;
}

uint32_t MemoryStream::Read(void* buffer, uint32_t count) {
  if (count == 0 || m_pos >= m_size) {
    return 0;
  }
  // Reads stop at the end: with 10 bytes and the position at 8, a request for 5 returns 2.
  const uint32_t n = count < m_size - m_pos ? count : m_size - m_pos;
  std::memcpy(buffer, m_data + m_pos, n);
  m_pos += n;
  return n;
}

uint32_t MemoryStream::Write(const void* data, uint32_t count) {
  if (count == 0 || m_pos + count < m_pos) {
    return 0;
  }
  // Growth fails for a borrowed block as soon as the data passes its end. With 16 bytes and the
  // position at 12, writing 10 stores 4 and returns 4; an owned buffer stores nothing.
  if (!Grow(m_pos + count)) {
    if (m_owned || m_pos >= m_capacity) {
      return 0;
    }
    count = m_capacity - m_pos;  // a borrowed block takes what fits
  }
  std::memcpy(m_data + m_pos, data, count);
  m_pos += count;
  // Overwriting earlier bytes leaves the size alone; only writing past the end extends it.
  if (m_pos > m_size) {
    m_size = m_pos;
  }
  return count;
}

bool MemoryStream::Forward(uint32_t count) {
  // Comparing with the remainder avoids the wrap that m_pos + count could have.
  if (count > m_size - m_pos) {
    return false;
  }
  m_pos += count;
  return true;
}

bool MemoryStream::Seek(uint32_t position) {
  if (position > m_size) {
    return false;
  }
  m_pos = position;
  return true;
}

bool MemoryStream::LoadFromDiskFile(const char* fileName) {
  if (!fileName || !*fileName) {
    LogError("Cannot load disk file. File name is empty.");
    return false;
  }
  DiskStream file;
  if (!file.Open(fileName, DiskStream::READ)) {
    LogError("Cannot open file '%s' in read mode. Please check if the file actually exists and try again.", fileName);
    return false;
  }
  // Done only once the file is open, so a failed open keeps the old contents. It also drops a
  // borrowed block, which Grow would refuse to enlarge.
  Close();
  const uint32_t size = file.GetFileSize();
  if (!Grow(size)) {
    return false;
  }
  // A short read keeps the bytes that arrived but returns false; an empty file succeeds with size
  // 0.
  m_size = file.Read(m_data, size);
  return m_size == size;
}

// ---------------------------------------------------------------------------------------------

bool DiskStream::Open(const char* fileName, Mode mode) {
  // Any earlier file is closed first, even when the new name is null.
  Close();
  if (!fileName) {
    return false;
  }
  m_file = KIV::fopen(fileName, mode == WRITE ? KIV::kFileWrite : KIV::kFileRead);
  return m_file != nullptr;
}

void DiskStream::Close() {
  if (m_file) {
    KIV::fclose(m_file);
    m_file = nullptr;
  }
}

uint32_t DiskStream::Read(void* buffer, uint32_t count) {
  return m_file && count ? static_cast<uint32_t>(KIV::fread(buffer, 1, count, m_file)) : 0;
}

uint32_t DiskStream::Write(const void* data, uint32_t count) {
  return m_file && count ? static_cast<uint32_t>(KIV::fwrite(data, 1, count, m_file)) : 0;
}

uint32_t DiskStream::GetPos() const {
  const int64_t pos = m_file ? KIV::ftell(m_file) : -1;
  return pos < 0 ? 0 : static_cast<uint32_t>(pos);
}

uint32_t DiskStream::GetFileSize() const {
  const int64_t size = m_file ? KIV::fsize(m_file) : -1;
  return size < 0 ? 0 : static_cast<uint32_t>(size);
}

bool DiskStream::Forward(uint32_t count) {
  if (!m_file || count > GetBytesLeft()) {
    return false;
  }
  return KIV::fseek(m_file, count, 1) == 0;
}

bool DiskStream::Seek(uint32_t position) {
  if (!m_file || position > GetFileSize()) {
    return false;
  }
  return KIV::fseek(m_file, position, 0) == 0;
}

void ConvertToBackslashPath(char* fileName) {
  for (char* c = fileName; c && *c; ++c) {
    if (*c == '/') {
      *c = '\\';
    }
  }
}

}  // namespace MCore
