#pragma once
// The kit's streams: one interface over memory blocks and files, byte counts returned by reads and
// writes (0 on failure or at the end).
#include <cstdint>

namespace KIV {
struct GFile;
}

namespace MCore {

class Stream {
 public:
  enum Type : uint32_t { TYPE_DISK = 1, TYPE_MEMORY = 2 };
  virtual ~Stream() = default;
  virtual uint32_t GetType() const = 0;
  virtual uint32_t Read(void* buffer, uint32_t count) = 0;
  virtual uint32_t Write(const void* data, uint32_t count) = 0;
  virtual void Close() = 0;
  virtual bool IsEOF() const { return GetPos() >= GetFileSize(); }
  virtual uint32_t GetPos() const = 0;
  virtual uint32_t GetFileSize() const = 0;
  // Fails, moving nothing, when it would pass the end.
  virtual bool Forward(uint32_t count) = 0;
  virtual bool Seek(uint32_t position) = 0;

  // The bytes between the position and the end.
  uint32_t GetBytesLeft() const { return GetPos() < GetFileSize() ? GetFileSize() - GetPos() : 0; }
  // Exactly 'count' bytes or false.
  bool ReadExact(void* buffer, uint32_t count) { return count == 0 || Read(buffer, count) == count; }
  bool WriteExact(const void* data, uint32_t count) { return count == 0 || Write(data, count) == count; }
};

class MemoryStream : public Stream {
 public:
  // An own, growing buffer: 'preAllocate' bytes at first, then steps of 'growStep'.
  explicit MemoryStream(uint32_t preAllocate = 0, uint32_t growStep = 1024);
  // A caller's block, not owned and never grown: writes stop at its end.
  MemoryStream(void* block, uint32_t size);
  ~MemoryStream() override;
  MemoryStream(const MemoryStream&) = delete;
  MemoryStream& operator=(const MemoryStream&) = delete;

  uint32_t GetType() const override { return TYPE_MEMORY; }
  uint32_t Read(void* buffer, uint32_t count) override;
  uint32_t Write(const void* data, uint32_t count) override;
  void Close() override;
  uint32_t GetPos() const override { return m_pos; }
  uint32_t GetFileSize() const override { return m_size; }
  bool Forward(uint32_t count) override;
  bool Seek(uint32_t position) override;

  const uint8_t* GetData() const { return m_data; }
  // Replaces the contents with the whole file (read through the engine's file system).
  bool LoadFromDiskFile(const char* fileName);

 private:
  bool Grow(uint32_t needed);

  uint8_t* m_data = nullptr;
  uint32_t m_size = 0;
  uint32_t m_capacity = 0;
  uint32_t m_pos = 0;
  uint32_t m_growStep = 1024;
  bool m_owned = true;
};

class DiskStream : public Stream {
 public:
  enum Mode : uint32_t { READ = 1, WRITE = 2 };
  DiskStream() = default;
  ~DiskStream() override { Close(); }
  DiskStream(const DiskStream&) = delete;
  DiskStream& operator=(const DiskStream&) = delete;

  bool Open(const char* fileName, Mode mode);
  bool IsOpen() const { return m_file != nullptr; }
  uint32_t GetType() const override { return TYPE_DISK; }
  uint32_t Read(void* buffer, uint32_t count) override;
  uint32_t Write(const void* data, uint32_t count) override;
  void Close() override;
  uint32_t GetPos() const override;
  uint32_t GetFileSize() const override;
  bool Forward(uint32_t count) override;
  bool Seek(uint32_t position) override;

 private:
  KIV::GFile* m_file = nullptr;
};

// The file name with every path separator turned into a backslash.
void ConvertToBackslashPath(char* fileName);

}  // namespace MCore
