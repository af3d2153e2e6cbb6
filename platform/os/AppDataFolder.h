#pragma once
// The per-user application-data folder (the roaming "AppData" folder of the original platform).
//
// $ZEPH_APPDATA when it is set and not empty (tests point it at a temporary folder), else
// $XDG_DATA_HOME/ZEPH when XDG_DATA_HOME is an absolute path, else ~/.local/share/ZEPH, with the home
// folder taken from $HOME or, when that is unset, from the password database. The folder is not
// created here and has no trailing '/'.
#include <string>

namespace os {

inline constexpr const char* kApplicationDataProduct = "ZEPH";

// False when no folder can be named (no home folder at all).
bool GetApplicationDataFolder(std::string& folder);

}  // namespace os
