#pragma once
// The per-user protection of the stored account password: AES-256-GCM with a random key kept in a
// key file that only its owner can read (mode 0600). A protected blob cannot be opened without that
// file, and any change to the blob is detected.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Vestibule {

// Creates the key file when it is missing or unfit (wrong size, owner or permissions).
bool ProtectUserData(const std::string& keyFile, const uint8_t* data, size_t size,
                     std::vector<uint8_t>& blob);
// False when the key file is missing or unfit, or the blob was not made with it or was changed.
bool UnprotectUserData(const std::string& keyFile, const uint8_t* blob, size_t size,
                       std::vector<uint8_t>& data);

}  // namespace Vestibule
