/*
 * Moves bytes between callers and engine files, either directly or through two buffers that
 * alternate between the caller and the file worker, and turns typed values into little-endian
 * bytes and back. Failures collect in m_failed, which later transfers test first; a successful
 * seek clears it on the input streams but not on the output streams. In the asynchronous streams
 * the completion handlers update the in-flight counts and results that the wait functions then
 * examine. Those streams transfer data only between Start and Stop.
 */
#include "kiv/files/Streams.h"

#include <cstdlib>
#include <cstring>

#include "kiv/files/AsyncFile.h"
#include "kiv/files/FileSystem.h"

namespace KIV {

FileInputStream::FileInputStream(const char* name) {
  // A null name or a failed open leaves m_file null, so IsOk is false from the beginning.
  m_file = name != nullptr ? KIV::fopen(name, kFileRead) : nullptr;
}

FileInputStream::~FileInputStream() { Close(); }

void FileInputStream::Close() {
  if (m_file != nullptr) KIV::fclose(m_file);
  // Clearing the pointer lets the destructor call Close again after an explicit Close.
  m_file = nullptr;
}

bool FileInputStream::Read(void* buffer, size_t size) {
  if (size == 0) return IsOk();
  if (buffer == nullptr) {
    m_failed = true;
    return false;
  }
  // A short read counts as a failure and clears the whole buffer, including bytes that did arrive:
  // asking for 8 with 5 left gives 8 zeros.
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
  // IsOk is required here, so a seek cannot revive an output stream after a lost write.
  if (!IsOk() || offset < 0 || KIV::fseek(m_file, offset, 0) != 0) {
    m_failed = true;
    return false;
  }
  return true;
}

bool FileInputStream::SeekTo(int64 offset) {
  // Only the file is tested, not m_failed, so that seeking back can recover a stream that was read
  // past its end.
  if (m_file == nullptr || offset < 0 || KIV::fseek(m_file, offset, 0) != 0) {
    m_failed = true;
    return false;
  }
  m_failed = false;
  return true;
}

size_t FileInputStream::ReadSome(void* buffer, size_t size) {
  // A result of 0 can mean the end of the file, an already failed stream or unusable arguments;
  // IsOk tells a failed stream apart.
  if (!IsOk() || buffer == nullptr || size == 0) return 0;
  return KIV::fread(buffer, 1, size, m_file);
}

// ---- asynchronous streams ------------------------------------------------------------------------

namespace {

// The engine's seek origin of the file calls for "from the start".
constexpr int kAsyncStreamSeekSet = 0;

// Fills the stream's own array, so when only one allocation succeeds the destructor still finds
// and frees it.
bool AllocateAsyncStreamBuffers(uint8* (&buffers)[2], size_t size) {
  if (size == 0) return false;
  buffers[0] = static_cast<uint8*>(std::malloc(size));
  buffers[1] = static_cast<uint8*>(std::malloc(size));
  return buffers[0] != nullptr && buffers[1] != nullptr;
}

}  // namespace

AsyncOutputStream::AsyncOutputStream(const char* name, int mode, size_t bufferSize) {
  const bool buffers = AllocateAsyncStreamBuffers(m_buffers, bufferSize);
  m_capacity = buffers ? bufferSize : 0;
  m_failed = !buffers;
  // The file is opened only when both buffers exist, so an open file implies a non-zero
  // m_capacity. The address of this object goes along for the completions, so it must stay where
  // it is while the file is open.
  if (buffers && name != nullptr) m_file = fopenA(nullptr, name, mode, &AsyncOutputStream::OnCompletion, this);
}

AsyncOutputStream::~AsyncOutputStream() {
  // The order matters: the worker may still be reading from the buffers, so pending writes are
  // finished and the file closed before the memory is freed.
  Stop();
  if (m_file != nullptr) fcloseA(m_file);
  std::free(m_buffers[0]);
  std::free(m_buffers[1]);
}

void AsyncOutputStream::OnCompletion(GFileA* file, int operation, int64 value, void* user) {
  auto* self = static_cast<AsyncOutputStream*>(user);
  // Completions for another handle are ignored, including any that would arrive before the
  // constructor has stored m_file.
  if (self == nullptr || file != self->m_file) return;
  const bool failed = fstatusA(file) == kAsyncStatusFailed;
  if (operation == kAsyncOpWrite) {
    // WaitForWrites may already have reset the count before a late completion arrives; the test
    // keeps it from going below zero.
    if (self->m_writesInFlight > 0) --self->m_writesInFlight;
    if (failed || value < 0) self->m_failed = true;
  } else if (failed || (operation == kAsyncOpSeek && value < 0)) {
    self->m_failed = true;
  }
}

void AsyncOutputStream::WaitForWrites() {
  if (m_file == nullptr || m_writesInFlight == 0) return;
  fsyncA(m_file, true);
  // Carried out even when the completion could not be delivered here (the buffer is free again); a
  // completion delivered later still reports its failure.
  m_writesInFlight = 0;
}

bool AsyncOutputStream::Send() {
  if (m_used == 0) return IsOk();
  // The other buffer is written into next: its own write must be done first.
  WaitForWrites();
  // A non-zero answer means the write was not accepted. The buffered bytes are then dropped, so
  // they are not sent a second time.
  if (!IsOk() || fwriteA(m_buffers[m_filling], 1, m_used, m_file) != 0) {
    m_failed = true;
    m_used = 0;
    return false;
  }
  ++m_writesInFlight;
  // Switches between 0 and 1; the buffer just sent must not be filled again until its write is
  // done.
  m_filling ^= 1;
  m_used = 0;
  return true;
}

bool AsyncOutputStream::Start() {
  if (!IsOk()) return false;
  m_started = true;
  return true;
}

bool AsyncOutputStream::Stop() {
  if (!m_started) return IsOk();
  // Cleared first, so the destructor's Stop after an explicit one sends nothing more.
  m_started = false;
  Send();
  WaitForWrites();
  // Needed besides WaitForWrites, which returns at once when no write is counted, for example when
  // a seek was the last thing asked for.
  if (m_file != nullptr) fsyncA(m_file, true);
  return IsOk();
}

bool AsyncOutputStream::Seek(int64 offset, int origin) {
  // Buffered bytes belong to the old position, so they are sent before the seek is asked for. A
  // wrong origin or a stopped stream is refused without marking the stream as failed.
  if (!m_started || origin != kSeekFromStart || !Send()) return false;
  if (offset < 0 || fseekA(m_file, offset, kAsyncStreamSeekSet) != 0) {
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
    // A full buffer is sent only when more bytes arrive. With a capacity of 8 and 5 used, writing
    // 10 bytes copies 3, sends the 8, and puts the other 7 in the second buffer.
    if (m_used == m_capacity && !Send()) return false;
    const size_t part = size < m_capacity - m_used ? size : m_capacity - m_used;
    std::memcpy(m_buffers[m_filling] + m_used, bytes, part);
    m_used += part;
    bytes += part;
    size -= part;
  }
  return true;
}

AsyncInputStream::AsyncInputStream(const char* name, size_t bufferSize) {
  const bool buffers = AllocateAsyncStreamBuffers(m_buffers, bufferSize);
  m_capacity = buffers ? bufferSize : 0;
  m_failed = !buffers;
  if (buffers && name != nullptr) m_file = fopenA(nullptr, name, kFileRead, &AsyncInputStream::OnCompletion, this);
}

AsyncInputStream::~AsyncInputStream() {
  // Stop waits for a read in flight, which would otherwise land in memory freed below.
  Stop();
  if (m_file != nullptr) fcloseA(m_file);
  std::free(m_buffers[0]);
  std::free(m_buffers[1]);
}

void AsyncInputStream::OnCompletion(GFileA* file, int operation, int64 value, void* user) {
  auto* self = static_cast<AsyncInputStream*>(user);
  if (self == nullptr || file != self->m_file) return;
  const bool failed = fstatusA(file) == kAsyncStatusFailed;
  if (operation == kAsyncOpRead || operation == kAsyncOpReadAtEnd) {
    if (self->m_readsInFlight > 0) --self->m_readsInFlight;
    // A negative value counts as no bytes, and the next line caps the count at the capacity, so
    // TakeNext cannot serve bytes beyond the buffer.
    self->m_nextBytes = value > 0 ? static_cast<size_t>(value) : 0;
    if (self->m_nextBytes > self->m_capacity) self->m_nextBytes = self->m_capacity;
    self->m_nextAtEnd = operation == kAsyncOpReadAtEnd;
    if (failed) self->m_failed = true;
  } else if (failed || (operation == kAsyncOpSeek && value < 0)) {
    self->m_failed = true;
  }
}

void AsyncInputStream::WaitForReads() {
  if (m_file == nullptr || m_readsInFlight == 0) return;
  fsyncA(m_file, true);
  if (m_readsInFlight != 0) {
    // The completion could not be delivered here (inside another handler): what was read is unknown.
    m_readsInFlight = 0;
    m_failed = true;
  }
}

void AsyncInputStream::AskNext() {
  // At most one part is asked for ahead, since there is only one spare buffer.
  if (m_nextAsked || m_atEnd || !IsOk()) return;
  m_nextBytes = 0;
  m_nextAtEnd = false;
  // The index `m_serving ^ 1` is the buffer not being served, so the bytes the caller is still
  // reading are not overwritten.
  if (freadA(m_buffers[m_serving ^ 1], 1, m_capacity, m_file) != 0) {
    m_failed = true;
    return;
  }
  ++m_readsInFlight;
  m_nextAsked = true;
}

// The spare buffer is served only after its read has completed; the buffer just used up then
// becomes the spare, and the next part is asked for at once.
bool AsyncInputStream::TakeNext() {
  AskNext();
  if (!m_nextAsked) return false;
  WaitForReads();
  m_nextAsked = false;
  if (m_failed) return false;
  m_serving ^= 1;
  m_used = m_nextBytes;
  m_position = 0;
  // A part can hold data and also be the last: it is served, but AskNext then asks for nothing and
  // the next TakeNext answers false.
  m_atEnd = m_nextAtEnd || m_used == 0;
  if (m_used == 0) return false;
  AskNext();
  return true;
}

bool AsyncInputStream::Start() {
  if (!IsOk()) return false;
  m_started = true;
  m_used = m_position = 0;
  m_atEnd = false;
  AskNext();
  return IsOk();
}

bool AsyncInputStream::Stop() {
  // Buffered and read-ahead bytes are thrown away without moving the file back, so a caller that
  // wants to go on from a known place seeks after the next Start.
  m_started = false;
  WaitForReads();
  m_nextAsked = false;
  m_used = m_position = 0;
  return !m_failed;
}

bool AsyncInputStream::Seek(int64 offset, int origin) {
  if (!m_started || origin != kSeekFromStart || m_file == nullptr) return false;
  // A part still being read lands in a buffer about to be reused: it is waited for and dropped.
  WaitForReads();
  m_nextAsked = false;
  m_used = m_position = 0;
  m_atEnd = false;
  // Cleared only after WaitForReads, which can set it itself; this is how a stream that ran past
  // its end becomes usable again.
  m_failed = false;
  if (offset < 0 || fseekA(m_file, offset, kAsyncStreamSeekSet) != 0) {
    m_failed = true;
    return false;
  }
  AskNext();
  return IsOk();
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
    if (m_position == m_used && !TakeNext()) {
      // Bytes already copied are cleared as well: asking for 10 with 6 left gives 10 zeros, not a
      // partial record.
      std::memset(bytes, 0, size);
      m_failed = true;
      return false;
    }
    const size_t part = size - done < m_used - m_position ? size - done : m_used - m_position;
    std::memcpy(bytes + done, m_buffers[m_serving] + m_position, part);
    m_position += part;
    done += part;
  }
  return true;
}

FileOutputStream::~FileOutputStream() { Close(); }

bool FileOutputStream::Close() {
  if (m_file == nullptr) return false;
  // Both results are taken before they are combined, so the file is closed even when the flush
  // fails. A second Close answers false.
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
  // The bytes 0x34 0x12 give 0x34 | 0x1200 = 0x1234, whatever the byte order of the machine.
  return static_cast<uint16>(b[0] | (b[1] << 8));
}

uint32 ByteSwapInputStream::ReadUInt32() {
  uint8 b[4] = {};
  m_stream.Read(b, 4);
  // Each byte is widened to unsigned before shifting; as a signed int, a top byte of 0x80 or more
  // would not fit after the shift by 24.
  return uint32(b[0]) | (uint32(b[1]) << 8) | (uint32(b[2]) << 16) | (uint32(b[3]) << 24);
}

float ByteSwapInputStream::ReadFloat() {
  const uint32 bits = ReadUInt32();
  float value;
  // memcpy carries the bit pattern over unchanged, without a numeric conversion or an invalid
  // pointer cast.
  std::memcpy(&value, &bits, sizeof(value));
  return value;
}

bool ByteSwapOutputStream::WriteUInt16(uint16 value) {
  // The low byte goes first: 0x1234 is written as 0x34 0x12, the order ReadUInt16 expects.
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
  // With IEEE floats, 1.0 has the bits 0x3F800000 and is stored as 00 00 80 3F.
  std::memcpy(&bits, &value, sizeof(bits));
  return WriteUInt32(bits);
}

}  // namespace KIV
