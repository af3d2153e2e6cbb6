#include "launcher/SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <string>

#include "launcher/LauncherMessageBox.h"
#include "os/AppDataFolder.h"

namespace {

// The locks this process holds; released when the library is unloaded.
struct SingleInstanceLocks {
  std::map<std::string, int> held;
  ~SingleInstanceLocks() {
    for (auto& entry : held) ::close(entry.second);
  }
};

SingleInstanceLocks& SingleInstanceHeld() {
  static SingleInstanceLocks locks;
  return locks;
}

// The name becomes one file name: characters that could leave the folder or hide the file are
// replaced.
std::string SingleInstanceFileName(const char* name) {
  std::string file;
  for (const char* c = name; *c != '\0'; ++c) {
    const char ch = *c;
    const bool plain = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') ||
                       ch == '-' || ch == '_';
    file.push_back(plain ? ch : '_');
  }
  return file + ".lock";
}

}  // namespace

bool AcquireSingleInstanceMutex(const char* name) {
  if (name == nullptr || name[0] == '\0') return false;
  SingleInstanceLocks& locks = SingleInstanceHeld();
  if (locks.held.count(name) != 0) return false;
  std::string folder;
  if (!os::GetApplicationDataFolder(folder)) return false;
  const std::string path = folder + "/" + SingleInstanceFileName(name);
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    Vestibule::LauncherLog().Warning("single-instance lock %s cannot be opened", path.c_str());
    return false;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const bool busy = errno == EWOULDBLOCK;
    ::close(fd);
    return busy;
  }
  locks.held.emplace(name, fd);
  return false;
}
