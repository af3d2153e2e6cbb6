#pragma once
// SavedState: a menu state that takes one machine update more than a DefaultState to enter (phase 3,
// then 7) and to leave (phase 6, then 0); the view states wait for their views in these phases.
#include "flow/states/State.h"

class DynamicMetadataClass;

class SavedState : public State {
 public:
  static const ClassID s_ClassID;  // "SavedState", parent State

  SavedState(IFSMTransitionHandler* labelHandler, const char* name, CMacroController* controller)
      : State(labelHandler, name, controller) {}

  const ClassID& GetClassID() const override { return s_ClassID; }

  // Observers told of the entry, "State/Enter" fired, phase 3.
  void OnEnter() override;
  void UpdateEntering() override;
  // Observers told of the exit, "State/Exit" fired, phase 6.
  void OnExit() override;
  void UpdateExiting() override;
  // Once the machine has left the state, phase 4.
  void Update() override;

  // How a derived state takes part in the data packages itself; no effect here. The first reads its
  // values from a package; the second and third declare its own values in the package's class and
  // write them into the package; the fourth is a one-argument notice.
  virtual void ReadPackageValues(DynamicMetadataClass* /*package*/) {}
  virtual void DeclarePackageValues(void* /*value*/, DynamicMetadataClass* /*package*/) {}
  virtual void WritePackageValues(void* /*value*/, DynamicMetadataClass* /*package*/) {}
  virtual void OnPackageNotice(void* /*argument*/) {}
};
