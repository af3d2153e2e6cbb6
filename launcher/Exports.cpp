// The library's entry points and the state it keeps for the process between them.
#include <unistd.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "launcher/GameSettings.h"
#include "launcher/LauncherDialog.h"
#include "launcher/LauncherMessageBox.h"
#include "launcher/ProfileIni.h"
#include "launcher/TextConvert.h"
#include "launcher/Vestibule.h"

namespace {

struct VestibuleKeptState {
  bool initialised = false;
  GameSettingsStruct settings{};
  std::string configIniPath;
  std::string settingsFolder;
};

VestibuleKeptState& VestibuleState() {
  static VestibuleKeptState state;
  return state;
}

constexpr const char16_t* kVestibuleGuardText =
    u"You need to call ShowConfigurationDialog before calling GetGameSettingsStruct!";

bool VestibuleGuard() {
  const VestibuleKeptState& state = VestibuleState();
  if (state.initialised && !state.configIniPath.empty()) return true;
  Vestibule::LauncherMessageBox(kVestibuleGuardText, Vestibule::kLauncherCaption, Vestibule::kMessageOk);
  return false;
}

// Runs an entry point's body; nothing thrown inside leaves the library.
template <typename Result, typename Body>
Result VestibuleNoThrow(Result failure, Body&& body) {
  try {
    return body();
  } catch (const std::exception& error) {
    Vestibule::LauncherLog().Error("%s", error.what());
  } catch (...) {
    Vestibule::LauncherLog().Error("unexpected failure");
  }
  return failure;
}

bool VestibuleReadInt(int* value, const char* section, const char* key, int defaultValue) {
  return VestibuleNoThrow(false, [&] {
    if (!VestibuleGuard() || value == nullptr) return false;
    *value = Vestibule::ProfileGetInt(section, key, defaultValue, VestibuleState().configIniPath);
    return true;
  });
}

}  // namespace

extern "C" {

VESTIBULE_API int ShowConfigurationDialog(bool skipDialog, const EngineDeviceInfo* devices) {
  try {
    CLauncherDialog dialog;
    if (!dialog.Setup(devices)) return CLauncherDialog::kResultExit;
    if (!skipDialog) {
      const int result = dialog.DoModal();
      if (result != CLauncherDialog::kResultPlay) return result;
    }
    VestibuleKeptState& state = VestibuleState();
    state.initialised = true;
    state.settings = dialog.m_settings;
    state.configIniPath = dialog.m_configIniPath;
    state.settingsFolder = dialog.m_settingsFolder;
    return CLauncherDialog::kResultPlay;
  } catch (const std::exception& error) {
    Vestibule::LauncherLog().Error("configuration failed: %s", error.what());
  } catch (...) {
    Vestibule::LauncherLog().Error("configuration failed");
  }
  return CLauncherDialog::kResultExit;
}

VESTIBULE_API GameSettingsStruct* GetGameSettingsStruct() {
  return VestibuleNoThrow(static_cast<GameSettingsStruct*>(nullptr), [&]() -> GameSettingsStruct* {
    VestibuleKeptState& state = VestibuleState();
    if (!state.initialised) {
      Vestibule::LauncherMessageBox(kVestibuleGuardText, Vestibule::kLauncherCaption, Vestibule::kMessageOk);
      return nullptr;
    }
    return &state.settings;
  });
}

VESTIBULE_API bool GetVideoDeviceID(int* value) {
  return VestibuleReadInt(value, "Video Configuration", "DeviceID", 0);
}

VESTIBULE_API bool GetVideoVSyncState(int* value) {
  return VestibuleReadInt(value, "Video Configuration", "VSync", 1);
}

VESTIBULE_API bool GetVideoWindowedState(int* value) {
  return VestibuleReadInt(value, "Video Configuration", "Windowed", 1);
}

VESTIBULE_API bool GetVideoWideScreenState(int* value) {
  return VestibuleReadInt(value, "Video Configuration", "WideScreen", 1);
}

VESTIBULE_API bool GetVideoMultiSampleQuality(int* value) {
  return VestibuleReadInt(value, "Video Configuration", "MultisampleQuality", 0);
}

VESTIBULE_API bool GetVideoDeviceResolution(int* width, int* height) {
  return VestibuleNoThrow(false, [&] {
    if (!VestibuleGuard() || width == nullptr || height == nullptr) return false;
    Vestibule::ProfileGetScreenSize("Video Configuration", 640, 480, VestibuleState().configIniPath, *width, *height);
    return true;
  });
}

VESTIBULE_API bool GetVideoDeviceRefreshRate(int* value) {
  return VestibuleReadInt(value, "Video Configuration", "RefreshRate", 60);
}

VESTIBULE_API bool GetAudioHWAcceleration(int* value) {
  return VestibuleReadInt(value, "Audio Configuration", "HardwareAcceleration", 1);
}

VESTIBULE_API bool GetAudioMute(int* value) {
  return VestibuleReadInt(value, "Audio Configuration", "Mute", 0);
}

VESTIBULE_API bool GetAudioReverb(int* value) {
  return VestibuleReadInt(value, "Audio Configuration", "Reverb", 1);
}

VESTIBULE_API bool GetAudioFast3D(int* value) {
  return VestibuleReadInt(value, "Audio Configuration", "Fast3d", 0);
}

VESTIBULE_API bool GetAudioVoices(int* value) {
  return VestibuleReadInt(value, "Audio Configuration", "Voices", 32);
}

VESTIBULE_API bool GetSpeakersConfiguration(int* value) {
  return VestibuleNoThrow(false, [&] {
    if (!VestibuleGuard() || value == nullptr) return false;
    const std::string speakers = Vestibule::ProfileGetString("Audio Configuration", "Speakers", "Stereo",
                                                             31, VestibuleState().configIniPath);
    static const char* const layouts[] = {"Mono", "Stereo", "Headphones", "Surround", "5.1", "7.1"};
    *value = -1;
    for (int i = 0; i < 6; ++i) {
      if (speakers == layouts[i]) *value = i;
    }
    return true;
  });
}

VESTIBULE_API bool GetLanguageID(unsigned* value) {
  int language = 0;
  if (!VestibuleReadInt(&language, "Language", "LanguageID", 0)) return false;
  if (value == nullptr) return false;
  struct LanguageIndex {
    int primary;
    unsigned index;
  };
  static const LanguageIndex indices[] = {{16, 1}, {12, 2}, {7, 3},  {10, 4},  {22, 8},
                                          {17, 9}, {21, 10}, {25, 11}, {5, 12}};
  *value = 0;
  for (const LanguageIndex& entry : indices) {
    if (entry.primary == language) *value = entry.index;
  }
  return true;
}

VESTIBULE_API bool GetApplicationDataPath(char** buffer, int* length) {
  return VestibuleNoThrow(false, [&] {
    if (!VestibuleGuard() || length == nullptr) return false;
    const std::string& folder = VestibuleState().settingsFolder;
    // The host's narrow form is the path itself; its length in bytes is what a buffer must hold,
    // and the caller's buffer holds one byte more for the terminator.
    *length = static_cast<int>(folder.size());
    if (buffer != nullptr && *buffer != nullptr) {
      std::memcpy(*buffer, folder.data(), folder.size());
      (*buffer)[folder.size()] = '\0';
    }
    return true;
  });
}

VESTIBULE_API bool CheckForModulePresence(const char* fileName) {
  if (fileName == nullptr) return false;
  try {
    std::vector<char> directory(4096);
    while (::getcwd(directory.data(), directory.size()) == nullptr) {
      if (errno != ERANGE || directory.size() > (1u << 20)) {
        Vestibule::LauncherMessageBox(u"Allocation error!", u"", Vestibule::kMessageOk);
        return false;
      }
      directory.resize(directory.size() * 2);
    }
    std::string path = directory.data();
    if (path.empty() || path.back() != '/') path.push_back('/');
    const std::string folder = path;
    path += fileName;
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) return true;
    const std::string text = "Filename [" + std::string(fileName) + "] not found at path [" + folder + "]!";
    Vestibule::LauncherMessageBox(Vestibule::Utf8ToUtf16(text), u"", Vestibule::kMessageOk);
    return false;
  } catch (...) {
    return false;
  }
}

VESTIBULE_API bool CheckForLoadedModules(unsigned processId, char* moduleList) {
  if (moduleList == nullptr) return false;
  try {
    // The process's mapped files stand for its modules; a module's name is the file name.
    const std::string maps =
        processId == 0 ? std::string("/proc/self/maps") : "/proc/" + std::to_string(processId) + "/maps";
    std::FILE* file = std::fopen(maps.c_str(), "r");
    if (file == nullptr) return false;
    std::vector<std::string> modules;
    char line[4096 + 256];
    while (std::fgets(line, sizeof line, file) != nullptr) {
      const char* path = std::strchr(line, '/');
      if (path == nullptr) continue;
      std::string name(path);
      while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
      const std::string deleted = " (deleted)";
      if (name.size() > deleted.size() && name.compare(name.size() - deleted.size(), deleted.size(), deleted) == 0) {
        name.resize(name.size() - deleted.size());
      }
      name = name.substr(name.rfind('/') + 1);
      if (!name.empty()) modules.push_back(name);
    }
    std::fclose(file);
    if (modules.empty()) return false;

    auto sameName = [](const std::string& a, const std::string& b) {
      if (a.size() != b.size()) return false;
      for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
      }
      return true;
    };
    // The list is split on a copy: the caller's text stays as it was.
    const std::string list(moduleList);
    size_t start = 0;
    while (start <= list.size()) {
      size_t end = list.find(';', start);
      if (end == std::string::npos) end = list.size();
      const std::string wanted = list.substr(start, end - start);
      start = end + 1;
      if (wanted.empty()) continue;
      bool found = false;
      for (const std::string& module : modules) {
        if (sameName(module, wanted)) {
          found = true;
          break;
        }
      }
      if (!found) {
        Vestibule::LauncherMessageBox(Vestibule::Utf8ToUtf16("Error Module : " + wanted + " not loaded!"),
                                      u"", Vestibule::kMessageOk);
        return false;
      }
    }
    return true;
  } catch (...) {
    return false;
  }
}

}  // extern "C"
