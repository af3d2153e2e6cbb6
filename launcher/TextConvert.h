#pragma once
// Conversions between the launcher's UTF-16 texts and the host's narrow (UTF-8) texts.
#include <string>
#include <string_view>

namespace Vestibule {

// Invalid or truncated sequences become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view text);
// Unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(std::u16string_view text);

}  // namespace Vestibule
