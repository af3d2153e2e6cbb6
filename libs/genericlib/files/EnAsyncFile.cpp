/*
 * Reads a loose file or an archive entry asynchronously, one operation at a time, with m_busy
 * marking the pending one. Open picks the source and starts the engine's open; completions then
 * arrive in OnEngineCompletion and are dispatched by m_kind. Plain files pass requests on to the
 * engine, stored entries go through an aligned sector buffer, and compressed entries are loaded
 * and inflated whole while opening, so that later reads and seeks work in memory. Outcomes reach
 * the caller through Report, and a failure carries kAsyncFileOpFailed. A read or seek made while
 * another operation is pending is refused.
 */
#include "genericlib/files/EnAsyncFile.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>

#include "genericlib/CriticalSectionLock.h"
#include "genericlib/PathHelpers.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/files/FileVariants.h"
#include "genericlib/files/MixerRTLib.h"
#include "kiv/core/Allocator.h"
#include "kiv/core/LogContext.h"
#include "kiv/files/AsyncFile.h"
#include "os/FileSystemOs.h"

namespace {

const KIV::LogContext& EnAsyncLog() {
  static const KIV::LogContext log("/LIBS/FILES/ASYNC");
  return log;
}

// ASYNC_BLOCK_READ_SIZE: 0 until the first file object is made.
std::atomic<int> g_asyncBlockReadSize{0};

// Stands in when the queried sector size is 0 or above 1 MiB.
constexpr int kEnAsyncDefaultSector = 512;

unsigned char* EnAsyncAllocate(int64_t bytes) {
  // An empty entry still gets a block, because a non-null m_decoded is what marks an inflated
  // entry as open.
  if (bytes <= 0) bytes = 1;
  return static_cast<unsigned char*>(
      KIV::IAllocator::Instance()->Allocate(static_cast<size_t>(bytes), "", 0, "", KIV::kAllocRaw));
}

void EnAsyncFree(unsigned char*& block) {
  KIV::IAllocator::Instance()->Free(block, "", 0, "", KIV::kAllocRaw);
  block = nullptr;
}

// Division truncates toward zero, so this rounds down only for values that are not negative: 1300
// with a unit of 512 gives 1024.
int64_t EnAsyncRoundDown(int64_t value, int64_t unit) { return value / unit * unit; }

bool EnAsyncIsOpenDone(int operation) { return operation == KIV::kAsyncOpOpen || operation == KIV::kAsyncOpOpenCreated; }
bool EnAsyncIsReadDone(int operation) { return operation == KIV::kAsyncOpRead || operation == KIV::kAsyncOpReadAtEnd; }

}  // namespace

// --- sector size

int CEnAsyncFile::GetBlockReadSize() {
  int size = g_asyncBlockReadSize.load();
  if (size > 0) return size;
  const unsigned queried = os::GetBytesPerSector(".");
  int value = queried >= 1 && queried <= (1u << 20) ? static_cast<int>(queried) : kEnAsyncDefaultSector;
  // If another thread stored a size in the meantime, the exchange fails and leaves that size in
  // expected, so both threads go on with the same one.
  int expected = 0;
  // Written once, by whichever file object comes first.
  if (!g_asyncBlockReadSize.compare_exchange_strong(expected, value)) value = expected;
  return value;
}

void CEnAsyncFile::SetBlockReadSize(int bytes) {
  if (bytes >= 1 && bytes <= (1 << 20)) g_asyncBlockReadSize.store(bytes);
}

// --- life

CEnAsyncFile* CEnAsyncFile::New() { return new CEnAsyncFile; }

// Called for its side effect: the sector size is settled before a completion needs it.
CEnAsyncFile::CEnAsyncFile() { GetBlockReadSize(); }

CEnAsyncFile::~CEnAsyncFile() {
  // A completion must never reach a destroyed object: the engine delivers none after fcloseA.
  if (m_handle != nullptr) KIV::fcloseA(m_handle);
  m_handle = nullptr;
  FreeBuffers();
  ReleaseArchive();
}

void CEnAsyncFile::Release() {
  // Close reports eASYNCFILEOP_CLOSE while the object is still whole; the destructor closes the
  // handle without a report.
  if (IsOpen()) Close();
  delete this;
}

void CEnAsyncFile::SetCallback(Callback callback, void* user) {
  m_callback = callback;
  m_callbackUser = user;
}

// Runs the callback inside whichever call finished the operation, so Read, Seek and Close may
// report before they return. Without a callback the outcome is dropped.
void CEnAsyncFile::Report(uint32_t operation, int64_t value, int count, const char* text, const char* detail) {
  if (m_callback != nullptr) m_callback(this, value, count, operation, m_callbackUser, text, detail);
}

void CEnAsyncFile::Fail(uint32_t operation, int64_t value, const char* detail) {
  EnAsyncLog().Warning("%s: operation %u failed: %s", m_name, operation, detail);
  // Cleared before the report, so that the callback can already issue the next request on this
  // file.
  m_busy = false;
  m_sectorRead = SectorRead::kNone;
  Report(operation | kAsyncFileOpFailed, value, 0, "error!", detail);
}

void CEnAsyncFile::FailStored(uint32_t operation, int64_t value, const char* detail) {
  // The engine's position is no longer known: reads wait for a seek, which starts afresh.
  m_lost = true;
  m_bufferedStart = -1;
  Fail(operation, value, detail);
}

void CEnAsyncFile::FreeBuffers() {
  EnAsyncFree(m_sector);
  EnAsyncFree(m_readBuffer);
  // Setting m_decoded to null also ends the open state of a compressed entry, whose engine handle
  // is closed by then.
  EnAsyncFree(m_decoded);
}

void CEnAsyncFile::ReleaseArchive() {
  // The entry is forgotten together with the use count under which it was looked up; EntryStart
  // and EntryEnd give 0 from then on.
  if (m_archive != nullptr) m_archive->ReleaseUse();
  m_archive = nullptr;
  m_entry = nullptr;
}

// Leaves the kind, handle, buffers and archive alone. StartEngineOpen calls this after
// OpenArchives has set the archive and entry, so they must survive it.
void CEnAsyncFile::ResetState() {
  m_physical = m_logical = 0;
  m_bufferedStart = -1;
  m_bufferedLength = m_bufferOffset = 0;
  m_sectorRead = SectorRead::kNone;
  m_seekTarget = 0;
  m_destination = nullptr;
  m_requestedCount = m_requestedSize = 0;
  m_wanted = m_delivered = 0;
  m_storedAt = m_readLength = 0;
  m_decodedSize = m_decodedPosition = 0;
  m_directRequested = 0;
  m_busy = false;
  m_lost = false;
}

// Both bounds are absolute positions in the archive file, the end being exclusive: an entry of
// 1000 bytes at 1300 spans 1300 to 2300.
int64_t CEnAsyncFile::EntryStart() const { return m_entry != nullptr ? m_entry->dataOffset : 0; }
int64_t CEnAsyncFile::EntryEnd() const {
  return m_entry != nullptr ? static_cast<int64_t>(m_entry->dataOffset) + m_entry->size : 0;
}

// True from the moment the engine accepts the open, before its completion. A compressed entry
// gives up its handle once loaded and is then held open by m_decoded alone.
bool CEnAsyncFile::IsOpen() const { return m_handle != nullptr || m_decoded != nullptr; }

// --- open and close

bool CEnAsyncFile::Open(const char* name, const char* /*mode*/, int device) {
  // Held over the whole search, including the FindLocked calls in OpenArchives. The mode is
  // ignored, as files are opened for reading.
  CriticalSectionLock lock(&FileLayerArchiveLock());
  if (IsOpen()) Close();
  m_name[0] = '\0';
  if (name == nullptr || name[0] == '\0') return false;
  // The process-wide default, not the thread's.
  if (device == kFileDeviceDefault) device = GetDefaultFileDevice();
  bool opened = false;
  switch (device) {
    case kFileDeviceArchives:
      opened = OpenArchives(name);
      break;
    case kFileDeviceFolders:
      opened = OpenFolders(name);
      break;
    case kFileDeviceFoldersThenArchives:
      // The second source is tried only when the first cannot start an open; a failure that the
      // engine reports later does not fall back to it.
      opened = OpenFolders(name) || OpenArchives(name);
      break;
    case kFileDeviceArchivesThenFolders:
      opened = OpenArchives(name) || OpenFolders(name);
      break;
    default:
      EnAsyncLog().Warning("file device %d is not known (%s)", device, name);
      break;
  }
  if (opened) {
    std::snprintf(m_name, sizeof m_name, "%s", name);
  } else {
    m_name[0] = '\0';
  }
  // True means that the open was started. Its outcome arrives as eASYNCFILEOP_OPEN, and reads and
  // seeks are refused until then.
  return opened;
}

bool CEnAsyncFile::StartEngineOpen(const char* path, Kind kind) {
  // Completions are dispatched by m_kind, so the state, kind and busy mark are in place before the
  // engine is given the callback.
  ResetState();
  m_kind = kind;
  m_busy = true;
  m_handle = KIV::fopenA(GetDefaultFileSystem(), path, KIV::kFileRead, &CEnAsyncFile::OnEngineCompletion, this);
  if (m_handle == nullptr) {
    m_kind = Kind::kNone;
    m_busy = false;
    return false;
  }
  return true;
}

bool CEnAsyncFile::OpenFolders(const char* name) {
  FileVariants variants;
  variants.Build(name, "", GetLocalisationFolder());
  // The first variant the engine accepts wins, and the state is reset for each attempt.
  for (int i = 0; i < variants.count; ++i)
    if (StartEngineOpen(variants.paths[i].c_str(), Kind::kPlain)) return true;
  return false;
}

bool CEnAsyncFile::OpenArchives(const char* name) {
  char drive[FileVariants::kPartSize], folder[FileVariants::kPartSize], file[FileVariants::kPartSize],
      extension[FileVariants::kPartSize];
  SplitPath(name, drive, sizeof drive, folder, sizeof folder, file, sizeof file, extension, sizeof extension);
  const char* inner = folder;
  // With a drive, the folder's leading separator is skipped, so C:\data\a.txt is looked up as
  // data\a.txt. Without one the folder is used as it stands.
  if (drive[0] != '\0' && (*inner == '\\' || *inner == '/')) ++inner;
  const std::string localisation = GetLocalisationFolder();
  std::string localised;
  // The localisation folder goes between the folder and the file: data\a.txt with a folder named
  // de becomes data\de\a.txt.
  if (!localisation.empty()) localised = std::string(inner) + localisation + "\\" + file + extension;
  const std::string plain = std::string(inner) + file + extension;

  const MixEntryRecord* entry = nullptr;
  CMixerRTLib* archive = nullptr;
  // The localised name is searched for first, so it is preferred even when another archive holds
  // the plain one.
  if (!localised.empty()) archive = FindArchiveContaining(localised.c_str(), &entry);
  if (archive == nullptr) archive = FindArchiveContaining(plain.c_str(), &entry);
  if (archive == nullptr) {
    // This archive is chosen by the path and not by its contents, so both names are looked up in
    // it and entry may stay null.
    archive = FindArchiveForPath(name, true);
    if (archive == nullptr) return false;
    if (!localised.empty()) entry = archive->FindLocked(localised.c_str());
    if (entry == nullptr) entry = archive->FindLocked(plain.c_str());
  }
  if (entry == nullptr || entry->external != 0) {
    // An external entry is a plain file beside the archive, not bytes of it.
    if (entry != nullptr) EnAsyncLog().Warning("%s is an external entry of %s: not read asynchronously", name, archive->GetPath());
    archive->ReleaseUse();
    return false;
  }
  // The use count taken by the lookup is kept until Close.
  m_archive = archive;
  m_entry = entry;
  // The archive file is opened again for this object, which gives it an engine position of its
  // own.
  if (StartEngineOpen(archive->GetPath(), entry->compressed != 0 ? Kind::kCompressed : Kind::kStored)) return true;
  // The open did not start, so no Close will follow to give the use count back.
  ReleaseArchive();
  return false;
}

bool CEnAsyncFile::Close() {
  if (!IsOpen()) return false;
  // Taken first, because it comes from the handle or the entry, and both are gone when the close
  // is reported.
  const int64_t size = GetSize();
  if (m_handle != nullptr) KIV::fcloseA(m_handle);
  m_handle = nullptr;
  FreeBuffers();
  ReleaseArchive();
  ResetState();
  m_kind = Kind::kNone;
  // Comes last, so that the callback sees a closed file. An operation that was pending gets no
  // report of its own.
  Report(eASYNCFILEOP_CLOSE, size, 0);
  return true;
}

// --- positions

int CEnAsyncFile::Tell() const {
  int64_t position = 0;
  switch (m_kind) {
    case Kind::kPlain:
      KIV::fgetposA(m_handle, &position);
      break;
    case Kind::kStored:
      // m_logical is absolute in the archive: 1500 in an entry that starts at 1300 is position 200
      // for the caller.
      position = m_logical - EntryStart();
      break;
    case Kind::kCompressed:
      position = m_decodedPosition;
      break;
    case Kind::kNone:
      break;
  }
  return static_cast<int>(position);
}

int CEnAsyncFile::GetSize() const {
  switch (m_kind) {
    case Kind::kPlain:
      return static_cast<int>(KIV::fsizeA(m_handle));
    case Kind::kStored:
    case Kind::kCompressed:
      // For a compressed entry this is the size after inflating, which matches the positions that
      // Tell gives.
      return m_entry != nullptr ? static_cast<int>(m_entry->size) : 0;
    case Kind::kNone:
      break;
  }
  return 0;
}

// Also true for an entry of 0 bytes from the start, and for a closed file, where both values are
// 0.
bool CEnAsyncFile::IsEOF() const { return Tell() >= GetSize(); }

// --- requests

int CEnAsyncFile::Read(void* buffer, int size, int count) {
  if (!IsOpen() || m_kind == Kind::kNone) {
    Fail(eASYNCFILEOP_READ, 0, "the file is not open");
    return 0;
  }
  if (m_busy) {
    // The pending operation owns the positions and buffers.
    Report(eASYNCFILEOP_READ | kAsyncFileOpFailed, 0, 0, "error!", "Is not called only at the end of the op?");
    return 0;
  }
  // A null buffer passes when size or count is not positive, since no byte is copied then.
  if (buffer == nullptr && size > 0 && count > 0) {
    Fail(eASYNCFILEOP_READ, 0, "no buffer");
    return 0;
  }
  switch (m_kind) {
    case Kind::kPlain: {
      if (size <= 0 || count <= 0) {
        Report(eASYNCFILEOP_READ, 0, 0);
        return 0;
      }
      // Kept for the completion, which brings only a value from the engine; this count is reported
      // beside it.
      m_requestedCount = count;
      m_requestedSize = size;
      m_busy = true;
      if (KIV::freadA(buffer, static_cast<size_t>(size), static_cast<size_t>(count), m_handle) != 0)
        Fail(eASYNCFILEOP_READ, 0, "the engine refused the read");
      // Also 0 when the read was accepted, as the result comes through the callback. ReadStored
      // does the same even if its buffer covers the request; ReadCompressed alone returns its
      // element count.
      return 0;
    }
    case Kind::kStored:
      return ReadStored(buffer, size, count);
    case Kind::kCompressed:
      return ReadCompressed(buffer, size, count);
    case Kind::kNone:
      break;
  }
  return 0;
}

bool CEnAsyncFile::Seek(int offset, int origin) {
  if (!IsOpen() || m_kind == Kind::kNone) {
    Fail(eASYNCFILEOP_SEEK, 0, "the file is not open");
    return false;
  }
  if (m_busy) {
    Report(eASYNCFILEOP_SEEK | kAsyncFileOpFailed, 0, 0, "error!", "Is not called only at the end of the op?");
    return false;
  }
  switch (m_kind) {
    case Kind::kPlain:
      if (origin < 0 || origin > 2) {
        Fail(eASYNCFILEOP_SEEK, 0, "Others origins not yet supported");
        return false;
      }
      m_busy = true;
      // Origin 2 counts back from the end here, as for entries (the engine's counts forward).
      if (KIV::fseekA(m_handle, origin == 2 ? -static_cast<int64_t>(offset) : offset, origin) != 0) {
        Fail(eASYNCFILEOP_SEEK, 0, "the engine refused the seek");
        return false;
      }
      return true;
    case Kind::kStored:
      return SeekStored(offset, origin);
    case Kind::kCompressed:
      return SeekCompressed(offset, origin);
    case Kind::kNone:
      break;
  }
  return false;
}

// Stored entries: the caller's bytes come from the buffered sector, whole sectors read straight into
// the caller's memory, and one more sector for a remainder.
int CEnAsyncFile::ReadStored(void* buffer, int size, int count) {
  if (m_lost) {
    Fail(eASYNCFILEOP_READ, 0, "the position was lost by a failed operation: seek first");
    return 0;
  }
  const int64_t left = EntryEnd() - m_logical;
  int64_t elements = size > 0 && count > 0 ? count : 0;
  // Only whole elements are read: with 10 bytes left, a size of 4 and a count of 5, elements
  // becomes 2 and wanted 8.
  if (elements > 0 && left / size < elements) elements = left / size;
  const int64_t wanted = elements * (size > 0 ? size : 0);
  // The engine or a completion may write here after Read has returned, so the caller's memory must
  // stay valid until the read is reported.
  m_destination = static_cast<unsigned char*>(buffer);
  m_requestedCount = static_cast<int>(elements);
  m_requestedSize = size;
  m_delivered = 0;
  m_wanted = wanted;
  if (m_bufferedStart >= 0 && wanted > 0) {
    // wanted keeps the total for the report, while m_wanted shrinks to what the buffer could not
    // supply: with 300 bytes buffered and 1500 wanted, 300 are copied and 1200 remain.
    const int64_t available = m_bufferedLength - m_bufferOffset;
    const int64_t take = available < wanted ? (available > 0 ? available : 0) : wanted;
    if (take > 0) std::memcpy(m_destination, m_sector + m_bufferOffset, static_cast<size_t>(take));
    m_logical += take;
    m_bufferOffset += take;
    m_delivered = take;
    m_wanted -= take;
    // A used-up buffer is marked empty. m_logical has then caught up with m_physical, the place
    // where the engine reads on.
    if (m_bufferOffset >= m_bufferedLength) m_bufferedStart = -1;
  }
  // Requests for nothing and requests at the entry's end also leave here, as a success with 0
  // elements.
  if (m_wanted == 0) {
    Report(eASYNCFILEOP_READ, wanted, m_requestedCount);
    return 0;
  }
  // Nothing is buffered now, and the next byte starts a sector.
  const int sector = GetBlockReadSize();
  m_busy = true;
  if (m_wanted < sector) {
    IssueSectorRead(SectorRead::kReading);
  } else {
    // Of 1200 missing bytes with 512-byte sectors, 1024 go straight to the caller and 176 are left
    // for the sector buffer. Whole sectors keep the engine's position on a boundary.
    m_directRequested = EnAsyncRoundDown(m_wanted, sector);
    m_sectorRead = SectorRead::kDirect;
    if (KIV::freadA(m_destination + m_delivered, 1, static_cast<size_t>(m_directRequested), m_handle) != 0)
      FailStored(eASYNCFILEOP_READ, m_delivered, "Unable to read the bytes for sector! Async system failure!");
  }
  return 0;
}

bool CEnAsyncFile::IssueSectorRead(SectorRead purpose) {
  // Set before the read starts, because the completion chooses how to go on by it.
  m_sectorRead = purpose;
  if (KIV::freadA(m_sector, 1, static_cast<size_t>(GetBlockReadSize()), m_handle) == 0) return true;
  const uint32_t operation = purpose == SectorRead::kOpening  ? eASYNCFILEOP_OPEN
                             : purpose == SectorRead::kSeeking ? eASYNCFILEOP_SEEK
                                                               : eASYNCFILEOP_READ;
  // Reported here under the operation the caller asked for, so those who call this function need
  // not report a false result again.
  FailStored(operation, 0, "Unable to read the bytes for sector! Async system failure!");
  return false;
}

bool CEnAsyncFile::SeekStored(int offset, int origin) {
  // Targets are worked out as absolute archive positions. Origin 2 counts back from the end:
  // offset 10 in an entry spanning 1300 to 2300 gives 2290.
  const int64_t start = EntryStart(), end = EntryEnd();
  int64_t target;
  switch (origin) {
    case 0:
      target = start + offset;
      break;
    case 1:
      target = m_logical + offset;
      break;
    case 2:
      target = end - offset;
      break;
    default:
      Fail(eASYNCFILEOP_SEEK, 0, "Others origins not yet supported");
      return false;
  }
  // Never outside the entry: the bytes around it belong to other entries.
  if (target < start) target = start;
  if (target > end) target = end;
  // A target inside the buffered sector needs no engine call and is reported at once. One just
  // behind the sector is not inside it, as no byte would be left to read there.
  if (!m_lost && m_bufferedStart >= 0 && target >= m_bufferedStart && target < m_bufferedStart + m_bufferedLength) {
    m_bufferOffset = target - m_bufferedStart;
    m_logical = target;
    Report(eASYNCFILEOP_SEEK, target - start, 0);
    return true;
  }
  const int sector = GetBlockReadSize();
  m_bufferedStart = -1;
  // The engine is placed on a sector boundary and the rest becomes a buffer offset once the sector
  // is read: target 1500 with 512-byte sectors seeks to 1024 and later gives offset 476.
  m_physical = EnAsyncRoundDown(target, sector);
  m_seekTarget = target;
  m_sectorRead = SectorRead::kSeeking;
  m_busy = true;
  if (KIV::fseekA(m_handle, m_physical, 0) != 0) {
    FailStored(eASYNCFILEOP_SEEK, 0, "the engine refused the seek");
    return false;
  }
  return true;
}

int CEnAsyncFile::ReadCompressed(void* buffer, int size, int count) {
  int64_t elements = 0;
  if (size > 0 && count > 0) {
    // Whole elements only, limited by the decoded bytes left. The copy is finished and reported
    // before the return.
    const int64_t left = m_decodedSize - m_decodedPosition;
    elements = left / size < count ? left / size : count;
  }
  const int64_t bytes = elements * (size > 0 ? size : 0);
  if (bytes > 0) std::memcpy(buffer, m_decoded + m_decodedPosition, static_cast<size_t>(bytes));
  m_decodedPosition += bytes;
  Report(eASYNCFILEOP_READ, bytes, static_cast<int>(elements));
  return static_cast<int>(elements);
}

bool CEnAsyncFile::SeekCompressed(int offset, int origin) {
  const int64_t size = m_decodedSize;
  int64_t target;
  switch (origin) {
    case 0:
      target = offset;
      break;
    case 1:
      target = m_decodedPosition + offset;
      break;
    case 2:
      target = offset > size ? 0 : size - offset;
      break;
    default:
      Fail(eASYNCFILEOP_SEEK, 0, "Others origins not yet supported");
      return false;
  }
  // Kept between 0 and the size: with 1000 decoded bytes, position 900 and offset 200 from origin
  // 1 end at 1000, where reads deliver 0 elements.
  m_decodedPosition = target < 0 ? 0 : target > size ? size : target;
  Report(eASYNCFILEOP_SEEK, m_decodedPosition, 0);
  return true;
}

// --- engine completions

void CEnAsyncFile::OnEngineCompletion(KIV::GFileA* handle, int operation, int64_t value, void* user) {
  auto* self = static_cast<CEnAsyncFile*>(user);
  if (self == nullptr) return;
  // A completion for a handle this object does not hold must not alter the state of its current
  // operation.
  if (handle != self->m_handle) {
    EnAsyncLog().Warning("Callback not called on the right file!");
    return;
  }
  // Read before the dispatch, since a handler may close the handle.
  const bool failed = KIV::fstatusA(handle) == KIV::kAsyncStatusFailed;
  switch (self->m_kind) {
    case Kind::kPlain:
      self->OnPlainCompletion(operation, value, failed);
      break;
    case Kind::kStored:
      self->OnStoredCompletion(operation, value, failed);
      break;
    case Kind::kCompressed:
      self->OnCompressedCompletion(operation, value, failed);
      break;
    case Kind::kNone:
      break;
  }
}

void CEnAsyncFile::OnPlainCompletion(int operation, int64_t value, bool failed) {
  // Open and read have two engine codes each, folded into one here. Other codes pass unchanged, so
  // the engine's seek code has to equal eASYNCFILEOP_SEEK for the branch below to take it.
  const uint32_t reported = EnAsyncIsOpenDone(operation)   ? eASYNCFILEOP_OPEN
                            : EnAsyncIsReadDone(operation) ? eASYNCFILEOP_READ
                                                           : static_cast<uint32_t>(operation);
  if (failed) {
    m_busy = false;
    Report(reported | kAsyncFileOpFailed, value, 0, "error!", "rtfile status error!");
    return;
  }
  m_busy = false;
  if (reported == eASYNCFILEOP_OPEN) {
    if (m_sector == nullptr) m_sector = EnAsyncAllocate(GetBlockReadSize());
    Report(eASYNCFILEOP_OPEN, value, 0);
  } else if (reported == eASYNCFILEOP_READ) {
    Report(eASYNCFILEOP_READ, value, m_requestedCount);
  } else if (reported == eASYNCFILEOP_SEEK) {
    m_logical = value;
    Report(eASYNCFILEOP_SEEK, value, static_cast<int>(value));
  }
}

void CEnAsyncFile::OnStoredCompletion(int operation, int64_t value, bool failed) {
  const int sector = GetBlockReadSize();
  if (failed) {
    // One request of the caller may take several engine operations, so the failure is named after
    // the request: a sector read that fails during opening is a failed open.
    const uint32_t reported = m_sectorRead == SectorRead::kOpening || EnAsyncIsOpenDone(operation) ? eASYNCFILEOP_OPEN
                              : m_sectorRead == SectorRead::kSeeking                               ? eASYNCFILEOP_SEEK
                                                                                                   : eASYNCFILEOP_READ;
    m_lost = true;
    m_bufferedStart = -1;
    m_busy = false;
    m_sectorRead = SectorRead::kNone;
    Report(reported | kAsyncFileOpFailed, value, 0, "error!", "rtfile status error!");
    return;
  }
  // Opening takes three engine steps: the open itself, a seek to the sector holding the entry's
  // start, and the read of that sector. Success is reported only after the third.
  if (EnAsyncIsOpenDone(operation)) {
    m_sector = EnAsyncAllocate(sector);
    if (m_sector == nullptr) {
      FailStored(eASYNCFILEOP_OPEN, 0, "out of memory");
      return;
    }
    m_physical = EnAsyncRoundDown(EntryStart(), sector);
    m_logical = EntryStart();
    // For an entry at 1300 with 512-byte sectors, m_physical is 1024 and the first byte will lie
    // at 276 in the buffer.
    m_bufferOffset = m_logical - m_physical;
    m_bufferedStart = -1;
    m_sectorRead = SectorRead::kOpening;
    if (KIV::fseekA(m_handle, m_physical, 0) != 0) FailStored(eASYNCFILEOP_OPEN, 0, "the engine refused the seek");
    return;
  }
  if (operation == KIV::kAsyncOpSeek) {
    // Opening and seeking go on with the sector that holds the position.
    if (m_sectorRead == SectorRead::kOpening || m_sectorRead == SectorRead::kSeeking) IssueSectorRead(m_sectorRead);
    return;
  }
  if (!EnAsyncIsReadDone(operation)) return;
  const int64_t got = value;
  switch (m_sectorRead) {
    case SectorRead::kOpening: {
      m_sectorRead = SectorRead::kNone;
      // The sector must hold the entry's first bytes (those of it that lie in this sector).
      const int64_t needed = std::min<int64_t>(m_bufferOffset + static_cast<int64_t>(m_entry->size), sector);
      // A short sector is accepted if it covers the entry: 100 bytes at buffer offset 276 need
      // 376, while 1000 bytes there need the full 512.
      if (got < needed) {
        FailStored(eASYNCFILEOP_OPEN, got, "End of file?");
        return;
      }
      m_bufferedStart = m_physical;
      m_bufferedLength = got;
      // m_physical follows the engine, now behind the sector, while m_logical stays at the
      // caller's position inside it.
      m_physical += got;
      m_busy = false;
      Report(eASYNCFILEOP_OPEN, m_entry->size, 0);
      return;
    }
    case SectorRead::kSeeking: {
      m_sectorRead = SectorRead::kNone;
      // Equality passes: a target at the very end of the archive file finds no byte behind it, and
      // the buffer is then marked empty below.
      if (got < m_seekTarget - m_physical) {
        FailStored(eASYNCFILEOP_SEEK, got, "End of file?");
        return;
      }
      m_bufferedStart = m_physical;
      m_bufferedLength = got;
      m_physical += got;
      m_bufferOffset = m_seekTarget - m_bufferedStart;
      m_logical = m_seekTarget;
      if (m_bufferOffset >= m_bufferedLength) m_bufferedStart = -1;
      // Buffer, position and engine agree again, which ends the state set by a failed operation.
      m_lost = false;
      m_busy = false;
      Report(eASYNCFILEOP_SEEK, m_logical - EntryStart(), 0);
      return;
    }
    case SectorRead::kDirect: {
      // The request was limited to bytes the entry should have, so a short read is a failure and
      // not an ordinary end of file.
      if (got < m_directRequested) {
        FailStored(eASYNCFILEOP_READ, m_delivered, "Unable to read the bytes for sector! Async system failure!");
        return;
      }
      m_physical += got;
      m_logical += got;
      m_delivered += got;
      m_wanted -= got;
      if (m_wanted == 0) {
        m_sectorRead = SectorRead::kNone;
        m_busy = false;
        Report(eASYNCFILEOP_READ, m_delivered, m_requestedCount);
        return;
      }
      // The remainder (less than a sector) comes through the sector buffer.
      IssueSectorRead(SectorRead::kReading);
      return;
    }
    case SectorRead::kReading:
      // Cleared first, because the callback run by FinishSectorRead may start a read that sets it
      // anew.
      m_sectorRead = SectorRead::kNone;
      FinishSectorRead(got);
      return;
    case SectorRead::kNone:
      EnAsyncLog().Warning("%s: Is not called only at the end of the op?", m_name);
      return;
  }
}

void CEnAsyncFile::FinishSectorRead(int64_t got) {
  // Compared with the missing bytes and not with the sector size, since the archive's last sector
  // may come short and still hold all that is wanted.
  if (got < m_wanted) {
    FailStored(eASYNCFILEOP_READ, m_delivered, "End of file?");
    return;
  }
  m_bufferedStart = m_physical;
  // The buffer may reach into the next entry's bytes; ReadStored's limit at EntryEnd keeps them
  // from being delivered.
  m_bufferedLength = got;
  m_physical += got;
  std::memcpy(m_destination + m_delivered, m_sector, static_cast<size_t>(m_wanted));
  // With 176 bytes missing and a full sector of 512, the other 336 stay buffered for the next
  // read.
  m_bufferOffset = m_wanted;
  m_logical += m_wanted;
  m_delivered += m_wanted;
  m_wanted = 0;
  if (m_bufferOffset >= m_bufferedLength) m_bufferedStart = -1;
  m_busy = false;
  Report(eASYNCFILEOP_READ, m_delivered, m_requestedCount);
}

void CEnAsyncFile::OnCompressedCompletion(int operation, int64_t value, bool failed) {
  const int sector = GetBlockReadSize();
  if (failed) {
    m_busy = false;
    // Reads and seeks of a compressed entry do not use the engine, so a failure here belongs to
    // the opening.
    Report(eASYNCFILEOP_OPEN | kAsyncFileOpFailed, value, 0, "error!", "rtfile status error!");
    return;
  }
  if (EnAsyncIsOpenDone(operation)) {
    if (KIV::fseekA(m_handle, EnAsyncRoundDown(EntryStart(), sector), 0) != 0)
      Fail(eASYNCFILEOP_OPEN, 0, "the engine refused the seek");
    return;
  }
  if (operation == KIV::kAsyncOpSeek) {
    const int64_t aligned = EnAsyncRoundDown(EntryStart(), sector);
    const int64_t stored = m_entry->storedSize;
    m_storedAt = EntryStart() - aligned;
    const int64_t whole = (stored + sector - 1) / sector * sector;
    // One sector more is read when the entry's offset in its first sector pushes its end past the
    // rounded size. With 512-byte sectors and 1000 stored bytes at 1300, aligned is 1024 and whole
    // is 1024; that ends at 2048, short of 2300, so 1536 bytes are read.
    m_readLength = whole + (aligned + whole < EntryStart() + stored ? sector : 0);
    m_readBuffer = EnAsyncAllocate(m_readLength);
    if (m_readBuffer == nullptr) {
      Fail(eASYNCFILEOP_OPEN, 0, "out of memory");
      return;
    }
    if (KIV::freadA(m_readBuffer, 1, static_cast<size_t>(m_readLength), m_handle) != 0)
      Fail(eASYNCFILEOP_OPEN, 0, "Unable to read the bytes for sector! Async system failure!");
    return;
  }
  if (!EnAsyncIsReadDone(operation)) return;
  // Everything is in memory: the engine handle is done with.
  KIV::fcloseA(m_handle);
  // IsOpen is false from here until m_decoded is set, and stays so after a failure below.
  m_handle = nullptr;
  // The rounded read may run past the archive's end, so only the bytes up to the end of the stored
  // data are required: 276 + 1000 = 1276 of the 1536 above.
  if (value < m_storedAt + static_cast<int64_t>(m_entry->storedSize)) {
    EnAsyncFree(m_readBuffer);
    Fail(eASYNCFILEOP_OPEN, value, "End of file?");
    return;
  }
  // The entry's size decides the next allocation, so it is checked against the stored size first.
  if (!MixEntrySizeFitsStored(m_entry->storedSize, m_entry->size)) {
    EnAsyncFree(m_readBuffer);
    NotifyIOError(m_name);
    Fail(eASYNCFILEOP_OPEN, 0, "the entry's size does not fit its compressed data");
    return;
  }
  m_decodedSize = m_entry->size;
  m_decoded = EnAsyncAllocate(m_decodedSize);
  const bool decoded = m_decoded != nullptr && InflateMixEntry(m_readBuffer + m_storedAt, m_entry->storedSize, m_decoded,
                                                               static_cast<uint32_t>(m_decodedSize));
  EnAsyncFree(m_readBuffer);
  if (!decoded) {
    // Freed so that IsOpen does not take a partly inflated block for an open file.
    EnAsyncFree(m_decoded);
    m_decodedSize = 0;
    NotifyIOError(m_name);
    Fail(eASYNCFILEOP_OPEN, 0, "the compressed data is damaged");
    return;
  }
  m_decodedPosition = 0;
  m_busy = false;
  Report(eASYNCFILEOP_OPEN, m_decodedSize, 0);
}
