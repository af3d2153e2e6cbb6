#pragma once
// ErrorModuleResumeStateBehaviour: on entering its state, shows the most important error held back since the pause.
#include "flow/states/StateBehaviour.h"

class ErrorModuleResumeStateBehaviour : public StateBehaviour {
 public:
  static const ClassID s_ClassID;  // "ErrorModuleResumeStateBehaviour", parent StateBehaviour

  const ClassID& GetClassID() const override { return s_ClassID; }
  void OnEnter() override;
  void OnExit() override {}
  void Update() override {}

  static StateBehaviour* Create();
};
