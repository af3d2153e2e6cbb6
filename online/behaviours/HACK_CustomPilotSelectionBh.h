#pragma once
// HACK_CustomPilotSelectionBh: the player rides the custom rider ("CUSTOM_PILOT") in the states that
// carry it, when there are player choices.
#include "flow/states/StateBehaviour.h"

class HACK_CustomPilotSelectionBh : public StateBehaviour {
 public:
  static const ClassID s_ClassID;  // "HACK_CustomPilotSelectionBh", parent StateBehaviour

  const ClassID& GetClassID() const override { return s_ClassID; }
  void OnEnter() override;
  void OnExit() override {}
  void Update() override {}

  static StateBehaviour* Create();
};
