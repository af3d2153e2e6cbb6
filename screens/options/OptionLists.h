#pragma once
// What the options pages share.
//
// Every option of a page is a list of values in the page's data view (an array whose elements hold
// one typed value each). A page keeps the index chosen in each option, keyed by the identifier of
// the option's event name, in two maps: the current one (what the player has chosen) and the
// initial one (what the page found in the options when it was filled). Leaving the page compares
// them: with changes the page writes the values and leaves with "SAVE_OPTIONS", otherwise "BACK".
#include <cstring>

#include "kiv/core/LogContext.h"
#include "kiv/core/MapArray.h"
#include "screens/common/PageContract.h"

namespace Screens {

inline constexpr const char* kSaveOptionsLabel = "SAVE_OPTIONS";
inline constexpr const char* kBackLabel = "BACK";

using OptionIndexMap = KIV::MapArray<CObjectId, KIV::uint32, CObjectIdLess>;
using OptionRealMap = KIV::MapArray<CObjectId, float, CObjectIdLess>;

// The entry of the key, inserted as 0 (or 0.0) when absent. A failed insertion answers a scratch 0.
template <class Map>
auto& OptionEntry(Map& map, const CObjectId& key) {
  auto* value = map.GetOrInsert(key);
  static thread_local typename std::remove_reference<decltype(*value)>::type scratch{};
  if (value == nullptr) {
    scratch = {};
    return scratch;
  }
  return *value;
}

// True at the first entry of current (in key order) whose value differs from the same key of
// initial (inserted there when absent). An empty current map has no changes.
template <class Map>
bool OptionMapsDiffer(Map& current, Map& initial) {
  for (int i = 0; i < current.Count(); ++i) {
    const auto key = current[i].key;
    const auto value = current[i].value;
    if (OptionEntry(initial, key) != value) return true;
  }
  return false;
}

// The index of the first element of the list whose property `name` has type T and equals value
// (exact comparison, also for reals); 0 when none does.
template <class T>
KIV::uint32 FindOptionValueIndex(Widgets::DataView::IArrayModel* list, const char* name, const T& value) {
  if (list == nullptr) return 0;
  for (unsigned i = 0; i < list->GetCount(); ++i) {
    T held{};
    if (ReadValueAt(list->GetItem(i), name, held) && held == value) return i;
  }
  return 0;
}

// The value of property `name` of the element at index; T's zero when the list, the element or the
// property is missing or of another type.
template <class T>
T OptionValueAt(Widgets::DataView::IArrayModel* list, KIV::uint32 index, const char* name) {
  T out{};
  if (list == nullptr || index >= list->GetCount()) return out;
  ReadValueAt(list->GetItem(index), name, out);
  return out;
}

inline bool OptionActionIs(const char* name, const char* expected) { return std::strcmp(name, expected) == 0; }

// What the options pages show and apply ("/UI/OPTIONS").
inline const KIV::LogContext& OptionsPageLog() {
  static const KIV::LogContext log("/UI/OPTIONS");
  return log;
}

}  // namespace Screens

namespace Screens {
// The value of the model itself (an element of an array of plain values); false for another type.
template <class T>
bool ReadModelValue(Widgets::DataView::IModel* model, T& out) {
  if (model == nullptr || model->GetValueTypeId() != Widgets::DataView::ValueTraits<T>::TypeId()) return false;
  out = static_cast<Widgets::DataView::WrappedProperty<T>*>(model)->GetValue();
  return true;
}

// An integer property written either signed or unsigned, read as a signed value.
inline bool ReadIntegerAt(Widgets::DataView::IModel* parent, const char* path, int& out) {
  if (ReadValueAt(parent, path, out)) return true;
  unsigned int value = 0;
  if (!ReadValueAt(parent, path, value)) return false;
  out = static_cast<int>(value);
  return true;
}
}  // namespace Screens
