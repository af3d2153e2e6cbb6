/*
 * Turns a suspension's compression speed into a damper force under one of three laws, and computes
 * the force of a free spring-damper between two bodies. A tuning record creates the damper of its
 * own law through CreateDamper, which binds the two; ComputeForce then reads the record at each
 * call and gives 0 when the bound record is missing or belongs to another law. DoubleSpeedDamper
 * also caches values derived from its record, so it has to be bound again after the record's
 * numbers change. The metadata functions at the end describe these types to the reflection system,
 * each law's record listing its own fields and naming the shared base as parent.
 */
#include "physics/wheels/Damper.h"

#include <algorithm>
#include <cmath>

#include "genericlib/MemoryHelpers.h"
#include "kiv/core/CachedCast.h"
#include "physics/reflection/PhysicsReflection.h"
#include "physics/vehicle/CIReference.h"
#include "physics/vehicle/VectorMath.h"

namespace Physics {

// CloneInto compares the record ids to tell the laws apart, so each must stay distinct.
// SobrandDamper and PLX09Damper have no id of their own and answer with Damper's, so a damper's id
// does not tell its law; the record's does.
PHYSICS_STATIC_CLASS_ID(Damper, "Damper")
PHYSICS_STATIC_CLASS_ID(DoubleSpeedDamper, "DOUBLE_SPEED_DAMPER")
PHYSICS_STATIC_CLASS_ID(Damper::Properties, "Damper::Properties")
PHYSICS_STATIC_CLASS_ID(DoubleSpeedDamper::Properties, "DOUBLE_SPEED")
PHYSICS_STATIC_CLASS_ID(SobrandDamper::Properties, "SOBRAND")
PHYSICS_STATIC_CLASS_ID(PLX09Damper::Properties, "PLX09")

namespace {

// Binds through the virtual SetProperties after construction, so that a law with cached values,
// such as DoubleSpeedDamper, computes them before its first force. Gives null when the allocation
// does.
template <class Law>
Damper* MakeDamper(Damper::Properties* record) {
  Law* damper = MemNew<Law>();
  if (damper != nullptr) damper->SetProperties(record);
  return damper;
}

// Copies source into target when target has source's class, else into a new record.
template <class Record>
Damper::Properties* CloneInto(const Record& source, Damper::Properties* target) {
  // The id test is needed besides the cast: with a base record as source, the cast alone would
  // accept any law's record as target and overwrite just the two base limits.
  Record* same = target != nullptr && target->GetClassID() == source.GetClassID() ? dynamic_cast<Record*>(target)
                                                                                  : nullptr;
  // A target of another class is not freed here. The caller has to compare the returned pointer
  // with the one it passed and dispose of the old record itself.
  if (same == nullptr) same = MemNew<Record>();
  if (same != nullptr) *same = source;
  return same;
}

}  // namespace

// The base record has limits but no curve, so callers must be ready for a null damper.
Damper* Damper::Properties::CreateDamper() { return nullptr; }

Damper::Properties* Damper::Properties::Clone(Properties* target) const { return CloneInto(*this, target); }

Damper* DoubleSpeedDamper::Properties::CreateDamper() { return MakeDamper<DoubleSpeedDamper>(this); }
Damper::Properties* DoubleSpeedDamper::Properties::Clone(Damper::Properties* target) const {
  return CloneInto(*this, target);
}
Damper* SobrandDamper::Properties::CreateDamper() { return MakeDamper<SobrandDamper>(this); }
Damper::Properties* SobrandDamper::Properties::Clone(Damper::Properties* target) const {
  return CloneInto(*this, target);
}
Damper* PLX09Damper::Properties::CreateDamper() { return MakeDamper<PLX09Damper>(this); }
Damper::Properties* PLX09Damper::Properties::Clone(Damper::Properties* target) const {
  return CloneInto(*this, target);
}

// Must be called again whenever the record's rates or thresholds change, even if the pointer is
// the same, because the two offsets are computed only here.
void DoubleSpeedDamper::SetProperties(Damper::Properties* properties) {
  Damper::SetProperties(properties);
  // A record of another law gives null here, and ComputeForce then returns 0, although
  // GetProperties still returns the record that was passed.
  const auto* record = dynamic_cast<const Properties*>(properties);
  m_record = record;
  if (record == nullptr) {
    m_compressionOffset = m_extensionOffset = 0.0f;
    return;
  }
  // Solves slow * t = fast * t + offset at the threshold t. Rates of 2000 and 500 with a threshold
  // of 0.1 give an offset of 150, and both branches then yield 200 at 0.1.
  m_compressionOffset =
      (record->fSlowCompressionForceRate - record->fFastCompressionForceRate) * record->fCompressionSpeedThreshold;
  m_extensionOffset =
      (record->fSlowExtensionForceRate - record->fFastExtensionForceRate) * record->fExtensionSpeedThreshold;
}

float DoubleSpeedDamper::ComputeForce(float v) const {
  const Properties* r = m_record;
  if (r == nullptr) return 0.0f;
  // Speeds beyond fMaxSpeed add no more force. std::clamp needs ordered bounds, so fMaxSpeed must
  // not be negative.
  v = std::clamp(v, -r->fMaxSpeed, r->fMaxSpeed);
  float force;
  if (v > 0.0f) {
    force = v <= r->fCompressionSpeedThreshold ? r->fSlowCompressionForceRate * v
                                               : r->fFastCompressionForceRate * v + m_compressionOffset;
  } else {
    // Speed and force are both negative here, hence the subtracted offset. Rates of 3000 and 1000
    // with a threshold of 0.1 give an offset of 200: -300 from either branch at -0.1, and -500 at
    // -0.3.
    force = v >= -r->fExtensionSpeedThreshold ? r->fSlowExtensionForceRate * v
                                              : r->fFastExtensionForceRate * v - m_extensionOffset;
  }
  // max/min rather than clamp: limits from data need not be ordered.
  return std::max(-r->fReboundMaxForce, std::min(force, r->fCompressionMaxForce));
}

float SobrandDamper::ComputeForce(float v) const {
  // Unlike DoubleSpeedDamper, this law caches nothing derived from the record, so edited slopes
  // and limits count at the next call.
  const auto* r = KIV::CachedDynamicCast<const Properties>(m_properties);
  if (r == nullptr) return 0.0f;
  // With a slope of 10, a speed of 0.1 gives 1 - exp(-1), about 63 percent of the limit. The
  // slopes must be positive for the force to level off instead of growing without bound.
  if (v >= 0.0f) return r->fCompressionMaxForce * (1.0f - std::exp(-r->fCompressionSlope * v));
  // v is negative here, so the exponent needs no minus sign to fall towards zero.
  return -r->fReboundMaxForce * (1.0f - std::exp(r->fReboundSlope * v));
}

namespace {
// Rises from 0 to 1 with zero slope at 3, then stays at 1.
float Plx09Shape(float x) { return x < 3.0f ? (2.0f / 3.0f - x / 9.0f) * x : 1.0f; }
}  // namespace

float PLX09Damper::ComputeForce(float v) const {
  const auto* r = KIV::CachedDynamicCast<const Properties>(m_properties);
  if (r == nullptr) return 0.0f;
  // The limit is reached at a speed of 3 / slope. With a slope of 6 that is 0.5; half that speed
  // gives a shape value of 0.75, so three quarters of the limit.
  if (v > 0.0f) return r->fCompressionMaxForce * Plx09Shape(r->fCompressionSlope * v);
  // Negating v feeds the shape a positive argument for a positive slope; the shape has no lower
  // bound and would go negative otherwise.
  if (v < 0.0f) return -r->fReboundMaxForce * Plx09Shape(r->fReboundSlope * -v);
  return 0.0f;
}

// ---- Metadata

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* Damper::Properties::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  // The family's root: data names one of its laws.
  static KIV::Metadata::ActionContainer<Properties> s_actions;
  // No instancer is passed, so this description offers no way to create a bare base record. "type"
  // is the name of the property that MakeClassIdProperty sets up below.
  static KIV::Metadata::Class s_class(sizeof(Properties), nullptr, 0, "Physics::Damper::Properties", nullptr, 0,
                                      "type", nullptr, &s_actions);
  static KIV::Metadata::Property s_properties[3];
  if (build.First()) {
    MakeClassIdProperty<Properties>(s_properties[0], "type");
    MakeProperty<GReal>(s_properties[1], "fCompressionMaxForce", PHYSICS_MEMBER(Properties, fCompressionMaxForce),
                        false);
    MakeProperty<GReal>(s_properties[2], "fReboundMaxForce", PHYSICS_MEMBER(Properties, fReboundMaxForce), false);
    s_class.SetProperties(s_properties, 3);
  }
  return &s_class;
}

KIV::Metadata::Class* DoubleSpeedDamper::Properties::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::InstancerImpl<Properties> s_instancer;
  static KIV::Metadata::ActionContainer<Properties> s_actions;
  // Naming the base description as parent means the two force limits are not listed again here.
  // The call also makes sure the parent is built first.
  static KIV::Metadata::Class s_class(sizeof(Properties), nullptr, 0, "Physics::DoubleSpeedDamper::Properties",
                                      Damper::Properties::GetMetadata(), GetStaticClassID().ToUInt64(), nullptr,
                                      &s_instancer, &s_actions);
  // The array size, the rows below and the count given to SetProperties have to change together.
  static KIV::Metadata::Property s_properties[7];
  if (build.First()) {
    using P = Properties;
    KIV::Metadata::Property* p = s_properties;
    MakeProperty<GReal>(*p++, "fCompressionSpeedThreshold", PHYSICS_MEMBER(P, fCompressionSpeedThreshold), false);
    MakeProperty<GReal>(*p++, "fExtensionSpeedThreshold", PHYSICS_MEMBER(P, fExtensionSpeedThreshold), false);
    MakeProperty<GReal>(*p++, "fSlowCompressionForceRate", PHYSICS_MEMBER(P, fSlowCompressionForceRate), false);
    MakeProperty<GReal>(*p++, "fFastCompressionForceRate", PHYSICS_MEMBER(P, fFastCompressionForceRate), false);
    MakeProperty<GReal>(*p++, "fSlowExtensionForceRate", PHYSICS_MEMBER(P, fSlowExtensionForceRate), false);
    MakeProperty<GReal>(*p++, "fFastExtensionForceRate", PHYSICS_MEMBER(P, fFastExtensionForceRate), false);
    MakeProperty<GReal>(*p++, "fMaxSpeed", PHYSICS_MEMBER(P, fMaxSpeed), false);
    s_class.SetProperties(s_properties, 7);
  }
  return &s_class;
}

KIV::Metadata::Class* SobrandDamper::Properties::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::InstancerImpl<Properties> s_instancer;
  static KIV::Metadata::ActionContainer<Properties> s_actions;
  static KIV::Metadata::Class s_class(sizeof(Properties), nullptr, 0, "Physics::SobrandDamper::Properties",
                                      Damper::Properties::GetMetadata(), GetStaticClassID().ToUInt64(), nullptr,
                                      &s_instancer, &s_actions);
  static KIV::Metadata::Property s_properties[2];
  if (build.First()) {
    // The property names are strings apart from the members, so renaming a member does not rename
    // the property.
    MakeProperty<GReal>(s_properties[0], "fCompressionSlope", PHYSICS_MEMBER(Properties, fCompressionSlope), false);
    MakeProperty<GReal>(s_properties[1], "fReboundSlope", PHYSICS_MEMBER(Properties, fReboundSlope), false);
    s_class.SetProperties(s_properties, 2);
  }
  return &s_class;
}

KIV::Metadata::Class* PLX09Damper::Properties::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::InstancerImpl<Properties> s_instancer;
  static KIV::Metadata::ActionContainer<Properties> s_actions;
  static KIV::Metadata::Class s_class(sizeof(Properties), nullptr, 0, "Physics::PLX09Damper::Properties",
                                      Damper::Properties::GetMetadata(), GetStaticClassID().ToUInt64(), nullptr,
                                      &s_instancer, &s_actions);
  static KIV::Metadata::Property s_properties[4];
  if (build.First()) {
    MakeProperty<GReal>(s_properties[0], "fCompressionSlope", PHYSICS_MEMBER(Properties, fCompressionSlope), false);
    MakeProperty<GReal>(s_properties[1], "fReboundSlope", PHYSICS_MEMBER(Properties, fReboundSlope), false);
    MakeProperty<GBool>(s_properties[2], "bIsFrontWheel", PHYSICS_MEMBER(Properties, bIsFrontWheel), false);
    MakeProperty<GReal>(s_properties[3], "fWheelUpDamperCoeff", PHYSICS_MEMBER(Properties, fWheelUpDamperCoeff), false);
    s_class.SetProperties(s_properties, 4);
  }
  return &s_class;
}

KIV::Metadata::Class* Damper::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::ActionContainer<Damper> s_actions;
  // Damper is abstract through its pure ComputeForce, so there is no instancer to give.
  static KIV::Metadata::Class s_class(sizeof(Damper), nullptr, 0, "Physics::Damper", nullptr, 0, nullptr, nullptr,
                                      &s_actions);
  static KIV::Metadata::Property s_properties[1];
  if (build.First()) {
    MakeClassIdProperty<Damper>(s_properties[0], "ClassID");
    s_class.SetProperties(s_properties, 1);
  }
  return &s_class;
}

KIV::Metadata::Class* DoubleSpeedDamper::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::InstancerImpl<DoubleSpeedDamper> s_instancer;
  static KIV::Metadata::ActionContainer<DoubleSpeedDamper> s_actions;
  static KIV::Metadata::Class s_class(sizeof(DoubleSpeedDamper), nullptr, 0, "Physics::DoubleSpeedDamper",
                                      Damper::GetMetadata(), GetStaticClassID().ToUInt64(), nullptr, &s_instancer,
                                      &s_actions);
  static KIV::Metadata::Property s_properties[1];
  if (build.First()) {
    // Named differently from the parent's "ClassID", so the two properties do not share a name.
    MakeClassIdProperty<DoubleSpeedDamper>(s_properties[0], "DoubleSpeedDamperClassID");
    s_class.SetProperties(s_properties, 1);
  }
  return &s_class;
}

// Has no rest length: the spring force vanishes only where the two positions coincide along the
// stiff axes. The axes are those of the second end, so the stiffness turns with that body.
KIV::GVector3 DampedSpring::ComputeForce() {
  KIV::GVector3 F;
  if (m_endA != nullptr && m_endB != nullptr) {
    using namespace physics_math;
    const KIV::GVector3& r0 = m_endB->GetAxis(0);
    const KIV::GVector3& r1 = m_endB->GetAxis(1);
    const KIV::GVector3& r2 = m_endB->GetAxis(2);
    const KIV::GVector3 d = m_endA->m_position - m_endB->m_position;
    const KIV::GVector3& k = m_springStiffness;
    // Each axis acts by itself: an offset of 0.1 along the first axis with k.x = 100 gives 10
    // along that axis, back towards the second end.
    F = -(r0 * (k.x * Dot(r0, d)) + r1 * (k.y * Dot(r1, d)) + r2 * (k.z * Dot(r2, d)));
    const KIV::GVector3 v = m_endA->m_linearVelocity - m_endB->m_linearVelocity;
    const float s = std::sqrt(LengthSquared(v));
    // Keeps the division by s away from zero; slower relative motion is not damped at all.
    if (s > 0.01f) {
      // Points against the motion with length s to the power m_damperLinearity. At s = 2, an
      // exponent of 1 gives length 2, an exponent of 2 gives 4, and 0 gives 1 at any speed.
      const KIV::GVector3 w = v * (-std::pow(s, m_damperLinearity) / s);
      const KIV::GVector3& c = m_dampingCoefficients;
      F = F + r0 * (c.x * Dot(r0, w)) + r1 * (c.y * Dot(r1, w)) + r2 * (c.z * Dot(r2, w));
    }
  }
  // Stored on every path, so a spring that has lost an end does not go on showing its last force.
  m_lastGeneratedForceToA = F;
  return F;
}

KIV::Metadata::Class* DampedSpring::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::InstancerImpl<DampedSpring> s_instancer;
  static KIV::Metadata::ActionContainer<DampedSpring> s_actions;
  // The two ends are not among the properties below, so code has to set them before ComputeForce
  // gives anything but zero.
  static KIV::Metadata::Class s_class(sizeof(DampedSpring), nullptr, 0, "Physics::DampedSpring", nullptr, 0, nullptr,
                                      &s_instancer, &s_actions);
  static KIV::Metadata::Property s_properties[4];
  if (build.First()) {
    using S = DampedSpring;
    MakeProperty<GVector3>(s_properties[0], "m_springStiffness", PHYSICS_MEMBER(S, m_springStiffness), false);
    MakeProperty<GVector3>(s_properties[1], "m_dampingCoefficients", PHYSICS_MEMBER(S, m_dampingCoefficients), false);
    MakeProperty<GReal>(s_properties[2], "m_damperLinearity", PHYSICS_MEMBER(S, m_damperLinearity), false);
    MakeProperty<GVector3>(s_properties[3], "m_lastGeneratedForceToA", PHYSICS_MEMBER(S, m_lastGeneratedForceToA),
                           false);
    s_class.SetProperties(s_properties, 4);
  }
  return &s_class;
}

#pragma GCC diagnostic pop

}  // namespace Physics
