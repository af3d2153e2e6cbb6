#pragma once
// The race controller's camera button reaches the race's cameras through this: the viewport's race
// camera manager steps to its next game camera (from the start lights' camera to the game cameras).
#include "gamelib/raceelements/RaceControllerAccess.h"

class RaceControllerCameras : public IRaceControllerAccess {
 public:
  // Becomes the race controller's access.
  static void Install();

  // False without a manager for the viewport, a followed vehicle or a pending leaf camera.
  bool SelectNextGameCamera(CAbsRace& race, int viewport, CObjectId& camera, bool& inPit) override;
};
