/*
 * Turns the text of an online page action into its words, and a typed password word into UTF-16
 * text that can then be hashed. Decoding is strict and gives its result only when the whole word
 * has passed, so a caller never sees half a password. No state is kept between calls.
 */
#include "screens/online/OnlinePassword.h"

#include "genericlib/text/CsvList.h"
#include "net/matchmaker/SessionPassword.h"

namespace Screens {

KIV::uint64 HashWideName(const std::u16string& text) { return NET::HashWideName(text.data(), text.size()); }

ActionWords SplitActionWords(const char* text, int room) {
  ActionWords words;
  if (text == nullptr) return words;
  int length = 0;
  while (text[length] != '\0') ++length;
  // With a room of 32, a text of 31 characters passes and one of 32 is flagged; a room of 0 or
  // less turns the check off.
  words.maybeCut = room > 0 && length >= room;
  const CsvStringList<32> list(text);
  if (list.Count() > 0) words.action = list.GetText(0);
  if (list.Count() > 1) {
    words.argument = list.GetText(1);
    words.hasArgument = !words.argument.empty();
  }
  return words;
}

bool ReadTypedPassword(const std::string& word, std::u16string& out) {
  out.clear();
  std::u16string text;
  size_t i = 0;
  int characters = 0;
  while (i < word.size()) {
    const auto lead = static_cast<unsigned char>(word[i]);
    KIV::uint32 code = 0;
    int extra = 0;
    if (lead < 0x80) {
      code = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      code = lead & 0x1F;
      extra = 1;
    } else if ((lead & 0xF0) == 0xE0) {
      code = lead & 0x0F;
      extra = 2;
    } else if ((lead & 0xF8) == 0xF0) {
      code = lead & 0x07;
      extra = 3;
    } else {
      return false;
    }
    // The last continuation byte sits at i + extra and must lie inside the word.
    if (extra > 0 && i + static_cast<size_t>(extra) >= word.size()) return false;
    for (int k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(word[i + static_cast<size_t>(k)]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values past Unicode are not text.
    static constexpr KIV::uint32 kMinimum[4] = {0, 0x80, 0x800, 0x10000};
    if (code < kMinimum[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    if (code < 0x20 || code == 0x7F) return false;
    if (code >= 0x10000) {
      // U+1F600 leaves 0xF600 here, which gives the pair D83D DE00.
      code -= 0x10000;
      text.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
      text.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    } else {
      text.push_back(static_cast<char16_t>(code));
    }
    // Counts characters, not code units, so a password of surrogate pairs may fill 62 units.
    if (++characters > kMaxPasswordLength) return false;
    i += static_cast<size_t>(extra) + 1;
  }
  if (text.empty()) return false;
  out = text;
  return true;
}

}  // namespace Screens
