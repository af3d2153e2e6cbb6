#include "physics/bullet/BulletWorld.h"

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <utility>

#include "genericlib/MemoryHelpers.h"
#include "kiv/core/Allocator.h"
#include "kiv/core/LogContext.h"
#include "kiv/core/MemoryPool.h"
#include "physics/bullet/BulletConstraints.h"
#include "physics/bullet/BulletObject.h"
#include "physics/bullet/BulletShapes.h"
#include "physics/bullet/SeparatedPairs.h"
#include "physics/bullet/StillAabbs.h"
#include "physics/bullet/TerrainCollision.h"
#include "physics/data/CollisionCategoryTable.h"
#include "physics/data/ConstraintProperties.h"
#include "physics/data/ObjectProperties.h"
#include "physics/data/ResourceManager.h"
#include "physics/data/Terrain.h"
#include "physics/pilot/CollisionInfo.h"
#include "physics/terrain/AdjMap.h"
#include "physics/vehicle/CIReference.h"
#include "physics/vehicle/VectorMath.h"

namespace Physics {

using namespace physics_math;

static_assert(sizeof(MaterialPhysicsProperties) == 16 && offsetof(MaterialPhysicsProperties, friction) == 8 &&
                  offsetof(MaterialPhysicsProperties, restitution) == 12,
              "the world reads the material table as four 32-bit words, friction third, restitution fourth");

// ---- memory pool ----

namespace {

// The logger is a function-local static, built on first use, so code that runs during static
// initialisation can log without depending on the order of globals.
const KIV::LogContext& PhysicsWorldLog() {
  static const KIV::LogContext log("/Libs/Physics");
  return log;
}

constexpr size_t kDefaultPoolSize = 0x200000;
// Stays null until BulletMemoryPoolSetUp has a working pool. While it is null, InPool answers
// false for every block.
void* s_pool = nullptr;
size_t s_poolSize = kDefaultPoolSize;

// Tells which allocator a block came from by its address alone. The range is half open: the
// address s_pool + s_poolSize already lies outside.
bool InPool(const void* block) {
  const auto* p = static_cast<const char*>(block);
  const auto* base = static_cast<const char*>(s_pool);
  return s_pool != nullptr && p >= base && p < base + s_poolSize;
}

// Tries the pool first and falls back to the engine's allocator when the pool has no room. A
// Bullet block can therefore come from either source, which is why the free functions ask InPool
// before returning it.
void* PoolAlloc(size_t size) {
  if (void* block = malloc_ex(size, s_pool)) return block;
  return KIV::IAllocator::Instance()->Allocate(size, "BULLET", 0, "NOT_AVAILABLE", KIV::kAllocRaw);
}

// Sends the block back to the allocator it came from; the tag and kind passed to the engine's
// allocator match those in PoolAlloc. Null is ignored, as with the standard free.
void PoolFree(void* block) {
  if (block == nullptr) return;
  if (InPool(block)) {
    free_ex(block, s_pool);
  } else {
    KIV::IAllocator::Instance()->Free(block, "BULLET", 0, "NOT_AVAILABLE", KIV::kAllocRaw);
  }
}

// The aligned twin of PoolAlloc. Blocks from here must go back through PoolAlignedFree, because
// both the pool and the engine's allocator have separate calls for aligned memory.
void* PoolAlignedAlloc(size_t size, int alignment) {
  if (void* block = aligned_malloc_ex(size, size_t(alignment), s_pool)) return block;
  return KIV::IAllocator::Instance()->AllocateAligned(size, size_t(alignment), "BULLET", 0, "NOT_AVAILABLE",
                                                      KIV::kAllocAligned);
}

void PoolAlignedFree(void* block) {
  if (block == nullptr) return;
  if (InPool(block)) {
    aligned_free_ex(block, s_pool);
  } else {
    KIV::IAllocator::Instance()->FreeAligned(block, "BULLET", 0, "NOT_AVAILABLE", KIV::kAllocAligned);
  }
}

// Takes one block for the pool and points Bullet's allocation hooks at it. A size of 0 keeps the
// default of 0x200000 bytes, which is 2 MiB. If the block cannot be had or the pool cannot be made
// in it, the hooks are left alone and Bullet goes on with the allocator it already has.
void BulletMemoryPoolSetUp(size_t size) {
  if (size != 0) s_poolSize = size;
  void* block = KIV::IAllocator::Instance()->Allocate(s_poolSize, "BULLET", 0, "NOT_AVAILABLE", KIV::kAllocRaw);
  if (block == nullptr) return;
  std::memset(block, 0, s_poolSize);
  if (init_memory_pool(s_poolSize, block) == -1) {
    KIV::IAllocator::Instance()->Free(block, "BULLET", 0, "NOT_AVAILABLE", KIV::kAllocRaw);
    return;
  }
  s_pool = block;  // lives until the process ends
  // The hooks go in after s_pool is set, since they use it from their first call. Bullet must not
  // hold memory from its former allocator at this point: such a block would later be released
  // through PoolFree or PoolAlignedFree, which did not hand it out.
  btAlignedAllocSetCustom(PoolAlloc, PoolFree);
  btAlignedAllocSetCustomAligned(PoolAlignedAlloc, PoolAlignedFree);
}

}  // namespace

// Only the first call has an effect. Sizes passed later are ignored, and a set-up that failed is
// not tried again, because it returns normally and so counts as done.
void InitBulletMemoryPool(size_t size) {
  static std::once_flag s_once;
  std::call_once(s_once, [size] { BulletMemoryPoolSetUp(size); });
}

// ---- hooks ----

namespace {

// The world that Bullet's global callbacks work for: the one stepped last. It is null before any
// step and again once that world is destroyed, so the callbacks check it before use.
BulletWorld* s_current = nullptr;

// The dynamics world without the per-step saving of kinematic states: a kinematic body's velocities
// are not derived from its motion (SetTransform saves its state when it is moved).
// Every body joining or leaving it also makes the rays gather their bodies again.
class DynamicsWorld : public StillAabbsWorld {
 public:
  using StillAabbsWorld::StillAabbsWorld;

  void addCollisionObject(btCollisionObject* body, int group, int mask) override {
    BulletWorld::NoteBodyFiltersChanged();
    StillAabbsWorld::addCollisionObject(body, group, mask);
  }
  void removeCollisionObject(btCollisionObject* body) override {
    BulletWorld::NoteBodyFiltersChanged();
    StillAabbsWorld::removeCollisionObject(body);
  }
  void addRigidBody(btRigidBody* body) override {
    BulletWorld::NoteBodyFiltersChanged();
    StillAabbsWorld::addRigidBody(body);
  }
  void addRigidBody(btRigidBody* body, int group, int mask) override {
    BulletWorld::NoteBodyFiltersChanged();
    StillAabbsWorld::addRigidBody(body, group, mask);
  }
  void removeRigidBody(btRigidBody* body) override {
    BulletWorld::NoteBodyFiltersChanged();
    StillAabbsWorld::removeRigidBody(body);
  }

 protected:
  void saveKinematicState(btScalar) override {}
};

// One shared bit is enough; the object need not carry every bit of the category.
bool HasBehaviour(uint64_t mask, const CollisionCategory& category) { return (mask & category.mask) != 0; }

// Bullet calls this when a contact point that carries user data goes away. That data is a pointer
// to a terrain material which the point only borrows, so nothing is released here.
bool OnContactDestroyed(void*) { return true; }

// Sets friction and restitution for a fresh contact point. Bullet calls it only when one of the
// two bodies has CF_CUSTOM_MATERIAL_CALLBACK, the flag SetTerrain puts on the terrain. The terrain
// may be either side of the pair, so the shape types decide which index belongs to it and which
// body is the other one.
bool OnContactAdded(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                    const btCollisionObjectWrapper* w1, int, int index1) {
  const btCollisionObject* o0 = w0->getCollisionObject();
  const btCollisionObject* o1 = w1->getCollisionObject();
  const btCollisionShape* terrainShape = nullptr;
  const btCollisionObject* other = nullptr;
  int index = 0;
  if (w0->getCollisionShape()->getShapeType() == btTerrainMeshShape::kShapeType) {
    terrainShape = w0->getCollisionShape();
    other = o1;
    index = index0;
  } else if (w1->getCollisionShape()->getShapeType() == btTerrainMeshShape::kShapeType) {
    terrainShape = w1->getCollisionShape();
    other = o0;
    index = index1;
  }
  if (terrainShape == nullptr) {
    // Without terrain in the pair both values are plain products, and friction is held within -10
    // to 10: 0.5 and 0.8 give 0.4, while 4 and 5 give 20 and are cut to 10.
    cp.m_combinedFriction = btClamped(o0->getFriction() * o1->getFriction(), btScalar(-10), btScalar(10));
    cp.m_combinedRestitution = o0->getRestitution() * o1->getRestitution();
    return true;
  }
  CollisionLib::Terrain* terrain = static_cast<const btTerrainMeshShape*>(terrainShape)->GetTerrain();
  const CollisionLib::Material* material = nullptr;
  if (terrain == nullptr) return true;
  if (terrain->GetKind() == CollisionLib::kAdjTerrainKind) {
    const auto* map = static_cast<const CZL_AdjMap*>(terrain);
    if (index >= 0 && index < map->GetTriangleCount()) {
      // On this kind of terrain the index counts triangles. A contact normal with a y of exactly
      // zero, a purely horizontal one, takes the border material of the triangle; any other normal
      // takes its surface material.
      material = cp.m_normalWorldOnB.y() == 0.0f ? map->GetBorderMaterial(index) : map->GetTriangleMaterial(index);
    }
  } else if (terrain->GetKind() == CollisionLib::kHeightmapTerrainKind ||
             terrain->GetKind() == CollisionLib::kMultiHeightmapTerrainKind) {
    // On the height map kinds the index is already a place in the materials catalog, not a
    // triangle number. An index outside the catalog leaves the material null.
    const auto& materials = CollisionLib::MaterialsCatalog::GetInstance()->GetMaterials();
    if (index >= 0 && index < materials.Count()) material = &materials[index];
  } else {
    return true;  // an unknown kind keeps the library's values
  }
  // ReportCollisions reads this pointer back to tell observers what was touched. It is null when
  // the index was out of range, and the code there copes with that.
  cp.m_userPersistentData = const_cast<CollisionLib::Material*>(material);
  const MaterialPhysicsProperties* p =
      material != nullptr && s_current != nullptr ? s_current->GetPhysicsMaterial(int(material->index)) : nullptr;
  // Without an entry in the physics table the point keeps the friction and restitution the library
  // worked out from the two bodies.
  if (p != nullptr) {
    cp.m_combinedFriction = btClamped(p->friction * other->getFriction(), btScalar(-10), btScalar(10));
    cp.m_combinedRestitution = p->restitution * other->getRestitution();
  }
  return true;
}

// Runs after each fixed tick of the race's world, so a Step that makes two ticks reports contacts
// twice. The ragdolls' world has no such callback.
void OnInternalTick(btDynamicsWorld*, btScalar) {
  if (s_current != nullptr) s_current->ReportCollisions();
}

}  // namespace

BulletWorld* BulletWorld::GetCurrent() { return s_current; }

// Null means that there is no table or that the index lies outside 0 to kTableSize - 1.
// OnContactAdded takes null as a sign to leave the point's values as they are.
const MaterialPhysicsProperties* BulletWorld::GetPhysicsMaterial(int index) const {
  const MaterialPhysicsProperties* table = GetMaterialPhysics();
  if (table == nullptr || index < 0 || index >= ResourceManager::kTableSize) return nullptr;
  return &table[index];
}

// ---- construction ----

World* BulletWorld::Builder::CreateWorld(ResourceManager* resources, int collisionAlgorithmPoolSize,
                                         int persistentManifoldPoolSize) {
  // The weather seed comes from the factory here, while Create takes it as an argument, so a
  // caller who needs a particular seed goes through Create.
  BulletWorld* world = Create(resources, collisionAlgorithmPoolSize, persistentManifoldPoolSize,
                              WorldFactory::GetInstance()->GetWeatherSeed());
  if (world != nullptr && m_debugDrawer != nullptr) world->GetDynamicsWorld()->setDebugDrawer(m_debugDrawer);
  return world;
}

BulletWorld* BulletWorld::Builder::Create(ResourceManager* resources, int collisionAlgorithmPoolSize,
                                          int persistentManifoldPoolSize, int32_t weatherSeed) {
  return MemNew<BulletWorld>(resources, collisionAlgorithmPoolSize, persistentManifoldPoolSize, weatherSeed);
}

// Builds the race's world from the inside out: configuration, dispatcher, broadphase and solver,
// then the world over them. Each later part keeps pointers to earlier ones, so the destructor
// deletes them in the opposite order. The ragdolls' world is left for RagdollWorld to make.
BulletWorld::BulletWorld(ResourceManager* resources, int collisionAlgorithmPoolSize, int persistentManifoldPoolSize,
                         int32_t weatherSeed)
    : World(resources, resources != nullptr ? &resources->GetTyresCatalogCollection() : nullptr, weatherSeed) {
  m_running = 1;
  m_pullAfterStep = 1;
  // These two hooks are globals of the library, shared by all its worlds, and hold plain
  // functions. That is why OnContactAdded has to find its world through s_current.
  gContactAddedCallback = OnContactAdded;
  gContactDestroyedCallback = OnContactDestroyed;
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = persistentManifoldPoolSize;
  info.m_defaultMaxCollisionAlgorithmPoolSize = collisionAlgorithmPoolSize;
  info.m_useEpaPenetrationAlgorithm = 1;
  m_configuration = new btAdjCollisionConfiguration(info);
  m_dispatcher = new btCollisionDispatcher(m_configuration);
  // The callback reads the pair table of the btAdjCollisionConfiguration the dispatcher is made over.
  m_dispatcher->setNearCallback(SeparatedPairsNearCallback);
  m_broadphase = new btDbvtBroadphase();
  m_solver = new btSequentialImpulseConstraintSolver();
  m_world = new DynamicsWorld(m_dispatcher, m_broadphase, m_solver, m_configuration);
  // The last argument asks for the call after a tick rather than before it, when the solver has
  // already filled in the impulses that ReportCollisions reads.
  m_world->setInternalTickCallback(OnInternalTick, nullptr, false);
  m_world->setForceUpdateAllAabbs(false);
  // GetGravity gives a strength and the y axis points up, hence the minus sign; ReleaseKinematic
  // builds its vector the same way.
  m_world->setGravity(btVector3(0, -GetGravity(), 0));
  m_ragdolls.Reserve(4);
}

BulletWorld::~BulletWorld() {
  DestroyRagdolls();
  // The bodies may be gone already, so only the stand-ins are touched here.
  for (const auto& entry : m_ragdollStatics) {
    m_ragdollWorld->removeCollisionObject(entry.second);
    delete entry.second;
  }
  m_ragdollStatics.clear();
  // Has to come before the ragdolls' world is deleted, because RemoveRagdollTerrain takes the
  // terrain's second body out of that world.
  ClearTerrain();
  delete m_ragdollWorld;
  delete m_ragdollSolver;
  delete m_ragdollBroadphase;
  delete m_ragdollDispatcher;
  delete m_ragdollConfiguration;
  delete m_world;
  delete m_solver;
  delete m_broadphase;
  delete m_dispatcher;
  delete m_configuration;
  // Leaves no dangling pointer for the global hooks, but keeps s_current when another world was
  // stepped since.
  if (s_current == this) s_current = nullptr;
  m_externalObjects.Free();
  m_ragdolls.Free();
}

// ---- stepping ----

void BulletWorld::PushExternalStates() {
  for (Object* object : m_externalObjects) object->PushState();
}

void BulletWorld::PullExternalStates() {
  for (Object* object : m_externalObjects) object->PullState();
}

// Advances by dt in fixed ticks, two at most. With a fixed step of 10 ms, a dt of 25 ms runs two
// ticks and carries 5 ms over; a dt of 52 ms has five ticks due, runs two, drops the other 30 ms
// and carries 2 ms. Passing pullAfter as false leaves the objects' states as they were before the
// step.
void BulletWorld::Step(float dt, bool pullAfter) {
  s_current = this;
  if (m_running == 0) return;
  PushExternalStates();
  m_world->stepSimulation(dt, 2, GetFixedTimeStep());
  if (m_ragdollWorld != nullptr) {
    SyncRagdollStatics();
    m_ragdollWorld->stepSimulation(dt, 2, GetFixedTimeStep());
    NoteRagdollStaticTouches();
  }
  if (pullAfter && m_pullAfterStep != 0) PullExternalStates();
}

// Runs a single tick of the fixed length. The limit of one holds even when an earlier Step left
// some time over, and that remainder stays for later. Otherwise it follows the same sequence as
// Step.
void BulletWorld::StepFixed() {
  s_current = this;
  if (m_running == 0) return;
  PushExternalStates();
  m_world->stepSimulation(GetFixedTimeStep(), 1, GetFixedTimeStep());
  if (m_ragdollWorld != nullptr) {
    SyncRagdollStatics();
    m_ragdollWorld->stepSimulation(GetFixedTimeStep(), 1, GetFixedTimeStep());
    NoteRagdollStaticTouches();
  }
  if (m_pullAfterStep != 0) PullExternalStates();
}

void BulletWorld::ResetFollowers() {
  for (btDiscreteDynamicsWorld* world : {static_cast<btDiscreteDynamicsWorld*>(m_world), m_ragdollWorld}) {
    if (world == nullptr) continue;
    btCollisionObjectArray& objects = world->getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i) {
      ContactRecord* record = GetContactRecord(objects[i]);
      if (record != nullptr && record->follower != nullptr) record->follower->Reset();
    }
  }
}

// ---- objects ----

namespace {
// Null when the object is not a BulletObject or has no body. The callers treat both alike and
// leave such an object out of the simulation.
btRigidBody* BodyOf(Object& object) {
  auto* bullet = dynamic_cast<BulletObject*>(&object);
  return bullet != nullptr ? bullet->GetBody() : nullptr;
}
}  // namespace

// Keeps m_reports sorted by body address so that FindRegistered, called twice for each touching
// manifold, can use a binary search. Unregister and FindRegistered depend on the same ordering.
// The address order has no meaning beyond that.
void BulletWorld::Register(btCollisionObject* body, Object& object) {
  auto it = std::lower_bound(m_reports.begin(), m_reports.end(), body,
                             [](const auto& entry, const btCollisionObject* key) { return entry.first < key; });
  // One registration per body: a second one replaces the first.
  if (it != m_reports.end() && it->first == body) {
    it->second = &object;
  } else {
    m_reports.insert(it, {body, &object});
  }
}

// RemoveObject calls this so that no entry outlives its body's stay in the world; another body
// created later at the same address would otherwise be taken for the registered one. A body that
// was not registered is ignored.
void BulletWorld::Unregister(const btCollisionObject* body) {
  auto it = std::lower_bound(m_reports.begin(), m_reports.end(), body,
                             [](const auto& entry, const btCollisionObject* key) { return entry.first < key; });
  if (it != m_reports.end() && it->first == body) m_reports.erase(it);
}

Object* BulletWorld::FindRegistered(const btCollisionObject* body) const {
  auto it = std::lower_bound(m_reports.begin(), m_reports.end(), body,
                             [](const auto& entry, const btCollisionObject* key) { return entry.first < key; });
  return it != m_reports.end() && it->first == body ? it->second : nullptr;
}

// Looks through all the entries, because the list is ordered by body and not by object.
bool BulletWorld::IsRegisteredForReports(const Object& object) const {
  return std::any_of(m_reports.begin(), m_reports.end(), [&](const auto& entry) { return entry.second == &object; });
}

// Sets the body's activation, flags and kinematic state from the object. It has to run before the
// body is added, since Bullet looks at the no-gravity flag and at whether the body is static while
// adding it. Running it again is harmless to the list of external objects.
void BulletWorld::PrepareBody(Object& object) {
  btRigidBody* body = BodyOf(object);
  if (body == nullptr) return;
  if (object.GetRigidBodyState() != nullptr) {
    // An object with its own rigid body state is driven from outside: its body must not fall
    // asleep, must not be given the world's gravity, and has continuous collision detection turned
    // off by the zero threshold.
    body->setActivationState(DISABLE_DEACTIVATION);
    body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body->setCcdMotionThreshold(0.0f);
    // Once: computing the filter again must not push and pull the object twice per step.
    if (m_externalObjects.Find(&object) < 0) m_externalObjects.PushBack(&object);
  } else if (!body->isStaticObject()) {
    // Starts a loose object as a candidate for sleep, so an island of objects that nothing
    // disturbs can come to rest without first waiting out the usual deactivation time.
    body->forceActivationState(WANTS_DEACTIVATION);
  }
  if (body->getCollisionShape() != nullptr && body->getCollisionShape()->getShapeType() == CONVEX_HULL_SHAPE_PROXYTYPE) {
    // Keeps hull contacts from being solved early: points whose surfaces are still apart, at a
    // distance above zero, do not reach the solver.
    body->setContactProcessingThreshold(0.0f);
  }
  // The behaviour mask decides this anew on each call. An object released by ReleaseKinematic
  // becomes kinematic again if its filter is computed while its mask still has one of these
  // categories.
  const uint64_t mask = object.GetBehaviourMask();
  if (HasBehaviour(mask, g_collisionCategoryKinematic) || HasBehaviour(mask, g_collisionCategoryKinematicZero)) {
    object.MakeKinematic();
  } else {
    body->setCollisionFlags(body->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
  }
}

// PrepareBody comes first because it can turn the body kinematic, and a kinematic body takes the
// static group and mask here. An object without a body counts as static too.
void BulletWorld::ComputeCollisionFilter(Object& object, uint16_t& group, uint16_t& mask) {
  PrepareBody(object);
  btRigidBody* body = BodyOf(object);
  const bool dynamic = body != nullptr && !body->isStaticOrKinematicObject();
  const uint32_t t = object.GetCollisionGroupType();
  // Only three bits of the object's own type pass into the group: a type of 0x1043 adds 0x1040,
  // and its low bits 0x03 are dropped.
  group = uint16_t((dynamic ? kGroupDynamic : kGroupStatic) | (t & 0x40) | (t & 0x80) | (t & 0x1000));
  mask = dynamic ? kMaskDynamic : kMaskStatic;
}

void BulletWorld::SetObjectFilter(Object& object, uint16_t group, uint16_t mask) {
  btRigidBody* body = BodyOf(object);
  if (body == nullptr || !IsUsableShape(body->getCollisionShape())) return;
  m_world->removeRigidBody(body);
  RemoveRagdollStatic(body);
  m_world->addRigidBody(body, int(group), int(mask));
  AddRagdollStatic(body);
}

void BulletWorld::AddObjectWithFilter(Object& object, uint16_t group, uint16_t mask, bool report) {
  btRigidBody* body = BodyOf(object);
  // A body the library cannot bound (a scaled mesh still waiting for SetScale) stays out.
  if (body == nullptr || !IsUsableShape(body->getCollisionShape())) return;
  m_world->addRigidBody(body, int(group), int(mask));
  AddRagdollStatic(body);
  if (report) Register(body, object);
}

// The usual way in: computes the filter, which also prepares the body, and then adds it.
// AddObjectWithFilter called directly skips that preparation.
void BulletWorld::AddObject(Object& object, bool report) {
  uint16_t group = 0, mask = 0;
  ComputeCollisionFilter(object, group, mask);
  AddObjectWithFilter(object, group, mask, report);
}

bool BulletWorld::RemoveObject(Object& object) {
  if (object.GetRigidBodyState() != nullptr) {
    m_externalObjects.Remove(&object);  // the order of the others is kept
  }
  btRigidBody* body = BodyOf(object);
  if (body == nullptr) return false;
  Unregister(body);
  m_world->removeRigidBody(body);
  RemoveRagdollStatic(body);
  return true;
}

void BulletWorld::AddConstraint(Constraint& constraint) {
  // The true argument turns off collisions between the two linked bodies. A constraint without a
  // Bullet constraint behind it is skipped, here and on removal.
  if (constraint.GetBulletConstraint() != nullptr) m_world->addConstraint(constraint.GetBulletConstraint(), true);
}

void BulletWorld::RemoveConstraint(Constraint& constraint) {
  if (constraint.GetBulletConstraint() != nullptr) m_world->removeConstraint(constraint.GetBulletConstraint());
}

// Replaces the terrain; null just removes the present one. While none is set, CreateObject refuses
// to make objects.
void BulletWorld::SetTerrain(CollisionLib::Terrain* terrain) {
  ClearTerrain();
  m_terrain = terrain;
  if (terrain == nullptr) return;
  m_terrainShape = new btTerrainMeshShape(terrain);
  // A mass of zero makes the body static. Its friction of 1.5 and restitution of 0.001 enter only
  // those contacts for which OnContactAdded finds no physics material.
  btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, m_terrainShape, btVector3(0, 0, 0));
  info.m_friction = 1.5f;
  info.m_restitution = 0.001f;
  m_terrainBody = new btRigidBody(info);
  // Without this flag Bullet would not call OnContactAdded for the terrain, and contacts with it
  // would carry neither the material's friction nor the material pointer.
  m_terrainBody->setCollisionFlags(m_terrainBody->getCollisionFlags() |
                                   btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
  m_world->addRigidBody(m_terrainBody, kGroupTerrain, kMaskTerrain);
  AddRagdollTerrain();
}

// Makes the ragdolls' world on the first call and returns the same one afterwards. Until then
// AddRagdollStatic and AddRagdollTerrain do nothing, which is why this method catches up on the
// terrain and on the bodies already present.
btDiscreteDynamicsWorld* BulletWorld::RagdollWorld() {
  if (m_ragdollWorld != nullptr) return m_ragdollWorld;
  btDefaultCollisionConstructionInfo info;
  info.m_useEpaPenetrationAlgorithm = 1;
  m_ragdollConfiguration = new btAdjCollisionConfiguration(info);
  m_ragdollDispatcher = new btCollisionDispatcher(m_ragdollConfiguration);
  // The callback reads the pair table of the btAdjCollisionConfiguration the dispatcher is made over.
  m_ragdollDispatcher->setNearCallback(SeparatedPairsNearCallback);
  m_ragdollBroadphase = new btDbvtBroadphase();
  m_ragdollSolver = new btSequentialImpulseConstraintSolver();
  m_ragdollWorld = new StillAabbsWorld(m_ragdollDispatcher, m_ragdollBroadphase, m_ragdollSolver, m_ragdollConfiguration);
  m_ragdollWorld->setForceUpdateAllAabbs(false);
  // Copied once, when the world is made; a later change to the gravity of the race's world does
  // not carry over by itself.
  m_ragdollWorld->setGravity(m_world->getGravity());
  AddRagdollTerrain();
  // What stands beside the track already: a fallen rider lies against it rather than through it.
  btCollisionObjectArray& objects = m_world->getCollisionObjectArray();
  // The terrain's own body is in this array as well, but AddRagdollStatic turns it away, as it
  // does bodies that can move and respawn gates.
  for (int i = 0; i < objects.size(); ++i) {
    if (btRigidBody* body = btRigidBody::upcast(objects[i])) AddRagdollStatic(body);
  }
  PhysicsWorldLog().Info("the ragdolls' world holds the terrain and %d static bod%s of the race's world",
                         GetRagdollStaticCount(), GetRagdollStaticCount() == 1 ? "y" : "ies");
  return m_ragdollWorld;
}

namespace {

// A body the library's step never moves: static and not kinematic.
bool IsStillBody(const btRigidBody* body) { return body->isStaticObject() && !body->isKinematicObject(); }

// A respawn gate is invisible and the bikes ride through it, so a fallen rider must not lie on it.
// Other triggers keep their stand-ins: a fade or no-collision trigger carries the trigger category
// only, the same as an intact breakable fence, and benders and yelders are bushes and fences one
// sees, so none of them can be told apart from an obstacle a rider lies against.
bool IsRiderGate(const btRigidBody* body) {
  const ContactRecord* record = GetContactRecord(body);
  return record != nullptr && record->owner != nullptr &&
         HasBehaviour(record->owner->GetBehaviourMask(), g_collisionCategoryRespawn);
}

}  // namespace

void BulletWorld::AddRagdollStatic(btRigidBody* body) {
  // Decided once, as the body joins: a body whose flags or category change while it is in the world
  // must be removed and added again to gain or lose its stand-in.
  if (m_ragdollWorld == nullptr || body == m_terrainBody || !IsStillBody(body) || IsRiderGate(body)) return;
  if (body->getBroadphaseHandle() == nullptr) return;  // not in the race's world
  for (const auto& entry : m_ragdollStatics) {
    if (entry.first == body) return;
  }
  // A plain collision object on the same shape and place: the body itself can be in one world only.
  // It carries no contact record, so nothing of the race hears the ragdolls touch it.
  auto* standIn = new btCollisionObject();
  standIn->setCollisionShape(body->getCollisionShape());
  standIn->setWorldTransform(body->getWorldTransform());
  standIn->setFriction(body->getFriction());
  standIn->setRestitution(body->getRestitution());
  standIn->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
  standIn->setUserIndex(kRagdollStandIn);
  const btBroadphaseProxy* proxy = body->getBroadphaseHandle();
  m_ragdollWorld->addCollisionObject(standIn, proxy->m_collisionFilterGroup, proxy->m_collisionFilterMask);
  m_ragdollStatics.emplace_back(body, standIn);
  if (ContactRecord* record = GetContactRecord(body)) ++record->standIns;
  // Makes the next SyncRagdollStatics compare all pairs, even if the epoch has not moved since the
  // last comparison.
  m_standInsSynced = kStandInsUnsynced;
}

void BulletWorld::RemoveRagdollStatic(const btRigidBody* body) {
  for (auto it = m_ragdollStatics.begin(); it != m_ragdollStatics.end(); ++it) {
    if (it->first != body) continue;
    m_ragdollWorld->removeCollisionObject(it->second);
    if (ContactRecord* record = GetContactRecord(it->first)) --record->standIns;
    delete it->second;
    m_ragdollStatics.erase(it);
    m_standInsSynced = kStandInsUnsynced;
    return;
  }
}

void BulletWorld::SyncRagdollStatics() {
  // Nothing placed a body with a stand-in since the last comparison, which found every body static.
  const uint64_t epoch = s_standInBodiesEpoch.load(std::memory_order_relaxed);
  if (epoch == m_standInsSynced) return;
  bool allStatic = true;
  // A static body the race moves (a gate, a placed object) takes its stand-in along.
  for (auto& entry : m_ragdollStatics) {
    // One body that is no longer still, or has no contact record, spoils the shortcut: the result
    // is then stored as unsynced and the pairs are compared again on every step.
    allStatic = allStatic && IsStillBody(entry.first) && GetContactRecord(entry.first) != nullptr;
    if (!(entry.second->getWorldTransform() == entry.first->getWorldTransform())) {
      entry.second->setWorldTransform(entry.first->getWorldTransform());
      m_ragdollWorld->updateSingleAabb(entry.second);
    }
  }
  m_standInsSynced = allStatic ? epoch : kStandInsUnsynced;
}

void BulletWorld::NoteRagdollStaticTouches() {
  if (m_ragdollStatics.empty()) return;
  btDispatcher* dispatcher = m_ragdollWorld->getDispatcher();
  for (int i = 0; i < dispatcher->getNumManifolds(); ++i) {
    const btPersistentManifold* manifold = dispatcher->getManifoldByIndexInternal(i);
    const btCollisionObject* standIn = manifold->getBody0();
    const btCollisionObject* other = manifold->getBody1();
    if (other->getUserIndex() == kRagdollStandIn) std::swap(standIn, other);
    if (standIn->getUserIndex() != kRagdollStandIn) continue;
    // The second user index of a limb's body is its ragdoll's place in m_ragdolls. A value outside
    // the list means that the body belongs to no ragdoll.
    const int r = other->getUserIndex2();
    if (r < 0 || r >= m_ragdolls.Count()) continue;
    // Kept points a little apart are not a touch.
    for (int p = 0; p < manifold->getNumContacts(); ++p) {
      if (manifold->getContactPoint(p).getDistance() <= 0.005f) {
        m_ragdolls[r]->NoteStaticTouch(standIn);
        break;
      }
    }
  }
}

// Puts a second terrain body, over the same shape, into the ragdolls' world. Both SetTerrain and
// RagdollWorld call it, since either the terrain or that world may come first; it waits until both
// exist and does not add a second copy.
void BulletWorld::AddRagdollTerrain() {
  if (m_ragdollWorld == nullptr || m_terrainShape == nullptr || m_ragdollTerrainBody != nullptr) return;
  btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, m_terrainShape, btVector3(0, 0, 0));
  info.m_friction = m_terrainBody->getFriction();
  info.m_restitution = m_terrainBody->getRestitution();
  m_ragdollTerrainBody = new btRigidBody(info);
  // The copied flags include the one for the material callback, so ragdolls too get their friction
  // from the terrain's materials.
  m_ragdollTerrainBody->setCollisionFlags(m_terrainBody->getCollisionFlags());
  m_ragdollWorld->addRigidBody(m_ragdollTerrainBody, kGroupTerrain, kMaskTerrain);
}

void BulletWorld::RemoveRagdollTerrain() {
  if (m_ragdollTerrainBody == nullptr) return;
  m_ragdollWorld->removeRigidBody(m_ragdollTerrainBody);
  delete m_ragdollTerrainBody;
  m_ragdollTerrainBody = nullptr;
}

void BulletWorld::ClearTerrain() {
  m_terrain = nullptr;
  if (m_terrainBody == nullptr) return;
  // The ragdolls' terrain body uses m_terrainShape as well, so it has to go before the shape is
  // deleted.
  RemoveRagdollTerrain();
  btCollisionObjectArray& objects = m_world->getCollisionObjectArray();
  if (objects.findLinearSearch(m_terrainBody) == objects.size()) return;
  m_world->removeRigidBody(m_terrainBody);
  delete m_terrainBody;
  delete m_terrainShape;
  m_terrainBody = nullptr;
  m_terrainShape = nullptr;
}

// Returns null when no terrain is set, when memory runs out or when the new object finds itself
// invalid; an invalid one is deleted here, so the caller receives only usable objects.
Object* BulletWorld::CreateObject(const ObjectProperties& properties, CIReference* state) {
  if (m_terrain == nullptr) return nullptr;
  auto* object = MemNew<BulletObject>(properties, m_terrain, state);
  if (object != nullptr && !object->IsValid()) {
    MemDelete(object);
    return nullptr;
  }
  return object;
}

CollisionShape* BulletWorld::CreateCollisionShape(const CollisionShapeProperties& properties, float minHullHeight) {
  return CreateBulletCollisionShape(properties, minHullHeight);
}

// Links two objects that both have Bullet bodies, and returns null otherwise. The class id is
// compared before each cast and must match exactly; properties of any other class also give null.
// The constraint is not yet in the world: AddConstraint puts it there.
Constraint* BulletWorld::CreateConstraint(Object* a, Object* b, const ConstraintProperties& properties) {
  auto* objectA = dynamic_cast<BulletObject*>(a);
  auto* objectB = dynamic_cast<BulletObject*>(b);
  if (objectA == nullptr || objectB == nullptr || objectA->GetBody() == nullptr || objectB->GetBody() == nullptr) {
    return nullptr;
  }
  const CObjectId& kind = properties.GetClassID();
  if (kind == HingeConstraintProperties::GetStaticClassID()) {
    return MemNew<HingeConstraint>(*objectA, *objectB, static_cast<const HingeConstraintProperties&>(properties));
  }
  if (kind == SpringConstraintProperties::GetStaticClassID()) {
    return MemNew<SpringConstraint>(*objectA, *objectB, static_cast<const SpringConstraintProperties&>(properties));
  }
  return nullptr;
}

// ---- collisions ----

void BulletWorld::NotifyHit(Object* object) {
  GetObserverPublisher().Notify([&](WorldObserver& observer) { observer.OnObjectHit(object); });
}

// Lets a kinematic object go once it is hit hard enough. The limit is twice its mass: an inverse
// mass of 0.01 means a mass of 100, so an impulse of 150 leaves it in place and 201 releases it.
// With an inverse mass of zero only the zero category can release it, and that one needs no
// particular impulse.
void BulletWorld::ReleaseKinematic(float impulse, Object* object, const btCollisionObject* body) {
  if (object == nullptr || body == nullptr || !body->isKinematicObject()) return;
  const auto* rigid = btRigidBody::upcast(body);
  const float inverseMass = rigid != nullptr ? rigid->getInvMass() : 0.0f;
  if (HasBehaviour(object->GetBehaviourMask(), g_collisionCategoryKinematicZero) ||
      (inverseMass > 0.0f && impulse > 2.0f / inverseMass)) {
    object->MakeDynamic();
    object->SetGravity({0.0f, -GetGravity(), 0.0f});
    NotifyHit(object);
  }
}

// Passes the contacts of the tick just made on to observers. The owner in a contact record says
// which object a body belongs to, while FindRegistered says whether anyone asked for reports on
// it, so a contact is reported to neither, one or both sides. Kinematic objects are released here
// whether registered or not.
void BulletWorld::ReportCollisions() {
  const int manifolds = m_dispatcher->getNumManifolds();
  for (int m = 0; m < manifolds; ++m) {
    btPersistentManifold* manifold = m_dispatcher->getManifoldByIndexInternal(m);
    // Most kept manifolds hold no point (bodies near but apart): nothing to report, nothing to look up.
    if (manifold->getNumContacts() == 0) continue;
    const btCollisionObject* body0 = manifold->getBody0();
    const btCollisionObject* body1 = manifold->getBody1();
    const ContactRecord* r0 = GetContactRecord(body0);
    const ContactRecord* r1 = GetContactRecord(body1);
    Object* o0 = r0 != nullptr ? r0->owner : nullptr;
    Object* o1 = r1 != nullptr ? r1->owner : nullptr;
    const bool trigger0 = o0 != nullptr && HasBehaviour(o0->GetBehaviourMask(), g_collisionCategoryTrigger);
    const bool trigger1 = o1 != nullptr && HasBehaviour(o1->GetBehaviourMask(), g_collisionCategoryTrigger);
    const bool trigger = trigger0 || trigger1;
    Object* registered0 = FindRegistered(body0);
    Object* registered1 = FindRegistered(body1);
    for (int p = 0; p < manifold->getNumContacts(); ++p) {
      const btManifoldPoint& point = manifold->getContactPoint(p);
      const float impulse = point.getAppliedImpulse();
      // A point without impulse pushed nothing and is skipped, except with a trigger in the pair,
      // where touching alone counts.
      if (impulse == 0.0f && !trigger) continue;
      ReleaseKinematic(impulse, o0, body0);
      ReleaseKinematic(impulse, o1, body1);
      // Finds the material of the opposite body, which is what an observer is told about. A
      // material in that body's record comes first; for the terrain the one stored in the point by
      // OnContactAdded is used, as it depends on the spot touched. Failing both, the no-collision
      // material stands in.
      auto material = [&](const btCollisionObject* other, const ContactRecord* otherRecord) {
        if (other != m_terrainBody && otherRecord != nullptr && otherRecord->material != nullptr) {
          return *otherRecord->material;
        }
        if (point.m_userPersistentData != nullptr) {
          return *static_cast<const CollisionLib::Material*>(point.m_userPersistentData);
        }
        return NoCollisionMaterial();
      };
      // Relative velocity is given only when both objects have a rigid body state: 10 against 4
      // along an axis gives 6. If just the first has one, its own velocity is used, and if it has
      // none, that of its Bullet body, without subtracting the other's.
      auto velocity = [&](Object* own, Object* other, const btCollisionObject* body) {
        if (own != nullptr && own->GetRigidBodyState() != nullptr) {
          KIV::GVector3 v = own->GetRigidBodyState()->m_linearVelocity;
          if (other != nullptr && other->GetRigidBodyState() != nullptr) v = v - other->GetRigidBodyState()->m_linearVelocity;
          return v;
        }
        const auto* rigid = btRigidBody::upcast(body);
        return rigid != nullptr ? FromBt(rigid->getLinearVelocity()) : KIV::GVector3{};
      };
      if (registered0 != nullptr) {
        CollisionInfo info;
        // Bullet's normal points from the second body towards the first. It is turned round for
        // the first body and kept for the second, so each observer gets a normal that leads away
        // from its own object.
        info.Set(FromBt(point.m_localPointA), FromBt(point.getPositionWorldOnA()), velocity(o0, o1, body0),
                 FromBt(-point.m_normalWorldOnB), impulse, 0, material(body1, r1), o0, o1);
        registered0->NotifyObservers(info);
        if (trigger1) NotifyHit(o1);
      }
      if (registered1 != nullptr) {
        CollisionInfo info;
        info.Set(FromBt(point.m_localPointB), FromBt(point.getPositionWorldOnB()), velocity(o1, o0, body1),
                 FromBt(point.m_normalWorldOnB), impulse, 0, material(body0, r0), o1, o0);
        registered1->NotifyObservers(info);
        if (trigger0) NotifyHit(o0);
      }
    }
  }
}

// ---- queries ----

const std::vector<btCollisionObject*>* BulletWorld::RayBodies(int mask) {
  // Keeps a few lists of bodies a ray with a given mask can hit. A list is valid while the epoch
  // it was gathered at is current; bodies joining or leaving the race's world change that epoch,
  // so a list does not keep pointers to bodies that have left.
  const uint64_t epoch = s_bodyFiltersEpoch.load(std::memory_order_relaxed);
  RayBodyList* list = nullptr;
  for (RayBodyList& candidate : m_rayBodyLists) {
    if (candidate.epoch != ~uint64_t(0) && candidate.mask == mask) {
      list = &candidate;
      break;
    }
  }
  if (list == nullptr) {
    // No list for this mask yet, so the slots are reused in turn. The all-ones epoch marks the
    // slot as unfilled and makes the check below gather the bodies.
    list = &m_rayBodyLists[m_nextRayBodyList];
    m_nextRayBodyList = (m_nextRayBodyList + 1) % kRayBodyLists;
    list->epoch = ~uint64_t(0);
    list->mask = mask;
  }
  if (epoch != list->epoch) {
    list->bodies.clear();
    const btCollisionObjectArray& bodies = m_world->getCollisionObjectArray();
    for (int i = 0, n = bodies.size(); i < n; ++i) {
      const btBroadphaseProxy* proxy = bodies[i]->getBroadphaseHandle();
      // The same two-way test the ray callback makes for a ray of group 1, the group RayCast sets.
      // If RayCast used another group, the 1 here would have to change with it.
      if (proxy != nullptr && (proxy->m_collisionFilterGroup & mask) != 0 && (proxy->m_collisionFilterMask & 1) != 0) {
        list->bodies.push_back(bodies[i]);
      }
    }
    list->epoch = epoch;
  }
  // Null tells RayCast that too many bodies match for testing one by one to pay off, and that it
  // should walk the broadphase. The list stays cached, so the next call finds that out without
  // gathering again.
  return list->bodies.size() <= kMaxDirectRayBodies ? &list->bodies : nullptr;
}

namespace {

// How far past a body's box the segment's box must stay for the box test to miss it for sure, on
// segments up to kRayBoxLength long: that test's rounding grows with the segment's length and stays
// far below the reach there (it would come near it only past some 1e5 m).
constexpr btScalar kRayBoxReach = 0.25f;
constexpr btScalar kRayBoxLength = 1000.0f;

// The closest hit among the given bodies, as the broadphase walk finds it. The walk meets the bodies
// in the order of its tree and a body's hit only counts when it is strictly closer than the hits
// before it; so each body is tested alone and the closest one wins. Two bodies hit at the same
// fraction would be decided by the tree's order: false then, and the caller walks.
bool ClosestRayHitAmong(const std::vector<btCollisionObject*>& bodies,
                        btCollisionWorld::ClosestRayResultCallback& result) {
  const btVector3& from = result.m_rayFromWorld;
  const btVector3& to = result.m_rayToWorld;
  btVector3 direction = to - from;
  if (direction.fuzzyZero()) return false;  // no direction to walk along: the library's own answer
  // A body whose box the segment's own box misses by the reach fails the box test below: it is
  // passed over, and the walk's ray is built only once a body is near.
  const bool passFar = direction.length2() <= kRayBoxLength * kRayBoxLength;
  const btVector3 reach(kRayBoxReach, kRayBoxReach, kRayBoxReach);
  // The segment's box widened by the reach: a ray from x = 0 to x = 10 covers -0.25 to 10.25, so a
  // body whose box starts at x = 10.3 is passed over.
  btVector3 lo = from, hi = from;
  lo.setMin(to);
  hi.setMax(to);
  lo -= reach;
  hi += reach;
  // The walk's ray: the same words the library's ray callback builds, for the same box tests.
  bool built = false;
  btVector3 inverse;
  unsigned int signs[3];
  btScalar lambdaMax = 0.0f;
  btTransform fromTransform, toTransform;

  bool tie = false;
  for (btCollisionObject* body : bodies) {
    // The cast holds because the constructor builds this world over a btDbvtBroadphase. A body
    // without a leaf in its tree cannot be tested this way, so the whole answer is left to the
    // walk.
    const auto* proxy = static_cast<const btDbvtProxy*>(body->getBroadphaseHandle());
    if (proxy == nullptr || proxy->leaf == nullptr) return false;
    const btDbvtVolume& box = proxy->leaf->volume;
    if (passFar && (lo.x() > box.Maxs().x() || hi.x() < box.Mins().x() || lo.y() > box.Maxs().y() ||
                    hi.y() < box.Mins().y() || lo.z() > box.Maxs().z() || hi.z() < box.Mins().z())) {
      continue;
    }
    if (!built) {
      built = true;
      direction.normalize();
      for (int i = 0; i < 3; ++i) {
        // A zero component would mean a division by zero; the large number stands for a slab the
        // ray runs parallel to, as the library's own ray test does.
        inverse[i] = direction[i] == btScalar(0.0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1.0) / direction[i];
        signs[i] = inverse[i] < 0.0;
      }
      // With the direction normalised this is the segment's length: from the origin to (3, 4, 0)
      // it is 5. The box test below accepts only boxes met within that distance.
      lambdaMax = direction.dot(to - from);
      fromTransform.setIdentity();
      fromTransform.setOrigin(from);
      toTransform.setIdentity();
      toTransform.setOrigin(to);
    }
    const btVector3 bounds[2] = {box.Mins(), box.Maxs()};
    btScalar tmin = 1.0f;
    if (!btRayAabb2(from, inverse, signs, bounds, tmin, 0.0f, lambdaMax)) continue;
    if (!result.needsCollision(const_cast<btDbvtProxy*>(proxy))) continue;
    // A separate callback for each body, so that an earlier hit cannot shorten this body's test
    // and equal fractions can be seen. Filter and flags are copied to make it behave like the
    // caller's.
    btCollisionWorld::ClosestRayResultCallback alone(from, to);
    alone.m_collisionFilterGroup = result.m_collisionFilterGroup;
    alone.m_collisionFilterMask = result.m_collisionFilterMask;
    alone.m_flags = result.m_flags;
    btCollisionWorld::rayTestSingle(fromTransform, toTransform, body, body->getCollisionShape(),
                                    body->getWorldTransform(), alone);
    if (!alone.hasHit()) continue;
    if (!result.hasHit() || alone.m_closestHitFraction < result.m_closestHitFraction) {
      result.m_closestHitFraction = alone.m_closestHitFraction;
      result.m_collisionObject = alone.m_collisionObject;
      result.m_hitNormalWorld = alone.m_hitNormalWorld;
      result.m_hitPointWorld = alone.m_hitPointWorld;
      // A closer hit settles earlier ties. Fractions of 0.6, 0.4 and 0.4 end in a tie and return
      // false; a fourth body at 0.3 clears it and becomes the answer.
      tie = false;
    } else if (alone.m_closestHitFraction == result.m_closestHitFraction) {
      tie = true;
    }
  }
  return !tie;
}

}  // namespace

// Finds the closest hit between two points, and leaves hit untouched when it returns false. Any
// bit shared with the ignore mask means no hit at all. A mask of 0 passes that check and then
// selects group 2.
bool BulletWorld::RayCast(const KIV::GVector3& from, const KIV::GVector3& to, RayHit& hit, uint32_t mask) {
  if ((mask & GetRayIgnoreMask()) != 0) return false;
  btCollisionWorld::ClosestRayResultCallback result(ToBt(from), ToBt(to));
  result.m_collisionFilterGroup = 1;
  result.m_collisionFilterMask = int(mask != 0 ? mask : 2u);
  // The wheels' rays look for the few bodies one can ride on: testing those alone is cheaper than
  // walking the broadphase's tree of every body of the track.
  const std::vector<btCollisionObject*>* bodies = RayBodies(result.m_collisionFilterMask);
  if (bodies == nullptr || !ClosestRayHitAmong(*bodies, result)) {
    // Whatever the bodies alone found is forgotten: the walk starts as a fresh ray.
    result.m_collisionObject = nullptr;
    result.m_closestHitFraction = 1.0f;
    m_world->rayTest(ToBt(from), ToBt(to), result);
  }
  if (!result.hasHit()) return false;
  hit.point = FromBt(result.m_hitPointWorld);
  hit.normal = FromBt(result.m_hitNormalWorld);
  const ContactRecord* record = GetContactRecord(result.m_collisionObject);
  // Null when the body hit has no contact record; the hit still counts, so callers have to check
  // the object before using it.
  hit.object = record != nullptr ? record->owner : nullptr;
  return true;
}

namespace {
// Flags a contact only when the origins of the two bodies are closer than the radius. It compares
// squares to avoid the root: with a radius of 2, origins 1.5 apart give 2.25 against 4 and count,
// while 2.5 apart give 6.25 and do not. Touching a large body far from its origin is thus not a
// block by itself.
struct ContactResult : public btCollisionWorld::ContactResultCallback {
  explicit ContactResult(float radius) : radiusSquared(radius * radius) {
    m_collisionFilterGroup = 1;
    m_collisionFilterMask = 0xFFFF;
  }
  btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper* a, int, int,
                           const btCollisionObjectWrapper* b, int, int) override {
    const btVector3 d = a->getWorldTransform().getOrigin() - b->getWorldTransform().getOrigin();
    if (d.length2() < radiusSquared) flagged = true;
    return 0;
  }
  float radiusSquared;
  bool flagged = false;
};
}  // namespace

// Tells whether the object would be obstructed at a given place. It moves the real body there,
// runs the contact tests, puts it back and then casts rays round its base. An object without a
// usable shape is never blocked. The axes are expected to be the object's rotated x, y and z
// directions.
bool BulletWorld::IsPlacementBlocked(Object& object, const KIV::GVector3& position, float radius,
                                     const KIV::GVector3& zAxis, const KIV::GVector3& xAxis,
                                     const KIV::GVector3& yAxis) {
  btRigidBody* body = BodyOf(object);
  if (body == nullptr || !IsUsableShape(body->getCollisionShape())) return false;
  KIV::GVector3 savedPosition;
  KIV::GQuaternion savedRotation;
  object.GetTransform(savedPosition, savedRotation);
  KIV::GMatrix axes = KIV::GMatrix::IDENTITY;
  const KIV::GVector3 rows[3] = {xAxis, yAxis, zAxis};
  for (int r = 0; r < 3; ++r) {
    axes.m[r][0] = rows[r].x;
    axes.m[r][1] = rows[r].y;
    axes.m[r][2] = rows[r].z;
  }
  // The object really stands at the trial place from here until its saved transform is restored,
  // so no return may come in between.
  object.SetTransform(position, axes.ToQuaternion());
  ContactResult result(radius);
  m_world->contactTest(body, result);
  // The broadphase keeps each body's box as the last step left it: a body moved since (a bike put
  // back earlier in the same step) is met where it now stands, not where it stood.
  btAlignedObjectArray<btRigidBody*>& moving = m_world->getNonStaticRigidBodies();
  const btVector3 at = body->getWorldTransform().getOrigin();
  for (int i = 0; i < moving.size() && !result.flagged; ++i) {
    btRigidBody* other = moving[i];
    if (other == body || other->getBroadphaseHandle() == nullptr || !result.needsCollision(other->getBroadphaseHandle())) {
      continue;
    }
    // The same limit as in ContactResult, applied early: a body whose origin is too far off could
    // not set the flag, so the costlier pair test is spared.
    if ((other->getWorldTransform().getOrigin() - at).length2() >= result.radiusSquared) continue;
    m_world->contactPairTest(body, other, result);
  }
  object.SetTransform(savedPosition, savedRotation);
  if (result.flagged) return true;
  if (!IsUsableShape(body->getCollisionShape())) return false;
  btTransform identity;
  identity.setIdentity();
  btVector3 lo, hi;
  body->getCollisionShape()->getAabb(identity, lo, hi);
  // The rays run a tenth of the height above the bottom of the shape's own box: from -0.5 to 1.5
  // that is -0.3. This keeps them off the ground the object would stand on.
  const float h = lo.y() + 0.1f * (hi.y() - lo.y());
  const KIV::GVector3 corners[4] = {{lo.x(), h, lo.z()}, {lo.x(), h, hi.z()}, {hi.x(), h, hi.z()}, {hi.x(), h, lo.z()}};
  KIV::GVector3 world[4];
  for (int i = 0; i < 4; ++i) {
    const KIV::GVector3& c = corners[i];
    world[i] = position + xAxis * c.x + yAxis * c.y + zAxis * c.z;
  }
  // Casts along the four sides of the base rectangle, with the remainder closing the loop from the
  // last corner to the first. Passing 0 selects the default ray mask, and one hit on any side is
  // enough to call the place blocked.
  for (int i = 0; i < 4; ++i) {
    RayHit hit;
    if (RayCast(world[i], world[(i + 1) % 4], hit, 0)) return true;
  }
  return false;
}

}  // namespace Physics
