/*
 * Maps names onto a case-sensitive host file system and answers questions about host paths.
 * ResolveHostPath splits at '/' only, so a name that may hold '\' goes through ToHostSeparators
 * first; the other functions take the spelling of a path as given. Each call asks the file system
 * anew, so an answer holds only for that moment.
 */
#include "os/FileSystemOs.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <vector>

namespace os {

namespace {

// Folds only A to Z, whatever the locale; other bytes must be equal. A shorter `b` ends the loop
// at its terminator, a longer one fails the last test.
bool FsOsEqualNoCase(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (y == '\0') return false;
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
  }
  return b[i] == '\0';
}

bool FsOsExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

// The entry of `folder` whose name equals `name` ignoring ASCII case; of several, the smallest name
// in byte order, so that the answer does not depend on the order of the folder listing.
bool FsOsFindNoCase(const std::string& folder, const std::string& name, std::string& found) {
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return false;
  bool any = false;
  while (dirent* e = ::readdir(dir)) {
    if (!FsOsEqualNoCase(name, e->d_name)) continue;
    if (!any || found.compare(e->d_name) > 0) found = e->d_name;
    any = true;
  }
  ::closedir(dir);
  return any;
}

}  // namespace

std::string ToHostSeparators(const std::string& path) {
  std::string out(path);
  for (char& c : out)
    if (c == '\\') c = '/';
  return out;
}

bool ResolveHostPath(const std::string& path, bool allowMissingLeaf, std::string& resolved) {
  if (path.empty()) return false;
  std::vector<std::string> parts;
  size_t start = 0;
  // For "a//b" the pieces are "a", an empty one that is skipped, and "b"; start then passes the
  // end and the loop stops.
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (end > start) parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  std::string out = path[0] == '/' ? "/" : "";
  if (parts.empty()) {
    resolved = out;
    return !out.empty();
  }
  for (size_t i = 0; i < parts.size(); ++i) {
    const bool leaf = i + 1 == parts.size();
    std::string candidate = out + parts[i];
    // The folder is listed only when the exact spelling is missing.
    if (!FsOsExists(candidate)) {
      std::string match;
      if (FsOsFindNoCase(out.empty() ? std::string() : out, parts[i], match)) {
        // The spelling on disk replaces the given one, so later components are looked up in the
        // real folder: "Data/A.TXT" can become "data/" and then "data/a.txt".
        candidate = out + match;
      } else if (!(leaf && allowMissingLeaf)) {
        return false;
      }
    }
    out = leaf ? candidate : candidate + "/";
  }
  resolved = out;
  return true;
}

bool IsHostFile(const std::string& hostPath) {
  struct stat st {};
  return ::stat(hostPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsHostFolder(const std::string& hostPath) {
  struct stat st {};
  return ::stat(hostPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CreateHostFolders(const std::string& hostPath) {
  if (hostPath.empty()) return false;
  if (IsHostFolder(hostPath)) return true;
  // Starting at 1 keeps the leading '/' of an absolute path from giving an empty prefix. "a/b"
  // makes "a", then "a/b".
  for (size_t i = 1; i <= hostPath.size(); ++i) {
    if (i == hostPath.size() || hostPath[i] == '/') {
      std::string prefix = hostPath.substr(0, i);
      if (::mkdir(prefix.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
  }
  // EEXIST also comes from a plain file of that name, so the result is checked once more.
  return IsHostFolder(hostPath);
}

int64_t HostFileSize(const std::string& hostPath) {
  struct stat st {};
  if (::stat(hostPath.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<int64_t>(st.st_size);
}

unsigned GetBytesPerSector(const std::string& hostPath) {
  struct statvfs vfs {};
  if (::statvfs(hostPath.empty() ? "." : hostPath.c_str(), &vfs) != 0 || vfs.f_frsize == 0) return 512;
  return static_cast<unsigned>(vfs.f_frsize);
}

}  // namespace os
