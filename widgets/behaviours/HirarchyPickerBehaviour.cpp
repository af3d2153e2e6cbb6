/*
 * Applies one kind of change across a list of names looked up under the target widget, with one
 * position treated as selected. The two add setters collect the names first, and their order is
 * the index order. An index then arrives by one of two paths: the action reads a float property of
 * the target, while the Index property calls SetIndex. Both can lead to ApplyToWidgets, which
 * looks up each name afresh and lets ApplyTo act by its place in the list; enabling behaviours has
 * its own loop in DoHierarchyAction.
 */
#include "widgets/behaviours/HirarchyPickerBehaviour.h"

#include <cmath>
#include <string>

#include "flow/properties/SetPropertyFunctor.h"
#include "widgets/behaviours/BoundPropertyKey.h"
#include "widgets/controls/Button.h"

namespace Widgets {

namespace {
struct PickerNames {
  CObjectId doAction{"DoHierarchyAction"}, finished{"HierarchyActionFinished"}, setEnable{"HierarchyWidget_SetEnable"},
      setVisible{"HierarchyWidget_SetVisible"}, setFocus{"HierarchyWidget_SetFocus"}, setState{"HierarchyWidget_SetState"},
      goToLabel{"HierarchyWidget_GoToLabel"}, enableAndLabel{"HierarchyWidget_SetEnableAndGoToLabel"},
      behaviourEnable{"HierarchyBehaviour_SetEnable"};
};
// Built on the first call, so the ids can be used during static initialisation whatever order the
// source files start in.
const PickerNames& PickerN() {
  static const PickerNames s_names;
  return s_names;
}
[[maybe_unused]] const bool g_pickerIdsBuilt = (HirarchyPickerBehaviourClassId(), PickerN(), true);
}  // namespace

const ClassID& HirarchyPickerBehaviourClassId() {
  static const ClassID s_id("HirarchyPickerBehaviour", &BehaviourClassId());
  return s_id;
}

HirarchyPickerBehaviour::HirarchyPickerBehaviour(const char* name, View* ownerView) : TBehaviour(name, ownerView) {
  // Writing one of the two add properties runs its setter, so each write adds to m_names. Their
  // getter returns an empty text, as there is no single value to read back.
  m_addRoot.BindSetter(this, &HirarchyPickerBehaviour::AddHierarchyRoot);
  m_addRoot.BindGetter(this, &HirarchyPickerBehaviour::GetEmpty);
  m_addMultipleRoot.BindSetter(this, &HirarchyPickerBehaviour::AddMultipleHierarchyRoot);
  m_addMultipleRoot.BindGetter(this, &HirarchyPickerBehaviour::GetEmpty);
  m_indexProperty.BindSetter(this, &HirarchyPickerBehaviour::SetIndex);
  m_indexProperty.BindGetter(this, &HirarchyPickerBehaviour::GetIndex);
  for (DataView::IModelBinder* p : std::initializer_list<DataView::IModelBinder*>{
           &currentWidgetName, &indexPropertyName, &kindOfAction, &m_addRoot, &m_addMultipleRoot, &m_indexProperty}) {
    RegisterElement(p);
  }
}

HirarchyPickerBehaviour::~HirarchyPickerBehaviour() { ClearElements(); }

bool HirarchyPickerBehaviour::HandleAction(const CObjectId& action, const KIV::GVariant&, const CObjectId&) {
  if (action == PickerN().doAction) DoHierarchyAction();
  return false;
}

void HirarchyPickerBehaviour::AddHierarchyRoot(Text name) { m_names.PushBack(name); }

// Tries prefix0, prefix1 and so on, up to the target's child count, and keeps the names that exist
// now: with four children and the prefix Item it tries Item0 to Item3. Gaps are skipped, and
// without a target nothing is added.
void HirarchyPickerBehaviour::AddMultipleHierarchyRoot(Text prefix) {
  Widget* target = GetTarget(0);
  if (target == nullptr) return;
  const unsigned count = target->GetChildCount();
  for (unsigned i = 0; i < count; ++i) {
    const std::string name = std::string(prefix.c_str()) + std::to_string(i);
    if (target->FindChildOfClass(name.c_str(), WidgetClassId(), false) != nullptr) m_names.PushBack(Text(name.c_str()));
  }
}

void HirarchyPickerBehaviour::ApplyTo(Widget* child, Place place) {
  const PickerNames& n = PickerN();
  const CObjectId& kind = kindOfAction.GetStored();
  const bool selected = place == Place::kSelected;
  if (kind == n.setEnable || kind == n.enableAndLabel) child->SetEnabled(selected);
  if (kind == n.setVisible) child->SetVisible(selected);
  // Focus reaches this point only through SetIndex, because DoHierarchyAction turns that kind
  // away.
  if (kind == n.setFocus && selected && child->IsA(ButtonClassId())) static_cast<Button*>(child)->RequestFocus();
  if (kind == n.setFocus && selected && child->IsA(FrameButtonClassId())) static_cast<FrameButton*>(child)->RequestFocus();
  if (kind == n.setState) {
    child->SetState((selected ? m_selectedState : place == Place::kBefore ? m_beforeState : m_afterState).c_str());
  }
  if (kind == n.goToLabel || kind == n.enableAndLabel) {
    const ShortText& label = selected ? m_selectedLabel : place == Place::kBefore ? m_beforeLabel : m_afterLabel;
    // Labels start empty, and an empty one queues nothing for children in that place.
    if (!label.IsEmpty()) child->QueueGoToLabel(label.c_str(), nullptr, nullptr, 0);
  }
}

// An index outside the list, such as -1, selects no child. With useBefore false, children ahead of
// the index count as after too: for index 2, children 0, 1 and 3 all get the after value.
void HirarchyPickerBehaviour::ApplyToWidgets(int index, bool useBefore) {
  Widget* target = GetTarget(0);
  if (target == nullptr) return;
  for (int i = 0; i < m_names.Count(); ++i) {
    UIElement* found = target->FindChildOfClass(m_names[i].c_str(), WidgetClassId(), false);
    if (found == nullptr) continue;
    const Place place = i == index ? Place::kSelected : useBefore && i < index ? Place::kBefore : Place::kAfter;
    ApplyTo(static_cast<Widget*>(found), place);
    // Set only once the child was found, so a missing selected child leaves the previous name
    // standing.
    if (i == index) currentWidgetName.Set(m_names[i]);
  }
}

bool HirarchyPickerBehaviour::DoHierarchyAction() {
  Widget* target = GetTarget(0);
  if (target == nullptr) return false;
  const PickerNames& n = PickerN();
  const CObjectId& kind = kindOfAction.GetStored();
  const bool widgetKind = kind == n.setEnable || kind == n.setVisible || kind == n.setState || kind == n.goToLabel ||
                          kind == n.enableAndLabel;
  if (!widgetKind && kind != n.behaviourEnable) return false;
  float value = 0.0f;
  if (!GetPropertyValue<float>(target, indexPropertyName.GetStored().c_str(), &value)) return false;
  const int count = m_names.Count();
  float picked = value;
  // The value is a share of the list: with four names 0.5 gives 2.0, and 1.0 gives 4.0, clamped to
  // 3. An empty list clamps to -1, which the range test below rejects.
  if (m_useCoef) {
    const float e = value * static_cast<float>(count);
    picked = std::fmin(std::fmax(e, 0.0f), static_cast<float>(count - 1));
  }
  // A value outside any index (NaN, beyond the row) selects nothing.
  if (!(picked > -1.0f && picked < static_cast<float>(count))) return false;
  // Truncation goes towards zero, so 2.9 picks 2, and -0.5, which passed the test above, picks 0.
  const int index = static_cast<int>(std::trunc(picked));
  if (index < 0 || index >= count) return false;
  if (widgetKind) {
    ApplyToWidgets(index, true);
  } else {
    for (int i = 0; i < count; ++i) {
      UIElement* found = target->FindChildOfClass(m_names[i].c_str(), BehaviourClassId(), true);
      if (found == nullptr) continue;
      static_cast<Behaviour*>(found)->EnabledProperty().Set(i == index);
      currentWidgetName.Set(m_names[i]);
    }
  }
  SendEvent(n.finished, NoValue());
  return true;
}

// The index is stored even without a target, so GetIndex returns it although no child changed.
// Values too large for int become -1 and select nothing, yet with a target the finished event is
// still sent.
void HirarchyPickerBehaviour::SetIndex(unsigned int index) {
  m_index = index;
  if (GetTarget(0) == nullptr) return;
  ApplyToWidgets(index > 0x7FFFFFFFu ? -1 : static_cast<int>(index), false);
  SendEvent(PickerN().finished, NoValue());
}

// Fewer than two items change nothing. With two, the before place takes the after text, so Off and
// On give Off on both sides of the selected child.
void HirarchyPickerBehaviour::SetStates(const Parameters& items) {
  if (items.Count() < 2) return;
  m_afterState = items[0].c_str();
  m_selectedState = items[1].c_str();
  m_beforeState = items.Count() > 2 ? items[2].c_str() : items[0].c_str();
}

void HirarchyPickerBehaviour::SetLabels(const Parameters& items) {
  if (items.Count() < 2) return;
  m_afterLabel = items[0].c_str();
  m_selectedLabel = items[1].c_str();
  m_beforeLabel = items.Count() > 2 ? items[2].c_str() : items[0].c_str();
}

void HirarchyPickerBehaviour::RegisterProperties(CPropertiesRegister& r) {
  const ClassID& id = HirarchyPickerBehaviourClassId();
  // The non-null defaults repeat the initial values of the bound members, so a change to one
  // belongs in both places.
  RegisterBoundPropertyKeys(r, id, {{"CurrentWidgetName", ""}, {"IndexPropertyName", "RangeValue"},
                                    {"KindOfAction", "HierarchyWidget_SetEnable"}, {"AddHierarchyRoot", CPropertiesRegister::kNullValue},
                                    {"AddMultipleHierarchyRoot", CPropertiesRegister::kNullValue}, {"Index", CPropertiesRegister::kNullValue}});
  const CObjectId& c = id.GetId();
  if (auto* f = NewSetFunctor<GSetPropretyFunctor1<HirarchyPickerBehaviour, bool>>(&HirarchyPickerBehaviour::SetUseIndexAsCoef)) {
    r.InsertProperty(c, "UseIndexPropertyAsCoef", f, "false");
  }
  using List = GSetPropretyFunctor1<HirarchyPickerBehaviour, Parameters>;
  if (auto* f = NewSetFunctor<List>(&HirarchyPickerBehaviour::SetStates)) r.InsertProperty(c, "State", f, CPropertiesRegister::kNullValue);
  if (auto* f = NewSetFunctor<List>(&HirarchyPickerBehaviour::SetLabels)) r.InsertProperty(c, "Labels", f, CPropertiesRegister::kNullValue);
}

}  // namespace Widgets
