/*
 * Recolours widgets from two independent maps, one for each way of applying. Both are arrays kept
 * sorted by key, and one bisection serves writing and reading, so new entries must go in through
 * Set to keep the order the search relies on.
 */
#include "widgets/ObjectSetTransform.h"

#include "widgets/core/FastWidget.h"

namespace Widgets {

namespace {
// The first entry whose key is not below key (bisection over the sorted map).
int ColourLowerBound(const DefaultObjectSetTransform::ColourMap& map, KIV::int32 key) {
  // For keys 10, 20, 30 and a search for 20: half is 1 and 20 is not below 20, so count becomes 1;
  // then 10 is below 20, first becomes 1 and count 0. A key above the rest gives Count(), which
  // callers must check before indexing.
  int first = 0;
  int count = map.Count();
  while (count > 0) {
    const int half = count / 2;
    if (map[first + half].key < key) {
      first += half + 1;
      count -= half + 1;
    } else {
      count = half;
    }
  }
  return first;
}
}  // namespace

void DefaultObjectSetTransform::Set(ColourMap& map, KIV::int32 key, KIV::uint32 colour) {
  const int index = ColourLowerBound(map, key);
  if (index < map.Count() && map[index].key == key) {
    map[index].colour = colour;
    return;
  }
  map.Insert(index, Entry{key, colour});
}

const DefaultObjectSetTransform::Entry* DefaultObjectSetTransform::Find(const ColourMap& map, KIV::int32 key) {
  const int index = ColourLowerBound(map, key);
  return index < map.Count() && map[index].key == key ? &map[index] : nullptr;
}

void DefaultObjectSetTransform::Apply(const ColourMap& map, KIV::int32 key, FastWidget* widget) {
  if (widget == nullptr) return;
  if (const Entry* entry = Find(map, key)) {
    widget->SetColorTransform(entry->colour);
  } else {
    widget->ResetColorTransform();
  }
}

void DefaultObjectSetTransform::ApplyByIndex(KIV::int32 /*ignored*/, KIV::int32 key, FastWidget* widget) {
  Apply(m_index, key, widget);
}

// The key is the first number here but the second in ApplyByIndex.
void DefaultObjectSetTransform::ApplyBySecondKey(KIV::int32 key, KIV::int32 /*ignored*/, FastWidget* widget) {
  Apply(m_secondKey, key, widget);
}

void DefaultObjectSetTransform::Clear() {
  m_index.Clear();
  m_secondKey.Clear();
}

}  // namespace Widgets
