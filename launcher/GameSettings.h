#pragma once
// The settings record: its defaults, the stored form of the account texts and its byte layout.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "launcher/Vestibule.h"

namespace Vestibule {

inline constexpr size_t kGameSettingsSize = 536;
inline constexpr size_t kAccountTextSize = 65;       // 64 text bytes and the marker
inline constexpr size_t kAccountTextMaxLength = 63;  // bytes of text before the terminator
inline constexpr size_t kAccountIdOffset = 44;
inline constexpr size_t kAccountEmailOffset = 109;
inline constexpr size_t kAccountPasswordOffset = 174;
inline constexpr size_t kAudioSubOffset = 240;

void SetGameSettingsDefaults(GameSettingsStruct& settings);
void SetAudioSubSettingsDefaults(AudioSubSettings& audio);

// Turns an account field over in both directions: bytes 0 to 63 are complemented and the marker
// becomes its logical negation.
void ToggleAccountText(char field[kAccountTextSize]);
// Builds the stored (complemented) form of a text cut to 63 bytes.
void StoreAccountText(char field[kAccountTextSize], std::string_view text);
// The text of a field in either form: complemented when its marker is set, readable otherwise.
std::string ReadAccountText(const char field[kAccountTextSize]);
bool IsAccountTextEmpty(const char field[kAccountTextSize]);

// The record's 536 bytes, field by field, little-endian.
void EncodeGameSettings(const GameSettingsStruct& settings, uint8_t out[kGameSettingsSize]);
// Takes every whole field that the size covers and leaves the others as they are. Texts that lack a
// terminator are cut so that every text the record carries ends within its field. Returns the
// number of bytes taken.
size_t DecodeGameSettings(const uint8_t* bytes, size_t size, GameSettingsStruct& settings);
// Makes sure an account field's text ends within its 64 bytes.
void TerminateAccountText(char field[kAccountTextSize]);

}  // namespace Vestibule
