/*
 * Computes the password hash without any stored state, so equal text gives an equal value on every
 * machine.
 */
#include "net/matchmaker/SessionPassword.h"

namespace NET {

uint64_t HashWideName(const char16_t* text, size_t length) {
  uint64_t hash = 0xCBF29CE484222325ULL ^ static_cast<uint64_t>(kPasswordHashSeed);
  auto add = [&hash](char16_t unit) {
    for (int shift = 0; shift < 16; shift += 8) {
      hash ^= static_cast<uint8_t>(static_cast<unsigned>(unit) >> shift);
      hash *= 0x100000001B3ULL;
    }
  };
  // Null text hashes like an empty one, whatever the length: only the terminator is added.
  for (size_t i = 0; i < length && text != nullptr; ++i) add(text[i]);
  add(u'\0');
  return hash;
}

}  // namespace NET
