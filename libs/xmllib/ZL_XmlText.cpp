#include "xmllib/ZL_XmlText.h"

namespace ZLXmlText {

namespace {
constexpr KIV::uint32 kReplacement = 0xFFFD;

int Utf8Units(KIV::uint32 cp) { return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4; }

int EncodeUtf8(KIV::uint32 cp, char* out) {
  if (cp < 0x80) {
    out[0] = static_cast<char>(cp);
    return 1;
  }
  if (cp < 0x800) {
    out[0] = static_cast<char>(0xC0 | (cp >> 6));
    out[1] = static_cast<char>(0x80 | (cp & 0x3F));
    return 2;
  }
  if (cp < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (cp >> 12));
    out[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (cp & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (cp >> 18));
  out[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (cp & 0x3F));
  return 4;
}

void SetComplete(bool* complete, bool value) {
  if (complete != nullptr) *complete = value;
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
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return kReplacement;
  return cp;
}

KIV::uint32 DecodeUtf16(const char16_t*& p) {
  const KIV::uint32 u0 = *p++;
  if (u0 >= 0xD800 && u0 <= 0xDBFF) {
    const KIV::uint32 u1 = *p;
    if (u1 >= 0xDC00 && u1 <= 0xDFFF) {
      ++p;
      return 0x10000 + ((u0 - 0xD800) << 10) + (u1 - 0xDC00);
    }
    return kReplacement;
  }
  if (u0 >= 0xDC00 && u0 <= 0xDFFF) return kReplacement;
  return u0;
}

int Utf8ToUtf16(const char* in, char16_t* out, int outUnits, bool* complete) {
  SetComplete(complete, true);
  if (out == nullptr || outUnits <= 0) {
    SetComplete(complete, in == nullptr || *in == '\0');
    return 0;
  }
  int n = 0;
  if (in != nullptr) {
    while (*in != '\0') {
      const char* next = in;
      const KIV::uint32 cp = DecodeUtf8(next);
      const int units = cp >= 0x10000 ? 2 : 1;
      if (n + units > outUnits - 1) {
        SetComplete(complete, false);
        break;
      }
      if (units == 2) {
        out[n++] = static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
        out[n++] = static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
      } else {
        out[n++] = static_cast<char16_t>(cp);
      }
      in = next;
    }
  }
  out[n] = 0;
  return n;
}

int Utf8ToLatin1(const char* in, char* out, int outBytes, bool* complete) {
  SetComplete(complete, true);
  if (out == nullptr || outBytes <= 0) {
    SetComplete(complete, in == nullptr || *in == '\0');
    return 0;
  }
  int n = 0;
  if (in != nullptr) {
    while (*in != '\0') {
      if (n + 1 > outBytes - 1) {
        SetComplete(complete, false);
        break;
      }
      const KIV::uint32 cp = DecodeUtf8(in);
      out[n++] = cp <= 0xFF ? static_cast<char>(cp) : '?';
    }
  }
  out[n] = '\0';
  return n;
}

int Utf16ToUtf8(const char16_t* in, char* out, int outBytes, bool* complete) {
  SetComplete(complete, true);
  if (out == nullptr || outBytes <= 0) {
    SetComplete(complete, in == nullptr || *in == 0);
    return 0;
  }
  int n = 0;
  if (in != nullptr) {
    while (*in != 0) {
      const char16_t* next = in;
      const KIV::uint32 cp = DecodeUtf16(next);
      const int bytes = Utf8Units(cp);
      if (n + bytes > outBytes - 1) {
        SetComplete(complete, false);
        break;
      }
      n += EncodeUtf8(cp, out + n);
      in = next;
    }
  }
  out[n] = '\0';
  return n;
}

int Utf16ToLatin1(const char16_t* in, char* out, int outBytes, bool* complete) {
  SetComplete(complete, true);
  if (out == nullptr || outBytes <= 0) {
    SetComplete(complete, in == nullptr || *in == 0);
    return 0;
  }
  int n = 0;
  if (in != nullptr) {
    while (*in != 0) {
      if (n + 1 > outBytes - 1) {
        SetComplete(complete, false);
        break;
      }
      const KIV::uint32 cp = DecodeUtf16(in);
      out[n++] = cp <= 0xFF ? static_cast<char>(cp) : '?';
    }
  }
  out[n] = '\0';
  return n;
}

int Latin1ToUtf8(const char* in, char* out, int outBytes, bool* complete) {
  SetComplete(complete, true);
  if (out == nullptr || outBytes <= 0) {
    SetComplete(complete, in == nullptr || *in == '\0');
    return 0;
  }
  int n = 0;
  if (in != nullptr) {
    for (; *in != '\0'; ++in) {
      const KIV::uint32 cp = static_cast<unsigned char>(*in);
      const int bytes = Utf8Units(cp);
      if (n + bytes > outBytes - 1) {
        SetComplete(complete, false);
        break;
      }
      n += EncodeUtf8(cp, out + n);
    }
  }
  out[n] = '\0';
  return n;
}

int Latin1ToUtf16(const char* in, char16_t* out, int outUnits, bool* complete) {
  SetComplete(complete, true);
  if (out == nullptr || outUnits <= 0) {
    SetComplete(complete, in == nullptr || *in == '\0');
    return 0;
  }
  int n = 0;
  if (in != nullptr) {
    for (; *in != '\0'; ++in) {
      if (n + 1 > outUnits - 1) {
        SetComplete(complete, false);
        break;
      }
      out[n++] = static_cast<char16_t>(static_cast<unsigned char>(*in));
    }
  }
  out[n] = 0;
  return n;
}

int Utf16LengthOfUtf8(const char* in) {
  int n = 0;
  if (in == nullptr) return 0;
  while (*in != '\0') n += DecodeUtf8(in) >= 0x10000 ? 2 : 1;
  return n;
}

int Utf16Length(const char16_t* text) {
  int n = 0;
  if (text == nullptr) return 0;
  while (text[n] != 0) ++n;
  return n;
}

bool EqualsLatin1(const char16_t* text, const char* latin1) {
  if (text == nullptr) text = u"";
  if (latin1 == nullptr) latin1 = "";
  for (;; ++text, ++latin1) {
    const char16_t c = static_cast<char16_t>(static_cast<unsigned char>(*latin1));
    if (*text != c) return false;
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
