#pragma once
// Physics::BulletWorld: the physics world on the rigid-body library. It owns the library's world
// objects, one static body for the track's terrain, the objects whose state the vehicle code
// integrates, the table of objects that want collision reports and the ragdolls; it creates
// objects, shapes, constraints and ragdolls, steps the simulation, reports collisions, answers ray
// and placement queries and releases kinematic track objects that are hit hard.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "kiv/core/GrowableArray.h"
#include "physics/data/WorldFactory.h"
#include "physics/world/World.h"

class btBroadphaseInterface;
class btCollisionDispatcher;
class btCollisionObject;
class btDiscreteDynamicsWorld;
class btDynamicsWorld;
class btIDebugDraw;
class btRigidBody;
class btRagdollConfig;
class btSequentialImpulseConstraintSolver;
class btAdjCollisionConfiguration;
class btTerrainMeshShape;

namespace Physics {

class BulletRagdoll;

// Reserves the library's memory pool once (0 keeps the default of 2 MiB); later calls do nothing.
void InitBulletMemoryPool(size_t size);

class BulletWorld : public World {
 public:
  // Collision filter words.
  static constexpr uint16_t kGroupDynamic = 0x0001;
  static constexpr uint16_t kGroupStatic = 0x0002;
  static constexpr uint16_t kGroupVehicle = 0x0200;
  static constexpr uint16_t kGroupRagdoll = 0x0400;
  // The user index that marks a stand-in of a static body in the ragdolls' world.
  static constexpr int kRagdollStandIn = 0x5274;
  static constexpr uint16_t kGroupTerrain = 0x0800;
  static constexpr uint16_t kMaskDynamic = 0xFF3F;
  static constexpr uint16_t kMaskStatic = 0xF73D;
  static constexpr uint16_t kMaskTerrain = 0xFFFD;

  class Builder : public WorldBuilder {
   public:
    World* CreateWorld(ResourceManager* resources, int collisionAlgorithmPoolSize,
                       int persistentManifoldPoolSize) override;
    // A world over the given data (tests and tools); null when memory is short.
    static BulletWorld* Create(ResourceManager* resources, int collisionAlgorithmPoolSize,
                               int persistentManifoldPoolSize, int32_t weatherSeed = 0);
    void SetDebugDrawer(btIDebugDraw* drawer) { m_debugDrawer = drawer; }

   private:
    btIDebugDraw* m_debugDrawer = nullptr;
  };

  BulletWorld(ResourceManager* resources, int collisionAlgorithmPoolSize, int persistentManifoldPoolSize,
              int32_t weatherSeed);
  ~BulletWorld() override;

  void ResetFollowers() override;
  void Step(float dt, bool pullAfter) override;
  void StepFixed() override;
  void SetObjectFilter(Object& object, uint16_t group, uint16_t mask) override;
  void ComputeCollisionFilter(Object& object, uint16_t& group, uint16_t& mask) override;
  void AddObjectWithFilter(Object& object, uint16_t group, uint16_t mask, bool report) override;
  void AddObject(Object& object, bool report) override;
  bool RemoveObject(Object& object) override;
  void AddConstraint(Constraint& constraint) override;
  void RemoveConstraint(Constraint& constraint) override;
  void SetTerrain(CollisionLib::Terrain* terrain) override;
  void ClearTerrain() override;
  // Null without a terrain (SetTerrain comes first) or when the properties hold no built shape.
  Object* CreateObject(const ObjectProperties& properties, CIReference* state) override;
  CollisionShape* CreateCollisionShape(const CollisionShapeProperties& properties, float minHullHeight) override;
  Constraint* CreateConstraint(Object* a, Object* b, const ConstraintProperties& properties) override;
  bool RayCast(const KIV::GVector3& from, const KIV::GVector3& to, RayHit& hit, uint32_t mask) override;
  bool IsPlacementBlocked(Object& object, const KIV::GVector3& position, float radius, const KIV::GVector3& zAxis,
                          const KIV::GVector3& xAxis, const KIV::GVector3& yAxis) override;

  int CreateRagdoll() override;
  void AddRagdollBone(int ragdoll, const char* name, const KIV::GMatrix& matrix, const KIV::GVector3& offset) override;
  int FindRagdollBone(int ragdoll, const char* name) const override;
  int FindRagdollBody(int ragdoll, const char* name) const override;
  void GetRagdollBodyMatrix(int ragdoll, int body, KIV::GMatrix& out) const override;
  void SetRagdollBodyMatrix(int ragdoll, int body, const KIV::GMatrix& matrix) override;
  void AddRagdollBodies(int ragdoll) override;
  void AddRagdollJoints(int ragdoll) override;
  void RemoveRagdollBodies(int ragdoll) override;
  void RemoveRagdollJoints(int ragdoll) override;
  void SetRagdollBoneMatrix(int ragdoll, int bone, const KIV::GMatrix& matrix) override;
  void ApplyRagdollForce(int ragdoll, int body, const KIV::GVector3& force) override;
  void SetRagdollVelocity(int ragdoll, int body, const KIV::GVector3& velocity) override;
  void GetRagdollVelocity(int ragdoll, int body, KIV::GVector3& out) const override;
  void LoadRagdoll(int ragdoll, int unused) override;
  void CollectRagdollJoints(int ragdoll) override;
  bool GetRagdollBodyClearance(int ragdoll, int body, float& height) const override;

  // A body's filter changed in place, or bodies joined or left a world: rays gather the bodies they
  // can meet again before their next test.
  static void NoteBodyFiltersChanged() { s_bodyFiltersEpoch.fetch_add(1, std::memory_order_relaxed); }
  // A body with a stand-in was placed, or a body was given a mass or made kinematic: the ragdolls'
  // stand-ins are compared with their bodies again before the next step. Only the library's step
  // moves an object's body otherwise, and it moves no static one; a body that stops moving needs no
  // call, since the comparison that saw it moving goes on at every step until all are still.
  static void NoteStandInBodiesChanged() { s_standInBodiesEpoch.fetch_add(1, std::memory_order_relaxed); }

  btDiscreteDynamicsWorld* GetDynamicsWorld() const { return m_world; }
  // The ragdolls' own world: the terrain, a stand-in of every static body of the race's world (posts,
  // planks) and the ragdoll bodies (null until the first ragdoll). Kept apart so that a ragdoll lying
  // on the ground never reorders the bikes' contact solving.
  btDiscreteDynamicsWorld* GetRagdollDynamicsWorld() const { return m_ragdollWorld; }
  int GetRagdollStaticCount() const { return static_cast<int>(m_ragdollStatics.size()); }
  CollisionLib::Terrain* GetTerrain() const { return m_terrain; }
  btRigidBody* GetTerrainBody() const { return m_terrainBody; }
  BulletRagdoll* GetRagdoll(int index) const { return m_ragdolls[index]; }
  // The description read from a ragdoll file, shared by every ragdoll of this world built from it:
  // the first ragdoll reads it and the later ones build from the same records, which no build changes.
  std::shared_ptr<const btRagdollConfig> RagdollConfig(const char* fileName);
  int GetExternalObjectCount() const { return m_externalObjects.Count(); }
  Object* GetExternalObject(int index) const { return m_externalObjects[index]; }
  bool IsRegisteredForReports(const Object& object) const;

  // The world being stepped (the library's hooks reach it through this).
  static BulletWorld* GetCurrent();

  // What the library's hooks do, reachable for tests.
  void ReportCollisions();
  // Makes a kinematic object dynamic when the impulse exceeds twice its mass (any impulse for the
  // "KINEMATICZERO" behaviour), telling the world observers.
  void ReleaseKinematic(float impulse, Object* object, const btCollisionObject* body);
  const MaterialPhysicsProperties* GetPhysicsMaterial(int index) const;

 private:
  // The bodies a ray of this filter mask can meet, in the world's order; null when there are too
  // many of them for testing each to beat the broadphase walk.
  const std::vector<btCollisionObject*>* RayBodies(int mask);
  static constexpr size_t kMaxDirectRayBodies = 16;
  static inline std::atomic<uint64_t> s_bodyFiltersEpoch{0};
  static inline std::atomic<uint64_t> s_standInBodiesEpoch{0};
  static constexpr uint64_t kStandInsUnsynced = ~uint64_t(0);
  // One list per filter mask in use: the wheels' and the camera's rays alternate within a frame.
  struct RayBodyList {
    std::vector<btCollisionObject*> bodies;
    uint64_t epoch = ~uint64_t(0);
    int mask = 0;
  };
  static constexpr size_t kRayBodyLists = 4;
  std::array<RayBodyList, kRayBodyLists> m_rayBodyLists;
  size_t m_nextRayBodyList = 0;  // the list a mask without one takes over next

  void Register(btCollisionObject* body, Object& object);
  void Unregister(const btCollisionObject* body);
  Object* FindRegistered(const btCollisionObject* body) const;
  void PrepareBody(Object& object);
  void NotifyHit(Object* object);
  void DestroyRagdolls();
  btDiscreteDynamicsWorld* RagdollWorld();
  void AddRagdollTerrain();
  void RemoveRagdollTerrain();
  // The ragdolls' stand-ins of the race world's static bodies.
  void AddRagdollStatic(btRigidBody* body);
  void RemoveRagdollStatic(const btRigidBody* body);
  void SyncRagdollStatics();
  // Tells each ragdoll which stand-ins its bodies touched in the last step.
  void NoteRagdollStaticTouches();
  void PushExternalStates();
  void PullExternalStates();

  KIV::CGrowableArray<Object*> m_externalObjects;  // not owned, in order of registration
  std::vector<std::pair<const btCollisionObject*, Object*>> m_reports;  // sorted by body address
  btDiscreteDynamicsWorld* m_world = nullptr;
  btCollisionDispatcher* m_dispatcher = nullptr;
  btAdjCollisionConfiguration* m_configuration = nullptr;
  btBroadphaseInterface* m_broadphase = nullptr;
  btSequentialImpulseConstraintSolver* m_solver = nullptr;
  btRigidBody* m_terrainBody = nullptr;
  btTerrainMeshShape* m_terrainShape = nullptr;
  CollisionLib::Terrain* m_terrain = nullptr;
  KIV::CGrowableArray<BulletRagdoll*> m_ragdolls;  // owned
  std::mutex m_ragdollConfigsLock;
  std::vector<std::pair<std::string, std::shared_ptr<const btRagdollConfig>>> m_ragdollConfigs;
  btDiscreteDynamicsWorld* m_ragdollWorld = nullptr;
  btCollisionDispatcher* m_ragdollDispatcher = nullptr;
  btAdjCollisionConfiguration* m_ragdollConfiguration = nullptr;
  btBroadphaseInterface* m_ragdollBroadphase = nullptr;
  btSequentialImpulseConstraintSolver* m_ragdollSolver = nullptr;
  btRigidBody* m_ragdollTerrainBody = nullptr;
  // A static body of the race's world and its stand-in in the ragdolls' world (owned).
  std::vector<std::pair<const btRigidBody*, btCollisionObject*>> m_ragdollStatics;
  // The stand-in bodies epoch the stand-ins were last compared at, while every body they stand for was
  // a static body of an object; kStandInsUnsynced after the list changed or while one of those bodies
  // is not static or belongs to other code, which tells no placement.
  uint64_t m_standInsSynced = kStandInsUnsynced;
};

}  // namespace Physics
