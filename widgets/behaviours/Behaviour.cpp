/*
 * Holds what is common to behaviours whatever the class of their targets: the ids, the enabled and
 * priority state, and the delivery of an action to something named below the first target. The
 * state is written by descriptor setters or by model data arriving through requesters, and both
 * end in the same two fields. Events leave through SendEvent, which the template class supplies,
 * so a disabled behaviour or one without a target sends none. The free functions at the end
 * resolve a dotted path to a bound property, the way behaviours read and write values by name.
 */
#include "widgets/behaviours/Behaviour.h"

#include <cstring>

#include "flow/properties/SetPropertyFunctor.h"
#include "widgets/core/FastWidget.h"
#include "widgets/dataview/PropertyFunctors.h"
#include "widgets/dataview/WrappedProperty.h"
#include "widgets/views/View.h"

namespace Widgets {

const ClassID& BehaviourClassId() {
  static const ClassID s_id("Behaviour", &PluginClassId());
  return s_id;
}

const CObjectId& BehaviourInitId() {
  static const CObjectId s_id("INIT");
  return s_id;
}
const CObjectId& SortBehavioursPriorityId() {
  static const CObjectId s_id("SORT_BEHAVIOURS_PRIORITY");
  return s_id;
}

namespace {
// Calls the id functions during static initialisation, parent class first, so these ids do not
// wait for their first use to be built.
[[maybe_unused]] const bool g_behaviourIdsBuilt =
    (BehaviourClassId(), BehaviourInitId(), SortBehavioursPriorityId(), true);

}  // namespace

// One shared object that lives until the program ends, so the returned reference can be passed on
// freely.
const KIV::GVariant& Behaviour::NoValue() {
  static const KIV::GVariant s_empty{};
  return s_empty;
}

void Behaviour::RegisterProperties(CPropertiesRegister& r) {
  const char* const none = CPropertiesRegister::kNullValue;
  r.RegisterProperty<Behaviour, bool>("Enabled", &Behaviour::SetEnabled, none);
  r.RegisterProperty<Behaviour, int>("Priority", &Behaviour::SetPriority, none);
}

// The value itself lives in m_enabledValue, which IsEnabled reads; the property reaches it through
// the bound setter and getter.
Behaviour::Behaviour(const char* name, View* ownerView) : Plugin(name, ownerView), m_enabled("Enabled", true) {
  m_enabled.BindSetter(this, &Behaviour::SetEnabled);
  m_enabled.BindGetter(this, &Behaviour::GetEnabledForProperty);
  RegisterElement(&m_enabled);
}

// m_enabled was registered by address and dies before the Plugin base does, so the element list is
// emptied first.
Behaviour::~Behaviour() { ClearElements(); }

// A requester that is refused still belongs to this method and is deleted here; an accepted one is
// left to the plug-in.
void Behaviour::RegisterBindableProperties() {
  auto* enabled = new DataView::DataRequesterFunctor<Behaviour>(this, &Behaviour::OnEnabledData);
  if (!AddDataRequester("Enabled", enabled)) delete enabled;
  auto* priority = new DataView::DataRequesterFunctor<Behaviour>(this, &Behaviour::OnPriorityData);
  if (!AddDataRequester("Piority", priority)) delete priority;
}

bool Behaviour::OnEnabledData(DataView::IModel* model) {
  // Peeked, not read: a model that holds no boolean (nor converts to one) changes nothing.
  const bool* value = nullptr;
  if (model != nullptr && DataView::PeekAs<bool>(model, &value)) m_enabled.Set(*value);
  return false;
}

// Unlike SetPriority, this also asks for a new sort. The request goes through GetTarget(0), so a
// disabled behaviour stores the priority but sends nothing.
bool Behaviour::OnPriorityData(DataView::IModel* model) {
  const int* value = nullptr;
  if (model == nullptr || !DataView::PeekAs<int>(model, &value)) return false;
  m_priority = *value;
  SendEvent(SortBehavioursPriorityId(), NoValue());
  return false;
}

// Tries a behaviour, then a widget, then (if views is set) a view, and stops at the first match.
// The result tells whether a receiver was found, not what it did with the action.
bool Behaviour::SendToNamed(const CObjectId& action, const char* name, bool views) {
  UIElement* target = GetTargetElement(0);
  if (target == nullptr) return false;
  if (name == nullptr || name[0] == '\0' || std::strcmp(name, "Default") == 0) {
    SendEvent(action, NoValue());
    return true;
  }
  UIElement* found = target->FindChildOfClass(name, BehaviourClassId(), false);
  if (found != nullptr && found->IsA(BehaviourClassId())) {
    // A direct call: the named behaviour has finished with the action before this returns, while
    // widgets and views get theirs posted.
    static_cast<Behaviour*>(found)->HandleAction(action, NoValue(), GetElementId());
    return true;
  }
  found = target->FindChildOfClass(name, FastWidgetClassId(), false);
  if (found != nullptr && found->IsA(FastWidgetClassId())) {
    PostActionTo(found, action, NoValue(), GetElementId());
    return true;
  }
  if (!views) return false;
  found = target->FindChildOfClass(name, ViewClassId(), false);
  if (found == nullptr || !found->IsA(ViewClassId())) return false;
  PostActionTo(found, action, NoValue(), GetElementId());
  return true;
}

void Behaviour::SendActionToNamed(const CObjectId& action, const char* name) { SendToNamed(action, name, false); }

void Behaviour::SendActionToNamedOrView(const CObjectId& action, const char* name) { SendToNamed(action, name, true); }

DataView::UIGenericInterfaceProperty* FindPropertyByPath(UIElement* element, const char* path) {
  if (element == nullptr || path == nullptr) return nullptr;
  // Splits at the last dot, so the child part may hold dots itself: in "a.b.name" the dot is at
  // offset 3, which gives the child "a.b" and the property "name".
  const char* dot = std::strrchr(path, '.');
  UIElement* owner = element;
  const char* name = path;
  if (dot != nullptr) {
    const KIV::TString<char> child(path, static_cast<int>(dot - path));
    owner = element->FindChild(child.c_str(), false);
    name = dot + 1;
  }
  if (owner == nullptr) return nullptr;
  // A widget makes its bound properties when first asked for them by name.
  if (owner->IsA(FastWidgetClassId())) {
    return dynamic_cast<DataView::UIGenericInterfaceProperty*>(static_cast<FastWidget*>(owner)->GetPropertyByName(name));
  }
  // The cast gives null both for a missing element and for one that is not a property.
  return dynamic_cast<DataView::UIGenericInterfaceProperty*>(owner->FindChildElementByName(name));
}

// True means that the property was found, not that it could parse the text. A null text is passed
// on as an empty one.
bool SetPropertyFromText(UIElement* element, const char* path, const char* text) {
  DataView::UIGenericInterfaceProperty* property = FindPropertyByPath(element, path);
  if (property == nullptr) return false;
  property->SetFromString(text != nullptr ? text : "");
  return true;
}

}  // namespace Widgets
