/*
 * Converts text between UTF-8, UTF-16 and Latin-1 by running one decoder and one encoder through a
 * shared loop, and also measures and compares such texts. The public conversions only choose the
 * pair of functions, while bounds, termination and the complete flag are settled in ConvertText.
 * Inputs are read up to their zero unit, so they must be terminated.
 */
#include "xmllib/ZL_XmlText.h"

#include <type_traits>

#include "kiv/core/TString.h"

namespace ZLXmlText {

namespace {
constexpr KIV::uint32 kReplacement = 0xFFFD;

using KIV::DecodeLatin1;
using KIV::EncodeLatin1;
using KIV::EncodeUtf16;
using KIV::EncodeUtf8;

void SetComplete(bool* complete, bool value) {
  if (complete != nullptr) *complete = value;
}

// The conversions: code points decoded from in, encoded into out while whole characters fit in
// outSize - 1 units, then terminated.
template <class In, class Out>
int ConvertText(const In* in, Out* out, int outSize, bool* complete, KIV::uint32 (*decode)(const In*&),
                int (*encode)(KIV::uint32, Out*)) {
  SetComplete(complete, true);
  if (out == nullptr || outSize <= 0) {
    // Without room for a terminator nothing is written, and only a null or empty input counts as
    // complete.
    SetComplete(complete, in == nullptr || *in == 0);
    return 0;
  }
  int n = 0;
  if (in != nullptr) {
    while (*in != 0) {
      // ASCII is one unit in every form: copied without the decoders.
      const auto unit = static_cast<KIV::uint32>(static_cast<std::make_unsigned_t<In>>(*in));
      if (unit < 0x80) {
        if (n + 1 > outSize - 1) {
          SetComplete(complete, false);
          break;
        }
        out[n++] = static_cast<Out>(unit);
        ++in;
        continue;
      }
      Out units[4];
      const int count = encode(decode(in), units);
      // Checked before any unit is copied, so a character goes in whole or not at all: with
      // outSize 4 and n 2, a two-byte character would make 4 > 3 and the text ends at 2.
      if (n + count > outSize - 1) {
        SetComplete(complete, false);
        break;
      }
      for (int i = 0; i < count; ++i) out[n++] = units[i];
    }
  }
  out[n] = 0;
  return n;
}
}  // namespace

KIV::uint32 DecodeUtf8(const char*& p) {
  const auto byte = [](const char* q) { return static_cast<KIV::uint32>(static_cast<unsigned char>(*q)); };
  const KIV::uint32 b0 = byte(p);
  if (b0 < 0x80) {
    ++p;
    return b0;
  }
  int extra;
  KIV::uint32 cp;
  KIV::uint32 min;
  // 0xC0 and 0xC1 could only start overlong forms and are left out. For E2 82 AC the next branch
  // starts with cp 2, and the loop makes 0x82 and then 0x20AC.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    extra = 1;
    cp = b0 & 0x1F;
    min = 0x80;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    extra = 2;
    cp = b0 & 0x0F;
    min = 0x800;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    extra = 3;
    cp = b0 & 0x07;
    min = 0x10000;
  } else {
    // A stray continuation byte or impossible lead is consumed alone, so the caller's loop still
    // advances.
    ++p;
    return kReplacement;
  }
  const char* q = p + 1;
  for (int i = 0; i < extra; ++i) {
    const KIV::uint32 b = byte(q);
    if ((b & 0xC0) != 0x80) {
      p = q;  // the bad sequence ends before this byte (also at the terminator)
      return kReplacement;
    }
    cp = (cp << 6) | (b & 0x3F);
    ++q;
  }
  p = q;
  // Rejects overlong forms (E0 80 80 gives 0, below 0x800), values past the last code point (F4 90
  // 80 80 gives 0x110000) and encoded surrogates. The whole sequence is already consumed and
  // yields one replacement.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kReplacement;
  return cp;
}

KIV::uint32 DecodeUtf16(const char16_t*& p) { return KIV::DecodeUtf16(p); }

int Utf8ToUtf16(const char* in, char16_t* out, int outUnits, bool* complete) {
  return ConvertText(in, out, outUnits, complete, DecodeUtf8, EncodeUtf16);
}

int Utf8ToLatin1(const char* in, char* out, int outBytes, bool* complete) {
  return ConvertText(in, out, outBytes, complete, DecodeUtf8, EncodeLatin1);
}

int Utf16ToUtf8(const char16_t* in, char* out, int outBytes, bool* complete) {
  return ConvertText(in, out, outBytes, complete, DecodeUtf16, EncodeUtf8);
}

int Utf16ToLatin1(const char16_t* in, char* out, int outBytes, bool* complete) {
  return ConvertText(in, out, outBytes, complete, DecodeUtf16, EncodeLatin1);
}

int Latin1ToUtf8(const char* in, char* out, int outBytes, bool* complete) {
  return ConvertText(in, out, outBytes, complete, DecodeLatin1, EncodeUtf8);
}

int Latin1ToUtf16(const char* in, char16_t* out, int outUnits, bool* complete) {
  return ConvertText(in, out, outUnits, complete, DecodeLatin1, EncodeUtf16);
}

// Malformed bytes count as the replacements that Utf8ToUtf16 would write. The terminator is not
// counted, so a buffer needs one unit more.
int Utf16LengthOfUtf8(const char* in) {
  int n = 0;
  if (in == nullptr) return 0;
  while (*in != '\0') n += DecodeUtf8(in) >= 0x10000 ? 2 : 1;
  return n;
}

int Utf16Length(const char16_t* text) { return KIV::StrLen16(text); }

bool EqualsLatin1(const char16_t* text, const char* latin1) {
  if (text == nullptr) text = u"";
  if (latin1 == nullptr) latin1 = "";
  for (;; ++text, ++latin1) {
    // Without the unsigned char step, a signed char 0xE9 would widen to 0xFFE9 and never match
    // U+00E9.
    const char16_t c = static_cast<char16_t>(static_cast<unsigned char>(*latin1));
    if (*text != c) return false;
    // Both units are equal here, so a zero ends both texts at once.
    if (c == 0) return true;
  }
}

bool EqualsNoCaseAscii(const char16_t* a, const char16_t* b) {
  if (a == nullptr) a = u"";
  if (b == nullptr) b = u"";
  const auto upper = [](char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; };
  for (;; ++a, ++b) {
    if (upper(*a) != upper(*b)) return false;
    if (*a == 0) return true;
  }
}

}  // namespace ZLXmlText
