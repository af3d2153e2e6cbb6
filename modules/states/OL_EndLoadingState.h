#pragma once
// OL_EndLoadingState: the local machine has loaded the race. It confirms the session's loading
// barrier (every player waits there until all have loaded), then posts "PROCEED" to its machine.
#include "flow/states/DefaultState.h"

class OL_EndLoadingState : public DefaultState {
 public:
  static const ClassID s_ClassID;  // "OL_EndLoadingState", parent DefaultState
  // The session's synchronised task that waits for every player's loading.
  static constexpr KIV::uint32 kLoadingSyncKey = 2;

  using DefaultState::DefaultState;
  const ClassID& GetClassID() const override { return s_ClassID; }

 protected:
  void OnEnterHook() override;
};
