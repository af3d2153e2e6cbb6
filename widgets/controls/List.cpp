/*
 * Keeps a window of item widgets aligned with a data source and reports its changes. Three
 * numbers, the current index, the focus index and the offset, combine in ComputedIndex into the
 * data item in question, and that value is what the list events carry. Setters raise notifications
 * for the behaviours to act on, while RaiseNotification and AfterDelivery turn selected and update
 * notifications into registry events. A compute index requested before the first placement waits
 * until OnPlacedObjInit announces it.
 */
#include "widgets/controls/List.h"

#include <cstddef>
#include <cstdio>

#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/LogContext.h"
#include "widgets/dataview/IArrayModel.h"
#include "widgets/dataview/UIProperty.h"

namespace Widgets {

namespace {

// The setter's parameter type G is spelled out by the callers, which also picks the right
// overload: with int, SetCurrentIndex resolves to the one-argument version.
template <class T, class G>
DataView::IModelBinder* Bound(List* list, const char* name, void (List::*setter)(G)) {
  auto* property = new DataView::UIInterfaceProperty<T, G>(name);
  property->BindSetter(list, setter);
  return property;
}

// Pads to at least two digits: prefix "Item" gives "Item03" for 3 and "Item100" for 100.
KIV::TString<char> IndexedName(const KIV::TString<char>& prefix, int index) {
  char digits[16];
  std::snprintf(digits, sizeof(digits), "%02d", index);
  KIV::TString<char> name(prefix);
  name += digits;
  return name;
}

const CObjectId& SelectedId() {
  static const CObjectId s_id("SELECTED");
  return s_id;
}
const CObjectId& UpdateStartedId() {
  static const CObjectId s_id("UPDATE_STARTED");
  return s_id;
}
const CObjectId& UpdateFinishedId() {
  static const CObjectId s_id("UPDATE_FINISHED");
  return s_id;
}

}  // namespace

// The offsets are taken from the struct itself, so a renamed or added field has to be reflected in
// this description as well.
KIV::Metadata::Class* ListEventParam::GetMetadata() {
  using R = ListEventParam;
  return DescribeClass<R, 2>({"ListEventParam"}, [](ClassProperties& p) {
    p.Add<GChar*>("m_szName", offsetof(R, m_szName), sizeof(R::m_szName));
    p.Add<GInt>("m_iItem", offsetof(R, m_iItem), sizeof(R::m_iItem));
  });
}

const ClassID& ListClassId() {
  static const ClassID s_id("List", &WidgetClassId());
  return s_id;
}
const ClassID& List::StaticClassId() { return ListClassId(); }

// Without a registry the three nodes stay null, and Fire then does nothing.
List::List(const char* name, View* ownerView) : Widget(name, ownerView) {
  if (EventRegistry* registry = EventRegistry::GetInstance()) {
    m_pSelected = registry->AcquireNode("UI/LIST/ITEM_SELECTED", 0, false);
    m_pChanged = registry->AcquireNode("UI/LIST/ITEM_CHANGED", 0, false);
    m_pChangedStart = registry->AcquireNode("UI/LIST/ITEM_CHANGED_START", 0, false);
  }
}

List::~List() {
  if (EventRegistry* registry = EventRegistry::GetInstance()) {
    registry->ReleaseNode(m_pChangedStart);
    registry->ReleaseNode(m_pChanged);
    registry->ReleaseNode(m_pSelected);
  }
}

void List::SetMaxItem(int count) {
  m_maxItem = count;
  CollectItems();
}

void List::SetActive(bool on) {
  if (on == m_active) return;
  m_active = on;
  Raise(on ? "ACTIVATE" : "DESACTIVATE");
}

// Rebuilds the item array from scratch, so indices and pointers taken from it earlier may no
// longer match. Numbering must be gapless from 00: with 00, 01 and 03 present, only the first two
// are collected.
void List::CollectItems() {
  m_items.Clear();
  for (int n = 0; m_items.Count() < m_maxItem; ++n) {
    UIElement* found = FindChild(IndexedName(m_prefix, n).c_str(), true);
    // A lone item may carry the bare prefix without digits; this is accepted for the first slot
    // only.
    if (found == nullptr && n == 0) found = FindChild(m_prefix.c_str(), true);
    if (found == nullptr) break;
    // The type check comes before the static_cast below, which relies on it; an element of another
    // type ends the search.
    if (!found->IsA(FastWidgetClassId())) break;
    auto* item = static_cast<FastWidget*>(found);
    m_items.PushBack(item);
    // Items that are full widgets get a "Selectable" property set to true, unless they already
    // define one, whose value is then left alone.
    if (item->IsA(WidgetClassId()) && item->GetPropertyByName("Selectable") == nullptr) {
      DataView::StringArray<256> entries;
      entries.PushBack("Bool");
      entries.PushBack("Selectable");
      entries.PushBack("true");
      static_cast<Widget*>(item)->AddDynamicProperty(entries);
    }
  }
  Raise("CollectItemFinish");
  Raise("UPDATE_NEEDED");
}

// The model is looked up again on each call, so the count follows the data. An array model gives
// its own count, another model the number of its children; if the path finds no model, the stored
// number is used.
int List::GetDataNumber() {
  if (!m_itemsSource.IsEmpty()) {
    if (DataView::IModel* model = Find(m_itemsSource.c_str())) {
      if (auto* array = dynamic_cast<DataView::IArrayModel*>(model)) return static_cast<int>(array->GetCount());
      return model->GetChildren().Count();
    }
  }
  return m_dataNumber;
}

int List::ComputedIndex(bool wrap) {
  int index = m_currentIndex + m_focusIndex - m_offset;
  if (!wrap || !m_circular) return index;
  const int count = GetDataNumber();
  // No data to wrap into: no index at all (instead of a division by zero).
  if (count <= 0) return -1;
  // The remainder keeps the sign of the index, hence the correction. With 10 data items, current 8
  // and focus 3 give 11, which wraps to 1; current 0 with offset 2 gives -2, which wraps to 8.
  index %= count;
  if (index < 0) index += count;
  return index;
}

// A pending request counts as met once the window and focus together point at the requested item,
// whichever of the two moved.
void List::UpdateComputePending() {
  if (ComputedIndex(true) == m_computeIndex) m_computePending = false;
}

// The name is composed from the prefix and not looked up, so it can name an item that does not
// exist. The pending flag is updated before the notification, so that observers see the settled
// state.
void List::SetFocusIndex(int index) {
  m_focusIndex = index;
  m_nameAtIndex = IndexedName(m_prefix, index);
  UpdateComputePending();
  Raise("FocusIndexChanged");
}

void List::SetCurrentIndex(int index) { SetCurrentIndex(index, true); }

bool List::SetCurrentIndex(int index, bool notify) {
  if (index == m_currentIndex) return false;
  m_currentIndex = index;
  UpdateComputePending();
  if (notify) Raise("DataItemChanged");
  return true;
}

// Before the first placement the request is only remembered; OnPlacedObjInit raises it later if it
// is still pending.
void List::SetComputeIndex(int index) {
  m_computeIndex = index;
  m_computePending = true;
  if (m_placedOnce) Raise("ComputeIndexChanged");
}

void List::SetItemsSource(const char* path) {
  const KIV::TString<char> text(path != nullptr ? path : "");
  if (text == m_itemsSource) return;
  m_itemsSource = text;
  Raise("ItemSourcePathChanged");
  // Caches the new source's count, which then serves as the fallback if the model can no longer be
  // found.
  m_dataNumber = GetDataNumber();
}

void List::Fire(EventRegistry::EventNode* node, int item) {
  if (node == nullptr) return;
  static const KIV::LogContext s_listLog("/UI/LIST");
  s_listLog.Info("list \"%s\" %s %d", GetName(),
                 node == m_pSelected  ? "ITEM_SELECTED"
                 : node == m_pChanged ? "ITEM_CHANGED"
                                      : "ITEM_CHANGED_START",
                 item);
  // The parameter lives on the stack and borrows the list's name, so a receiver that needs the
  // data after the call has to copy it.
  ListEventParam param;
  param.m_szName = GetName();
  param.m_iItem = item;
  node->Fire(ListEventParam::GetMetadata(), &param);
}

void List::FireForNotification(const CObjectId& notification) {
  if (notification == SelectedId()) {
    Fire(m_pSelected, ComputedIndex(true));
  } else if (notification == UpdateStartedId()) {
    Fire(m_pChangedStart, ComputedIndex(true));
  } else if (notification == UpdateFinishedId()) {
    // The item is stored before the event goes out, so a receiver calling GetChangedComputeItem
    // reads the same value the event carries.
    m_changedComputeItem = ComputedIndex(true);
    Fire(m_pChanged, m_changedComputeItem);
  }
}

// List events go out before the base class handles the notification. Initialisation is the
// exception: its ITEM_CHANGED follows the base handling and gives listeners the starting item.
void List::RaiseNotification(const CObjectId& notification) {
  FireForNotification(notification);
  Widget::RaiseNotification(notification);
  if (notification == WidgetInitId()) {
    m_changedComputeItem = ComputedIndex(true);
    Fire(m_pChanged, m_changedComputeItem);
  }
}

void List::AfterDelivery(const CObjectId& action, const KIV::GVariant& value, const CObjectId& sender) {
  // Base handling runs first, so the index read for the event includes whatever that handling
  // changed.
  Widget::AfterDelivery(action, value, sender);
  // The list's behaviours answer it through its queue (the updater's "UPDATE_FINISHED", a press's
  // "SELECTED"): those answers fire the list events as the list's own notifications do, which were
  // fired when raised.
  if (sender != GetElementId()) FireForNotification(action);
}

void List::OnPlacedObjInit() {
  // Items are collected before the base initialisation, so anything it triggers already finds them
  // in the array.
  CollectItems();
  Widget::OnPlacedObjInit();
  if (!m_placedOnce) {
    // The flag is set before raising, so a SetComputeIndex call made in response is announced at
    // once and not held back.
    m_placedOnce = true;
    if (m_computePending) Raise("ComputeIndexChanged");
  }
}

DataView::IModelBinder* List::CreateProperty(const CObjectId& id) {
  struct Entry {
    const char* name;
    DataView::IModelBinder* (*make)(List*);
  };
  // Each lambda captures nothing and so converts to a plain function pointer, which lets the table
  // be static and shared by all lists; the list is passed in when the binder is made.
  static const Entry kEntries[] = {
      {"MaxItem", [](List* l) { return Bound<int, int>(l, "MaxItem", &List::SetMaxItem); }},
      {"DataNumber", [](List* l) { return Bound<int, int>(l, "DataNumber", &List::SetDataNumber); }},
      {"Circular", [](List* l) { return Bound<bool, bool>(l, "Circular", &List::SetCircular); }},
      {"CircularData", [](List* l) { return Bound<bool, bool>(l, "CircularData", &List::SetCircularData); }},
      {"Active", [](List* l) { return Bound<bool, bool>(l, "Active", &List::SetActive); }},
      {"WindowSize", [](List* l) { return Bound<int, int>(l, "WindowSize", &List::SetWindowSize); }},
      {"CurrentIndex", [](List* l) { return Bound<int, int>(l, "CurrentIndex", &List::SetCurrentIndex); }},
      {"FocusIndex", [](List* l) { return Bound<int, int>(l, "FocusIndex", &List::SetFocusIndex); }},
      {"ComputeIndex", [](List* l) { return Bound<int, int>(l, "ComputeIndex", &List::SetComputeIndex); }},
      {"ItemsSource",
       [](List* l) { return Bound<const char*, const char*>(l, "ItemsSource", &List::SetItemsSource); }},
  };
  for (const Entry& entry : kEntries) {
    if (id == CObjectId(entry.name)) return entry.make(this);
  }
  return Widget::CreateProperty(id);
}

namespace {
// The comma expression builds the class id during static initialisation, instead of at the first
// call that happens to need it.
[[maybe_unused]] const bool g_listIdsBuilt = (ListClassId(), true);
}

}  // namespace Widgets
