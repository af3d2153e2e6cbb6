#pragma once
// KIV::FixedArray<T, N>: N elements held inline.
//
// Element access never leaves the array: an index out of range is a caller bug and asserts in a
// debug build; a release build clamps it to the nearest element, so a bad index cannot write past
// the array. Elements start value-initialised (zero for scalars).
#include <cassert>

namespace KIV {

template <class T, int N>
class FixedArray {
  static_assert(N > 0, "a fixed array holds at least one element");

 public:
  using value_type = T;
  static constexpr int kSize = N;

  static constexpr int Size() { return N; }
  T* Data() { return m_data; }
  const T* Data() const { return m_data; }

  T& operator[](int index) { return m_data[Clamp(index)]; }
  const T& operator[](int index) const { return m_data[Clamp(index)]; }

  T* begin() { return m_data; }
  T* end() { return m_data + N; }
  const T* begin() const { return m_data; }
  const T* end() const { return m_data + N; }

  void Fill(const T& value) {
    for (T& element : m_data) element = value;
  }

 private:
  static int Clamp(int index) {
    assert(index >= 0 && index < N);
    if (index < 0) return 0;
    if (index >= N) return N - 1;
    return index;
  }

  T m_data[N]{};
};

}  // namespace KIV
