/*
 * Opens .mix archives, indexes their directories by path hash and serves their entries as
 * read-only streams. CMixerRTLib::Open builds an archive under the archive-list lock: its
 * constructor checks a registered digest, creates the cache, then fills the index with records
 * drawn from FilePool. FindArchiveContaining hands out an archive with its use count raised, and
 * CMixerWrapper turns an entry into a stream whose reads take the archive's own lock, move the
 * shared cache and inflate where needed. Use counts decide lifetime: closing and eviction destroy
 * an archive at count zero, while closed ones still in use wait in the pending list. The
 * archive-list lock is taken again by code that already holds it, so it has to be re-entrant.
 */
#include "genericlib/files/MixerRTLib.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "genericlib/MemoryHelpers.h"
#include "genericlib/PathHelpers.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerCache.h"
#include "genericlib/files/SHA1.h"
#include "kiv/core/Allocator.h"
#include "kiv/core/LogContext.h"

namespace {

const KIV::LogContext& MixLog() {
  static const KIV::LogContext log("/LIBS/FILES/MIX");
  return log;
}

// Stamps of the last use of each archive: the oldest idle one is released first.
std::atomic<uint32_t> g_mixUseCounter{0};

// State shared by the functions below and guarded by the archive-list lock. The open slots are
// packed from 0 to openCount - 1 in opening order, and digestNames[i] belongs to digestTexts[i],
// so both vectors must grow and be cleared together.
struct MixArchiveTables {
  CMixerRTLib* open[CMixerRTLib::kMaxOpenArchives] = {};
  int openCount = 0;
  std::vector<CMixerRTLib*> pending;  // ordered by address
  std::vector<std::string> digestNames;
  std::vector<std::string> digestTexts;
};

MixArchiveTables& MixTables() {
  static MixArchiveTables* tables = new MixArchiveTables;  // lives until the process ends
  return *tables;
}

// Folds only ASCII a to z; other bytes must match exactly, so "Data/a.mix" and "Data\a.mix" count
// as different paths. Strings are equal only when both reach their terminator together.
bool MixEqualNoCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    char x = *a, y = *b;
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
    if (x == '\0') return true;
  }
}

// Null becomes an empty string. RegisterArchiveDigest relies on this: a null digest text then
// selects the check against the archive's own trailing digest.
std::string MixUpper(const char* text) {
  std::string out(text != nullptr ? text : "");
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return out;
}

void MixDestroyArchive(CMixerRTLib* archive) { MemDelete(archive); }

// The archive's bytes as the directory reader sees them.
class MixArchiveSource : public MixFormat::IByteSource {
 public:
  explicit MixArchiveSource(CMixerRTLib& archive) : m_archive(archive) {}
  bool SeekTo(uint32_t position) override {
    // The archive is locked by the caller; locking again only moves the cache.
    m_archive.Lock(&m_archive, position);
    // Leaves just the nested level of the lock; ReadHeader holds the outer one until the whole
    // directory has been read, so no other reader can move the cache in between.
    m_archive.Unlock();
    return true;
  }
  int ReadBytes(void* buffer, int n) override { return m_archive.Read(buffer, n); }

 private:
  CMixerRTLib& m_archive;
};

// The plain-file reads of the digest checks: 64 KB at a time.
class MixDigestReader {
 public:
  static constexpr int kBlock = 65536;
  explicit MixDigestReader(const char* path) : m_file(CFileWrapper::Open(path, KIV::kFileRead, true)) {
    // Allocated even when the file did not open; IsOpen tests both, and the destructor gives back
    // whichever was obtained.
    m_buffer = static_cast<unsigned char*>(KIV::IAllocator::Instance()->Allocate(kBlock, "", 0, "", KIV::kAllocRaw));
  }
  ~MixDigestReader() {
    KIV::IAllocator::Instance()->Free(m_buffer, "", 0, "", KIV::kAllocRaw);
    if (m_file != nullptr) m_file->Release();
  }
  // Must be true before Size, Feed or ReadTail is called, because those use the file and the
  // buffer without checking them.
  bool IsOpen() const { return m_file != nullptr && m_buffer != nullptr; }
  int Size() { return m_file->GetSize(); }
  // Feeds `count` bytes from the current position; false when fewer arrive.
  bool Feed(SHA1& sha, int count) {
    while (count > 0) {
      // A count of 150,000 asks for 65,536, then 65,536, then 18,928 bytes. A short read is no
      // failure: the loop subtracts what arrived and asks again.
      const int want = count < kBlock ? count : kBlock;
      const int got = m_file->Read(m_buffer, want);
      if (got <= 0) return false;
      sha.Input(m_buffer, static_cast<size_t>(got));
      count -= got;
    }
    return true;
  }
  // Continues where Feed stopped, so the caller must have fed exactly the bytes in front of the
  // tail.
  int ReadTail(unsigned char* out, int n) { return m_file->Read(out, n); }

 private:
  CFileWrapper* m_file;
  unsigned char* m_buffer = nullptr;
};

}  // namespace

// --- FilePool

FilePool::FilePool() {
  // Runs backwards so that the free list starts at m_records[0] and hands the records out in array
  // order at first.
  for (int i = kRecords - 1; i >= 0; --i) {
    m_records[i].next = m_free;
    m_free = &m_records[i];
  }
  m_freeCount = kRecords;
}

FilePool& FilePool::Instance() {
  static FilePool* pool = new FilePool;  // lives until the process ends
  return *pool;
}

// Start-up object: the archive records exist before main, so mounting never pays for them. The pool
// is kept to the end of the process (archives may still be closed by other teardowns at exit).
[[maybe_unused]] static FilePool* const g_pFilePoolAtStartup = &FilePool::Instance();

// Claims a list head for one archive and resets it first. It stays taken until ReturnHead, which
// the archive's destructor calls.
FilePool::ListHead* FilePool::TakeHead() {
  for (ListHead& head : m_heads) {
    if (!head.inUse) {
      head = ListHead{};
      head.inUse = true;
      return &head;
    }
  }
  return nullptr;
}

MixEntryRecord* FilePool::TakeRecord(ListHead* head) {
  if (head == nullptr || m_free == nullptr) return nullptr;
  MixEntryRecord* record = m_free;
  // The free list is linked through the record's own next field, so the successor must be read
  // before the record is reset below.
  m_free = record->next;
  --m_freeCount;
  *record = MixEntryRecord{};
  // Pushed at the front, so the list runs from the newest record to the oldest. The order does not
  // matter to lookups, which go through the index.
  record->next = head->first;
  if (head->first != nullptr) head->first->previous = record;
  head->first = record;
  ++head->count;
  return record;
}

void FilePool::ReturnHead(ListHead* head) {
  // An archive that found no free head is destroyed with a null one.
  if (head == nullptr) return;
  MixEntryRecord* record = head->first;
  while (record != nullptr) {
    // Saved first, because next is about to be reused as the free-list link. The other fields keep
    // their old values until TakeRecord resets them.
    MixEntryRecord* next = record->next;
    record->previous = nullptr;
    record->next = m_free;
    m_free = record;
    ++m_freeCount;
    record = next;
  }
  *head = ListHead{};
}

int FilePool::GetFreeHeadCount() const {
  int n = 0;
  for (const ListHead& head : m_heads) n += head.inUse ? 0 : 1;
  return n;
}

// --- MixDirectoryIndex

bool MixDirectoryIndex::Insert(const MixFormat::PathKey& key, MixEntryRecord* entry) {
  // Finds the first folder whose hash is not below the key: the place of the folder if it exists,
  // else the place where it must go to keep the order that Find's binary search needs.
  auto folder = std::lower_bound(m_folders.begin(), m_folders.end(), key.folder,
                                 [](const Folder& f, uint64_t h) { return f.hash < h; });
  // The iterator is taken again from insert, since growing the vector may move its elements.
  if (folder == m_folders.end() || folder->hash != key.folder) folder = m_folders.insert(folder, Folder{key.folder, {}});
  auto file = std::lower_bound(folder->files.begin(), folder->files.end(), key.file,
                               [](const FileSlot& s, uint64_t h) { return s.hash < h; });
  if (file != folder->files.end() && file->hash == key.file) {
    // The replaced record is no longer reachable through the index, but it stays in the archive's
    // list and returns to the pool with the others.
    file->entry = entry;
  } else {
    folder->files.insert(file, FileSlot{key.file, entry});
  }
  // Added even when the path was already there or another folder has the same name; SealNames
  // removes the duplicates. Until then the list is unsorted, so the flag is dropped.
  m_names.push_back(key.file);
  m_namesSealed = false;
  return true;
}

void MixDirectoryIndex::SealNames() {
  // The sort has to come first: unique removes only equal neighbours, and MayHoldName searches by
  // halves.
  std::sort(m_names.begin(), m_names.end());
  m_names.erase(std::unique(m_names.begin(), m_names.end()), m_names.end());
  m_namesSealed = true;
}

bool MixDirectoryIndex::MayHoldName(uint64_t fileKey) const {
  // While unsealed it answers true, which costs a needless lookup at worst; a false would hide an
  // entry that exists.
  return !m_namesSealed || std::binary_search(m_names.begin(), m_names.end(), fileKey);
}

// Compares only hashes, as neither the index nor the record keeps the text of a name. The key must
// therefore come from the same MakePathKey that ReadHeader used.
MixEntryRecord* MixDirectoryIndex::Find(const MixFormat::PathKey& key) const {
  auto folder = std::lower_bound(m_folders.begin(), m_folders.end(), key.folder,
                                 [](const Folder& f, uint64_t h) { return f.hash < h; });
  if (folder == m_folders.end() || folder->hash != key.folder) return nullptr;
  auto file = std::lower_bound(folder->files.begin(), folder->files.end(), key.file,
                               [](const FileSlot& s, uint64_t h) { return s.hash < h; });
  return file != folder->files.end() && file->hash == key.file ? file->entry : nullptr;
}

size_t MixDirectoryIndex::GetEntryCount() const {
  size_t n = 0;
  for (const Folder& f : m_folders) n += f.files.size();
  return n;
}

// --- CMixerRTLib

CMixerRTLib* CMixerRTLib::Open(const char* path, bool resident) {
  if (path == nullptr || path[0] == '\0') return nullptr;
  // Held for the whole opening, so two threads asking for the same path cannot both add it to the
  // table.
  CriticalSectionLock lock(&FileLayerArchiveListLock());
  MixArchiveTables& t = MixTables();
  for (int i = 0; i < t.openCount; ++i) {
    // An archive already open is shared as it is, and the resident argument then has no effect.
    // Pending archives are not searched, so a path closed while in use gets a new archive beside
    // the old one.
    if (MixEqualNoCase(t.open[i]->GetPath(), path)) {
      t.open[i]->AddUse();
      return t.open[i];
    }
  }
  CFileWrapper* stream = CFileWrapper::Open(path, KIV::kFileRead, true);
  if (stream == nullptr) return nullptr;
  MixLog().Info("Opening mixfile %s\n", path);
  CMixerRTLib* archive = MemNew<CMixerRTLib>(path, stream, resident);
  if (archive == nullptr) {
    // Without an archive nobody else owns the stream. On the later failure paths the archive's
    // destructor releases it, so it must not be released there.
    stream->Release();
    MixLog().Error("Can't open libs. Out of memory");
    return nullptr;
  }
  if (archive->IsDamaged()) {
    MixDestroyArchive(archive);
    return nullptr;
  }
  // Room is made only once the new archive is known to be good, so a damaged file costs no open
  // slot here. That is why an eleventh list head exists. The new archive is not in the table yet
  // and cannot be chosen as the victim; with ten archives all resident or in use, the opening
  // fails.
  if (t.openCount == kMaxOpenArchives && !EvictIdleArchive()) {
    MixLog().Error("Maximum number of mixed library reached (MAX_LIB_OPENED).\n");
    MixDestroyArchive(archive);
    return nullptr;
  }
  t.open[t.openCount++] = archive;
  // Raised before the lock is left; at count zero another thread could evict the archive before
  // the caller uses it.
  archive->AddUse();
  return archive;
}

CMixerRTLib::CMixerRTLib(const char* path, CFileWrapper* stream, bool resident)
    : m_stream(stream), m_resident(resident) {
  CriticalSectionLock::Init(m_section, 4000, "CMixerRTLib");
  // fetch_add returns the value before the addition, so the first stamp is 1. A higher stamp means
  // a later use.
  m_lastUse = g_mixUseCounter.fetch_add(1) + 1;
  // Cuts the path to 259 characters and a terminator; digest lookups and later path comparisons
  // work on this copy.
  std::snprintf(m_path, sizeof m_path, "%s", path);

  MixArchiveTables& t = MixTables();
  for (size_t i = 0; i < t.digestNames.size(); ++i) {
    // Matched against the path as given to Open, folder included, and the first match ends the
    // search.
    if (!MixEqualNoCase(t.digestNames[i].c_str(), m_path)) continue;
    bool ok;
    if (t.digestTexts[i].empty()) {
      ok = VerifyTrailingDigest(m_path);
    } else {
      uint32_t words[5];
      // The digest of the whole file is compared as text, so the registered text has to follow
      // FormatFileDigest exactly.
      ok = ComputeFileDigest(m_path, words) && FormatFileDigest(words) == t.digestTexts[i];
    }
    if (!ok) {
      MixLog().Warning("the digest of %s does not match", m_path);
      // A refused archive skips ReadHeader but still gets a cache and a list head: it opens
      // normally and its lookups find nothing.
      if (!AskArchiveVerifyFailed(t.digestNames[i].c_str())) m_refused = true;
    }
    break;
  }

  m_entries = FilePool::Instance().TakeHead();
  if (m_entries == nullptr) {
    MixLog().Error("no entry list is free for %s", m_path);
    m_damaged = true;
  }
  const int size = m_stream->GetSize();
  // A resident archive gets a cache whose capacity and block are both the file size. A resident
  // one with size zero or less falls back to the default cache.
  m_cache = resident && size > 0 ? MemNew<CMixerCache>(this, size, size, size)
                                 : MemNew<CMixerCache>(this, CAbsMixerCache::kDefaultCapacity, CAbsMixerCache::kDefaultBlock, 0);
  // The order counts: the cache pointer is tested before its memory, and the stream is attached
  // only to a cache that has memory.
  if (m_cache == nullptr || !m_cache->IsAllocated() || !m_cache->AttachArchiveStream(m_stream, resident && size > 0)) {
    MixLog().Error("Can't open libs. Out of memory (%s)", m_path);
    m_damaged = true;
  }
  // The drive is kept apart because index keys ignore it; ServesDriveNamed compares it on its own.
  SplitPath(m_path, m_drive, sizeof m_drive, nullptr, 0, nullptr, 0, nullptr, 0);
  m_driveLength = static_cast<int>(std::strlen(m_drive));
  if (!m_damaged && !m_refused) ReadHeader();
}

CMixerRTLib::~CMixerRTLib() {
  if (m_stream != nullptr) m_stream->Release();
  // Needed for the pool, whose lists are shared by all archives. Callers in this code that already
  // hold the lock simply enter it once more.
  CriticalSectionLock lock(&FileLayerArchiveListLock());
  // From here the pool may give these records to another archive, so no entry pointer obtained
  // from this archive may be used any longer.
  FilePool::Instance().ReturnHead(m_entries);
  MemDelete(m_cache);
  m_index.Clear();
}

bool CMixerRTLib::ReadHeader() {
  MixArchiveSource source(*this);
  MixFormat::Header header;
  std::string error;
  size_t taken = 0;
  // Held across the directory read; the source's nested locks pass the same reader and only change
  // the position.
  Lock(this, 0);
  const MixFormat::DirectoryResult result =
      MixFormat::ReadDirectory(source, static_cast<uint32_t>(m_stream->GetSize() > 0 ? m_stream->GetSize() : 0), header, error,
                               [&](const MixFormat::DirectoryRecord& record) {
                                 FilePool& pool = FilePool::Instance();
                                 MixEntryRecord* entry = pool.TakeRecord(m_entries);
                                 // With the pool empty, one idle archive is given up for its
                                 // records and the request is tried once more. The archive being
                                 // read is not in the open table, so it cannot evict itself.
                                 if (entry == nullptr && EvictIdleArchive()) entry = pool.TakeRecord(m_entries);
                                 if (entry == nullptr) {
                                   MixLog().Error("no entry record is free: the directory of %s stops after %zu entries",
                                                  m_path, taken);
                                   return false;
                                 }
                                 entry->dataOffset = record.dataOffset;
                                 entry->storedSize = record.storedSize;
                                 entry->size = record.size;
                                 entry->compressed = record.compressed ? 1 : 0;
                                 entry->external = record.external ? 1 : 0;
                                 // The name is used here for its key and then dropped, which keeps
                                 // the records at a fixed size.
                                 m_index.Insert(MixFormat::MakePathKey(record.name.c_str()), entry);
                                 ++taken;
                                 return true;
                               });
  Unlock();
  // Must follow the last insert, otherwise MayHoldName keeps answering true for every name.
  m_index.SealNames();
  if (result == MixFormat::DirectoryResult::kDamaged) {
    // A wrong version is reported by its number; any other damage is reported with the text the
    // directory reader gave.
    if (header.version != MixFormat::kVersion) {
      MixLog().Error("Error in %s header: Version is %u , while it should be %u", m_path, header.version,
                     MixFormat::kVersion);
    } else {
      MixLog().Error("Error in %s: %s", m_path, error.c_str());
    }
    NotifyIOError("Mix file damaged!");
    // Drops the pointers to the records read so far. The records themselves go back to the pool
    // when Open destroys the damaged archive.
    m_index.Clear();
    m_damaged = true;
    return false;
  }
  return true;
}

// Takes no lock, so it is for callers that already hold the archive-list lock or otherwise keep
// the index from changing; FindLocked is for the rest. The record belongs to the archive and is
// valid only while that archive lives.
const MixEntryRecord* CMixerRTLib::Find(const char* path) const {
  if (path == nullptr) return nullptr;
  return m_index.Find(MixFormat::MakePathKey(path));
}

const MixEntryRecord* CMixerRTLib::FindKey(const MixFormat::PathKey& key) const { return m_index.Find(key); }

const MixEntryRecord* CMixerRTLib::FindLocked(const char* path) const {
  CriticalSectionLock lock(&FileLayerArchiveListLock());
  return Find(path);
}

bool CMixerRTLib::MayHoldNameLocked(uint64_t fileKey) const {
  CriticalSectionLock lock(&FileLayerArchiveListLock());
  return m_index.MayHoldName(fileKey);
}

namespace {

// The drive of a path as SplitPath gives it, cut to the buffer.
void MixDriveOf(const char* path, char (&drive)[CMixerRTLib::kPathSize]) {
  // The drive is everything in front of the rest that FindPathParts reports, and empty for a null
  // path. It is cut to 259 characters like the archive's own drive, so long ones still compare
  // alike.
  size_t length = path != nullptr ? static_cast<size_t>(FindPathParts(path).rest - path) : 0;
  if (length > sizeof drive - 1) length = sizeof drive - 1;
  if (length > 0) std::memcpy(drive, path, length);
  drive[length] = '\0';
}

}  // namespace

bool CMixerRTLib::ServesDrive(const char* path) const {
  char drive[kPathSize];
  MixDriveOf(path, drive);
  return ServesDriveNamed(drive);
}

bool CMixerRTLib::ServesDriveNamed(const char* drive) const {
  // A path without a drive is served only by an archive opened without one, and a path with a
  // drive only by an archive with the same drive.
  if (drive[0] == '\0' || m_drive[0] == '\0') return drive[0] == '\0' && m_drive[0] == '\0';
  return MixEqualNoCase(drive, m_drive);
}

int CMixerRTLib::Read(void* buffer, int count) { return m_cache->StreamRead(buffer, count); }

int CMixerRTLib::Tell() const { return m_cache->Tell(); }

void CMixerRTLib::Lock(const void* reader, uint32_t offset) {
  // Entered before anything else, since the cache position, m_reader and the stamp are shared by
  // all readers of this archive.
  m_section.section.Enter();
  m_reader = reader;
  // Renewed at each Lock, so an archive that is being read counts as recent even if it was opened
  // long ago.
  m_lastUse = g_mixUseCounter.fetch_add(1) + 1;
  // The cache takes a signed position, so larger offsets are held at the highest int: 0x80000000
  // becomes 0x7FFFFFFF instead of turning negative.
  m_cache->Seek(offset > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int>(offset));
}

void CMixerRTLib::Unlock() { m_section.section.Leave(); }

// --- the set of open archives

CMixerRTLib* FindArchiveContaining(const char* path, const MixEntryRecord** entryOut) {
  if (path == nullptr) return nullptr;
  // The drive and the key depend on the path alone: made once for all the archives.
  char drive[CMixerRTLib::kPathSize];
  MixDriveOf(path, drive);
  const MixFormat::PathKey key = MixFormat::MakePathKey(path);
  CriticalSectionLock lock(&FileLayerArchiveListLock());
  MixArchiveTables& t = MixTables();
  for (int i = 0; i < t.openCount; ++i) {
    CMixerRTLib* archive = t.open[i];
    // Cheap test first: an archive on another drive needs no index search.
    if (!archive->ServesDriveNamed(drive)) continue;
    const MixEntryRecord* entry = archive->FindKey(key);
    if (entry == nullptr) continue;
    // Raised while the list lock is still held, so the archive and its record outlive the unlock.
    // The caller has to give this use back with ReleaseUse.
    archive->AddUse();
    // Written only on success; otherwise the caller's variable keeps its old value.
    if (entryOut != nullptr) *entryOut = entry;
    return archive;
  }
  return nullptr;
}

bool CloseArchiveByPath(const char* path) {
  if (path == nullptr) return false;
  CriticalSectionLock lock(&FileLayerArchiveListLock());
  MixArchiveTables& t = MixTables();
  bool found = false;
  // The index moves on only past an archive that stays, because a removal shifts the next one into
  // the same slot.
  for (int i = 0; i < t.openCount;) {
    CMixerRTLib* a = t.open[i];
    if (!MixEqualNoCase(a->GetPath(), path)) {
      ++i;
      continue;
    }
    found = true;
    // Shifts instead of moving the last one into the gap, which keeps the opening order that
    // FindArchiveContaining searches in.
    for (int j = i; j + 1 < t.openCount; ++j) t.open[j] = t.open[j + 1];
    t.open[--t.openCount] = nullptr;
    // A reader still inside the archive keeps it until ReleasePendingArchives finds it unused.
    if (a->GetUseCount() == 0) {
      MixDestroyArchive(a);
    } else {
      // Keeps the pending list sorted by address and free of duplicates, so no archive can be
      // destroyed twice from it.
      auto at = std::lower_bound(t.pending.begin(), t.pending.end(), a);
      if (at == t.pending.end() || *at != a) t.pending.insert(at, a);
    }
  }
  return found;
}

bool EvictIdleArchive() {
  CriticalSectionLock lock(&FileLayerArchiveListLock());
  MixArchiveTables& t = MixTables();
  int oldest = -1;
  for (int i = 0; i < t.openCount; ++i) {
    CMixerRTLib* a = t.open[i];
    if (a->GetUseCount() != 0 || a->IsResident()) continue;
    // Compares use stamps among the idle, non-resident archives. With stamps 7, 3 and 5, where the
    // one stamped 3 is in use, the one stamped 5 is released.
    if (oldest < 0 || a->GetLastUse() < t.open[oldest]->GetLastUse()) oldest = i;
  }
  if (oldest < 0) return false;
  CMixerRTLib* victim = t.open[oldest];
  for (int i = oldest; i + 1 < t.openCount; ++i) t.open[i] = t.open[i + 1];
  t.open[--t.openCount] = nullptr;
  MixLog().Info("releasing mixfile %s", victim->GetPath());
  MixDestroyArchive(victim);
  return true;
}

void CloseAllArchives() {
  CriticalSectionLock lock(&FileLayerArchiveListLock());
  MixArchiveTables& t = MixTables();
  for (int i = 0; i < t.openCount; ++i) {
    CMixerRTLib* a = t.open[i];
    // Resident archives are closed here too; that flag protects only against eviction.
    if (a->GetUseCount() == 0) {
      MixDestroyArchive(a);
    } else {
      auto at = std::lower_bound(t.pending.begin(), t.pending.end(), a);
      if (at == t.pending.end() || *at != a) t.pending.insert(at, a);
    }
    t.open[i] = nullptr;
  }
  t.openCount = 0;
}

void ReleasePendingArchives() {
  CriticalSectionLock lock(&FileLayerArchiveListLock());
  std::vector<CMixerRTLib*>& pending = MixTables().pending;
  // After an erase the same index holds the next archive, so it advances only when one is kept.
  for (size_t i = 0; i < pending.size();) {
    if (pending[i]->GetUseCount() == 0) {
      MixDestroyArchive(pending[i]);
      pending.erase(pending.begin() + static_cast<long>(i));
    } else {
      ++i;
    }
  }
}

int GetOpenArchiveCount() {
  CriticalSectionLock lock(&FileLayerArchiveListLock());
  return MixTables().openCount;
}

// Does not raise the use count: the pointer stays good only as long as nothing closes or evicts
// the archive. An index out of range gives null.
CMixerRTLib* GetOpenArchive(int index) {
  CriticalSectionLock lock(&FileLayerArchiveListLock());
  MixArchiveTables& t = MixTables();
  return index >= 0 && index < t.openCount ? t.open[index] : nullptr;
}

int GetPendingArchiveCount() {
  CriticalSectionLock lock(&FileLayerArchiveListLock());
  return static_cast<int>(MixTables().pending.size());
}

void ReservePendingArchives(int count) {
  CriticalSectionLock lock(&FileLayerArchiveListLock());
  if (count > 0) MixTables().pending.reserve(static_cast<size_t>(count));
}

// --- digests

void RegisterArchiveDigest(const char* name, const char* digestText) {
  if (name == nullptr) return;
  CriticalSectionLock lock(&FileLayerArchiveListLock());
  MixArchiveTables& t = MixTables();
  const std::string upper = MixUpper(name);
  // The first registration of a name wins; a later one with another digest is ignored until
  // ClearArchiveDigests.
  for (const std::string& known : t.digestNames)
    if (known == upper) return;
  t.digestNames.push_back(upper);
  t.digestTexts.push_back(MixUpper(digestText));
}

void ClearArchiveDigests() {
  CriticalSectionLock lock(&FileLayerArchiveListLock());
  MixTables().digestNames.clear();
  MixTables().digestTexts.clear();
}

bool VerifyTrailingDigest(const char* path) {
  MixDigestReader reader(path);
  if (!reader.IsOpen()) return false;
  const int size = reader.Size();
  // A file of 20 bytes or fewer has no contents in front of a digest and fails.
  if (size <= MixFormat::kDigestSize) return false;
  SHA1 sha;
  // Stops exactly 20 bytes before the end, which leaves the file position on the stored digest for
  // ReadTail.
  if (!reader.Feed(sha, size - MixFormat::kDigestSize)) return false;
  unsigned char tail[MixFormat::kDigestSize];
  if (reader.ReadTail(tail, MixFormat::kDigestSize) != MixFormat::kDigestSize) return false;
  uint32_t words[5];
  if (!sha.Result(words)) return false;
  // The stored words are little-endian: a word 0x12345678 lies in the file as 78 56 34 12.
  for (int i = 0; i < 5; ++i)
    if (words[i] != MixFormat::GetU32(tail + 4 * i)) return false;
  return true;
}

bool ComputeFileDigest(const char* path, uint32_t words[5]) {
  MixDigestReader reader(path);
  if (!reader.IsOpen()) return false;
  SHA1 sha;
  reader.Feed(sha, reader.Size());
  return sha.Result(words);
}

std::string FormatFileDigest(const uint32_t words[5]) {
  char text[48];
  // No padding: a word 0x0000ABCD gives "ABCD", and a text registered with the zeros would not
  // match. Five words give at most 40 characters, so the buffer always suffices.
  std::snprintf(text, sizeof text, "%X%X%X%X%X", words[0], words[1], words[2], words[3], words[4]);
  return text;
}

// --- CMixerWrapper

struct CMixerWrapper::InflateState {
  z_stream stream;
  // Includes bytes still waiting in the input buffer, so dataOffset + consumed is where the next
  // chunk begins.
  uint32_t consumed;  // stored bytes fed so far
  uint32_t produced;  // bytes of the contents inflated so far
  unsigned char input[kInputChunk];
};

namespace {
// Widens to size_t before multiplying, so the product is not cut to 32 bits where size_t is wider.
// Memory obtained here must go back through MixInflateFree.
voidpf MixInflateAlloc(voidpf, uInt items, uInt size) {
  return KIV::IAllocator::Instance()->Allocate(static_cast<size_t>(items) * size, "", 0, "", KIV::kAllocRaw);
}
void MixInflateFree(voidpf, voidpf address) { KIV::IAllocator::Instance()->Free(address, "", 0, "", KIV::kAllocRaw); }
}  // namespace

bool InflateMixEntry(const void* stored, uint32_t storedSize, void* out, uint32_t size) {
  // Tested before the pointers, so an empty entry succeeds even with null buffers.
  if (size == 0) return true;
  if (stored == nullptr || out == nullptr) return false;
  z_stream stream;
  std::memset(&stream, 0, sizeof stream);
  stream.zalloc = MixInflateAlloc;
  stream.zfree = MixInflateFree;
  // Negative window bits select raw deflate, without a zlib header or trailer, with a 32 KB
  // window. CMixerWrapper::Create uses the same value, as both read the same data.
  if (inflateInit2(&stream, -15) != Z_OK) return false;
  stream.next_in = static_cast<Bytef*>(const_cast<void*>(stored));
  stream.avail_in = storedSize;
  stream.next_out = static_cast<Bytef*>(out);
  stream.avail_out = size;
  int result = Z_OK;
  while (stream.avail_out > 0 && result == Z_OK) result = inflate(&stream, Z_NO_FLUSH);
  // Success means that all requested bytes came out. The end of the stream need not have been
  // reached, and stored bytes left over are ignored; input that runs out early leaves avail_out
  // above zero.
  const bool whole = stream.avail_out == 0 && (result == Z_OK || result == Z_STREAM_END);
  inflateEnd(&stream);
  if (!whole) MixLog().Error("a compressed entry read into memory is damaged or too short");
  return whole;
}

CMixerWrapper::CMixerWrapper(CMixerRTLib* archive, const MixEntryRecord* entry)
    : m_entry(entry), m_archive(archive), m_offset(entry->dataOffset) {
  // Keeps the archive, and with it the entry record, alive for the life of the stream; the
  // destructor gives the use back.
  m_archive->AddUse();
}

CMixerWrapper* CMixerWrapper::Create(CMixerRTLib* archive, const MixEntryRecord* entry, const char* path) {
  if (archive == nullptr || entry == nullptr) return nullptr;
  CMixerWrapper* w = new CMixerWrapper(archive, entry);
  if (w == nullptr) return nullptr;
  w->SetName(path);
  if (entry->compressed != 0) {
    auto* state = static_cast<InflateState*>(
        KIV::IAllocator::Instance()->Allocate(sizeof(InflateState), "", 0, "", KIV::kAllocRaw));
    if (state == nullptr) {
      w->Release();
      return nullptr;
    }
    // The input chunk is left as it is: inflate reads only the bytes a read has just put there.
    std::memset(&state->stream, 0, sizeof state->stream);
    state->consumed = 0;
    state->produced = 0;
    state->stream.zalloc = MixInflateAlloc;
    state->stream.zfree = MixInflateFree;
    if (inflateInit2(&state->stream, -15) != Z_OK) {
      // Freed by hand because the wrapper does not own the state yet.
      KIV::IAllocator::Instance()->Free(state, "", 0, "", KIV::kAllocRaw);
      w->Release();
      return nullptr;
    }
    // Set only after inflateInit2 succeeded, so the destructor calls inflateEnd only on a stream
    // that was started.
    w->m_inflate = state;
  }
  return w;
}

CMixerWrapper::~CMixerWrapper() {
  if (m_inflate != nullptr) {
    // Must run before the state is freed: zlib's own blocks are reached through the stream inside
    // it.
    inflateEnd(&m_inflate->stream);
    KIV::IAllocator::Instance()->Free(m_inflate, "", 0, "", KIV::kAllocRaw);
  }
  if (m_archive != nullptr) m_archive->ReleaseUse();
}

bool CMixerWrapper::Seek(int position) {
  const int size = GetSize();
  // Clamped, never refused: in an entry of 100 bytes, Seek(150) goes to 100 and the next Read
  // returns 0.
  m_position = position < 0 ? 0 : position > size ? size : position;
  // For a compressed entry only the position changes here; the next Read does the inflating, so
  // several seeks in a row cost nothing.
  if (m_entry->compressed == 0) m_offset = m_entry->dataOffset + static_cast<uint32_t>(m_position);
  return true;
}

void CMixerWrapper::Fail(const char* why) {
  // Stays set for the life of the stream: later reads return -1 at once, even after a Seek.
  m_failed = true;
  MixLog().Error("%s in %s: %s", m_name, m_archive->GetPath(), why);
  NotifyIOError(m_name);
}

// Runs with the archive locked by Read and goes on from wherever the stream stands. Input left
// over from one call is kept in the state for the next.
bool CMixerWrapper::Inflate(unsigned char* out, int n) {
  InflateState& s = *m_inflate;
  unsigned char scratch[4096];
  while (n > 0) {
    // Discarded bytes go through the scratch buffer: skipping 10,000 takes steps of 4,096, 4,096
    // and 1,808. Wanted bytes go straight to the caller in one step.
    const int step = out != nullptr ? n : (n < static_cast<int>(sizeof scratch) ? n : static_cast<int>(sizeof scratch));
    s.stream.next_out = out != nullptr ? out : scratch;
    s.stream.avail_out = static_cast<uInt>(step);
    while (s.stream.avail_out > 0) {
      // Refills only once zlib has used all its input, since the buffer is overwritten from the
      // start.
      if (s.stream.avail_in == 0) {
        const uint32_t left = m_entry->storedSize - s.consumed;
        // An entry with 20,000 stored bytes is read as 8,192, 8,192 and 3,616, never past its end
        // into the bytes of the next entry.
        const int chunk = left < static_cast<uint32_t>(kInputChunk) ? static_cast<int>(left) : kInputChunk;
        if (chunk == 0) {
          Fail("the compressed data ends before the entry's size");
          return false;
        }
        // Placed from the consumed count at each refill, so it does not depend on where other
        // readers left the shared cache.
        m_archive->m_cache->Seek(static_cast<int>(m_entry->dataOffset + s.consumed));
        const int got = m_archive->Read(s.input, chunk);
        if (got <= 0) {
          Fail("the compressed data cannot be read");
          return false;
        }
        s.consumed += static_cast<uint32_t>(got);
        s.stream.next_in = s.input;
        s.stream.avail_in = static_cast<uInt>(got);
      }
      const uInt before = s.stream.avail_out;
      const int result = inflate(&s.stream, Z_NO_FLUSH);
      // Counted before the result is examined, because inflate may give bytes and report the end
      // in the same call.
      s.produced += before - s.stream.avail_out;
      if (result == Z_STREAM_END) {
        // The end of the stream is fine only when it falls together with the last byte asked for.
        if (s.stream.avail_out > 0) {
          Fail("the compressed data ends before the entry's size");
          return false;
        }
        break;
      }
      if (result == Z_BUF_ERROR && s.stream.avail_in == 0) continue;  // needs more input
      if (result != Z_OK) {
        Fail(result == Z_DATA_ERROR ? "the compressed data is damaged" : "inflate failed");
        return false;
      }
    }
    n -= step;
    if (out != nullptr) out += step;
  }
  return true;
}

int CMixerWrapper::Read(void* buffer, int n) {
  if (m_failed) return -1;
  if (buffer == nullptr) return 0;
  const int left = GetSize() - m_position;
  // Cut to what is left of the entry, so a read across the end gives fewer bytes and one at the
  // end gives 0.
  if (n > left) n = left;
  if (n <= 0) return 0;
  int got;
  m_archive->Lock(this, m_offset);
  if (m_inflate == nullptr) {
    got = m_archive->Read(buffer, n);
    // Remembered because another stream may move the cache before the next Read, whose Lock seeks
    // back to this offset.
    m_offset = static_cast<uint32_t>(m_archive->Tell());
  } else {
    InflateState& s = *m_inflate;
    bool ok = true;
    // Inflate cannot run backwards. With 5,000 bytes produced and the position at 3,000, it
    // restarts and discards 3,000; with the position at 8,000 it only discards the next 3,000.
    if (s.produced > static_cast<uint32_t>(m_position)) {
      // Back to the start of the entry: inflate again up to the position.
      ok = inflateReset(&s.stream) == Z_OK;
      s.consumed = 0;
      s.produced = 0;
      // Drops input read for the old place; otherwise inflate would restart in the middle of the
      // data.
      s.stream.avail_in = 0;
      if (!ok) Fail("inflate cannot restart");
    }
    if (ok && s.produced < static_cast<uint32_t>(m_position)) ok = Inflate(nullptr, m_position - static_cast<int>(s.produced));
    if (ok) ok = Inflate(static_cast<unsigned char*>(buffer), n);
    // A compressed read gives all n bytes or fails; a partial result is not reported.
    got = ok ? n : -1;
    m_offset = m_entry->dataOffset + s.consumed;
  }
  m_archive->Unlock();
  // The position stays where it was after a failed read or one that gave nothing.
  if (got > 0) m_position += got;
  return got;
}
