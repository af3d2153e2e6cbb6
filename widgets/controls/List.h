#pragma once
// List: a window of item widgets (named by a prefix and a two-digit index) over a data source, with
// a focused item, wrap-around and the list events "UI/LIST/ITEM_SELECTED", "UI/LIST/ITEM_CHANGED"
// and "UI/LIST/ITEM_CHANGED_START".
#include "genericlib/events/EventRegistry.h"
#include "widgets/core/Widget.h"

namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV

namespace Widgets {

// What the list events carry.
struct ListEventParam {
  const char* m_szName = nullptr;
  KIV::int32 m_iItem = 0;
  static KIV::Metadata::Class* GetMetadata();
};

class List : public Widget {
 public:
  List(const char* name, View* ownerView);
  ~List() override;

  static const ClassID& StaticClassId();
  const ClassID& GetClassID() const override { return StaticClassId(); }

  // ---- settings
  void SetItemsPrefix(const char* prefix) { m_prefix = prefix != nullptr ? prefix : ""; }
  const char* GetItemsPrefix() const { return m_prefix.c_str(); }
  void SetNoCheckOfDirtynessForUpdate(bool on) { m_noDirtyCheck = on; }
  void SetMaxItem(int count);
  int GetMaxItem() const { return m_maxItem; }
  void SetDataNumber(int count) { m_dataNumber = count; }
  void SetCircular(bool on) { m_circular = on; }
  bool IsCircular() const { return m_circular; }
  void SetCircularData(bool on) { m_circularData = on; }
  bool IsCircularData() const { return m_circularData; }
  void SetActive(bool on);
  bool IsActive() const { return m_active; }
  void SetWindowSize(int size) { m_windowSize = size; }
  int GetWindowSize() const { return m_windowSize; }
  void SetFocusIndex(int index);
  int GetFocusIndex() const { return m_focusIndex; }
  void SetCurrentIndex(int index);
  // Without notify no "DataItemChanged" is raised; true when the index changed.
  bool SetCurrentIndex(int index, bool notify);
  int GetCurrentIndex() const { return m_currentIndex; }
  void SetComputeIndex(int index);
  int GetComputeIndex() const { return m_computeIndex; }
  bool IsComputePending() const { return m_computePending; }
  // The navigation behaviours, once they have placed the window on ComputeIndex.
  void ClearComputePending() { m_computePending = false; }
  int GetChangedComputeItem() const { return m_changedComputeItem; }
  void SetItemsSource(const char* path);
  const char* GetItemsSource() const { return m_itemsSource.c_str(); }
  const char* GetObjectNameAtActualIndex() const { return m_nameAtIndex.c_str(); }
  void SetOffset(int offset) { m_offset = offset; }
  int GetOffset() const { return m_offset; }

  // ---- what the list behaviours read
  int GetItemCount() const { return m_items.Count(); }
  FastWidget* GetItem(int index) const { return index >= 0 && index < m_items.Count() ? m_items[index] : nullptr; }
  // The model's item count when the items source names one, else DataNumber.
  int GetDataNumber();
  // CurrentIndex + FocusIndex - offset; wrapped into the data when asked and circular. A circular list
  // without data answers -1.
  int ComputedIndex(bool wrap);

  // Looks up the items below the list again.
  void CollectItems();

  void RaiseNotification(const CObjectId& notification) override;
  void OnPlacedObjInit() override;
  DataView::IModelBinder* CreateProperty(const CObjectId& id) override;

 protected:
  void AfterDelivery(const CObjectId& action, const KIV::GVariant& value, const CObjectId& sender) override;

 private:
  void Raise(const char* name) { Notify(CObjectId(name), KIV::GVariant()); }
  void Fire(EventRegistry::EventNode* node, int item);
  // "SELECTED", "UPDATE_STARTED" and "UPDATE_FINISHED" fire their list events; others nothing.
  void FireForNotification(const CObjectId& notification);
  void UpdateComputePending();

  int m_maxItem = 99;
  int m_dataNumber = 0;
  bool m_circular = true;
  bool m_circularData = true;
  bool m_active = true;
  int m_windowSize = 1;
  int m_currentIndex = 0;
  int m_focusIndex = 0;
  int m_computeIndex = 0;
  int m_changedComputeItem = 0;
  int m_offset = 0;
  bool m_computePending = false;
  bool m_placedOnce = false;
  bool m_noDirtyCheck = false;
  KIV::TString<char> m_prefix;
  KIV::TString<char> m_itemsSource;
  KIV::TString<char> m_nameAtIndex;
  KIV::CGrowableArray<FastWidget*> m_items;
  EventRegistry::EventNode* m_pSelected = nullptr;
  EventRegistry::EventNode* m_pChanged = nullptr;
  EventRegistry::EventNode* m_pChangedStart = nullptr;
};

const ClassID& ListClassId();

}  // namespace Widgets
