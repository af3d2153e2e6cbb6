#pragma once
// "Settings.dat": the 536 bytes of the settings record with the password field written as zeros,
// followed, when there is a password, by a 32-bit little-endian byte count and the password field
// (in its stored form) protected for the current user. A bare record of the earlier form, with the
// password in its field, is still read.
#include <string>

#include "launcher/Vestibule.h"

namespace Vestibule {

// Bytes of a protected password that a reader accepts; anything longer is damage.
inline constexpr size_t kSettingsProtectedMaxSize = 1024;

// Fills what the file holds into the record and leaves the rest as it is. False when the file is
// missing or could not be read in full (a warning names what was kept at its default). A file that
// is there but could not be read in full sets `damage` to what in it is wrong (else it is cleared).
bool ReadSettingsFile(const std::string& path, const std::string& keyFile,
                      GameSettingsStruct& settings, std::string* damage = nullptr);
// Copies a damaged file beside itself ("Settings.dat.damaged", or with a number when that name is
// taken) before anything writes over it; false when no copy could be made. `copy` is its path.
bool KeepDamagedSettingsCopy(const std::string& path, std::string& copy);
// False when the file cannot be written; the old file then stays as it was.
bool WriteSettingsFile(const std::string& path, const std::string& keyFile,
                       const GameSettingsStruct& settings);

}  // namespace Vestibule
