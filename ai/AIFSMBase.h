#pragma once
// The base of every AI machine's states and transitions: each keeps the component it drives (of the
// machine's own component class), the vehicle's physics and its play component, bound at Init.
#include "gamelib/GameFSM.h"

class CZL_PhysicsComponent;
class CZL_PlayComponent;

// What a state or transition of an AI machine keeps of the vehicle it drives.
template <class Component>
class AIBinding {
 protected:
  void Bind(void* component, void* physics, void* playComponent) {
    m_pComponent = static_cast<Component*>(component);
    m_pPhysics = static_cast<CZL_PhysicsComponent*>(physics);
    m_pPlay = static_cast<CZL_PlayComponent*>(playComponent);
  }

  Component* m_pComponent = nullptr;
  CZL_PhysicsComponent* m_pPhysics = nullptr;
  CZL_PlayComponent* m_pPlay = nullptr;
};

template <class Component>
class AIStateOf : public GameFSMState, protected AIBinding<Component> {
 public:
  explicit AIStateOf(const char* name) : GameFSMState(CObjectId(name)) {}
  void Init(void* component, void* physics, void* playComponent) override {
    this->Bind(component, physics, playComponent);
  }
};

template <class Component>
class AITransitionOf : public GameFSMTransition, protected AIBinding<Component> {
 public:
  explicit AITransitionOf(const char* target) : GameFSMTransition(CObjectId(target)) {}
  void Init(void* component, void* physics, void* playComponent) override {
    this->Bind(component, physics, playComponent);
  }
};

// A new T bound to the component, physics and play component, added to state's transitions.
template <class T, class Component>
void AddBoundTransition(GameFSMState& state, Component* component, CZL_PhysicsComponent* physics,
                        CZL_PlayComponent* play) {
  auto* transition = new T();
  transition->Init(component, physics, play);
  state.AddTransition(transition);
}
