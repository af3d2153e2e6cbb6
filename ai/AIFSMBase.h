#pragma once
// The base of every AI machine's states and transitions: each keeps the component it drives (of the
// machine's own component class), the vehicle's physics and its play component, bound at Init.
#include "gamelib/GameFSM.h"

class CZL_PhysicsComponent;
class CZL_PlayComponent;

template <class Component>
class AIStateOf : public GameFSMState {
 public:
  explicit AIStateOf(const char* name) : GameFSMState(CObjectId(name)) {}
  void Init(void* component, void* physics, void* playComponent) override {
    m_pComponent = static_cast<Component*>(component);
    m_pPhysics = static_cast<CZL_PhysicsComponent*>(physics);
    m_pPlay = static_cast<CZL_PlayComponent*>(playComponent);
  }

 protected:
  Component* m_pComponent = nullptr;
  CZL_PhysicsComponent* m_pPhysics = nullptr;
  CZL_PlayComponent* m_pPlay = nullptr;
};

template <class Component>
class AITransitionOf : public GameFSMTransition {
 public:
  explicit AITransitionOf(const char* target) : GameFSMTransition(CObjectId(target)) {}
  void Init(void* component, void* physics, void* playComponent) override {
    m_pComponent = static_cast<Component*>(component);
    m_pPhysics = static_cast<CZL_PhysicsComponent*>(physics);
    m_pPlay = static_cast<CZL_PlayComponent*>(playComponent);
  }

 protected:
  Component* m_pComponent = nullptr;
  CZL_PhysicsComponent* m_pPhysics = nullptr;
  CZL_PlayComponent* m_pPlay = nullptr;
};

// A new T bound to the component, physics and play component, added to state's transitions.
template <class T, class Component>
void AddBoundTransition(GameFSMState& state, Component* component, CZL_PhysicsComponent* physics,
                        CZL_PlayComponent* play) {
  auto* transition = new T();
  transition->Init(component, physics, play);
  state.AddTransition(transition);
}
