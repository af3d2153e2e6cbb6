// The char16_t printf of the engine strings. The C library's wide printf works on wchar_t, which is
// 32 bits here, so wide formats are parsed here; numbers are still converted by snprintf (the
// program never changes the C locale) and padded here.
#include "kiv/core/TString.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <type_traits>

namespace KIV {
namespace format16_detail {

// Collects output, keeping at most size - 1 units, and counts the whole length.
class Sink16 {
 public:
  // A null buffer or a size of zero or less gives m_size 0, which turns the sink into a pure
  // counter. TString::FormatInto relies on this for its measuring pass.
  Sink16(char16_t* out, int size) : m_out(out), m_size(out != nullptr && size > 0 ? size : 0) {}

  void Put(char16_t c) {
    // One unit stays reserved for the terminator: with size 4, indexes 0 to 2 are written. With
    // m_size 0 the limit is -1, so nothing is stored.
    if (m_total < static_cast<long long>(m_size) - 1) m_out[m_total] = c;
    ++m_total;
  }
  void Repeat(char16_t c, long long count) {
    for (; count > 0; --count) {
      // Adding the rest in one step keeps a huge width from looping once the room is used up. With
      // size 4, one unit written and count 10, two units are put, then the remaining 8 are added
      // and the total is 11.
      if (m_total >= static_cast<long long>(m_size) - 1) {
        m_total += count;  // past the room: only the length counts
        return;
      }
      Put(c);
    }
  }
  long long Total() const { return m_total; }
  void Finish() {
    if (m_size == 0) return;
    // The terminator follows the text, or takes the last slot when the text was cut: size 4 with
    // total 2 writes m_out[2], with total 11 it writes m_out[3].
    const long long end = m_total < m_size - 1 ? m_total : m_size - 1;
    m_out[end] = 0;
  }

 private:
  char16_t* m_out;
  int m_size;
  // Wider than int, so that FormatV16 can see a length that passes INT_MAX.
  long long m_total = 0;
};

// The length modifier decides which type va_arg reads, so it must match what the caller passed.
// For %s and %c only kH matters, as it selects narrow text.
enum class LengthMod { kNone, kHH, kH, kL, kLL, kJ, kZ, kT, kBigL };

// One parsed conversion. Run16 makes a fresh one for each '%', so no flag carries over to the
// next.
struct Conversion16 {
  bool left = false;
  bool plus = false;
  bool space = false;
  bool alternate = false;
  bool zero = false;
  int width = 0;
  // Distinct from 0, which is an explicit precision: "%.d" reads as precision 0 and turns zero
  // padding off for integers.
  int precision = -1;  // none
  LengthMod length = LengthMod::kNone;
};

// Writes a field of count units, unit(i) giving each, padded to the width. zeroPad puts zeros after
// the first prefix units (sign, "0x") instead of spaces in front.
template <class UnitAt>
void EmitField16(Sink16& sink, const Conversion16& conv, long long count, long long prefix, bool zeroPad,
                 UnitAt unit) {
  const long long pad = conv.width > count ? conv.width - count : 0;
  if (!conv.left && !zeroPad) sink.Repeat(u' ', pad);
  long long i = 0;
  if (zeroPad) {
    // The prefix goes out before the zeros: "%06d" of -42 has count 3 and pad 3, giving '-',
    // "000", "42".
    for (; i < prefix && i < count; ++i) sink.Put(unit(i));
    if (!conv.left) sink.Repeat(u'0', pad);
  }
  for (; i < count; ++i) sink.Put(unit(i));
  if (conv.left) sink.Repeat(u' ', pad);
}

// Builds the narrow printf conversion for a number, without width and the '-' / '0' flags, which
// are applied by EmitField16.
std::string NarrowSpec16(const Conversion16& conv, bool withPrecision, const char* lengthText, char type) {
  // The parts follow printf's own order: flags, precision, length, type. "%+08.3f" becomes
  // "%+.3f", and the width 8 and the '0' stay in conv.
  std::string pfmt = "%";
  if (conv.plus) pfmt += '+';
  if (conv.space) pfmt += ' ';
  if (conv.alternate) pfmt += '#';
  if (withPrecision && conv.precision >= 0) {
    pfmt += '.';
    pfmt += std::to_string(conv.precision);
  }
  pfmt += lengthText;
  pfmt += type;
  return pfmt;
}

// Value must be exactly the type that pfmt names (long long for "ll", long double for "L"),
// because snprintf reads it as a variadic argument.
template <class Value>
void EmitNumber16(Sink16& sink, const Conversion16& conv, const std::string& pfmt, Value value, bool zeroAllowed,
                  bool hexPrefix) {
  char small[128];
  std::string large;
  const char* text = small;
  int n = std::snprintf(small, sizeof small, pfmt.c_str(), value);
  if (n < 0) return;
  // snprintf answers the full length without the terminator, so 127 characters still fit and 128
  // do not. "%f" of 1e300 needs 308 and takes the second pass.
  if (n >= static_cast<int>(sizeof small)) {
    large.resize(static_cast<size_t>(n) + 1);
    n = std::snprintf(large.data(), large.size(), pfmt.c_str(), value);
    if (n < 0) return;
    text = large.c_str();
  }
  long long prefix = 0;
  if (text[0] == '+' || text[0] == '-' || text[0] == ' ') prefix = 1;
  // "%#010x" of 255 converts to "0xff": prefix 2 and pad 6 give "0x000000ff". For %a a sign may
  // come first, making the prefix 3.
  if (hexPrefix && text[prefix] == '0' && (text[prefix + 1] == 'x' || text[prefix + 1] == 'X')) prefix += 2;
  // As in printf, '-' overrides '0'. Callers disallow zeros for integers with a precision and for
  // infinities and NaN.
  const bool zeroPad = conv.zero && !conv.left && zeroAllowed;
  EmitField16(sink, conv, n, prefix, zeroPad,
              [text](long long i) { return static_cast<char16_t>(static_cast<unsigned char>(text[i])); });
}

// args is a reference so that the caller's position advances. Types narrower than int arrive
// promoted, so they are read as int and then cut: %hhd of 300 gives 44.
long long SignedArgument16(LengthMod length, va_list& args) {
  switch (length) {
    case LengthMod::kHH: return static_cast<signed char>(va_arg(args, int));
    case LengthMod::kH: return static_cast<short>(va_arg(args, int));
    case LengthMod::kL: return va_arg(args, long);
    case LengthMod::kLL:
    case LengthMod::kBigL: return va_arg(args, long long);
    case LengthMod::kJ: return va_arg(args, intmax_t);
    case LengthMod::kZ: return va_arg(args, std::make_signed_t<size_t>);
    case LengthMod::kT: return va_arg(args, ptrdiff_t);
    case LengthMod::kNone: break;
  }
  return va_arg(args, int);
}

// The same scheme for unsigned values: %hhu of -1 gives 255.
unsigned long long UnsignedArgument16(LengthMod length, va_list& args) {
  switch (length) {
    case LengthMod::kHH: return static_cast<unsigned char>(va_arg(args, unsigned));
    case LengthMod::kH: return static_cast<unsigned short>(va_arg(args, unsigned));
    case LengthMod::kL: return va_arg(args, unsigned long);
    case LengthMod::kLL:
    case LengthMod::kBigL: return va_arg(args, unsigned long long);
    case LengthMod::kJ: return va_arg(args, uintmax_t);
    case LengthMod::kZ: return va_arg(args, size_t);
    case LengthMod::kT: return static_cast<std::make_unsigned_t<ptrdiff_t>>(va_arg(args, ptrdiff_t));
    case LengthMod::kNone: break;
  }
  return va_arg(args, unsigned);
}

// Without digits the answer is 0 and p stays put. Accumulation stops once the value reaches
// INT_MAX, so it cannot overflow, but the remaining digits are still consumed.
int ReadNumber16(const char16_t*& p) {
  long long value = 0;
  while (*p >= u'0' && *p <= u'9') {
    if (value < INT_MAX) value = value * 10 + (*p - u'0');
    ++p;
  }
  return value > INT_MAX ? INT_MAX : static_cast<int>(value);
}

// Formats the whole text, taking the arguments from args.
long long Run16(Sink16& sink, const char16_t* f, va_list& args) {
  while (*f != 0) {
    if (*f != u'%') {
      sink.Put(*f++);
      continue;
    }
    // Remembers the '%' so that an unknown conversion can be copied out as written.
    const char16_t* start = f++;
    Conversion16 conv;
    // Flags may come in any order and repeat. A leading 0 is taken here, so in "%05d" the width is
    // read as 5.
    for (;; ++f) {
      if (*f == u'-') {
        conv.left = true;
      } else if (*f == u'+') {
        conv.plus = true;
      } else if (*f == u' ') {
        conv.space = true;
      } else if (*f == u'#') {
        conv.alternate = true;
      } else if (*f == u'0') {
        conv.zero = true;
      } else {
        break;
      }
    }
    if (*f == u'*') {
      ++f;
      const int w = va_arg(args, int);
      if (w < 0) {
        conv.left = true;
        // -INT_MIN does not fit in an int, so that width is clamped.
        conv.width = w == INT_MIN ? INT_MAX : -w;
      } else {
        conv.width = w;
      }
    } else {
      conv.width = ReadNumber16(f);
    }
    if (*f == u'.') {
      ++f;
      if (*f == u'*') {
        ++f;
        const int p = va_arg(args, int);
        conv.precision = p < 0 ? -1 : p;
      } else {
        conv.precision = ReadNumber16(f);
      }
    }
    switch (*f) {
      case u'h':
        ++f;
        if (*f == u'h') {
          ++f;
          conv.length = LengthMod::kHH;
        } else {
          conv.length = LengthMod::kH;
        }
        break;
      case u'l':
        ++f;
        if (*f == u'l') {
          ++f;
          conv.length = LengthMod::kLL;
        } else {
          conv.length = LengthMod::kL;
        }
        break;
      case u'j': ++f; conv.length = LengthMod::kJ; break;
      case u'z': ++f; conv.length = LengthMod::kZ; break;
      case u't': ++f; conv.length = LengthMod::kT; break;
      case u'L': ++f; conv.length = LengthMod::kBigL; break;
      default: break;
    }

    const char16_t type = *f;
    // A format that ends inside a conversion leaves f on the terminator, so the outer loop stops.
    // The default case then prints the fragment, as in "abc%5".
    if (type != 0) ++f;
    switch (type) {
      case u'%':
        sink.Put(u'%');
        break;
      case u'd':
      case u'i': {
        const long long v = SignedArgument16(conv.length, args);
        // The argument is already widened to long long, so "ll" fits whatever modifier was
        // written. A precision turns zero padding off: "%05.3d" of 7 gives two spaces and "007".
        EmitNumber16(sink, conv, NarrowSpec16(conv, true, "ll", 'd'), v, conv.precision < 0, false);
        break;
      }
      case u'u':
      case u'o':
      case u'x':
      case u'X': {
        const unsigned long long v = UnsignedArgument16(conv.length, args);
        EmitNumber16(sink, conv, NarrowSpec16(conv, true, "ll", static_cast<char>(type)), v, conv.precision < 0,
                     type == u'x' || type == u'X');
        break;
      }
      case u'f':
      case u'F':
      case u'e':
      case u'E':
      case u'g':
      case u'G':
      case u'a':
      case u'A': {
        const bool hex = type == u'a' || type == u'A';
        if (conv.length == LengthMod::kBigL) {
          const long double v = va_arg(args, long double);
          EmitNumber16(sink, conv, NarrowSpec16(conv, true, "L", static_cast<char>(type)), v, std::isfinite(v), hex);
        } else {
          const double v = va_arg(args, double);
          EmitNumber16(sink, conv, NarrowSpec16(conv, true, "", static_cast<char>(type)), v, std::isfinite(v), hex);
        }
        break;
      }
      case u'c': {
        const int v = va_arg(args, int);
        const char16_t unit = conv.length == LengthMod::kH ? static_cast<char16_t>(static_cast<unsigned char>(v))
                                                           : static_cast<char16_t>(v);
        EmitField16(sink, conv, 1, 0, false, [unit](long long) { return unit; });
        break;
      }
      case u's': {
        if (conv.length == LengthMod::kH) {
          const char* s = va_arg(args, const char*);
          if (s == nullptr) s = "(null)";
          long long n = 0;
          while (s[n] != 0 && (conv.precision < 0 || n < conv.precision)) ++n;
          EmitField16(sink, conv, n, 0, false,
                      [s](long long i) { return static_cast<char16_t>(static_cast<unsigned char>(s[i])); });
        } else {
          const char16_t* s = va_arg(args, const char16_t*);
          if (s == nullptr) s = u"(null)";
          long long n = 0;
          while (s[n] != 0 && (conv.precision < 0 || n < conv.precision)) ++n;
          EmitField16(sink, conv, n, 0, false, [s](long long i) { return s[i]; });
        }
        break;
      }
      case u'p': {
        const void* v = va_arg(args, const void*);
        // C leaves '+', space, '#' and a precision undefined for %p, so they are dropped. The
        // width and '-' still apply.
        Conversion16 plain = conv;
        plain.plus = plain.space = plain.alternate = false;
        plain.precision = -1;
        EmitNumber16(sink, plain, std::string("%p"), v, false, false);
        break;
      }
      case u'n':
        // Writing through an argument is not offered: the pointer is taken and left alone.
        (void)va_arg(args, void*);
        break;
      default:
        // Not a conversion: the text is kept as written and no argument is used.
        for (const char16_t* p = start; p < f; ++p) sink.Put(*p);
        break;
    }
  }
  return sink.Total();
}

}  // namespace format16_detail

int FormatV16(char16_t* out, int outSize, const char16_t* format, va_list args) {
  format16_detail::Sink16 sink(out, outSize);
  if (format == nullptr) format = u"";
  va_list work;
  // Run16 needs a va_list it can take by reference, and where va_list is an array type the
  // parameter is only a pointer. The copy also leaves the caller's args unread.
  va_copy(work, args);
  const long long total = format16_detail::Run16(sink, format, work);
  va_end(work);
  // Runs before the length check, so the buffer is terminated even when the answer is -1.
  sink.Finish();
  return total > INT_MAX ? -1 : static_cast<int>(total);
}

}  // namespace KIV
