/*
 * Presses or releases a button when an action found in a map arrives. Entries come in as text
 * lists, from a descriptor key or from model data, and both routes end in AddEntry. HandleAction
 * then looks the action up and resolves the stored path below the first target at that moment. The
 * two concrete classes differ only in the press flag and the key name they hand to the shared
 * base.
 */
#include "widgets/behaviours/ButtonPressBehaviour.h"

#include "flow/properties/SetPropertyFunctor.h"
#include "genericlib/text/CsvList.h"
#include "widgets/controls/Button.h"
#include "widgets/dataview/PropertyFunctors.h"

namespace Widgets {

namespace {
[[maybe_unused]] const bool g_buttonActionIdsBuilt = (ButtonPressBehaviourClassId(), ButtonReleaseBehaviourClassId(), true);

// When no functor can be made, the key is simply not registered.
template <class T>
void RegisterButtonActionKey(CPropertiesRegister& r, const ClassID& classId, const char* key) {
  using Functor = GSetPropretyFunctor1<T, DataView::StringArray<128>>;
  if (auto* functor = NewSetFunctor<Functor>(&T::AddEntry)) {
    r.InsertProperty(classId.GetId(), key, functor, CPropertiesRegister::kNullValue);
  }
}
}  // namespace

const ClassID& ButtonPressBehaviourClassId() {
  static const ClassID s_id("ButtonPressBehaviour", &BehaviourClassId());
  return s_id;
}
const ClassID& ButtonReleaseBehaviourClassId() {
  static const ClassID s_id("ButtonReleaseBehaviour", &BehaviourClassId());
  return s_id;
}

// The key is kept as a pointer, not copied, so it must outlive the behaviour; both subclasses pass
// string literals.
ButtonActionBehaviour::ButtonActionBehaviour(const char* name, View* ownerView, bool press, const char* key)
    : TBehaviour(name, ownerView), m_press(press), m_key(key) {}

// The path is resolved anew for each action, so a child that appears later is still found. The
// result is false throughout, which lets later behaviours see the action.
bool ButtonActionBehaviour::HandleAction(const CObjectId& action, const KIV::GVariant&, const CObjectId&) {
  const Text* path = m_paths.Find(action);
  Widget* target = GetTarget(0);
  if (path == nullptr || target == nullptr) return false;
  UIElement* element = path->IsEmpty() ? target : target->FindChild(path->c_str(), false);
  if (element == nullptr || !element->IsA(ButtonClassId())) return false;
  Button* button = static_cast<Button*>(element);
  if (m_press) {
    button->Press();
  } else {
    button->Release();
  }
  return false;
}

// A list with one item stores an empty path, which HandleAction reads as the target itself; items
// after the second are ignored.
void ButtonActionBehaviour::AddEntry(const DataView::StringArray<128>& items) {
  if (items.Count() < 1) return;
  m_paths.Insert(CObjectId(items[0].c_str()), Text(items.Count() > 1 ? items[1].c_str() : ""));
}

bool ButtonActionBehaviour::OnEntryData(DataView::IModel* model) {
  const KIV::TString<char>* text = nullptr;
  if (model == nullptr || !DataView::PeekAs<KIV::TString<char>>(model, &text)) return false;
  AddEntry(CsvStringList<128>(text->c_str()).GetItems());
  return false;
}

// The base call keeps the inherited requesters. m_key serves as the data name too, so data and
// descriptor use the same word.
void ButtonActionBehaviour::RegisterBindableProperties() {
  Behaviour::RegisterBindableProperties();
  auto* requester = new DataView::DataRequesterFunctor<ButtonActionBehaviour>(this, &ButtonActionBehaviour::OnEntryData);
  if (!AddDataRequester(m_key, requester)) delete requester;
}

void ButtonPressBehaviour::RegisterProperties(CPropertiesRegister& r) {
  RegisterButtonActionKey<ButtonPressBehaviour>(r, ButtonPressBehaviourClassId(), "PressAction");
}
void ButtonReleaseBehaviour::RegisterProperties(CPropertiesRegister& r) {
  RegisterButtonActionKey<ButtonReleaseBehaviour>(r, ButtonReleaseBehaviourClassId(), "ReleaseAction");
}

}  // namespace Widgets
