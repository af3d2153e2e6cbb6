#pragma once
// The physics side of the race vehicles: it makes each race vehicle's physics component, owns the race's
// physics loop through the vehicle manager and runs the race's physics passes (the step, slipstream and
// terrain friction before it, the vehicles' drive states after it, the start placement).
// Main thread only.
class CAbsRace;
class CAbsRaceSettings;
class CVehicleCfg;
class CZL_BaseVehicle;
class CZL_BaseVehicleManager;
class CZL_PhysicsComponent;
namespace CollisionLib {
class Terrain;
}

class RacePhysicsAccess {
 public:
  virtual ~RacePhysicsAccess();
  // The program's own side.
  static RacePhysicsAccess& Instance();
  // The side the vehicles and the race call: the latest derived side still alive, else the program's own.
  static RacePhysicsAccess& Current();

  // The track's terrain for the next race (its loading step sets it); not owned.
  void SetRaceTerrain(CollisionLib::Terrain* terrain) { s_terrain = terrain; }
  CollisionLib::Terrain* GetRaceTerrain() const { return s_terrain; }

  // The vehicle's physics component made from its configuration (null when none can be made); the
  // vehicle owns it and gives it back through DestroyPhysicsComponent.
  virtual CZL_PhysicsComponent* CreatePhysicsComponent(CZL_BaseVehicle& vehicle, const CVehicleCfg& config,
                                                       const CAbsRaceSettings& settings);
  virtual void DestroyPhysicsComponent(CZL_PhysicsComponent* component);
  // The physics vehicle into or out of the physics world.
  virtual void SetInWorld(CZL_BaseVehicle& vehicle, bool inWorld);
  // The component back to its race-start state.
  virtual void ResetComponent(CZL_BaseVehicle& vehicle);
  // The simulation: initialised once per race, one step, the preparation of the next step, the
  // vehicles' post-steps, the second world's step, the end of a frame.
  virtual void InitSimulation(CZL_BaseVehicleManager& manager, CAbsRace* race, float value);
  virtual void Step(CZL_BaseVehicleManager& manager);
  virtual void PrepareStep(CZL_BaseVehicleManager& manager);
  virtual void PostStepVehicles(CZL_BaseVehicleManager& manager);
  virtual void StepSecondWorld(CZL_BaseVehicleManager& manager, float timeStep);
  virtual void EndFrame(CZL_BaseVehicleManager& manager);
  // The race's physics before its vehicles exist: the simulation of the manager with its worlds, the
  // track's terrain and the air and ground temperatures of the settings.
  virtual void SetupRace(CZL_BaseVehicleManager& manager, const CAbsRaceSettings& settings);
  // The vehicle at its start position (its play component has just set it), dropped onto the ground.
  virtual void PlaceAtStart(CZL_BaseVehicle& vehicle);

 protected:
  // A derived side (a race whose test places the riders itself) answers in place of the program's own
  // for as long as it lives.
  RacePhysicsAccess();

 private:
  struct ProgramSide {};
  explicit RacePhysicsAccess(ProgramSide) {}
  RacePhysicsAccess(const RacePhysicsAccess&) = delete;
  RacePhysicsAccess& operator=(const RacePhysicsAccess&) = delete;

  static inline CollisionLib::Terrain* s_terrain = nullptr;
  RacePhysicsAccess* m_pReplaced = nullptr;
};
