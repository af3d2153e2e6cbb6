#pragma once
// An engine input manager with a keyboard action map "Keys" whose actions the input tests hold and
// release, and a recorder of impulsive item events.
#include <gtest/gtest.h>

#include <string>

#include "gamelibs/input/InputItem.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/Hash.h"
#include "kiv/input/InputManager.h"
#include "kiv/meta/Action.h"

namespace inputtest {

// A reflected record with one action, "Fire", that counts its calls.
struct ActionTarget {
  int fired = 0;
  void Fire() { ++fired; }
  static KIV::Metadata::Class* GetMetadata();
};

}  // namespace inputtest

namespace KIV {
namespace Metadata {
template <>
class ActionContainer<inputtest::ActionTarget> : public ActionContainerBase {
 public:
  ActionContainer() : ActionContainerBase(Table(), 1) {}

 private:
  static const Action* const* Table() {
    static const ActionImpl<inputtest::ActionTarget> s_fire("Fire", &inputtest::ActionTarget::Fire);
    static const Action* const s_table[] = {&s_fire};
    return s_table;
  }
};
}  // namespace Metadata
}  // namespace KIV

namespace inputtest {

inline KIV::Metadata::Class* ActionTarget::GetMetadata() {
  return DescribeClass<ActionTarget>({"inputtest::ActionTarget"});
}

class KeyboardInput {
 public:
  KeyboardInput() {
    m_input.RegisterDeviceKind(KIV::kInputDeviceKindKeyboard);
    m_map = m_input.CreateActionMap("Keys", KIV::kInputKeyboardDevice);
    for (const char* name : {"A", "B", "C", "UP", "DOWN"}) {
      const std::string key = std::string("KEY_") + name;
      m_input.AddAction(m_map, name, {key.c_str()});
    }
  }

  // The state of the key bound to action `name` (A, B, C, UP, DOWN), taken over at the next Frame.
  void Set(const char* name, KIV::int32 value) {
    const std::string key = std::string("KEY_") + name;
    m_input.SetInputState(KIV::kInputKeyboardDevice, KIV::FindInputDataByName(key.c_str(), 0)->m_iCode, value);
  }
  // The manager's update, then the update parameters of a frame of dt seconds.
  const Input::InputUpdateParams* Frame(float dt) {
    m_input.Update(dt);
    m_params.m_pInputManager = &m_input;
    m_params.m_fFrameTime = dt;
    return &m_params;
  }

  KIV::CInputManager m_input;
  int m_map = -1;
  Input::InputUpdateParams m_params;
};

// Appends "D" (down), "R" (repeat) and "U" (up) for the events of an impulsive item.
class EventLog {
 public:
  void Attach(Input::ImpulsiveInputItem& item) {
    item.GetDownSubscribers().m_pContext = this;
    item.GetDownSubscribers().m_Functors.PushBack(&m_down);
    item.GetUpSubscribers().m_pContext = this;
    item.GetUpSubscribers().m_Functors.PushBack(&m_up);
  }
  std::string Take() {
    std::string taken;
    taken.swap(m_events);
    return taken;
  }

 private:
  void OnDown(void* context, const Input::ImpulsiveEventParams* params) {
    EXPECT_EQ(context, this);
    m_events += params->m_bRepeat ? "R" : "D";
  }
  void OnUp(void* context, const Input::ImpulsiveEventParams*) {
    EXPECT_EQ(context, this);
    m_events += "U";
  }

  std::string m_events;
  KIV::GFunctor2C<EventLog, void*, const Input::ImpulsiveEventParams*> m_down{this, &EventLog::OnDown};
  KIV::GFunctor2C<EventLog, void*, const Input::ImpulsiveEventParams*> m_up{this, &EventLog::OnUp};
};

}  // namespace inputtest
