#pragma once
// CheckPlayerOnlineStateBehaviour: on entering its state, answers "LOGGED_IN" when the login module has the player signed in, else "NOT_LOGGED_IN".
#include "flow/states/StateBehaviour.h"

class CheckPlayerOnlineStateBehaviour : public StateBehaviour {
 public:
  static const ClassID s_ClassID;  // "CheckPlayerOnlineStateBehaviour", parent StateBehaviour

  const ClassID& GetClassID() const override { return s_ClassID; }
  void OnEnter() override;
  void OnExit() override {}
  void Update() override {}

  static StateBehaviour* Create();
};
