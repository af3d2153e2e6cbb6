#pragma once
// OnlineCreateSessionState: the online manager creates the session it has prepared, then
// "PROCEED"; a creation that fails is reported by the online manager's own errors.
#include "flow/states/DefaultState.h"

class OnlineCreateSessionState : public DefaultState {
 public:
  static const ClassID s_ClassID;  // "OnlineCreateSessionState", parent DefaultState
  using DefaultState::DefaultState;
  const ClassID& GetClassID() const override { return s_ClassID; }

 protected:
  void OnEnterHook() override;
};
