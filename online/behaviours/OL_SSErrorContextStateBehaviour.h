#pragma once
// OL_SSErrorContextStateBehaviour: the sprint season's session errors are shown through its error
// context from the entry of the behaviour's state on.
#include "flow/states/StateBehaviour.h"

class OL_SSErrorContextStateBehaviour : public StateBehaviour {
 public:
  static const ClassID s_ClassID;  // "OL_SSErrorContextStateBehaviour", parent StateBehaviour

  const ClassID& GetClassID() const override { return s_ClassID; }
  void OnEnter() override;
  void OnExit() override {}
  void Update() override {}
  bool IsDone() override { return m_bDone; }

  static StateBehaviour* Create();

 private:
  bool m_bDone = false;
};
