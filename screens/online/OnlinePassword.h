#pragma once
// Session passwords as the online pages take them from the player: a typed word of an action
// ("OL_PASS_GOT_TEXT,<password>") becomes UTF-16 text, and only its hash is ever kept or sent. The
// hash is 64-bit FNV-1a over the UTF-16 code units (low byte first) including the terminating zero,
// its offset basis mixed with a fixed seed that every copy of the program shares.
#include <string>

#include "kiv/core/Types.h"

namespace Screens {

// Characters a typed password may have at most (the words of an action hold 31).
inline constexpr int kMaxPasswordLength = 31;

KIV::uint64 HashWideName(const std::u16string& text);

// The action's words: the first, and the second when there is one (empty otherwise).
struct ActionWords {
  std::string action;
  std::string argument;
  bool hasArgument = false;
  // The action text filled its whole room, so a word may have been cut.
  bool maybeCut = false;
};
ActionWords SplitActionWords(const char* text, int room);

// The UTF-8 word as UTF-16 text; false, out empty, for an empty word, one longer than
// kMaxPasswordLength characters, invalid UTF-8 or a control character.
bool ReadTypedPassword(const std::string& word, std::u16string& out);

}  // namespace Screens
