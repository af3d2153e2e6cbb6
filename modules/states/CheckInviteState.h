#pragma once
// CheckInviteState: an invitation accepted from outside the game becomes a jump to the invited
// session ("JOIN_INVITE") when it can be followed now; without one the flow goes on ("PROCEED"). An
// invitation that cannot be followed yet sends nothing: another label moves the machine on.
#include "flow/states/DefaultState.h"

class CheckInviteState : public DefaultState {
 public:
  static const ClassID s_ClassID;  // "CheckInviteState", parent DefaultState
  using DefaultState::DefaultState;
  const ClassID& GetClassID() const override { return s_ClassID; }

 protected:
  void OnEnterHook() override;
};
