#pragma once
// ErrorModulePauseStateBehaviour: on entering its state, holds the error module's errors back (a screen change is under way).
#include "flow/states/StateBehaviour.h"

class ErrorModulePauseStateBehaviour : public StateBehaviour {
 public:
  static const ClassID s_ClassID;  // "ErrorModulePauseStateBehaviour", parent StateBehaviour

  const ClassID& GetClassID() const override { return s_ClassID; }
  void OnEnter() override;
  void OnExit() override {}
  void Update() override {}

  static StateBehaviour* Create();
};
