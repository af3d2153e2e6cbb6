#include "genericlib/files/MixerCache.h"

#include <cstring>

#include "kiv/core/Allocator.h"

CAbsMixerCache::CAbsMixerCache(int capacity, int block, int keepBehind)
    : m_capacity(capacity > 0 ? capacity : kDefaultCapacity),
      m_keepBehind(keepBehind > 0 ? keepBehind : 0),
      m_block(block > 0 ? block : kDefaultBlock) {
  if (m_block > m_capacity) m_block = m_capacity;
  m_buffer = static_cast<unsigned char*>(KIV::IAllocator::Instance()->AllocateAligned(
      static_cast<size_t>(m_capacity), 32, "", 0, "", KIV::kAllocAligned));
}

CAbsMixerCache::~CAbsMixerCache() {
  KIV::IAllocator::Instance()->FreeAligned(m_buffer, "", 0, "", KIV::kAllocAligned);
}

void CAbsMixerCache::Attach(IFileWrapper* stream) {
  m_cursor = 0;
  m_valid = 0;
  m_base = 0;
  m_streamError = false;
  m_stream = stream;
}

bool CAbsMixerCache::Seek(int position) {
  const int size = m_stream != nullptr ? StreamSize() : 0;
  if (position < 0) position = 0;
  if (position > size) position = size;
  m_cursor = position - m_base;
  return true;
}

int CAbsMixerCache::RoundUpToBlock(int n) const {
  const long long rounded = (static_cast<long long>(n) + m_block - 1) / m_block * m_block;
  return rounded > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(rounded);
}

void CAbsMixerCache::SyncStream(bool atBase) {
  const int target = atBase ? m_base : m_base + m_valid;
  if (StreamTell() != target) StreamSeek(target);
}

int CAbsMixerCache::ReadStream(bool direct, void* buffer, int n) {
  if (n <= 0) return 0;
  const int got = direct ? DirectRead(buffer, n) : BufferRead(buffer, n);
  if (got < 0) {
    m_streamError = true;
    return 0;
  }
  return got > n ? n : got;
}

int CAbsMixerCache::FillBuffer(int n) {
  if (n > m_capacity - m_valid) n = m_capacity - m_valid;
  const int got = ReadStream(false, m_buffer + m_valid, n);
  m_valid += got;
  return got;
}

int CAbsMixerCache::CopyOut(unsigned char* destination, int n) {
  int k = m_valid - m_cursor;
  if (k < 0 || m_cursor < 0) {
    std::memset(destination, 0, static_cast<size_t>(n));
    return 0;
  }
  if (k > n) k = n;
  std::memcpy(destination, m_buffer + m_cursor, static_cast<size_t>(k));
  m_cursor += k;
  return k;
}

void CAbsMixerCache::Reset() {
  const int position = m_base + m_cursor;
  const int base = position - position % m_block;
  m_base = base;
  m_cursor = position - base;
  m_valid = 0;
  StreamSeek(m_base);
}

void CAbsMixerCache::PrepareInsert(int n) {
  if (n >= m_capacity) {
    Reset();
    return;
  }
  if (n >= 0) {
    if (m_capacity - m_valid >= n) return;
    int keep = m_capacity - n;
    if (m_keepBehind > 0 && keep > m_keepBehind) keep = m_keepBehind;
    if (keep > m_valid) keep = m_valid;
    const int drop = m_valid - keep;
    std::memmove(m_buffer, m_buffer + drop, static_cast<size_t>(keep));
    m_base += drop;
    m_cursor -= drop;
    m_valid = keep;
    return;
  }
  // Room in front: the contents move back and what falls off the end is lost.
  const int room = -n;
  int keep = m_capacity - room;
  if (keep > m_valid) keep = m_valid;
  if (keep < 0) keep = 0;
  std::memmove(m_buffer + room, m_buffer, static_cast<size_t>(keep));
  m_valid = keep + room;
  m_base -= room;
  m_cursor += room;
}

void CAbsMixerCache::KeepTail(const unsigned char* data, int n) {
  const int kept = n < m_capacity ? n : m_capacity;
  m_base += m_valid + n - kept;
  std::memcpy(m_buffer, data + n - kept, static_cast<size_t>(kept));
  m_valid = kept;
  m_cursor = kept;
}

void CAbsMixerCache::SeekAdjust(int n) {
  if (m_valid > 0) {
    if (m_cursor < 0) {
      const int distance = -m_cursor;
      const int extent = RoundUpToBlock(distance);
      if (extent > m_capacity || static_cast<long long>(distance) - n > static_cast<long long>(m_backwardTolerance) * m_block) {
        Reset();
      } else {
        const int room = extent < m_base ? extent : m_base;
        PrepareInsert(-room);
        SyncStream(true);
        // A short read would leave stale bytes in front: drop the buffer instead.
        if (ReadStream(false, m_buffer, room) != room) Reset();
      }
    } else if (m_cursor > m_valid) {
      const long long wanted = static_cast<long long>(m_cursor) + n - m_valid;
      const int extent = RoundUpToBlock(wanted > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(wanted));
      if (extent > m_capacity || m_cursor - m_valid > m_forwardTolerance * m_block) {
        Reset();
      } else {
        PrepareInsert(extent);
        SyncStream(false);
        FillBuffer(extent);
      }
    }
  }
  if (m_valid == 0 && m_cursor != 0) Reset();
}

int CAbsMixerCache::StreamRead(void* buffer, int n) {
  if (n < 1 || buffer == nullptr || m_buffer == nullptr || m_stream == nullptr) return 0;
  auto* out = static_cast<unsigned char*>(buffer);
  int total = 0;
  SeekAdjust(n);

  if (m_valid != m_cursor && m_valid != 0) {
    const int got = CopyOut(out, n);
    if (got <= 0) return 0;
    if (got == n) return got;
    // The buffer is used up: the rest comes from the stream below.
    total = got;
    out += got;
    n -= got;
  }

  while (static_cast<long long>(m_cursor) + n - m_valid > m_block) {
    const long long blocks = (static_cast<long long>(m_cursor) + n - m_valid) / m_block;
    const long long bytes = blocks * m_block;
    const int step = bytes >= m_capacity ? m_capacity : static_cast<int>(bytes);
    PrepareInsert(step);
    SyncStream(false);
    if (AllowDirectReads() && blocks > m_capacity / m_block) {
      if (m_cursor > m_valid) {
        // The bytes between the data and the cursor are not wanted: one block through the buffer first.
        PrepareInsert(m_block);
        SyncStream(false);
        FillBuffer(m_block);
        const int got = CopyOut(out, n);
        if (got <= 0) break;
        total += got;
        out += got;
        n -= got;
        continue;
      }
      const int want = bytes > 0x7FFFFFFF ? 0x7FFFFFFF / m_block * m_block : static_cast<int>(bytes);
      const int got = ReadStream(true, out, want);
      if (got <= 0) break;
      KeepTail(out, got);
      total += got;
      out += got;
      n -= got;
      if (got < want) return total;  // the stream ended
    } else {
      FillBuffer(step);
      const int got = CopyOut(out, n);
      if (got <= 0) break;
      total += got;
      out += got;
      n -= got;
    }
  }

  if (n > 0) {
    PrepareInsert(m_block);
    SyncStream(false);
    FillBuffer(m_block);
    total += CopyOut(out, n);
  }
  return total;
}

bool CAbsMixerCache::FillWhole() {
  if (m_buffer == nullptr || m_stream == nullptr) return false;
  m_base = 0;
  m_cursor = 0;
  m_valid = 0;
  SyncStream(true);
  while (m_valid < m_capacity) {
    if (FillBuffer(m_capacity - m_valid) <= 0) break;
  }
  return m_valid == (StreamSize() < m_capacity ? StreamSize() : m_capacity);
}

bool CMixerCache::AttachArchiveStream(IFileWrapper* stream, bool fillWhole) {
  m_size = stream != nullptr ? stream->GetSize() : 0;
  if (m_size < 0) m_size = 0;
  Attach(stream);
  return !fillWhole || FillWhole();
}
