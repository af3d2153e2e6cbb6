#pragma once
// OL_LoginRestrictionCheckStateBehaviour: answers the online manager's login level on entry: "NOT_LOGGED_IN",
// "LOGGED_IN_SILVER", "LOGGED_IN_NOCHAT" or "LOGGED_IN" (nothing for a level it does not know).
#include "flow/states/StateBehaviour.h"

class OL_LoginRestrictionCheckStateBehaviour : public StateBehaviour {
 public:
  static const ClassID s_ClassID;  // "OL_LoginRestrictionCheckStateBehaviour", parent StateBehaviour

  const ClassID& GetClassID() const override { return s_ClassID; }
  void OnEnter() override;
  void OnExit() override {}
  void Update() override {}

  static StateBehaviour* Create();
};
