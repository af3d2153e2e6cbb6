// Fuzz target: any bytes as the launcher's "Config.ini" and "Settings.dat".
//
// The input is cut into the two files, written to a temporary settings folder. "Config.ini" is read
// whole and key by key the way the dialog's pages read it, changed and written again (what is
// written must read back); "Settings.dat" is read into the record, and a record that was read is
// written and must read back the same.
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "genericlib/fuzz/FuzzSupport.h"
#include "launcher/GameSettings.h"
#include "launcher/ProfileIni.h"
#include "launcher/SettingsFile.h"

namespace {

std::string g_launcherFolder;

void LauncherFuzzWrite(const std::string& path, const std::string& bytes) {
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
}

[[noreturn]] void LauncherFuzzFail(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

void LauncherFuzzConfig(const std::string& path) {
  Vestibule::CProfileFile file;
  file.Load(path);
  std::string value;
  for (const char* section : {"Video", "Audio", "Language", "", "video"})
    for (const char* key : {"Width", "Height", "DeviceID", "LanguageID", "Voices", ""}) file.Get(section, key, value);
  // The getters read the file again at each call, as the game's calls do.
  Vestibule::ProfileGetInt("Video", "Width", 1024, path);
  Vestibule::ProfileGetString("Language", "LanguageID", "d", 16, path);
  file.Set("Video", "Width", "1024");
  file.Serialise();
  if (Vestibule::ProfileWriteStrings("Video", {{"Width", "800"}, {"Height", "600"}}, path) &&
      (Vestibule::ProfileGetInt("Video", "Width", 0, path) != 800 ||
       Vestibule::ProfileGetInt("Video", "Height", 0, path) != 600))
    LauncherFuzzFail("Config.ini: a written key does not read back");
}

void LauncherFuzzSettings(const std::string& path, const std::string& key) {
  GameSettingsStruct settings;
  Vestibule::SetGameSettingsDefaults(settings);
  if (!Vestibule::ReadSettingsFile(path, key, settings)) return;
  if (!Vestibule::WriteSettingsFile(path, key, settings)) return;
  GameSettingsStruct again;
  Vestibule::SetGameSettingsDefaults(again);
  if (!Vestibule::ReadSettingsFile(path, key, again)) LauncherFuzzFail("Settings.dat: a written record does not read");
  // The password goes its own way (protected, or left out when empty): it must give the same text;
  // what lies behind an empty text's first zero is not kept.
  uint8_t a[Vestibule::kGameSettingsSize], b[Vestibule::kGameSettingsSize];
  Vestibule::EncodeGameSettings(settings, a);
  Vestibule::EncodeGameSettings(again, b);
  std::memset(a + Vestibule::kAccountPasswordOffset, 0, Vestibule::kAccountTextSize);
  std::memset(b + Vestibule::kAccountPasswordOffset, 0, Vestibule::kAccountTextSize);
  if (std::memcmp(a, b, sizeof a) != 0 ||
      Vestibule::ReadAccountText(settings.m_szAccountPassword) != Vestibule::ReadAccountText(again.m_szAccountPassword))
    LauncherFuzzFail("Settings.dat: a written record reads back changed");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Removed again when the process ends.
  const std::string& folder = fuzzsupport::ProcessTempFolder("zeph_launcher_fuzz");
  if (!folder.empty()) {
    g_launcherFolder = folder;
    ::setenv("ZEPH_APPDATA", folder.c_str(), 1);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16) || g_launcherFolder.empty()) return 0;
  const size_t cut = size > 0 ? (size - 1) * data[0] / 256 : 0;
  const std::string config(reinterpret_cast<const char*>(data) + (size > 0 ? 1 : 0), cut);
  const std::string settings(reinterpret_cast<const char*>(data) + (size > 0 ? 1 : 0) + cut,
                             size > 0 ? size - 1 - cut : 0);
  const std::string ini = g_launcherFolder + "/Config.ini";
  const std::string dat = g_launcherFolder + "/Settings.dat";
  LauncherFuzzWrite(ini, config);
  LauncherFuzzWrite(dat, settings);
  LauncherFuzzConfig(ini);
  LauncherFuzzSettings(dat, g_launcherFolder + "/Settings.key");
  return 0;
}
