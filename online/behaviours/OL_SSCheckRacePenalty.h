#pragma once
// OL_SSCheckRacePenalty: the sprint season checks the race penalty on entry; "PROCEED" whatever it
// finds (also without the module).
#include "flow/states/StateBehaviour.h"

class OL_SSCheckRacePenalty : public StateBehaviour {
 public:
  static const ClassID s_ClassID;  // "OL_SSCheckRacePenalty", parent StateBehaviour

  const ClassID& GetClassID() const override { return s_ClassID; }
  void OnEnter() override;
  void OnExit() override {}
  void Update() override {}

  static StateBehaviour* Create();
};
