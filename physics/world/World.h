#pragma once
// Physics::World: the physics world as vehicles, collidable objects and the race code use it. The
// rigid-body world implements the operations; this base holds what every world shares (gravity,
// the physics data of the world factory, the default terrain, the weather record, the world
// observers and the ray ignore mask) and otherwise does nothing or answers 0. A base world does not
// simulate rigid bodies: its running flag stays clear.
#include <cstdint>

#include "genericlib/math/GMatrix.h"
#include "physics/reflection/VehicleObservers.h"
#include "physics/world/Object.h"
#include "physics/world/Weather.h"

namespace CollisionLib {
class Terrain;
}

class btTypedConstraint;
class CIReference;  // the vehicle model's rigid-body state (global, as the vehicle code declares it)

namespace Physics {

class CollisionShape;
class CollisionShapeProperties;
class ConstraintProperties;
class ResourceManager;
class Terrain;
class TyresCatalogCollection;
struct MaterialPhysicsProperties;

// A constraint between two objects of a world (made by CreateConstraint, owned by the caller). The
// rigid-body world's kinds hold the library constraint (owned, deleted by the kind).
class Constraint {
 public:
  Constraint() = default;
  Constraint(const Constraint&) = delete;
  Constraint& operator=(const Constraint&) = delete;
  virtual ~Constraint() = default;
  virtual float GetAngle() const { return 0.0f; }
  virtual int GetLimitSide() const { return 0; }
  virtual float GetMotorTargetVelocity() const { return 0.0f; }
  virtual float GetMaxMotorImpulse() const { return 0.0f; }
  virtual void SetMotorTargetVelocity(float) = 0;
  virtual void SetMaxMotorImpulse(float) = 0;

  btTypedConstraint* GetBulletConstraint() const { return m_constraint; }

 protected:
  btTypedConstraint* m_constraint = nullptr;
};

struct RayHit {
  KIV::GVector3 point;
  KIV::GVector3 normal;
  Object* object = nullptr;
};

class World {
 public:
  static constexpr float kDefaultGravity = 9.81f;
  static constexpr float kDefaultLimit = 10000.0f;

  // resources may be null (no physics data: no default terrain, no material table).
  World(ResourceManager* resources, TyresCatalogCollection* tyres, int32_t weatherSeed);
  World(const World&) = delete;
  World& operator=(const World&) = delete;
  virtual ~World() = default;

  virtual void ResetFollowers() {}
  virtual void Step(float, bool) {}
  virtual void StepFixed() {}
  virtual void SetObjectFilter(Object&, uint16_t, uint16_t) {}
  virtual void ComputeCollisionFilter(Object&, uint16_t& group, uint16_t& mask) { group = mask = 0; }
  virtual void AddObjectWithFilter(Object&, uint16_t, uint16_t, bool) {}
  virtual void AddObject(Object&, bool) {}
  virtual bool RemoveObject(Object&) { return false; }
  virtual void AddConstraint(Constraint&) {}
  virtual void RemoveConstraint(Constraint&) {}
  virtual void SetTerrain(CollisionLib::Terrain*) {}
  virtual void ClearTerrain() {}
  // A plain object carrying the record's id; the caller owns it.
  virtual Object* CreateObject(const ObjectProperties& properties, CIReference* state);
  virtual CollisionShape* CreateCollisionShape(const CollisionShapeProperties&, float) { return nullptr; }
  virtual Constraint* CreateConstraint(Object*, Object*, const ConstraintProperties&) { return nullptr; }
  virtual bool RayCast(const KIV::GVector3&, const KIV::GVector3&, RayHit&, uint32_t) { return false; }
  virtual bool IsPlacementBlocked(Object&, const KIV::GVector3&, float, const KIV::GVector3&,
                                  const KIV::GVector3&, const KIV::GVector3&) {
    return false;
  }
  // Ragdolls are named by their index in the world; indices are not checked (callers pass those
  // CreateRagdoll, FindRagdollBody and FindRagdollBone gave). -1 when the world builds none.
  virtual int CreateRagdoll() { return -1; }
  virtual void AddRagdollBone(int, const char*, const KIV::GMatrix&, const KIV::GVector3&) {}
  virtual int FindRagdollBone(int, const char*) const { return -1; }
  virtual int FindRagdollBody(int, const char*) const { return -1; }
  virtual void GetRagdollBodyMatrix(int, int, KIV::GMatrix& out) const { out = KIV::GMatrix::IDENTITY; }
  virtual void SetRagdollBodyMatrix(int, int, const KIV::GMatrix&) {}
  virtual void AddRagdollBodies(int) {}
  virtual void AddRagdollJoints(int) {}
  virtual void RemoveRagdollBodies(int) {}
  virtual void RemoveRagdollJoints(int) {}
  virtual void SetRagdollBoneMatrix(int, int, const KIV::GMatrix&) {}
  virtual void ApplyRagdollForce(int, int, const KIV::GVector3&) {}
  virtual void SetRagdollVelocity(int, int, const KIV::GVector3&) {}
  virtual void GetRagdollVelocity(int, int, KIV::GVector3& out) const { out = KIV::GVector3{}; }
  virtual void LoadRagdoll(int, int) {}
  virtual void CollectRagdollJoints(int) {}
  // How high the middle of a ragdoll body is above what it lies on (the terrain, or a static body of
  // the world over it); false when nothing is under it.
  virtual bool GetRagdollBodyClearance(int, int, float&) const { return false; }

  // Rays whose mask shares a bit with this mask report no hit.
  void SetRayIgnoreMask(uint32_t mask) { m_rayIgnoreMask = mask; }
  uint32_t GetRayIgnoreMask() const { return m_rayIgnoreMask; }
  void SubscribeObserver(SubscriberBase<WorldObserver>& subscription) { subscription.Subscribe(&m_observers); }
  PublisherHelper<WorldObserver>& GetObserverPublisher() { return m_observers; }

  // The environment step of the simulation: the weather record's drift.
  void StepEnvironment(float dt) { m_weather.Step(dt); }

  bool SimulatesRigidBodies() const { return m_running != 0; }
  // Option bits of the world; 0x80: the track has no drivable collidable object.
  uint32_t GetOptions() const { return m_options; }
  void SetOptions(uint32_t options) { m_options = options; }
  float GetGravity() const { return m_gravity; }
  void SetGravity(float gravity) { m_gravity = gravity; }
  float GetLimit() const { return m_limit; }
  float GetFixedTimeStep() const { return m_fixedTimeStep; }
  void SetFixedTimeStep(float step) { m_fixedTimeStep = step; }
  bool IsRagdollWideCollision() const { return m_ragdollWideCollision != 0; }
  void SetRagdollWideCollision(bool on) { m_ragdollWideCollision = on ? 1 : 0; }
  ResourceManager* GetResources() const { return m_resources; }
  const MaterialPhysicsProperties* GetMaterialPhysics() const { return m_materialPhysics; }
  TyresCatalogCollection* GetTyresCatalogCollection() const { return m_tyres; }
  const Terrain* GetDefaultTerrain() const { return m_defaultTerrain; }
  WeatherRecord& GetWeather() { return m_weather; }
  const WeatherRecord& GetWeather() const { return m_weather; }

 protected:
  uint8_t m_running = 0;
  uint8_t m_pullAfterStep = 0;
  uint8_t m_ragdollWideCollision = 0;

 private:
  float m_gravity = kDefaultGravity;
  float m_limit = kDefaultLimit;
  float m_fixedTimeStep = 1.0f / 60.0f;
  uint32_t m_rayIgnoreMask = 0;
  uint32_t m_options = 0;
  ResourceManager* m_resources;
  const MaterialPhysicsProperties* m_materialPhysics = nullptr;
  TyresCatalogCollection* m_tyres;
  const Terrain* m_defaultTerrain = nullptr;
  PublisherHelper<WorldObserver> m_observers;
  WeatherRecord m_weather;
};

}  // namespace Physics
