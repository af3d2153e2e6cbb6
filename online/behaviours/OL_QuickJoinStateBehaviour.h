#pragma once
// OL_QuickJoinStateBehaviour: waits on the match-maker while a quick join runs and leaves once it
// ends: back to the online menu when it failed or is leaving (or nothing can say), back to the
// quick-match page when the match-maker asks for it, on to the lobby once in a session the manager
// holds. One answer only. While it waits for its answer, a quick join that waits for the game (at a
// candidate, or before making its own session) is given its go-ahead.
#include "flow/states/StateBehaviour.h"

class OL_QuickJoinStateBehaviour : public StateBehaviour {
 public:
  static const ClassID s_ClassID;  // "OL_QuickJoinStateBehaviour", parent StateBehaviour

  const ClassID& GetClassID() const override { return s_ClassID; }
  void OnEnter() override;
  void OnExit() override {}
  void Update() override;

  static StateBehaviour* Create();

 private:
  bool m_bHandled = false;
};
