#pragma once
// KIV::GVariant: one value of a small set of types, with its type code.
//
// A variant is a type code (eVariantType) and one 64-bit value word. Numbers, bools and pointers
// live in the word; texts, vectors and identifiers live in a payload block of the engine allocator
// that the word points to and the variant owns. A variant of type 0 holds nothing (value zero).
//
// Typed reads convert between the number types (bool, integers, floats) as C++ converts them; a read
// of another kind gives zero, or the shared empty text (s_s) or identifier (s_id).
//
// Text forms (FromString, ToString):
//   bool        "true"/"false", "yes"/"no" (any case) or a number (non-zero is true)
//   integers    a decimal number, or 0x and hexadecimal digits; the leading number of the text is
//               read ("12abc" gives 12), nothing readable gives 0
//   real/double a decimal number ("1.5", "-2e3"); '.' is always the decimal point
//   pointer     a hexadecimal address (0x optional)
//   string      the text itself; wide string: the text as Latin-1
//   vectors     2, 3 or 4 numbers separated by ','; missing or unreadable components are 0
//   identifier  "0x" and exactly 16 hexadecimal digits is the value itself; any other text is a name
//               and gives its identifier (the empty text: the empty-name identifier)
// Type names (String2Type, any case): "bool", "int", "int64", "uint", "uint64", "real" ("float"),
// "double", "pointer", "string", "wstring", "vector2", "vector3", "vector4", "objectId" ("id").
//
// The raw form (WriteRaw/ReadRaw) is 16 bytes for the types 0 to 7 whose value lives in the word:
// the type code (32 bits), 32 zero bits, the value word (64 bits), all little-endian.
#include "kiv/core/ObjectId.h"
#include "kiv/core/TString.h"
#include "kiv/core/Types.h"

namespace KIV {

enum eVariantType : int32 {
  kVariantNone = 0,
  kVariantBool = 1,
  kVariantInt = 2,      // signed 32-bit
  kVariantInt64 = 3,    // signed 64-bit
  kVariantUInt = 4,     // unsigned 32-bit
  kVariantUInt64 = 5,   // unsigned 64-bit
  kVariantReal = 6,     // float
  kVariantDouble = 7,
  kVariantPointer = 8,
  kVariantString = 9,   // TString<char>
  kVariantWString = 10, // TString<char16_t>
  kVariantVector2 = 11,
  kVariantVector3 = 12,
  kVariantVector4 = 13,
  kVariantObjectId = 16,
};

class KIV_API GVariant {
 public:
  static constexpr int kRawSize = 16;

  GVariant() = default;
  GVariant(const GVariant& other);
  GVariant(GVariant&& other) noexcept;
  GVariant& operator=(const GVariant& other);
  GVariant& operator=(GVariant&& other) noexcept;
  ~GVariant() { ClearValue(); }

  eVariantType GetType() const { return m_type; }
  bool IsEmpty() const { return m_type == kVariantNone; }
  // Back to type 0, value zero; the payload is freed.
  void ClearValue();

  // Setters replace type and value. Those that need a payload return false (leaving the variant
  // empty) when memory runs out.
  void SetBool(bool value);
  void SetInt(int32 value);
  void SetInt64(int64 value);
  void SetUInt(uint32 value);
  void SetUInt64(uint64 value);
  void SetReal(float value);
  void SetDouble(double value);
  void SetPointer(void* value);
  bool SetString(const char* text);
  bool SetWString(const char16_t* text);
  bool SetVector2(float x, float y);
  bool SetVector3(float x, float y, float z);
  bool SetVector4(float x, float y, float z, float w);
  bool SetId(const CObjectId& id);

  bool GetBool() const;
  int32 GetInt() const;
  int64 GetInt64() const;
  uint32 GetUInt() const;
  uint64 GetUInt64() const;
  float GetReal() const;
  double GetDouble() const;
  void* GetPointer() const;
  const TString<char>& GetString() const;
  const TString<char16_t>& GetWString() const;
  // The components of a vector variant (count of them; the others, and all of them for another
  // type, are 0). Returns the number of components the variant holds.
  int GetVector(float* out, int count) const;
  const CObjectId& GetId() const;

  // Replaces the value by text read as type (see above). False when the type cannot be read from
  // text (none) or the text held nothing of it; the variant has the type and the value read (zero
  // when nothing could be read) in every case but type none.
  bool FromString(const char* text, eVariantType type);
  // The same with a type name; an unknown name leaves the variant empty and gives false.
  bool FromString(const char* text, const char* typeName);
  // The type of a name, or kVariantNone.
  static eVariantType String2Type(const char* name);
  // The value as text in the forms above; empty for type none.
  bool ToString(TString<char>& out) const;

  // Same type and value (texts, vectors, identifiers compared by content).
  bool operator==(const GVariant& other) const;
  bool operator!=(const GVariant& other) const { return !(*this == other); }

  // The 16-byte raw form; false (nothing written, the variant unchanged) for types above 7.
  bool WriteRaw(uint8* out) const;
  bool ReadRaw(const uint8* in);

  static const TString<char> s_s;
  static const TString<char16_t> s_ws;
  static const CObjectId s_id;

 private:
  bool HasPayload() const;
  void* AllocatePayload(size_t size);
  bool CopyFrom(const GVariant& other);

  eVariantType m_type = kVariantNone;
  uint32 m_reserved = 0;
  union {
    uint64 m_bits = 0;
    void* m_payload;
  };
};

static_assert(sizeof(GVariant) == 16, "a variant is a type word and a value word");

}  // namespace KIV
