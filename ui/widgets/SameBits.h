#pragma once
// UI::SameBits: whether two plain values hold the same bytes, so that a zero of the other sign counts
// as a change. Only for types without padding (their bytes are all fields).
#include <cstring>
#include <type_traits>

namespace UI {

template <class T>
bool SameBits(const T& a, const T& b) {
  static_assert(std::is_trivially_copyable_v<T>, "compared as bytes");
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

}  // namespace UI
