/*
 * Runs one simulated vehicle: its rigid-body reference, engine, transmission tree, suspensions,
 * wheels, tuning-made elements, detachable parts and optional body in the physics world. The step
 * phases hand data on through the members: PreStep clears loads and takes the throttle,
 * ApplyForces sums into m_reference, IntegrateStep moves the body and then the drivetrain and
 * wheel contacts, and PostStep derives the speed and directions that the next forces read.
 * ApplyProperties binds the tuning these phases work from, and the placement methods go through
 * ResetState. Slipstream is worked out for a whole field of vehicles at once, outside the step.
 */
#include "physics/vehicle/Vehicle.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__) || defined(__x86_64__)
#include <emmintrin.h>
// Selects the four-lane leader pass in ApplySlipstreams; without it the plain double loop over
// pairs is built.
#define ZEPH_SLIPSTREAM_SSE 1
#endif

#include "genericlib/math/CameraMath.h"
#include "genericlib/MemoryHelpers.h"
#include "physics/vehicle/DetachablePart.h"
#include "genericlib/math/Ran0Random.h"
#include "kiv/core/LogContext.h"
#include "physics/data/CollisionCategoryTable.h"
#include "physics/data/CollisionShapeProperties.h"
#include "physics/data/ResourceManager.h"
#include "physics/data/Terrain.h"
#include "physics/data/VehiclePropertiesCatalog.h"
#include "physics/pilot/Rider.h"
#include "physics/terrain/Terrain.h"
#include "physics/vehicle/VectorMath.h"
#include "physics/wheels/Suspension.h"
#include "physics/world/Object.h"
#include "physics/world/World.h"

using namespace physics_math;

namespace Physics {

namespace {

const KIV::LogContext& VehicleLog() {
  static const KIV::LogContext s_log("/Libs/Physics");
  return s_log;
}

// The mount of both bike suspensions until the race set-up measures the bike.
SuspensionGeometry DefaultBikeGeometry() {
  SuspensionGeometry g;
  g.radius = 0.306f;
  g.width = 0.264f;
  g.handleToChassisOffset = {0.0f, 0.909f, 1.115f};
  g.suspensionToHandleOffset = {0.0f, 0.0f, 0.0f};
  g.spokeToSuspensionOffset = {0.0f, -0.688f, 0.0f};
  g.maxCompression = 0.0f;
  g.armLength = 0.688f;
  g.rake = -0.463f;
  return g;
}

// A vector of length 1e-6 or less, such as the sum of normals that cancel out, gives the fallback
// exactly as passed, so the fallback should already have length 1.
KIV::GVector3 Normalised(const KIV::GVector3& v, const KIV::GVector3& fallback) {
  const float length = std::sqrt(LengthSquared(v));
  return length > 1e-6f ? v * (1.0f / length) : fallback;
}

}  // namespace

// ---- Input

void Vehicle::Input::Clear() { std::memset(this, 0, sizeof *this); }

// Overwrites just the requests listed here; whatever else the input holds stays as it was.
void Vehicle::Input::ApplyRearBrakeAndClutch() {
  bShiftUp = 0;
  bShiftDown = 0;
  bReverse = 0;
  cRearBrake = 127;
  cSteer = 0;
  cClutch = 127;
}

// ---- Records

Vehicle::Properties::~Properties() {
  // The seven roots are copied out before the members are cleared, since clearing first would lose
  // the only pointers to the trees.
  TransmissionPart::Properties* const roots[] = {
      Transmission,           CentralDifferential.FirstPart, CentralDifferential.SecondPart,
      FrontDifferential.FirstPart, FrontDifferential.SecondPart, RearDifferential.FirstPart,
      RearDifferential.SecondPart};
  // The embedded records are not the tree's to delete, even where the data made a pointer refer to
  // one of them.
  const void* const keep[] = {&CentralDifferential, &FrontDifferential, &RearDifferential};
  // Cleared before the trees are destroyed, so the embedded differentials hold no pointers to
  // deleted records when their own destructors run after this body.
  Transmission = nullptr;
  for (Differential::Properties* embedded : {&CentralDifferential, &FrontDifferential, &RearDifferential}) {
    embedded->FirstPart = nullptr;
    embedded->SecondPart = nullptr;
  }
  TransmissionPart::Properties::DestroyTrees(roots, 7, keep, 3);
}

Vehicle::DataProperties::~DataProperties() {
  // A list entry the data made refer to another entry is deleted once.
  for (int i = 0; i < m_elements.Count(); ++i) {
    VehicleElement::Properties* record = m_elements[i];
    if (record == nullptr) continue;
    for (int j = i + 1; j < m_elements.Count(); ++j) {
      // Later repeats are nulled before the delete: a list [A, B, A] becomes [A, B, null], and the
      // null is skipped when i reaches it.
      if (m_elements[j] == record) m_elements[j] = nullptr;
    }
    MemDelete(record);
  }
  m_elements.Free();
}

// ---- Mounts

int Vehicle::SetWheelGeometry(const SuspensionGeometry* records, int count) {
  int taken = 0;
  for (int i = 0; records != nullptr && i < count && i < m_suspensions.Count(); ++i) {
    const SuspensionGeometry& g = records[i];
    // Written as !(x > 0) so that a NaN is refused along with zero and negative sizes; infinity
    // passes that comparison and needs the isfinite test. A refused record affects its own wheel
    // only, and the answer counts the records that were taken.
    if (!(g.radius > 0.0f) || !std::isfinite(g.radius) || !(g.width > 0.0f) || !std::isfinite(g.width)) {
      VehicleLog().Warning("wheel %d has no measured size (radius %g, width %g): it keeps its mount", i,
                           static_cast<double>(g.radius), static_cast<double>(g.width));
      continue;
    }
    m_suspensions[i]->SetGeometry(g);
    ++taken;
  }
  return taken;
}

// ---- Construction

Vehicle::Vehicle(const CObjectId& catalogId) : m_catalogId(catalogId) {
  m_reference.ResetToIdentity();
  // Mass and inverse mass are stored side by side and have to agree, here 10 and 0.1. The inertia
  // tensor is brought up to date after the inverse inertia it depends on.
  m_reference.m_mass = 10.0f;
  m_reference.m_inverseMass = 0.1f;
  m_reference.m_inverseInertia = {1.0f, 1.0f, 1.0f};
  m_reference.UpdateInertiaTensor();
  m_sInput.Clear();
  m_sInputCopy.Clear();
  m_sData.fBrakeEfficiency = 1.0f;
  m_sData.fDistance = 0.0f;
  // The input handler reads the steering damage every step: no damage until the first repair.
  m_sData.steerDamage = 0.0f;
  m_sData.iRespawnTimer = 0;
  m_sData.iRandSeed = 0;

  m_catalogEntry = VehiclePropertiesCatalog::GetInstance().Find(catalogId);
  if (m_catalogEntry == nullptr) {
    VehicleLog().Warning("no vehicle catalog entry: the vehicle has no wheels");
    return;
  }
  const int count = m_catalogEntry->numWheels;
  if (count != 2 && count != 4) {
    VehicleLog().Warning("vehicle entry with %d wheels: only 2 or 4 are built", count);
    return;
  }
  m_wheels = Wheel::ConstructArray(count);
  if (m_wheels == nullptr || !m_suspensions.Reserve(count)) return;
  // The count is set only once the wheel array and the room for the suspensions both exist,
  // because the loops over m_wheels take it as their bound. If the reservation failed, the
  // destructor still frees the array through its pointer.
  m_numWheels = static_cast<KIV::uint32>(count);
  for (int i = 0; i < count; ++i) {
    Suspension* suspension = nullptr;
    // A car has the same vertical suspension at all four wheels. On a bike, index 0 is the fork
    // and index 1 the swing arm, so the order of the wheels decides which mount each one gets.
    if (count == 4) {
      suspension = MemNew<CarVerticalSuspension>();
    } else if (i == 0) {
      suspension = MemNew<BikeFork>();
    } else {
      suspension = MemNew<BikeSwingArm>();
    }
    if (suspension == nullptr) break;
    // The catalogue's geometry comes first. A bike wheel without any takes the default mount,
    // while a car wheel without any keeps what its suspension was constructed with.
    if (i < m_catalogEntry->wheelGeometry.Count()) {
      suspension->SetGeometry(m_catalogEntry->wheelGeometry[i]);
    } else if (count == 2) {
      suspension->SetGeometry(DefaultBikeGeometry());
    }
    m_suspensions.PushBack(suspension);
  }
  if (m_suspensions.Count() != count) {
    // Out of memory: no half-built vehicle.
    for (Suspension* suspension : m_suspensions) MemDelete(suspension);
    m_suspensions.Clear();
    Wheel::DestroyArray(m_wheels);
    m_wheels = nullptr;
    m_numWheels = 0;
    return;
  }
  for (int i = 0; i < count; ++i) {
    Wheel& wheel = m_wheels[i];
    // A wheel and a suspension of the same index belong together, and the paired loops of the step
    // rely on it. Indices 0 and 2 are the steering side, the same two that BuildTransmission joins
    // as the front axle; a bike reaches only index 0.
    m_suspensions[i]->SetWheel(&wheel);
    wheel.m_vehicle = this;
    if ((i == 0 || i == 2) && m_numSteeringWheels < 2) {
      wheel.m_bIsSteering = true;
      m_steeringWheels[m_numSteeringWheels++] = &wheel;
    }
  }
  m_wheelImpulseContacts = true;
}

// The transmission goes before the wheels because its leaves hold wheel pointers. The detachable
// parts go before the physics object, since their joints hold them to the vehicle's body.
Vehicle::~Vehicle() {
  DestroyTransmission();
  Wheel::DestroyArray(m_wheels);
  m_wheels = nullptr;
  m_numWheels = 0;
  for (Suspension* suspension : m_suspensions) MemDelete(suspension);
  m_suspensions.Free();
  DestroyElements();
  ReleaseDetachableParts();
  if (m_physicsObject != nullptr) {
    RemoveFromWorld();
    MemDelete(m_physicsObject);
    m_physicsObject = nullptr;
  }
}

void Vehicle::DestroyTransmission() {
  if (m_transmission != nullptr) MemDelete(m_transmission);
  m_transmission = nullptr;
}

// A transmission given by the tuning replaces the built-in layout. Without one, a bike drives
// wheel 1 directly, and a car joins wheels 0 and 2, wheels 1 and 3, and then both axles through
// the central differential. Any other wheel count leaves no transmission, which CoupleEngine and
// PreStep accept.
void Vehicle::BuildTransmission() {
  DestroyTransmission();
  if (m_poProperties == nullptr) return;
  const Properties& p = *m_poProperties;
  if (p.Transmission != nullptr) {
    m_transmission = p.Transmission->CreatePart(*this);
    return;
  }
  auto wheelPart = [this](KIV::uint32 i) -> TransmissionPart* {
    Wheel* wheel = GetWheel(i);
    return wheel != nullptr ? MemNew<WheelTransmissionPart>(wheel) : nullptr;
  };
  if (m_numWheels == 2) {
    m_transmission = wheelPart(1);
    return;
  }
  if (m_numWheels != 4) return;
  // Takes over both branches: when one is missing or the differential cannot be allocated,
  // whatever exists is deleted and null is answered. That null then fails the join above it in the
  // same way, so a car ends with a complete tree or with none.
  auto join = [](const Differential::Properties* record, TransmissionPart* first, TransmissionPart* second) {
    Differential* part = first != nullptr && second != nullptr ? MemNew<Differential>(record, first, second) : nullptr;
    if (part == nullptr) {
      if (second != nullptr) MemDelete(second);
      if (first != nullptr) MemDelete(first);
    }
    return static_cast<TransmissionPart*>(part);
  };
  TransmissionPart* front = join(&p.FrontDifferential, wheelPart(0), wheelPart(2));
  TransmissionPart* rear = join(&p.RearDifferential, wheelPart(1), wheelPart(3));
  m_transmission = join(&p.CentralDifferential, front, rear);
}

// Couples through angular momentum: the clutch answers the drivetrain's momentum after the
// exchange, and the change over dt goes in as torque. With inertia 2 at speed 10 the momentum is
// 20; an answer of 23 over 0.01 s adds a torque of 300. The dt test keeps zero, negative and NaN
// steps out of the division.
void Vehicle::CoupleEngine(float dt) {
  if (m_transmission == nullptr || !(dt > 0.0f)) return;
  TransmissionPart& root = *m_transmission;
  const float inertia = root.GetInertia();
  const float momentum = root.GetAngularVelocity() * inertia;
  const float coupled = m_engine.ApplyClutch(momentum, inertia);
  root.AddTorque((coupled - momentum) / dt);
  root.Update(dt);
}

void Vehicle::DestroyElements() {
  for (VehicleElement* element : m_elements) MemDelete(element);
  m_elements.Clear();
}

// The position is held twice, in m_position and in row 3 of the pose, and both have to shift
// together. Wheel positions worked out earlier are not moved, so a caller that needs them must
// update the wheel frames afterwards.
void Vehicle::MoveBy(const KIV::GVector3& offset) {
  m_reference.m_position = m_reference.m_position + offset;
  SetRow(m_reference.m_pose, 3, Row(m_reference.m_pose, 3) + offset);
}

// ---- Elements

void Vehicle::ApplyProperties(DataProperties& data) {
  // A pointer into data is kept, not a copy: data has to stay alive until another tuning is
  // applied or the vehicle goes.
  m_poProperties = &data.m_vehicle;
  // Bound first: the elements' resets read the engine (the input handler's shift table).
  m_engine.SetProperties(&data.m_engine);
  // Slots the reader could not fill are left out, on both paths.
  int records = 0;
  bool rebind = true;
  for (VehicleElement::Properties* record : data.m_elements) {
    if (record == nullptr) continue;
    // records counts the filled slots only, so it indexes the elements directly. Elements of
    // classes [A, B] can take over records [A, null, B]; records [B, A] or a third record force a
    // rebuild. The count comparison after the loop also catches a tuning with fewer records than
    // there are elements.
    if (records >= m_elements.Count() || m_elements[records]->GetBoundClassId() != record->GetClassID()) {
      rebind = false;
    }
    ++records;
  }
  if (rebind && records == m_elements.Count()) {
    int index = 0;
    for (VehicleElement::Properties* record : data.m_elements) {
      if (record != nullptr) m_elements[index++]->Attach(this, record);
    }
  } else {
    DestroyElements();
    for (VehicleElement::Properties* record : data.m_elements) {
      if (record == nullptr) continue;
      if (VehicleElement* element = record->CreateElement(this)) {
        // The list owns an element only after a successful push; one that finds no room is deleted
        // here, or nothing would free it.
        if (!m_elements.PushBack(element)) MemDelete(element);
      }
    }
  }
  for (VehicleElement* element : m_elements) element->Reset();
  for (KIV::uint32 i = 0; i < m_numWheels; ++i) m_wheels[i].m_sContact.m_maxWaterLevel = data.m_vehicle.fMaxWaterLevel;
  BuildTransmission();
  CreatePhysicsObject();
  // Observers hear of the tuning last, when elements, transmission and physics object have all
  // been brought up to it.
  m_lifecyclePublisher.Notify([](VehicleLifecycleObserver& observer) { observer.OnPropertiesApplied(); });
}

// The test covers all four values before anything is written, so a refused tuning leaves the old
// mass and inertia whole. The negated form also refuses a NaN. An accepted mass of 200 is stored
// with its inverse, 0.005.
bool Vehicle::SetMassAndInertia(float mass, const KIV::GVector3& inertia) {
  // An infinite inverse mass or inertia, or a body that never moves, otherwise.
  if (!(mass > 0.0f && inertia.x > 0.0f && inertia.y > 0.0f && inertia.z > 0.0f)) {
    VehicleLog().Warning("tuning with mass %g and inertia (%g, %g, %g): the body keeps its mass", mass, inertia.x,
                         inertia.y, inertia.z);
    return false;
  }
  m_reference.m_mass = mass;
  m_reference.m_inverseMass = 1.0f / mass;
  m_reference.SetInertia(inertia);
  m_reference.UpdateInertiaTensor();
  return true;
}

// ---- World membership

float Vehicle::GetGravity() const { return m_world != nullptr ? m_world->GetGravity() : kDefaultGravity; }
float Vehicle::GetStepTime() const { return m_world != nullptr ? m_world->GetFixedTimeStep() : kDefaultStepTime; }

bool Vehicle::WorldSimulatesRigidBodies() const { return m_world != nullptr && m_world->SimulatesRigidBodies(); }

void Vehicle::SetWorld(World* world, World* lowFreqWorld) {
  m_world = world;
  m_lowFreqWorld = lowFreqWorld;
  // Wheels are bound to the world separately, so a new world has to come through here rather than
  // through m_world alone.
  for (KIV::uint32 i = 0; i < m_numWheels; ++i) m_wheels[i].BindWorld(world);
}

// Runs for every tuning. The first successful run makes the shape, the object, its observer link
// and the parts; later ones only hand the new properties to the object that exists. Without a
// world that simulates rigid bodies nothing is made and the vehicle relies on m_reference alone.
void Vehicle::CreatePhysicsObject() {
  if (!WorldSimulatesRigidBodies() || m_catalogEntry == nullptr || m_poProperties == nullptr) return;
  ObjectProperties& record = m_catalogEntry->physics;
  const Properties& tuning = *m_poProperties;
  // record is the catalogue entry's own, not a copy, so these values are written anew right before
  // they are used; otherwise those of an earlier tuning applied to the same entry would carry
  // over.
  record.mass = tuning.fMass;
  record.inertia = {tuning.fInertiaX, tuning.fInertiaY, tuning.fInertiaZ};
  record.linearDamping = tuning.fLinearDamping;
  record.angularDamping = tuning.fAngularDamping;
  if (m_physicsObject != nullptr) {
    m_physicsObject->ApplyProperties(record);
    return;
  }
  // A body without a shape would collide with nothing: no object at all; the vehicle is still
  // simulated on its wheels.
  if (record.collisionShapeProperties == nullptr) {
    VehicleLog().Warning("vehicle entry without a collision shape: no physics object");
    AddToWorld();
    return;
  }
  // The shape is stored in the catalogue entry and made only while that is empty, so later
  // vehicles of the entry share it.
  if (record.shape == nullptr) record.shape = m_world->CreateCollisionShape(*record.collisionShapeProperties, -10000.0f);
  if (record.shape == nullptr) {
    AddToWorld();
    return;
  }
  // Material indices 0 to 63 are looked up; from 64 on, or without a table, the record keeps its
  // own friction and restitution.
  if (record.material != nullptr && m_world->GetMaterialPhysics() != nullptr && record.material->index < 64) {
    const MaterialPhysicsProperties& material = m_world->GetMaterialPhysics()[record.material->index];
    record.friction = material.friction;
    record.restitution = material.restitution;
  }
  m_physicsObject = m_world->CreateObject(record, &m_reference);
  if (m_physicsObject == nullptr) {
    AddToWorld();
    return;
  }
  // The collision subscription and the parts are set up before the object enters the world, so
  // contacts from the first simulated step already have their listener.
  m_collisions.GetSubscription().Subscribe(&m_physicsObject->GetObserverPublisher());
  if (m_createDetachableParts) CreateDetachableParts();
  AddToWorld();
}

// m_inWorld is set even when there is no physics object, so it means that the vehicle takes part,
// not that a body does. RemoveFromWorld tests it in the same way, which makes repeated calls of
// either harmless to the state.
void Vehicle::AddToWorld() {
  if (m_inWorld) return;
  m_inWorld = true;
  if (m_physicsObject == nullptr || m_world == nullptr) return;
  uint16_t group = 0, mask = 0;
  m_world->ComputeCollisionFilter(*m_physicsObject, group, mask);
  // The world computes a filter, but its group is replaced by the vehicles' own bit, the one that
  // other vehicles' masks test. In the mask that bit is then forced on or off by the two collision
  // flags, whatever the world had put there.
  group = kVehicleGroup;
  const bool vehicles = m_enableCollisionsBetweenVehicles && !m_vehicleCollisionsSuspended;
  mask = vehicles ? uint16_t(mask | kVehicleGroup) : uint16_t(mask & ~kVehicleGroup);
  if (m_catalogEntry != nullptr &&
      (m_catalogEntry->physics.collisionBehaviourType & g_collisionCategoryNoTerrainCollision.mask) != 0) {
    mask = uint16_t(mask & ~kTerrainBit);
  }
  m_world->AddObjectWithFilter(*m_physicsObject, group, mask, true);
}

// The parts are disabled first, while the vehicle's body that their joints hold to is still in the
// world. The answer is 1 only when a physics object was really taken out.
int Vehicle::RemoveFromWorld() {
  if (!m_inWorld) return 0;
  m_inWorld = false;
  for (DetachablePart* part : m_detachableParts) part->Disable();
  if (m_physicsObject == nullptr || m_world == nullptr) return 0;
  return m_world->RemoveObject(*m_physicsObject) ? 1 : 0;
}

void Vehicle::SetCollisionsBetweenVehicles(bool on) {
  m_enableCollisionsBetweenVehicles = on;
  ApplyVehicleCollisionFilter();
}

// The suspension is a flag of its own, so the switch set by SetCollisionsBetweenVehicles survives
// it: turning the switch on while suspended takes effect once the suspension is lifted.
void Vehicle::SuspendCollisionsBetweenVehicles(bool suspended) {
  m_vehicleCollisionsSuspended = suspended;
  ApplyVehicleCollisionFilter();
}

// Does nothing out of the world, and nothing is lost by that, because AddToWorld reads the same
// two flags on the way back in. A mask that already has the wanted bit is left alone, which spares
// the world a filter change.
void Vehicle::ApplyVehicleCollisionFilter() {
  if (!m_inWorld || m_physicsObject == nullptr || m_world == nullptr) return;
  const bool on = m_enableCollisionsBetweenVehicles && !m_vehicleCollisionsSuspended;
  const uint16_t mask = m_physicsObject->GetFilterMask();
  if (((mask & kVehicleGroup) != 0) == on) return;
  const uint16_t changed = on ? uint16_t(mask | kVehicleGroup) : uint16_t(mask & ~kVehicleGroup);
  m_world->SetObjectFilter(*m_physicsObject, m_physicsObject->GetFilterGroup(), changed);
}

bool Vehicle::CollidesWithVehicles() const {
  return m_inWorld && m_physicsObject != nullptr && (m_physicsObject->GetFilterMask() & kVehicleGroup) != 0;
}

void Vehicle::UpdateTerrainCollision() {
  if (!m_inWorld || m_physicsObject == nullptr || m_world == nullptr) return;
  const uint16_t mask = m_physicsObject->GetFilterMask();
  if (((mask & kTerrainBit) != 0) == m_terrainCollision) return;
  // The two ways of keeping out of the ground alternate: while the body has terrain contacts of
  // its own, UpdateDrivetrain leaves ResolveWheelPenetration out, so the vehicle is not pushed
  // twice for the same overlap.
  m_wheelImpulseContacts = !m_terrainCollision;
  if (m_terrainCollision && m_numWheels > 0 && m_wheels[0].m_terrainFollower != nullptr) {
    m_physicsObject->SetMaterial(m_wheels[0].m_terrainFollower->GetMaterial());
    // The object's own follower last moved when its terrain contacts were last on (often the
    // placement on the grid): walked from there across the mesh it stops at a border far away and
    // the terrain pushes the body tens of metres. It starts again under wheel 0.
    m_physicsObject->SetFollowerTriangle(m_wheels[0].m_terrainFollower->GetTriangleIndex());
    // Done before the terrain bit goes on, so the first step with terrain contacts does not start
    // with the hull buried.
    PushOutOfTerrain();
  }
  const uint16_t changed = m_terrainCollision ? uint16_t(mask | kTerrainBit) : uint16_t(mask & ~kTerrainBit);
  m_world->SetObjectFilter(*m_physicsObject, m_physicsObject->GetFilterGroup(), changed);
}

void Vehicle::PushOutOfTerrain() {
  if (m_physicsObject == nullptr || m_catalogEntry == nullptr || m_numWheels == 0) return;
  CollisionLib::TerrainFollower* follower = m_wheels[0].m_terrainFollower;
  // Only a convex hull offers vertices to test; with any other shape the body stays where it is.
  const auto* hull = dynamic_cast<const ConvexHullCollisionShapeProperties*>(m_catalogEntry->physics.collisionShapeProperties);
  if (follower == nullptr || hull == nullptr) return;
  KIV::GMatrix transform;
  m_physicsObject->GetMatrix(transform);
  for (const KIV::GVector3& local : hull->vertices) {
    const KIV::GVector3 p = FromRows(transform, local) + Row(transform, 3);
    follower->Locate(p);
    const KIV::GVector3& n = follower->GetNormal();
    // Measured from the vertex to the surface along the ground normal, so a positive depth means
    // the vertex is below. On flat ground a vertex 0.2 under the surface gives 0.2 and an upward
    // push of the same size.
    const float depth = Dot(follower->GetPosition() - p, n);
    if (depth > 0.0f) MoveBy(n * depth);
  }
}

// ---- Placement and reset

void Vehicle::SetOrientationFromAxes(const KIV::GVector3& x, const KIV::GVector3& y, const KIV::GVector3& z) {
  SetRow(m_reference.m_pose, 0, x);
  SetRow(m_reference.m_pose, 1, y);
  SetRow(m_reference.m_pose, 2, z);
  // The axes go to a quaternion, which is normalised and then used to refresh the body, so small
  // errors in the given axes do not stay in the orientation. A quaternion of length zero becomes
  // the identity instead of being divided by zero.
  m_reference.UpdateOrientationFromPose();
  KIV::GQuaternion& q = m_reference.m_orientation;
  const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  if (length > 0.0f) {
    q.x /= length;
    q.y /= length;
    q.z /= length;
    q.w /= length;
  } else {
    q = KIV::GQuaternion{0.0f, 0.0f, 0.0f, 1.0f};
  }
  m_reference.Refresh();
}

KIV::GVector3 Vehicle::MeanContactNormal() const {
  KIV::GVector3 sum;
  for (KIV::uint32 i = 0; i < m_numWheels; ++i) sum = sum + m_wheels[i].m_sContact.m_normal;
  // Without wheels, or with normals that cancel out, the mean is straight up.
  return Normalised(sum, {0.0f, 1.0f, 0.0f});
}

// Works in two passes. The body is first set upright along forward to find the ground under its
// wheels, then tilted to the mean normal of those contacts and lifted until no wheel is below
// ground. Velocities, accelerations and forces are dropped at the start, so nothing from the old
// place acts on the new one.
void Vehicle::PlaceOnGround(const KIV::GVector3& point, const KIV::GVector3& forward) {
  CIReference& body = m_reference;
  body.m_position = point - KIV::GVector3{0.0f, 2.0f, 0.0f};
  RayHit hit;
  if (m_world != nullptr &&
      m_world->RayCast({point.x, 0.01f, point.z}, {point.x, point.y + 20.0f, point.z}, hit, kGroundRayMask)) {
    body.m_position.y = hit.point.y;
  }
  body.m_force = body.m_torque = {};
  body.m_linearVelocity = body.m_angularVelocity = {};
  body.m_linearAcceleration = body.m_angularAcceleration = {};
  const KIV::GVector3 up{0.0f, 1.0f, 0.0f};
  const KIV::GVector3 z = Normalised(forward - up * Dot(forward, up), {0.0f, 0.0f, 1.0f});
  // Cross(up, z) is the side axis in this handedness: up (0, 1, 0) and z (0, 0, 1) give (1, 0, 0).
  // With the operands swapped the frame would be mirrored.
  SetOrientationFromAxes(Cross(up, z), up, z);
  for (Suspension* suspension : m_suspensions) {
    suspension->m_backupable.m_compression = suspension->m_restCompression;
    suspension->m_backupable.m_compressionSpeed = 0.0f;
  }
  for (KIV::uint32 i = 0; i < m_numWheels; ++i) m_wheels[i].m_sContact.UpdateVelocities(m_wheels[i].m_vDir, {});
  RefreshWheels(true);

  // Stand on the mean ground plane under the wheels.
  const KIV::GVector3 n = MeanContactNormal();
  // The heading of the first pass serves as the fallback when forward lies along the ground normal
  // and leaves nothing in the plane.
  const KIV::GVector3 z2 = Normalised(forward - n * Dot(forward, n), z);
  SetOrientationFromAxes(Cross(n, z2), n, z2);
  UpdateWheelContacts();
  UpdateWheelFrames();
  // The penetration is measured along the ground normal; on a slope the body rises by more than
  // that to take the wheel out.
  float lift = 0.0f;
  for (KIV::uint32 i = 0; i < m_numWheels; ++i) {
    const float depth = std::max(0.0f, -m_wheels[i].m_groundDistance);
    // A wheel 0.1 deep on ground whose normal has y 0.8 needs a lift of 0.125. The floor of 0.1
    // limits the lift to ten times the depth on nearly vertical ground. The largest lift wins, so
    // every wheel comes out.
    lift = std::max(lift, depth / std::max(m_wheels[i].m_sContact.m_normal.y, 0.1f));
  }
  if (lift > 0.0f) MoveBy({0.0f, lift, 0.0f});
  RefreshWheels(true);

  if (m_physicsObject != nullptr) {
    m_physicsObject->SetLinearVelocity({});
    m_physicsObject->SetAngularVelocity({});
    m_physicsObject->SetTransform(body.m_position, body.m_orientation);
    if (m_numWheels > 0 && m_wheels[0].m_terrainFollower != nullptr) {
      m_physicsObject->SetMaterial(m_wheels[0].m_terrainFollower->GetMaterial());
    }
    ResetPhysicsObject();
  }
  // Follows the placement because it takes the travel direction from the body's new forward axis.
  // It also resets wheels and suspensions, so contacts and frames are worked out once more after
  // it.
  ResetState();
  UpdateWheelContacts();
  UpdateWheelFrames();
}

void Vehicle::MoveTerrainFollowers(const KIV::GVector3& position, bool locateAtBorder) {
  const CollisionLib::TerrainFollower* first = WalkTerrainFollowers(position, locateAtBorder);
  // The body's own follower is put on wheel 0's triangle, so it does not have to walk there from
  // wherever it last stood.
  if (first != nullptr && m_physicsObject != nullptr) m_physicsObject->SetFollowerTriangle(first->GetTriangleIndex());
}

CollisionLib::TerrainFollower* Vehicle::WalkTerrainFollowers(const KIV::GVector3& position, bool locateAtBorder) {
  if (m_numWheels == 0 || m_wheels[0].m_terrainFollower == nullptr) return nullptr;
  CollisionLib::TerrainFollower& first = *m_wheels[0].m_terrainFollower;
  // Only wheel 0's follower walks; the others are copied from it and find their own ground at the
  // next contact update. A walk that got lost is always followed by a fresh search, one that ended
  // at a border only when the caller asks for it.
  first.MoveTo(position);
  // A walk that gave up left the follower on a triangle's centroid, not under the point.
  const CollisionLib::TerrainFollower::WalkEnd end = first.GetLastWalkEnd();
  if (end == CollisionLib::TerrainFollower::WalkEnd::kLost ||
      (end == CollisionLib::TerrainFollower::WalkEnd::kBorder && locateAtBorder)) {
    first.LocateOrStay(position);
  }
  for (KIV::uint32 i = 1; i < m_numWheels; ++i) {
    if (m_wheels[i].m_terrainFollower != nullptr) m_wheels[i].m_terrainFollower->CopyFrom(first);
  }
  return &first;
}

// Takes the pose as given, with no search for the ground height, unlike PlaceOnGround. The
// followers are moved before the contacts are updated because that update starts walking from
// where they stand.
void Vehicle::PlaceAt(const KIV::GVector3& position, const KIV::GVector3& eulerAngles,
                      const CollisionLib::Material* material) {
  CIReference& body = m_reference;
  body.m_position = position;
  KIV::GQuaternion q;
  EulerToQuaternion(q, eulerAngles.x, eulerAngles.y, eulerAngles.z);
  body.m_orientation = q;
  body.m_force = body.m_torque = {};
  body.m_linearVelocity = body.m_angularVelocity = {};
  body.m_linearAcceleration = body.m_angularAcceleration = {};
  body.Refresh();
  UpdateWheelFrames();
  ResetState();
  MoveTerrainFollowers(position);
  UpdateWheelContacts();
  if (m_physicsObject != nullptr) {
    m_physicsObject->SetLinearVelocity({});
    m_physicsObject->SetAngularVelocity({});
    m_physicsObject->SetTransform(body.m_position, body.m_orientation);
    m_physicsObject->SetMaterial(material);
    ResetPhysicsObject();
  }
}

void Vehicle::Translate(const KIV::GVector3& offset, const KIV::GVector3& forward) {
  // Read before the reset to identity, which would lose it. The old orientation is dropped on
  // purpose: the new heading comes from forward alone, through PlaceOnGround.
  const KIV::GVector3 position = m_reference.m_position + offset;
  m_reference.ResetToIdentity();
  m_reference.m_position = position;
  m_reference.Refresh();
  MoveTerrainFollowers(position);
  PlaceOnGround(position, forward);
}

// Clears what belongs to the current run: inputs, timers, throttle and brakes, the broken flag,
// and the state of the engine, elements, suspensions and wheels. Brake efficiency, distance and
// steering damage in m_sData are not touched here; RepairDamage restores those.
void Vehicle::ResetState() {
  m_sInput.Clear();
  m_sInputCopy.Clear();
  m_sData.iRespawnTimer = 0;
  m_sData.iRandSeed = 0;
  m_fSlipstream = 1.0f;
  m_fFrictionModifier = 1.0f;
  m_fThrottle = m_fFrontBrake = m_fRearBrake = 0.0f;
  m_isBroken = false;
  m_engine.Reset();
  for (VehicleElement* element : m_elements) element->Reset();
  for (Suspension* suspension : m_suspensions) suspension->Reset();
  for (KIV::uint32 i = 0; i < m_numWheels; ++i) m_wheels[i].Reset();
  m_isBeingPushedBack = false;
  m_travelDirection = m_velocityDirection = m_reference.GetAxis(2);
  // Terrain contacts go back to what the catalogue entry asks for, on when there is no entry, and
  // the call after it carries that into the collision filter.
  m_terrainCollision = m_catalogEntry == nullptr || (m_catalogEntry->physics.collisionBehaviourType &
                                                     g_collisionCategoryNoTerrainCollision.mask) == 0;
  UpdateTerrainCollision();
}

void Vehicle::RepairDamage() {
  m_sData.fBrakeEfficiency = 1.0f;
  m_sData.fDistance = 0.0f;
  m_sData.steerDamage = 0.0f;
  m_engine.Repair();
  for (Suspension* suspension : m_suspensions) {
    suspension->m_backupable.m_efficiency = 1.0f;
    suspension->m_backupable.m_damperEfficiency = 1.0f;
  }
  for (KIV::uint32 i = 0; i < m_numWheels; ++i) {
    m_wheels[i].m_fTireDistanceEfficiency = 1.0f;
    m_wheels[i].m_fFlatLevel = 0.0f;
  }
}

// Makes body, wheels and gear agree on one speed, so the first step does not begin with slip. At
// 20 on a wheel of radius 0.32 the rotation is 62.5. The gear is chosen after the wheels are
// spinning because the transmission tree ends in them.
void Vehicle::SetInitialSpeed(float speed) {
  m_fSpeed = speed;
  m_reference.m_linearVelocity = m_reference.GetAxis(2) * speed;
  for (KIV::uint32 i = 0; i < m_numWheels; ++i) {
    Wheel& wheel = m_wheels[i];
    wheel.m_sData.fRotSpeed = wheel.m_fWheelRadius > 0.0f ? speed / wheel.m_fWheelRadius : 0.0f;
  }
  if (m_transmission != nullptr) m_engine.SetGear(m_transmission->GetAngularVelocity());
  if (VehicleElement* rider = FindElementById(CObjectId("Rider"))) rider->Reset();
}

bool Vehicle::IsRiderFallen() const {
  const auto* rider = dynamic_cast<const Rider*>(FindElementById(CObjectId("Rider")));
  return rider != nullptr && rider->IsFallen();
}

void Vehicle::SetTransform(const KIV::GVector3& position, const KIV::GQuaternion& orientation,
                           const KIV::GVector3& linearVelocity) {
  CIReference& body = m_reference;
  const KIV::GVector3 oldPosition = body.m_position;
  const KIV::GMatrix oldPose = body.m_pose;
  body.m_position = position;
  body.m_orientation = orientation;
  body.Refresh();
  body.m_linearVelocity = linearVelocity;
  // Row vectors: a point of the body goes from p to p x delta, delta = old^-1 x new.
  KIV::GMatrix inverse = KIV::GMatrix::IDENTITY;
  // The inverse of a pose without scale: the rotation is transposed and the translation is turned
  // back through it and negated. For an unrotated pose at (5, 0, 0) this gives a translation of
  // (-5, 0, 0).
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) inverse.m[r][c] = oldPose.m[c][r];
  }
  const KIV::GVector3 t = Row(oldPose, 3);
  for (int c = 0; c < 3; ++c) inverse.m[3][c] = -(t.x * inverse.m[0][c] + t.y * inverse.m[1][c] + t.z * inverse.m[2][c]);
  KIV::GMatrix delta;
  inverse.Multiply(delta, body.m_pose);
  for (VehicleElement* element : m_elements) element->OnVehicleMoved(delta, oldPosition);
  for (DetachablePart* part : m_detachableParts) {
    Object* partBody = part->GetBody();
    // Only a part simulated on its joint is carried along with the vehicle. A detached one stays
    // where it lies, and one without a body has nothing to move.
    if (!part->IsEnabled() || !part->IsAttached() || partBody == nullptr) continue;
    KIV::GMatrix moved;
    part->GetBodyPose().Multiply(moved, delta);
    KIV::GMatrix rotation = moved;
    SetRow(rotation, 3, KIV::GVector3{});
    partBody->SetTransform(Row(moved, 3), rotation.ToQuaternion());
  }
}

void Vehicle::ResetPhysicsObject() {
  if (m_physicsObject == nullptr) return;
  const CIReference& body = m_reference;
  m_physicsObject->SetTransform(body.m_position, body.m_orientation);
  // Without a material the object is left standing still, whatever velocity the reference has.
  const bool moving = m_physicsObject->HasMaterial();
  m_physicsObject->SetLinearVelocity(moving ? body.m_linearVelocity : KIV::GVector3{});
  m_physicsObject->SetAngularVelocity(moving ? body.m_angularVelocity : KIV::GVector3{});
  for (DetachablePart* part : m_detachableParts) {
    if (!part->IsEnabled() || !part->IsAttached()) continue;
    // An attached part is taken out and put back in, so it starts again with the vehicle instead
    // of staying behind at the old pose. Free parts are left alone.
    part->Disable();
    part->Enable();
  }
}

void Vehicle::SeedRandom(KIV::int32& generator) {
  const KIV::int32 state = Ran0Random::NextInt(generator);
  // The mask is the generator's zero: never stored.
  m_sData.iRandSeed = state == Ran0Random::kMask ? Ran0Random::kMask - 1 : state;
}

TyresCatalog* Vehicle::GetTyreType() const {
  TyresCatalogCollection* collection = m_world != nullptr ? m_world->GetTyresCatalogCollection() : nullptr;
  if (collection == nullptr) return nullptr;
  if (m_poProperties != nullptr && !m_poProperties->tyreType.IsEmpty()) {
    // A tyre name that the collection does not know falls through to the default catalogue, just
    // as an empty name does.
    if (TyresCatalog* named = collection->FindCatalog(m_poProperties->tyreType)) return named;
  }
  return collection->GetDefaultCatalog();
}

void Vehicle::SubscribeObjectObserver(SubscriberBase<VehicleCollisionsObserver>& subscription) {
  if (m_physicsObject != nullptr) subscription.Subscribe(&m_physicsObject->GetObserverPublisher());
}

void Vehicle::SetTireGripBoost(float x) {
  for (KIV::uint32 i = 0; i < m_numWheels; ++i) m_wheels[i].m_fTireGripBoost = x;
}

void Vehicle::SetWheelEfficiency(float x) {
  // x is the share lost, not the share that remains: 0.3 leaves an efficiency of 0.7, and anything
  // from 1 upwards leaves none. The same value goes to the service and the parking brake of each
  // wheel.
  m_sData.fBrakeEfficiency = 1.0f - std::clamp(x, 0.0f, 1.0f);
  for (KIV::uint32 i = 0; i < m_numWheels; ++i) {
    m_wheels[i].m_brake.m_sData.brakeEfficiency = m_sData.fBrakeEfficiency;
    m_wheels[i].m_brake.m_sData.parkingBrakeEfficiency = m_sData.fBrakeEfficiency;
  }
}

KIV::uint32 Vehicle::CountWheelsOnGround() const {
  KIV::uint32 count = 0;
  for (KIV::uint32 i = 0; i < m_numWheels; ++i) count += m_wheels[i].m_bOnGround ? 1 : 0;
  return count;
}

float Vehicle::GetAligningTorque() const {
  float sum = 0.0f;
  for (KIV::uint32 i = 0; i < m_numWheels; ++i) sum += m_wheels[i].m_fAligningTorque;
  // Fades the torque out near standstill with the eighth power of the speed: at 0.5 about 0.004 of
  // it remains. The factor is 1 at speed 1, so there is no jump there.
  if (m_fSpeed < 1.0f) sum *= std::pow(std::max(m_fSpeed, 0.0f), 8.0f);
  return sum;
}

// ---- Wheel contacts

namespace {

// The ground kind under a follower, when its material names one of the world's terrains.
const Terrain* TerrainUnder(const CollisionLib::TerrainFollower& follower, const ResourceManager* resources) {
  const CollisionLib::Material* material = follower.GetMaterial();
  if (material == nullptr || resources == nullptr || material->index >= 64) return nullptr;
  return &resources->GetTerrain(static_cast<int>(material->index));
}

// Steep ground: the mean of the normals a wheel radius ahead and behind; the follower goes back to q.
void SmoothSteepNormal(Wheel& wheel, CollisionLib::TerrainFollower& follower, const KIV::GVector3& q) {
  ContactPatch& contact = wheel.m_sContact;
  // MoveTo answers true at a border of the map, so the normal changes only when both the step
  // ahead and the step behind stay inside. The first normal is copied because the second move
  // overwrites it in the follower. The return to q matters to RestWheelOnTerrain, which reads the
  // follower's position afterwards.
  const KIV::GVector3 step = contact.m_direction * wheel.m_fWheelRadius;
  if (!follower.MoveTo(q + step)) {
    const KIV::GVector3 ahead = follower.GetNormal();
    if (!follower.MoveTo(q - step)) contact.m_normal = Normalised(ahead + follower.GetNormal(), contact.m_normal);
  }
  follower.MoveTo(q);
}

// The rim point that touches ground of this slope with the suspension at its neutral position.
void CompressToNeutralContact(Suspension& suspension, const Wheel& wheel, const KIV::GVector3& side,
                              const KIV::GVector3& up) {
  const KIV::GVector3& n = wheel.m_sContact.m_normal;
  // t is the ground normal without its sideways part, so a bank across the wheel does not count.
  // On level ground under an upright wheel up - t is zero. With t = (0, 0.866, 0.5) and a radius
  // of 0.3, the contact shifts by about (0, 0.04, -0.15), up and back along the rim.
  const KIV::GVector3 t = Normalised(n - side * Dot(n, side), up);
  suspension.ComputeGroundCompression(wheel.m_vNeutralContactPos + (up - t) * wheel.m_fWheelRadius);
}

}  // namespace

void Vehicle::UpdateWheelContacts() {
  const CIReference& body = m_reference;
  // The axes are copies, since Row answers by value, but body stays a live reference: when one
  // wheel is pushed back at the border, the following wheels already start from the moved
  // position.
  const KIV::GVector3& side = Row(body.m_pose, 0);
  const KIV::GVector3& up = Row(body.m_pose, 1);
  const KIV::GVector3& bodyForward = Row(body.m_pose, 2);
  const ResourceManager* resources = m_world != nullptr ? m_world->GetResources() : nullptr;
  const int count = std::min(static_cast<int>(m_numWheels), m_suspensions.Count());
  for (int i = 0; i < count; ++i) {
    Wheel& wheel = m_wheels[i];
    Suspension& suspension = *m_suspensions[i];
    const KIV::GVector3 neutral = suspension.m_wheelNeutralPosition - KIV::GVector3{0.0f, wheel.m_fRollingRadius, 0.0f};
    wheel.m_vNeutralContactPos = FromRows(body.m_pose, neutral) + body.m_position;
    // A point 100 below the wheel. It is the lower end of the ray that looks for objects, and
    // ground that does not lie above it gets neither water nor bumps.
    const KIV::GVector3 q = wheel.m_vNeutralContactPos - KIV::GVector3{0.0f, 100.0f, 0.0f};
    wheel.m_sContact.m_hitObject = nullptr;
    FindWheelGround(wheel, q, up, bodyForward, resources);
    CompressToNeutralContact(suspension, wheel, side, up);
  }
}

// Tries the cases in a fixed order: border of the map, object above the terrain, terrain. The
// follower has to move first, because the object's height is compared with the ground it finds. A
// wheel without a follower keeps the contact it had.
void Vehicle::FindWheelGround(Wheel& wheel, const KIV::GVector3& q, const KIV::GVector3& up,
                              const KIV::GVector3& bodyForward, const ResourceManager* resources) {
  CollisionLib::TerrainFollower* follower = wheel.m_terrainFollower;
  if (follower == nullptr) return;
  if (follower->MoveTo(q)) {
    KeepWheelInsideMap(wheel, *follower, q, resources);
    return;
  }
  if (RestWheelOnObjectAbove(wheel, *follower, q, up, resources)) return;
  RestWheelOnTerrain(wheel, *follower, q, bodyForward, resources);
}

// At the border of the map: the vehicle is pushed back inside.
void Vehicle::KeepWheelInsideMap(Wheel& wheel, CollisionLib::TerrainFollower& follower, const KIV::GVector3& q,
                                 const ResourceManager* resources) {
  ContactPatch& contact = wheel.m_sContact;
  if (m_physicsObject != nullptr) {
    m_physicsObject->GetObserverPublisher().Notify(
        [&](VehicleCollisionsObserver& observer) { observer.OnBorderCollision(wheel); });
  }
  if (const Terrain* terrain = TerrainUnder(follower, resources)) contact.SetTerrain(terrain);
  contact.m_normal = follower.GetNormal();
  contact.m_positionNoBump = contact.m_positionBump = {q.x, follower.GetPosition().y, q.z};
  const KIV::GVector3& border = follower.GetBorderNormal();
  // How far the wheel is beyond the border along the border's normal. With normal (1, 0, 0), the
  // follower at x 10 and the wheel at x 9.5, d is 0.5 and the vehicle moves by that much. The
  // velocity loses its part along the normal, so (-3, 0, 8) becomes (0, 0, 8) and the vehicle
  // slides along the border.
  const float d = Dot(follower.GetPosition() - q, border);
  if (d > 0.0f) {
    MoveBy(border * d);
    m_reference.m_linearVelocity = m_reference.m_linearVelocity - border * Dot(m_reference.m_linearVelocity, border);
  }
  follower.MoveTowardsTriangleCentre();
}

// An object above the terrain (hit by the ground ray) carries the wheel; false leaves the contact to the terrain.
bool Vehicle::RestWheelOnObjectAbove(Wheel& wheel, const CollisionLib::TerrainFollower& follower,
                                     const KIV::GVector3& q, const KIV::GVector3& up,
                                     const ResourceManager* resources) {
  const Properties* tuning = m_poProperties;
  RayHit hit;
  // The ray starts two wheel radii above the neutral contact, about the top of the wheel, and its
  // hit counts only when higher than the terrain. The conditions are ordered so that no ray is
  // cast unless the tuning asks for it. The ground kind still comes from the terrain below the
  // object.
  const bool carried =
      tuning != nullptr && tuning->bUseRayCastCollision && m_world != nullptr &&
      m_world->RayCast(wheel.m_vNeutralContactPos + up * (2.0f * wheel.m_fWheelRadius), q, hit, kGroundRayMask) &&
      hit.point.y > follower.GetPosition().y;
  if (!carried) return false;
  ContactPatch& contact = wheel.m_sContact;
  contact.m_normal = hit.normal;
  contact.m_positionNoBump = contact.m_positionBump = hit.point;
  contact.m_hitObject = hit.object;
  if (const Terrain* terrain = TerrainUnder(follower, resources)) contact.SetTerrain(terrain);
  return true;
}

void Vehicle::RestWheelOnTerrain(Wheel& wheel, CollisionLib::TerrainFollower& follower, const KIV::GVector3& q,
                                 const KIV::GVector3& bodyForward, const ResourceManager* resources) {
  const Properties* tuning = m_poProperties;
  ContactPatch& contact = wheel.m_sContact;
  if (const Terrain* terrain = TerrainUnder(follower, resources)) contact.SetTerrain(terrain);
  contact.m_normal = follower.GetNormal();
  contact.m_positionNoBump = contact.m_positionBump = follower.GetPosition();
  // The normal's y is 1 on flat ground and falls as it steepens, so a threshold of 0.8 smooths
  // slopes from about 37 degrees on.
  if (tuning != nullptr && tuning->fSmoothNormalsThreshold >= contact.m_normal.y) SmoothSteepNormal(wheel, follower, q);
  if (follower.GetPosition().y > q.y) {
    contact.UpdateWater(follower.HasValidHeight(), follower.GetTrackValue(), follower.GetPosition().y);
    if ((m_uiFlags & kFlagStandardTuning) == 0) contact.ApplyBumps(bodyForward, m_fSpeed);
  }
}

void Vehicle::UpdateWheelFrames() {
  for (Suspension* suspension : m_suspensions) suspension->UpdateWheelFrame(m_reference);
}

void Vehicle::RefreshWheels(bool withContacts) {
  // Contacts come before frames because the contact pass works out the ground compression of each
  // suspension, and the wheel frames are placed from the suspensions.
  if (withContacts) UpdateWheelContacts();
  UpdateWheelFrames();
  UpdateMotionFrame();
}

VehicleElement* Vehicle::FindElementById(const CObjectId& id) const {
  for (VehicleElement* element : m_elements) {
    if (element->GetProperties() != nullptr && element->GetProperties()->id == id) return element;
  }
  return nullptr;
}

// ---- Step

void Vehicle::AskForStepLines() const {
  // Two rounds: the first asks for the elements and dampers, the second reads from them to ask for
  // their records. These are hints to the cache and change no state, so the step gives the same
  // result without them.
  for (const VehicleElement* element : m_elements) __builtin_prefetch(element);
  for (const Suspension* suspension : m_suspensions) __builtin_prefetch(suspension->GetDamper());
  for (const VehicleElement* element : m_elements) __builtin_prefetch(element->GetProperties());
  for (const Suspension* suspension : m_suspensions) {
    if (const Damper* damper = suspension->GetDamper()) __builtin_prefetch(damper->BoundProperties());
  }
}

void Vehicle::PreStep() {
  const float rps = m_engine.m_sData.fRps;
  const float w = m_transmission != nullptr ? m_transmission->GetAngularVelocity() : 0.0f;
  // The share of the engine's speed that the drivetrain does not follow: an engine at 100 with
  // ratio 8 and a drivetrain at 10 gives 0.2. It is negative when the wheels turn faster than the
  // engine, and 0 for an engine that is practically stopped, which avoids the division.
  m_engine.m_fClutchSlip = rps > 0.001f ? (rps - m_engine.m_fGearRatio * w) / rps : 0.0f;
  // Cleared before the elements run, so that any load they set in PreUpdate is still there when
  // ApplyForces adds the spring and damper.
  for (Suspension* suspension : m_suspensions) suspension->m_load = 0.0f;
  for (VehicleElement* element : m_elements) {
    if (element->IsStepping()) element->PreUpdate();
  }
  // Taken after the elements' PreUpdate, so a throttle changed there reaches the engine in the
  // same step.
  m_engine.m_fThrottle = m_fThrottle;
}

// Sums everything into the body's force and torque, starting with the full weight. ApplyRestHold
// has to stay last: it judges the complete sums and takes that same weight back out, so a force
// added after it would escape the hold.
void Vehicle::ApplyForces() {
  CIReference& body = m_reference;
  body.m_force.y -= GetGravity() * body.m_mass;
  ApplySuspensionForces();
  ApplyTerrainFriction();
  for (VehicleElement* element : m_elements) {
    if (element->IsStepping()) element->Update();
  }
  UpdateDetachablePartForces();
  m_engine.ComputeTorque();
  if (m_poProperties != nullptr) {
    if (m_engine.GetGear() == 0) {
      const KIV::GVector3& f = m_poProperties->engineToChassisTorqueFactor;
      // The factor is given along the body's axes, hence the sum over them to get a world torque.
      // The reaction acts in gear 0 only.
      const KIV::GVector3 reaction = body.GetAxis(0) * f.x + body.GetAxis(1) * f.y + body.GetAxis(2) * f.z;
      body.m_torque = body.m_torque + reaction * m_engine.m_sData.fTorque;
    }
    const KIV::GVector3& v = body.m_linearVelocity;
    const float speed = std::sqrt(LengthSquared(v));
    // Drag grows with the square of the speed, since v is multiplied by its own length: a factor
    // of 0.5 at speed 20 gives 200. A slipstream factor of 0.8 lowers that to 160.
    body.m_force = body.m_force + v * (-m_poProperties->fAirDrag * m_fSlipstream * speed);
  }
  ApplyRestHold();
}

// Keeps a nearly still vehicle from creeping. It applies when the engine does not drive or a brake
// is on, the body hardly turns and all wheels are on the ground; cars and bikes then have limits
// of their own. The negated comparisons also turn a NaN away.
void Vehicle::ApplyRestHold() {
  CIReference& body = m_reference;
  if (m_numWheels < 2) return;
  const bool braked = m_fFrontBrake > 0.1f || m_fRearBrake > 0.1f;
  const bool notDriven = m_engine.GetGear() == 0 || m_engine.m_sData.fRps < 1.005f * m_engine.m_rpsIdle ||
                         m_fThrottle < 0.1f || braked;
  if (!notDriven || !(LengthSquared(body.m_angularVelocity) < 0.5f) || !AreAllWheelsOnGround()) return;
  const bool car = m_numWheels > 2;
  if (car) {
    if (!(m_fSpeed < 0.5f) || !(LengthSquared(body.m_torque) < body.m_mass)) return;
  } else {
    const Wheel* steering = GetSteeringWheel(0);
    if ((steering != nullptr && !(std::fabs(steering->m_sData.fSteer) < 0.1f)) || !(m_fSpeed < 1.0f)) return;
  }
  // Gravity keeps only its part along the ground normal: the vehicle does not roll down the slope.
  KIV::GVector3 n;
  for (KIV::uint32 i = 0; i < m_numWheels; ++i) n = n + m_wheels[i].m_sContact.m_normal;
  const float length = std::sqrt(LengthSquared(n));
  if (!(length > 0.0f)) return;
  n = n * (1.0f / length);
  const float weight = GetGravity() * body.m_mass;
  // Cancels the weight that ApplyForces added and puts back only its part along the normal. With
  // weight 1000 and n = (0.6, 0.8, 0) the total becomes (-480, -640, 0), straight into the slope,
  // so nothing is left to pull the vehicle downhill.
  body.m_force = body.m_force + n * (-weight * n.y) + KIV::GVector3{0.0f, weight, 0.0f};
  if (car) {
    // A squared force under half the mass counts as balanced; at mass 1200 that is a force below
    // about 24.5. All motion and force is then zeroed, so the car truly stands still.
    if (LengthSquared(body.m_force) < 0.5f * body.m_mass) {
      body.m_linearVelocity = body.m_angularVelocity = body.m_force = body.m_torque = KIV::GVector3{};
    }
    return;
  }
  const KIV::GVector3& x = body.GetAxis(0);
  const KIV::GVector3& z = body.GetAxis(2);
  const float pitch = LimitedAsin(z.y);
  // The side axis's height is divided by the cosine of the pitch to get the roll by itself. The
  // cap of 0.8 keeps the divisor at 0.447 or more, so a bike standing on end does not divide by
  // zero.
  const float roll = LimitedAsin(x.y / std::sqrt(1.0f - std::min(z.y * z.y, 0.8f)));
  // Only a braked bike within about 45 degrees of level is pinned. Its rotation about the other
  // two axes is kept, so it can still tip over where it stands.
  if (braked && std::fabs(pitch) < 0.785f && std::fabs(roll) < 0.785f) {
    body.m_linearVelocity = KIV::GVector3{};
    body.m_angularVelocity.y = 0.0f;
    body.m_force.x = body.m_force.z = 0.0f;
  }
  body.m_torque.y = 0.0f;
}

void Vehicle::ApplySuspensionForces() {
  CIReference& body = m_reference;
  const int count = std::min(static_cast<int>(m_numWheels), m_suspensions.Count());
  for (int i = 0; i < count; ++i) {
    Suspension& suspension = *m_suspensions[i];
    Wheel& wheel = m_wheels[i];
    suspension.AddSpringAndDamperLoad();
    body.AddForceAtPoint(wheel.m_vPos, suspension.m_force);
    // The wheel takes the opposite of what the suspension gave the body, and this has to happen
    // before ComputeForces, which works on the wheel with that force included.
    wheel.m_vForce = wheel.m_vForce - suspension.m_force;
    wheel.ComputeForces();
    body.AddForceAtPoint(wheel.m_vPos, wheel.m_vForce);
    // Water drag is added to the force alone and so does not turn the body.
    body.m_force = body.m_force + wheel.m_vWaterDrag;
  }
}

void Vehicle::ApplyTerrainFriction() {
  const float speed = m_fSpeed;
  if (!(speed > 0.1f)) return;
  CIReference& body = m_reference;
  for (int i = static_cast<int>(m_numWheels) - 1; i >= 0; --i) {
    const Wheel& wheel = m_wheels[i];
    const Terrain* terrain = wheel.m_terrain;
    // Requiring the minimum speed to be below the maximum also protects the division that follows.
    if (terrain == nullptr || !(terrain->friction > 0.001f) ||
        !(terrain->frictionMinSpeed < terrain->frictionMaxSpeed) || !(speed > terrain->frictionMinSpeed)) {
      continue;
    }
    // Ramps in between the two speeds: from 5 to 25, a speed of 15 gives 0.5. The coefficient
    // after it goes from friction at a modifier of 0 to cutFriction at 1.
    const float k = std::clamp((speed - terrain->frictionMinSpeed) / (terrain->frictionMaxSpeed - terrain->frictionMinSpeed),
                               0.0f, 1.0f);
    const float mu = (terrain->cutFriction - terrain->friction) * m_fFrictionModifier + terrain->friction;
    const float magnitude = mu * wheel.m_fLoad * k;
    // Never more than the whole speed in 0.03 s.
    const float o = 0.03f * magnitude / (body.m_mass * speed);
    KIV::GVector3 drag = m_velocityDirection * -magnitude;
    if (o > 1.0f) drag = drag * (1.0f / o);
    body.m_force = body.m_force + drag;
  }
}

void Vehicle::ResolveWheelPenetration() {
  CIReference& body = m_reference;
  KIV::GVector3 weighted;
  float deepest = 0.0f;
  int count = 0;
  for (KIV::uint32 i = 0; i < m_numWheels; ++i) {
    const Wheel& wheel = m_wheels[i];
    const float e = wheel.m_fUnderground;
    if (e == 0.0f) continue;
    const KIV::GVector3& n = wheel.m_sContact.m_normal;
    const KIV::GVector3 r = wheel.m_vPos - body.m_position;
    weighted = weighted + n * e;
    deepest = std::max(deepest, e);
    ++count;
    const float j = body.ContactImpulse(r, n);
    if (j > 0.0f) {
      // Applied at once, so the impulse for the next wheel is computed from the velocity this one
      // has already corrected.
      body.ApplyImpulseAtOffset(n * j, r);
      m_fSpeed = std::sqrt(LengthSquared(body.m_linearVelocity));
    }
  }
  // Moves by the mean of the penetrating wheels' normals times their depths, plus 3 percent to
  // clear the surface. Depths of 0.02 and 0.04 on flat ground lift the body by 0.0309. A positive
  // deepest also means that count is at least 1.
  if (deepest > 0.0f) MoveBy(weighted * (1.03f / static_cast<float>(count)));
}

void Vehicle::IntegrateStep(float dt, bool always) {
  // A world that simulates rigid bodies moves the reference through the physics object, so
  // integrating here as well would advance it twice; always overrides that. The drivetrain is
  // stepped in either case.
  if (!WorldSimulatesRigidBodies() || always) m_reference.Integrate(dt);
  UpdateDrivetrain(dt);
}

void Vehicle::UpdateDrivetrain(float dt) {
  // Read before both the integration and the clutch, so the load percentage covers what the two
  // did to the engine speed together.
  const float previousRps = m_engine.m_sData.fRps;
  m_engine.Integrate(dt);
  CoupleEngine(dt);
  const float torque = m_engine.m_sData.fTorque;
  const float inertia = m_engine.m_psProperties != nullptr ? m_engine.m_psProperties->fInertia : 0.0f;
  // The share of the torque that went into speeding the engine up. From 100 to 101 in 0.01 s with
  // inertia 0.2 and torque 40 it is 0.5. Zero torque or an empty step gives 0 instead of a
  // division.
  m_engine.m_loadPercentage =
      torque != 0.0f && dt > 0.0f ? std::clamp((m_engine.m_sData.fRps - previousRps) / dt * inertia / torque, -1.0f, 1.0f)
                                  : 0.0f;
  const int count = std::min(static_cast<int>(m_numWheels), m_suspensions.Count());
  for (int i = 0; i < count; ++i) {
    Wheel& wheel = m_wheels[i];
    m_suspensions[i]->IntegrateCompression(dt, wheel.m_poProperties != nullptr ? wheel.m_poProperties->fMass : 0.0f);
    wheel.IntegrateRotation(dt);
  }
  // The order is fixed from here on: contacts for the moved body, then suspension limits against
  // those contacts, then wheel frames from the limited suspensions. The penetration pass needs the
  // wheel positions from these frames.
  UpdateWheelContacts();
  for (Suspension* suspension : m_suspensions) suspension->ResolveLimits();
  UpdateWheelFrames();
  if (m_poProperties != nullptr && m_poProperties->CheckSuspensionMaxCompression && m_wheelImpulseContacts) {
    ResolveWheelPenetration();
  }
  for (VehicleElement* element : m_elements) {
    if (element->IsStepping()) element->PostUpdate();
  }
  if (m_numWheels > 0) {
    float rolled = 0.0f;
    for (KIV::uint32 i = 0; i < m_numWheels; ++i) rolled += m_wheels[i].m_fWheelRadius * m_wheels[i].m_fAngleStep;
    // The mean over the wheels of radius times angle turned, so the distance is what the wheels
    // rolled, not what the body covered: a locked wheel lowers it and a spinning one raises it.
    m_sData.fDistance += rolled / static_cast<float>(m_numWheels);
  }
  UpdateExhaustEvents(dt);
}

void Vehicle::UpdateExhaustEvents(float dt) {
  Engine& engine = m_engine;
  const Engine::Properties* p = engine.m_psProperties;
  if (p != nullptr && !engine.IsStopped()) {
    const float rpm = engine.m_sData.fRps * Engine::kRpsToRpm;
    // Time above the torque threshold adds up over separate bursts; falling below the threshold
    // does not clear it, a lift-off backfire does.
    if (engine.m_sData.fTorque > p->fBackfireTorqueThreshold) engine.m_fBackfireTimeAccumulator += dt;
    bool roll = false;
    // The lift-off case needs four things in the same step: enough time under load, a large enough
    // drop in torque, enough engine speed and a closed throttle.
    if (engine.m_fBackfireTimeAccumulator > p->fBackfireTimeThreshold &&
        engine.m_fOldTorque - engine.m_sData.fTorque > p->fBackfireTorqueDeltaDown && rpm > p->fBackfireMinRpm &&
        engine.m_fThrottle < 0.001f) {
      engine.m_fBackfireTimeAccumulator = 0.0f;
      roll = true;
    } else if (engine.m_gearShiftBackfire) {
      // The request of a gear shift is used up even when the engine turns too slowly, so it cannot
      // fire late. If the lift-off case is taken instead, it waits for the next step.
      engine.m_gearShiftBackfire = false;
      roll = rpm > p->fBackfireMinRpm;
    }
    if (roll) RollBackfire(p->fBackfireChance, p->fBackfireEffectChance);
  }
  if (engine.m_exhaustFlame) NotifyExhaustActive();
}

void Vehicle::PostStep() {
  // Comes first so that observers told of the step read its final speed and directions.
  UpdateMotionFrame();
  m_collisions.Flush();
  m_lifecyclePublisher.Notify([](VehicleLifecycleObserver& observer) { observer.OnStepped(); });
}

void Vehicle::UpdateMotionFrame() {
  const KIV::GVector3& v = m_reference.m_linearVelocity;
  const KIV::GVector3& forward = m_reference.GetAxis(2);
  m_fSpeed = std::sqrt(LengthSquared(v));
  m_velocityDirection = m_fSpeed > 0.1f ? v * (1.0f / m_fSpeed) : forward;
  const float f = Dot(forward, v);
  // Above a forward speed of 10 the vehicle travels along its velocity, below 1, and in reverse,
  // along its nose. In between the two are blended, half and half at 5.5, so the direction does
  // not jump as the vehicle gathers speed.
  if (f > 10.0f) {
    m_travelDirection = m_velocityDirection;
  } else if (f < 1.0f) {
    m_travelDirection = forward;
  } else {
    m_travelDirection = forward + (m_velocityDirection - forward) * ((f - 1.0f) / 9.0f);
    m_travelDirection.Normalize();
  }
  // The rear wheel's ground normal along the body's forward axis is the sine of the pitch against
  // the ground: 0 when level with it, 0.5 with the nose 30 degrees up.
  if (m_numWheels == 2) m_fWheelRaise = std::clamp(Dot(m_wheels[1].m_sContact.m_normal, forward), -1.0f, 1.0f);
  for (KIV::uint32 i = 0; i < m_numWheels; ++i) m_wheels[i].PrepareNextStep();
}

namespace {

// The share of a leader in range whose exponent is x: the factor keeps the smaller of itself and it.
void TakeSlipstreamShare(Vehicle& follower, const Vehicle::Properties& tuning, float x) {
  // Below e^-20 a strength of at most 1 moves 1 by less than 2^-28, so the share rounds to 1 and
  // lowers no factor of 1 or less: a leader far aside needs no exponential.
  if (x < -20.0f && std::fabs(tuning.fSlipstreamStrength) <= 1.0f && follower.m_fSlipstream <= 1.0f) return;
  // With strength 0.3 an exponent of 0 gives 0.7 and an exponent of -1 about 0.89. Taking the
  // minimum means that several leaders do not add up; the strongest one counts.
  const float s = 1.0f - tuning.fSlipstreamStrength * std::exp(x);
  follower.m_fSlipstream = std::min(follower.m_fSlipstream, s);
}

}  // namespace

// Expects a bound tuning and a leader already found in range. d runs from leader to follower, u is
// the leader's travel direction and a the distance along it, negative behind the leader. With u =
// (0, 0, 1) and d = (2, 0, -10), a is -10 and the aside distance l is 2; factors 0.05 and 0.1 then
// give the exponent -0.9.
void Vehicle::ApplySlipstreamInRange(const KIV::GVector3& d, const KIV::GVector3& u, float a) {
  const Properties& tuning = *m_poProperties;
  const float l = Dot(d, KIV::GVector3{u.z, u.y, -u.x});
  TakeSlipstreamShare(*this, tuning, a * tuning.fSlipstreamDistanceFactor - l * l * tuning.fSlipstreamSideDistanceFactor);
}

namespace {

#ifdef ZEPH_SLIPSTREAM_SSE
// An exponent below which no leader's share can lower a factor m, for a strength s: -20 where the
// share's own test passes it over, and where 0 < s <= 1 and 0 <= m < 1 also about ln((1 - m) / s)
// less 1/64. The logarithm is taken from below by reading y = (1 - m) / s's bits as 2^e (1 + f) and
// 1 + f for 2^f (the chord under log2 on [1, 2)), so e^x < y e^(-1/64) below it. The share's
// exponential, product and difference then err by a few parts in 2^23 of the size of each, far less
// than that 1/64, and 1 - s e^x lies above m by more than 1.5% of 1 - m, so its float does not fall
// below m, and the minimum keeps m. A share that cannot lower m cannot lower a factor that m was
// later lowered to either, so a bound made for an earlier factor of the pass stays good.
float ShareCannotLowerBelow(float strength, float m) {
  float below = -INFINITY;
  if (std::fabs(strength) <= 1.0f && m <= 1.0f) below = -20.0f;
  if (strength > 0.0f && strength <= 1.0f && m >= 0.0f && m < 1.0f) {
    const float y = (1.0f - m) / strength;
    // A very small strength can push the quotient to infinity, whose bits give no logarithm; the
    // bound of -20 then stands.
    if (y <= 3.0e38f) {
      KIV::uint32 bits;
      std::memcpy(&bits, &y, sizeof bits);
      // For strength 0.5 and m = 0.8, y is 0.4, or 2^-2 times 1.6, which reads as -1.4 where the
      // true logarithm is about -1.32. The bound becomes roughly -0.986, and a share at that
      // exponent is about 0.813, still above 0.8.
      const double log2Below = (double(bits) - 127.0 * 8388608.0) / 8388608.0;
      below = std::max(below, float(log2Below * 0.69314718055994531 - 1.0 / 64.0));
    }
  }
  return below;
}

// Up to kPlaces consecutive places as leaders, a lane each: positions and travel directions, zeros
// past the last place up to a whole group of four.
struct SlipstreamLeaders {
  // Equal to the number of bits in present, and a multiple of four so that the lanes fill whole
  // groups.
  static constexpr int kPlaces = 64;
  alignas(16) float qx[kPlaces], qy[kPlaces], qz[kPlaces];
  alignas(16) float ux[kPlaces], uy[kPlaces], uz[kPlaces];
  KIV::uint64 present = 0;  // bit k: place k holds a vehicle
  int groups = 0;

  void Gather(Vehicle* const* places, int size) {
    present = 0;
    // Rounds up to whole groups: 6 places make 2 groups, with lanes 6 and 7 set to zero. A zero
    // direction gives a = 0, which the range test does not accept.
    groups = (size + 3) / 4;
    for (int k = 0; k < 4 * groups; ++k) {
      const Vehicle* leader = k < size ? places[k] : nullptr;
      if (leader != nullptr) present |= KIV::uint64(1) << k;
      const KIV::GVector3 q = leader != nullptr ? leader->m_reference.m_position : KIV::GVector3{};
      const KIV::GVector3 u = leader != nullptr ? leader->m_travelDirection : KIV::GVector3{};
      qx[k] = q.x, qy[k] = q.y, qz[k] = q.z;
      ux[k] = u.x, uy[k] = u.y, uz[k] = u.z;
    }
  }

  // ApplySlipstream of each leader of the mask in turn: the lanes take the same differences,
  // products and sums as its d, a, aside distance and exponent, and the range test picks the leaders
  // it would pass on. The factor ends as the least of 1 and the shares, in whatever order they come
  // (no share is a NaN that the minimum keeps, nor a -0), so a leader whose share cannot fall below
  // another one's that is taken, or below the factor as it stands, can be passed over:
  // - with a strength above 0 the share falls as the exponential grows, and an exponent 1/64 below
  //   the highest one of the block (at least 1/128 after the subtraction's rounding) gives an
  //   exponential below that one's float even after both are rounded, while the highest one's is a
  //   normal number (from -80 on) or both overflow; that one's share is taken, or passed over only
  //   where it cannot lower the factor either;
  // - an exponent below ShareCannotLowerBelow of the factor as it stands.
  void ApplyTo(Vehicle& follower, KIV::uint64 leaders) const {
    const KIV::GVector3 p = follower.m_reference.m_position;
    // Dereferenced without a test, so the caller has to pass only followers that have a tuning;
    // ApplySlipstreams filters them with TakesSlipstream.
    const Vehicle::Properties& tuning = *follower.GetProperties();
    const float farthest = -tuning.fSlipstreamRange;
    const __m128 px = _mm_set1_ps(p.x), py = _mm_set1_ps(p.y), pz = _mm_set1_ps(p.z);
    const __m128 zero = _mm_setzero_ps(), limit = _mm_set1_ps(farthest);
    const __m128 along = _mm_set1_ps(tuning.fSlipstreamDistanceFactor);
    const __m128 aside = _mm_set1_ps(tuning.fSlipstreamSideDistanceFactor);
    const __m128 sign = _mm_set1_ps(-0.0f), none = _mm_set1_ps(-INFINITY);
    const __m128i lanes = _mm_setr_epi32(1, 2, 4, 8);
    alignas(16) float exponents[kPlaces];
    KIV::uint32 picks[kPlaces / 4];
    __m128 highest = none;  // per lane, of the leaders in range; a NaN exponent leaves it
    for (int g = 0; g < groups; ++g) {
      const int base = 4 * g;
      KIV::uint32 pick = static_cast<KIV::uint32>(leaders >> base) & 15u;
      picks[g] = 0;
      if (pick == 0) continue;
      const __m128 dx = _mm_sub_ps(px, _mm_load_ps(qx + base));
      const __m128 dy = _mm_sub_ps(py, _mm_load_ps(qy + base));
      const __m128 dz = _mm_sub_ps(pz, _mm_load_ps(qz + base));
      const __m128 vx = _mm_load_ps(ux + base), vy = _mm_load_ps(uy + base), vz = _mm_load_ps(uz + base);
      const __m128 a = _mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, vx), _mm_mul_ps(dy, vy)), _mm_mul_ps(dz, vz));
      // Keeps the lanes strictly behind their leader and nearer than the range, along the leader's
      // travel direction.
      pick &= static_cast<KIV::uint32>(_mm_movemask_ps(_mm_and_ps(_mm_cmplt_ps(a, zero), _mm_cmpgt_ps(a, limit))));
      picks[g] = pick;
      if (pick == 0) continue;
      // The aside distance along (u.z, u.y, -u.x) and the exponent, as ApplySlipstreamInRange has them.
      const __m128 l = _mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, vz), _mm_mul_ps(dy, vy)), _mm_mul_ps(dz, _mm_xor_ps(vx, sign)));
      const __m128 x = _mm_sub_ps(_mm_mul_ps(a, along), _mm_mul_ps(_mm_mul_ps(l, l), aside));
      _mm_store_ps(exponents + base, x);
      // Spreads the pick bits over whole lanes: a pick of 5 fills lanes 0 and 2. The lanes not
      // picked then enter the maximum as minus infinity and cannot win it.
      const __m128 picked = _mm_castsi128_ps(
          _mm_cmpeq_epi32(_mm_and_si128(_mm_set1_epi32(static_cast<int>(pick)), lanes), lanes));
      // The operand order counts: this instruction answers its second operand when either is a
      // NaN, so with highest in second place a NaN exponent is ignored.
      highest = _mm_max_ps(_mm_or_ps(_mm_and_ps(picked, x), _mm_andnot_ps(picked, none)), highest);
    }
    // Folds the four lanes into one, first the upper pair onto the lower, then the second lane
    // onto the first.
    highest = _mm_max_ps(highest, _mm_movehl_ps(highest, highest));
    highest = _mm_max_ss(highest, _mm_shuffle_ps(highest, highest, 1));
    const float top = _mm_cvtss_f32(highest);
    const float beneath = tuning.fSlipstreamStrength > 0.0f && top >= -80.0f ? top - 1.0f / 64.0f : -INFINITY;
    float below = std::max(beneath, ShareCannotLowerBelow(tuning.fSlipstreamStrength, follower.m_fSlipstream));
    for (int g = 0; g < groups; ++g) {
      // The exponents of such a group may never have been stored, so they must not be loaded.
      if (picks[g] == 0) continue;
      // The lanes below the bound as it stands drop out together; the bound may rise on the way.
      const __m128 x = _mm_load_ps(exponents + 4 * g);
      // The comparison is false for a NaN, so such a lane is not dropped here; the minimum in
      // TakeSlipstreamShare then keeps the factor as it was.
      KIV::uint32 pick = picks[g] & ~static_cast<KIV::uint32>(_mm_movemask_ps(_mm_cmplt_ps(x, _mm_set1_ps(below))));
      // Clears the lowest set bit each time round, so the leaders left are visited in ascending
      // place.
      for (; pick != 0; pick &= pick - 1) {
        const float e = exponents[4 * g + __builtin_ctz(pick)];
        if (e < below) continue;
        const float before = follower.m_fSlipstream;
        TakeSlipstreamShare(follower, tuning, e);
        if (follower.m_fSlipstream != before) {
          below = std::max(beneath, ShareCannotLowerBelow(tuning.fSlipstreamStrength, follower.m_fSlipstream));
        }
      }
    }
  }
};
#endif

}  // namespace

void Vehicle::ApplySlipstreams(Vehicle* const* places, int count) {
  for (int i = 0; i < count; ++i) {
    // Each call builds the factors anew from 1, because shares can only lower them; without the
    // reset a vehicle would keep the slipstream of an earlier call.
    if (places[i] != nullptr) places[i]->m_fSlipstream = 1.0f;
  }
#ifdef ZEPH_SLIPSTREAM_SSE
  // Block by block of leaders: each follower takes the least share of each block.
  SlipstreamLeaders block;
  // A field of 100 is taken as one block of 64 leaders and one of 36, each of them against all 100
  // followers.
  for (int first = 0; first < count; first += SlipstreamLeaders::kPlaces) {
    const int size = std::min(count - first, SlipstreamLeaders::kPlaces);
    block.Gather(places + first, size);
    for (int i = 0; i < count; ++i) {
      Vehicle* follower = places[i];
      if (follower == nullptr || !follower->TakesSlipstream()) continue;
      KIV::uint64 leaders = block.present;
      // A vehicle is not its own leader. The bit exists only when the follower's place lies within
      // this block.
      if (i >= first && i < first + size) leaders &= ~(KIV::uint64(1) << (i - first));
      block.ApplyTo(*follower, leaders);
    }
  }
#else
  for (int i = 0; i < count; ++i) {
    for (int j = 0; j < count; ++j) {
      if (j != i && places[i] != nullptr && places[j] != nullptr) places[i]->ApplySlipstream(*places[j]);
    }
  }
#endif
}

void Vehicle::RollBackfire(float chance, float effectChance) {
  // One draw decides both events. With chances 0.5 and 0.2, a draw of 0.1 gives the backfire and
  // its effect, 0.3 the backfire alone and 0.7 nothing. The effect cannot come without the
  // backfire, even with the larger chance of the two.
  const float u = Ran0Random::NextFloatBelowOne(m_sData.iRandSeed);
  if (!(u < chance)) return;
  m_exhaustPublisher.Notify([](ExhaustEventObserver& observer) { observer.OnBackfire(); });
  if (u < effectChance) m_exhaustPublisher.Notify([](ExhaustEventObserver& observer) { observer.OnBackfireEffect(); });
}

void Vehicle::NotifyExhaustActive() {
  m_exhaustPublisher.Notify([](ExhaustEventObserver& observer) { observer.OnExhaustActive(); });
}

}  // namespace Physics
