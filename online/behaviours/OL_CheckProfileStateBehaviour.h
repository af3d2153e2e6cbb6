#pragma once
// OL_CheckProfileStateBehaviour: answers "PROCEED_HAS_PROFILE" on entry when the profile manager's
// current profile is signed in, holds a user identifier and is not flagged, else (also without a
// profile manager) "PROCEED_NO_PRFOLE".
#include "flow/states/StateBehaviour.h"

class OL_CheckProfileStateBehaviour : public StateBehaviour {
 public:
  static const ClassID s_ClassID;  // "OL_CheckProfileStateBehaviour", parent StateBehaviour

  const ClassID& GetClassID() const override { return s_ClassID; }
  void OnEnter() override;
  void OnExit() override {}
  void Update() override {}

  static StateBehaviour* Create();
};
