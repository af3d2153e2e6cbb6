#pragma once
// Behaviour: a plug-in attached to elements of a screen, its targets, that gives them logic. It
// reacts to the named actions its targets deliver, and reports what it did by posting named events
// to its first target, whose behaviours (itself included) receive them after the current action.
// TBehaviour<T> keeps only targets of one element class.
#include "kiv/meta/GVariant.h"
#include "widgets/core/UIElementCommon.h"
#include "widgets/dataview/UIProperty.h"
#include "widgets/plugins/Plugin.h"

namespace Widgets {

const ClassID& BehaviourClassId();
const CObjectId& BehaviourInitId();
// Asks the first target to sort its behaviours again by their current priorities.
const CObjectId& SortBehavioursPriorityId();

class Behaviour : public Plugin {
 public:
  Behaviour(const char* name, View* ownerView);
  ~Behaviour() override;

  static const ClassID& StaticClassId() { return BehaviourClassId(); }
  const ClassID& GetClassID() const override { return BehaviourClassId(); }
  // "Enabled" and "Priority": every behaviour takes them by inheritance, no plug-in key.
  static void RegisterProperties(CPropertiesRegister& r);
  // "Enabled" and "Piority" (so spelled) requesters.
  void RegisterBindableProperties() override;

  // True when the action must reach no further behaviour.
  virtual bool HandleAction(const CObjectId& action, const KIV::GVariant& value, const CObjectId& sender) = 0;
  virtual void OnTargetAdded(UIElement* element) { (void)element; }
  virtual void OnTargetNotice(void* argument) { (void)argument; }
  // True when the element is of the behaviour's target class and was taken.
  virtual bool AddTarget(UIElement* element) = 0;
  // Posted to the first target (nothing without one), with this behaviour's id as sender.
  virtual void SendEvent(const CObjectId& event, const KIV::GVariant& value) = 0;
  // Null while disabled or past the end.
  virtual UIElement* GetTargetElement(int index) const = 0;

  void SetEnabled(bool enabled) { m_enabledValue = enabled; }
  bool IsEnabled() const { return m_enabledValue; }
  void SetPriority(int priority) { m_priority = priority; }
  int GetPriority() const { return m_priority; }
  DataView::UIProperty<bool>& EnabledProperty() { return m_enabled; }

  // "" or "Default": SendEvent. Otherwise, below the first target: a behaviour of the name handles
  // it at once (whatever its "Enabled"), else a widget of the name gets it posted.
  void SendActionToNamed(const CObjectId& action, const char* name);
  // The same, a view of the name last.
  void SendActionToNamedOrView(const CObjectId& action, const char* name);

  // The empty value events carry.
  static const KIV::GVariant& NoValue();

 private:
  bool GetEnabledForProperty() { return m_enabledValue; }
  bool OnEnabledData(DataView::IModel* model);
  bool OnPriorityData(DataView::IModel* model);
  bool SendToNamed(const CObjectId& action, const char* name, bool views);

  DataView::UIProperty<bool> m_enabled;
  bool m_enabledValue = true;
  int m_priority = 0;
};

template <class T>
class TBehaviour : public Behaviour {
 public:
  TBehaviour(const char* name, View* ownerView) : Behaviour(name, ownerView) {}
  ~TBehaviour() override { m_targets.Free(); }

  T* GetTarget(int index) const {
    if (!IsEnabled() || index < 0 || index >= m_targets.Count()) return nullptr;
    return m_targets[index];
  }
  UIElement* GetTargetElement(int index) const override { return GetTarget(index); }
  int GetTargetCount() const { return m_targets.Count(); }

  bool AddTarget(UIElement* element) override {
    if (element == nullptr || !element->IsA(T::StaticClassId())) return false;
    if (!m_targets.PushBack(static_cast<T*>(element))) return false;
    OnTargetAdded(element);
    return true;
  }
  void SendEvent(const CObjectId& event, const KIV::GVariant& value) override {
    T* target = GetTarget(0);
    if (target != nullptr) PostActionTo(target, event, value, GetElementId());
  }

 private:
  KIV::CGrowableArray<T*> m_targets;
};

// A bound property of element by path: "name" is the element's own property, "a.b.name" the
// property "name" of the child a.b. Null when the child or the property is missing.
DataView::UIGenericInterfaceProperty* FindPropertyByPath(UIElement* element, const char* path);

template <class T>
bool GetPropertyValue(UIElement* element, const char* path, T* out) {
  auto* property = dynamic_cast<DataView::UIInterfaceProperty<T>*>(FindPropertyByPath(element, path));
  if (property == nullptr || out == nullptr || !property->HasValue()) return false;
  *out = property->Get();
  return true;
}

template <class T>
bool SetPropertyValue(UIElement* element, const char* path, const T& value) {
  auto* property = dynamic_cast<DataView::UIInterfaceProperty<T>*>(FindPropertyByPath(element, path));
  if (property == nullptr) return false;
  property->Set(value);
  return true;
}

bool SetPropertyFromText(UIElement* element, const char* path, const char* text);

}  // namespace Widgets
