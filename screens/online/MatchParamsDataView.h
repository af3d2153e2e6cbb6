#pragma once
// The match-parameter pages' data view: every option of the database with its list of values, the
// switches the selected lobby mode shows, and the page flags the movie reads. Created by class name
// "MatchParamsDataView" and shared through the screen layers under that name.
//
// An option value is a 32-bit number (a record identifier's hash, or a plain number) that a match
// description stores, and the text shown for it.
#include "genericlib/ClassID.h"
#include "genericlib/CObjectId.h"
#include "genericlib/text/TextEntry.h"
#include "kiv/core/TString.h"
#include "widgets/dataview/GenericDataViewArray.h"
#include "widgets/dataview/IModel.h"
#include "widgets/dataview/WrappedProperty.h"

namespace Widgets::DataView {

// One value of an option: "Name" is bound, the number is not.
class OptionValue : public IModel {
 public:
  OptionValue();
  OptionValue(const OptionValue&) = delete;
  OptionValue& operator=(const OptionValue&) = delete;
  static const ClassID& StaticClassId();
  const ClassID& GetClassID() const override { return StaticClassId(); }
  IModel* Clone() const override;

  // The number, then the text; both marked changed.
  void Set(KIV::uint32 number, const TextLib::TextEntry& text);
  KIV::uint32 GetNumber() const { return m_uValue; }
  const TextLib::TextEntry& GetName() const { return m_Name.value; }

 private:
  KIV::uint32 m_uValue = 0;
  WrappedProperty<TextLib::TextEntry> m_Name;
};

// One option: its "ValuesList" (with "Count") and the selected index (not bound).
class OptionInfo : public IModel {
 public:
  OptionInfo();
  OptionInfo(const OptionInfo&) = delete;
  OptionInfo& operator=(const OptionInfo&) = delete;
  static const ClassID& StaticClassId();
  const ClassID& GetClassID() const override { return StaticClassId(); }
  IModel* Clone() const override;

  GenericDataViewArray& GetValues() { return m_Values; }
  const GenericDataViewArray& GetValues() const { return m_Values; }
  // Null past the end.
  OptionValue* GetValue(unsigned index) const;
  KIV::uint32 currentIndex = 0;

 private:
  GenericDataViewArray m_Values;
};

// One switch of the page: which option's list it shows, its selected index and the option's name.
class SwitchInfo : public IModel {
 public:
  SwitchInfo();
  explicit SwitchInfo(const SwitchInfo& other);
  SwitchInfo& operator=(const SwitchInfo&) = delete;
  static const ClassID& StaticClassId();
  const ClassID& GetClassID() const override { return StaticClassId(); }
  IModel* Clone() const override { return new SwitchInfo(*this); }

  WrappedProperty<KIV::TString<char>> optionDataViewPath;  // "Options/<index>/ValuesList"
  WrappedProperty<int> currentIndex;
  WrappedProperty<TextLib::TextEntry> optionName;

 private:
  void AddChildren();
};

class MatchParamsDataView : public IModel {
 public:
  static constexpr const char* kClassName = "MatchParamsDataView";

  MatchParamsDataView();
  MatchParamsDataView(const MatchParamsDataView&) = delete;
  MatchParamsDataView& operator=(const MatchParamsDataView&) = delete;
  static const ClassID& StaticClassId();
  const ClassID& GetClassID() const override { return StaticClassId(); }
  // A new empty view, for the data-view creators by class name.
  static IModel* Create();

  OptionInfo* GetOption(unsigned index) const;
  SwitchInfo* GetSwitch(unsigned index) const;
  // The view shared under its class name; null while no page made it, or when the model there is of
  // another class.
  static MatchParamsDataView* Find();

  GenericDataViewArray options;
  GenericDataViewArray switches;
  GenericDataViewArray dlcSwitches;  // no second page of switches is offered
  WrappedProperty<bool> isDLCPage;
  WrappedProperty<bool> hasDLCPage;
  WrappedProperty<CObjectId> gameModeId;
};

}  // namespace Widgets::DataView
