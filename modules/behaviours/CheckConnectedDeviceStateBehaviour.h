#pragma once
// CheckConnectedDeviceStateBehaviour: on entering its state, answers "WHEEL" when the pad that the action map "ActionMapId" gives player "PlayerIndex" (0 by default) is a wheel, else "DEFAULT".
#include "flow/states/StateBehaviour.h"

class CheckConnectedDeviceStateBehaviour : public StateBehaviour {
 public:
  static const ClassID s_ClassID;  // "CheckConnectedDeviceStateBehaviour", parent StateBehaviour

  const ClassID& GetClassID() const override { return s_ClassID; }
  void OnEnter() override;
  void OnExit() override {}
  void Update() override {}

  static StateBehaviour* Create();
};
