#include "launcher/LauncherDialog.h"

#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "launcher/GameSettings.h"
#include "launcher/LauncherFiles.h"
#include "launcher/LauncherMessageBox.h"
#include "launcher/ProfileIni.h"
#include "launcher/SettingsFile.h"
#include "launcher/SingleInstance.h"
#include "launcher/TextConvert.h"
#include "os/AppDataFolder.h"

namespace {

constexpr const char* kDialogVideoSection = "Video Configuration";
constexpr const char* kDialogAudioSection = "Audio Configuration";
constexpr const char* kDialogGraphicSection = "Graphic Configuration";
constexpr const char* kDialogLanguageSection = "Language";

std::string DialogDecimal(long long value) { return std::to_string(value); }

bool DialogBeginsWithNoCase(std::string_view text, std::string_view prefix) {
  if (prefix.size() > text.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char a = text[i];
    char b = prefix[i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
    if (a != b) return false;
  }
  return true;
}

// The pages' values as each page loads them from "Config.ini" and the record; Play stores the keys
// of every page in one write.

Vestibule::ProfileSectionValues DialogStoreLanguagePage(CLauncherDialog& dialog) {
  int language = Vestibule::ProfileGetInt(kDialogLanguageSection, "LanguageID", 0, dialog.m_configIniPath);
  if (language != 9 && language != 16 && language != 7 && language != 10 && language != 12) language = 9;
  if (dialog.m_pLocalizator && !dialog.m_pLocalizator->SetLanguage(static_cast<unsigned>(language))) {
    Vestibule::LauncherMessageBox(u"Wrong language ID!!!", u"", Vestibule::kMessageOk);
  }
  return {kDialogLanguageSection, {{"LanguageID", DialogDecimal(language)}}};
}

Vestibule::ProfileSectionValues DialogStoreVideoPage(CLauncherDialog& dialog) {
  const std::string& ini = dialog.m_configIniPath;
  const EngineDeviceInfo* devices = dialog.m_pDeviceInfo;
  // The adapter list offers the supported adapters that have a name.
  int offered = 0;
  if (devices != nullptr && devices->m_adapters.m_entries != nullptr) {
    for (uint32_t i = 0; i < devices->m_adapters.m_count; ++i) {
      const EngineAdapterInfo& adapter = devices->m_adapters.m_entries[i];
      if (adapter.m_unsupported == 0 && adapter.m_name != nullptr && adapter.m_name[0] != '\0') ++offered;
    }
  }
  int device = Vestibule::ProfileGetInt(kDialogVideoSection, "DeviceID", 0, ini) & 0xFF;
  if (device > offered - 1) device = offered > 0 ? offered - 1 : 0;
  // A stored size the adapters cannot take is written back as the page's default, never as 0 or
  // wrapped: the next start would fail on it.
  int width = 1024;
  int height = 768;
  Vestibule::ProfileGetScreenSize(kDialogVideoSection, 1024, 768, ini, width, height);
  const uint16_t rate = static_cast<uint16_t>(Vestibule::ProfileGetInt(kDialogVideoSection, "RefreshRate", 60, ini));
  const int windowed = Vestibule::ProfileGetInt(kDialogVideoSection, "Windowed", 0, ini) != 0 ? 1 : 0;
  const int vsync = Vestibule::ProfileGetInt(kDialogVideoSection, "VSync", 1, ini) != 0 ? 1 : 0;
  const int wide = Vestibule::ProfileGetInt(kDialogVideoSection, "WideScreen", 1, ini) != 0 ? 1 : 0;
  // "FSAA" starts checked with the first entry (2); a stored 0 switches it off, 2 or 4 select their
  // entry, any other value leaves the first entry.
  int multisample = Vestibule::ProfileGetInt(kDialogVideoSection, "MultisampleQuality", 0, ini);
  if (multisample != 0 && multisample != 2 && multisample != 4) multisample = 2;
  return {kDialogVideoSection,
          {{"DeviceID", DialogDecimal(device)},
           {"WideScreen", DialogDecimal(wide)},
           {"Windowed", DialogDecimal(windowed)},
           {"VSync", DialogDecimal(vsync)},
           {"MultisampleQuality", DialogDecimal(multisample)},
           {"Width", DialogDecimal(width)},
           {"Height", DialogDecimal(height)},
           {"RefreshRate", DialogDecimal(rate)}}};
}

Vestibule::ProfileSectionValues DialogStoreAudioPage(CLauncherDialog& dialog) {
  const std::string& ini = dialog.m_configIniPath;
  const EngineDeviceInfo* devices = dialog.m_pDeviceInfo;
  const int deviceCount = devices != nullptr && devices->m_audioDevices.m_entries != nullptr
                              ? static_cast<int>(devices->m_audioDevices.m_count)
                              : 0;
  int device = Vestibule::ProfileGetInt(kDialogAudioSection, "DeviceID", 0, ini) & 0xFF;
  if (device > deviceCount - 1) device = deviceCount > 0 ? deviceCount - 1 : 0;

  static const char* const voices[] = {"16", "32", "64"};
  const std::string storedVoices = DialogDecimal(Vestibule::ProfileGetInt(kDialogAudioSection, "Voices", 64, ini));
  const char* voicesEntry = voices[0];
  for (const char* entry : voices) {
    if (DialogBeginsWithNoCase(entry, storedVoices)) {
      voicesEntry = entry;
      break;
    }
  }
  const bool mute = Vestibule::ProfileGetInt(kDialogAudioSection, "Mute", 0, ini) != 0 || deviceCount == 0;

  // The speaker list is sorted, so "5.1" is its first entry.
  static const char* const speakers[] = {"5.1", "7.1", "Headphones", "Mono", "Stereo", "Surround"};
  const std::string storedSpeakers = Vestibule::ProfileGetString(kDialogAudioSection, "Speakers", "Stereo", 31, ini);
  const char* speakersEntry = speakers[0];
  for (const char* entry : speakers) {
    if (DialogBeginsWithNoCase(entry, storedSpeakers)) {
      speakersEntry = entry;
      break;
    }
  }
  return {kDialogAudioSection,
          {{"DeviceID", DialogDecimal(device)},
           {"Voices", voicesEntry},
           {"Mute", DialogDecimal(mute ? 1 : 0)},
           {"Speakers", speakersEntry}}};
}

Vestibule::ProfileSectionValues DialogStoreGraphicPage(CLauncherDialog& dialog) {
  // The quality list holds Normal and High; a stored index beyond it leaves entry 0.
  const int stored = Vestibule::ProfileGetInt(kDialogGraphicSection, "Heightmap Preset", 1, dialog.m_configIniPath);
  const int quality = static_cast<unsigned>(stored) < 2u ? stored : 0;
  GameSettingsStruct& s = dialog.m_settings;
  for (int32_t* field : {&s.m_iFog, &s.m_iDepthOfField, &s.m_iWetEffects, &s.m_iDynamicShadows,
                         &s.m_iParticles, &s.m_iMotionBlur, &s.m_iHiResTextures}) {
    *field = *field != 0 ? 1 : 0;
  }
  s.m_iFixedOn = 1;
  s.m_iHeightmapPresetIndex = quality;
  s.m_iHeightmapPreset = quality;
  return {kDialogGraphicSection, {{"Heightmap Preset", DialogDecimal(quality)}}};
}

void DialogStoreNetworkPage(CLauncherDialog& dialog) {
  // The page shows each text in readable form and stores it fresh in the stored form.
  for (char* field : {dialog.m_settings.m_szAccountId, dialog.m_settings.m_szAccountEmail,
                      dialog.m_settings.m_szAccountPassword}) {
    char readable[Vestibule::kAccountTextSize];
    std::memcpy(readable, field, sizeof readable);
    if (readable[0] != 0) Vestibule::ToggleAccountText(readable);
    size_t length = 0;
    while (length < Vestibule::kAccountTextMaxLength && readable[length] != 0) ++length;
    Vestibule::StoreAccountText(field, std::string_view(readable, length));
    std::memset(readable, 0, sizeof readable);
  }
}

}  // namespace

CLauncherDialog::CLauncherDialog() { Vestibule::SetGameSettingsDefaults(m_settings); }

CLauncherDialog::~CLauncherDialog() {
  // The record may hold the account password.
  std::memset(m_settings.m_szAccountPassword, 0, sizeof m_settings.m_szAccountPassword);
}

bool CLauncherDialog::Setup(const EngineDeviceInfo* devices) {
  std::string appData;
  if (!os::GetApplicationDataFolder(appData)) {
    Vestibule::LauncherMessageBox(u"Error retrieving user local directory!", u"", Vestibule::kMessageOk);
    Vestibule::LauncherMessageBox(u"Cannot load Configuration files", u"", Vestibule::kMessageOk);
    return false;
  }
  m_settingsFolder = appData + kLauncherSettingsSubfolder;
  if (!Vestibule::CreateLauncherFolderChain(m_settingsFolder)) {
    // The files cannot be written then, which Play reports; the stored defaults still serve.
    Vestibule::LauncherLog().Warning("the settings folder %s cannot be created", m_settingsFolder.c_str());
  }
  m_configIniPath = m_settingsFolder + "/Config.ini";
  m_settingsDatPath = m_settingsFolder + "/Settings.dat";

  if (!m_pLocalizator) m_pLocalizator = std::make_unique<CZL_Localizator>();
  if (!m_pLocalizator->LoadFromResource(Vestibule::GetVestibuleModule(), Vestibule::kStringTablesResource)) {
    Vestibule::LauncherMessageBox(u"Cannot load string tables", u"", Vestibule::kMessageOk);
    return false;
  }

  if (devices == nullptr || devices->m_adapters.m_count == 0 || devices->m_adapters.m_entries == nullptr) {
    Vestibule::LauncherMessageBox(m_pLocalizator->GetString("DXMODULEINIT_FAILED"), u"",
                                  Vestibule::kMessageIconError);
    return false;
  }
  m_pDeviceInfo = devices;
  uint32_t supported = 0;
  for (uint32_t i = 0; i < devices->m_adapters.m_count; ++i) {
    if (devices->m_adapters.m_entries[i].m_unsupported == 0) ++supported;
  }
  if (supported == 0) {
    Vestibule::LauncherMessageBox(m_pLocalizator->GetString("DXSHADERVERSION_FAILED"), u"",
                                  Vestibule::kMessageIconError);
    return false;
  }

  char version[16];
  std::snprintf(version, sizeof version, "v%hhx.%hhx%hhx%hhx", static_cast<unsigned char>(1),
                static_cast<unsigned char>(0), static_cast<unsigned char>(0), static_cast<unsigned char>(1));
  m_versionText = version;
  return true;
}

int CLauncherDialog::DoModal() {
  Vestibule::LauncherLog().Info("no display for the configuration dialog: playing with the stored settings");
  // The dialog's initialisation reads the record first.
  LoadSettingsFile();
  if (!Play()) {
    // Nobody can close the dialog here, so the player's only way out, Exit, is taken.
    return kResultExit;
  }
  return kResultPlay;
}

bool CLauncherDialog::Play() {
  if (AcquireSingleInstanceMutex(kLauncherInstanceName)) {
    Vestibule::LauncherMessageBox(u"Another Instance of ZEPH is already running!", u"Error",
                                  Vestibule::kMessageOk);
    return false;
  }
  const std::u16string cannotSave = m_pLocalizator ? m_pLocalizator->GetString("CANNOTSAVECONFIG")
                                                   : std::u16string(u"CANNOTSAVECONFIG");
  // Page order: Language, Video, Audio, Graphics, Network. Each page reads only its own section, so
  // their keys go to "Config.ini" in one write after the last page (none when it holds them all
  // already); a failed write fails every page that writes the file.
  const std::vector<Vestibule::ProfileSectionValues> pages = {
      DialogStoreLanguagePage(*this), DialogStoreVideoPage(*this), DialogStoreAudioPage(*this),
      DialogStoreGraphicPage(*this)};
  DialogStoreNetworkPage(*this);
  if (!Vestibule::ProfileWriteSections(pages, m_configIniPath)) {
    for (size_t i = 0; i < pages.size(); ++i) Vestibule::LauncherMessageBox(cannotSave, u"", Vestibule::kMessageOk);
  }
  SaveSettingsFile();
  return true;
}

bool CLauncherDialog::LoadSettingsFile() {
  std::string damage;
  const bool read = Vestibule::ReadSettingsFile(m_settingsDatPath, KeyFilePath(), m_settings, &damage);
  m_bKeepSettingsFile = false;
  if (damage.empty()) return read;
  // The player's own settings: Play writes the record back, so the damaged file is copied first, or
  // left as it is when it cannot be.
  std::string copy;
  if (Vestibule::KeepDamagedSettingsCopy(m_settingsDatPath, copy)) {
    std::fprintf(stderr,
                 "launcher: Settings.dat (%s) is damaged: %s; it is kept as %s and what it does not hold "
                 "starts from the defaults\n",
                 m_settingsDatPath.c_str(), damage.c_str(), copy.c_str());
  } else {
    m_bKeepSettingsFile = true;
    std::fprintf(stderr,
                 "launcher: Settings.dat (%s) is damaged: %s; no copy of it can be made, so it is left as it "
                 "is and the settings are not saved this time\n",
                 m_settingsDatPath.c_str(), damage.c_str());
  }
  return read;
}

bool CLauncherDialog::SaveSettingsFile() {
  if (m_bKeepSettingsFile) return false;
  return Vestibule::WriteSettingsFile(m_settingsDatPath, KeyFilePath(), m_settings);
}

std::string CLauncherDialog::KeyFilePath() const { return m_settingsFolder + "/Settings.key"; }
