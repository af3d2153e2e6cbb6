#pragma once
// Text helpers of the damage settings reader: attribute values are wide text; names are compared
// ignoring the case of the ASCII letters; numbers are decimal and read as 0 when they are not.
#include "genericlib/CObjectId.h"
#include "kiv/core/TString.h"
#include "kiv/meta/TextCodec.h"

namespace damage_text {

inline KIV::TString<char> Narrow(const char16_t* text) {
  return KIV::TString<char>::FromWide(text != nullptr ? text : u"");
}

inline CObjectId IdOf(const char16_t* text) { return CObjectId(Narrow(text).c_str()); }

inline bool IsEmpty(const char16_t* text) { return text == nullptr || text[0] == 0; }

inline char16_t UpperAscii(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; }

// Equal ignoring the case of a to z.
inline bool Is(const char16_t* text, const char* name) {
  if (text == nullptr || name == nullptr) return false;
  for (; *text != 0 && *name != 0; ++text, ++name) {
    if (UpperAscii(*text) != UpperAscii(static_cast<char16_t>(static_cast<unsigned char>(*name)))) return false;
  }
  return *text == 0 && *name == 0;
}

// Exact comparison.
inline bool IsExactly(const char16_t* text, const char* name) {
  if (text == nullptr || name == nullptr) return false;
  for (; *text != 0 && *name != 0; ++text, ++name) {
    if (*text != static_cast<char16_t>(static_cast<unsigned char>(*name))) return false;
  }
  return *text == 0 && *name == 0;
}

inline float FloatOf(const char16_t* text) {
  float value = 0.0f;
  if (IsEmpty(text) || !KIV::Metadata::TextCodec::ParseFloat(Narrow(text).c_str(), &value)) return 0.0f;
  return value;
}

inline KIV::uint32 UIntOf(const char16_t* text) {
  KIV::uint64 value = 0;
  if (IsEmpty(text) || !KIV::Metadata::TextCodec::ParseUInt64(Narrow(text).c_str(), &value)) return 0;
  return value > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<KIV::uint32>(value);
}

}  // namespace damage_text
