#pragma once
// RichPresenceStateBehaviour: the platform's presence text is not shown on this platform: it does nothing.
#include "flow/states/StateBehaviour.h"

class RichPresenceStateBehaviour : public StateBehaviour {
 public:
  static const ClassID s_ClassID;  // "RichPresenceStateBehaviour", parent StateBehaviour

  const ClassID& GetClassID() const override { return s_ClassID; }
  void OnEnter() override;
  void OnExit() override {}
  void Update() override {}

  static StateBehaviour* Create();
};
