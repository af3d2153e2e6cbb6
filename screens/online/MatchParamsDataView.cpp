/*
 * Builds the tree of named models that describes a match's options and switches.
 * MatchParamsDataView is the root, with a list of OptionInfo, each holding a list of OptionValue,
 * and two lists of SwitchInfo. Constructors register the members as named children, and the
 * getters return a typed item or null. Objects are created with nothrow new, so Create and Clone
 * can return null and their callers must check.
 */
#include "screens/online/MatchParamsDataView.h"

#include <new>

#include "screens/common/PageContract.h"

namespace Widgets::DataView {

OptionValue::OptionValue() { AddChildByName("Name", &m_Name); }

const ClassID& OptionValue::StaticClassId() {
  static const ClassID s_id("OptionValue", nullptr);
  return s_id;
}

// The new object's constructor registers its own m_Name, so only the values are carried over and
// the copy shares no child with the source.
IModel* OptionValue::Clone() const {
  auto* copy = new (std::nothrow) OptionValue();
  if (copy != nullptr) {
    copy->m_uValue = m_uValue;
    copy->m_Name.value = m_Name.value;
  }
  return copy;
}

void OptionValue::Set(KIV::uint32 number, const TextLib::TextEntry& text) {
  m_uValue = number;
  // The number is not a registered child, so the change is flagged on the option value itself as
  // well as through its name.
  SetChanged(true);
  m_Name.SetValue(text);
}

OptionInfo::OptionInfo() : m_Values(new (std::nothrow) OptionValue()) { AddChildByName("ValuesList", &m_Values); }

const ClassID& OptionInfo::StaticClassId() {
  static const ClassID s_id("OptionInfo", nullptr);
  return s_id;
}

IModel* OptionInfo::Clone() const {
  auto* copy = new (std::nothrow) OptionInfo();
  // Only the current index is carried over. The copy's value list is the one its constructor made,
  // so the values have to be filled in again.
  if (copy != nullptr) copy->currentIndex = currentIndex;
  return copy;
}

OptionValue* OptionInfo::GetValue(unsigned index) const {
  IModel* item = m_Values.GetItem(index);
  // The class is checked before the cast, so a missing item and one of another class both give
  // null.
  return item != nullptr && item->GetClassID().IsA(OptionValue::StaticClassId().GetId()) ? static_cast<OptionValue*>(item) : nullptr;
}

SwitchInfo::SwitchInfo() {
  currentIndex.value = 0;
  AddChildren();
}

// The base is default-built and not copied, and AddChildren then registers this object's own
// members. Children taken over from other would point into that object.
SwitchInfo::SwitchInfo(const SwitchInfo& other) : IModel() {
  optionDataViewPath.value = other.optionDataViewPath.value;
  currentIndex.value = other.currentIndex.value;
  optionName.value = other.optionName.value;
  AddChildren();
}

// Shared by both constructors, so that originals and copies expose the same names.
void SwitchInfo::AddChildren() {
  AddChildByName("OptionDataViewPath", &optionDataViewPath);
  AddChildByName("CurrentIndex", &currentIndex);
  AddChildByName("OptionName", &optionName);
}

const ClassID& SwitchInfo::StaticClassId() {
  static const ClassID s_id("SwitchInfo", nullptr);
  return s_id;
}

MatchParamsDataView::MatchParamsDataView()
    : options(new (std::nothrow) OptionInfo()),
      switches(new (std::nothrow) SwitchInfo()),
      dlcSwitches(new (std::nothrow) SwitchInfo()) {
  isDLCPage.value = false;
  hasDLCPage.value = false;
  gameModeId.value = CObjectId();
  AddChildByName("Options", &options);
  AddChildByName("Switches", &switches);
  AddChildByName("DLCSwitches", &dlcSwitches);
  AddChildByName("IsDLCPage", &isDLCPage);
  AddChildByName("HasDLCPage", &hasDLCPage);
  AddChildByName("GameModeId", &gameModeId);
}

const ClassID& MatchParamsDataView::StaticClassId() {
  static const ClassID s_id(kClassName, nullptr);
  return s_id;
}

IModel* MatchParamsDataView::Create() { return new (std::nothrow) MatchParamsDataView(); }

OptionInfo* MatchParamsDataView::GetOption(unsigned index) const {
  IModel* item = options.GetItem(index);
  return item != nullptr && item->GetClassID().IsA(OptionInfo::StaticClassId().GetId()) ? static_cast<OptionInfo*>(item) : nullptr;
}

// Looks in the main switch list alone; dlcSwitches is not searched.
SwitchInfo* MatchParamsDataView::GetSwitch(unsigned index) const {
  IModel* item = switches.GetItem(index);
  return item != nullptr && item->GetClassID().IsA(SwitchInfo::StaticClassId().GetId()) ? static_cast<SwitchInfo*>(item) : nullptr;
}

// Looks the view up under the same kClassName that StaticClassId uses. Null means that no view was
// found or that it has another class, so callers must test the result.
MatchParamsDataView* MatchParamsDataView::Find() {
  IModel* view = Screens::FindDataView(kClassName);
  return view != nullptr && view->GetClassID().IsA(StaticClassId()) ? static_cast<MatchParamsDataView*>(view) : nullptr;
}

}  // namespace Widgets::DataView
