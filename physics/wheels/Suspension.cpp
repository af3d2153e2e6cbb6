/*
 * Simulates one wheel's suspension: a single compression value driven by spring, damper and
 * ground, and the wheel frame that follows from it. UpdateWheelFrame asks the mount (fork, swing
 * arm or vertical strut) for its axes and hub and places the wheel; this also sets
 * m_worldSpaceDirection, which the ground and load code read. ComputeGroundCompression finds the
 * compression at which the wheel touches the ground, and ResolveLimits applies it, so they run in
 * that order. AddSpringAndDamperLoad adds to m_load, from which IntegrateCompression takes its
 * acceleration. SetProperties comes before SetRestLoad, which reads the record, and Reset relies
 * on the rest compression found there.
 */
#include "physics/wheels/Suspension.h"

#include <algorithm>
#include <cmath>

#include "genericlib/MemoryHelpers.h"
#include "physics/reflection/PhysicsReflection.h"
#include "physics/vehicle/CIReference.h"
#include "physics/vehicle/VectorMath.h"
#include "physics/wheels/Wheel.h"

using namespace physics_math;

namespace Physics {

PHYSICS_STATIC_CLASS_ID(Suspension, "Suspension")
PHYSICS_STATIC_CLASS_ID(BikeFork, "BikeFork")
PHYSICS_STATIC_CLASS_ID(BikeSwingArm, "BikeSwingArm")
PHYSICS_STATIC_CLASS_ID(CarVerticalSuspension, "CarVerticalSuspension")


// ---- Record

Suspension::Properties::Properties(const Properties& other) { *this = other; }

// Copies deeply, since each record deletes its own damper record. The copy constructor runs
// through here too, so m_damperProperties must already be null or valid on entry.
Suspension::Properties& Suspension::Properties::operator=(const Properties& other) {
  // Copying onto itself must leave the write count alone as well, as nothing has changed.
  if (this == &other) return *this;
  m_springStiffness = other.m_springStiffness;
  m_maxCompression = other.m_maxCompression;
  m_maxSpeed = other.m_maxSpeed;
  m_preloadCompression = other.m_preloadCompression;
  if (other.m_damperProperties == nullptr) {
    ReplaceDamperProperties(nullptr);
    return *this;
  }
  // Clone reuses the present damper record when the law is the same and otherwise returns a new
  // one. Only in the second case may the old record be freed; doing so in the first would free
  // what was just written.
  Damper::Properties* written = other.m_damperProperties->Clone(m_damperProperties);
  if (written != m_damperProperties) {
    ReplaceDamperProperties(written);
  } else {
    // The address is unchanged after a write in place, so this count is the only sign that the
    // damper's numbers may differ.
    ++m_damperWrites;
  }
  return *this;
}

// Takes ownership of the record. It must not be given the record already held, which is deleted
// before the new pointer is stored.
void Suspension::Properties::ReplaceDamperProperties(Damper::Properties* record) {
  MemDelete(m_damperProperties);
  m_damperProperties = record;
  ++m_damperWrites;
}

Suspension::Properties::~Properties() { MemDelete(m_damperProperties); }

// ---- Suspension

Suspension::~Suspension() { DestroyDamper(); }

// Clearing the pointer lets SetProperties and the destructor both come through here without
// deleting twice.
void Suspension::DestroyDamper() {
  MemDelete(m_damper);
  m_damper = nullptr;
}

// Only points at the record, which has to outlive its use here. Call it again when the record's
// damper record is replaced, or the damper keeps pointing at freed memory.
void Suspension::SetProperties(Properties* properties) {
  m_properties = properties;
  // Remembers which state of the damper record the damper is bound to, for comparison with the
  // record's count later.
  if (properties != nullptr) m_damperWrites = properties->GetDamperWrites();
  Damper::Properties* record = properties != nullptr ? properties->m_damperProperties : nullptr;
  if (record == nullptr) {
    DestroyDamper();
    return;
  }
  // The damper's own record may be freed by now: its law is told by the class kept at its making.
  if (m_damper == nullptr || m_damperLaw != record->GetClassID()) {
    DestroyDamper();
    // Stays null for a base damper record, which has no law; the suspension then works on its
    // spring alone.
    m_damper = record->CreateDamper();
    m_damperLaw = record->GetClassID();
  }
  // Needed for a damper that was kept: it moves to the new record and recomputes whatever it
  // caches. For one just created it repeats the same binding.
  if (m_damper != nullptr) m_damper->SetProperties(record);
}

// A load of 3000 on a stiffness of 60000 rests at 0.05. Without a record only the load and the
// lower limit are set. ApplyGeometry writes m_maxCompression as well, so whichever of the two runs
// last decides it.
void Suspension::SetRestLoad(float load) {
  m_minCompression = 0.0f;
  m_restLoad = load;
  if (m_properties == nullptr) return;
  m_maxCompression = m_properties->m_maxCompression;
  // A spring without stiffness has no rest compression (no division by zero).
  m_restCompression = m_properties->m_springStiffness > 0.0f ? load / m_properties->m_springStiffness : 0.0f;
  m_preloadCompression = std::max(m_properties->m_preloadCompression, 0.0f);
}

// Damage of 0.3 leaves 70 percent of the spring force, and 1 or more leaves none. The damper has
// its own factor, so either can fail alone.
void Suspension::SetSpringDamage(float damage) { m_backupable.m_efficiency = std::clamp(1.0f - damage, 0.0f, 1.0f); }

void Suspension::SetDamperDamage(float damage) {
  m_backupable.m_damperEfficiency = std::clamp(1.0f - damage, 0.0f, 1.0f);
}

void Suspension::AddSpringAndDamperLoad() {
  if (m_properties == nullptr) return;
  const float c = m_backupable.m_compression;
  const float k = m_properties->m_springStiffness;
  // Extended beyond zero the spring pulls; compressed it pushes once past the preload.
  const float spring = c > 0.0f ? k * std::max(c - m_preloadCompression, 0.0f) : k * c;
  // Added rather than assigned: whatever m_load already holds stays in the sum, so it has to be
  // set afresh for each step.
  m_load += spring * m_backupable.m_efficiency;
  // Has to precede ComputeForce: a law with cached values, such as DoubleSpeedDamper, would
  // otherwise answer from numbers that have since been rewritten.
  RefreshDamper();
  // Keeps the force of the undamaged damper; the damage factor enters only in the sum below.
  m_damperForce = m_damper != nullptr ? m_damper->ComputeForce(m_backupable.m_compressionSpeed) : 0.0f;
  m_load += m_backupable.m_damperEfficiency * m_damperForce;
  m_force = m_worldSpaceDirection * m_load;
}

// Advances the compression by one step under constant acceleration. A positive load slows
// compression, hence the minus sign; a wheel without mass keeps its speed.
void Suspension::IntegrateCompression(float dt, float wheelMass) {
  if (m_properties == nullptr) return;
  const float a = wheelMass > 0.0f ? -m_load / wheelMass : 0.0f;
  const float w0 = m_backupable.m_compressionSpeed;
  const float w1 = w0 + a * dt;
  const float vmax = m_properties->m_maxSpeed;
  float& c = m_backupable.m_compression;
  float& speed = m_backupable.m_compressionSpeed;
  if (w0 * w1 < 0.0f) {
    // The speed changes sign within the step, so the wheel is halted at the turning point and
    // reverses from rest in the next step. From 0.2 to -0.1 with dt = 0.01 the compression grows
    // by 0.001. A start from exactly zero does not come here.
    c += 0.5f * dt * w0;
    speed = 0.0f;
  } else if (w1 > vmax) {
    // Moves at the mean of the starting and the limited speed: 4 rising to 7 with a limit of 5 and
    // dt = 0.01 adds 0.045.
    c += (w0 + vmax) * 0.5f * dt;
    speed = vmax;
  } else if (w1 < -vmax) {
    c += (w0 - vmax) * 0.5f * dt;
    speed = -vmax;
  } else {
    c += (0.5f * a * dt + w0) * dt;
    speed = w1;
  }
}

// Returns the motion to rest but keeps both efficiencies, so damage survives a reset.
void Suspension::Reset() {
  m_backupable.m_compression = m_restCompression;
  m_backupable.m_compressionSpeed = 0.0f;
  m_toGroundCompression = 0.0f;
  m_load = 0.0f;
  m_damperForce = 0.0f;
  m_force = KIV::GVector3{};
}

// ---- Mounts

void Suspension::ApplyGeometry() {
  const SuspensionGeometry& g = m_geometry;
  if (m_wheel != nullptr) {
    m_wheel->SetRadius(g.radius);
    // The contact patch holds its own copy of the width, so both have to be written.
    m_wheel->m_width = g.width;
    m_wheel->m_sContact.m_width = g.width;
  }
  m_handleToChassisOffset = g.handleToChassisOffset;
  m_suspensionToHandleOffset = g.suspensionToHandleOffset;
  m_spokeToSuspensionOffset = g.spokeToSuspensionOffset;
  m_spokeToHandleOffset = m_suspensionToHandleOffset + m_spokeToSuspensionOffset;
  m_spokeToSuspensionArm = g.armLength;
  // The tyre's centre plane lies half a width outwards of the spoke.
  m_spokeToWheelOffset = m_spokeToSuspensionOffset;
  // An offset of -0.7 with a width of 0.2 becomes -0.8. An offset of exactly 0, a wheel on the
  // centre line, has no outward side and stays.
  float& x = m_spokeToWheelOffset.x;
  if (x < 0.0f) {
    x -= 0.5f * g.width;
  } else if (x > 0.0f) {
    x += 0.5f * g.width;
  }
  m_maxCompression = g.maxCompression;
  m_rake = g.rake;
  // Unit length by construction, which SetSteeringRotation relies on. A rake of 0 gives straight
  // up; a positive rake tips the axis towards +z.
  m_direction = {0.0f, std::cos(g.rake), std::sin(g.rake)};
}

// Builds three rows, the wheel's side, up and forward axes in the body's frame. The middle row is
// the steering axis itself and does not depend on the angle. At 0 the rows are (1, 0, 0), (0, uy,
// uz) and (0, -uz, uy). They stay orthonormal only while m_direction has unit length, so
// ApplyGeometry must have run.
void Suspension::SetSteeringRotation(float s) {
  const float c = std::cos(s), sn = std::sin(s);
  const float uy = m_direction.y, uz = m_direction.z;
  m_localRotation[0] = {c, -uz * sn, uy * sn};
  m_localRotation[1] = {0.0f, uy, uz};
  m_localRotation[2] = {-sn, -uz * c, uy * c};
}

KIV::GVector3 Suspension::FromLocal(const KIV::GVector3& v) const {
  return m_localRotation[0] * v.x + m_localRotation[1] * v.y + m_localRotation[2] * v.z;
}

// Slides the hub along the fork's axis, measured from rest: at rest compression it sits at
// m_spokeToWheelOffset, and 0.03 more raises it by 0.03 along that axis. The hub is returned in
// the body's frame, but up and forward in world space, as UpdateWheelFrame expects.
void BikeFork::ComputeWheelFrame(const CIReference& body, KIV::GVector3& forward, KIV::GVector3& up,
                                 KIV::GVector3& hub) {
  m_hubPosition = m_spokeToWheelOffset + KIV::GVector3{0.0f, m_backupable.m_compression - m_restCompression, 0.0f};
  SetSteeringRotation(m_wheel != nullptr ? m_wheel->m_sData.fSteer : 0.0f);
  m_worldSpaceDirection = FromRows(body.m_pose, m_localRotation[1]);
  hub = FromLocal(m_hubPosition) + m_handleToCMOffset;
  up = m_worldSpaceDirection;
  forward = FromRows(body.m_pose, m_localRotation[2]);
}

// Swings the wheel about the arm's pivot so that the spoke's height changes by the compression
// beyond rest. With length 0.5, y0 = 0 and 0.05 beyond rest, theta is asin(0.1) and phi about
// -0.1; a wheel offset of (0, 0, -0.5) then moves to about (0, 0.05, -0.497).
void BikeSwingArm::ComputeWheelFrame(const CIReference& body, KIV::GVector3& forward, KIV::GVector3& up,
                                     KIV::GVector3& hub) {
  const float length = m_spokeToSuspensionArm;
  const float y0 = m_spokeToSuspensionOffset.y;
  // An arm without length does not swing.
  float phi = 0.0f;
  if (length != 0.0f) {
    const float theta0 = LimitedAsin(y0 / length);
    // The ratio leaves the range -1 to 1 once the spoke would have to go higher or lower than the
    // arm is long, where a plain asin gives NaN.
    const float theta = LimitedAsin((m_backupable.m_compression + y0 - m_restCompression) / length);
    phi = theta0 - theta;
  }
  const float c = std::cos(phi), sn = std::sin(phi);
  m_localRotation[0] = {1.0f, 0.0f, 0.0f};
  m_localRotation[1] = {0.0f, c, -sn};
  m_localRotation[2] = {0.0f, sn, c};
  m_hubPosition = FromLocal(m_spokeToWheelOffset);
  hub = m_hubPosition + m_handleToCMOffset;
  // The force acts along the body's up axis whatever the arm's angle; the swing moves only the
  // hub.
  m_worldSpaceDirection = Row(body.m_pose, 1);
  up = m_worldSpaceDirection;
  forward = Row(body.m_pose, 2);
}

void CarVerticalSuspension::ComputeWheelFrame(const CIReference& body, KIV::GVector3& forward, KIV::GVector3& up,
                                              KIV::GVector3& hub) {
  // Measured from full compression, not from rest as on the bikes: with a maximum of 0.2 and a
  // compression of 0.05, the hub hangs 0.15 below the mount.
  m_hubPosition = {0.0f, -(m_maxCompression - m_backupable.m_compression), 0.0f};
  hub = m_spokeToWheelOffset + m_hubPosition;
  if (m_wheel != nullptr && m_wheel->m_bIsSteering) {
    const float s = m_wheel->m_sData.fSteer;
    // Angles of up to 0.01 radians either way count as straight ahead.
    SetSteeringRotation(std::fabs(s) <= 0.01f ? 0.0f : s);
    m_worldSpaceDirection = FromRows(body.m_pose, m_localRotation[1]);
    // The rotation comes before m_handleToCMOffset is added, so the wheel steers about its handle
    // and not about the body's centre of mass.
    m_hubPosition = FromLocal(m_hubPosition);
    hub = FromLocal(hub);
    up = m_worldSpaceDirection;
    forward = FromRows(body.m_pose, m_localRotation[2]);
  } else {
    // An unsteered wheel takes the body's axes directly: rake has no effect and m_localRotation is
    // not written.
    m_worldSpaceDirection = Row(body.m_pose, 1);
    up = m_worldSpaceDirection;
    forward = Row(body.m_pose, 2);
  }
  hub = hub + m_handleToCMOffset;
  m_hubPosition = m_hubPosition + m_handleToCMOffset;
}

// ---- Ground and frame

void Suspension::ComputeGroundCompression(const KIV::GVector3& point) {
  if (m_wheel == nullptr) return;
  Wheel& wheel = *m_wheel;
  const KIV::GVector3& b = wheel.m_sContact.m_positionBump;
  const KIV::GVector3& n = wheel.m_sContact.m_normal;
  const KIV::GVector3 d3 = b - point;
  // Positive when the ground lies above the point along the normal, that is, when the point has
  // sunk in.
  const float d = Dot(d3, n);
  // Converts a distance along the normal into travel along the suspension. The floor of 0.01 keeps
  // the quotient bounded when the two are nearly at right angles.
  const float k = std::max(Dot(m_worldSpaceDirection, n), 0.01f);
  const float staticRigidity = wheel.m_poProperties != nullptr ? wheel.m_poProperties->fStaticRigidity : 0.0f;
  const float dynamicRigidity = wheel.m_poProperties != nullptr ? wheel.m_poProperties->fDynamicRigidity : 1.0f;
  // With a rest compression of 0.1, static rigidity 0 and dynamic rigidity 1, a depth of 0.02
  // gives 0.12 when k is 1 and 0.125 when k is 0.8.
  m_toGroundCompression = m_restCompression - staticRigidity + (d / k) * dynamicRigidity;
  const float r = wheel.m_fWheelRadius;
  // Contact holds up to 0.05 above the ground. The second test rejects a surface that is not above
  // the wheel's position and lies more than a wheel diameter from the point.
  const bool onGround = d >= -0.05f && (b.y > wheel.m_vPos.y || LengthSquared(d3) <= 4.0f * r * r);
  wheel.m_bOnGround = onGround;
  if (onGround) {
    wheel.m_groundDistance = -d;
    // The depth that the remaining travel cannot take up: with a maximum of 0.2, rest at 0.1, k =
    // 1 and d = 0.15, 0.05 is left. It must be worked out before the clamp below, which hides the
    // excess.
    wheel.m_fUnderground =
        m_toGroundCompression > m_maxCompression ? d - (m_maxCompression - m_restCompression) * k : 0.0f;
  } else {
    wheel.m_groundDistance = point.y - b.y;
    wheel.m_fUnderground = 0.0f;
  }
  // std::clamp needs its bounds in order, and a negative maximum would put them the wrong way
  // round.
  m_toGroundCompression = std::clamp(m_toGroundCompression, std::min(m_minCompression, m_maxCompression),
                                     std::max(m_minCompression, m_maxCompression));
}

// Settles the compression against its stops and the ground; needs the result of
// ComputeGroundCompression for this step. The upper stop is tested first and wins over the ground.
void Suspension::ResolveLimits() {
  float& c = m_backupable.m_compression;
  float& speed = m_backupable.m_compressionSpeed;
  if (c > m_maxCompression) {
    speed = 0.0f;
    c = m_maxCompression;
    return;
  }
  if (m_toGroundCompression > c && m_wheel != nullptr && m_wheel->m_bOnGround) {
    const KIV::GVector3& n = m_wheel->m_sContact.m_normal;
    const float k = std::max(Dot(n, m_worldSpaceDirection), 0.01f);
    // The compression speed at which the wheel keeps up with the ground: a wheel falling at 1 onto
    // level ground under an upright suspension gives 1.
    const float vg = -Dot(n, m_wheel->m_vSpeed) / k;
    const float vmax = m_properties != nullptr ? std::fabs(m_properties->m_maxSpeed) : 0.0f;
    // The ground can only speed compression up, never slow it. fabs above keeps the clamp's bounds
    // ordered; without a record the limit is 0.
    if (vg > speed) speed = std::clamp(vg, -vmax, vmax);
    c = m_toGroundCompression;
  } else if (c < m_minCompression) {
    speed = 0.0f;
    c = m_minCompression;
  }
}

void Suspension::UpdateWheelFrame(const CIReference& body) {
  if (m_wheel == nullptr) return;
  Wheel& wheel = *m_wheel;
  KIV::GVector3 f, u, h;
  ComputeWheelFrame(body, f, u, h);
  const KIV::GVector3 hubWorld = FromRows(body.m_pose, h) + body.m_position;
  const KIV::GVector3& n = wheel.m_sContact.m_normal;
  const float a = Dot(f, n), b = Dot(u, n);
  KIV::GVector3 up, forward, side;
  // f, u and the normal give the normal's share in the wheel plane. When it is nearly zero the
  // axle points along the normal and no direction can be taken from it, so the body's axes serve.
  if (a * a + b * b > 0.001f) {
    const float length = std::sqrt(a * a + b * b);
    const float a1 = a / length, b1 = b / length;
    // The direction of the wheel plane closest to the ground normal.
    up = f * a1 + u * b1;
    // At right angles to up and lying in the contact plane: with a1 = 0.6 and b1 = 0.8, up is 0.6f
    // + 0.8u and forward is 0.8f - 0.6u, whose part along the normal cancels.
    forward = f * b1 - u * a1;
    side = Cross(forward, n);
  } else {
    side = Row(body.m_pose, 0);
    up = Row(body.m_pose, 1);
    forward = Row(body.m_pose, 2);
  }
  wheel.m_vUp = up;
  wheel.m_vDir = forward;
  wheel.m_vSide = side;
  // The bottom of the wheel, one radius below the hub, and not the hub itself.
  wheel.m_vPos = hubWorld - up * wheel.m_fWheelRadius;
  // Velocity of that point as a fixed part of the body, so m_vPos must be set first. Neither the
  // suspension's own travel nor the wheel's spin is included.
  wheel.m_vSpeed = body.m_linearVelocity + Cross(body.m_angularVelocity, wheel.m_vPos - body.m_position);
}

// Runs the mount's own ComputeWheelFrame at rest compression with a steering wheel set straight,
// then puts everything back. That call writes m_hubPosition, m_worldSpaceDirection and
// m_localRotation, so a mount that writes further members needs them saved here too.
void Suspension::ComputeNeutralPosition() {
  CIReference identity;
  const float compression = m_backupable.m_compression;
  const KIV::GVector3 hubPosition = m_hubPosition;
  const KIV::GVector3 worldDirection = m_worldSpaceDirection;
  KIV::GVector3 rotation[3] = {m_localRotation[0], m_localRotation[1], m_localRotation[2]};
  const bool steering = m_wheel != nullptr && m_wheel->m_bIsSteering;
  const float steer = m_wheel != nullptr ? m_wheel->m_sData.fSteer : 0.0f;
  m_backupable.m_compression = m_restCompression;
  if (steering) m_wheel->m_sData.fSteer = 0.0f;
  KIV::GVector3 forward, up;
  ComputeWheelFrame(identity, forward, up, m_wheelNeutralPosition);
  // Has to be copied before the restore below overwrites m_localRotation with the current
  // rotation.
  for (int i = 0; i < 3; ++i) m_neutralLocalRotation[i] = m_localRotation[i];
  m_backupable.m_compression = compression;
  m_hubPosition = hubPosition;
  m_worldSpaceDirection = worldDirection;
  for (int i = 0; i < 3; ++i) m_localRotation[i] = rotation[i];
  if (steering) m_wheel->m_sData.fSteer = steer;
}

// ---- Metadata

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* Suspension::Properties::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::InstancerImpl<Properties> s_instancer;
  static KIV::Metadata::ActionContainer<Properties> s_actions;
  static KIV::Metadata::Class s_class(sizeof(Properties), nullptr, 0, "Physics::Suspension::Properties", nullptr, 0,
                                      nullptr, &s_instancer, &s_actions);
  static KIV::Metadata::Property s_properties[5];
  if (build.First()) {
    using P = Properties;
    MakeProperty<GReal>(s_properties[0], "m_springStiffness", PHYSICS_MEMBER(P, m_springStiffness), false);
    MakeProperty<GReal>(s_properties[1], "m_maxCompression", PHYSICS_MEMBER(P, m_maxCompression), false);
    MakeProperty<GReal>(s_properties[2], "m_maxSpeed", PHYSICS_MEMBER(P, m_maxSpeed), false);
    MakeProperty<GReal>(s_properties[3], "m_preloadCompression", PHYSICS_MEMBER(P, m_preloadCompression), false);
    // Declared as owned, in line with the destructor, which deletes the damper record.
    MakeOwnedProperty<Damper::Properties*>(s_properties[4], "m_damperProperties",
                                           PHYSICS_MEMBER(P, m_damperProperties));
    s_class.SetProperties(s_properties, 5);
  }
  return &s_class;
}

KIV::Metadata::Class* Suspension::Backupable::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::InstancerImpl<Backupable> s_instancer;
  static KIV::Metadata::ActionContainer<Backupable> s_actions;
  static KIV::Metadata::Class s_class(sizeof(Backupable), nullptr, 0, "Physics::Suspension::Backupable", nullptr, 0,
                                      nullptr, &s_instancer, &s_actions);
  static KIV::Metadata::Property s_properties[4];
  if (build.First()) {
    using B = Backupable;
    // These four values are the part kept in m_backupable; the load, force and wheel frame are
    // outside it.
    MakeProperty<GReal>(s_properties[0], "m_compression", PHYSICS_MEMBER(B, m_compression), false);
    MakeProperty<GReal>(s_properties[1], "m_compressionSpeed", PHYSICS_MEMBER(B, m_compressionSpeed), false);
    MakeProperty<GReal>(s_properties[2], "m_efficiency", PHYSICS_MEMBER(B, m_efficiency), false);
    MakeProperty<GReal>(s_properties[3], "m_damperEfficiency", PHYSICS_MEMBER(B, m_damperEfficiency), false);
    s_class.SetProperties(s_properties, 4);
  }
  return &s_class;
}

KIV::Metadata::Class* SuspensionGeometry::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::InstancerImpl<SuspensionGeometry> s_instancer;
  static KIV::Metadata::ActionContainer<SuspensionGeometry> s_actions;
  static KIV::Metadata::Class s_class(sizeof(SuspensionGeometry), nullptr, 0, "Physics::SuspensionGeometry", nullptr, 0,
                                      nullptr, &s_instancer, &s_actions);
  static KIV::Metadata::Property s_properties[8];
  if (build.First()) {
    using G = SuspensionGeometry;
    KIV::Metadata::Property* p = s_properties;
    // The names here match the fields that ApplyGeometry reads; changed values reach the
    // suspension and its wheel only when that runs.
    MakeProperty<GReal>(*p++, "radius", PHYSICS_MEMBER(G, radius), false);
    MakeProperty<GReal>(*p++, "width", PHYSICS_MEMBER(G, width), false);
    MakeProperty<GVector3>(*p++, "handleToChassisOffset", PHYSICS_MEMBER(G, handleToChassisOffset), false);
    MakeProperty<GVector3>(*p++, "suspensionToHandleOffset", PHYSICS_MEMBER(G, suspensionToHandleOffset), false);
    MakeProperty<GVector3>(*p++, "spokeToSuspensionOffset", PHYSICS_MEMBER(G, spokeToSuspensionOffset), false);
    MakeProperty<GReal>(*p++, "maxCompression", PHYSICS_MEMBER(G, maxCompression), false);
    MakeProperty<GReal>(*p++, "armLength", PHYSICS_MEMBER(G, armLength), false);
    MakeProperty<GReal>(*p++, "rake", PHYSICS_MEMBER(G, rake), false);
    s_class.SetProperties(s_properties, static_cast<int>(p - s_properties));
  }
  return &s_class;
}

KIV::Metadata::Class* Suspension::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::ActionContainer<Suspension> s_actions;
  static KIV::Metadata::Class s_class(sizeof(Suspension), nullptr, 0, "Physics::Suspension", nullptr, 0, nullptr,
                                      nullptr, &s_actions);
  // The rows below fill all 24 slots, so another property needs a larger array.
  static KIV::Metadata::Property s_properties[24];
  if (build.First()) {
    using S = Suspension;
    KIV::Metadata::Property* p = s_properties;
    MakeClassIdProperty<S>(*p++, "ClassID");
    // The record is listed as a plain pointer, not an owned one: the suspension does not delete
    // it.
    MakeProperty<Properties*>(*p++, "m_properties", PHYSICS_MEMBER(S, m_properties), false);
    MakeProperty<Backupable>(*p++, "m_backupable", PHYSICS_MEMBER(S, m_backupable), false);
    MakeProperty<Damper*>(*p++, "m_damper", PHYSICS_MEMBER(S, m_damper), false);
    MakeProperty<GVector3>(*p++, "m_wheelNeutralPosition", PHYSICS_MEMBER(S, m_wheelNeutralPosition), false);
    MakeProperty<GVector3>(*p++, "m_direction", PHYSICS_MEMBER(S, m_direction), false);
    MakeProperty<GVector3>(*p++, "m_worldSpaceDirection", PHYSICS_MEMBER(S, m_worldSpaceDirection), false);
    MakeProperty<GReal>(*p++, "m_restLoad", PHYSICS_MEMBER(S, m_restLoad), false);
    MakeProperty<GReal>(*p++, "m_restCompression", PHYSICS_MEMBER(S, m_restCompression), false);
    MakeProperty<GReal>(*p++, "m_preloadCompression", PHYSICS_MEMBER(S, m_preloadCompression), false);
    MakeProperty<GReal>(*p++, "m_toGroundCompression", PHYSICS_MEMBER(S, m_toGroundCompression), false);
    MakeProperty<GReal>(*p++, "m_rake", PHYSICS_MEMBER(S, m_rake), false);
    MakeProperty<GReal>(*p++, "m_minCompression", PHYSICS_MEMBER(S, m_minCompression), false);
    MakeProperty<GReal>(*p++, "m_maxCompression", PHYSICS_MEMBER(S, m_maxCompression), false);
    MakeProperty<GVector3>(*p++, "m_handleToCMOffset", PHYSICS_MEMBER(S, m_handleToCMOffset), false);
    MakeProperty<GVector3>(*p++, "m_handleToChassisOffset", PHYSICS_MEMBER(S, m_handleToChassisOffset), false);
    MakeProperty<GVector3>(*p++, "m_suspensionToHandleOffset", PHYSICS_MEMBER(S, m_suspensionToHandleOffset), false);
    MakeProperty<GVector3>(*p++, "m_spokeToCMOffset", PHYSICS_MEMBER(S, m_spokeToCMOffset), false);
    MakeProperty<GVector3>(*p++, "m_spokeToHandleOffset", PHYSICS_MEMBER(S, m_spokeToHandleOffset), false);
    MakeProperty<GVector3>(*p++, "m_spokeToSuspensionOffset", PHYSICS_MEMBER(S, m_spokeToSuspensionOffset), false);
    MakeProperty<GVector3>(*p++, "m_spokeToWheelOffset", PHYSICS_MEMBER(S, m_spokeToWheelOffset), false);
    MakeProperty<GVector3>(*p++, "m_hubPosition", PHYSICS_MEMBER(S, m_hubPosition), false);
    MakeProperty<GReal>(*p++, "m_spokeToSuspensionArm", PHYSICS_MEMBER(S, m_spokeToSuspensionArm), false);
    MakeProperty<GReal>(*p++, "m_load", PHYSICS_MEMBER(S, m_load), false);
    s_class.SetProperties(s_properties, static_cast<int>(p - s_properties));
  }
  return &s_class;
}

#pragma GCC diagnostic pop

}  // namespace Physics
