#pragma once
// OL_CheckInviteBehaviour: answers "INVITE" on entry when the invite module holds a pending invitation,
// else (also without one) "NO_INVITE".
#include "flow/states/StateBehaviour.h"

class OL_CheckInviteBehaviour : public StateBehaviour {
 public:
  static const ClassID s_ClassID;  // "OL_CheckInviteBehaviour", parent StateBehaviour

  const ClassID& GetClassID() const override { return s_ClassID; }
  void OnEnter() override;
  void OnExit() override {}
  void Update() override {}

  static StateBehaviour* Create();
};
