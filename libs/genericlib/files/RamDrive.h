#pragma once
// The RAM drive: whole files kept in memory under their names, so that later opens read them from
// memory. Every CEnFile::Open asks it first.
//
// Names are compared ignoring ASCII case, with '/' and '\' equal. A loaded file has one reference
// per Load of its name and is freed when ReleaseTree drops the last one, or by ReleaseByKey or
// ReleaseAll whatever its count. Open file objects read a file's block without a reference of their
// own: a file must stay loaded while it is read.
//
// Pak files (names containing both ".pak" and "Pak") bundle small files: loading one puts each file
// it holds into the drive under its own name. Layout (32-bit little-endian):
//   0 (not read)   4 file count   8 the headers, back to back, then the files' contents in header order
//   header: +0 its own length (header included), +8 the file's size, +20 the zero-terminated name.
// The headers must fit in the first block read. A pak whose headers or sizes do not fit the file is
// refused with nothing loaded.
#include <cstdint>

#include "genericlib/CriticalSectionLock.h"

class CEnFile;
class CZL_RamDrive;
struct CZL_RamDriveDataPak;

class CZL_RamDriveFile {
 public:
  // Drops one reference; at zero the file leaves its pak's table and the drive and is freed.
  void DecreaseRefCounter();
  void SetChildPakFile(CZL_RamDriveFile* pak) { m_holder = pak; }

  const char* GetName() const { return m_name; }
  const unsigned char* GetData() const { return m_data; }
  int GetSize() const { return m_size; }
  uint32_t GetKey() const { return m_key; }
  int GetRefCount() const { return m_refCount; }
  CZL_RamDriveFile* GetHolder() const { return m_holder; }
  bool IsPak() const { return m_pak != nullptr; }

 private:
  friend class CZL_RamDrive;
  friend struct CZL_RamDriveDataPak;

  char* m_name = nullptr;
  unsigned char* m_data = nullptr;
  int m_size = 0;
  uint32_t m_key = 0;
  int m_refCount = 1;
  CZL_RamDriveFile* m_next = nullptr;
  CZL_RamDriveFile* m_previous = nullptr;
  CZL_RamDrive* m_drive = nullptr;
  CZL_RamDriveDataPak* m_pak = nullptr;
  CZL_RamDriveFile* m_holder = nullptr;
  bool m_orphaned = false;  // its pak was freed first
};

// The table of a pak file.
struct CZL_RamDriveDataPak {
  int count = 0;
  CZL_RamDriveFile** files = nullptr;
  int filling = 0;  // index of the file being filled
  int filled = 0;   // bytes of it filled
  int64_t available = 0;  // bytes of the pak file (set by the loader)

  // Copies bytes into the held files in table order.
  void FillChildData(const unsigned char* bytes, int length);
  bool IsComplete() const { return filling >= count; }
};

class CZL_RamDrive {
 public:
  static constexpr int kBaseBlockSize = 32768;

  static CZL_RamDrive* GetInstance();
  // The block of pak reads: 32,768 bytes rounded up to the disk's bytes per sector.
  void SetBlockSize();
  int GetBlockSize() const { return m_blockSize; }

  // Loads a file (or a pak's files) under `key`; a loaded name only gains a reference.
  bool Load(const char* name, uint32_t key);
  // Adds a file holding `data` (taken over; from AllocateBlock) unless the name is present, in which
  // case only its data is replaced.
  bool Insert(const char* name, unsigned char* data, int size, uint32_t key, CZL_RamDriveFile** fileOut);
  // The block and size of a loaded file, null when it is not loaded. A drive (up to the last ':')
  // and one separator after it are ignored: "cache:\music.bin" is "music.bin".
  const unsigned char* GetData(const char* name, int* sizeOut);
  // The same, true also for a loaded file without data (a pak, an empty file).
  bool Find(const char* name, const unsigned char** dataOut, int* sizeOut);
  bool Contains(const char* name);
  // Drops one reference of the file and first one of every file a pak holds; false when not loaded.
  bool ReleaseTree(const char* name);
  void ReleaseByKey(uint32_t key);
  void ReleaseAll();
  int GetFileCount();
  // 0 when not loaded (tests).
  int GetRefCount(const char* name);

  // One piece of a pak being loaded; the first piece holds the headers. False when they are damaged.
  bool AsyncFrame(CZL_RamDriveFile* pak, const unsigned char* piece, int length, bool first);

  static unsigned char* AllocateBlock(int size);
  static void FreeBlock(unsigned char* block);
  static bool IsPakName(const char* name);

  // One process-wide instance (GetInstance); public for the engine allocator's construction.
  CZL_RamDrive();

 private:
  friend class CZL_RamDriveFile;

  CZL_RamDriveFile* FindFile(const char* name) const;
  void FreeFile(CZL_RamDriveFile* file);
  void ReleaseTreeOf(CZL_RamDriveFile* file, int depth);
  bool LoadPak(CEnFile& file, const char* name, uint32_t key);

  CZL_RamDriveFile* m_first = nullptr;
  int m_blockSize = kBaseBlockSize;
  CriticalSectionRecord m_section;
};
