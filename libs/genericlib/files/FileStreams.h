#pragma once
// Streams under the game's file objects: a plain file of the engine, an archive entry
// (CMixerWrapper, MixerRTLib.h), a memory block, or nothing.
//
// Streams come from the small-object allocator and are destroyed by Release(). Every stream has a
// 260-character name area (the path of a plain file, the entry path of an archive entry, the RAM-drive
// name of a memory block when it came from there).
#include <cstddef>

#include "kiv/files/FileSystem.h"

class IZL_Stream {
 public:
  virtual ~IZL_Stream() = default;
};

class IFileWrapper : public IZL_Stream {
 public:
  static constexpr int kNameSize = 260;

  IFileWrapper();
  ~IFileWrapper() override = default;
  IFileWrapper(const IFileWrapper&) = delete;
  IFileWrapper& operator=(const IFileWrapper&) = delete;

  // Absolute position.
  virtual bool Seek(int position) = 0;
  // Bytes read; a negative value when the stream failed (not merely at its end).
  virtual int Read(void* buffer, int n) = 0;
  virtual int Write(const void* buffer, int n) = 0;
  virtual int Tell() = 0;
  virtual int GetSize() = 0;
  virtual bool IsReadOnly() = 0;
  virtual bool IsOpen() = 0;
  virtual bool IsInArchive() { return false; }
  virtual bool IsCompressed() { return false; }
  // The engine file handle (plain files), the block address (memory), else null.
  virtual void* GetHandle() { return nullptr; }
  virtual KIV::GFile* GetNativeHandle() { return nullptr; }
  virtual bool Truncate() { return false; }
  // Text output is not supported by any stream.
  virtual int PutString(const char* /*text*/) { return -1; }
  virtual int PutChar(int /*character*/) { return -1; }
  virtual int Printf(const char* /*format*/, ...) { return -1; }
  // Destroys the stream and frees its memory.
  virtual void Release();

  const char* GetName() const { return m_name; }
  // Copies at most 259 characters.
  void SetName(const char* name);

  static void* operator new(size_t size) noexcept;
  static void operator delete(void* p, size_t size) noexcept;

 protected:
  char m_name[kNameSize];
};

// A plain file of the engine's default file system.
class CFileWrapper : public IFileWrapper {
 public:
  // Takes over the handle (closed when the stream is destroyed). Null when out of memory (the handle
  // is then closed).
  static CFileWrapper* Create(KIV::GFile* handle, const char* path, bool readOnly);
  // Opens `path` through the default file system with the engine mode (KIV::kFileRead ...).
  static CFileWrapper* Open(const char* path, int engineMode, bool readOnly);
  ~CFileWrapper() override;

  bool Seek(int position) override;
  int Read(void* buffer, int n) override;
  int Write(const void* buffer, int n) override;
  int Tell() override;
  int GetSize() override;
  bool IsReadOnly() override { return m_readOnly; }
  bool IsOpen() override { return m_handle != nullptr; }
  void* GetHandle() override { return m_handle; }
  KIV::GFile* GetNativeHandle() override { return m_handle; }
  bool Truncate() override;

 private:
  CFileWrapper(KIV::GFile* handle, const char* path, bool readOnly);

  KIV::GFile* m_handle;
  int m_position = -1;  // -1: unknown
  int m_size = -1;      // -1: unknown
  bool m_readOnly;
};

// A memory block that the stream reads but does not own.
class CZL_BufferWrapper : public IFileWrapper {
 public:
  CZL_BufferWrapper(const void* data, int size);

  bool Seek(int position) override;
  int Read(void* buffer, int n) override;
  int Write(const void*, int) override { return 0; }
  int Tell() override { return m_position; }
  int GetSize() override { return m_size; }
  bool IsReadOnly() override { return true; }
  bool IsOpen() override { return true; }
  void* GetHandle() override { return const_cast<void*>(m_data); }

 private:
  const void* m_data;
  int m_size;
  int m_position = 0;
};

// The stream of a closed file: reads nothing, is never open. One process-wide instance.
class CZL_FakeWrapper : public IFileWrapper {
 public:
  static CZL_FakeWrapper* Instance();

  bool Seek(int) override { return false; }
  int Read(void*, int) override { return 0; }
  int Write(const void*, int) override { return 0; }
  int Tell() override { return 0; }
  int GetSize() override { return 0; }
  bool IsReadOnly() override { return true; }
  bool IsOpen() override { return false; }
  void Release() override {}
  const char* GetKind() const { return "FAKE"; }
};

// The file system plain files are opened on: the one the game's file system replaced, or the
// current one when the game's is not mounted.
KIV::IFileSystem* GetDefaultFileSystem();
