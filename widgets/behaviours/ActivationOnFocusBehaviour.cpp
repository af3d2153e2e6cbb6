/*
 * Maps button names to lists of dependent names and copies each button's pad focus onto its
 * dependents. Descriptor entries and bound text fill the map; the init action, a refresh and the
 * view's focus changes each run the same full pass, ApplyFocus. The pass looks the names up below
 * the target again each time, so no widget pointers are kept between passes.
 */
#include "widgets/behaviours/ActivationOnFocusBehaviour.h"

#include <cstring>

#include "flow/properties/SetPropertyFunctor.h"
#include "genericlib/text/CsvList.h"
#include "widgets/controls/Button.h"
#include "widgets/core/FastWidget.h"
#include "widgets/views/View.h"

namespace Widgets {

namespace {
[[maybe_unused]] const bool g_activationOnFocusIdBuilt = (ActivationOnFocusBehaviourClassId(), true);
const char* const kActivationSelf = "this";
}  // namespace

const ClassID& ActivationOnFocusBehaviourClassId() {
  static const ClassID s_id("ActivationOnFocusBehaviour", &BehaviourClassId());
  return s_id;
}

ActivationOnFocusBehaviour::ActivationOnFocusBehaviour(const char* name, View* ownerView) : TBehaviour(name, ownerView) {
  m_addProperty.BindSetter(this, &ActivationOnFocusBehaviour::OnAddText);
  RegisterElement(&m_addProperty);
  // The view tells its registered behaviours of every focus change.
  if (ownerView != nullptr) ownerView->AddBehaviour(this);
}

ActivationOnFocusBehaviour::~ActivationOnFocusBehaviour() {
  if (View* view = GetOwnerView()) view->RemoveBehaviour(this);
  // m_addProperty was registered by address and is a member, destroyed before the base class; the
  // elements are cleared while it still exists.
  ClearElements();
}

void ActivationOnFocusBehaviour::OnAddText(Text text) { AddBehaviourManaged(CsvStringList<64>(text.c_str()).GetItems()); }

// One item "Glow" goes to the list under "this"; "Play" and "Glow" put "Glow" in the list under
// "Play". Repeated keys add to the same list, items after the second are ignored, and a pair with
// an empty half is dropped.
void ActivationOnFocusBehaviour::AddBehaviourManaged(const Parameters& items) {
  if (items.Count() == 1) {
    m_managed.GetOrInsert(Text(kActivationSelf))->PushBack(Text(items[0].c_str()));
  } else if (items.Count() >= 2 && !items[0].IsEmpty() && !items[1].IsEmpty()) {
    m_managed.GetOrInsert(Text(items[0].c_str()))->PushBack(Text(items[1].c_str()));
  }
}

bool ActivationOnFocusBehaviour::HandleAction(const CObjectId& action, const KIV::GVariant&, const CObjectId&) {
  if (action == WidgetInitId()) ApplyFocus();
  return false;
}

void ActivationOnFocusBehaviour::OnFocusChanged(const ZNavigationFocus* focus) {
  TBehaviour::OnFocusChanged(focus);
  ApplyFocus();
}

void ActivationOnFocusBehaviour::Refresh() {
  TBehaviour::Refresh();
  ApplyFocus();
}

void ActivationOnFocusBehaviour::ApplyFocus() {
  Widget* target = GetTarget(0);
  if (target == nullptr) return;
  for (const auto& entry : m_managed) {
    const bool self = std::strcmp(entry.key.c_str(), kActivationSelf) == 0;
    UIElement* element = self ? target : target->FindChild(entry.key.c_str(), true);
    // The class is checked before the cast; a missing button leaves its dependents as they were.
    if (element == nullptr || !element->IsA(ButtonClassId())) continue;
    const bool focused = static_cast<Button*>(element)->HasPadFocus();
    for (const Text& name : entry.value) {
      // Dependents are searched below the target, not below the button, and a behaviour wins over
      // a widget of the same name.
      UIElement* found = target->FindChildOfClass(name.c_str(), BehaviourClassId(), true);
      if (found != nullptr) {
        static_cast<Behaviour*>(found)->EnabledProperty().Set(focused);
        continue;
      }
      // A widget of that name shows its clip only while the button has the focus.
      found = target->FindChildOfClass(name.c_str(), WidgetClassId(), true);
      // The button itself is left out, or losing the focus would switch it off.
      if (found != nullptr && found != element) static_cast<FastWidget*>(found)->SetEnable(focused);
    }
  }
}

void ActivationOnFocusBehaviour::RegisterProperties(CPropertiesRegister& r) {
  using Functor = GSetPropretyFunctor1<ActivationOnFocusBehaviour, Parameters>;
  if (auto* functor = NewSetFunctor<Functor>(&ActivationOnFocusBehaviour::AddBehaviourManaged)) {
    r.InsertProperty(ActivationOnFocusBehaviourClassId().GetId(), "AddBehaviourManaged", functor,
                     CPropertiesRegister::kNullValue);
  }
}

}  // namespace Widgets
