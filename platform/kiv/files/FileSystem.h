#pragma once
// The engine's file systems and its file calls.
//
// One file system is current: KIV::fopen and the other calls below go through it (the game mounts
// its own over the engine's plain-folder file system). A file system hands out GFile handles; every
// later call on a handle goes to the file system that opened it, whichever is current by then.
//
// Open modes are the engine's:
//   kFileRead (1)        read an existing file ("rb")
//   kFileWrite (2)       write, created or emptied ("wb")
//   kFileUpdate (4)      read and write an existing file, created when missing ("r+b" / "w+b")
//   kFileAppend (8)      write at the end, created when missing ("ab")
//   kFileReadWrite (22)  read and write, created or emptied ("w+b")
// Seek origins are 0 (start), 1 (current position) and 2 (end), as in C.
#include <string>
#include <vector>

#include "kiv/core/Types.h"

namespace KIV {

class IFileSystem;

enum EFileOpenMode : int {
  kFileRead = 1,
  kFileWrite = 2,
  kFileUpdate = 4,
  kFileAppend = 8,
  kFileReadWrite = 22,
};

// The head of every open-file record: the file system that serves it.
struct GFile {
  IFileSystem* fileSystem = nullptr;
};

class KIV_API IFileSystem {
 public:
  virtual ~IFileSystem();

  // Makes this file system the current one.
  virtual bool Mount() = 0;
  // Gives the current role back to whichever file system this one replaced.
  virtual void Unmount() = 0;
  virtual void SyncAll() {}

  // Null when the file cannot be opened.
  virtual GFile* Open(const char* name, int mode) = 0;
  // 0 on success.
  virtual int Close(GFile* file) = 0;
  // 0 on success, -1 on failure.
  virtual int Seek(GFile* file, int64 offset, int origin) = 0;
  // Whole elements read or written.
  virtual size_t Read(void* buffer, size_t size, size_t count, GFile* file) = 0;
  virtual size_t Write(const void* buffer, size_t size, size_t count, GFile* file) = 0;
  // 0 on success; *out is the position.
  virtual int GetPos(GFile* file, int64* out) = 0;
  // True when the position is not before the end.
  virtual bool IsEOF(GFile* file) = 0;
  // Size of the named file, -1 when it cannot be opened.
  virtual int64 GetFileSize(const char* name) = 0;
  // Size of an open file, -1 on failure.
  virtual int64 GetSize(GFile* file) = 0;
  // A line of at most n - 1 characters with its line feed; null at the end of the file.
  virtual char* Gets(char* buffer, int n, GFile* file) = 0;
  // Non-negative on success, -1 on failure.
  virtual int Puts(const char* text, GFile* file) = 0;
  // Cuts the file at its current position.
  virtual bool Truncate(GFile* file) = 0;
  // 0 on success.
  virtual int Flush(GFile* file) = 0;
  virtual bool Exists(const char* name) = 0;
  virtual bool FolderExists(const char* path) = 0;
  // The host path a name stands for ("" when there is none). The text stays valid until the calling
  // thread asks again.
  virtual const char* QueryPath(const char* name) = 0;
  // Drives ("cache", "PATCH:", "cache:\" all name the drive "cache" or "PATCH") map a name prefix to a
  // folder of the host.
  virtual bool MapDrive(const char* drive, const char* folder) = 0;
  virtual bool UnmapDrive(const char* drive) = 0;
  virtual bool IsDriveMapped(const char* drive) = 0;
  // Lists the files and the folders inside a folder (with `recursive`, those of its subfolders too),
  // each as the folder path given, '/' and the entry's name (so the paths can be opened as they are),
  // in name order. Either list may be null. False when the folder does not exist; a file system
  // without folders lists nothing.
  virtual bool ListFolder(const char* folder, bool recursive, std::vector<std::string>* files,
                          std::vector<std::string>* folders);

  // The file system every KIV file call goes through (null before any is mounted).
  static IFileSystem* GetCurrent();
  static void SetCurrent(IFileSystem* fileSystem);
  // Mounts the engine's plain-folder file system (g_pPCFileSystem) as the current one; true when it
  // is mounted (also when it already was).
  static bool MountDefaultFileSystem();
};

// The file calls of the engine. fopen opens through the current file system; the others go to the
// file system of the handle, and do nothing (0, -1, false or null) for a null handle.
KIV_API GFile* fopen(const char* name, int mode);
KIV_API int fclose(GFile* file);
KIV_API size_t fread(void* buffer, size_t size, size_t count, GFile* file);
KIV_API size_t fwrite(const void* buffer, size_t size, size_t count, GFile* file);
KIV_API int fseek(GFile* file, int64 offset, int origin);
// The position, -1 on failure.
KIV_API int64 ftell(GFile* file);
KIV_API int fgetpos(GFile* file, int64* out);
KIV_API int64 fsize(GFile* file);
KIV_API bool ftrunc(GFile* file);
KIV_API bool _feof(GFile* file);
KIV_API int fflush(GFile* file);
KIV_API char* fgets(char* buffer, int n, GFile* file);
KIV_API int fputs(const char* text, GFile* file);

}  // namespace KIV
