/*
 * Simulates a driver's torso and head as bodies pulled by springs, and turns their displacement
 * into one transform and a degree of dazement. In a step, Update sums weight and spring forces,
 * then PostUpdate integrates, ages the dazement, ties the bodies back to the car and rebuilds the
 * transform. OnCollision starts the dazement, which scales down the conscious springs in later
 * updates. The tuning comes from a private copy of the record; Attach must supply the car before
 * the bodies can follow it, and SetupBodies supplies the head height.
 */
#include "physics/pilot/Driver.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "physics/pilot/CollisionInfo.h"
#include "physics/reflection/PhysicsReflection.h"
#include "physics/vehicle/VectorMath.h"
#include "physics/vehicle/Vehicle.h"

namespace Physics {

using namespace physics_math;

PHYSICS_STATIC_CLASS_ID(Driver, "Driver")
PHYSICS_STATIC_CLASS_ID(Driver::Properties, "Driver::Properties")

namespace {

// The rotation about X by pitch, then about Z by roll, from the half-angle sines and cosines.
KIV::GMatrix DriverEulerMatrix(float pitch, float roll) {
  const float sp = std::sin(pitch * 0.5f), cp = std::cos(pitch * 0.5f);
  const float sr = std::sin(roll * 0.5f), cr = std::cos(roll * 0.5f);
  // q = qz * qx: the pitch turns first.
  KIV::GQuaternion q;
  // This is the product written out: qx is (sp, 0, 0, cp) and qz is (0, 0, sr, cr), so the y term
  // appears only when both angles are non-zero.
  q.x = cr * sp;
  q.y = sr * sp;
  q.z = sr * cp;
  q.w = cr * cp;
  KIV::GMatrix m = KIV::GMatrix::IDENTITY;
  q.ToMatrix(m);
  m.m[3][0] = m.m[3][1] = m.m[3][2] = 0.0f;
  m.m[3][3] = 1.0f;
  return m;
}

void DriverSetTranslation(KIV::GMatrix& m, const KIV::GVector3& t) {
  m.m[3][0] = t.x;
  m.m[3][1] = t.y;
  m.m[3][2] = t.z;
  m.m[3][3] = 1.0f;
}

// A mass of practically nothing gets inverse mass 0 instead of a division by zero; 70 kg gives
// about 0.0143.
float DriverInverseMass(float mass) { return mass <= 1e-5f ? 0.0f : 1.0f / mass; }

}  // namespace

// ---- Body pair

DriverBodyPair::DriverBodyPair(float torsoMass) : bodyMass(torsoMass), headMass(0.08f * torsoMass) { Reset(); }

// The masses are written after the reset to identity so that they hold whatever the reset leaves
// there. Changing bodyMass or headMass alone does not reach the bodies until this runs.
void DriverBodyPair::Reset() {
  body.ResetToIdentity();
  headAnchor.ResetToIdentity();
  body.m_mass = bodyMass;
  body.m_inverseMass = DriverInverseMass(bodyMass);
  headAnchor.m_mass = headMass;
  headAnchor.m_inverseMass = DriverInverseMass(headMass);
  headAnchor.m_position = body.m_position + body.GetAxis(1) * headHeight;
  headAnchor.m_linearVelocity = body.m_linearVelocity;
}

// ---- Record

Driver::Properties::Properties() = default;

VehicleElement* Driver::Properties::CreateElement(Vehicle* vehicle) {
  auto* driver = MemNew<Driver>();
  if (driver != nullptr) driver->Attach(vehicle, this);
  return driver;
}

VehicleElement::Properties* Driver::Properties::Clone() const { return MemNew<Properties>(*this); }

// ---- Element

Driver::Driver()
    : m_pair(70.0f), m_driverTransform(KIV::GMatrix::IDENTITY), m_collisionSubscription(this),
      m_propertiesCopy(MemNew<Properties>()) {
  const Properties defaults;
  TakeRecord(defaults);
  // The boxes have no initial values of their own, so everything TakeRecord does not fill is set
  // here. Zero restitution means that a body reaching a limit loses its outward speed instead of
  // bouncing.
  for (ConstrainingReferenceBox* box : {&m_bodyBox, &m_headBox}) {
    box->m_coefficientsOfRestitution.SetZero();
    box->reference = box->constrained = nullptr;
    box->m_localDistance.SetZero();
    box->m_impactLocalDeltaSpeed.SetZero();
  }
  BindEnds();
}

// Unsubscribing comes first because OnCollision reads the record copy that is freed next.
Driver::~Driver() {
  m_collisionSubscription.UnsubscribeAll();
  MemDelete(m_propertiesCopy);
}

const Driver::Properties& Driver::GetOwnProperties() const { return *m_propertiesCopy; }

void Driver::TakeRecord(const Properties& r) {
  // The record's Weight is used directly as a force, 70 giving -70 N, until SetupBodies replaces
  // it with mass times gravity.
  m_weight = {0.0f, -r.Weight, 0.0f};
  // These are the pair's stored masses; the bodies take them at the next m_pair.Reset. The head is
  // 8% of the torso, 5.6 for 70.
  m_pair.bodyMass = r.SkeletonMass;
  m_pair.headMass = 0.08f * r.SkeletonMass;
  m_angleMultiplier = r.AngleMultiplier;
  m_useMovingHead = r.UseMovingHead;
  m_useDazement = r.UseDazement;
  m_timeBeforeStartingToReact = r.TimeBeforeStartingToReact;
  m_maxDazementTime = r.MaxDazementTime;
  m_maxTimeBeforeStartingToReact = r.MaxTimeBeforeStartingToReact;
  m_dazementLinearity = r.DazementLinearity;
  m_bodyBox.m_rangesMin = r.BodyBoxMin;
  m_bodyBox.m_rangesMax = r.BodyBoxMax;
  m_headBox.m_rangesMin = r.HeadBoxMin;
  m_headBox.m_rangesMax = r.HeadBoxMax;
  auto spring = [](DampedSpring& s, const KIV::GVector3& k, const KIV::GVector3& c, float linearity) {
    s.m_springStiffness = k;
    s.m_dampingCoefficients = c;
    s.m_damperLinearity = linearity;
  };
  spring(m_bodyNaturalSpring, r.BodyNaturalSpring, r.BodyNaturalDamp, r.BodyNaturalDampLinearity);
  spring(m_headNaturalSpring, r.HeadNaturalSpring, r.HeadNaturalDamp, r.HeadNaturalDampLinearity);
  spring(m_bodyConsciousSpring, r.BodyConsciousSpring, r.BodyConsciousDamp, r.BodyConsciousDampLinearity);
  spring(m_headConsciousSpring, r.HeadConsciousSpring, r.HeadConsciousDamp, r.HeadConsciousDampLinearity);
}

// Ends that lie inside this object are bound here; the car's end of the torso springs and box is
// set by SetVehicle. The pointers refer to members, so they hold only for this instance at this
// address.
void Driver::BindEnds() {
  // The torso is pulled towards the car, the head towards its anchor on the torso.
  m_bodyNaturalSpring.m_endA = m_bodyConsciousSpring.m_endA = &m_pair.body;
  m_headNaturalSpring.m_endA = m_headConsciousSpring.m_endA = &m_head;
  m_headNaturalSpring.m_endB = m_headConsciousSpring.m_endB = &m_pair.headAnchor;
  m_bodyBox.constrained = &m_pair.body;
  m_headBox.constrained = &m_head;
  m_headBox.reference = &m_pair.headAnchor;
}

void Driver::Attach(Vehicle* vehicle, VehicleElement::Properties* properties) {
  // A record of another type, or null, leaves the present copy as it is, which is the defaults on
  // a first attach.
  if (const auto* record = dynamic_cast<const Properties*>(properties)) *m_propertiesCopy = *record;
  // The base class receives the private copy, so later edits to the caller's record do not change
  // this driver.
  VehicleElement::Attach(vehicle, m_propertiesCopy);
  TakeRecord(*m_propertiesCopy);
  SetVehicle(vehicle);
}

void Driver::SetVehicle(Vehicle* vehicle) {
  // Dropping the old subscription first keeps a second attach from leaving the driver subscribed
  // to its former car. A null vehicle clears the car end of the springs and box.
  m_collisionSubscription.UnsubscribeAll();
  m_vehicleBody = vehicle != nullptr ? &vehicle->m_reference : nullptr;
  m_bodyNaturalSpring.m_endB = m_bodyConsciousSpring.m_endB = m_vehicleBody;
  m_bodyBox.reference = m_vehicleBody;
  if (vehicle != nullptr) vehicle->SubscribeCollisionsObserver(m_collisionSubscription);
}

// The fixed 70 kg replaces both SkeletonMass and Weight from the record. With g at 9.81 the torso
// weighs 686.7 N and the 5.6 kg head about 54.9 N. The masses and height must be in place before
// m_pair.Reset, which uses them; the final Reset moves the bodies to the car, or leaves them at
// the identity when there is none.
void Driver::SetupBodies(float headHeight) {
  m_pair.bodyMass = 70.0f;
  m_pair.headMass = 0.08f * 70.0f;
  m_pair.headHeight = headHeight;
  m_pair.Reset();
  const float g = m_vehicle != nullptr ? m_vehicle->GetGravity() : Vehicle::kDefaultGravity;
  m_weight.y = -70.0f * g;
  m_headWeight.y = -m_pair.headMass * g;
  BindEnds();
  m_head.CopyMotion(m_pair.headAnchor);
  Reset();
}

// Puts the bodies back at the identity, not at the car; Reset does the latter.
void Driver::ResetBodies() {
  m_pair.Reset();
  m_head.CopyMotion(m_pair.headAnchor);
}

void Driver::Reset() {
  if (m_vehicleBody == nullptr) return;
  const CIReference& car = *m_vehicleBody;
  // The bodies start behind the car by the distance it covers in one step, which the next
  // integration makes up: at 50 m/s and a 0.01 s step, 0.5 m.
  const KIV::GVector3 p0 = car.m_position - car.m_linearVelocity * StepTime();
  for (CIReference* r : {&m_pair.body, &m_pair.headAnchor}) {
    r->m_position = p0;
    r->m_orientation = car.m_orientation;
    r->m_pose = car.m_pose;
    // The copied pose still carries the car's own translation, so it is replaced to agree with
    // m_position.
    DriverSetTranslation(r->m_pose, p0);
    r->m_linearVelocity = car.m_linearVelocity;
    r->m_angularVelocity = car.m_angularVelocity;
  }
  CIReference& anchor = m_pair.headAnchor;
  // Needs the torso's pose from the loop above, since the anchor lies along the torso's up axis.
  // The timers and degree of dazement are not touched by this reset.
  anchor.m_position = p0 + m_pair.body.GetAxis(1) * m_pair.headHeight;
  anchor.m_linearVelocity = m_pair.body.m_linearVelocity;
  m_head.CopyMotion(anchor);
}

void Driver::Update() {
  // Run for its stored result, m_lastGeneratedForceToA, which is scaled below by what dazement
  // leaves: at 0.25 the conscious spring pulls with 75% of its force. The natural springs keep
  // their full force.
  m_bodyConsciousSpring.ComputeForce();
  if (m_useMovingHead) {
    m_headConsciousSpring.ComputeForce();
    const KIV::GVector3 F = m_headWeight + m_headNaturalSpring.ComputeForce() +
                            m_headConsciousSpring.m_lastGeneratedForceToA * (1.0f - m_dazementPercentage);
    // The head's force comes from the anchor as the last Reattach left it, because the torso moves
    // later in the step.
    m_head.m_force = m_head.m_force + F;
    // Holds the head's whole force, weight included, and keeps its last value while the moving
    // head is off.
    m_springForce = F;
  }
  const KIV::GVector3 F = m_weight + m_bodyNaturalSpring.ComputeForce() +
                          m_bodyConsciousSpring.m_lastGeneratedForceToA * (1.0f - m_dazementPercentage);
  m_pair.body.m_force = m_pair.body.m_force + F;
  // The vehicle's post phase runs the post update again, with cleared accumulators.
  PostUpdate();
}

// The order matters: Reattach clamps the freshly integrated positions, and the transform reads the
// local distances that Reattach stores in the boxes. The dazement clock advances by one step per
// call.
void Driver::PostUpdate() {
  const float dt = StepTime();
  m_pair.body.Integrate(dt);
  if (m_useMovingHead) m_head.Integrate(dt);
  if (m_useDazement) UpdateDazement(dt);
  if (m_vehicleBody != nullptr) Reattach();
  UpdateDriverTransform();
}

void Driver::UpdateDazement(float dt) {
  if (m_timeBeforeStartingToReact > 0.0f) m_timeBeforeStartingToReact -= dt;
  if (m_dazementTime >= 0.0f && m_maxDazementTime > 0.0f) {
    // Share of the full duration already gone. With a maximum of 5 s, 2.5 s left and linearity
    // 0.4, q is 0.5 and the dazement 1 - 0.5^0.4, about 0.24; it is 1 with 5 s left and 0 with
    // none.
    const float q = std::clamp((m_maxDazementTime - m_dazementTime) / m_maxDazementTime, 0.0f, 1.0f);
    // The lower bound matters for a negative linearity, where the power would exceed 1.
    m_dazementPercentage = std::max(0.0f, 1.0f - std::pow(q, m_dazementLinearity));
    m_dazementTime -= dt;
  } else {
    // No time to be dazed for: no dazement.
    m_dazementPercentage = 0.0f;
    // Counts down until just below zero and then stops, so an idle timer does not drift.
    if (m_dazementTime >= 0.0f) m_dazementTime -= dt;
  }
}

// Torso and anchor take the car's orientation outright, leaving only position and velocity to the
// springs. The torso is clamped first, the anchor is then placed on the clamped torso, and the
// head is clamped around that anchor; another order would use last step's positions.
void Driver::Reattach() {
  const CIReference& car = *m_vehicleBody;
  CIReference& body = m_pair.body;
  body.m_pose = car.m_pose;
  body.m_orientation = car.m_orientation;
  // Without spin the next integration does not turn the torso away from the car's orientation.
  body.m_angularVelocity.SetZero();
  m_bodyBox.Apply();
  CIReference& anchor = m_pair.headAnchor;
  anchor.m_pose = car.m_pose;
  anchor.m_orientation = car.m_orientation;
  anchor.m_angularVelocity.SetZero();
  anchor.m_position = body.m_position + body.GetAxis(1) * m_pair.headHeight;
  anchor.m_linearVelocity = body.m_linearVelocity;
  if (m_useMovingHead) {
    m_headBox.Apply();
  } else {
    // A fixed head simply rides on the anchor. Its box is not applied, so
    // m_headBox.m_localDistance keeps its old value, which UpdateDriverTransform then leaves out
    // of the head's rotation.
    m_head.CopyMotion(anchor);
  }
}

void Driver::UpdateDriverTransform() {
  const KIV::GVector3& bd = m_bodyBox.m_localDistance;
  const KIV::GVector3& hd = m_headBox.m_localDistance;
  const float headHeight = m_pair.headHeight;
  // Displacement over height is the tangent of the lean: 0.2 m forward along z at a height of 0.5
  // m gives 0.4, about 22 degrees. Heights up to 0.01 m give no lean, which also avoids dividing
  // by zero.
  const KIV::GVector3 r = headHeight > 0.01f ? bd * (1.0f / headHeight) : KIV::GVector3{};
  KIV::GMatrix head = KIV::GMatrix::IDENTITY;
  if (m_useMovingHead) {
    // The head tilts about a fixed arm of 0.2 m, so 0.05 m of offset gives a tangent of 0.25,
    // about 14 degrees.
    const KIV::GVector3 h = hd * (1.0f / 0.2f);
    head = DriverEulerMatrix(std::atan(h.z), std::atan(-h.x));
  }
  DriverSetTranslation(head, {0.0f, headHeight, 0.0f});
  // A right-handed turn about X carries Y towards Z, while one about Z carries Y towards -X, hence
  // the minus on x alone.
  KIV::GMatrix body = DriverEulerMatrix(std::atan(r.z), std::atan(-r.x));
  // Only part of the sway shows as movement: a tenth sideways and 0.4 lengthwise, so 0.2 m along z
  // moves the torso 0.08 m.
  DriverSetTranslation(body, {0.1f * bd.x, bd.y, 0.4f * bd.z});
  KIV::GMatrix M;
  head.Multiply(M, body);
  // Split into scale, rotation and translation; the rotation is drawn back towards none.
  KIV::GVector3 scale;
  KIV::GMatrix rotation = M;
  for (int i = 0; i < 3; ++i) {
    const float length = std::sqrt(M.m[i][0] * M.m[i][0] + M.m[i][1] * M.m[i][1] + M.m[i][2] * M.m[i][2]);
    (&scale.x)[i] = length;
    // A row of zero length yields zeros instead of a division by zero.
    for (int j = 0; j < 3; ++j) rotation.m[i][j] = length > 0.0f ? M.m[i][j] / length : 0.0f;
  }
  const KIV::GQuaternion q = rotation.ToQuaternion();
  const KIV::GQuaternion none{0.0f, 0.0f, 0.0f, 1.0f};
  // The multiplier is the share of rotation removed, not kept: 0.7 turns a 20 degree tilt into 6,
  // 0 keeps all of it and 1 removes it.
  KIV::GQuaternion blended = KIV::GQuaternion::Slerp(q, none, m_angleMultiplier);
  const float n = std::sqrt(blended.x * blended.x + blended.y * blended.y + blended.z * blended.z + blended.w * blended.w);
  if (n > 0.0f) {
    blended.x /= n;
    blended.y /= n;
    blended.z /= n;
    blended.w /= n;
  }
  KIV::GMatrix out = KIV::GMatrix::IDENTITY;
  blended.ToMatrix(out);
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) out.m[i][j] *= (&scale.x)[i];
    out.m[i][3] = 0.0f;
  }
  // The translation goes in undiminished; the multiplier affects rotation alone.
  DriverSetTranslation(out, {M.m[3][0], M.m[3][1], M.m[3][2]});
  m_driverTransform = out;
}

void Driver::OnCollision(const CollisionInfo& info) {
  // A driver still dazed by 1% or more ignores further hits, so a string of contacts does not
  // restart the effect.
  if (!m_useDazement || m_dazementPercentage >= 0.01f || m_vehicleBody == nullptr) return;
  const Properties& r = *m_propertiesCopy;
  const float mass = m_vehicleBody->m_mass;
  const float span = r.MaxDeltaSpeedThreshold - r.MinDeltaSpeedThreshold;
  // A record without a duration, a threshold span or a curve dazes nobody.
  if (!(mass > 0.0f) || span == 0.0f || !(m_maxDazementTime > 0.0f) || !(m_dazementLinearity > 0.0f)) return;
  // Speed change in km/h, the unit of the thresholds. An impulse of 4000 on 1200 kg is 3.33 m/s or
  // 12 km/h; with thresholds 0.5 and 20 that makes p about 0.59.
  const float dv = std::fabs(info.impulse / mass) * 3.6f;
  const float p = std::clamp((dv - r.MinDeltaSpeedThreshold) / span, 0.0f, 1.0f);
  // The clamp lets a NaN through, so a NaN impulse is stopped here before it reaches the state.
  if (!std::isfinite(p)) return;
  m_dazementPercentage = p;
  m_timeBeforeStartingToReact = m_maxTimeBeforeStartingToReact * p;
  // Inverts the curve in UpdateDazement, so the next update starts from this same p. For p of
  // 0.59, linearity 0.4 and 5 s at most, the time is (1 - 0.41^2.5) * 5, about 4.5 s.
  m_dazementTime = (1.0f - std::pow(1.0f - p, 1.0f / m_dazementLinearity)) * m_maxDazementTime;
}

// ---- Reflection

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* Driver::Properties::GetMetadata() {
  using P = Properties;
  // Describes the tuning record as a child of CarDriver's record. The type given with a name must
  // match the member's type, since the property is reached through its place in the object.
  return DescribeClass<P, 29>(
      {"Physics::Driver::Properties", CarDriver::Properties::GetMetadata(), GetStaticClassID().ToUInt64()},
      [](ClassProperties& c) {
        c.Add<GReal>("Weight", PHYSICS_MEMBER(P, Weight));
        c.Add<GReal>("SkeletonMass", PHYSICS_MEMBER(P, SkeletonMass));
        c.Add<GBool>("UseMovingHead", PHYSICS_MEMBER(P, UseMovingHead));
        c.Add<GReal>("AngleMultiplier", PHYSICS_MEMBER(P, AngleMultiplier));
        c.Add<GBool>("UseDazement", PHYSICS_MEMBER(P, UseDazement));
        c.Add<GReal>("TimeBeforeStartingToReact", PHYSICS_MEMBER(P, TimeBeforeStartingToReact));
        c.Add<GReal>("MaxDazementTime", PHYSICS_MEMBER(P, MaxDazementTime));
        c.Add<GReal>("MaxTimeBeforeStartingToReact", PHYSICS_MEMBER(P, MaxTimeBeforeStartingToReact));
        c.Add<GReal>("DazementLinearity", PHYSICS_MEMBER(P, DazementLinearity));
        c.Add<GVector3>("BodyBoxMin", PHYSICS_MEMBER(P, BodyBoxMin));
        c.Add<GVector3>("BodyBoxMax", PHYSICS_MEMBER(P, BodyBoxMax));
        c.Add<GVector3>("HeadBoxMin", PHYSICS_MEMBER(P, HeadBoxMin));
        c.Add<GVector3>("HeadBoxMax", PHYSICS_MEMBER(P, HeadBoxMax));
        c.Add<GVector3>("HeadNaturalSpring", PHYSICS_MEMBER(P, HeadNaturalSpring));
        c.Add<GVector3>("HeadNaturalDamp", PHYSICS_MEMBER(P, HeadNaturalDamp));
        c.Add<GReal>("HeadNaturalDampLinearity", PHYSICS_MEMBER(P, HeadNaturalDampLinearity));
        c.Add<GVector3>("BodyNaturalSpring", PHYSICS_MEMBER(P, BodyNaturalSpring));
        c.Add<GVector3>("BodyNaturalDamp", PHYSICS_MEMBER(P, BodyNaturalDamp));
        c.Add<GReal>("BodyNaturalDampLinearity", PHYSICS_MEMBER(P, BodyNaturalDampLinearity));
        c.Add<GVector3>("HeadConsciousSpring", PHYSICS_MEMBER(P, HeadConsciousSpring));
        c.Add<GVector3>("HeadConsciousDamp", PHYSICS_MEMBER(P, HeadConsciousDamp));
        c.Add<GReal>("HeadConsciousDampLinearity", PHYSICS_MEMBER(P, HeadConsciousDampLinearity));
        c.Add<GVector3>("BodyConsciousSpring", PHYSICS_MEMBER(P, BodyConsciousSpring));
        c.Add<GVector3>("BodyConsciousDamp", PHYSICS_MEMBER(P, BodyConsciousDamp));
        c.Add<GReal>("BodyConsciousDampLinearity", PHYSICS_MEMBER(P, BodyConsciousDampLinearity));
        c.Add<GReal>("MinDeltaSpeedThreshold", PHYSICS_MEMBER(P, MinDeltaSpeedThreshold));
        c.Add<GReal>("MaxDeltaSpeedThreshold", PHYSICS_MEMBER(P, MaxDeltaSpeedThreshold));
      });
}

KIV::Metadata::Class* Driver::GetMetadata() {
  using E = Driver;
  // Exposes live state rather than tuning, and some names differ in type from the record: Weight
  // is a force vector here and a single number there. Boxes and springs are listed as whole nested
  // records.
  return DescribeClass<E, 18>(
      {"Physics::Driver", CarDriver::GetMetadata(), GetStaticClassID().ToUInt64()}, [](ClassProperties& c) {
        c.Add<GVector3>("SpringForce", PHYSICS_MEMBER(E, m_springForce));
        c.Add<GVector3>("Weight", PHYSICS_MEMBER(E, m_weight));
        c.Add<GVector3>("HeadWeight", PHYSICS_MEMBER(E, m_headWeight));
        c.Add<GBool>("UseMovingHead", PHYSICS_MEMBER(E, m_useMovingHead));
        c.Add<GReal>("AngleMultiplier", PHYSICS_MEMBER(E, m_angleMultiplier));
        c.Add<GBool>("UseDazement", PHYSICS_MEMBER(E, m_useDazement));
        c.Add<GReal>("DazementPercentage", PHYSICS_MEMBER(E, m_dazementPercentage));
        c.Add<GReal>("DazementTime", PHYSICS_MEMBER(E, m_dazementTime));
        c.Add<GReal>("TimeBeforeStartingToReact", PHYSICS_MEMBER(E, m_timeBeforeStartingToReact));
        c.Add<GReal>("MaxDazementTime", PHYSICS_MEMBER(E, m_maxDazementTime));
        c.Add<GReal>("MaxTimeBeforeStartingToReact", PHYSICS_MEMBER(E, m_maxTimeBeforeStartingToReact));
        c.Add<GReal>("DazementLinearity", PHYSICS_MEMBER(E, m_dazementLinearity));
        c.Add<ConstrainingReferenceBox>("BodyBox", PHYSICS_MEMBER(E, m_bodyBox));
        c.Add<ConstrainingReferenceBox>("HeadBox", PHYSICS_MEMBER(E, m_headBox));
        c.Add<DampedSpring>("BodyNaturalSpring", PHYSICS_MEMBER(E, m_bodyNaturalSpring));
        c.Add<DampedSpring>("HeadNaturalSpring", PHYSICS_MEMBER(E, m_headNaturalSpring));
        c.Add<DampedSpring>("BodyConsciousSpring", PHYSICS_MEMBER(E, m_bodyConsciousSpring));
        c.Add<DampedSpring>("HeadConsciousSpring", PHYSICS_MEMBER(E, m_headConsciousSpring));
      });
}

#pragma GCC diagnostic pop

}  // namespace Physics
