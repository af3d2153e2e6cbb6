#pragma once
// .mix archives: the archive reader, the stream over one entry, the set of open archives (at most
// ten, idle ones released oldest first), the shared pool of entry records and the digest checks.
//
// Lookups inside an archive are two binary searches on 64-bit hashes of the entry's folder and name
// (MixFormat::MakePathKey). An archive whose header or directory is damaged does not open; one that
// fails its registered digest check and is not allowed by the verification handler stays open
// without entries.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "genericlib/CriticalSectionLock.h"
#include "genericlib/files/FileStreams.h"
#include "genericlib/files/MixFormat.h"

class CMixerCache;

// One directory entry, kept while its archive is open.
struct MixEntryRecord {
  uint32_t dataOffset = 0;
  uint32_t storedSize = 0;
  uint32_t size = 0;
  uint8_t compressed = 0;
  uint8_t external = 0;
  MixEntryRecord* next = nullptr;
  MixEntryRecord* previous = nullptr;
};

// Entry records for all archives: 11 list heads (ten open archives and one being opened) and 20,000
// records, allocated once. Used under the archive-list lock.
class FilePool {
 public:
  static constexpr int kListHeads = 11;
  static constexpr int kRecords = 20000;

  struct ListHead {
    MixEntryRecord* first = nullptr;
    int count = 0;
    bool inUse = false;
  };

  static FilePool& Instance();

  // Null when all heads are taken.
  ListHead* TakeHead();
  // Null when the pool is empty.
  MixEntryRecord* TakeRecord(ListHead* head);
  // Gives the head back with all its records.
  void ReturnHead(ListHead* head);
  int GetFreeRecordCount() const { return m_freeCount; }
  int GetFreeHeadCount() const;

 private:
  FilePool();
  ListHead m_heads[kListHeads];
  MixEntryRecord m_records[kRecords];
  MixEntryRecord* m_free = nullptr;
  int m_freeCount = 0;
};

// The directory index: folders sorted by hash, each with its files sorted by hash.
class MixDirectoryIndex {
 public:
  // Inserts or replaces (the later record of a path wins).
  bool Insert(const MixFormat::PathKey& key, MixEntryRecord* entry);
  MixEntryRecord* Find(const MixFormat::PathKey& key) const;
  // Sorts the name keys of the records inserted so far, after which MayHoldName answers from them.
  void SealNames();
  // False only when no record inserted has a name with that key (MixFormat::MakeFileKey), so that no
  // path of that name is found in any folder; always true after an insert the names were not sealed
  // since.
  bool MayHoldName(uint64_t fileKey) const;
  void Clear() {
    m_folders.clear();
    m_names.clear();
    m_namesSealed = true;
  }
  size_t GetFolderCount() const { return m_folders.size(); }
  size_t GetEntryCount() const;

 private:
  struct FileSlot {
    uint64_t hash;
    MixEntryRecord* entry;
  };
  struct Folder {
    uint64_t hash;
    std::vector<FileSlot> files;
  };
  std::vector<Folder> m_folders;
  std::vector<uint64_t> m_names;
  bool m_namesSealed = true;
};

class CAbsMixerLib {
 public:
  virtual ~CAbsMixerLib() = default;
  // The entry of a path inside the archive (drive ignored), null when absent.
  virtual const MixEntryRecord* Find(const char* path) const = 0;
};

class CMixerRTLib : public CAbsMixerLib {
 public:
  static constexpr int kMaxOpenArchives = 10;
  static constexpr int kPathSize = 260;

  // The open archive of that path (case-insensitive) or a newly opened one, its use count raised by
  // one; null when the file cannot be opened, is damaged, or no room can be made.
  static CMixerRTLib* Open(const char* path, bool resident);

  // Runs under the archive-list lock: digest check, cache, directory.
  CMixerRTLib(const char* path, CFileWrapper* stream, bool resident);
  ~CMixerRTLib() override;
  CMixerRTLib(const CMixerRTLib&) = delete;
  CMixerRTLib& operator=(const CMixerRTLib&) = delete;

  bool ReadHeader();
  const MixEntryRecord* Find(const char* path) const override;
  // Find under the archive-list lock.
  const MixEntryRecord* FindLocked(const char* path) const;
  // MixDirectoryIndex::MayHoldName under the archive-list lock.
  bool MayHoldNameLocked(uint64_t fileKey) const;
  bool ServesDrive(const char* path) const;
  // ServesDrive of a path whose drive (as SplitPath gives it) is `drive`.
  bool ServesDriveNamed(const char* drive) const;
  // Find by the key of the path (MixFormat::MakePathKey).
  const MixEntryRecord* FindKey(const MixFormat::PathKey& key) const;

  // Reads through the archive cache at its position; call between Lock and Unlock.
  int Read(void* buffer, int count);
  int Tell() const;
  void Lock(const void* reader, uint32_t offset);
  void Unlock();

  void AddUse() { m_useCount.fetch_add(1); }
  void ReleaseUse() { m_useCount.fetch_sub(1); }
  int GetUseCount() const { return m_useCount.load(); }
  uint32_t GetLastUse() const { return m_lastUse; }
  const char* GetPath() const { return m_path; }
  const char* GetDrive() const { return m_drive; }
  bool IsResident() const { return m_resident; }
  // The header or directory was damaged (such an archive is never kept open).
  bool IsDamaged() const { return m_damaged; }
  // The digest check failed and loading was not allowed: no entries.
  bool IsRefused() const { return m_refused; }
  size_t GetEntryCount() const { return m_index.GetEntryCount(); }

  // Reads an archive list file ("mixfiles.lst": one archive path a line, '@' in front of a resident
  // one) into the valid list; each newly listed path is appended to `names` (may be null). Every path
  // gets the patch root in front unless `noPatchPrefix`.
  static bool LoadValidLibs(const char* listPath, std::vector<std::string>* names, bool noPatchPrefix);
  // Removes the archive of that name (as LoadValidLibs returned it; case and separators do not matter)
  // from the archive table: it leaves the list of archives the lookup may open and an open one is
  // closed (see CloseArchiveByPath). False when no archive has that name.
  static bool UnloadLib(const char* name);

 private:
  friend class CMixerWrapper;

  FilePool::ListHead* m_entries = nullptr;
  MixDirectoryIndex m_index;
  char m_path[kPathSize] = {};
  char m_drive[kPathSize] = {};
  int m_driveLength = 0;
  const void* m_reader = nullptr;
  CFileWrapper* m_stream;
  std::atomic<int> m_useCount{0};
  uint32_t m_lastUse = 0;
  CriticalSectionRecord m_section;
  CMixerCache* m_cache = nullptr;
  bool m_resident;
  bool m_damaged = false;
  bool m_refused = false;
};

// A stream over one archive entry. Stored entries seek freely; compressed ones are inflated front
// to back, and a seek inside them inflates again up to the new position (from the start when it
// goes back). A damaged compressed entry makes the read fail (-1, reported through the I/O error
// reporter), never a clean end.
class CMixerWrapper : public IFileWrapper {
 public:
  static constexpr int kInputChunk = 8192;

  // Null when out of memory or when inflate cannot start. Raises the archive's use count.
  static CMixerWrapper* Create(CMixerRTLib* archive, const MixEntryRecord* entry, const char* path);
  ~CMixerWrapper() override;

  bool Seek(int position) override;
  int Read(void* buffer, int n) override;
  int Write(const void*, int) override { return 0; }
  int Tell() override { return m_position; }
  int GetSize() override { return static_cast<int>(m_entry->size); }
  bool IsReadOnly() override { return true; }
  bool IsOpen() override { return m_archive != nullptr; }
  bool IsInArchive() override { return true; }
  bool IsCompressed() override { return m_entry->compressed != 0; }
  CMixerRTLib* GetArchive() const { return m_archive; }

 private:
  struct InflateState;
  CMixerWrapper(CMixerRTLib* archive, const MixEntryRecord* entry);
  // Inflates n bytes into out (null: discard); false on a damaged stream.
  bool Inflate(unsigned char* out, int n);
  void Fail(const char* why);

  const MixEntryRecord* m_entry;
  CMixerRTLib* m_archive;
  int m_position = 0;
  uint32_t m_offset;
  InflateState* m_inflate = nullptr;
  bool m_failed = false;
};

// Inflates a compressed entry's stored bytes held in memory into `size` bytes, with the codec and the
// rules of CMixerWrapper (so that both give the same bytes). False when the stored bytes are damaged
// or end before `size` bytes came out.
bool InflateMixEntry(const void* stored, uint32_t storedSize, void* out, uint32_t size);
// Whether a compressed entry of storedSize bytes can inflate to size bytes: deflate gives at most
// 1,032 bytes per stored byte (and a little for the end of the stream), so a larger size is damage,
// found before a block of that size is asked for.
inline bool MixEntrySizeFitsStored(uint32_t storedSize, uint32_t size) {
  return static_cast<uint64_t>(size) <= static_cast<uint64_t>(storedSize) * 1032u + 1024u;
}

// The archive of the folder chain of a path (Data\Tracks\T1\a.dds tries Data\Tracks\T1.mix,
// Data\Tracks.mix, then Data.mix; only listed archives unless the list is empty), its use count
// raised; null when none opens (reported through the I/O error reporter when `report` is set and
// the process-wide device is archives only).
CMixerRTLib* FindArchiveForPath(const char* path, bool report);

// Why no archive of a path's folder chain serves it, when none does: the nearest listed archive that
// does not open (missing or damaged; `listed` true), or, when the list names none of the chain, the
// nearest one (`listed` false). False when an archive of the chain opens, the path has no folder or
// the list is empty (any archive may then serve). Only what opening an archive reports is reported.
bool FindUnusableArchiveForPath(const char* path, char* out, int outSize, bool* listed);

// The first open archive (in opening order) that serves the path's drive and holds the path; its use
// count is raised. Null when none does.
CMixerRTLib* FindArchiveContaining(const char* path, const MixEntryRecord** entryOut);
// Takes the open archive of that path (case-insensitive) out of the open list: destroyed when unused,
// else kept pending until its readers are done. False when no archive of that path is open.
bool CloseArchiveByPath(const char* path);
// Destroys the idle (unused, not resident) archive with the oldest use; false when there is none.
bool EvictIdleArchive();
// Destroys every unused open archive; the others wait in the pending set. The open list empties.
void CloseAllArchives();
// Destroys the pending archives that are no longer used (once per frame).
void ReleasePendingArchives();
int GetOpenArchiveCount();
CMixerRTLib* GetOpenArchive(int index);
int GetPendingArchiveCount();
void ReservePendingArchives(int count);

// Registers the digest an archive must have (upper-cased name and text; an empty text means the
// archive's own trailing digest).
void RegisterArchiveDigest(const char* name, const char* digestText);
void ClearArchiveDigests();
// The SHA-1 of all but the last 20 bytes equals the five little-endian words of the last 20 bytes.
bool VerifyTrailingDigest(const char* path);
bool ComputeFileDigest(const char* path, uint32_t words[5]);
// The digest as the registered texts hold it: five upper-case hexadecimal words without leading zeros.
std::string FormatFileDigest(const uint32_t words[5]);
