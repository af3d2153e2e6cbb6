/*
 * Serves the engine's file interface from host folders through C stdio. A name first goes through
 * ToHostPath, which swaps a mapped drive for its folder and has the result resolved on the host;
 * Open then wraps the resulting stdio stream in a record, and the handle calls get that stream
 * back through PcFsStream. The drive table is shared by the mapping calls and the path lookup and
 * is touched only under m_lock. Mount puts this object in place of the current file system and
 * remembers the old one, which Unmount puts back.
 */
#include "kiv/files/PCFileSystem.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <new>

#include "kiv/core/LogContext.h"
#include "os/AppDataFolder.h"
#include "os/FileSystemOs.h"

namespace KIV {

CPCFileSystem* g_pPCFileSystem = nullptr;

namespace {

const LogContext& PcFsLog() {
  static const LogContext log("/KIV/FILES/PC");
  return log;
}

// What a GFile* from Open really points to. The casts back are unchecked, so a handle made by
// another file system must not be passed to the calls here.
struct PCFileRecord : GFile {
  std::FILE* fp = nullptr;
};

std::FILE* PcFsStream(GFile* file) { return file != nullptr ? static_cast<PCFileRecord*>(file)->fp : nullptr; }

// Changes ASCII letters only, whatever the locale: 'a' (97) becomes 'A' (65), and bytes above 127
// stay as they are.
char PcFsUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

}  // namespace

CPCFileSystem::CPCFileSystem() = default;
CPCFileSystem::~CPCFileSystem() { Unmount(); }

bool CPCFileSystem::Mount() {
  IFileSystem* current = GetCurrent();
  // Without this early return a second Mount would store this object as its own predecessor, and
  // Unmount could no longer bring the earlier file system back.
  if (current == this) return true;
  m_previous = current;
  m_mounted = true;
  SetCurrent(this);
  return true;
}

void CPCFileSystem::Unmount() {
  if (!m_mounted) return;
  // When another file system has become current in the meantime it stays current; only this
  // object's own state is reset.
  if (GetCurrent() == this) SetCurrent(m_previous);
  m_previous = nullptr;
  m_mounted = false;
}

// A null argument makes stdio flush every open output stream of the process, not only those opened
// here.
void CPCFileSystem::SyncAll() { std::fflush(nullptr); }

// Gives the form in which drives are compared: "cache:\replay.bin" and "Cache" both become
// "CACHE", and "patch/" becomes "PATCH". Null gives an empty key, which MapDrive refuses.
std::string CPCFileSystem::DriveKey(const char* drive) {
  std::string key;
  if (drive == nullptr) return key;
  for (const char* p = drive; *p != '\0' && *p != ':'; ++p) key.push_back(PcFsUpper(*p));
  while (!key.empty() && (key.back() == '\\' || key.back() == '/')) key.pop_back();
  return key;
}

bool CPCFileSystem::MapDrive(const char* drive, const char* folder) {
  std::string key = DriveKey(drive);
  if (key.empty() || folder == nullptr || folder[0] == '\0') return false;
  // Trailing slashes go because ToHostPath adds its own when joining; a lone "/" is kept, since an
  // empty folder would no longer mean the root.
  std::string host = os::ToHostSeparators(folder);
  while (host.size() > 1 && host.back() == '/') host.pop_back();
  std::lock_guard<std::mutex> lock(m_lock);
  // Mapping a known drive again replaces its folder in place. Names therefore stay unique in the
  // table, which lets the lookups and UnmapDrive stop at the first match.
  for (Drive& d : m_drives) {
    if (d.name == key) {
      d.folder = host;
      return true;
    }
  }
  m_drives.push_back(Drive{key, host});
  PcFsLog().Info("drive %s: mapped to %s", key.c_str(), host.c_str());
  return true;
}

bool CPCFileSystem::UnmapDrive(const char* drive) {
  std::string key = DriveKey(drive);
  std::lock_guard<std::mutex> lock(m_lock);
  for (size_t i = 0; i < m_drives.size(); ++i) {
    if (m_drives[i].name == key) {
      // Files already open on the drive keep working, because the mapping matters only while a
      // name is being resolved.
      m_drives.erase(m_drives.begin() + static_cast<long>(i));
      return true;
    }
  }
  return false;
}

bool CPCFileSystem::IsDriveMapped(const char* drive) {
  std::string key = DriveKey(drive);
  std::lock_guard<std::mutex> lock(m_lock);
  for (const Drive& d : m_drives)
    if (d.name == key) return true;
  return false;
}

bool CPCFileSystem::MountCacheDrive(const char* drive, const char* product, bool create) {
  std::string folder;
  if (!os::GetApplicationDataFolder(folder)) {
    PcFsLog().Error("no application-data folder for the drive %s", drive != nullptr ? drive : "");
    return false;
  }
  // Comparing the keys makes the product test ignore letter case and trailing separators.
  if (product != nullptr && product[0] != '\0' && DriveKey(product) != DriveKey(os::kApplicationDataProduct)) {
    folder += "/";
    folder += product;
  }
  if (create && !os::CreateHostFolders(folder)) {
    PcFsLog().Error("cannot create %s", folder.c_str());
    return false;
  }
  // Checked without `create` too, so the drive is not mapped to a folder that is missing at this
  // moment.
  if (!os::IsHostFolder(folder)) return false;
  return MapDrive(drive, folder.c_str());
}

bool CPCFileSystem::ToHostPath(const char* name, bool forCreate, std::string& hostPath) const {
  if (name == nullptr || name[0] == '\0') return false;
  std::string text(name);
  std::string host;
  // A colon anywhere marks a drive. With CACHE mapped to "/data/app", "cache:\replay.bin" splits
  // into the key "CACHE" and the rest "/replay.bin", and joins to "/data/app/replay.bin".
  size_t colon = text.find(':');
  if (colon != std::string::npos) {
    std::string key = DriveKey(text.substr(0, colon).c_str());
    std::string folder;
    bool found = false;
    {
      // The folder is copied out so that the lock is released before the host's file system is
      // consulted below.
      std::lock_guard<std::mutex> lock(m_lock);
      for (const Drive& d : m_drives) {
        if (d.name == key) {
          folder = d.folder;
          found = true;
          break;
        }
      }
    }
    if (!found) return false;
    std::string rest = os::ToHostSeparators(text.substr(colon + 1));
    // Leading separators are dropped, so "cache:\a" and "cache:a" name the same file; "cache:"
    // alone gives the folder itself.
    size_t skip = 0;
    while (skip < rest.size() && rest[skip] == '/') ++skip;
    rest.erase(0, skip);
    host = rest.empty() ? folder : folder + "/" + rest;
  } else {
    host = os::ToHostSeparators(text);
  }
  return os::ResolveHostPath(host, forCreate, hostPath);
}

GFile* CPCFileSystem::Open(const char* name, int mode) {
  const char* stdioMode = nullptr;
  bool create = true;
  std::string host;
  switch (mode) {
    case kFileRead:
      stdioMode = "rb";
      create = false;
      break;
    case kFileWrite:
      stdioMode = "wb";
      break;
    // "r+b" keeps the contents but cannot create a file, so a missing one is switched to "w+b"
    // once the host path is known.
    case kFileUpdate:
      stdioMode = "r+b";
      break;
    case kFileAppend:
      stdioMode = "ab";
      break;
    case kFileReadWrite:
      stdioMode = "w+b";
      break;
    default:
      PcFsLog().Warning("open mode %d of %s is not known", mode, name != nullptr ? name : "");
      return nullptr;
  }
  if (!ToHostPath(name, create, host)) return nullptr;
  if (mode == kFileUpdate && !os::IsHostFile(host)) stdioMode = "w+b";
  // On some systems fopen succeeds on a folder opened for reading, and only the later reads fail;
  // folders are refused here instead.
  if (os::IsHostFolder(host)) return nullptr;
  std::FILE* fp = std::fopen(host.c_str(), stdioMode);
  if (fp == nullptr) return nullptr;
  // The non-throwing form lets a failed allocation close the stream instead of leaking it.
  auto* record = new (std::nothrow) PCFileRecord;
  if (record == nullptr) {
    std::fclose(fp);
    return nullptr;
  }
  record->fileSystem = this;
  record->fp = fp;
  return record;
}

int CPCFileSystem::Close(GFile* file) {
  if (file == nullptr) return -1;
  auto* record = static_cast<PCFileRecord*>(file);
  // fclose also reports buffered data that could not be written. The record is deleted either way,
  // so the handle is dead even after a result of -1.
  int result = record->fp != nullptr ? std::fclose(record->fp) : 0;
  delete record;
  return result == 0 ? 0 : -1;
}

int CPCFileSystem::Seek(GFile* file, int64 offset, int origin) {
  std::FILE* fp = PcFsStream(file);
  if (fp == nullptr) return -1;
  // The engine's origins 0, 1 and 2 are translated one by one; any other value becomes -1 and is
  // refused before the stream is touched.
  int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : -1;
  if (whence < 0) return -1;
  return ::fseeko(fp, static_cast<off_t>(offset), whence) == 0 ? 0 : -1;
}

size_t CPCFileSystem::Read(void* buffer, size_t size, size_t count, GFile* file) {
  std::FILE* fp = PcFsStream(file);
  // The result counts whole items, not bytes: with 10 bytes left and a size of 4, fread answers 2.
  if (fp == nullptr || buffer == nullptr || size == 0 || count == 0) return 0;
  return std::fread(buffer, size, count, fp);
}

size_t CPCFileSystem::Write(const void* buffer, size_t size, size_t count, GFile* file) {
  std::FILE* fp = PcFsStream(file);
  if (fp == nullptr || buffer == nullptr || size == 0 || count == 0) return 0;
  return std::fwrite(buffer, size, count, fp);
}

int CPCFileSystem::GetPos(GFile* file, int64* out) {
  std::FILE* fp = PcFsStream(file);
  if (fp == nullptr || out == nullptr) return -1;
  off_t pos = ::ftello(fp);
  if (pos < 0) return -1;
  *out = static_cast<int64>(pos);
  return 0;
}

bool CPCFileSystem::IsEOF(GFile* file) {
  int64 pos = 0;
  // A handle without a position counts as being at the end, so a loop that reads until IsEOF
  // stops. Unlike feof, this is true as soon as the position reaches the size, before any read has
  // come up short; an empty file is at its end right after opening.
  if (GetPos(file, &pos) != 0) return true;
  int64 size = GetSize(file);
  return size < 0 || pos >= size;
}

int64 CPCFileSystem::GetFileSize(const char* name) {
  std::string host;
  // Works from the name alone and flushes nothing, so bytes still buffered in an open stream may
  // be missing, unlike in GetSize.
  if (!ToHostPath(name, false, host)) return -1;
  return os::HostFileSize(host);
}

int64 CPCFileSystem::GetSize(GFile* file) {
  std::FILE* fp = PcFsStream(file);
  if (fp == nullptr) return -1;
  // Buffered writes count: the size is what a reader of the file would see after a flush.
  std::fflush(fp);
  struct stat st {};
  if (::fstat(::fileno(fp), &st) != 0) return -1;
  return static_cast<int64>(st.st_size);
}

char* CPCFileSystem::Gets(char* buffer, int n, GFile* file) {
  std::FILE* fp = PcFsStream(file);
  if (fp == nullptr || buffer == nullptr || n <= 0) return nullptr;
  // Stores at most n - 1 characters plus the terminator and keeps the newline when it fits.
  return std::fgets(buffer, n, fp);
}

int CPCFileSystem::Puts(const char* text, GFile* file) {
  std::FILE* fp = PcFsStream(file);
  if (fp == nullptr || text == nullptr) return -1;
  return std::fputs(text, fp) >= 0 ? 0 : -1;
}

bool CPCFileSystem::Truncate(GFile* file) {
  std::FILE* fp = PcFsStream(file);
  // Flushing first keeps buffered bytes from being written after the cut. The file then ends at
  // the current position: at 100 in a file of 250 bytes, 100 remain.
  if (fp == nullptr || std::fflush(fp) != 0) return false;
  off_t pos = ::ftello(fp);
  return pos >= 0 && ::ftruncate(::fileno(fp), pos) == 0;
}

int CPCFileSystem::Flush(GFile* file) {
  std::FILE* fp = PcFsStream(file);
  if (fp == nullptr) return -1;
  return std::fflush(fp) == 0 ? 0 : -1;
}

bool CPCFileSystem::Exists(const char* name) {
  std::string host;
  return ToHostPath(name, false, host) && os::IsHostFile(host);
}

bool CPCFileSystem::FolderExists(const char* path) {
  std::string host;
  return path != nullptr && ToHostPath(path, false, host) && os::IsHostFolder(host);
}

namespace {

// Entries of one host folder in name order, each appended to `prefix` + '/'; subfolders are walked
// after their own entry when `recursive`. Links are not followed into, so a loop cannot be listed.
void PcFsListHostFolder(const std::filesystem::path& host, const std::string& prefix, bool recursive,
                        std::vector<std::string>* files, std::vector<std::string>* folders) {
  std::error_code ec;
  std::vector<std::pair<std::string, bool>> entries;
  // The error_code forms do not throw on a host error; the walk ends at the first one and what was
  // gathered so far is still listed.
  for (std::filesystem::directory_iterator it(host, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code typeError;
    // This test follows links, so a link to a folder is listed as a folder although the recursion
    // below does not enter it.
    const bool isFolder = it->is_directory(typeError);
    if (!isFolder && !it->is_regular_file(typeError)) continue;
    entries.emplace_back(it->path().filename().string(), isFolder);
  }
  // Directory iteration has no defined order. Names are compared by character value, so "Zoo"
  // comes before "apple".
  std::sort(entries.begin(), entries.end());
  for (const auto& [name, isFolder] : entries) {
    const std::string path = prefix + "/" + name;
    if (!isFolder) {
      if (files != nullptr) files->push_back(path);
      continue;
    }
    if (folders != nullptr) folders->push_back(path);
    std::error_code linkError;
    if (recursive && !std::filesystem::is_symlink(host / name, linkError)) {
      PcFsListHostFolder(host / name, path, true, files, folders);
    }
  }
}

}  // namespace

bool CPCFileSystem::ListFolder(const char* folder, bool recursive, std::vector<std::string>* files,
                               std::vector<std::string>* folders) {
  std::string host;
  if (folder == nullptr || !ToHostPath(folder, false, host) || !os::IsHostFolder(host)) return false;
  // Results keep the caller's spelling in front, so they can be handed back to Open:
  // "cache:\maps\" yields "cache:\maps/a.bin". Entries are appended; the vectors are not emptied
  // first.
  std::string prefix(folder);
  while (!prefix.empty() && (prefix.back() == '/' || prefix.back() == '\\')) prefix.pop_back();
  PcFsListHostFolder(host, prefix, recursive, files, folders);
  return true;
}

const char* CPCFileSystem::QueryPath(const char* name) {
  // One string per thread: the returned pointer holds until the same thread calls QueryPath again.
  // A name that cannot be resolved gives an empty string, not null.
  thread_local std::string answer;
  if (!ToHostPath(name, true, answer)) answer.clear();
  return answer.c_str();
}

}  // namespace KIV
