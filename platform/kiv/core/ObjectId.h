#pragma once
// CObjectId: the 64-bit identifier of a name.
//
// Every name the program compares (event paths, property and class names, table keys, text keys,
// descriptor names) is turned into one of these once and compared as a number afterwards. The value of
// a name is KIV::Hash64 over its bytes up to the terminating zero (no case folding, no trimming). The
// empty name, a null text and a default-constructed identifier all hold kEmptyNameHash64; there is no
// separate "invalid" identifier, code that means "no identifier" uses that value.
//
// The identifier is two unsigned 32-bit words, low word first. Sorted tables of identifiers order them
// with CObjectIdLess, which is the order of the unsigned 64-bit values.
//
// Everything here is inline: the engine, its reflection and the tools use identifiers with this
// header alone (the game's id-list parsing is genericlib/CObjectId.h).
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Hash.h"
#include "kiv/core/TString.h"
#include "kiv/core/Types.h"

namespace KIV {

class CObjectId {
 public:
  static constexpr uint32 kEmptyLow = static_cast<uint32>(kEmptyNameHash64);
  static constexpr uint32 kEmptyHigh = static_cast<uint32>(kEmptyNameHash64 >> 32);

  constexpr CObjectId() = default;
  // From a name; null and "" give the empty-name value.
  constexpr explicit CObjectId(const char* name) { SetValue(ValueOfName(name)); }
  template <class Storage>
  explicit CObjectId(const TString<char, Storage>& name) {
    SetValue(ValueOfName(name.c_str()));
  }

  // An identifier with a known value (read from data, or copied from a static table).
  static constexpr CObjectId FromUInt64(uint64 value) {
    CObjectId id;
    id.SetValue(value);
    return id;
  }

  // The value that a name has under the identifier rule.
  static constexpr uint64 ValueOfName(const char* name) {
    return (name == nullptr || name[0] == '\0') ? kEmptyNameHash64 : Hash64(name);
  }

  constexpr CObjectId& FromName(const char* name) {
    SetValue(ValueOfName(name));
    return *this;
  }
  template <class Storage>
  CObjectId& FromString(const TString<char, Storage>& name) {
    return FromName(name.c_str());
  }
  constexpr uint64 AssignName(const char* name) { return FromName(name).ToUInt64(); }
  template <class Storage>
  uint32 FromTStringValue(const TString<char, Storage>& name) {
    return FromString(name).m_low;
  }

  constexpr bool EqualsName(const char* name) const { return ToUInt64() == ValueOfName(name); }
  constexpr bool IsEmpty() const { return ToUInt64() == kEmptyNameHash64; }

  constexpr bool operator==(const CObjectId& other) const {
    return m_low == other.m_low && m_high == other.m_high;
  }
  constexpr bool operator!=(const CObjectId& other) const { return !(*this == other); }

  // Bucket selector of hashed tables.
  constexpr uint32 GetHash() const { return m_low ^ m_high; }
  constexpr uint64 ToUInt64() const { return (static_cast<uint64>(m_high) << 32) | m_low; }
  constexpr void CopyFrom(const CObjectId& other) {
    m_low = other.m_low;
    m_high = other.m_high;
  }

  uint32 m_low = kEmptyLow;
  uint32 m_high = kEmptyHigh;

 private:
  constexpr void SetValue(uint64 value) {
    m_low = static_cast<uint32>(value);
    m_high = static_cast<uint32>(value >> 32);
  }
};

static_assert(sizeof(CObjectId) == 8, "an identifier is two 32-bit words");

// Held from load time (constant initialisation): the identifier that start-up objects and tables copy
// when they mean "no identifier", whatever order the units are built in.
inline constexpr CObjectId kEmptyObjectId{};

}  // namespace KIV

using KIV::CObjectId;

// The order of every sorted table of identifiers: high word first, then low word, both unsigned.
struct CObjectIdLess {
  constexpr bool operator()(const CObjectId& a, const CObjectId& b) const {
    return a.m_high < b.m_high || (a.m_high == b.m_high && a.m_low < b.m_low);
  }
};

// Index of the first element of a table sorted by CObjectIdLess whose identifier, keyOf(element),
// is not below id (the table's count when there is none): the search of every sorted id table.
template <class Table, class KeyOf>
int LowerBoundById(const Table& table, const CObjectId& id, KeyOf keyOf) {
  const CObjectIdLess less;
  int low = 0;
  int high = table.Count();
  while (low < high) {
    const int middle = low + (high - low) / 2;
    if (less(keyOf(table[middle]), id)) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low;
}
