#pragma once
// OnlineJoinSessionState: the session selected in the last search result is joined, then
// "PROCEED"; a join that fails is reported by the online manager's own errors.
#include "flow/states/DefaultState.h"

class OnlineJoinSessionState : public DefaultState {
 public:
  static const ClassID s_ClassID;  // "OnlineJoinSessionState", parent DefaultState
  using DefaultState::DefaultState;
  const ClassID& GetClassID() const override { return s_ClassID; }

 protected:
  void OnEnterHook() override;
};
