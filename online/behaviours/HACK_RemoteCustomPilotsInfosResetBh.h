#pragma once
// HACK_RemoteCustomPilotsInfosResetBh: raises "HACK_RemoteCustomPilotsInfosReseteBh/M_HACK_ERONE" on entry,
// on which the remote players' custom riders are forgotten.
#include "flow/states/StateBehaviour.h"

class HACK_RemoteCustomPilotsInfosResetBh : public StateBehaviour {
 public:
  static const ClassID s_ClassID;  // "HACK_RemoteCustomPilotsInfosResetBh", parent StateBehaviour

  const ClassID& GetClassID() const override { return s_ClassID; }
  void OnEnter() override;
  void OnExit() override {}
  void Update() override {}

  static StateBehaviour* Create();
};
