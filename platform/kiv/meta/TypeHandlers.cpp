/*
 * Converts single values between memory and text and compares them, switching on a BasicKind tag.
 * Handler objects carry only that tag on top of their base, so their virtual calls all end in the
 * three BasicCodec functions, which reach the value through Load, Store or a string object and
 * leave number syntax to TextCodec. Parsing goes through local variables first, so the target is
 * written once the text has proved readable. The property argument matters for texts, where it
 * selects pointer or fixed array, and for enumerations, where it supplies the item names. The
 * handler objects themselves are defined at the end, together with the allocation pair for pointer
 * texts.
 */
#include "kiv/meta/TypeHandlers.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "kiv/core/Allocator.h"
#include "kiv/core/Hash.h"
#include "kiv/meta/Enum.h"
#include "kiv/meta/Property.h"
#include "kiv/meta/TextCodec.h"

namespace KIV {
namespace Metadata {

// Internal linkage: the library is position independent, so only file-local helpers are inlined.
namespace {
namespace handler_detail {

// Layout facts of the types reflection handles without their definitions.
constexpr uint32 kObjectIdSize = 8;  // two 32-bit words, low word first
constexpr uint32 kColorSize = 4;     // red, green, blue, alpha bytes
constexpr double kPi = 3.14159265358979323846;
// Text is memory times this factor: 10 m/s prints as 36, and "36" reads back as 10.
constexpr double kKmhPerMetrePerSecond = 3.6;

// Number of floats in a kind's text and memory. It must stay at 16 or below, because the callers
// collect the floats in a local array of 16.
int FloatCount(BasicKind kind) {
  switch (kind) {
    case BasicKind::kVector2: return 2;
    case BasicKind::kVector3: return 3;
    case BasicKind::kVector4:
    case BasicKind::kQuaternion: return 4;
    case BasicKind::kMatrix: return 16;
    default: return 0;
  }
}

// Copies the bytes instead of dereferencing a cast pointer, so the address needs no particular
// alignment and no object of type V has to live there. V must be trivially copyable.
template <class V>
V Load(const void* p) {
  V v{};
  std::memcpy(&v, p, sizeof(V));
  return v;
}

// The counterpart of Load. It returns target because that is what FromString answers on success,
// which lets callers end with a single return. The number of bytes written is sizeof(V), so V has
// to match the element exactly.
template <class V>
void* Store(void* target, V v) {
  std::memcpy(target, &v, sizeof(V));
  return target;
}

// Maps a comparison to the CompareResult codes, where less is 2 and not a negative number. Callers
// therefore can't test the result by its sign.
template <class V>
int Order(V x, V y) {
  if (x == y) return kCompareEqual;
  return x > y ? kCompareGreater : kCompareLess;
}

// A fixed text array (count characters) when the property says so; otherwise a text pointer.
bool IsFixedText(const Property* property) { return property != nullptr && !property->IsIndirect(); }

// A negative count becomes 0, since the callers convert the result to size_t, where a negative
// number would turn into a huge length.
int FixedCapacity(const Property* property) { return property->GetCount() > 0 ? property->GetCount() : 0; }

// The characters of a narrow text value: a text (fixed array or pointer) or a GString.
const char* NarrowTextOf(BasicKind kind, const void* value, const Property* property, int* length) {
  if (kind == BasicKind::kString) {
    const GString* s = static_cast<const GString*>(value);
    *length = s->Length();
    return s->c_str();
  }
  // The element is the character array itself here, so value is already the text. The length stops
  // at the capacity, so an array filled to its last character without a terminator is still read
  // within bounds.
  if (IsFixedText(property)) {
    const char* text = static_cast<const char*>(value);
    *length = static_cast<int>(strnlen(text, static_cast<size_t>(FixedCapacity(property))));
    return text;
  }
  // The element is a pointer here, so value is the address of that pointer and one more load is
  // needed to reach the characters.
  const char* text = Load<const char*>(value);
  if (text == nullptr) text = "";
  *length = static_cast<int>(std::strlen(text));
  return text;
}

// The characters of a wide text value: a text (fixed array or pointer) or a GWString.
const char16_t* WideTextOf(BasicKind kind, const void* value, const Property* property, int* length) {
  if (kind == BasicKind::kWideString) {
    const GWString* s = static_cast<const GWString*>(value);
    *length = s->Length();
    return s->c_str();
  }
  const char16_t* text;
  // A text held by pointer has no known capacity, so the scan ends at its terminator; a fixed
  // array replaces this limit with its element count.
  int limit = INT_MAX;
  if (IsFixedText(property)) {
    text = static_cast<const char16_t*>(value);
    limit = FixedCapacity(property);
  } else {
    text = Load<const char16_t*>(value);
    if (text == nullptr) text = u"";
  }
  int n = 0;
  while (n < limit && text[n] != 0) ++n;
  *length = n;
  return text;
}

// Takes an explicit length because the text may be a fixed array with no terminator, which
// CopyText could not measure. With length 5 and outSize 4 it copies 3 characters, terminates and
// returns false.
bool CopyBounded(const char* text, int length, char* out, int outSize) {
  if (out == nullptr || outSize <= 0) return false;
  const int n = length < outSize - 1 ? length : outSize - 1;
  std::memcpy(out, text, static_cast<size_t>(n));
  out[n] = '\0';
  return n == length;
}

// UTF-16 to Latin-1: code points above 0xFF (a surrogate pair counts as one) become '?'.
bool NarrowInto(const char16_t* text, int length, char* out, int outSize) {
  if (out == nullptr || outSize <= 0) return false;
  int used = 0;
  for (int i = 0; i < length; ++i) {
    // Keeps one place for the terminator. With outSize 3 two characters fit, and a third one ends
    // the copy with false.
    if (used + 1 >= outSize) {
      out[used] = '\0';
      return false;
    }
    const char16_t unit = text[i];
    // Steps over the low half of a surrogate pair, so the pair yields a single '?'. The bound i +
    // 1 < length is tested before the next unit is read. A lone surrogate is above 0xFF and
    // becomes '?' as well.
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) ++i;
    out[used++] = unit <= 0xFF ? static_cast<char>(unit) : '?';
  }
  out[used] = '\0';
  return true;
}

// Compares bytes as unsigned values, so characters from 0x80 up sort after ASCII. When the common
// part is equal the shorter text is smaller: "ab" against "abc" compares 2 bytes as equal, then
// Order(2, 3) gives less.
int CompareNarrow(const char* a, int na, const char* b, int nb) {
  const int n = na < nb ? na : nb;
  // The lengths may be 0, in which case memcmp is skipped and the lengths alone decide.
  const int c = n > 0 ? std::memcmp(a, b, static_cast<size_t>(n)) : 0;
  if (c != 0) return c > 0 ? kCompareGreater : kCompareLess;
  return Order(na, nb);
}

// Orders by UTF-16 code unit, not by code point, so a surrogate pair sorts below a unit such as
// 0xFF01 although its code point is higher.
int CompareWide(const char16_t* a, int na, const char16_t* b, int nb) {
  const int n = na < nb ? na : nb;
  for (int i = 0; i < n; ++i) {
    if (a[i] != b[i]) return Order(a[i], b[i]);
  }
  return Order(na, nb);
}

// The buffer has to hold the longest number printed here: 20 characters for the smallest 64-bit
// integer, 18 for "0x" and 16 digits. Formatting there first lets CopyText do the cutting and
// report it.
template <class V>
bool PrintNumber(char* out, int outSize, const char* format, V value) {
  char buffer[32];
  std::snprintf(buffer, sizeof(buffer), format, value);
  return CopyText(buffer, out, outSize);
}

// The parameter type widens 32-bit arguments to unsigned long long, which the "ll" formats of the
// callers require.
bool PrintFormatted(char* out, int outSize, const char* format, unsigned long long value) {
  return PrintNumber(out, outSize, format, value);
}

// Smaller integers are sign- or zero-extended by the conversion to long long, so an int8 of -1
// prints "-1" and a uint8 of 255 prints "255".
bool PrintSigned(char* out, int outSize, long long value) { return PrintNumber(out, outSize, "%lld", value); }

// An object identifier: two 32-bit words, low word first.
uint64 LoadObjectId(const void* p) {
  // The words 0x55667788 and 0x11223344, in memory order, give 0x1122334455667788.
  return static_cast<uint64>(Load<uint32>(p)) | (static_cast<uint64>(Load<uint32>(static_cast<const char*>(p) + 4)) << 32);
}

// The first n bytes of a Latin-1 text as units of C (the same byte, or the code point of its value),
// terminated.
template <class C>
void CopyLatin1(const char* text, size_t n, C* out) {
  // The step through unsigned char prevents sign extension: byte 0xE9 becomes unit 0x00E9, not
  // 0xFFE9, where char is signed. The output needs room for n + 1 units.
  for (size_t i = 0; i < n; ++i) out[i] = static_cast<C>(static_cast<unsigned char>(text[i]));
  out[n] = 0;
}

// The caller owns the copy and gives it back through FreeText, which names the same raw allocation
// kind. A null text yields an allocated empty text, so a null result means that the allocation
// failed.
template <class C>
C* AllocateLatin1Copy(const char* text) {
  if (text == nullptr) text = "";
  const size_t length = std::strlen(text);
  C* copy = static_cast<C*>(IAllocator::Instance()->Allocate((length + 1) * sizeof(C), "", 0, "", kAllocRaw));
  if (copy != nullptr) CopyLatin1(text, length, copy);
  return copy;
}

// Range checking is left to ParseInteger; the casts only choose how many bytes to store. Unsigned
// bytes share the int8 case, because the bit pattern is the same: 200 is stored as 0xC8 and loads
// as uint8 200 again.
void* ParseSigned(void* target, const char* text, int64 minimum, int64 maximum, int bits, int bytes) {
  int64 value = 0;
  if (!TextCodec::ParseInteger(text, minimum, maximum, bits, &value)) return nullptr;
  switch (bytes) {
    case 1: return Store(target, static_cast<int8>(value));
    case 2: return Store(target, static_cast<int16>(value));
    default: return Store(target, static_cast<int32>(value));
  }
}

// Tries the words first, then falls back to an integer. The output is set only on success.
bool ParseBool(const char* text, bool* out) {
  using TextCodec::EqualsNoCase;
  const char* b = text;
  while (*b == ' ' || *b == '\t' || *b == '\r' || *b == '\n') ++b;
  char word[8];
  size_t n = 0;
  // Collects at most seven characters, leaving one for the terminator. A longer word is cut, but
  // its remainder then shows up in rest, so "falsehood" can't pass for "false".
  while (b[n] != '\0' && b[n] != ' ' && b[n] != '\t' && b[n] != '\r' && b[n] != '\n' && n + 1 < sizeof(word)) {
    word[n] = b[n];
    ++n;
  }
  word[n] = '\0';
  const char* rest = b + n;
  while (*rest == ' ' || *rest == '\t' || *rest == '\r' || *rest == '\n') ++rest;
  // Only blanks may follow the word. For "yes 1" the words are skipped, and the integer parser
  // gets to judge the whole text.
  if (*rest == '\0') {
    if (EqualsNoCase(word, "true") || EqualsNoCase(word, "yes")) {
      *out = true;
      return true;
    }
    if (EqualsNoCase(word, "false") || EqualsNoCase(word, "no")) {
      *out = false;
      return true;
    }
  }
  int64 number = 0;
  // Parses the full text, not word, since a number may be longer than seven characters.
  if (!TextCodec::ParseInteger(text, INT64_MIN, INT64_MAX, 64, &number)) return false;
  *out = number != 0;
  return true;
}

// Scales in double and narrows once at the end, so the factor itself isn't rounded to float first.
// For an angle, "180" times pi / 180 is stored as the float nearest to pi.
void* ParseUnitFloat(void* target, const char* text, double toMemory) {
  float value = 0.0f;
  if (!TextCodec::ParseFloat(text, &value)) return nullptr;
  return Store(target, static_cast<float>(static_cast<double>(value) * toMemory));
}

// The shortest text is found for the scaled float, not for the one in memory, so a unit value may
// differ in its last bits after a round trip through text.
bool PrintUnitFloat(const void* value, double toText, char* out, int outSize) {
  const float v = Load<float>(value);
  return TextCodec::PrintFloat(static_cast<float>(static_cast<double>(v) * toText), out, outSize);
}

const Enum* EnumOf(const Property* property) { return property != nullptr ? property->GetEnum() : nullptr; }

// The static belongs to each T, so every basic type gets one object with its own address. The
// arguments count only in the call that constructs it; later calls return the same object.
template <class T>
MetadataTypeHandler<T>* MakeHandler(BasicKind kind, const char* name, uint32 size) {
  static MetadataTypeHandler<T> s_handler(kind, name, size);
  return &s_handler;
}

}  // namespace handler_detail
}  // namespace

namespace BasicCodec {

void* FromString(BasicKind kind, void* target, const char* text, const Property* property) {
  using namespace handler_detail;
  if (text == nullptr) text = "";
  // Text pointers are the one kind that makes a new value instead of filling a target.
  if (kind == BasicKind::kText && !IsFixedText(property)) return AllocateText(text);
  if (kind == BasicKind::kWideText && !IsFixedText(property)) return AllocateWideText(text);
  // Has to come after the pointer texts, which are made without a target. All kinds below write
  // into existing memory.
  if (target == nullptr) return nullptr;

  switch (kind) {
    case BasicKind::kInt: return ParseSigned(target, text, INT32_MIN, INT32_MAX, 32, 4);
    case BasicKind::kInt16: return ParseSigned(target, text, INT16_MIN, INT16_MAX, 16, 2);
    case BasicKind::kInt8: return ParseSigned(target, text, INT8_MIN, INT8_MAX, 8, 1);
    case BasicKind::kUInt8: return ParseSigned(target, text, 0, UINT8_MAX, 8, 1);
    case BasicKind::kReal:
    case BasicKind::kTime:
    case BasicKind::kDate: return ParseUnitFloat(target, text, 1.0);
    case BasicKind::kSpeed: return ParseUnitFloat(target, text, 1.0 / kKmhPerMetrePerSecond);
    case BasicKind::kAngle: return ParseUnitFloat(target, text, kPi / 180.0);
    // Stored as one byte holding 0 or 1.
    case BasicKind::kBool: {
      bool value = false;
      if (!ParseBool(text, &value)) return nullptr;
      return Store<uint8>(target, value ? 1 : 0);
    }
    case BasicKind::kUInt64: {
      uint64 value = 0;
      // A failed parse is no error here, so this kind accepts every text. A name that happens to
      // be a valid number, such as "12", reads as 12 and not as its hash.
      if (!TextCodec::ParseUInt64(text, &value)) value = Hash64(text);
      return Store(target, value);
    }
    case BasicKind::kObjectId: {
      uint64 value = 0;
      // The digit count separates values from names: "0x" with fewer or more than 16 digits is
      // hashed like any other name. Empty text takes the dedicated constant instead of going
      // through Hash64.
      if (!TextCodec::ParseHexExactly(text, 16, &value)) value = text[0] == '\0' ? kEmptyNameHash64 : Hash64(text);
      const uint32 words[2] = {static_cast<uint32>(value), static_cast<uint32>(value >> 32)};
      std::memcpy(target, words, sizeof(words));
      return target;
    }
    case BasicKind::kHash: {
      uint64 value = 0;
      // "0x1234" has too few digits, so it is hashed as a name.
      if (!TextCodec::ParseHexExactly(text, 8, &value)) value = Hash32(text);
      return Store(target, static_cast<uint32>(value));
    }
    case BasicKind::kColor: {
      // A 64-bit variable is needed because a color such as 0xFF00FF00 exceeds the int32 range.
      // Its bytes are stored as 0x00, 0xFF, 0x00, 0xFF: red 0, green 255, blue 0, alpha 255.
      int64 value = 0;
      if (!TextCodec::ParseInteger(text, 0, UINT32_MAX, 32, &value)) return nullptr;
      const uint8 bytes[4] = {static_cast<uint8>(value), static_cast<uint8>(value >> 8), static_cast<uint8>(value >> 16),
                              static_cast<uint8>(value >> 24)};
      std::memcpy(target, bytes, sizeof(bytes));
      return target;
    }
    case BasicKind::kText:
    case BasicKind::kWideText: {
      // The property can't be null here, since pointer texts and calls without a property have
      // returned above.
      const int capacity = FixedCapacity(property);
      // Without this test capacity - 1 would be -1 and become a huge size_t. An array of no
      // elements has no room even for the terminator.
      if (capacity == 0) return nullptr;
      // An array of 8 takes at most 7 characters plus the terminator. Elements behind the
      // terminator keep their old contents.
      const size_t n = strnlen(text, static_cast<size_t>(capacity - 1));
      if (kind == BasicKind::kText) {
        CopyLatin1(text, n, static_cast<char*>(target));
      } else {
        CopyLatin1(text, n, static_cast<char16_t*>(target));
      }
      return target;
    }
    case BasicKind::kString:
      // The target must be a constructed string object, as its own Assign replaces the contents;
      // raw memory won't do.
      static_cast<GString*>(target)->Assign(text);
      return target;
    case BasicKind::kWideString:
      static_cast<GWString*>(target)->AssignNarrow(text);
      return target;
    case BasicKind::kVector2:
    case BasicKind::kVector3:
    case BasicKind::kVector4:
    case BasicKind::kQuaternion:
    case BasicKind::kMatrix: {
      // Filled before the target is touched, so a list that breaks off halfway doesn't leave a
      // half-written vector.
      float values[16];
      const int count = FloatCount(kind);
      if (!TextCodec::ParseFloatList(text, values, count)) return nullptr;
      std::memcpy(target, values, sizeof(float) * static_cast<size_t>(count));
      return target;
    }
    case BasicKind::kEnum: {
      // The attached enumeration does the whole conversion, including the write to target. Without
      // one the value is treated as a plain 32-bit integer.
      if (const Enum* e = EnumOf(property)) return e->FromString(target, text, property);
      return ParseSigned(target, text, INT32_MIN, INT32_MAX, 32, 4);
    }
  }
  return nullptr;
}

bool ToString(BasicKind kind, const void* value, char* out, int outSize, const Property* property) {
  using namespace handler_detail;
  if (value == nullptr) return NoText(out, outSize);
  switch (kind) {
    case BasicKind::kInt: return PrintSigned(out, outSize, Load<int32>(value));
    case BasicKind::kInt16: return PrintSigned(out, outSize, Load<int16>(value));
    case BasicKind::kInt8: return PrintSigned(out, outSize, Load<int8>(value));
    case BasicKind::kUInt8: return PrintSigned(out, outSize, Load<uint8>(value));
    case BasicKind::kReal:
    case BasicKind::kTime:
    case BasicKind::kDate: return PrintUnitFloat(value, 1.0, out, outSize);
    case BasicKind::kSpeed: return PrintUnitFloat(value, kKmhPerMetrePerSecond, out, outSize);
    case BasicKind::kAngle: return PrintUnitFloat(value, 180.0 / kPi, out, outSize);
    // Any non-zero byte counts as true, so a stored 2 prints "true" and reads back as 1.
    case BasicKind::kBool: return CopyText(Load<uint8>(value) != 0 ? "true" : "false", out, outSize);
    case BasicKind::kUInt64: return PrintFormatted(out, outSize, "%llu", Load<uint64>(value));
    case BasicKind::kObjectId: return PrintFormatted(out, outSize, "0x%016llX", LoadObjectId(value));
    case BasicKind::kHash: return PrintFormatted(out, outSize, "0x%08llX", Load<uint32>(value));
    case BasicKind::kColor: {
      const uint8* b = static_cast<const uint8*>(value);
      // Assembles the number from single bytes, mirroring the order in which FromString stores
      // them, so the result doesn't depend on the machine's byte order.
      const uint32 packed = static_cast<uint32>(b[0]) | (static_cast<uint32>(b[1]) << 8) |
                            (static_cast<uint32>(b[2]) << 16) | (static_cast<uint32>(b[3]) << 24);
      return PrintFormatted(out, outSize, "0x%08llX", packed);
    }
    case BasicKind::kText:
    case BasicKind::kString: {
      int length = 0;
      const char* text = NarrowTextOf(kind, value, property, &length);
      return CopyBounded(text, length, out, outSize);
    }
    case BasicKind::kWideText:
    case BasicKind::kWideString: {
      int length = 0;
      const char16_t* text = WideTextOf(kind, value, property, &length);
      return NarrowInto(text, length, out, outSize);
    }
    case BasicKind::kVector2:
    case BasicKind::kVector3:
    case BasicKind::kVector4:
    case BasicKind::kQuaternion:
    case BasicKind::kMatrix: {
      float values[16];
      const int count = FloatCount(kind);
      std::memcpy(values, value, sizeof(float) * static_cast<size_t>(count));
      return TextCodec::PrintFloatList(values, count, out, outSize);
    }
    case BasicKind::kEnum: {
      if (const Enum* e = EnumOf(property)) return e->ToString(value, out, outSize, property);
      return PrintSigned(out, outSize, Load<int32>(value));
    }
  }
  // Reached only for a kind value outside the enumeration, as each listed kind returns from the
  // switch.
  return NoText(out, outSize);
}

// Both values are read with the same kind and property, so two texts must be held the same way,
// both by pointer or both as arrays of the same capacity.
int Compare(BasicKind kind, const void* a, const void* b, const Property* property) {
  using namespace handler_detail;
  // A missing value has no order, so equal doesn't prove that both values exist.
  if (a == nullptr || b == nullptr) return kCompareEqual;
  switch (kind) {
    case BasicKind::kInt:
    // Enumerations compare by their stored number; neither the item names nor the property play a
    // part.
    case BasicKind::kEnum: return Order(Load<int32>(a), Load<int32>(b));
    case BasicKind::kInt16: return Order(Load<int16>(a), Load<int16>(b));
    case BasicKind::kInt8: return Order(Load<int8>(a), Load<int8>(b));
    case BasicKind::kUInt8: return Order(Load<uint8>(a), Load<uint8>(b));
    // Reduces both bytes to true or false first, so 1 and 2 are equal, and false sorts before
    // true.
    case BasicKind::kBool: return Order(Load<uint8>(a) != 0, Load<uint8>(b) != 0);
    case BasicKind::kReal:
    case BasicKind::kTime:
    case BasicKind::kDate:
    case BasicKind::kSpeed:
    // Compares the memory units directly. The text factors are positive, so the order is the same
    // as in km/h or degrees.
    case BasicKind::kAngle: return Order(Load<float>(a), Load<float>(b));
    case BasicKind::kUInt64: return Order(Load<uint64>(a), Load<uint64>(b));
    case BasicKind::kHash: return Order(Load<uint32>(a), Load<uint32>(b));
    // The combined number puts the second word in the high half, so that word decides first and
    // the first word only breaks ties.
    case BasicKind::kObjectId: return Order(LoadObjectId(a), LoadObjectId(b));
    case BasicKind::kColor: return Order(Load<uint32>(a), Load<uint32>(b));
    case BasicKind::kText:
    case BasicKind::kString: {
      int na = 0;
      int nb = 0;
      const char* ta = NarrowTextOf(kind, a, property, &na);
      const char* tb = NarrowTextOf(kind, b, property, &nb);
      return CompareNarrow(ta, na, tb, nb);
    }
    case BasicKind::kWideText:
    case BasicKind::kWideString: {
      int na = 0;
      int nb = 0;
      const char16_t* ta = WideTextOf(kind, a, property, &na);
      const char16_t* tb = WideTextOf(kind, b, property, &nb);
      return CompareWide(ta, na, tb, nb);
    }
    case BasicKind::kVector2:
    case BasicKind::kVector3:
    case BasicKind::kVector4:
    case BasicKind::kQuaternion:
    case BasicKind::kMatrix: {
      const int count = FloatCount(kind);
      for (int i = 0; i < count; ++i) {
        // The first differing float decides, so (1, 5) is less than (2, 0) whatever follows.
        const int c = Order(Load<float>(static_cast<const float*>(a) + i), Load<float>(static_cast<const float*>(b) + i));
        if (c != kCompareEqual) return c;
      }
      return kCompareEqual;
    }
  }
  return kCompareEqual;
}

}  // namespace BasicCodec

// The values travel through a parameter pack that deduces each type. That is why the pointers are
// written as nullptr, since a deduced int 0 would not convert to a pointer, and why the last
// number is spelled as a uint64.
BasicTypeHandler::BasicTypeHandler(BasicKind kind, const char* name, uint32 size)
    : KindTypeHandler(kind, size, nullptr, 0, name, nullptr, uint64{0}, nullptr, nullptr, nullptr) {}

// With constinit these objects are initialised at compile time, so code that runs during static
// initialisation can already use them, unlike the basic handlers, which are built on first call.
constinit const UnitTypeHandler s_HashMetadataTypeHandler(BasicKind::kHash, "KIV::GHash", sizeof(uint32));
constinit const UnitTypeHandler s_TimeMetadataTypeHandler(BasicKind::kTime, "KIV::GTime", sizeof(float));
constinit const UnitTypeHandler s_DateMetadataTypeHandler(BasicKind::kDate, "KIV::GDate", sizeof(float));
constinit const UnitTypeHandler s_SpeedMetadataTypeHandler(BasicKind::kSpeed, "KIV::GSpeed", sizeof(float));
constinit const UnitTypeHandler s_AngleMetadataTypeHandler(BasicKind::kAngle, "KIV::GAngle", sizeof(float));
constinit const UnitTypeHandler s_EnumMetadataTypeHandler(BasicKind::kEnum, "KIV::GEnum", sizeof(int32));

// The text pointer handlers take the size of a pointer; the others the size of their value on this
// build (the math records are plain floats).
#define KIV_BASIC_TYPE_HANDLER(T, kind, name, size)                       \
  template <>                                                             \
  MetadataTypeHandler<T>* MetadataTypeHandler<T>::Instance() {            \
    return handler_detail::MakeHandler<T>(BasicKind::kind, name, size);   \
  }
// Each line defines Instance() for one type. The template has no general definition, so asking for
// the handler of an unlisted type fails at link time.
KIV_BASIC_TYPE_HANDLER(GInt, kInt, "KIV::GInt", sizeof(GInt))
KIV_BASIC_TYPE_HANDLER(GReal, kReal, "KIV::GReal", sizeof(GReal))
KIV_BASIC_TYPE_HANDLER(GBool, kBool, "KIV::GBool", sizeof(GBool))
KIV_BASIC_TYPE_HANDLER(GInt16, kInt16, "KIV::GInt16", sizeof(GInt16))
KIV_BASIC_TYPE_HANDLER(GUInt8, kUInt8, "KIV::GUInt8", sizeof(GUInt8))
KIV_BASIC_TYPE_HANDLER(GInt8, kInt8, "KIV::GInt8", sizeof(GInt8))
KIV_BASIC_TYPE_HANDLER(GUInt64, kUInt64, "KIV::GUInt64", sizeof(GUInt64))
KIV_BASIC_TYPE_HANDLER(GChar*, kText, "KIV::GChar*", sizeof(GChar*))
KIV_BASIC_TYPE_HANDLER(GWChar*, kWideText, "KIV::GWChar*", sizeof(GWChar*))
KIV_BASIC_TYPE_HANDLER(CObjectId, kObjectId, "CObjectId", handler_detail::kObjectIdSize)
KIV_BASIC_TYPE_HANDLER(GString, kString, "GString", sizeof(GString))
KIV_BASIC_TYPE_HANDLER(GWString, kWideString, "GWString", sizeof(GWString))
KIV_BASIC_TYPE_HANDLER(GVector2, kVector2, "KIV::GVector2", 2 * sizeof(float))
KIV_BASIC_TYPE_HANDLER(GVector3, kVector3, "KIV::GVector3", 3 * sizeof(float))
KIV_BASIC_TYPE_HANDLER(GVector4, kVector4, "KIV::GVector4", 4 * sizeof(float))
KIV_BASIC_TYPE_HANDLER(GQuaternion, kQuaternion, "KIV::GQuaternion", 4 * sizeof(float))
KIV_BASIC_TYPE_HANDLER(GMatrix, kMatrix, "KIV::GMatrix", 16 * sizeof(float))
KIV_BASIC_TYPE_HANDLER(GColor, kColor, "KIV::GColor", handler_detail::kColorSize)
#undef KIV_BASIC_TYPE_HANDLER

char* AllocateText(const char* text) { return handler_detail::AllocateLatin1Copy<char>(text); }

// Each Latin-1 byte becomes one 16-bit unit, so a text of 3 characters allocates 4 units, or 8
// bytes.
char16_t* AllocateWideText(const char* latin1Text) { return handler_detail::AllocateLatin1Copy<char16_t>(latin1Text); }

// Serves narrow and wide copies alike, because only the address is passed on. Texts that came from
// another allocator or another allocation kind must not be given to it.
void FreeText(void* text) { IAllocator::Instance()->Free(text, "", 0, "", kAllocRaw); }

}  // namespace Metadata
}  // namespace KIV
