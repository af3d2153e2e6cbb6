#pragma once
// OL_CheckSessionExistance: answers "EXIST" on entry when the online manager has a session, else
// "DONT_EXIST".
#include "flow/states/StateBehaviour.h"

class OL_CheckSessionExistance : public StateBehaviour {
 public:
  static const ClassID s_ClassID;  // "OL_CheckSessionExistance", parent StateBehaviour

  const ClassID& GetClassID() const override { return s_ClassID; }
  void OnEnter() override;
  void OnExit() override {}
  void Update() override {}

  static StateBehaviour* Create();
};
