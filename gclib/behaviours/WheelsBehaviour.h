#pragma once
// GCLib::WheelsBehaviourInterface: the base of the behaviours that act per wheel. Each update first
// matches the input's wheels with the behaviour's graphic items: while the wheel count stays that of
// the items collected the list is kept; otherwise it is collected again, one item per input wheel whose
// graphic item the behaviour holds, in the input's wheel order.
//
// ParameterFields: a parameter value of "|"-separated key=value fields.
#include <string>

#include "gclib/behaviours/GraphicBehaviour.h"
#include "kiv/core/GrowableArray.h"

namespace GCLib {

class WheelsBehaviourInterface : public GraphicBehaviourInterface {
 public:
  WheelsBehaviourInterface() { m_uiExecutionFlags = IF_BEHAVIOUR_INPUT_EXISTS; }
  // Inputs of another class than the vehicle input leave the list alone.
  void Update(BehaviourInput* input) override;

  bool HaveWheelsChanged() const { return m_bWheelsChanged; }
  const KIV::CGrowableArray<GraphicItem*>& GetWheelItems() const { return m_WheelItems; }

 protected:
  // The record kept for input wheel place `at` while its item (the record's field `id`) is the input's
  // wheel there: a wheel list filled in another order must not give one wheel's record another's input.
  // Else the record `find` gives for the item, kept for the place when there is one.
  template <class Record, class Find>
  static Record* RecordAtWheelPlace(KIV::CGrowableArray<Record*>& kept, int at, KIV::uint64 itemId,
                                    KIV::uint64 Record::*id, const Find& find) {
    Record* record = at < kept.Count() ? kept[at] : nullptr;
    if (record != nullptr && record->*id == itemId) return record;
    record = find(itemId);
    if (record != nullptr && (at < kept.Count() || kept.Resize(at + 1))) kept[at] = record;
    return record;
  }

  // For a behaviour whose parts come from its items' objects: the wheels changed, or an object left an
  // item (and may be freed). Takes the item change either way. Behaviours that keep values read from
  // materials or poses at collection (the brake glow's base colours) keep to the wheel change alone.
  bool TakeWheelsOrItemsChanged() {
    const bool items = TakeItemsChanged();
    return items || m_bWheelsChanged;
  }

  bool m_bWheelsChanged = true;
  KIV::CGrowableArray<GraphicItem*> m_WheelItems;
};

class ParameterFields {
 public:
  explicit ParameterFields(const char* text) : m_Text(text != nullptr ? text : "") {}
  // The value of the field of that key; false when absent or empty (the caller keeps its default).
  bool Get(const char* key, std::string& value) const;
  // The identifier of the named field's value; the empty name's when not given.
  KIV::uint64 GetId(const char* key) const;

 private:
  std::string m_Text;
};

}  // namespace GCLib
