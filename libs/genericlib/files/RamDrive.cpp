/*
 * Keeps whole files in one doubly linked list that starts at m_first; the drive's methods hold
 * m_section while they walk or change it. Load reads a plain file in one go and hands the block to
 * Insert. A pak goes through LoadPak instead, which passes it block by block to AsyncFrame; the
 * first block creates the held files and FillChildData spreads the contents over them. Releasing
 * by reference, by key or altogether ends in FreeFile, the one place that takes a file out of the
 * list.
 */
#include "genericlib/files/RamDrive.h"

#include <cstring>
#include <string>
#include <vector>

#include "genericlib/MemoryHelpers.h"
#include "genericlib/files/EnFile.h"
#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixFormat.h"
#include "kiv/core/Allocator.h"
#include "kiv/core/LogContext.h"
#include "os/FileSystemOs.h"

namespace {

const KIV::LogContext& RamDriveLog() {
  static const KIV::LogContext log("/LIBS/FILES/RAMDRIVE");
  return log;
}

// Null equals nothing, not even another null, so a lookup with a null name simply finds no file.
bool RamDriveSameName(const char* a, const char* b) {
  if (a == nullptr || b == nullptr) return false;
  for (;; ++a, ++b) {
    char x = *a, y = *b;
    if (x == '/') x = '\\';
    if (y == '/') y = '\\';
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
    if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
    if (x != y) return false;
    if (x == '\0') return true;
  }
}

// "cache:\music.bin" and "music.bin" name one file: the drive and one separator after it go.
const char* RamDriveWithoutDrive(const char* name) {
  if (name == nullptr) return nullptr;
  const char* colon = std::strrchr(name, ':');
  if (colon == nullptr) return name;
  return colon[1] == '\\' || colon[1] == '/' ? colon + 2 : colon + 1;
}

// Pak header fields.
constexpr int kPakCountOffset = 4;
// This offset counts from the start of the pak; the size and name fields count from the start of
// their header.
constexpr int kPakHeadersOffset = 8;
constexpr int kPakSizeField = 8;
constexpr int kPakNameField = 20;
constexpr int kPakSmallestHeader = kPakNameField + 1;

}  // namespace

// --- CZL_RamDriveFile and the pak table

void CZL_RamDriveFile::DecreaseRefCounter() {
  // The object may be deleted inside this call, so nothing may touch it afterwards.
  if (--m_refCount <= 0) m_drive->FreeFile(this);
}

// The position (filling, filled) survives between calls, so a piece may end in the middle of a
// file. With sizes 10, 0 and 5 and pieces of 8 and 7 bytes, the first call leaves filled at 8; the
// second adds 2, passes the empty file, copies 5 and ends with filling at 3.
void CZL_RamDriveDataPak::FillChildData(const unsigned char* bytes, int length) {
  while (filling < count) {
    CZL_RamDriveFile* file = files[filling];
    const int need = file != nullptr ? file->m_size - filled : 0;
    if (need <= 0) {
      ++filling;
      filled = 0;
      continue;
    }
    // Tested only after finished and empty files are passed: if the piece ends exactly with the
    // last file, filling must still reach count for IsComplete.
    if (length <= 0) break;
    const int k = need < length ? need : length;
    std::memcpy(file->m_data + filled, bytes, static_cast<size_t>(k));
    filled += k;
    bytes += k;
    length -= k;
  }
}

// --- CZL_RamDrive

CZL_RamDrive::CZL_RamDrive() { CriticalSectionLock::Init(m_section, 4000, "CZL_RamDrive"); }

// Null when the allocation failed, and it stays null, since the initialiser runs once.
CZL_RamDrive* CZL_RamDrive::GetInstance() {
  // Made on first use through the engine allocator; lives until the process ends.
  static CZL_RamDrive* drive = [] {
    CZL_RamDrive* d = MemNew<CZL_RamDrive>();
    if (d != nullptr) d->SetBlockSize();
    return d;
  }();
  return drive;
}

void CZL_RamDrive::SetBlockSize() {
  const int sector = static_cast<int>(os::GetBytesPerSector("."));
  int block = kBaseBlockSize;
  // With 520 bytes per sector, 32768 / 520 is 63, so the block becomes 64 * 520 = 33280. A sector
  // size of 0 keeps the base size and never reaches the division.
  if (sector > 0 && block % sector != 0) block = (block / sector + 1) * sector;
  m_blockSize = block;
}

// Null means either no memory or nothing asked for, so callers look at the size before they treat
// it as a failure.
unsigned char* CZL_RamDrive::AllocateBlock(int size) {
  if (size <= 0) return nullptr;
  return static_cast<unsigned char*>(
      KIV::IAllocator::Instance()->AllocateAligned(static_cast<size_t>(size), 32, "", 0, "", KIV::kAllocAligned));
}

void CZL_RamDrive::FreeBlock(unsigned char* block) {
  KIV::IAllocator::Instance()->FreeAligned(block, "", 0, "", KIV::kAllocAligned);
}

// Case counts here, unlike in name lookups: "DataPak.pak" is a pak, "data.pak" is loaded as a
// plain file.
bool CZL_RamDrive::IsPakName(const char* name) {
  return name != nullptr && std::strstr(name, ".pak") != nullptr && std::strstr(name, "Pak") != nullptr;
}

// Takes no lock: the caller must already hold m_section, and keep it while it uses the result.
CZL_RamDriveFile* CZL_RamDrive::FindFile(const char* name) const {
  for (CZL_RamDriveFile* f = m_first; f != nullptr; f = f->m_next)
    if (RamDriveSameName(f->m_name, name)) return f;
  return nullptr;
}

// On true the drive owns data; on false it still belongs to the caller, who must free it. A name
// already present keeps its key and reference count.
bool CZL_RamDrive::Insert(const char* name, unsigned char* data, int size, uint32_t key, CZL_RamDriveFile** fileOut) {
  if (name == nullptr) return false;
  CriticalSectionLock lock(m_section);
  CZL_RamDriveFile* file = FindFile(name);
  if (file != nullptr) {
    // Handing in the block the file already has must not free it.
    if (file->m_data != data) FreeBlock(file->m_data);
    file->m_data = data;
    file->m_size = size;
  } else {
    file = MemNew<CZL_RamDriveFile>();
    const size_t length = std::strlen(name);
    char* copy = static_cast<char*>(KIV::IAllocator::Instance()->Allocate(length + 1, "", 0, "", KIV::kAllocRaw));
    if (file == nullptr || copy == nullptr) {
      RamDriveLog().Error("Unable to allocate the buffer for loading...");
      MemDelete(file);
      KIV::IAllocator::Instance()->Free(copy, "", 0, "", KIV::kAllocRaw);
      return false;
    }
    // The name is copied because a held file's name points into the read buffer that LoadPak
    // frees.
    std::memcpy(copy, name, length + 1);
    file->m_name = copy;
    file->m_data = data;
    file->m_size = size;
    file->m_key = key;
    file->m_drive = this;
    file->m_next = m_first;
    if (m_first != nullptr) m_first->m_previous = file;
    m_first = file;
  }
  if (fileOut != nullptr) *fileOut = file;
  return true;
}

// Frees whatever the reference count is. The caller must hold no other use of the file, and loops
// over the list must not read its m_next afterwards.
void CZL_RamDrive::FreeFile(CZL_RamDriveFile* file) {
  if (file == nullptr) return;
  CriticalSectionLock lock(m_section);
  if (file->m_holder != nullptr) {
    CZL_RamDriveDataPak* table = file->m_holder->m_pak;
    if (table != nullptr) {
      for (int i = 0; i < table->count; ++i)
        if (table->files[i] == file) table->files[i] = nullptr;
    }
  } else if (file->m_orphaned) {
    // Reached for instance when a held file was already loaded before its pak: it sits behind the
    // pak in the list, so ReleaseAll frees the pak first.
    RamDriveLog().Warning("non esiste piu' il file padre! (%s)", file->m_name);
  }
  if (CZL_RamDriveDataPak* table = file->m_pak) {
    // Held files stay loaded when their pak goes. Their link back is cut so that freeing them
    // later does not reach into the deleted table.
    for (int i = 0; i < table->count; ++i) {
      if (table->files[i] != nullptr) {
        table->files[i]->m_holder = nullptr;
        table->files[i]->m_orphaned = true;
      }
    }
    KIV::IAllocator::Instance()->Free(table->files, "", 0, "", KIV::kAllocRaw);
    MemDelete(table);
  }
  if (file->m_previous != nullptr) file->m_previous->m_next = file->m_next;
  else if (m_first == file) m_first = file->m_next;
  if (file->m_next != nullptr) file->m_next->m_previous = file->m_previous;
  KIV::IAllocator::Instance()->Free(file->m_name, "", 0, "", KIV::kAllocRaw);
  FreeBlock(file->m_data);
  MemDelete(file);
}

bool CZL_RamDrive::Load(const char* name, uint32_t key) {
  if (name == nullptr || name[0] == '\0') return false;
  // The file is opened through the lookup, whose archive lock comes before the drive's.
  CriticalSectionLock archiveLock(&FileLayerArchiveLock());
  // Insert and FreeFile enter this section again on the same thread, so it has to allow nested
  // entry.
  CriticalSectionLock lock(m_section);
  if (CZL_RamDriveFile* loaded = FindFile(name)) {
    ++loaded->m_refCount;
    // The first key stays, so ReleaseByKey with the new one does not free this file.
    if (loaded->m_key != key) RamDriveLog().Warning("Change of category not yet managed (%s)", name);
    return true;
  }
  CEnFile file;
  if (!file.Open(name, "rb", kFileDeviceDefault, false)) return false;
  bool ok;
  if (IsPakName(name)) {
    ok = LoadPak(file, name, key);
  } else {
    const int size = file.GetSize();
    unsigned char* data = AllocateBlock(size);
    // An empty file is valid and is kept with null data and size 0.
    ok = size == 0 || data != nullptr;
    if (!ok) RamDriveLog().Error("Unable to allocate the buffer for loading... (%s, %d bytes)", name, size);
    if (ok && size > 0 && file.Read(data, 1, size) != size) {
      RamDriveLog().Error("%s: cannot read its %d bytes", name, size);
      ok = false;
    }
    if (ok) ok = Insert(name, data, size, key, nullptr);
    // The drive has not taken the block when ok is false, whichever step failed.
    if (!ok) FreeBlock(data);
  }
  file.Close();
  return ok;
}

// Expects Load's lock and a name that is not loaded yet. The pak's own entry has no data; its
// bytes end up in the held files.
bool CZL_RamDrive::LoadPak(CEnFile& file, const char* name, uint32_t key) {
  CZL_RamDriveFile* pak = nullptr;
  if (!Insert(name, nullptr, 0, key, &pak)) return false;
  pak->m_pak = MemNew<CZL_RamDriveDataPak>();
  unsigned char* piece = AllocateBlock(m_blockSize);
  if (pak->m_pak == nullptr || piece == nullptr) {
    RamDriveLog().Error("Unable to allocate the buffer for loading... (%s)", name);
    FreeBlock(piece);
    FreeFile(pak);
    return false;
  }
  pak->m_pak->available = file.GetSize();
  bool ok = true;
  bool first = true;
  for (;;) {
    // An end and a read error both stop the loop; the completeness test below tells whether enough
    // arrived.
    const int got = file.Read(piece, 1, m_blockSize);
    if (got <= 0) break;
    if (!AsyncFrame(pak, piece, got, first)) {
      ok = false;
      break;
    }
    first = false;
  }
  FreeBlock(piece);
  // If nothing was read, the empty table would count as complete, so first is tested too.
  if (ok && (first || !pak->m_pak->IsComplete())) {
    RamDriveLog().Error("%s: the pak ends before the files it holds", name);
    ok = false;
  }
  if (!ok) {
    // Nothing of a damaged pak stays loaded.
    CZL_RamDriveDataPak* table = pak->m_pak;
    // The held files go before the pak: freeing the pak first would clear their m_holder and they
    // would stay loaded.
    for (int i = 0; i < table->count; ++i) {
      CZL_RamDriveFile* child = table->files[i];
      if (child != nullptr && child->m_holder == pak) FreeFile(child);
    }
    FreeFile(pak);
  }
  return ok;
}

bool CZL_RamDrive::AsyncFrame(CZL_RamDriveFile* pak, const unsigned char* piece, int length, bool first) {
  if (pak == nullptr || pak->m_pak == nullptr) return false;
  CriticalSectionLock lock(m_section);
  CZL_RamDriveDataPak& table = *pak->m_pak;
  if (!first) {
    table.FillChildData(piece, length);
    return true;
  }
  if (length < kPakHeadersOffset) {
    RamDriveLog().Error("%s: too short for a pak", pak->m_name);
    return false;
  }
  const uint32_t count = MixFormat::GetU32(piece + kPakCountOffset);
  // A first piece of 32768 bytes has room for at most (32768 - 8) / 21 = 1560 headers. This also
  // bounds the reserve below.
  if (count > static_cast<uint32_t>((length - kPakHeadersOffset) / kPakSmallestHeader)) {
    RamDriveLog().Error("%s: %u headers do not fit in the first %d bytes", pak->m_name, count, length);
    return false;
  }
  // Check every header before anything is loaded.
  struct PakHeader {
    const char* name;
    int size;
  };
  std::vector<PakHeader> headers;
  headers.reserve(count);
  int offset = kPakHeadersOffset;
  int64_t contents = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t headerLength = MixFormat::GetU32(piece + offset);
    if (headerLength < static_cast<uint32_t>(kPakSmallestHeader) || headerLength > static_cast<uint32_t>(length - offset)) {
      RamDriveLog().Error("%s: header %u has the length %u, outside the first block", pak->m_name, i, headerLength);
      return false;
    }
    const uint32_t size = MixFormat::GetU32(piece + offset + kPakSizeField);
    const char* headerName = reinterpret_cast<const char*>(piece + offset + kPakNameField);
    const int nameRoom = static_cast<int>(headerLength) - kPakNameField;
    // The terminator must lie inside the header, because the name is later read as a C string. A
    // header of 28 bytes leaves 8 for it: seven characters and the zero.
    if (std::memchr(headerName, 0, static_cast<size_t>(nameRoom)) == nullptr || headerName[0] == '\0') {
      RamDriveLog().Error("%s: header %u has no name", pak->m_name, i);
      return false;
    }
    if (size > 0x7FFFFFFFu) {
      RamDriveLog().Error("%s: header %u has the size %u", pak->m_name, i, size);
      return false;
    }
    // A second Insert of one name would replace the first block, leaving two table slots on one
    // file.
    for (const PakHeader& h : headers) {
      if (RamDriveSameName(h.name, headerName)) {
        RamDriveLog().Error("%s: %s is held twice", pak->m_name, headerName);
        return false;
      }
    }
    // Insert would return the pak's own entry, making it a member of its own table.
    if (RamDriveSameName(headerName, pak->m_name)) {
      RamDriveLog().Error("%s: holds itself", pak->m_name);
      return false;
    }
    headers.push_back(PakHeader{headerName, static_cast<int>(size)});
    contents += size;
    offset += static_cast<int>(headerLength);
  }
  // With 100 bytes available and headers ending at 58, contents of 42 pass and 43 are refused.
  // Surplus bytes at the end are allowed.
  if (contents > table.available - offset) {
    RamDriveLog().Error("%s: its files need %lld bytes, the pak has %lld after the headers", pak->m_name,
                        static_cast<long long>(contents), static_cast<long long>(table.available - offset));
    return false;
  }
  // At least one slot is asked for, so null means failure even for a pak without files.
  table.files = static_cast<CZL_RamDriveFile**>(
      KIV::IAllocator::Instance()->Allocate(sizeof(CZL_RamDriveFile*) * (count > 0 ? count : 1), "", 0, "", KIV::kAllocRaw));
  if (table.files == nullptr) {
    RamDriveLog().Error("Unable to allocate the buffer for loading... (%s)", pak->m_name);
    return false;
  }
  table.count = static_cast<int>(count);
  // All slots are cleared first because LoadPak's clean-up walks the whole table if a later
  // allocation fails.
  for (int i = 0; i < table.count; ++i) table.files[i] = nullptr;
  for (int i = 0; i < table.count; ++i) {
    unsigned char* block = AllocateBlock(headers[i].size);
    CZL_RamDriveFile* child = nullptr;
    if ((headers[i].size > 0 && block == nullptr) || !Insert(headers[i].name, block, headers[i].size, pak->m_key, &child)) {
      RamDriveLog().Error("Unable to allocate the buffer for loading... (%s)", headers[i].name);
      FreeBlock(block);
      return false;
    }
    table.files[i] = child;
    child->SetChildPakFile(pak);
  }
  // The rest of the first piece is already file contents.
  table.FillChildData(piece + offset, length - offset);
  return true;
}

const unsigned char* CZL_RamDrive::GetData(const char* name, int* sizeOut) {
  const unsigned char* data = nullptr;
  int size = 0;
  // sizeOut is left untouched when the file is not found.
  if (!Find(name, &data, &size)) return nullptr;
  if (sizeOut != nullptr) *sizeOut = size;
  return data;
}

// Only lookups through here drop the drive; Load, ReleaseTree and GetRefCount compare the name as
// given.
bool CZL_RamDrive::Find(const char* name, const unsigned char** dataOut, int* sizeOut) {
  name = RamDriveWithoutDrive(name);
  if (name == nullptr) return false;
  CriticalSectionLock lock(m_section);
  CZL_RamDriveFile* file = FindFile(name);
  if (file == nullptr) return false;
  if (dataOut != nullptr) *dataOut = file->m_data;
  if (sizeOut != nullptr) *sizeOut = file->m_size;
  return true;
}

bool CZL_RamDrive::Contains(const char* name) { return Find(name, nullptr, nullptr); }

// Held files come first, since dropping the pak's last reference deletes the table being walked.
// From depth 16 on, a file loses only its own reference.
void CZL_RamDrive::ReleaseTreeOf(CZL_RamDriveFile* file, int depth) {
  if (file->m_pak != nullptr && depth < 16) {
    CZL_RamDriveDataPak* table = file->m_pak;
    for (int i = 0; i < table->count; ++i) {
      // A child that is freed leaves the table, so each slot is read afresh.
      if (table->files[i] != nullptr) ReleaseTreeOf(table->files[i], depth + 1);
    }
  }
  file->DecreaseRefCounter();
}

bool CZL_RamDrive::ReleaseTree(const char* name) {
  CriticalSectionLock lock(m_section);
  CZL_RamDriveFile* file = FindFile(name);
  if (file == nullptr) return false;
  ReleaseTreeOf(file, 0);
  return true;
}

// Files a pak created carry its key and go with it; those loaded earlier under another key stay.
// Each restart follows a removal, so the loop ends.
void CZL_RamDrive::ReleaseByKey(uint32_t key) {
  CriticalSectionLock lock(m_section);
  for (CZL_RamDriveFile* f = m_first; f != nullptr;) {
    if (f->m_key == key) {
      FreeFile(f);
      f = m_first;  // the list changed: start again
    } else {
      f = f->m_next;
    }
  }
}

void CZL_RamDrive::ReleaseAll() {
  CriticalSectionLock lock(m_section);
  while (m_first != nullptr) FreeFile(m_first);
}

// A pak counts as well as its files: one that brought in three new files adds four.
int CZL_RamDrive::GetFileCount() {
  CriticalSectionLock lock(m_section);
  int n = 0;
  for (CZL_RamDriveFile* f = m_first; f != nullptr; f = f->m_next) ++n;
  return n;
}

int CZL_RamDrive::GetRefCount(const char* name) {
  CriticalSectionLock lock(m_section);
  CZL_RamDriveFile* file = FindFile(name);
  return file != nullptr ? file->m_refCount : 0;
}
