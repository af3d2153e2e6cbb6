#pragma once
// Name hashes of the engine.
//
// Hash64 is 64-bit FNV-1a over the bytes of the name up to its terminating zero (offset basis
// 0xCBF29CE484222325, prime 0x100000001B3); Hash32 is 32-bit FNV-1a (offset basis 0x811C9DC5,
// prime 0x01000193). No case folding, no trimming. These choices are fixed forever: text
// dictionaries and archive directories store names hashed with them, and every tool that writes
// such data links these functions.
//
// The empty name (null or "") has the reserved value kEmptyNameHash64. A non-empty name whose
// FNV-1a value happens to equal it is moved to kEmptyNameHash64 ^ 1, so no name can be mistaken for
// the empty one.
#include "kiv/core/Types.h"

namespace KIV {

inline constexpr uint64 kEmptyNameHash64 = 0x33FF64F132C2B49DULL;

constexpr uint64 Hash64(const char* text, size_t length) {
  if (text == nullptr || length == 0) return kEmptyNameHash64;
  uint64 h = 0xCBF29CE484222325ULL;
  for (size_t i = 0; i < length; ++i) {
    h ^= static_cast<uint8>(text[i]);
    h *= 0x100000001B3ULL;
  }
  return h == kEmptyNameHash64 ? (kEmptyNameHash64 ^ 1ULL) : h;
}

constexpr uint64 Hash64(const char* text) {
  if (text == nullptr) return kEmptyNameHash64;
  size_t n = 0;
  while (text[n] != '\0') ++n;
  return Hash64(text, n);
}

constexpr uint32 Hash32(const char* text, size_t length) {
  uint32 h = 0x811C9DC5U;
  if (text == nullptr) return h;
  for (size_t i = 0; i < length; ++i) {
    h ^= static_cast<uint8>(text[i]);
    h *= 0x01000193U;
  }
  return h;
}

constexpr uint32 Hash32(const char* text) {
  if (text == nullptr) return Hash32(text, 0);
  size_t n = 0;
  while (text[n] != '\0') ++n;
  return Hash32(text, n);
}

}  // namespace KIV
