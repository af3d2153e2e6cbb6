#pragma once
// OL_PreRaceBoxTimerRemoveStateBehaviour: the online box module removes its pre-race box timer on entry.
#include "flow/states/StateBehaviour.h"

class OL_PreRaceBoxTimerRemoveStateBehaviour : public StateBehaviour {
 public:
  static const ClassID s_ClassID;  // "OL_PreRaceBoxTimerRemoveStateBehaviour", parent StateBehaviour

  const ClassID& GetClassID() const override { return s_ClassID; }
  void OnEnter() override;
  void OnExit() override {}
  void Update() override {}

  static StateBehaviour* Create();
};
