#pragma once
// PhysicsSimulation: the race's physics loop. It owns the race's physics world (and the second,
// low-frequency world when the world factory asks for one) and the list of simulated vehicles, and runs
// one physics step in a fixed order: every active vehicle's pre-step, the world's step, every active
// vehicle's integration and post-step, the world's environment.
//
// Vehicles that are race vehicles (CZL_PhysicsComponent) also get their component's per-step work
// (low-speed hold, drift and dazement values) and the two per-pass updates of the race.
//
// Created by the vehicle manager's physics side, one per race; main thread only.
#include "kiv/core/GrowableArray.h"

class CGameWorld;
namespace NET {
class BitStream;
}
class CollidableObjectManager;
class DeformableSkeletonManager;
struct CollidableRaceRecord;
class CZL_BaseVehicleManager;
class CZL_PhysicsComponent;
namespace CollisionLib {
class Terrain;
}
namespace Physics {
class Vehicle;
class World;
}  // namespace Physics
namespace PhysicsAnimators {
class ClothManager;
}
class GfxClothGroup;

class PhysicsSimulation {
 public:
  static constexpr int kManagerCapacity = 40;

  // The world comes from the world factory (none when it cannot make one: the step then moves the
  // vehicles by themselves).
  explicit PhysicsSimulation(int maxVehicles);
  virtual ~PhysicsSimulation();
  PhysicsSimulation(const PhysicsSimulation&) = delete;
  PhysicsSimulation& operator=(const PhysicsSimulation&) = delete;

  // True (nothing done) when the vehicle is listed already; otherwise it joins both worlds and the
  // list, and the answer is false.
  bool AddVehicle(Physics::Vehicle* vehicle);
  // Takes the vehicle off the list (it stays in its world); false when it is not listed.
  bool RemoveVehicle(Physics::Vehicle* vehicle);
  // Takes a vehicle that is going away off every simulation that lists it.
  static void ForgetVehicle(Physics::Vehicle* vehicle);
  void Step();
  // One vehicle's step alone (the online resimulation).
  void StepVehicle(Physics::Vehicle* vehicle);
  // Once per physics pass for every active race vehicle, in list order.
  void UpdateTerrainFriction();
  // Each active vehicle of the manager's list, in its order, lowers its air drag behind the others.
  void ApplySlipstreams(const CZL_BaseVehicleManager& manager);
  void UpdateVehicleStates();

  // The race's terrain for both worlds; the second world's answer when it exists, else the first's.
  bool SetTrackRecord(CollisionLib::Terrain* terrain);
  CollisionLib::Terrain* GetTrackRecord() const { return m_trackTerrain; }

  void SetListener(Physics::Vehicle* listener) { m_listener = listener; }
  Physics::Vehicle* GetListener() const { return m_listener; }
  void SetCollidablesEnabled(bool enabled) { m_collidablesEnabled = enabled; }
  bool AreCollidablesEnabled() const { return m_collidablesEnabled; }
  void ActivateCollidables(bool active) { m_collidablesActive = active; }
  // The race's collidable step of a logic step. The collidable-object manager runs inside Step,
  // before the world, and the cloths at its end: nothing is left for this step.
  void StepCollidables(float timeStep);
  // The vehicle whose bike pushes and tears the cloths (the local rider's); its position and axes
  // are read at the end of every physics step.
  void SetClothVehicle(Physics::Vehicle* vehicle) { m_clothVehicle = vehicle; }
  Physics::Vehicle* GetClothVehicle() const { return m_clothVehicle; }
  void UpdateCloths(float dt);
  PhysicsAnimators::ClothManager* GetClothManager() const { return m_clothManager; }
  // The race world's cloth groups, one per cloth type, drawing this simulation's cloths (made again
  // by a second call). They go with the simulation, while the world still exists.
  void SetUpClothGraphics(CGameWorld& world);
  const KIV::CGrowableArray<GfxClothGroup*>& GetClothGroups() const { return m_clothGroups; }
  // The race's reset: every track object back at its place, whole (both managers).
  void ResetCollidables();
  // The per-frame pass: the deformable skeletons' queued graphic commands, then the track objects'
  // pending changes written to their 3D objects, then the cloth groups' source points.
  void UpdateCollidablesFrame();
  bool AreCollidablesActive() const { return m_collidablesActive; }
  // Back to the race start: the collidables on again.
  void Reset() { m_collidablesActive = true; }

  // Once per race: the worlds' step times, and a collidable-object manager for each world that
  // simulates rigid bodies (the second world's made offline). A second call makes no manager. The
  // deformable skeletons listen to the listed vehicles' bodies.
  void InitCollidables(const CollidableRaceRecord& race, float stepTime, int managerOption);
  // Binds the managers to the world's collidable objects with the listener vehicle: the main
  // world's manager with the flag (non-zero: static objects only), the second world's static only,
  // after the cloths are reset and their attach pairs found among the world's objects; then the
  // deformable skeletons' pools for the world's deformable objects, whose settings file gives the
  // answer.
  bool SetupCollidables(CGameWorld& world, int flag);
  DeformableSkeletonManager* GetDeformableSkeletonManager() const { return m_deformableSkeletons; }
  CollidableObjectManager* GetCollidableObjectManager() const { return m_collidableManager; }
  CollidableObjectManager* GetSecondCollidableObjectManager() const { return m_collidableCompanion; }

  // The pool record that leads the replay's dynamics and graphics samples: the 16-bit entry count of
  // the simulated vehicles, then one bit per entry, set while it is in use. The read checks the
  // count against this simulation's and answers false (the stream failed) when they differ.
  void WritePoolRecord(NET::BitStream& stream) const;
  bool ReadPoolRecord(NET::BitStream& stream) const;

  // The main world's step time, seconds.
  float GetTimeStep() const;
  void SetTimeStep(float step);
  float GetTimeScale() const { return m_timeScale; }
  void SetTimeScale(float scale) { m_timeScale = scale; }

  // Set while a rewind runs, cleared once it has ended.
  void SetStabilityFlag(bool on) { m_stabilityFlag = on; }
  bool GetStabilityFlag() const { return m_stabilityFlag; }

  Physics::World* GetWorld() const { return m_world; }
  Physics::World* GetSecondWorld() const { return m_secondWorld; }
  int GetVehicleCount() const { return m_vehicles.Count(); }
  Physics::Vehicle* GetVehicle(int i) const { return i >= 0 && i < m_vehicles.Count() ? m_vehicles[i] : nullptr; }
  int GetStepCount() const { return m_stepCount; }

 private:
  bool IsActive(int i) const;
  void PreStepOne(int i, float dt);
  void PostStepOne(int i, float dt, bool worldSimulates);

  Physics::World* m_world = nullptr;        // owned
  Physics::World* m_secondWorld = nullptr;  // owned
  CollidableObjectManager* m_collidableManager = nullptr;    // owned, the main world's
  CollidableObjectManager* m_collidableCompanion = nullptr;  // owned, the second world's
  DeformableSkeletonManager* m_deformableSkeletons = nullptr;  // owned
  PhysicsAnimators::ClothManager* m_clothManager = nullptr;  // owned
  KIV::CGrowableArray<GfxClothGroup*> m_clothGroups;          // owned
  Physics::Vehicle* m_clothVehicle = nullptr;
  KIV::CGrowableArray<Physics::Vehicle*> m_vehicles;          // not owned, in the order added
  KIV::CGrowableArray<CZL_PhysicsComponent*> m_components;    // the same vehicles as race vehicles, or null
  KIV::CGrowableArray<Physics::Vehicle*> m_slipstreamPlaces;  // ApplySlipstreams' list, kept for its block
  bool m_collidablesEnabled = true;
  bool m_collidablesActive = true;
  bool m_stabilityFlag = false;
  CollisionLib::Terrain* m_trackTerrain = nullptr;  // the race's
  Physics::Vehicle* m_listener = nullptr;
  float m_timeScale = 1.0f;
  int m_stepCount = 0;
};
