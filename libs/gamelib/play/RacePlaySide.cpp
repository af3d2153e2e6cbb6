/*
 * Registers one process-wide object as the challenges' play access; it answers the wrong-way
 * question from the component's flag, with false when there is none.
 */
#include "gamelib/play/RacePlaySide.h"

#include "gamelib/play/PlayComponent.h"
#include "gamelib/play/flags/VehicleFlag.h"

RacePlaySide& RacePlaySide::Instance() {
  static RacePlaySide s_instance;
  return s_instance;
}

void RacePlaySide::Install() {
  SetChallengePlayAccess(&Instance());
}

bool RacePlaySide::IsWrongWayRaised(const CZL_PlayComponent& component) {
  const VehicleFlag* flag = component.GetWrongWayFlag();
  return flag != nullptr && flag->IsRaised();
}
