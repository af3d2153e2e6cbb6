#include "steam/SteamApi.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "os/AppDataFolder.h"

namespace {

// First line of the store; the lines after it are "achievement <name>".
constexpr const char* kSteamStoreHeader = "ZEPH user stats 1";
constexpr const char* kSteamAchievementTag = "achievement ";
// A store beyond this size is not one of ours.
constexpr std::uintmax_t kSteamStoreMaxBytes = 1u << 20;

struct SteamStandInState {
  std::mutex mutex;
  bool initialised = false;
  int overlayPosition = kSteamPositionBottomRight;
  std::string storePath;       // empty when no application-data folder could be named
  bool loaded = false;         // the stored achievements were read
  std::set<std::string> achievements;
  std::vector<CCallbackBase*> callbacks;
  ISteamUtils utils;
  ISteamUser user;
  ISteamUserStats userStats;
};

SteamStandInState& GetSteamStandInState() {
  // Never destroyed: callbacks may be unregistered during static destruction.
  static SteamStandInState* state = new SteamStandInState;
  return *state;
}

bool IsValidSteamName(const char* name) {
  if (name == nullptr || name[0] == '\0') return false;
  int length = 0;
  for (const char* p = name; *p != '\0'; ++p) {
    const char c = *p;
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok || ++length > ISteamUserStats::kMaxNameLength) return false;
  }
  return true;
}

// Reads the store into state.achievements. A missing file is an empty store.
bool LoadSteamStoreLocked(SteamStandInState& state) {
  if (state.loaded) return true;
  if (state.storePath.empty()) {
    std::fprintf(stderr, "Steam: no application-data folder for the user statistics\n");
    return false;
  }
  std::error_code error;
  const std::filesystem::path path(state.storePath);
  if (!std::filesystem::exists(path, error)) {
    if (error) {
      std::fprintf(stderr, "Steam: cannot look for \"%s\": %s\n", state.storePath.c_str(),
                   error.message().c_str());
      return false;
    }
    state.achievements.clear();
    state.loaded = true;
    return true;
  }
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error || size > kSteamStoreMaxBytes) {
    std::fprintf(stderr, "Steam: \"%s\" is not a user statistics file\n", state.storePath.c_str());
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "Steam: cannot read \"%s\"\n", state.storePath.c_str());
    return false;
  }
  std::set<std::string> achievements;
  std::string line;
  int lineNumber = 0;
  const size_t tagLength = std::strlen(kSteamAchievementTag);
  while (std::getline(in, line)) {
    ++lineNumber;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (lineNumber == 1) {
      if (line != kSteamStoreHeader) {
        std::fprintf(stderr, "Steam: \"%s\" is not a user statistics file (bad header)\n",
                     state.storePath.c_str());
        return false;
      }
      continue;
    }
    if (line.empty()) continue;
    if (line.compare(0, tagLength, kSteamAchievementTag) != 0 ||
        !IsValidSteamName(line.c_str() + tagLength)) {
      // Left as it is: storing over it would lose whatever the line was meant to hold.
      std::fprintf(stderr, "Steam: \"%s\" line %d is malformed; the file is left untouched\n",
                   state.storePath.c_str(), lineNumber);
      return false;
    }
    achievements.insert(line.substr(tagLength));
  }
  if (in.bad() || lineNumber == 0) {
    std::fprintf(stderr, "Steam: \"%s\" is not a user statistics file\n", state.storePath.c_str());
    return false;
  }
  state.achievements.swap(achievements);
  state.loaded = true;
  return true;
}

// Writes the store through a temporary file renamed over the old one, so that a failed write never
// leaves a half-written store.
bool WriteSteamStoreLocked(SteamStandInState& state) {
  std::string text = std::string(kSteamStoreHeader) + "\n";
  for (const std::string& name : state.achievements) text += kSteamAchievementTag + name + "\n";

  const std::filesystem::path path(state.storePath);
  std::error_code error;
  std::filesystem::create_directories(path.parent_path(), error);
  if (error) {
    std::fprintf(stderr, "Steam: cannot create \"%s\": %s\n", path.parent_path().c_str(),
                 error.message().c_str());
    return false;
  }
  const std::string temporary = state.storePath + ".tmp";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) {
    std::fprintf(stderr, "Steam: cannot write \"%s\": %s\n", temporary.c_str(), std::strerror(errno));
    return false;
  }
  size_t written = 0;
  bool ok = true;
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    written += static_cast<size_t>(n);
  }
  if (ok && ::fsync(fd) != 0) ok = false;
  if (::close(fd) != 0) ok = false;
  if (ok && std::rename(temporary.c_str(), state.storePath.c_str()) != 0) ok = false;
  if (!ok) {
    std::fprintf(stderr, "Steam: cannot write \"%s\": %s\n", state.storePath.c_str(), std::strerror(errno));
    ::unlink(temporary.c_str());
  }
  return ok;
}

}  // namespace

bool SteamAPI_Init() {
  const char* setting = std::getenv("ZEPH_STEAM");
  if (setting != nullptr && std::strcmp(setting, "off") == 0) return false;
  SteamStandInState& state = GetSteamStandInState();
  std::lock_guard<std::mutex> lock(state.mutex);
  if (state.initialised) return true;
  std::string folder;
  state.storePath = os::GetApplicationDataFolder(folder) ? folder + "/" + kSteamUserStatsFileName : "";
  state.loaded = false;
  state.achievements.clear();
  state.overlayPosition = kSteamPositionBottomRight;
  state.initialised = true;
  return true;
}

void SteamAPI_Shutdown() {
  SteamStandInState& state = GetSteamStandInState();
  std::lock_guard<std::mutex> lock(state.mutex);
  // Achievements set but not stored are dropped, as the client drops them.
  state.initialised = false;
  state.loaded = false;
  state.achievements.clear();
  state.storePath.clear();
}

ISteamUtils* SteamUtils() {
  SteamStandInState& state = GetSteamStandInState();
  std::lock_guard<std::mutex> lock(state.mutex);
  return state.initialised ? &state.utils : nullptr;
}

ISteamUser* SteamUser() {
  SteamStandInState& state = GetSteamStandInState();
  std::lock_guard<std::mutex> lock(state.mutex);
  return state.initialised ? &state.user : nullptr;
}

ISteamUserStats* SteamUserStats() {
  SteamStandInState& state = GetSteamStandInState();
  std::lock_guard<std::mutex> lock(state.mutex);
  return state.initialised ? &state.userStats : nullptr;
}

uint32_t ISteamUtils::GetAppID() const { return kSteamStandInAppId; }

void ISteamUtils::SetOverlayNotificationPosition(int position) {
  if (position < kSteamPositionTopLeft || position > kSteamPositionBottomRight) return;
  SteamStandInState& state = GetSteamStandInState();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.overlayPosition = position;
}

int ISteamUtils::GetOverlayNotificationPosition() const {
  SteamStandInState& state = GetSteamStandInState();
  std::lock_guard<std::mutex> lock(state.mutex);
  return state.overlayPosition;
}

bool ISteamUserStats::RequestCurrentStats() {
  SteamStandInState& state = GetSteamStandInState();
  std::lock_guard<std::mutex> lock(state.mutex);
  if (!state.initialised) return false;
  // Read once per session: a second request keeps achievements set since and not yet stored.
  return LoadSteamStoreLocked(state);
}

bool ISteamUserStats::SetAchievement(const char* name) {
  if (!IsValidSteamName(name)) return false;
  SteamStandInState& state = GetSteamStandInState();
  std::lock_guard<std::mutex> lock(state.mutex);
  if (!state.initialised || !LoadSteamStoreLocked(state)) return false;
  state.achievements.insert(name);
  return true;
}

bool ISteamUserStats::GetAchievement(const char* name, bool* achieved) {
  if (!IsValidSteamName(name) || achieved == nullptr) return false;
  SteamStandInState& state = GetSteamStandInState();
  std::lock_guard<std::mutex> lock(state.mutex);
  if (!state.initialised || !LoadSteamStoreLocked(state)) return false;
  *achieved = state.achievements.count(name) != 0;
  return true;
}

bool ISteamUserStats::StoreStats() {
  SteamStandInState& state = GetSteamStandInState();
  std::lock_guard<std::mutex> lock(state.mutex);
  // Never written over a store that could not be read.
  if (!state.initialised || !LoadSteamStoreLocked(state)) return false;
  return WriteSteamStoreLocked(state);
}

CCallbackBase::~CCallbackBase() {
  if (m_registered) SteamAPI_UnregisterCallback(this);
}

void SteamAPI_RegisterCallback(CCallbackBase* callback, int callbackId) {
  if (callback == nullptr) return;
  SteamStandInState& state = GetSteamStandInState();
  std::lock_guard<std::mutex> lock(state.mutex);
  if (callback->m_registered) {
    state.callbacks.erase(std::remove(state.callbacks.begin(), state.callbacks.end(), callback),
                          state.callbacks.end());
  }
  callback->m_callbackId = callbackId;
  callback->m_registered = true;
  state.callbacks.push_back(callback);
}

void SteamAPI_UnregisterCallback(CCallbackBase* callback) {
  if (callback == nullptr) return;
  SteamStandInState& state = GetSteamStandInState();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.callbacks.erase(std::remove(state.callbacks.begin(), state.callbacks.end(), callback),
                        state.callbacks.end());
  callback->m_registered = false;
}

int SteamAPI_GetRegisteredCallbackCount(int callbackId) {
  SteamStandInState& state = GetSteamStandInState();
  std::lock_guard<std::mutex> lock(state.mutex);
  return static_cast<int>(std::count_if(state.callbacks.begin(), state.callbacks.end(),
                                        [callbackId](const CCallbackBase* c) { return c->GetCallbackId() == callbackId; }));
}
