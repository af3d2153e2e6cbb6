#pragma once
// ErrorModuleRemoveContextStateBehaviour: on entering its state, takes the error context "ContextId" out of the error module (the context of the empty name when the text is empty or absent).
#include "flow/states/StateBehaviour.h"

class ErrorModuleRemoveContextStateBehaviour : public StateBehaviour {
 public:
  static const ClassID s_ClassID;  // "ErrorModuleRemoveContextStateBehaviour", parent StateBehaviour

  const ClassID& GetClassID() const override { return s_ClassID; }
  void OnEnter() override;
  void OnExit() override {}
  void Update() override {}

  static StateBehaviour* Create();
};
