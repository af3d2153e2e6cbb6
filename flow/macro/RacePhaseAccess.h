#pragma once
// What the race controller's phase steps reach of classes that are not built yet: the race camera
// manager's camera sets (the pause camera), the free-camera module and the race's game audio mix.
// With nothing installed each step is skipped, as the steps do for a missing module.
#include "genericlib/CObjectId.h"

class CAbsRace;
class FreeCameraModule;

class IRacePhaseAccess {
 public:
  virtual ~IRacePhaseAccess() = default;
  // The race camera manager's current set is the set of that identifier.
  virtual bool IsCameraSetCurrent(CAbsRace& race, const CObjectId& set) {
    (void)race;
    (void)set;
    return false;
  }
  // The set becomes current (the previous one is kept to go back to); false without such a set.
  virtual bool EnterCameraSet(CAbsRace& race, const CObjectId& set) {
    (void)race;
    (void)set;
    return false;
  }
  // Back to the set that was current before the last EnterCameraSet.
  virtual void LeaveCameraSet(CAbsRace& race) { (void)race; }
  // The free-camera (photo) module is bound to the race's camera manager.
  virtual void BindFreeCamera(CAbsRace& race, FreeCameraModule& module) {
    (void)race;
    (void)module;
  }
  // The camera option of the category for the first player.
  virtual void ApplyCameraOption(CAbsRace& race, int cameraIndex) {
    (void)race;
    (void)cameraIndex;
  }
};

// The installed side (not owned), or null.
IRacePhaseAccess* GetRacePhaseAccess();
void SetRacePhaseAccess(IRacePhaseAccess* access);
