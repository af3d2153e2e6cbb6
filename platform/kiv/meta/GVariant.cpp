/*
 * Holds one tagged value and converts it between number types, text and a 16-byte raw form.
 * Setters call ClearValue, which frees an owned payload, then store either the bits of a number in
 * the value word or the address of a new payload block. Number getters share one conversion
 * switch, while text, vector and identifier getters check the type and fall back to shared or zero
 * values. FromString parses into locals and ends in a setter. The type code decides whether the
 * word is a number or an owned address, so the two must change together.
 */
#include "kiv/meta/GVariant.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <type_traits>

#include "kiv/core/Allocator.h"
#include "kiv/meta/TextCodec.h"

namespace KIV {

namespace gvariant_detail {

// Copies the bytes of the value into a word whose other bytes are zero. operator== compares whole
// words, so equal values must not differ in unused bytes. The pattern is kept, not converted: the
// float 1.0 is stored as 0x3F800000.
template <class V>
uint64 Bits(V value) {
  static_assert(sizeof(V) <= sizeof(uint64));
  uint64 bits = 0;
  std::memcpy(&bits, &value, sizeof(V));
  return bits;
}

// Inverse of Bits for the same V. Another V would reinterpret the bytes instead of converting
// them, so callers choose V from the type code.
template <class V>
V FromBits(uint64 bits) {
  V value{};
  std::memcpy(&value, &bits, sizeof(V));
  return value;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

const char* SkipSpaces(const char* text) {
  while (*text != '\0' && IsSpace(*text)) ++text;
  return text;
}

// The leading integer of text: decimal with an optional sign, or 0x-hexadecimal (as a bit pattern).
template <class T>
bool LeadingInteger(const char* text, T* out) {
  const char* p = SkipSpaces(text);
  const char* end = p + std::strlen(p);
  bool negative = false;
  // from_chars takes no sign for an unsigned type, so it is removed here. This also lets "-0x10"
  // read as -16.
  if (*p == '+' || *p == '-') {
    negative = *p == '-';
    ++p;
  }
  // Digits are gathered unsigned and negated modulo 2^64 at the end: "-5" gives 5, then 0 - 5 =
  // 0xFFFFFFFFFFFFFFFB, which is -5 as int64.
  uint64 magnitude = 0;
  std::from_chars_result r{};
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
    r = std::from_chars(p + 2, end, magnitude, 16);
    if (r.ec != std::errc()) {  // "0x" alone reads as 0
      *out = 0;
      return true;
    }
  } else {
    r = std::from_chars(p, end, magnitude, 10);
    // from_chars leaves its result unchanged when the digits exceed 64 bits, so the largest uint64
    // is put in by hand.
    if (r.ec == std::errc::result_out_of_range) magnitude = ~uint64{0};
    else if (r.ec != std::errc()) return false;
  }
  *out = static_cast<T>(negative ? uint64{0} - magnitude : magnitude);
  return true;
}

// Reads the leading number and ignores what follows, so "1.5abc" gives 1.5. Without a number, or
// with one outside the range of T, out stays untouched; callers preset it to 0.
template <class T>
bool LeadingFloat(const char* text, T* out) {
  const char* p = SkipSpaces(text);
  // from_chars accepts a leading '-' but not '+'.
  if (*p == '+') ++p;
  T value = 0;
  const std::from_chars_result r = std::from_chars(p, p + std::strlen(p), value, std::chars_format::general);
  if (r.ec != std::errc()) return false;
  *out = value;
  return true;
}

bool ReadBool(const char* text, bool* out) {
  const char* p = SkipSpaces(text);
  char word[8];
  size_t n = 0;
  // Copies at most 7 characters. The longest word compared below has 5, so a cut-off longer word
  // cannot match by accident.
  while (p[n] != '\0' && !IsSpace(p[n]) && n + 1 < sizeof(word)) {
    word[n] = p[n];
    ++n;
  }
  word[n] = '\0';
  using Metadata::TextCodec::EqualsNoCase;
  if (EqualsNoCase(word, "true") || EqualsNoCase(word, "yes")) {
    *out = true;
    return true;
  }
  if (EqualsNoCase(word, "false") || EqualsNoCase(word, "no")) {
    *out = false;
    return true;
  }
  // Not a known word, so a number decides: "2" is true, "0.0" is false.
  double number = 0;
  if (!LeadingFloat(p, &number)) return false;
  *out = number != 0;
  return true;
}

// Up to count numbers separated by ','; true when at least one was read.
int ReadFloats(const char* text, float* out, int count) {
  // Components that are missing or unreadable keep this zero, so the caller can use all count
  // entries.
  for (int i = 0; i < count; ++i) out[i] = 0.0f;
  int read = 0;
  const char* p = text;
  for (int i = 0; i < count; ++i) {
    float value = 0;
    if (LeadingFloat(p, &value)) {
      out[i] = value;
      ++read;
    }
    // The next component starts after the next comma, whether or not this one was readable: "1,,3"
    // gives 1, 0, 3 and a result of 2.
    const char* comma = std::strchr(p, ',');
    if (comma == nullptr) break;
    p = comma + 1;
  }
  return read;
}

// The 0 for other types also serves GetVector as the test for "not a vector".
int VectorSize(eVariantType type) {
  switch (type) {
    case kVariantVector2: return 2;
    case kVariantVector3: return 3;
    case kVariantVector4: return 4;
    default: return 0;
  }
}

// Shifting makes the byte order independent of the host: 0x0102 in 2 bytes is stored as 02 01.
void StoreLE(uint8* out, uint64 value, int bytes) {
  for (int i = 0; i < bytes; ++i) out[i] = static_cast<uint8>(value >> (8 * i));
}

uint64 LoadLE(const uint8* in, int bytes) {
  uint64 value = 0;
  // The cast comes before the shift because a uint8 would be promoted to int, which is too narrow
  // for shifts up to 56.
  for (int i = 0; i < bytes; ++i) value |= static_cast<uint64>(in[i]) << (8 * i);
  return value;
}

struct TypeName {
  const char* name;
  eVariantType type;
};
// Several names may map to one type, such as "real" and "float". String2Type returns the first
// match, so a name should appear once.
constexpr TypeName kTypeNames[] = {
    {"bool", kVariantBool},       {"int", kVariantInt},         {"int64", kVariantInt64},
    {"uint", kVariantUInt},       {"uint64", kVariantUInt64},   {"real", kVariantReal},
    {"float", kVariantReal},      {"double", kVariantDouble},   {"pointer", kVariantPointer},
    {"string", kVariantString},   {"wstring", kVariantWString}, {"vector2", kVariantVector2},
    {"vector3", kVariantVector3}, {"vector4", kVariantVector4}, {"objectId", kVariantObjectId},
    {"id", kVariantObjectId},
};

// A floating value as the integer type T; values outside what T (or, for negative values of an
// unsigned T, int64) can hold give 0 instead of undefined behaviour.
template <class T, class F>
T FloatAs(F f) {
  if constexpr (std::is_integral_v<T>) {
    // The limits lie just inside -2^63 and 2^64. Written as a negated test, it also catches NaN,
    // for which both comparisons are false.
    if (!(f > F(-9.2e18) && f < F(1.8e19))) return T{};
    // Negative values go through int64 even for an unsigned T, because converting a negative float
    // directly to unsigned is undefined. -1.0 read as uint64 becomes -1, then 2^64 - 1.
    if (f < F(0) || std::is_signed_v<T>) {
      if (!(f < F(9.2e18))) return T{};
      return static_cast<T>(static_cast<int64>(f));
    }
    return static_cast<T>(static_cast<uint64>(f));
  } else {
    return static_cast<T>(f);
  }
}

// Decodes the word by its stored type first and converts to T second, so an int of -1 reads as
// -1.0 and not as its bit pattern. Types that are not numbers, pointers included, give zero.
template <class T>
T NumberAs(eVariantType type, uint64 bits) {
  switch (type) {
    case kVariantBool: return static_cast<T>(bits != 0);
    case kVariantInt: return static_cast<T>(FromBits<int32>(bits));
    case kVariantInt64: return static_cast<T>(FromBits<int64>(bits));
    case kVariantUInt: return static_cast<T>(static_cast<uint32>(bits));
    case kVariantUInt64: return static_cast<T>(bits);
    case kVariantReal: return FloatAs<T>(FromBits<float>(bits));
    case kVariantDouble: return FloatAs<T>(FromBits<double>(bits));
    default: return T{};
  }
}

}  // namespace gvariant_detail

// The typed getters return references to these shared objects when the variant holds another type,
// so they have to outlive such references.
const TString<char> GVariant::s_s;
const TString<char16_t> GVariant::s_ws;
const CObjectId GVariant::s_id;

// Tells whether the word is an address this variant must free. kVariantPointer is left out on
// purpose: that address belongs to the caller. A new type with a payload must be added here, or
// its block would leak.
bool GVariant::HasPayload() const {
  switch (m_type) {
    case kVariantString:
    case kVariantWString:
    case kVariantVector2:
    case kVariantVector3:
    case kVariantVector4:
    case kVariantObjectId: return m_payload != nullptr;
    default: return false;
  }
}

void GVariant::ClearValue() {
  if (HasPayload()) {
    // Only the two text types have a destructor run; the blocks of vectors and identifiers are
    // just released.
    if (m_type == kVariantString) static_cast<TString<char>*>(m_payload)->~TString();
    if (m_type == kVariantWString) static_cast<TString<char16_t>*>(m_payload)->~TString();
    IAllocator::Instance()->Free(m_payload, "", 0, "", kAllocObject);
  }
  // Resetting type and word together prevents a second call, or the destructor, from freeing the
  // block again.
  m_type = kVariantNone;
  m_bits = 0;
}

// ClearValue frees with the same allocation kind, so the two calls must stay in step.
void* GVariant::AllocatePayload(size_t size) {
  return IAllocator::Instance()->Allocate(size, "", 0, "", kAllocObject);
}

GVariant::GVariant(const GVariant& other) { CopyFrom(other); }

// Copying the word also takes over a payload address, since both share the union. The source is
// then emptied so that only one variant frees the block.
GVariant::GVariant(GVariant&& other) noexcept : m_type(other.m_type), m_bits(other.m_bits) {
  other.m_type = kVariantNone;
  other.m_bits = 0;
}

GVariant& GVariant::operator=(const GVariant& other) {
  if (this != &other) {
    // The copy is complete before the old value is dropped, and the move then hands its payload
    // over. If memory runs out, the copy is empty and so is this variant afterwards.
    GVariant copy(other);
    *this = static_cast<GVariant&&>(copy);
  }
  return *this;
}

GVariant& GVariant::operator=(GVariant&& other) noexcept {
  if (this != &other) {
    // The old payload must go before the word is overwritten, as its address is held nowhere else.
    ClearValue();
    m_type = other.m_type;
    m_bits = other.m_bits;
    other.m_type = kVariantNone;
    other.m_bits = 0;
  }
  return *this;
}

// Makes a deep copy by calling the setter of the source's type. It clears this variant first, so
// other must be a different object; operator= checks that. Returns false, with this variant empty,
// when a payload cannot be allocated.
bool GVariant::CopyFrom(const GVariant& other) {
  ClearValue();
  switch (other.m_type) {
    case kVariantString: return SetString(other.GetString().c_str());
    case kVariantWString: return SetWString(other.GetWString().c_str());
    case kVariantVector2:
    case kVariantVector3:
    case kVariantVector4: {
      float v[4];
      // Asking for 4 components zero-fills those the source lacks.
      other.GetVector(v, 4);
      if (other.m_type == kVariantVector2) return SetVector2(v[0], v[1]);
      if (other.m_type == kVariantVector3) return SetVector3(v[0], v[1], v[2]);
      return SetVector4(v[0], v[1], v[2], v[3]);
    }
    case kVariantObjectId: return SetId(other.GetId());
    default:
      // Word-only types need no allocation. A copied pointer refers to the same object, which
      // neither variant owns.
      m_type = other.m_type;
      m_bits = other.m_bits;
      return true;
  }
}

void GVariant::SetBool(bool value) {
  ClearValue();
  m_type = kVariantBool;
  m_bits = value ? 1 : 0;
}
void GVariant::SetInt(int32 value) {
  ClearValue();
  m_type = kVariantInt;
  m_bits = gvariant_detail::Bits(value);
}
void GVariant::SetInt64(int64 value) {
  ClearValue();
  m_type = kVariantInt64;
  m_bits = gvariant_detail::Bits(value);
}
void GVariant::SetUInt(uint32 value) {
  ClearValue();
  m_type = kVariantUInt;
  m_bits = value;
}
void GVariant::SetUInt64(uint64 value) {
  ClearValue();
  m_type = kVariantUInt64;
  m_bits = value;
}
void GVariant::SetReal(float value) {
  ClearValue();
  m_type = kVariantReal;
  m_bits = gvariant_detail::Bits(value);
}
void GVariant::SetDouble(double value) {
  ClearValue();
  m_type = kVariantDouble;
  m_bits = gvariant_detail::Bits(value);
}
void GVariant::SetPointer(void* value) {
  ClearValue();
  m_type = kVariantPointer;
  // ClearValue has zeroed the whole word, so a pointer narrower than 64 bits leaves no stale bits
  // beside it.
  m_payload = value;
}

bool GVariant::SetString(const char* text) {
  TString<char> copy(text);  // text may be this variant's own
  ClearValue();
  void* block = AllocatePayload(sizeof(TString<char>));
  if (block == nullptr) return false;
  m_payload = new (block) TString<char>(static_cast<TString<char>&&>(copy));
  // The type is set last. After a failed allocation it is still kVariantNone, so a payload type
  // implies a valid block.
  m_type = kVariantString;
  return true;
}

bool GVariant::SetWString(const char16_t* text) {
  // Copied before ClearValue for the same reason as in SetString: text may point into the payload
  // about to be freed.
  TString<char16_t> copy(text);
  ClearValue();
  void* block = AllocatePayload(sizeof(TString<char16_t>));
  if (block == nullptr) return false;
  m_payload = new (block) TString<char16_t>(static_cast<TString<char16_t>&&>(copy));
  m_type = kVariantWString;
  return true;
}

// The block holds exactly as many floats as the type has components. GetVector relies on this when
// it limits reads by VectorSize.
bool GVariant::SetVector2(float x, float y) {
  ClearValue();
  float* v = static_cast<float*>(AllocatePayload(2 * sizeof(float)));
  if (v == nullptr) return false;
  v[0] = x;
  v[1] = y;
  m_payload = v;
  m_type = kVariantVector2;
  return true;
}

bool GVariant::SetVector3(float x, float y, float z) {
  ClearValue();
  float* v = static_cast<float*>(AllocatePayload(3 * sizeof(float)));
  if (v == nullptr) return false;
  v[0] = x;
  v[1] = y;
  v[2] = z;
  m_payload = v;
  m_type = kVariantVector3;
  return true;
}

bool GVariant::SetVector4(float x, float y, float z, float w) {
  ClearValue();
  float* v = static_cast<float*>(AllocatePayload(4 * sizeof(float)));
  if (v == nullptr) return false;
  v[0] = x;
  v[1] = y;
  v[2] = z;
  v[3] = w;
  m_payload = v;
  m_type = kVariantVector4;
  return true;
}

bool GVariant::SetId(const CObjectId& id) {
  // id may be a reference into this variant's own payload, as returned by GetId, so it is saved
  // before the block is freed.
  const CObjectId copy = id;
  ClearValue();
  void* block = AllocatePayload(sizeof(CObjectId));
  if (block == nullptr) return false;
  m_payload = new (block) CObjectId(copy);
  m_type = kVariantObjectId;
  return true;
}

// Going through double keeps fractions: 0.5 is true, whereas an integer conversion would make it
// 0.
bool GVariant::GetBool() const { return gvariant_detail::NumberAs<double>(m_type, m_bits) != 0; }
// Converts to 64 bits and then keeps the low 32: a uint64 of 0x100000005 reads as 5.
int32 GVariant::GetInt() const { return static_cast<int32>(gvariant_detail::NumberAs<int64>(m_type, m_bits)); }
int64 GVariant::GetInt64() const { return gvariant_detail::NumberAs<int64>(m_type, m_bits); }
uint32 GVariant::GetUInt() const { return static_cast<uint32>(gvariant_detail::NumberAs<uint64>(m_type, m_bits)); }
uint64 GVariant::GetUInt64() const { return gvariant_detail::NumberAs<uint64>(m_type, m_bits); }
float GVariant::GetReal() const { return gvariant_detail::NumberAs<float>(m_type, m_bits); }
double GVariant::GetDouble() const { return gvariant_detail::NumberAs<double>(m_type, m_bits); }
void* GVariant::GetPointer() const { return m_type == kVariantPointer ? m_payload : nullptr; }

const TString<char>& GVariant::GetString() const {
  return m_type == kVariantString && m_payload != nullptr ? *static_cast<const TString<char>*>(m_payload) : s_s;
}

const TString<char16_t>& GVariant::GetWString() const {
  return m_type == kVariantWString && m_payload != nullptr ? *static_cast<const TString<char16_t>*>(m_payload) : s_ws;
}

// Fills all count entries, so out needs room for count floats. The result is the size of the
// stored vector even when count is smaller: a vector3 read with count 2 writes two floats and
// returns 3.
int GVariant::GetVector(float* out, int count) const {
  const int size = gvariant_detail::VectorSize(m_type);
  const float* v = size > 0 ? static_cast<const float*>(m_payload) : nullptr;
  for (int i = 0; i < count; ++i) out[i] = (v != nullptr && i < size) ? v[i] : 0.0f;
  return v != nullptr ? size : 0;
}

const CObjectId& GVariant::GetId() const {
  return m_type == kVariantObjectId && m_payload != nullptr ? *static_cast<const CObjectId*>(m_payload) : s_id;
}

eVariantType GVariant::String2Type(const char* name) {
  if (name == nullptr) return kVariantNone;
  for (const gvariant_detail::TypeName& entry : gvariant_detail::kTypeNames) {
    if (Metadata::TextCodec::EqualsNoCase(name, entry.name)) return entry.type;
  }
  return kVariantNone;
}

bool GVariant::FromString(const char* text, const char* typeName) {
  const eVariantType type = String2Type(typeName);
  // An unknown name is handled here, before text is looked at.
  if (type == kVariantNone) {
    ClearValue();
    return false;
  }
  return FromString(text, type);
}

// Each case finishes reading text before its setter clears the variant, so text may be the
// variant's own string. Number cases store the value even when reading failed, which gives the
// type with value 0.
bool GVariant::FromString(const char* text, eVariantType type) {
  if (text == nullptr) text = "";
  switch (type) {
    case kVariantBool: {
      bool value = false;
      const bool ok = gvariant_detail::ReadBool(text, &value);
      SetBool(value);
      return ok;
    }
    case kVariantInt: {
      int64 value = 0;
      const bool ok = gvariant_detail::LeadingInteger(text, &value);
      // Keeps the low 32 bits, so "4294967295" becomes -1.
      SetInt(static_cast<int32>(value));
      return ok;
    }
    case kVariantInt64: {
      int64 value = 0;
      const bool ok = gvariant_detail::LeadingInteger(text, &value);
      SetInt64(value);
      return ok;
    }
    case kVariantUInt: {
      uint64 value = 0;
      const bool ok = gvariant_detail::LeadingInteger(text, &value);
      SetUInt(static_cast<uint32>(value));
      return ok;
    }
    case kVariantUInt64: {
      uint64 value = 0;
      const bool ok = gvariant_detail::LeadingInteger(text, &value);
      SetUInt64(value);
      return ok;
    }
    case kVariantReal: {
      float value = 0;
      const bool ok = gvariant_detail::LeadingFloat(text, &value);
      SetReal(value);
      return ok;
    }
    case kVariantDouble: {
      double value = 0;
      const bool ok = gvariant_detail::LeadingFloat(text, &value);
      SetDouble(value);
      return ok;
    }
    case kVariantPointer: {
      const char* p = gvariant_detail::SkipSpaces(text);
      // from_chars does not skip a hexadecimal prefix itself. "0x" alone leaves no digits, which
      // gives a null pointer and false.
      if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) p += 2;
      uint64 value = 0;
      const std::from_chars_result r = std::from_chars(p, p + std::strlen(p), value, 16);
      SetPointer(r.ec == std::errc() ? reinterpret_cast<void*>(static_cast<uintptr_t>(value)) : nullptr);
      return r.ec == std::errc();
    }
    case kVariantString: return SetString(text);
    case kVariantWString: {
      const TString<char16_t> wide = TString<char16_t>::FromNarrow(text);
      return SetWString(wide.c_str());
    }
    case kVariantVector2:
    case kVariantVector3:
    case kVariantVector4: {
      float v[4];
      // Only the first VectorSize(type) entries of v are set, and each branch below uses no more
      // than those.
      const int read = gvariant_detail::ReadFloats(text, v, gvariant_detail::VectorSize(type));
      bool stored;
      if (type == kVariantVector2) stored = SetVector2(v[0], v[1]);
      else if (type == kVariantVector3) stored = SetVector3(v[0], v[1], v[2]);
      else stored = SetVector4(v[0], v[1], v[2], v[3]);
      return stored && read > 0;
    }
    case kVariantObjectId: {
      uint64 value = 0;
      CObjectId id;
      // Any text that is not in the exact hexadecimal form is taken as a name, so this case fails
      // only when the payload cannot be allocated.
      if (Metadata::TextCodec::ParseHexExactly(text, 16, &value)) id = CObjectId::FromUInt64(value);
      else id.FromName(text);
      return SetId(id);
    }
    default: ClearValue(); return false;
  }
}

// Text types and bools assign to out directly and return; the other types print into buffer and
// share the assignment at the end. An empty variant succeeds with empty text.
bool GVariant::ToString(TString<char>& out) const {
  char buffer[96];
  out.Clear();
  switch (m_type) {
    case kVariantNone: return true;
    case kVariantBool: out.Assign(m_bits != 0 ? "true" : "false"); return true;
    case kVariantInt: std::snprintf(buffer, sizeof(buffer), "%d", static_cast<int>(gvariant_detail::FromBits<int32>(m_bits))); break;
    case kVariantInt64: std::snprintf(buffer, sizeof(buffer), "%lld", static_cast<long long>(gvariant_detail::FromBits<int64>(m_bits))); break;
    case kVariantUInt: std::snprintf(buffer, sizeof(buffer), "%u", static_cast<unsigned>(m_bits)); break;
    case kVariantUInt64: std::snprintf(buffer, sizeof(buffer), "%llu", static_cast<unsigned long long>(m_bits)); break;
    case kVariantReal: Metadata::TextCodec::PrintFloat(gvariant_detail::FromBits<float>(m_bits), buffer, sizeof(buffer)); break;
    case kVariantDouble: {
      // Without a precision, to_chars writes the shortest text that reads back as the same double.
      // It adds no terminator, so one byte is held back for it.
      const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof(buffer) - 1, gvariant_detail::FromBits<double>(m_bits));
      *r.ptr = '\0';
      break;
    }
    case kVariantPointer: std::snprintf(buffer, sizeof(buffer), "0x%llX", static_cast<unsigned long long>(m_bits)); break;
    case kVariantString: out.Assign(GetString()); return true;
    case kVariantWString: out.Assign(GetWString().ToNarrow()); return true;
    case kVariantVector2:
    case kVariantVector3:
    case kVariantVector4: {
      float v[4];
      // n is the component count of the stored type, so a vector2 prints two numbers and not the
      // zero fill.
      const int n = GetVector(v, 4);
      Metadata::TextCodec::PrintFloatList(v, n, buffer, sizeof(buffer));
      break;
    }
    case kVariantObjectId:
      std::snprintf(buffer, sizeof(buffer), "0x%016llX", static_cast<unsigned long long>(GetId().ToUInt64()));
      break;
    default: return false;
  }
  out.Assign(buffer);
  return true;
}

// Different types are never equal, even for the same number: int 1 differs from int64 1.
bool GVariant::operator==(const GVariant& other) const {
  if (m_type != other.m_type) return false;
  switch (m_type) {
    case kVariantString: return GetString().Equals(other.GetString());
    case kVariantWString: return GetWString().Equals(other.GetWString());
    case kVariantVector2:
    case kVariantVector3:
    case kVariantVector4: {
      float a[4];
      float b[4];
      // Components beyond the vector's size are 0 on both sides, so comparing all four works for
      // each vector type.
      GetVector(a, 4);
      other.GetVector(b, 4);
      return a[0] == b[0] && a[1] == b[1] && a[2] == b[2] && a[3] == b[3];
    }
    case kVariantObjectId: return GetId() == other.GetId();
    // Compares bit patterns, so a real 0.0 differs from -0.0, while the vector case above uses
    // float comparison and treats them as equal.
    default: return m_bits == other.m_bits;
  }
}

bool GVariant::WriteRaw(uint8* out) const {
  // Types above kVariantDouble hold an address in the word, which has no meaning outside this
  // process.
  if (out == nullptr || m_type < kVariantNone || m_type > kVariantDouble) return false;
  // A uint of 7 is written as 04 00 00 00, four zero bytes, then 07 and seven zero bytes.
  gvariant_detail::StoreLE(out, static_cast<uint32>(m_type), 4);
  gvariant_detail::StoreLE(out + 4, 0, 4);
  gvariant_detail::StoreLE(out + 8, m_bits, 8);
  return true;
}

// Reads kRawSize bytes' worth of layout from in, ignoring bytes 4 to 7. The type is checked before
// ClearValue, so rejected input leaves the old value in place.
bool GVariant::ReadRaw(const uint8* in) {
  if (in == nullptr) return false;
  // Kept unsigned so that a negative code becomes a large number and fails the single upper check.
  const uint32 type = static_cast<uint32>(gvariant_detail::LoadLE(in, 4));
  if (type > kVariantDouble) return false;
  ClearValue();
  m_type = static_cast<eVariantType>(type);
  m_bits = gvariant_detail::LoadLE(in + 8, 8);
  // This and the next two steps bring the word to the form the setters produce. operator==
  // compares whole words, so a bool stored as 2 would otherwise differ from true.
  if (m_type == kVariantBool) m_bits = m_bits != 0 ? 1 : 0;
  // Drops the upper half, which 32-bit types do not use: a uint word of 0x100000007 becomes 7.
  if (m_type == kVariantInt || m_type == kVariantUInt || m_type == kVariantReal) m_bits &= 0xFFFFFFFFu;
  if (m_type == kVariantNone) m_bits = 0;
  return true;
}

}  // namespace KIV
