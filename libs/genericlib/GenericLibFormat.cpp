/*
 * Formats UTF-16 text by cutting the format into segments and handling them from left to right.
 * ZL_vsnwprintf finds a segment's length, copies plain text straight to the output, and passes a
 * conversion to TranslateCommand, which rebuilds it as a small printf format and has
 * KIV::FormatV16 format one argument. The argument list is shared by successive conversions, so
 * each must take exactly its own arguments. With 50 and "x", "%d%% of %s" is cut into "%d%%", " of
 * " and "%s" and gives "50% of x".
 */
#include "genericlib/GenericLibFormat.h"

#include <climits>

#include "kiv/core/TString.h"

namespace GenericLibFormatDetail {

// Appends text[0, length) to out at *used, keeping room for the terminator.
void AppendBounded(char16_t* out, int outSize, int* used, const char16_t* text, int length) {
  int n = *used;
  // The last unit is kept for the terminator: with outSize 4 and 2 units used, one more is copied
  // and the 0 goes to index 3.
  for (int i = 0; i < length && n < outSize - 1; ++i) out[n++] = text[i];
  out[n] = 0;
  *used = n;
}

// Variadic so that one value can be handed to FormatV16 as a va_list. A negative result counts as
// no text and one of outSize or more as outSize - 1, so the return value can serve as a length
// within out.
int FormatOne(char16_t* out, int outSize, const char16_t* pfmt, ...) {
  va_list args;
  va_start(args, pfmt);
  int n = KIV::FormatV16(out, outSize, pfmt, args);
  va_end(args);
  if (n < 0) n = 0;
  return n < outSize ? n : outSize - 1;
}

int SegmentLength(const char16_t* f) {
  if (f == nullptr || f[0] == 0) return 0;
  int i = 0;
  if (f[0] == u'%') {
    i = (f[1] == u'%' && f[2] == u'%') ? 3 : 1;
    for (;;) {
      if (f[i] == 0 || f[i] == u'%' || f[i] == u' ') return i;
      // A "%%" is stepped over together with the unit before it, so it does not end the segment:
      // in "%d%% done" i goes from 1 to 4, where the space ends it.
      i += (f[i + 1] == u'%' && f[i + 2] == u'%') ? 3 : 1;
    }
  }
  while (f[i] != 0 && f[i] != u'%') ++i;
  return i;
}

bool IsFlag(char16_t c) { return c == u'-' || c == u'+' || c == u' ' || c == u'#' || c == u'0'; }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Appends the decimal digits of a non-negative value to pfmt at *n.
void AppendNumber(char16_t* pfmt, int pfmtSize, int* n, int value) {
  char16_t digits[12];
  int d = 0;
  do {
    digits[d++] = static_cast<char16_t>(u'0' + value % 10);
    value /= 10;
  } while (value > 0 && d < 12);
  while (d > 0 && *n < pfmtSize - 1) pfmt[(*n)++] = digits[--d];
}

// The type by which the value is read from the argument list; it also decides the length modifier
// given to the formatter.
enum class ArgKind { kNone, kInt, kInt64, kUInt, kUInt64, kDouble, kNarrowText, kWideText, kPointer, kCount };

}  // namespace GenericLibFormatDetail

int GenericLib::NextFormatSegment(char16_t* out, int outSize, const char16_t* format) {
  const int length = GenericLibFormatDetail::SegmentLength(format);
  if (out != nullptr && outSize > 0) {
    const int copied = length < outSize - 1 ? length : outSize - 1;
    for (int i = 0; i < copied; ++i) out[i] = format[i];
    out[copied] = 0;
  }
  // The full length is returned even when the copy was cut, so that the caller steps over the
  // whole segment.
  return length;
}

int GenericLib::TranslateCommand(char16_t* segment, int segmentSize, va_list& args) {
  using namespace GenericLibFormatDetail;
  if (segment == nullptr || segmentSize <= 0) return 0;
  // Forces a terminator, so that the length count and the parsing below stay inside the buffer.
  segment[segmentSize - 1] = 0;
  const int segmentLength = KIV::StrLen16(segment);
  char16_t rest[kFormatSegmentSize];

  // Only a bare "%s" is handled here; forms such as "%10s" or "%ls" go through the general path
  // below.
  if (segment[0] == u'%' && segment[1] == u's') {
    // The wide text, then the rest of the segment as it stands.
    int restLength = 0;
    // The trailing text is set aside first, because the argument's text is written over the
    // segment.
    AppendBounded(rest, kFormatSegmentSize, &restLength, segment + 2, segmentLength - 2);
    const char16_t* text = va_arg(args, const char16_t*);
    int used = 0;
    segment[0] = 0;
    AppendBounded(segment, segmentSize, &used, text, KIV::StrLen16(text));
    AppendBounded(segment, segmentSize, &used, rest, restLength);
    return used;
  }

  // Parse one printf conversion: flags, width, precision, length, type.
  char16_t pfmt[48];
  // The rebuilt conversion fits in 48 units: at most 20 for '%' and flags, 5 for '-' and width, 5
  // for '.' and precision, 2 for the length, then the type and the terminator.
  int n = 0;
  pfmt[n++] = u'%';
  const char16_t* p = segment + 1;
  bool leftFlag = false;
  for (; IsFlag(*p); ++p) {
    if (*p == u'-') leftFlag = true;
    if (n < 20) pfmt[n++] = *p;
  }
  if (*p == u'*') {
    ++p;
    int width = va_arg(args, int);
    // As in printf, a negative '*' width means left alignment: -8 becomes '-' and 8. INT_MIN has
    // no positive counterpart, so it becomes INT_MAX and is then cut to 1024.
    if (width < 0) {
      if (!leftFlag) pfmt[n++] = u'-';
      width = width == INT_MIN ? INT_MAX : -width;
    }
    AppendNumber(pfmt, 32, &n, width > kFormatSegmentSize ? kFormatSegmentSize : width);
  } else {
    int width = 0;
    // Digits stop counting once the value reaches 1024, so it cannot overflow: "99999" stops at
    // 9999 and is then cut to 1024.
    for (; IsDigit(*p); ++p) width = width < kFormatSegmentSize ? width * 10 + (*p - u'0') : width;
    if (width > 0) AppendNumber(pfmt, 32, &n, width > kFormatSegmentSize ? kFormatSegmentSize : width);
  }
  if (*p == u'.') {
    ++p;
    int precision = 0;
    if (*p == u'*') {
      ++p;
      precision = va_arg(args, int);
    } else {
      for (; IsDigit(*p); ++p) precision = precision < kFormatSegmentSize ? precision * 10 + (*p - u'0') : precision;
    }
    // A negative '*' precision is dropped as if none were given, while a '.' without digits gives
    // precision 0.
    if (precision >= 0) {
      pfmt[n++] = u'.';
      AppendNumber(pfmt, 40, &n, precision > kFormatSegmentSize ? kFormatSegmentSize : precision);
    }
  }
  bool narrow = false;  // 'h'
  bool wide64 = false;  // ll, I64, j, z, t
  bool shortInt = false;
  bool charInt = false;
  bool longMod = false;  // 'l' (also 'w')
  // A doubled modifier is recognised by its flag being set already: the second 'l' of "%lld" sets
  // wide64, the second 'h' of "%hhd" sets charInt.
  for (;; ++p) {
    if (*p == u'h') {
      if (narrow) charInt = true;
      narrow = shortInt = true;
    } else if (*p == u'l' || *p == u'w') {
      if (longMod) wide64 = true;
      longMod = true;
    } else if (*p == u'L' || *p == u'q') {
      // long double is not passed here: treat as the plain size
    } else if (*p == u'j' || *p == u'z' || *p == u't') {
      wide64 = true;
    } else if (*p == u'I') {
      if (p[1] == u'6' && p[2] == u'4') {
        wide64 = true;
        // Skips two units; the loop's own ++p skips the third.
        p += 2;
      } else if (p[1] == u'3' && p[2] == u'2') {
        p += 2;
      } else {
        wide64 = true;  // pointer-sized
      }
    } else {
      break;
    }
  }
  const char16_t type = *p;
  ArgKind kind = ArgKind::kNone;
  switch (type) {
    case u'd':
    case u'i':
      kind = wide64 ? ArgKind::kInt64 : ArgKind::kInt;
      break;
    case u'u':
    case u'o':
    case u'x':
    case u'X':
      kind = wide64 ? ArgKind::kUInt64 : ArgKind::kUInt;
      break;
    case u'c':
    case u'C':
      kind = ArgKind::kInt;
      // The capital forms 'C' and 'S' are 8-bit unless 'l' or 'w' precedes them.
      narrow = narrow || (type == u'C' && !longMod);
      break;
    case u's':
    case u'S':
      narrow = narrow || (type == u'S' && !longMod);
      kind = narrow ? ArgKind::kNarrowText : ArgKind::kWideText;
      break;
    case u'e':
    case u'E':
    case u'f':
    case u'F':
    case u'g':
    case u'G':
    case u'a':
    case u'A':
      kind = ArgKind::kDouble;
      break;
    case u'p':
      kind = ArgKind::kPointer;
      break;
    case u'n':
      kind = ArgKind::kCount;
      break;
    default:
      break;
  }
  // No value is taken for it, though a '*' has already taken its int.
  if (kind == ArgKind::kNone) return segmentLength;  // not a conversion: the segment stays as it is

  // The trailing text of the segment, "%%" giving '%'.
  int restLength = 0;
  for (const char16_t* q = p + 1; *q != 0 && restLength < kFormatSegmentSize - 1; ++q) {
    rest[restLength++] = *q;
    // Skips the second '%' of a pair, so "%d%%" with 50 ends as "50%".
    if (q[0] == u'%' && q[1] == u'%') ++q;
  }

  // Length modifiers the formatter needs for the value as it is passed here.
  if (kind == ArgKind::kInt || kind == ArgKind::kUInt) {
    if (type == u'c' || type == u'C') {
      if (narrow) pfmt[n++] = u'h';
    } else if (charInt) {
      pfmt[n++] = u'h';
      pfmt[n++] = u'h';
    } else if (shortInt) {
      pfmt[n++] = u'h';
    }
  } else if (kind == ArgKind::kInt64 || kind == ArgKind::kUInt64) {
    // The 64-bit spellings are all passed on as "ll": "%I64d" becomes "%lld".
    pfmt[n++] = u'l';
    pfmt[n++] = u'l';
  } else if (kind == ArgKind::kNarrowText) {
    pfmt[n++] = u'h';
  }
  pfmt[n++] = (type == u'C') ? u'c' : (type == u'S') ? u's' : type;
  pfmt[n] = 0;

  char16_t value[kFormatSegmentSize];
  int used = 0;
  // Any '*' width and precision were taken above, so the value is the next argument. Each case
  // must read the type the caller passed, or the later conversions would read wrong arguments.
  switch (kind) {
    case ArgKind::kInt:
      used = FormatOne(value, kFormatSegmentSize, pfmt, va_arg(args, int));
      break;
    case ArgKind::kUInt:
      used = FormatOne(value, kFormatSegmentSize, pfmt, va_arg(args, unsigned int));
      break;
    case ArgKind::kInt64:
      used = FormatOne(value, kFormatSegmentSize, pfmt, va_arg(args, long long));
      break;
    case ArgKind::kUInt64:
      used = FormatOne(value, kFormatSegmentSize, pfmt, va_arg(args, unsigned long long));
      break;
    case ArgKind::kDouble:
      used = FormatOne(value, kFormatSegmentSize, pfmt, va_arg(args, double));
      break;
    case ArgKind::kNarrowText: {
      const char* text = va_arg(args, const char*);
      used = FormatOne(value, kFormatSegmentSize, pfmt, text != nullptr ? text : "");
      break;
    }
    case ArgKind::kWideText: {
      const char16_t* text = va_arg(args, const char16_t*);
      used = FormatOne(value, kFormatSegmentSize, pfmt, text != nullptr ? text : u"");
      break;
    }
    case ArgKind::kPointer:
      used = FormatOne(value, kFormatSegmentSize, pfmt, va_arg(args, void*));
      break;
    // The pointer is still taken, so that the next conversion finds its own argument.
    case ArgKind::kCount:
      (void)va_arg(args, void*);  // never written through
      value[0] = 0;
      break;
    case ArgKind::kNone:
      break;
  }
  int length = 0;
  // The segment is overwritten only now; value and trailing text together are cut to segmentSize -
  // 1 units.
  segment[0] = 0;
  AppendBounded(segment, segmentSize, &length, value, used);
  AppendBounded(segment, segmentSize, &length, rest, restLength);
  return length;
}

int GenericLib::ZL_vsnwprintf(char16_t* out, int outSize, const char16_t* format, va_list args) {
  using namespace GenericLibFormatDetail;
  if (out == nullptr || outSize <= 0) return 0;
  out[0] = 0;
  if (format == nullptr) return 0;
  va_list local;
  // On some platforms a va_list parameter is really a pointer and would not bind to
  // TranslateCommand's va_list&; the copy is a true va_list variable.
  va_copy(local, args);
  int used = 0;
  char16_t segment[kFormatSegmentSize];
  // Stops as soon as out is full; conversions after that point are not evaluated.
  for (const char16_t* position = format; used < outSize - 1;) {
    const int length = SegmentLength(position);
    if (length == 0) break;
    if (position[0] == u'%' && position[1] != u'%') {
      NextFormatSegment(segment, kFormatSegmentSize, position);
      const int produced = TranslateCommand(segment, kFormatSegmentSize, local);
      AppendBounded(out, outSize, &used, segment, produced);
    } else {
      AppendBounded(out, outSize, &used, position, length);
    }
    // Advances by the length in the format, not by the number of units produced.
    position += length;
  }
  va_end(local);
  return used;
}

int GenericLib::ZL_snwprintf(char16_t* out, int outSize, const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = ZL_vsnwprintf(out, outSize, format, args);
  va_end(args);
  return n;
}
