/*
 * Tries the possible sources in turn and stops at the first usable one, so the password database
 * is read only when the environment yields nothing. Both functions that answer bool write their
 * output only on success. Nothing is cached, so each call sees the environment as it is then.
 */
#include "os/AppDataFolder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace os {

namespace {

// The size check keeps the root: "///" becomes "/", while "/data//" becomes "/data".
std::string AppDataWithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

bool AppDataHomeFolder(std::string& home) {
  const char* env = std::getenv("HOME");
  if (env != nullptr && env[0] != '\0') {
    home = env;
    return true;
  }
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
  passwd entry{};
  passwd* result = nullptr;
  // A user without an entry gives return value 0 and a null result, so both are checked.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) != 0 || result == nullptr ||
      result->pw_dir == nullptr || result->pw_dir[0] == '\0') {
    return false;
  }
  home = result->pw_dir;
  return true;
}

}  // namespace

bool GetApplicationDataFolder(std::string& folder) {
  const char* zeph = std::getenv("ZEPH_APPDATA");
  if (zeph != nullptr && zeph[0] != '\0') {
    folder = AppDataWithoutTrailingSlash(zeph);
    return true;
  }
  // A relative XDG_DATA_HOME is invalid and ignored, as the base-directory convention says.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg != nullptr && xdg[0] == '/') {
    folder = AppDataWithoutTrailingSlash(xdg) + "/" + kApplicationDataProduct;
    return true;
  }
  std::string home;
  if (!AppDataHomeFolder(home)) return false;
  folder = AppDataWithoutTrailingSlash(home) + "/.local/share/" + kApplicationDataProduct;
  return true;
}

}  // namespace os
