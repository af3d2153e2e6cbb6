#pragma once
// What the race controller reaches of subsystems not built yet: the debug cheats' per-frame update,
// the replay, rewind and highlights modules of a recorded race and the viewport's race camera
// manager. With nothing installed each step is skipped: no cheats, no modules, no camera change.
#include "genericlib/CObjectId.h"

class CAbsRace;

class IRaceControllerAccess {
 public:
  virtual ~IRaceControllerAccess() = default;
  virtual void UpdateCheats(float frameTime) { (void)frameTime; }
  // The viewport's camera manager, when it follows a vehicle, leaves the start camera and gives its
  // pending leaf camera: its name and the manager's in-pit state. False when any of it is missing.
  virtual bool SelectNextGameCamera(CAbsRace& race, int viewport, CObjectId& camera, bool& inPit) {
    (void)race;
    (void)viewport;
    (void)camera;
    (void)inPit;
    return false;
  }
};

// The installed side (not owned), or null.
IRaceControllerAccess* GetRaceControllerAccess();
void SetRaceControllerAccess(IRaceControllerAccess* access);
