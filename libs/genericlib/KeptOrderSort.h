#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace GenericLib {

// Sorts items[0, count) in place, for lists that come in last step's order and mostly still hold it:
// an entry moves only past the ones it precedes, so a list already in order costs one comparison per
// entry and no buffer, and equal entries keep their order. key(item) is the float the order rests
// on: when one of them is not a number, less is no strict order and an insertion sort may then
// order otherwise than the library's stable sort, so such a list goes through the stable sort.
template <class T, class Key, class Less>
void SortKeptOrder(T* items, std::size_t count, Key key, Less less) {
  for (std::size_t i = 0; i < count; ++i) {
    if (std::isnan(key(items[i]))) {
      std::stable_sort(items, items + count, less);
      return;
    }
  }
  for (std::size_t i = 1; i < count; ++i) {
    if (!less(items[i], items[i - 1])) continue;
    const T moved = items[i];
    std::size_t at = i;
    do {
      items[at] = items[at - 1];
      --at;
    } while (at > 0 && less(moved, items[at - 1]));
    items[at] = moved;
  }
}

// The same, ordered by the key alone.
template <class T, class Key>
void SortKeptOrder(T* items, std::size_t count, Key key) {
  SortKeptOrder(items, count, key, [&key](const T& a, const T& b) { return key(a) < key(b); });
}

}  // namespace GenericLib
