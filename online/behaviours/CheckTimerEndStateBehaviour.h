#pragma once
// CheckTimerEndStateBehaviour: signals the descriptor's "Transition" once the application clock
// named by "TimerId" has run out, unless an online error aborted the race meanwhile (its own exit
// then leads the flow). The clock is looked up on entry and again at each update, so a clock taken
// out of the application's list is never reached.
#include "flow/states/StateBehaviour.h"
#include "genericlib/CObjectId.h"

class CheckTimerEndStateBehaviour : public StateBehaviour {
 public:
  static const ClassID s_ClassID;  // "CheckTimerEndStateBehaviour", parent StateBehaviour

  const ClassID& GetClassID() const override { return s_ClassID; }
  void OnEnter() override;
  void OnExit() override {}
  void Update() override;
  bool IsDone() override { return m_bDone; }

  static StateBehaviour* Create();

 private:
  CObjectId m_TimerId;
  bool m_bFound = false;
  bool m_bDone = false;
};
