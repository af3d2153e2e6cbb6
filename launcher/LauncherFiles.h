#pragma once
// File helpers of the settings store: bounded reads, writes that never leave a half-written file,
// and the settings folder chain.
#include <sys/types.h>

#include <cstddef>
#include <string>

namespace Vestibule {

enum class LauncherReadResult { kRead, kMissing, kTooLarge, kFailed };

// Reads a whole regular file of at most maxSize bytes; with keepPrefix, a longer file gives its first
// maxSize bytes instead of kTooLarge.
LauncherReadResult ReadLauncherFile(const std::string& path, size_t maxSize, std::string& bytes,
                                    bool keepPrefix = false);

// Writes the bytes to a temporary file beside path and renames it over path, so that readers see
// the old or the new file and never a part. An existing file keeps its permission bits; a new one
// gets newFileMode (less the umask). A read-only existing file is not replaced. False on any failure,
// with path untouched.
bool WriteLauncherFileAtomically(const std::string& path, const void* data, size_t size,
                                 mode_t newFileMode = 0666);

// Creates the folder and every missing folder above it; true when the folder exists afterwards.
bool CreateLauncherFolderChain(const std::string& path);

}  // namespace Vestibule
