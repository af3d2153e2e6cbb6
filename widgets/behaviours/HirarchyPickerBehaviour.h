#pragma once
// HirarchyPickerBehaviour: a row of named children of its target widget (or of named behaviours)
// of which one is selected by an index: the target's property "IndexPropertyName" read on
// "DoHierarchyAction" (as a coefficient over the row with "UseIndexPropertyAsCoef"), or "Index" set
// directly. "KindOfAction" says what the children get: enabled, visible, the focus, a state or a
// frame label, by whether they are the selected one, before it or after it.
#include "kiv/core/FixedArray.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/TString.h"
#include "widgets/behaviours/Behaviour.h"
#include "widgets/core/Widget.h"

class CPropertiesRegister;

namespace Widgets {

const ClassID& HirarchyPickerBehaviourClassId();

class HirarchyPickerBehaviour : public TBehaviour<Widget> {
 public:
  using Text = KIV::TString<char>;
  using ShortText = KIV::TString<char, KIV::FixedArray<char, 32>>;
  using Parameters = DataView::StringArray<32>;

  HirarchyPickerBehaviour(const char* name, View* ownerView);
  ~HirarchyPickerBehaviour() override;

  const ClassID& GetClassID() const override { return HirarchyPickerBehaviourClassId(); }
  // "DoHierarchyAction" only; always false.
  bool HandleAction(const CObjectId& action, const KIV::GVariant& value, const CObjectId& sender) override;
  // The picking from the index property; false when nothing was selected.
  bool DoHierarchyAction();

  void AddHierarchyRoot(Text name);
  void AddMultipleHierarchyRoot(Text prefix);
  void SetIndex(unsigned int index);
  unsigned int GetIndex() { return m_index; }
  void SetUseIndexAsCoef(bool on) { m_useCoef = on; }
  // after, selected [, before]
  void SetStates(const Parameters& items);
  void SetLabels(const Parameters& items);
  static void RegisterProperties(CPropertiesRegister& r);

  const KIV::CGrowableArray<Text>& GetNames() const { return m_names; }

  DataView::UIProperty<Text> currentWidgetName{"CurrentWidgetName"};
  DataView::UIProperty<Text> indexPropertyName{"IndexPropertyName", Text("RangeValue")};
  DataView::UIProperty<CObjectId> kindOfAction{"KindOfAction", CObjectId("HierarchyWidget_SetEnable")};

 private:
  enum class Place { kBefore, kSelected, kAfter };
  void ApplyTo(Widget* child, Place place);
  void ApplyToWidgets(int index, bool useBefore);
  Text GetEmpty() { return Text(); }

  DataView::UIProperty<Text> m_addRoot{"AddHierarchyRoot"};
  DataView::UIProperty<Text> m_addMultipleRoot{"AddMultipleHierarchyRoot"};
  DataView::UIProperty<unsigned int> m_indexProperty{"Index", 0u};
  unsigned int m_index = 0;
  bool m_useCoef = false;
  ShortText m_selectedState{"State_Selected"};
  ShortText m_afterState{"State_Default"};
  ShortText m_beforeState{"State_Default"};
  ShortText m_selectedLabel;
  ShortText m_afterLabel;
  ShortText m_beforeLabel;
  KIV::CGrowableArray<Text> m_names;
};

}  // namespace Widgets
