#pragma once
// The race phase steps reach the race's cameras through this: the photo mode's module is bound to the
// first viewport's race camera manager when the race's modules are set up.
#include "flow/macro/RacePhaseAccess.h"

class RacePhaseCameras : public IRacePhaseAccess {
 public:
  // Becomes the race phase steps' access.
  static void Install();

  // Without race views the module is left unbound.
  void BindFreeCamera(CAbsRace& race, FreeCameraModule& module) override;
};
