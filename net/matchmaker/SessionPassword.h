#pragma once
// The hash a session password is known by: 64-bit FNV-1a over its UTF-16 code units (low byte
// first) and the terminator, the offset basis mixed with a seed every copy of the program shares.
// A private session's id is its password's hash, so the host refuses a joiner who gives another;
// every page that takes a password hands this hash on, never the text.
#include <cstddef>
#include <cstdint>

namespace NET {

inline constexpr uint32_t kPasswordHashSeed = 0x5A3C9E17u;

uint64_t HashWideName(const char16_t* text, size_t length);

}  // namespace NET
