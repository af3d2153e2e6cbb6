#pragma once
// What the race pages need of the race camera manager: the local players' camera sets (is the
// pending leaf camera of a player's set the camera of that identifier), the pending camera of a
// player's set by path, and the special camera modes of the replay and highlights pages. Installed
// by the race camera side; with nothing installed every step that needs it is skipped.
#include "genericlib/CObjectId.h"

class CAbsRace;

namespace RaceHud {

class IRaceHudCameraAccess {
 public:
  virtual ~IRaceHudCameraAccess() = default;
  // The number of local camera sets of the race (one per local player).
  virtual int GetLocalCameraSetCount(const CAbsRace& race) = 0;
  virtual bool HasCameraSet(const CAbsRace& race, int player) = 0;
  // Whether the pending leaf camera of the player's set has that identifier.
  virtual bool IsPendingLeafCamera(const CAbsRace& race, int player, const CObjectId& camera) = 0;
  // The camera found by path in the player's set becomes its pending camera.
  virtual void SetPendingCamera(const CAbsRace& race, int player, const char* path) = 0;
  virtual void UseHighlightsCameras() = 0;
  virtual void UseReplayCameras() = 0;
  virtual void ClearSpecialCameraMode() = 0;
  // The camera manager's enable flag (the voice-over dialog locks the navigation with it).
  virtual void SetCameraManagerEnabled(bool enabled) = 0;
};

void SetRaceHudCameraAccess(IRaceHudCameraAccess* access);
IRaceHudCameraAccess* GetRaceHudCameraAccess();

}  // namespace RaceHud
