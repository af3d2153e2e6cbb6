#pragma once
// EnableOnlineErrorState: the online manager reports its errors again (the online dialogs hold them
// back around themselves, and errors collected meanwhile are reported at its next step), then the
// state proceeds.
#include "flow/states/ProceedState.h"

class EnableOnlineErrorState : public ProceedState {
 public:
  static const ClassID s_ClassID;  // "EnableOnlineErrorState", parent ProceedState
  using ProceedState::ProceedState;
  const ClassID& GetClassID() const override { return s_ClassID; }

 protected:
  void OnEnterHook() override;
};
