#pragma once
// What the options modules reach of the running race and of the menus' 2D world. The race side
// installs it while a race runs; with nothing installed the riding helps, the ideal trajectory, the
// box settings' physics rebuild and the 2D world's gamma are skipped.
class CVehicleCfg;

class IOptionsRaceAccess {
 public:
  virtual ~IOptionsRaceAccess() = default;
  // The race's vehicles, in the race's order; 0 without a race.
  virtual int GetRaceVehicleCount() = 0;
  virtual CVehicleCfg* GetRaceVehicleConfig(int index) = 0;
  // The vehicle whose participant is the local player ("Player0", "Player1"); -1 when absent.
  virtual int FindPlayerVehicle(int playerIndex) = 0;
  // The vehicle's physics set-up built again from its configuration.
  virtual void RebuildVehiclePhysics(int index) = 0;
  // The ideal-trajectory element's two flags for the player; false without the element.
  virtual bool SetIdealTrajectory(int playerIndex, bool enabled, bool allTrack) = 0;
};

class IOptionsWorldAccess {
 public:
  virtual ~IOptionsWorldAccess() = default;
  // The application object exists (nothing is applied before it).
  virtual bool HasApplication() = 0;
  // A float option to every object of the 2D world.
  virtual void ApplyWorldOption(float value) = 0;
};

void SetOptionsRaceAccess(IOptionsRaceAccess* access);
IOptionsRaceAccess* GetOptionsRaceAccess();
void SetOptionsWorldAccess(IOptionsWorldAccess* access);
IOptionsWorldAccess* GetOptionsWorldAccess();
