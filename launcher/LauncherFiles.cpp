#include "launcher/LauncherFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

namespace Vestibule {

namespace {

bool LauncherWriteAll(int fd, const void* data, size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t written = ::write(fd, p, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

std::atomic<unsigned> g_launcherTempCounter{0};

}  // namespace

LauncherReadResult ReadLauncherFile(const std::string& path, size_t maxSize, std::string& bytes,
                                    bool keepPrefix) {
  bytes.clear();
  // O_NONBLOCK: a FIFO or device in the file's place must not hang the open; only regular files
  // are read, and for them the flag changes nothing.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? LauncherReadResult::kMissing : LauncherReadResult::kFailed;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return LauncherReadResult::kFailed;
  }
  if (static_cast<unsigned long long>(st.st_size) > maxSize && !keepPrefix) {
    ::close(fd);
    return LauncherReadResult::kTooLarge;
  }
  char buffer[8192];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      bytes.clear();
      return LauncherReadResult::kFailed;
    }
    if (n == 0) break;
    if (bytes.size() + static_cast<size_t>(n) > maxSize) {
      if (keepPrefix) {
        bytes.append(buffer, maxSize - bytes.size());
        break;
      }
      ::close(fd);  // grew while being read
      bytes.clear();
      return LauncherReadResult::kTooLarge;
    }
    bytes.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return LauncherReadResult::kRead;
}

bool WriteLauncherFileAtomically(const std::string& path, const void* data, size_t size,
                                 mode_t newFileMode) {
  struct stat existing {};
  const bool exists = ::stat(path.c_str(), &existing) == 0;
  if (exists) {
    if (!S_ISREG(existing.st_mode)) return false;
    // A read-only file stays as it is, also for a user (root) whom the permissions do not stop.
    if ((existing.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || ::access(path.c_str(), W_OK) != 0) {
      return false;
    }
  }
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, ".tmp-%ld-%u", static_cast<long>(::getpid()),
                  g_launcherTempCounter.fetch_add(1));
    temp = path + suffix;
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, exists ? 0600 : newFileMode);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  bool ok = LauncherWriteAll(fd, data, size);
  if (ok && exists) ok = ::fchmod(fd, existing.st_mode & 07777) == 0;
  if (ok) ok = ::fsync(fd) == 0;
  if (::close(fd) != 0) ok = false;
  if (ok) ok = ::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

bool CreateLauncherFolderChain(const std::string& path) {
  if (path.empty()) return false;
  // Every prefix ending before a '/' that does not follow the root, then the whole path; folders
  // that already exist are fine.
  for (size_t i = 1; i < path.size(); ++i) {
    if (path[i] != '/' || path[i - 1] == '/') continue;
    ::mkdir(path.substr(0, i).c_str(), 0777);
  }
  ::mkdir(path.c_str(), 0777);
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace Vestibule
