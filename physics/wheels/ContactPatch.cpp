/*
 * Holds the state of one tyre contact: the surface under it, the bumped point and normal, and the
 * wheel's motion split along the contact plane. ApplyBumps may tilt m_normal and UpdateVelocities
 * projects onto that normal, so bumps come first if the axes are to follow the bumped surface.
 * SetRelativeVelocity reads the axes that UpdateVelocities left behind. The terrain, wetness and
 * rubber setters call the observer only when the new value differs from the stored one.
 */
#include "physics/wheels/ContactPatch.h"

#include <algorithm>
#include <cmath>

#include "physics/data/Terrain.h"
#include "physics/data/TerrainBump.h"
#include "physics/reflection/PhysicsReflection.h"
#include "physics/vehicle/VectorMath.h"

using namespace physics_math;

namespace Physics {

// Compares pointers, so a record edited in place raises no call. The member is stored first, so a
// handler that reads m_terrain finds the new record.
void ContactPatch::SetTerrain(const Terrain* terrain) {
  if (terrain == m_terrain) return;
  m_terrain = terrain;
  if (m_observer != nullptr) m_observer->OnTerrainChanged(terrain);
}

void ContactPatch::SetWetPercentage(float percentage) {
  if (percentage == m_wetPercentage) return;
  m_wetPercentage = percentage;
  if (m_observer != nullptr) m_observer->OnContactChanged();
}

void ContactPatch::SetRubberPercentage(float percentage) {
  if (percentage == m_rubberPercentage) return;
  m_rubberPercentage = percentage;
  if (m_observer != nullptr) m_observer->OnContactChanged();
}

void ContactPatch::UpdateWater(bool hasWater, float waterHeight, float groundHeight) {
  // The negated test also turns away a NaN level, which would otherwise reach the division below.
  if (!(m_maxWaterLevel > 0.0f)) return;
  if (!hasWater) {
    m_waterHeight = 0.0f;
    m_waterImmersion = 0.0f;
    return;
  }
  // Water at 1.2 over ground at 1.0 with a maximum level of 0.5 gives depth 0.2 and immersion 0.4.
  // Water below the ground leaves a negative depth, while immersion stops at 0.
  m_waterHeight = waterHeight - groundHeight;
  m_waterImmersion = std::clamp(m_waterHeight / m_maxWaterLevel, 0.0f, 1.0f);
}

void ContactPatch::ApplyBumps(const KIV::GVector3& forward, float speed) {
  const Terrain* terrain = m_terrain;
  if (terrain == nullptr || terrain->bumpGenerator == nullptr) {
    m_positionBump = m_positionNoBump;
    return;
  }
  const TerrainBumpFunction& generator = *terrain->bumpGenerator;
  auto heightAt = [&](const KIV::GVector3& p) {
    float h = 0.0f;
    generator.Evaluate(p, forward, *terrain, speed, h);
    return h;
  };
  const KIV::GVector3 p0 = m_positionNoBump;
  const float h = heightAt(p0);
  // Measured from the unbumped point, so a repeated call does not pile up displacement.
  m_positionBump = p0 + m_normal * (terrain->bumpGeneratorMultiplier * h);
  if (!terrain->bumpGeneratorNormalBlending) return;

  // Two neighbours on the contact plane, raised by their own bump heights, span the bumped surface.
  const float o = terrain->bumpGeneratorNormalOffset;
  const KIV::GVector3& n = m_normal;
  // Drops the part of the offset along the normal, so the sample point stays on the contact plane
  // even on a slope.
  auto onPlane = [&](const KIV::GVector3& offset) { return p0 + (offset - n * Dot(offset, n)); };
  const KIV::GVector3 a = onPlane({o, 0.0f, 0.0f});
  const KIV::GVector3 b = onPlane({0.0f, 0.0f, o});
  const float k = terrain->bumpGeneratorNormalMultiplier;
  const KIV::GVector3 p0b = p0 + n * (k * h);
  const KIV::GVector3 ab = a + n * (k * heightAt(a));
  const KIV::GVector3 bb = b + n * (k * heightAt(b));
  // With n = (0, 1, 0), o = 0.1, k = 1 and a height of 0.01 at a alone, the edges are (0, 0, 0.1)
  // and (0.1, 0.01, 0). Their product (-0.001, 0.01, 0) leans away from the rise.
  KIV::GVector3 target = Cross(bb - p0b, ab - p0b);
  float length = std::sqrt(LengthSquared(target));
  if (!std::isfinite(length)) {
    // Neighbours far off (a huge offset) give a product beyond the floats: the same plane from the
    // edges brought to unit size first.
    auto unit = [](const KIV::GVector3& v) {
      const float largest = std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
      // A zero or non-finite edge becomes a zero vector, so the product is zero too and the normal
      // is left unchanged below.
      if (!(largest > 0.0f) || !std::isfinite(largest)) return KIV::GVector3{0.0f, 0.0f, 0.0f};
      const KIV::GVector3 scaled = v * (1.0f / largest);
      return scaled * (1.0f / std::sqrt(LengthSquared(scaled)));
    };
    target = Cross(unit(bb - p0b), unit(ab - p0b));
    length = std::sqrt(LengthSquared(target));
  }
  if (!(length > 0.0f) || !std::isfinite(length)) return;
  target = target * (1.0f / length);
  // The product's sign depends on how the edges lie; the flip keeps the normal on the side it was
  // on.
  if (Dot(target, n) < 0.0f) target = -target;
  BlendNormal(target, terrain->bumpGeneratorNormalBlendFactor);
}

void ContactPatch::BlendNormal(const KIV::GVector3& target, float factor) {
  // Factor 0 keeps the normal and 1 takes the target. Opposite vectors at 0.5 cancel to zero
  // length, and then the old normal stays.
  KIV::GVector3 blended = m_normal + (target - m_normal) * factor;
  const float length = std::sqrt(LengthSquared(blended));
  if (length > 0.0f) m_normal = blended * (1.0f / length);
}

void ContactPatch::UpdateVelocities(const KIV::GVector3& direction, const KIV::GVector3& velocity) {
  const KIV::GVector3& n = m_normal;
  KIV::GVector3 d = direction - n * Dot(direction, n);
  // Squared length: a q of 0.25 scales d by 2. At 0.001 or less d stays tiny, so the speeds along
  // m_direction and m_side come out near zero.
  const float q = LengthSquared(d);
  // Close enough to unit length stays as it is; a forward axis along the normal has no direction.
  if (q > 1.001f || (q < 0.999f && q > 0.001f)) d = d * (1.0f / std::sqrt(q));
  m_direction = d;
  m_side = Cross(m_direction, n);
  m_groundPlaneVelocity = velocity - n * Dot(velocity, n);
  m_speed = std::sqrt(LengthSquared(m_groundPlaneVelocity));
  m_longitudinalSpeed = Dot(m_groundPlaneVelocity, m_direction);
  m_sideSpeed = Dot(m_groundPlaneVelocity, m_side);
}

void ContactPatch::SetRelativeVelocity(const KIV::GVector3& v) {
  m_groundRelativeVelocity = v;
  m_longitudinalRelativeSpeed = Dot(v, m_direction);
  m_sideRelativeSpeed = Dot(v, m_side);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* ContactPatch::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  // Part of its wheel: never created from data.
  static KIV::Metadata::ActionContainer<ContactPatch> s_actions;
  static KIV::Metadata::Class s_class(sizeof(ContactPatch), nullptr, 0, "Physics::ContactPatch", nullptr, 0, nullptr,
                                      nullptr, &s_actions);
  // Must have a slot for each row written below; the count passed on is taken from how far p has
  // moved.
  static KIV::Metadata::Property s_properties[16];
  if (build.First()) {
    using C = ContactPatch;
    KIV::Metadata::Property* p = s_properties;
    MakeProperty<GVector3>(*p++, "m_positionBump", PHYSICS_MEMBER(C, m_positionBump), false);
    MakeProperty<GVector3>(*p++, "m_positionNoBump", PHYSICS_MEMBER(C, m_positionNoBump), false);
    MakeProperty<GVector3>(*p++, "m_normal", PHYSICS_MEMBER(C, m_normal), false);
    MakeProperty<GReal>(*p++, "m_rubberPercentage", PHYSICS_MEMBER(C, m_rubberPercentage), false);
    MakeProperty<GReal>(*p++, "m_wetPercentage", PHYSICS_MEMBER(C, m_wetPercentage), false);
    MakeProperty<GReal>(*p++, "m_width", PHYSICS_MEMBER(C, m_width), false);
    MakeProperty<GReal>(*p++, "m_waterHeight", PHYSICS_MEMBER(C, m_waterHeight), false);
    MakeProperty<GVector3>(*p++, "m_groundRelativeVelocity", PHYSICS_MEMBER(C, m_groundRelativeVelocity), false);
    MakeProperty<GVector3>(*p++, "m_direction", PHYSICS_MEMBER(C, m_direction), false);
    MakeProperty<GVector3>(*p++, "m_side", PHYSICS_MEMBER(C, m_side), false);
    MakeProperty<GReal>(*p++, "m_speed", PHYSICS_MEMBER(C, m_speed), false);
    MakeProperty<GReal>(*p++, "m_longitudinalSpeed", PHYSICS_MEMBER(C, m_longitudinalSpeed), false);
    MakeProperty<GReal>(*p++, "m_sideSpeed", PHYSICS_MEMBER(C, m_sideSpeed), false);
    MakeProperty<GReal>(*p++, "m_longitudinalRelativeSpeed", PHYSICS_MEMBER(C, m_longitudinalRelativeSpeed), false);
    MakeProperty<GReal>(*p++, "m_sideRelativeSpeed", PHYSICS_MEMBER(C, m_sideRelativeSpeed), false);
    s_class.SetProperties(s_properties, static_cast<int>(p - s_properties));
  }
  return &s_class;
}

#pragma GCC diagnostic pop

}  // namespace Physics
