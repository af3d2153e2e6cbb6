#pragma once
// Host file-system helpers of the plain-folder file system.
//
// Game data names files the way the original platform did: '\' or '/' between folders and any case
// of the letters. ResolveHostPath turns such a name into the host path of an existing file or folder
// by matching each component without regard to ASCII case (an exact match wins). All functions are
// stateless.
#include <cstdint>
#include <string>

namespace os {

// Turns every '\' into '/'.
std::string ToHostSeparators(const std::string& path);

// Finds the existing host path that matches `path` ('/' separated, relative to the working folder or
// absolute) component by component, ignoring ASCII case. When `allowMissingLeaf` is set, the last
// component may be missing: its folder must exist, and the leaf is kept as given (a file about to be
// created). Empty components ("a//b", a trailing '/') are dropped. False when nothing matches.
bool ResolveHostPath(const std::string& path, bool allowMissingLeaf, std::string& resolved);

bool IsHostFile(const std::string& hostPath);
bool IsHostFolder(const std::string& hostPath);
// Creates the folder and its missing parents; true when it exists afterwards.
bool CreateHostFolders(const std::string& hostPath);
// Size of a regular file, -1 when it is not one.
int64_t HostFileSize(const std::string& hostPath);
// The allocation unit of the volume that holds the path (the original's bytes per sector); 512 when
// it cannot be queried.
unsigned GetBytesPerSector(const std::string& hostPath);

}  // namespace os
