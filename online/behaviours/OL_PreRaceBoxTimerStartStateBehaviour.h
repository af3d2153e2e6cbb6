#pragma once
// OL_PreRaceBoxTimerStartStateBehaviour: the online box module starts its pre-race box timer on entry.
#include "flow/states/StateBehaviour.h"

class OL_PreRaceBoxTimerStartStateBehaviour : public StateBehaviour {
 public:
  static const ClassID s_ClassID;  // "OL_PreRaceBoxTimerStartStateBehaviour", parent StateBehaviour

  const ClassID& GetClassID() const override { return s_ClassID; }
  void OnEnter() override;
  void OnExit() override {}
  void Update() override {}

  static StateBehaviour* Create();
};
