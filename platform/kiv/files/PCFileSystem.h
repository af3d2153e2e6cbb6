#pragma once
// The engine's plain-folder file system.
//
// Names use '\' or '/' between folders and may name a mapped drive in front ("cache:\replay.bin",
// "PATCH:/Data.mix"); the drive's folder replaces the prefix. A name with an unmapped drive opens
// nothing. Existing files and folders are found whatever the case of their names; a file that is
// created keeps the case of the name given. Everything else is relative to the working folder, or
// absolute when it starts with '/'.
#include <mutex>
#include <string>
#include <vector>

#include "kiv/files/FileSystem.h"

namespace KIV {

class KIV_API CPCFileSystem : public IFileSystem {
 public:
  CPCFileSystem();
  ~CPCFileSystem() override;

  bool Mount() override;
  void Unmount() override;
  void SyncAll() override;
  GFile* Open(const char* name, int mode) override;
  int Close(GFile* file) override;
  int Seek(GFile* file, int64 offset, int origin) override;
  size_t Read(void* buffer, size_t size, size_t count, GFile* file) override;
  size_t Write(const void* buffer, size_t size, size_t count, GFile* file) override;
  int GetPos(GFile* file, int64* out) override;
  bool IsEOF(GFile* file) override;
  int64 GetFileSize(const char* name) override;
  int64 GetSize(GFile* file) override;
  char* Gets(char* buffer, int n, GFile* file) override;
  int Puts(const char* text, GFile* file) override;
  bool Truncate(GFile* file) override;
  int Flush(GFile* file) override;
  bool Exists(const char* name) override;
  bool FolderExists(const char* path) override;
  const char* QueryPath(const char* name) override;
  bool MapDrive(const char* drive, const char* folder) override;
  bool UnmapDrive(const char* drive) override;
  bool IsDriveMapped(const char* drive) override;
  bool ListFolder(const char* folder, bool recursive, std::vector<std::string>* files,
                  std::vector<std::string>* folders) override;

  // Maps `drive` to the per-user application-data folder of `product` (the program's own product
  // name selects the folder itself, another name a subfolder of it named after the product). With
  // `create` the folder is made when missing; false when it does not exist afterwards.
  bool MountCacheDrive(const char* drive, const char* product, bool create);

  // The host path of a name: drive replaced, separators turned to '/', case matched against what
  // exists. With `forCreate` the file itself may be missing (its folder must exist). False when the
  // name cannot stand for a host path.
  bool ToHostPath(const char* name, bool forCreate, std::string& hostPath) const;

 private:
  struct Drive {
    std::string name;    // upper case, without ':'
    std::string folder;  // host folder, '/' separated, no trailing '/'
  };
  static std::string DriveKey(const char* drive);

  mutable std::mutex m_lock;
  std::vector<Drive> m_drives;
  IFileSystem* m_previous = nullptr;
  bool m_mounted = false;
};

// The engine's global plain-folder file system (made by IFileSystem::MountDefaultFileSystem).
KIV_API extern CPCFileSystem* g_pPCFileSystem;

}  // namespace KIV
