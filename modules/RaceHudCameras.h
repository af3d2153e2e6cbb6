#pragma once
// The race pages reach the race's camera managers through this: each local player's view is one
// race camera manager of the current race, its main set "Cameras" the player's camera set.
#include "screens/race/RaceHudCameraAccess.h"

class RaceCameraManager;

class RaceHudCameras : public RaceHud::IRaceHudCameraAccess {
 public:
  // Becomes the race pages' camera access.
  static void Install();

  int GetLocalCameraSetCount(const CAbsRace& race) override;
  bool HasCameraSet(const CAbsRace& race, int player) override;
  // By the pending leaf's name or its class identifier.
  bool IsPendingLeafCamera(const CAbsRace& race, int player, const CObjectId& camera) override;
  void SetPendingCamera(const CAbsRace& race, int player, const char* path) override;
  // The replay and highlights pages switch every view of the current race.
  void UseHighlightsCameras() override;
  void UseReplayCameras() override;
  void ClearSpecialCameraMode() override;
  // Locks or frees the camera controls of every view of the current race.
  void SetCameraManagerEnabled(bool enabled) override;

 private:
  static RaceCameraManager* Manager(const CAbsRace& race, int player);
};
