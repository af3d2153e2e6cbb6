#include "launcher/SettingsFile.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

#include "launcher/GameSettings.h"
#include "launcher/LauncherFiles.h"
#include "launcher/LauncherMessageBox.h"
#include "launcher/PasswordProtection.h"

namespace Vestibule {

bool ReadSettingsFile(const std::string& path, const std::string& keyFile,
                      GameSettingsStruct& settings, std::string* damage) {
  std::string ignored;
  std::string& why = damage != nullptr ? *damage : ignored;
  why.clear();
  std::string bytes;
  // Bytes beyond the record and the largest protected password are never looked at.
  const size_t maxSize = kGameSettingsSize + 4 + kSettingsProtectedMaxSize;
  switch (ReadLauncherFile(path, maxSize, bytes, true)) {
    case LauncherReadResult::kRead: break;
    case LauncherReadResult::kMissing:
      LauncherLog().Info("%s not found; the settings keep their defaults", path.c_str());
      return false;
    case LauncherReadResult::kTooLarge:
    case LauncherReadResult::kFailed:
      LauncherLog().Warning("%s cannot be read; the settings keep their defaults", path.c_str());
      why = "it cannot be read";
      return false;
  }
  const uint8_t* data = reinterpret_cast<const uint8_t*>(bytes.data());
  const size_t taken = DecodeGameSettings(data, bytes.size(), settings);
  if (bytes.size() < kGameSettingsSize) {
    LauncherLog().Warning("%s is short (%zu of %zu bytes); the fields after byte %zu keep their "
                          "defaults",
                          path.c_str(), bytes.size(), kGameSettingsSize, taken);
    why = "it is short (" + std::to_string(bytes.size()) + " of " + std::to_string(kGameSettingsSize) +
          " bytes of the record)";
    return false;
  }
  if (bytes.size() == kGameSettingsSize) return true;  // no password, or the earlier form

  // A protected password follows; whatever it held in the record is replaced by it or cleared.
  std::memset(settings.m_szAccountPassword, 0, sizeof settings.m_szAccountPassword);
  const size_t rest = bytes.size() - kGameSettingsSize;
  if (rest < 4) {
    LauncherLog().Warning("%s: damaged password record; the password is empty", path.c_str());
    why = "its password record is cut short (" + std::to_string(rest) + " byte(s) after the record, no byte count)";
    return false;
  }
  const uint8_t* count = data + kGameSettingsSize;
  const size_t size = static_cast<size_t>(count[0]) | (static_cast<size_t>(count[1]) << 8) |
                      (static_cast<size_t>(count[2]) << 16) | (static_cast<size_t>(count[3]) << 24);
  std::vector<uint8_t> field;
  if (size > rest - 4 || !UnprotectUserData(keyFile, count + 4, size, field) ||
      field.size() != kAccountTextSize) {
    LauncherLog().Warning("%s: the password cannot be recovered; it is empty", path.c_str());
    why = size > rest - 4 ? "its password record's byte count " + std::to_string(size) + " runs past its end"
                          : std::string("its protected password cannot be recovered");
    return false;
  }
  std::memcpy(settings.m_szAccountPassword, field.data(), kAccountTextSize);
  TerminateAccountText(settings.m_szAccountPassword);
  std::memset(field.data(), 0, field.size());
  return true;
}

bool KeepDamagedSettingsCopy(const std::string& path, std::string& copy) {
  std::string bytes;
  // The whole file, however long: the copy is the player's data as it was.
  if (ReadLauncherFile(path, SIZE_MAX, bytes) != LauncherReadResult::kRead) return false;
  for (int n = 0; n < 100; ++n) {
    copy = path + ".damaged" + (n == 0 ? std::string() : "." + std::to_string(n));
    // An older damaged copy is kept too.
    if (::access(copy.c_str(), F_OK) == 0 || errno != ENOENT) continue;
    return WriteLauncherFileAtomically(copy, bytes.data(), bytes.size(), 0600);
  }
  return false;
}

bool WriteSettingsFile(const std::string& path, const std::string& keyFile,
                       const GameSettingsStruct& settings) {
  std::vector<uint8_t> bytes(kGameSettingsSize);
  EncodeGameSettings(settings, bytes.data());
  std::memset(bytes.data() + kAccountPasswordOffset, 0, kAccountTextSize);
  if (!IsAccountTextEmpty(settings.m_szAccountPassword)) {
    std::vector<uint8_t> blob;
    if (ProtectUserData(keyFile, reinterpret_cast<const uint8_t*>(settings.m_szAccountPassword),
                        kAccountTextSize, blob)) {
      const uint32_t size = static_cast<uint32_t>(blob.size());
      for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(size >> (8 * i)));
      bytes.insert(bytes.end(), blob.begin(), blob.end());
    } else {
      // Never fall back to a readable form: the password is left out.
      LauncherLog().Warning("%s: the password cannot be protected and is not stored", path.c_str());
    }
  }
  if (!WriteLauncherFileAtomically(path, bytes.data(), bytes.size())) {
    LauncherLog().Warning("%s cannot be written", path.c_str());
    return false;
  }
  return true;
}

}  // namespace Vestibule
