#pragma once
// Helpers of the launcher tests: environment variables set for one test, a temporary
// application-data folder, file access, and a device record with one usable adapter.
#include <dlfcn.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "kiv/core/LogContext.h"
#include "launcher/Vestibule.h"

namespace VestibuleTest {

// Sets (or, with nullptr, unsets) a variable and puts the old value back afterwards.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : m_name(name) {
    if (const char* old = std::getenv(name)) m_old = old;
    if (value != nullptr) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedEnv() {
    if (m_old) {
      ::setenv(m_name.c_str(), m_old->c_str(), 1);
    } else {
      ::unsetenv(m_name.c_str());
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string m_name;
  std::optional<std::string> m_old;
};

inline int RemoveTreeEntry(const char* path, const struct stat*, int, struct FTW*) {
  return ::remove(path);
}

// A fresh temporary folder, removed with everything in it.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = "/tmp/vestibule-test-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) != nullptr) m_path = buffer.data();
  }
  ~TempFolder() {
    if (!m_path.empty()) ::nftw(m_path.c_str(), RemoveTreeEntry, 16, FTW_DEPTH | FTW_PHYS);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::string& Path() const { return m_path; }

 private:
  std::string m_path;
};

// A temporary application-data folder set as $ZEPH_APPDATA.
class AppDataFolder {
 public:
  AppDataFolder() : m_env("ZEPH_APPDATA", m_folder.Path().c_str()) {}
  const std::string& Root() const { return m_folder.Path(); }
  std::string SettingsFolder() const { return Root() + "/Corvane/Trelmo"; }
  std::string ConfigIni() const { return SettingsFolder() + "/Config.ini"; }
  std::string SettingsDat() const { return SettingsFolder() + "/Settings.dat"; }
  std::string KeyFile() const { return SettingsFolder() + "/Settings.key"; }
  std::string LockFile() const { return Root() + "/ZEPH.lock"; }

 private:
  TempFolder m_folder;
  ScopedEnv m_env;
};

inline bool FileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

inline std::string ReadFileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline bool WriteFileBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  return static_cast<bool>(out);
}

inline void MakeFolders(const std::string& path) {
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '/') ::mkdir(path.substr(0, i).c_str(), 0777);
  }
}

// A device record with one supported adapter (and optionally an unsupported one) and audio devices.
struct TestDevices {
  EngineDisplayMode modes[2] = {{1024, 768, 60, {0, 0}}, {1920, 1080, 60, {0, 0}}};
  EngineAdapterInfo adapters[2] = {};
  EngineAudioDeviceInfo audio[2] = {{"Speakers"}, {"Headset"}};
  EngineDeviceInfo info{};

  explicit TestDevices(uint32_t audioCount = 1) {
    adapters[0].m_name = "Test Adapter";
    adapters[0].m_unsupported = 0;
    adapters[0].m_videoMemory = 512ull << 20;
    adapters[0].m_freeVideoMemory = 512ull << 20;
    adapters[0].m_modeCount = 2;
    adapters[0].m_modes = modes;
    adapters[1] = adapters[0];
    adapters[1].m_name = "Old Adapter";
    adapters[1].m_unsupported = 1;
    info.m_adapters = {1, 2, adapters};
    info.m_audioDevices = {audioCount, 2, audio};
  }
};

// Captures what the launcher logs ("/LAUNCHER") while it lives.
class LauncherLogCapture {
 public:
  LauncherLogCapture() : m_env(std::in_place, "ZEPH_LOG", "/LAUNCHER") {
    KIV::LogContext::ReloadFilter();
    std::fflush(stderr);
    m_saved = ::dup(2);
    std::FILE* file = std::tmpfile();
    m_file = file;
    ::dup2(::fileno(file), 2);
  }
  ~LauncherLogCapture() {
    Stop();
  }
  // Everything logged so far; stops the capture.
  std::string Stop() {
    if (m_saved >= 0) {
      std::fflush(stderr);
      ::dup2(m_saved, 2);
      ::close(m_saved);
      m_saved = -1;
      std::rewind(m_file);
      std::ostringstream out;
      char buffer[4096];
      size_t n;
      while ((n = std::fread(buffer, 1, sizeof buffer, m_file)) > 0) out.write(buffer, static_cast<std::streamsize>(n));
      std::fclose(m_file);
      m_text = out.str();
      m_env.reset();
      KIV::LogContext::ReloadFilter();
    }
    return m_text;
  }

 private:
  std::optional<ScopedEnv> m_env;
  int m_saved = -1;
  std::FILE* m_file = nullptr;
  std::string m_text;
};

inline size_t CountOccurrences(const std::string& text, const std::string& what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++count;
  return count;
}

// A private copy of libvestibule.so, loaded on its own: its kept state starts empty whatever the
// tests before it did in this process.
class FreshVestibule {
 public:
  FreshVestibule() {
    const std::string copy = m_folder.Path() + "/libvestibule-copy.so";
    WriteFileBytes(copy, ReadFileBytes(VESTIBULE_LIBRARY_PATH));
    m_handle = ::dlopen(copy.c_str(), RTLD_NOW | RTLD_LOCAL);
  }
  ~FreshVestibule() {
    if (m_handle != nullptr) ::dlclose(m_handle);
  }
  bool Loaded() const { return m_handle != nullptr; }
  template <typename Function>
  Function* Get(const char* name) const {
    return m_handle != nullptr ? reinterpret_cast<Function*>(::dlsym(m_handle, name)) : nullptr;
  }

 private:
  TempFolder m_folder;
  void* m_handle = nullptr;
};

}  // namespace VestibuleTest
