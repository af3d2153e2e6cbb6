#pragma once
// FixedIntList4: at most four 32-bit values followed by their count (the online lobby keeps small
// lists of player slots this way).
#include "kiv/core/Types.h"

struct FixedIntList4 {
  static constexpr KIV::int32 kCapacity = 4;

  // Stores the value after the others. False, with the list unchanged, when it holds four already.
  bool Append(KIV::int32 value);
  // Null outside 0 .. count - 1.
  const KIV::int32* At(KIV::int32 index) const {
    return index >= 0 && index < m_count ? &m_values[index] : nullptr;
  }
  KIV::int32 Count() const { return m_count; }

  KIV::int32 m_values[kCapacity] = {};
  KIV::int32 m_count = 0;
};
