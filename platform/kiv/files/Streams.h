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

// The engine's asynchronous streams over a file stream, with a buffer of their own (32768 bytes for the
// replay stream file). Writes collect in the buffer, which goes to the file when full, on a seek and on
// Stop; reads are served from the buffer, refilled from the file when it runs out. In this stand-in the
// file work is done when the buffer asks for it, on the calling thread. Seeks take the engine's origin
// value 1 (from the start of the file) and a 64-bit offset; other origins are refused.
class KIV_API AsyncOutputStream : public OutputStream {
 public:
  static constexpr int kSeekFromStart = 1;

  AsyncOutputStream(FileOutputStream& file, size_t bufferSize);
  ~AsyncOutputStream() override;
  AsyncOutputStream(const AsyncOutputStream&) = delete;
  AsyncOutputStream& operator=(const AsyncOutputStream&) = delete;

  // Writing is possible from Start to Stop; Stop writes what is buffered and waits for it.
  bool Start();
  bool Stop();
  bool IsStarted() const { return m_started; }
  bool Seek(int64 offset, int origin);
  bool Write(const void* buffer, size_t size) override;
  bool IsOk() const override { return m_file.IsOk() && !m_failed; }

 private:
  bool Flush();

  FileOutputStream& m_file;
  uint8* m_buffer = nullptr;
  size_t m_capacity = 0;
  size_t m_used = 0;
  bool m_started = false;
  bool m_failed = false;
};

class KIV_API AsyncInputStream : public InputStream {
 public:
  static constexpr int kSeekFromStart = 1;

  AsyncInputStream(FileInputStream& file, size_t bufferSize);
  ~AsyncInputStream() override;
  AsyncInputStream(const AsyncInputStream&) = delete;
  AsyncInputStream& operator=(const AsyncInputStream&) = delete;

  bool Start();
  bool Stop();
  bool IsStarted() const { return m_started; }
  // Drops what is buffered and reads on from the offset.
  bool Seek(int64 offset, int origin);
  bool Read(void* buffer, size_t size) override;
  bool IsOk() const override { return m_file.IsOk() && !m_failed; }

 private:
  bool Refill();

  FileInputStream& m_file;
  uint8* m_buffer = nullptr;
  size_t m_capacity = 0;
  size_t m_used = 0;
  size_t m_position = 0;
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
