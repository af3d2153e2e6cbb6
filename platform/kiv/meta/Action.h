#pragma once
// Named actions of a reflected class: operations without arguments that data and scripts invoke by
// name ("Place", "GoToRewind"). Each class has one static ActionContainer<T>, empty when the class
// declares no action.
#include <functional>

#include "kiv/core/Types.h"

namespace KIV {
namespace Metadata {

class KIV_API Action {
 public:
  explicit Action(const char* name) : m_name(name) {}
  Action(const Action&) = delete;
  Action& operator=(const Action&) = delete;
  virtual ~Action();

  const char* GetName() const { return m_name != nullptr ? m_name : ""; }
  // Runs the action on an object of the class; false for a null object.
  virtual bool Invoke(void* object) const = 0;

 private:
  const char* m_name;
};

// An action that calls a member function of T; its result, if any, is dropped.
template <class T>
class ActionImpl : public Action {
 public:
  template <class R>
  ActionImpl(const char* name, R (T::*method)())
      : Action(name), m_call([method](T* object) { (object->*method)(); }) {}

  bool Invoke(void* object) const override {
    if (object == nullptr) return false;
    m_call(static_cast<T*>(object));
    return true;
  }

 private:
  std::function<void(T*)> m_call;
};

class KIV_API ActionContainerBase {
 public:
  ActionContainerBase(const Action* const* actions, int count) : m_actions(actions), m_count(actions != nullptr ? count : 0) {}
  ActionContainerBase(const ActionContainerBase&) = delete;
  ActionContainerBase& operator=(const ActionContainerBase&) = delete;
  virtual ~ActionContainerBase();

  int GetActionCount() const { return m_count; }
  const Action* GetActionAt(int index) const {
    return index >= 0 && index < m_count ? m_actions[index] : nullptr;
  }
  // The first action of that exact name, or null.
  const Action* FindAction(const char* name) const;

 private:
  const Action* const* m_actions;
  int m_count;
};

// The table of T's actions: empty, or a static array of actions given at construction.
template <class T>
class ActionContainer : public ActionContainerBase {
 public:
  ActionContainer() : ActionContainerBase(nullptr, 0) {}
  ActionContainer(const Action* const* actions, int count) : ActionContainerBase(actions, count) {}
};

}  // namespace Metadata
}  // namespace KIV
