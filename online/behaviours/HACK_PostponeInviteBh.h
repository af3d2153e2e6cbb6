#pragma once
// HACK_PostponeInviteBh: the player rides the custom rider ("CUSTOM_PILOT"), and invitations that
// arrive while its state runs wait until it is left.
#include "flow/states/StateBehaviour.h"

class HACK_PostponeInviteBh : public StateBehaviour {
 public:
  static const ClassID s_ClassID;  // "HACK_PostponeInviteBh", parent StateBehaviour

  const ClassID& GetClassID() const override { return s_ClassID; }
  void OnEnter() override;
  void OnExit() override;
  void Update() override {}

  static StateBehaviour* Create();
};
