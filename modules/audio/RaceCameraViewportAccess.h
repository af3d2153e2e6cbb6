#pragma once
// The race's sound listeners hear from the race camera managers: one view per manager, its eye,
// look-at point and up, and the bike it follows.
#include "modules/audio/RaceViewportServices.h"

class RaceCameraViewportAccess : public RaceViewportServices::IRaceViewportAccess {
 public:
  // The race camera managers become the listeners' viewport access.
  static void Install();

  int GetViewportCount(CAbsRace& race) override;
  bool GetViewportCamera(CAbsRace& race, int viewport, RaceViewportServices::ViewportCamera& out) override;
};
