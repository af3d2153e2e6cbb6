#pragma once
// OnlineQuickJoinSessionState: the online manager quick-joins a session with its current match data
// (the player entered it by quick match), then "PROCEED"; a quick join that fails is reported by the
// online manager's own errors.
#include "flow/states/DefaultState.h"

class OnlineQuickJoinSessionState : public DefaultState {
 public:
  static const ClassID s_ClassID;  // "OnlineQuickJoinSessionState", parent DefaultState
  using DefaultState::DefaultState;
  const ClassID& GetClassID() const override { return s_ClassID; }

 protected:
  void OnEnterHook() override;
};
