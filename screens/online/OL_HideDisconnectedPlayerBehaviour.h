#pragma once
// OL_HideDisconnectedPlayerBehaviour: on a state of the online race's menus, takes the vehicles of
// the players who are no longer connected out of the race when the state is entered, so that the
// pages that follow show only riders who are still there.
#include "flow/states/StateBehaviour.h"

class OL_HideDisconnectedPlayerBehaviour : public StateBehaviour {
 public:
  static const ClassID s_ClassID;  // "OL_HideDisconnectedPlayerBehaviour", parent StateBehaviour

  const ClassID& GetClassID() const override { return s_ClassID; }
  void OnEnter() override;
  void OnExit() override {}
  void Update() override {}
  bool IsDone() override { return m_bDone; }

  static StateBehaviour* Create();

 private:
  bool m_bDone = false;
};
