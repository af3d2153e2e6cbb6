/*
 * Wraps the system's file calls for save data, with each path passing through Host first. A
 * SaveFileWriter goes through Open, then Write as often as needed, then Commit; up to the rename
 * in Commit the file at the path keeps its old content. A SaveFileReader takes the size once in
 * Open and checks each ReadAt against it. The two test overrides are process-wide atomics, so they
 * act on all callers and writers at once.
 */
#include "os/SaveFiles.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "os/FileSystemOs.h"

namespace os {

namespace {

std::atomic<int64_t> g_freeBytesOverride{-1};
std::atomic<SaveWriteHook> g_writeHook{nullptr};

std::string Host(const std::string& path) {
  std::string host = ToHostSeparators(path);
  // "a/b/" names the folder "a/b".
  while (host.size() > 1 && host.back() == '/') host.pop_back();
  return host;
}

// Zero means success to the callers, so a failure that left errno at 0 is turned into EIO.
int ErrorOr(int error) { return error != 0 ? error : EIO; }

}  // namespace

int CreateSaveFolder(const std::string& path) {
  const std::string host = Host(path);
  if (IsHostFolder(host)) return 0;
  // The missing parents first.
  const std::string::size_type slash = host.rfind('/');
  // "a/b/c" calls itself for "a/b", which calls itself for "a", where no slash is left. The test
  // for slash > 0 ends the recursion below the root.
  if (slash != std::string::npos && slash > 0) {
    const int parent = CreateSaveFolder(host.substr(0, slash));
    if (parent != 0) return parent;
  }
  if (::mkdir(host.c_str(), 0755) == 0) return 0;
  const int error = errno;
  // Someone else may have made the folder since the check above, which is fine; a plain file of
  // that name stays an error.
  if (error == EEXIST && IsHostFolder(host)) return 0;
  return ErrorOr(error);
}

bool IsSaveFolder(const std::string& path) { return IsHostFolder(Host(path)); }

int GetSaveFileSize(const std::string& path, uint64_t& size) {
  size = 0;
  struct stat info {};
  if (::stat(Host(path).c_str(), &info) != 0) return ErrorOr(errno);
  if (S_ISDIR(info.st_mode)) return EISDIR;
  size = static_cast<uint64_t>(info.st_size);
  return 0;
}

int DeleteSaveFile(const std::string& path) { return ::unlink(Host(path).c_str()) == 0 ? 0 : ErrorOr(errno); }

int RemoveSaveFolder(const std::string& path) { return ::rmdir(Host(path).c_str()) == 0 ? 0 : ErrorOr(errno); }

int ListSaveFolder(const std::string& path, const std::function<void(const char* name, bool isFolder)>& visit) {
  const std::string host = Host(path);
  DIR* folder = ::opendir(host.c_str());
  if (folder == nullptr) return ErrorOr(errno);
  while (dirent* entry = ::readdir(folder)) {
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    // The name belongs to the open directory stream, so a visitor that wants to keep it must copy
    // it.
    visit(entry->d_name, IsHostFolder(host + "/" + entry->d_name));
  }
  ::closedir(folder);
  return 0;
}

uint64_t GetSaveFreeBytes(const std::string& path) {
  const int64_t forced = g_freeBytesOverride.load();
  if (forced >= 0) return static_cast<uint64_t>(forced);
  struct statvfs info {};
  if (::statvfs(Host(path).c_str(), &info) != 0) return 0;
  // f_bavail counts blocks of f_frsize bytes: 1000 blocks of 4096 give 4096000.
  return static_cast<uint64_t>(info.f_bavail) * static_cast<uint64_t>(info.f_frsize);
}

void SetSaveFreeBytesOverride(int64_t bytes) { g_freeBytesOverride.store(bytes); }
void SetSaveWriteHook(SaveWriteHook hook) { g_writeHook.store(hook); }

SaveFileWriter::~SaveFileWriter() { Abort(); }

int SaveFileWriter::Open(const std::string& path) {
  // A reused writer first drops what an unfinished earlier file left behind.
  Abort();
  m_path = Host(path);
  // The temporary file lies beside its target because rename works only within one file system.
  m_temporary = m_path + TemporarySuffix();
  m_written = 0;
  m_fd = ::open(m_temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  return m_fd >= 0 ? 0 : ErrorOr(errno);
}

int SaveFileWriter::Write(const void* data, uint64_t size) {
  if (m_fd < 0) return EBADF;
  uint64_t allowed = size;
  // The minimum holds a hook to the size asked for. If it allows 30 of 50 bytes, 30 are written,
  // m_written grows by 30 and the call answers EIO.
  if (SaveWriteHook hook = g_writeHook.load()) allowed = std::min(hook(m_written, size), size);
  const bool fail = allowed < size;
  const char* bytes = static_cast<const char*>(data);
  uint64_t done = 0;
  while (done < allowed) {
    // The system may take fewer bytes than offered, so the loop continues from where it stopped;
    // an interrupted call is repeated.
    const ssize_t n = ::write(m_fd, bytes + done, static_cast<size_t>(allowed - done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return ErrorOr(errno);
    }
    done += static_cast<uint64_t>(n);
  }
  m_written += done;
  return fail ? EIO : 0;
}

int SaveFileWriter::Commit() {
  if (m_fd < 0) return EBADF;
  // The data must reach the disk before the rename, or a crash could leave the final name on an
  // incomplete file. The first error is the one reported.
  int error = ::fsync(m_fd) == 0 ? 0 : ErrorOr(errno);
  if (::close(m_fd) != 0 && error == 0) error = ErrorOr(errno);
  // Reset even when close failed, so that Abort does not close the same number again.
  m_fd = -1;
  if (error == 0 && ::rename(m_temporary.c_str(), m_path.c_str()) != 0) error = ErrorOr(errno);
  if (error != 0) {
    ::unlink(m_temporary.c_str());
  } else {
    // The rename itself reaches the disk with its folder.
    const std::string::size_type slash = m_path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : m_path.substr(0, slash));
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened is not reported, as the new file is already in place.
    if (dir >= 0) {
      ::fsync(dir);
      ::close(dir);
    }
  }
  // With the name cleared, the destructor's Abort has nothing left to remove.
  m_temporary.clear();
  return error;
}

void SaveFileWriter::Abort() {
  if (m_fd >= 0) {
    ::close(m_fd);
    m_fd = -1;
  }
  if (!m_temporary.empty()) {
    ::unlink(m_temporary.c_str());
    m_temporary.clear();
  }
}

SaveFileReader::~SaveFileReader() { Close(); }

int SaveFileReader::Open(const std::string& path) {
  Close();
  m_fd = ::open(Host(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (m_fd < 0) return ErrorOr(errno);
  struct stat info {};
  if (::fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    const int error = S_ISDIR(info.st_mode) ? EISDIR : ErrorOr(errno);
    Close();
    return error;
  }
  m_size = static_cast<uint64_t>(info.st_size);
  return 0;
}

int SaveFileReader::ReadAt(uint64_t offset, void* data, uint64_t size) {
  if (m_fd < 0) return EBADF;
  // Subtracting avoids the overflow that offset + size could have. With m_size 100 and offset 90,
  // a size of 20 exceeds the 10 left and gives EIO.
  if (offset > m_size || size > m_size - offset) return EIO;
  char* bytes = static_cast<char*>(data);
  uint64_t done = 0;
  while (done < size) {
    const ssize_t n = ::pread(m_fd, bytes + done, static_cast<size_t>(size - done), static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return ErrorOr(errno);
    }
    // The file has become shorter since Open; without this test the loop would not end.
    if (n == 0) return EIO;
    done += static_cast<uint64_t>(n);
  }
  return 0;
}

void SaveFileReader::Close() {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
  m_size = 0;
}

}  // namespace os
