#pragma once
// The value fold shared by the query conditions (the generic ones and the database's): the stored
// aggregation codes 0 last, 1 sum, 2 maximum, 3 minimum. Sums wrap like the 32- and 64-bit registers
// they model (computed unsigned, so that an overflow is not undefined).
#include <cstring>
#include <type_traits>

#include "kiv/core/Types.h"
#include "kiv/meta/MetadataQueryResult.h"

namespace QueryFold {

enum Code : KIV::int32 { kLast = 0, kSum = 1, kMax = 2, kMin = 3 };

// A value of type V read from a result address that need not be aligned.
template <class V>
V LoadValue(const void* address) {
  V value{};
  std::memcpy(&value, address, sizeof(V));
  return value;
}

// False for another code (results present).
template <class T>
bool Fold(KIV::int32 code, const KIV::MetadataQueryResult& result, T* out) {
  T accumulator{};
  for (int i = 0; i < result.GetNumOfResults(); ++i) {
    const T v = LoadValue<T>(result.GetResult(i));
    switch (code) {
      case kLast: accumulator = v; break;
      case kSum:
        if constexpr (std::is_integral_v<T>) {
          using U = std::make_unsigned_t<T>;
          accumulator = static_cast<T>(static_cast<U>(accumulator) + static_cast<U>(v));
        } else {
          accumulator = accumulator + v;
        }
        break;
      case kMax:
        if (i == 0 || v > accumulator) accumulator = v;
        break;
      case kMin:
        if (i == 0 || v < accumulator) accumulator = v;
        break;
      default: return false;
    }
  }
  *out = accumulator;
  return true;
}

}  // namespace QueryFold
