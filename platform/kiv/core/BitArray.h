#pragma once
// KIV::CBitArray: a growable array of bits.
//
// Bits added by Resize start clear. Get of an index outside the array answers false and Set of one
// does nothing, so a caller never reaches past the bits it sized.
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"

namespace KIV {

class CBitArray {
 public:
  CBitArray() = default;
  explicit CBitArray(int count) { Resize(count); }

  int Count() const { return m_count; }
  bool IsEmpty() const { return m_count == 0; }

  bool Resize(int count) {
    if (count < 0) return false;
    const int words = WordCount(count);
    if (count < m_count) {
      // Bits past the new end are cleared, so that growing again brings them back clear.
      if (!m_words.Resize(words)) return false;
      const int used = count % 32;
      if (used != 0) m_words[words - 1] &= (uint32(1) << used) - 1u;
    } else if (!m_words.Resize(words)) {
      return false;
    }
    m_count = count;
    return true;
  }

  void Set(int index, bool value) {
    if (index < 0 || index >= m_count) return;
    const uint32 mask = uint32(1) << (index % 32);
    if (value) {
      m_words[index / 32] |= mask;
    } else {
      m_words[index / 32] &= ~mask;
    }
  }

  bool Get(int index) const {
    if (index < 0 || index >= m_count) return false;
    return (m_words[index / 32] >> (index % 32)) & 1u;
  }
  bool operator[](int index) const { return Get(index); }

  // No bits left; the storage stays for reuse.
  void Clear() {
    m_words.Clear();
    m_count = 0;
  }

 private:
  static int WordCount(int bits) { return bits / 32 + (bits % 32 != 0 ? 1 : 0); }

  CGrowableArray<uint32> m_words;
  int m_count = 0;
};

}  // namespace KIV
