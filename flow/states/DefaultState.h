#pragma once
// DefaultState: a menu state that enters and leaves within one machine update each (phases 1 -> 7 at
// entry, 7 -> 4 once left, 4 -> 0 at the next update). Derived states fill the three hooks.
#include "flow/states/State.h"

class DefaultState : public State {
 public:
  static const ClassID s_ClassID;  // "DefaultState", parent State

  DefaultState(IFSMTransitionHandler* labelHandler, const char* name, CMacroController* controller)
      : State(labelHandler, name, controller) {}

  const ClassID& GetClassID() const override { return s_ClassID; }

  // OnEnterHook, observers told of the entry, "State/Enter" fired, phase 7.
  void OnEnter() override;
  void UpdateEntering() override {}
  // OnExitHook, observers told of the exit, "State/Exit" fired, phase 0.
  void OnExit() override;
  void UpdateExiting() override {}
  // OnUpdateHook; once the machine has left the state, phase 4.
  void Update() override;

 protected:
  virtual void OnEnterHook() {}
  virtual void OnExitHook() {}
  virtual void OnUpdateHook() {}
};
