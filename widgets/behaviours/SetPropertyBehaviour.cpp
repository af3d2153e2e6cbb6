#include "widgets/behaviours/SetPropertyBehaviour.h"

#include <cstring>

#include "flow/properties/SetPropertyFunctor.h"
#include "widgets/controls/List.h"
#include "widgets/controls/Progress.h"
#include "widgets/plugins/ChildWidgetAccess.h"

namespace Widgets {

namespace {

struct SetPropertyNames {
  CObjectId start{"SetPropertyStart"}, link{"RuntimeLinkStart"}, startFinish{"SetPropertyFinish"},
      linkFinish{"RuntimeLinkFinish"};
};
const SetPropertyNames& SetPropertyN() {
  static const SetPropertyNames s_names;
  return s_names;
}

[[maybe_unused]] const bool g_setPropertyIdsBuilt = (SetPropertyBehaviourClassId(), SetPropertyN(), true);

using Text = SetPropertyBehaviour::Text;

// The name of the first target's first child of the class; empty without one.
Text FirstChildName(SetPropertyBehaviour* behaviour, const ClassID& classId) {
  UIElement* target = behaviour->GetTarget(0);
  UIElement* child = target != nullptr ? target->GetChildOfClass(0, classId) : nullptr;
  return Text(child != nullptr ? child->GetName() : "");
}

bool Handled(KIV::eVariantType type) {
  switch (type) {
    case KIV::kVariantBool:
    case KIV::kVariantInt:
    case KIV::kVariantUInt:
    case KIV::kVariantReal:
    case KIV::kVariantString:
    case KIV::kVariantObjectId: return true;
    default: return false;
  }
}

// The property under path read as T, whichever way of handing values it was declared with.
template <class T>
bool Read(UIElement* element, const char* path, T* out) {
  DataView::UIGenericInterfaceProperty* property = FindPropertyByPath(element, path);
  if (auto* byValue = dynamic_cast<DataView::UIInterfaceProperty<T>*>(property)) {
    if (!byValue->HasValue()) return false;
    *out = byValue->Get();
    return true;
  }
  if (auto* byReference = dynamic_cast<DataView::UIInterfaceProperty<T, const T&>*>(property)) {
    if (!byReference->HasValue()) return false;
    *out = byReference->Get();
    return true;
  }
  if constexpr (std::is_same_v<T, Text>) {
    if (auto* pointer = dynamic_cast<DataView::UIInterfaceProperty<const char*>*>(property)) {
      if (!pointer->HasValue()) return false;
      const char* text = pointer->Get();
      *out = Text(text != nullptr ? text : "");
      return true;
    }
  }
  return false;
}

template <class T>
bool Write(UIElement* element, const char* path, const T& value) {
  DataView::UIGenericInterfaceProperty* property = FindPropertyByPath(element, path);
  if (auto* byValue = dynamic_cast<DataView::UIInterfaceProperty<T>*>(property)) {
    byValue->Set(value);
    return true;
  }
  if (auto* byReference = dynamic_cast<DataView::UIInterfaceProperty<T, const T&>*>(property)) {
    byReference->Set(value);
    return true;
  }
  if constexpr (std::is_same_v<T, Text>) {
    if (property == nullptr) return false;
    property->SetFromString(value.c_str());
    return true;
  }
  return false;
}

template <class D>
bool WriteConverted(UIElement* element, const char* path, DataView::IModel& source) {
  const D* converted = nullptr;
  if (!DataView::PeekAs<D>(&source, &converted)) return false;
  const D value = *converted;
  return Write<D>(element, path, value);
}

template <class S>
bool CopyFrom(UIElement* element, const SetPropertyBehaviour::Assignment& a) {
  S value{};
  if (!Read<S>(element, a.source.c_str(), &value)) return false;
  if (a.sourceType == a.destinationType) return Write<S>(element, a.destination.c_str(), value);
  DataView::WrappedProperty<S> temporary(value);
  const char* path = a.destination.c_str();
  switch (a.destinationType) {
    case KIV::kVariantBool: return WriteConverted<bool>(element, path, temporary);
    case KIV::kVariantInt: return WriteConverted<int>(element, path, temporary);
    case KIV::kVariantUInt: return WriteConverted<unsigned int>(element, path, temporary);
    case KIV::kVariantReal: return WriteConverted<float>(element, path, temporary);
    case KIV::kVariantString: return WriteConverted<Text>(element, path, temporary);
    case KIV::kVariantObjectId: return WriteConverted<CObjectId>(element, path, temporary);
    default: return false;
  }
}

KIV::eVariantType TypeOf(const char* name) { return KIV::GVariant::String2Type(name); }

}  // namespace

const ClassID& SetPropertyBehaviourClassId() {
  static const ClassID s_id("SetPropertyBehaviour", &BehaviourClassId());
  return s_id;
}

SetPropertyBehaviour::SetPropertyBehaviour(const char* name, View* ownerView) : TBehaviour(name, ownerView) {
  m_functions.Insert(CObjectId("FirstListChild"),
                     [](SetPropertyBehaviour* b) { return FirstChildName(b, ListClassId()); });
  m_functions.Insert(CObjectId("FirstProgressChild"),
                     [](SetPropertyBehaviour* b) { return FirstChildName(b, ProgressClassId()); });
}

SetPropertyBehaviour::~SetPropertyBehaviour() = default;

bool SetPropertyBehaviour::HandleAction(const CObjectId& action, const KIV::GVariant&, const CObjectId&) {
  UIElement* target = GetTarget(0);
  if (target == nullptr) return false;
  const SetPropertyNames& n = SetPropertyN();
  if (action == n.start) {
    for (int i = 0; i < m_assignments.Count(); ++i) Apply(target, m_assignments[i]);
    SendEvent(n.startFinish, NoValue());
  } else if (action == n.link) {
    ConnectLinks(target);
    SendEvent(n.linkFinish, NoValue());
  }
  return false;
}

bool SetPropertyBehaviour::Copy(UIElement* element, const Assignment& a) {
  if (element == nullptr || !Handled(a.sourceType) || !Handled(a.destinationType)) return false;
  switch (a.sourceType) {
    case KIV::kVariantBool: return CopyFrom<bool>(element, a);
    case KIV::kVariantInt: return CopyFrom<int>(element, a);
    case KIV::kVariantUInt: return CopyFrom<unsigned int>(element, a);
    case KIV::kVariantReal: return CopyFrom<float>(element, a);
    case KIV::kVariantString: return CopyFrom<Text>(element, a);
    case KIV::kVariantObjectId: return CopyFrom<CObjectId>(element, a);
    default: return false;
  }
}

void SetPropertyBehaviour::Apply(UIElement* element, const Assignment& a) {
  switch (a.kind) {
    case kValue: SetPropertyFromText(element, a.destination.c_str(), a.value.c_str()); break;
    case kReference: Copy(element, a); break;
    case kFunction:
      if (const TextFunction* function = m_functions.Find(a.function)) {
        SetPropertyFromText(element, a.destination.c_str(), (*function)(this).c_str());
      }
      break;
    case kPathResolution: {
      Text text;
      if (!Read<Text>(element, a.source.c_str(), &text)) break;
      Text resolved = text;
      // "#" parts name properties of the element; without a resolver the text stays as read.
      if (IChildWidgetAccess* access = GetChildWidgetAccess()) {
        if (!access->ResolveExpression(element, text.c_str(), resolved)) break;
      }
      SetPropertyFromText(element, a.destination.c_str(), resolved.c_str());
      break;
    }
    default: break;
  }
}

void SetPropertyBehaviour::ConnectLinks(UIElement* element) {
  for (int i = 0; i < m_links.Count(); ++i) {
    if (m_links[i].linkedSource != nullptr) continue;
    DataView::UIGenericInterfaceProperty* source = FindPropertyByPath(element, m_links[i].source.c_str());
    if (source == nullptr) continue;
    Copy(element, m_links[i]);
    source->AddListener(this);
    m_links[i].linkedSource = source;
  }
}

void SetPropertyBehaviour::OnPropertyChanged(DataView::UIGenericInterfaceProperty* property) {
  UIElement* target = GetTarget(0);
  if (target == nullptr || property == nullptr) return;
  for (int i = 0; i < m_links.Count(); ++i) {
    if (m_links[i].linkedSource == property) Copy(target, m_links[i]);
  }
}

void SetPropertyBehaviour::AddPropertyToSet(const Parameters& items) {
  if (items.Count() < 2) return;
  Assignment a;
  a.destination = items[0].c_str();
  a.kind = kValue;
  a.value = items[1].c_str();
  m_assignments.PushBack(a);
}

SetPropertyBehaviour::Assignment SetPropertyBehaviour::Reference(const Parameters& items) {
  Assignment a;
  a.destination = items[0].c_str();
  a.source = items[1].c_str();
  a.kind = kReference;
  a.sourceType = TypeOf(items[2].c_str());
  a.destinationType = items.Count() > 3 ? TypeOf(items[3].c_str()) : a.sourceType;
  return a;
}

void SetPropertyBehaviour::AddPropertyToSetByReference(const Parameters& items) {
  if (items.Count() < 3) return;
  if (std::strcmp(items[2].c_str(), "PathResolution") == 0) {
    Assignment a;
    a.destination = items[0].c_str();
    a.source = items[1].c_str();
    a.kind = kPathResolution;
    a.sourceType = KIV::kVariantString;
    a.destinationType = items.Count() > 3 ? TypeOf(items[3].c_str()) : KIV::kVariantString;
    m_assignments.PushBack(a);
    return;
  }
  m_assignments.PushBack(Reference(items));
}

void SetPropertyBehaviour::AddPropertyToSetByFunction(const Parameters& items) {
  if (items.Count() < 2) return;
  Assignment a;
  a.destination = items[0].c_str();
  a.kind = kFunction;
  a.function = CObjectId(items[1].c_str());
  m_assignments.PushBack(a);
}

void SetPropertyBehaviour::AddRuntimeLink(const Parameters& items) {
  if (items.Count() < 3) return;
  m_links.PushBack(Reference(items));
}

void SetPropertyBehaviour::RegisterProperties(CPropertiesRegister& r) {
  using Functor = GSetPropretyFunctor1<SetPropertyBehaviour, Parameters>;
  const struct {
    const char* key;
    Functor::Setter setter;
  } keys[] = {
      {"AddPropertyToSet", &SetPropertyBehaviour::AddPropertyToSet},
      {"AddPropertyToSetByReference", &SetPropertyBehaviour::AddPropertyToSetByReference},
      {"AddPropertyToSetByFunction", &SetPropertyBehaviour::AddPropertyToSetByFunction},
      {"AddRuntimeLink", &SetPropertyBehaviour::AddRuntimeLink},
  };
  for (const auto& key : keys) {
    if (auto* functor = NewSetFunctor<Functor>(key.setter)) {
      r.InsertProperty(SetPropertyBehaviourClassId().GetId(), key.key, functor, CPropertiesRegister::kNullValue);
    }
  }
}

}  // namespace Widgets
