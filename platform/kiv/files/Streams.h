#pragma once
// The engine's byte streams: files read and written as streams, and the byte-order wrappers that
// read and write typed values over any stream.
//
// A stream that cannot do what was asked (a file that did not open, a read past the end, a write
// the device refused) fails: the call answers false (readers yield 0) and every later call fails
// too, so a caller can run a whole record and test IsOk once at the end.
//
// Byte-order wrappers take the engine's byte-order argument; 8, the one the game passes, gives
// little-endian values, and so does every other value: files move between machines unchanged.
#include <cstddef>

#include "kiv/core/Types.h"

namespace KIV {

struct GFile;
struct GFileA;

class KIV_API InputStream {
 public:
  virtual ~InputStream() = default;
  // True when all `size` bytes were read; on failure the buffer is cleared and the stream fails.
  virtual bool Read(void* buffer, size_t size) = 0;
  virtual bool IsOk() const = 0;
};

class KIV_API OutputStream {
 public:
  virtual ~OutputStream() = default;
  // True when all `size` bytes were written.
  virtual bool Write(const void* buffer, size_t size) = 0;
  virtual bool IsOk() const = 0;
};

// A file of the current file system, opened for reading (kFileRead).
class KIV_API FileInputStream : public InputStream {
 public:
  explicit FileInputStream(const char* name);
  ~FileInputStream() override;
  FileInputStream(const FileInputStream&) = delete;
  FileInputStream& operator=(const FileInputStream&) = delete;

  bool IsOpen() const { return m_file != nullptr; }
  void Close();
  bool Read(void* buffer, size_t size) override;
  bool IsOk() const override { return m_file != nullptr && !m_failed; }
  // Moves to an absolute offset (a read past the end before is forgotten); a failed seek fails the
  // stream.
  bool SeekTo(int64 offset);
  // Up to `size` bytes, fewer at the end of the file; the stream does not fail for that.
  size_t ReadSome(void* buffer, size_t size);

 private:
  GFile* m_file = nullptr;
  bool m_failed = false;
};

// A file of the current file system, created or emptied (kFileWrite); closed by the destructor.
class KIV_API FileOutputStream : public OutputStream {
 public:
  explicit FileOutputStream(const char* name);
  // With an engine open mode (kFileUpdate writes into an existing file in place).
  FileOutputStream(const char* name, int mode);
  ~FileOutputStream() override;
  FileOutputStream(const FileOutputStream&) = delete;
  FileOutputStream& operator=(const FileOutputStream&) = delete;

  bool IsOpen() const { return m_file != nullptr; }
  // False when the file was not open or the last bytes could not be written.
  bool Close();
  bool Write(const void* buffer, size_t size) override;
  bool IsOk() const override { return m_file != nullptr && !m_failed; }
  // Moves to an absolute offset; a failed seek fails the stream.
  bool SeekTo(int64 offset);

 private:
  GFile* m_file = nullptr;
  bool m_failed = false;
};

// The engine's asynchronous streams over a file of their own, opened through the engine's asynchronous
// file calls (AsyncFile.h), with two buffers of the given size (32768 bytes for the replay stream file).
// Writes collect in one buffer; a full buffer goes to the engine's file worker while the other fills
// (a buffer is reused only once its write is done); a seek sends what is buffered first; Stop sends it
// and waits until everything reached the file. Reads are served from one buffer while the worker reads
// the next part of the file into the other. Seeks take the engine's origin value 1 (from the start of
// the file) and a 64-bit offset; other origins are refused. A failure of the file shows in IsOk once
// its completion is delivered (at the latest at the next wait of the stream). The stream's completions
// are delivered on the thread that uses it (its own waits, or the engine's synchronisation point).
class KIV_API AsyncOutputStream : public OutputStream {
 public:
  static constexpr int kSeekFromStart = 1;

  // `mode`: an engine open mode (kFileUpdate writes into an existing file in place).
  AsyncOutputStream(const char* name, int mode, size_t bufferSize);
  ~AsyncOutputStream() override;
  AsyncOutputStream(const AsyncOutputStream&) = delete;
  AsyncOutputStream& operator=(const AsyncOutputStream&) = delete;

  bool IsOpen() const { return m_file != nullptr; }
  // Writing is possible from Start to Stop; Stop writes what is buffered and waits for it.
  bool Start();
  bool Stop();
  bool IsStarted() const { return m_started; }
  bool Seek(int64 offset, int origin);
  bool Write(const void* buffer, size_t size) override;
  bool IsOk() const override { return m_file != nullptr && !m_failed; }

 private:
  static void OnCompletion(GFileA* file, int operation, int64 value, void* user);
  // Sends the filling buffer to the worker (after the other one's write is done) and switches.
  bool Send();
  void WaitForWrites();

  GFileA* m_file = nullptr;
  uint8* m_buffers[2] = {nullptr, nullptr};
  size_t m_capacity = 0;
  size_t m_used = 0;
  int m_filling = 0;
  int m_writesInFlight = 0;
  bool m_started = false;
  bool m_failed = false;
};

class KIV_API AsyncInputStream : public InputStream {
 public:
  static constexpr int kSeekFromStart = 1;

  AsyncInputStream(const char* name, size_t bufferSize);
  ~AsyncInputStream() override;
  AsyncInputStream(const AsyncInputStream&) = delete;
  AsyncInputStream& operator=(const AsyncInputStream&) = delete;

  bool IsOpen() const { return m_file != nullptr; }
  // Start asks for the first part of the file (from its start, or from the last seek).
  bool Start();
  bool Stop();
  bool IsStarted() const { return m_started; }
  // Drops what is buffered and reads on from the offset.
  bool Seek(int64 offset, int origin);
  bool Read(void* buffer, size_t size) override;
  bool IsOk() const override { return m_file != nullptr && !m_failed; }

 private:
  static void OnCompletion(GFileA* file, int operation, int64 value, void* user);
  // Asks the worker for the next part of the file into the buffer not being served.
  void AskNext();
  // Waits for the asked part and serves it; false when the file has nothing more.
  bool TakeNext();
  void WaitForReads();

  GFileA* m_file = nullptr;
  uint8* m_buffers[2] = {nullptr, nullptr};
  size_t m_capacity = 0;
  size_t m_used = 0;
  size_t m_position = 0;
  int m_serving = 0;
  int m_readsInFlight = 0;
  size_t m_nextBytes = 0;
  bool m_nextAsked = false;
  bool m_nextAtEnd = false;
  bool m_atEnd = false;
  bool m_started = false;
  bool m_failed = false;
};

class KIV_API ByteSwapInputStream {
 public:
  ByteSwapInputStream(InputStream& stream, int byteOrder) : m_stream(stream), m_byteOrder(byteOrder) {}

  bool ReadBytes(void* buffer, size_t size) { return m_stream.Read(buffer, size); }
  uint8 ReadUInt8();
  uint16 ReadUInt16();
  uint32 ReadUInt32();
  int32 ReadInt32() { return static_cast<int32>(ReadUInt32()); }
  float ReadFloat();
  // One byte; any value but 0 is true.
  bool ReadBool() { return ReadUInt8() != 0; }
  bool IsOk() const { return m_stream.IsOk(); }
  int GetByteOrder() const { return m_byteOrder; }

 private:
  InputStream& m_stream;
  int m_byteOrder;
};

class KIV_API ByteSwapOutputStream {
 public:
  ByteSwapOutputStream(OutputStream& stream, int byteOrder) : m_stream(stream), m_byteOrder(byteOrder) {}

  bool WriteBytes(const void* buffer, size_t size) { return m_stream.Write(buffer, size); }
  bool WriteUInt8(uint8 value) { return m_stream.Write(&value, 1); }
  bool WriteUInt16(uint16 value);
  bool WriteUInt32(uint32 value);
  bool WriteInt32(int32 value) { return WriteUInt32(static_cast<uint32>(value)); }
  bool WriteFloat(float value);
  bool WriteBool(bool value) { return WriteUInt8(value ? 1 : 0); }
  bool IsOk() const { return m_stream.IsOk(); }
  int GetByteOrder() const { return m_byteOrder; }

 private:
  OutputStream& m_stream;
  int m_byteOrder;
};

}  // namespace KIV
