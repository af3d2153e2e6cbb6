#pragma once
// CMixerFileSystem: the game's file system, mounted over the engine's at start-up so that every file
// the engine or the game opens for reading goes through the game's lookup (CEnFile::Open). Files
// opened for writing go to the file system it replaced (the default file system).
#include "genericlib/CriticalSectionLock.h"
#include "kiv/core/TString.h"
#include "kiv/files/FileSystem.h"

namespace KIV {
class CEngine;
}

class CEnFile;

// The handle the engine receives for an open file.
struct MixerFileSlot : KIV::GFile {
  enum State : int { kFree = 1, kOpen = 3, kReserved = 6 };
  void* fileObject = nullptr;  // a CEnFile, or a handle of the default file system
  int state = kFree;
  bool ownFile = false;  // fileObject is a CEnFile
};

class CMixerFileSystem : public KIV::IFileSystem {
 public:
  static constexpr int kSlotCount = 16;

  // Makes the singleton when absent and mounts it, makes the reader pool when absent and reserves
  // room for ten pending archives. Null when out of memory.
  static CMixerFileSystem* Create();
  static CMixerFileSystem* GetInstance();

  CMixerFileSystem();
  ~CMixerFileSystem() override;

  bool Mount() override;
  void Unmount() override;
  void SyncAll() override;
  KIV::GFile* Open(const char* name, int mode) override;
  int Close(KIV::GFile* file) override;
  int Seek(KIV::GFile* file, KIV::int64 offset, int origin) override;
  size_t Read(void* buffer, size_t size, size_t count, KIV::GFile* file) override;
  size_t Write(const void* buffer, size_t size, size_t count, KIV::GFile* file) override;
  int GetPos(KIV::GFile* file, KIV::int64* out) override;
  bool IsEOF(KIV::GFile* file) override;
  KIV::int64 GetFileSize(const char* name) override;
  KIV::int64 GetSize(KIV::GFile* file) override;
  char* Gets(char* buffer, int n, KIV::GFile* file) override;
  int Puts(const char* text, KIV::GFile* file) override;
  bool Truncate(KIV::GFile* file) override;
  int Flush(KIV::GFile* file) override;
  bool Exists(const char* name) override;
  bool FolderExists(const char* path) override;
  const char* QueryPath(const char* name) override;
  bool MapDrive(const char* drive, const char* folder) override;
  bool UnmapDrive(const char* drive) override;
  bool IsDriveMapped(const char* drive) override;
  // Folders are the default file system's.
  bool ListFolder(const char* folder, bool recursive, std::vector<std::string>* files,
                  std::vector<std::string>* folders) override;

  bool IsMounted() const { return m_initialised; }
  // The file system that was current when this one was mounted.
  KIV::IFileSystem* GetDefault() const { return m_default; }
  int CountOpenSlots();

 private:
  MixerFileSlot* Reserve();
  void FreeSlot(MixerFileSlot* slot);
  static MixerFileSlot* SlotOf(KIV::GFile* file) { return static_cast<MixerFileSlot*>(file); }
  static CEnFile* OwnFile(KIV::GFile* file);
  static KIV::GFile* HandleOf(KIV::GFile* file);

  MixerFileSlot m_slots[kSlotCount];
  KIV::IFileSystem* m_default = nullptr;
  bool m_initialised = false;
  CriticalSectionRecord m_lock;
};

// "r" without 'w', '+', 'a' is 1 (read); 'w' without 'r', '+', 'a' is 2 (write); any 'a' is 8
// (append); "w+" without 'r' is 22 (read and write, emptied); anything else 4 (update in place).
int FileModeKind(const char* mode);
// 1 "rb", 2 "wb", 4 "r+b", 8 "ab", 22 "w+b", anything else "_ERROR_".
const char* ModeStringOfKind(int kind);

// The start-up of the file layer: the game's file system, "mixfiles.lst" (and the patch folder's),
// the devices, the reporters and the main archive's digest. False when a list cannot be read.
bool MountGameArchives(KIV::CEngine* engine);
// The file layer as it was before MountGameArchives: no archive open or listed, no patch root, the
// folders the default device and no reporters. The file system object itself stays.
void UnmountGameArchives();
// "data.mix", and the digest text MountGameArchives expects of it (empty: the trailing digest is
// checked). The data build hands the game program the digest of the archive it packed.
extern const KIV::TString<char> MainArchiveName;
extern const char* g_pMainArchiveDigest;
// The engine object given to MountGameArchives.
extern KIV::CEngine* g_pFileLayerEngine;
// True once the reader pool exists.
bool IsFileLayerReady();
