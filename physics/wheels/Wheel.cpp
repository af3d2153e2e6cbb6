/*
 * Carries one wheel through a simulation step and keeps its tyre's grip data in line with the
 * ground under it. ComputeForces turns the slips left by the previous closing pass into traction
 * and torques, IntegrateRotation turns the torques into spin, and PrepareNextStep works out the
 * slips for the next step and empties the force accumulator. Changes of terrain, contact or tyre
 * mostly just raise m_terrainChanged, and the closing pass then blends the grip records once. The
 * blend finds the tyre's records, mixes them into m_currentTerrainTyreProperties and refreshes the
 * curve summaries that the old slip model reads. The reflection tables at the end publish the
 * fields by name.
 */
#include "physics/wheels/Wheel.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "kiv/meta/Instancer.h"
#include "physics/reflection/PhysicsReflection.h"
#include "physics/data/Terrain.h"
#include "physics/terrain/Terrain.h"
#include "physics/vehicle/VectorMath.h"
#include "physics/vehicle/Vehicle.h"
#include "physics/wheels/TyreForceModel.h"
#include "physics/world/World.h"

using namespace physics_math;

namespace Physics {

namespace {

constexpr float kPi = 3.14159265358979f;

const CObjectId& DryId() { return TyreConditionIds::kDry; }
const CObjectId& WetId() { return TyreConditionIds::kWet; }
const CObjectId& RubberedId() { return TyreConditionIds::kRubbered; }

// The grip reduction is left out on purpose of the comparison: it is checked separately, because
// it alone also forces the curve's shape to be worked out again. The comparison is exact, so the
// smallest change of a blend counts.
bool SameCurve(const TyreForceModel::Grip& a, const TyreForceModel::Grip& b) {
  return a.peakValue == b.peakValue && a.slipThreshold == b.slipThreshold;
}

}  // namespace

// The contact patch holds a plain pointer back to this wheel, so a wheel must stay at its address
// for its whole life.
Wheel::Wheel() : m_catalogSubscription(this) { m_sContact.m_observer = this; }

Wheel::~Wheel() {
  m_catalogSubscription.UnsubscribeAll();
  delete m_terrainFollower;
}

Wheel* Wheel::ConstructArray(int count) { return KIV::Metadata::AlignedNewArray<Wheel>(count); }

void Wheel::DestroyArray(Wheel* wheels) { KIV::Metadata::DeleteArray(wheels); }

// Only notes the change. Several notices within a step therefore cost a single blend, made in
// PrepareNextStep.
void Wheel::OnTerrainChanged(const Terrain* terrain) {
  m_terrain = terrain;
  m_terrainChanged = true;
}

void Wheel::AttachTerrainFollower(CollisionLib::Terrain* terrain) {
  // The new follower is made before the old one is deleted, so an exception while creating it
  // leaves the wheel with a valid follower.
  CollisionLib::TerrainFollower* follower = terrain != nullptr ? terrain->CreateFollower() : nullptr;
  delete m_terrainFollower;
  m_terrainFollower = follower;
}

TyresCatalog* Wheel::FindCatalog() const {
  return m_vehicle != nullptr ? m_vehicle->GetTyreType() : nullptr;
}

void Wheel::BindWorld(World* world) {
  if (m_world != nullptr || world == nullptr) return;
  m_world = world;
  m_sContact.m_world = world;
  m_terrain = world->GetDefaultTerrain();
  m_sContact.m_terrain = m_terrain;
  TyresCatalog* catalog = FindCatalog();
  // A starting tyre until Bind or SetTyreType picks one by id; m_oTyreType is not set here and
  // does not name it.
  m_tyreProperties = catalog != nullptr ? catalog->GetFirstTyre() : nullptr;
  m_terrainChanged = true;
}

bool Wheel::Bind(Properties* properties, float ratio, int groupIndex) {
  (void)ratio;  // the wear ratio reaches the wheel through the tyre decay
  m_poProperties = properties;
  const bool missing = properties == nullptr || SetTyreType(properties->tyre);
  // Null properties are reported to the caller as missing but do not set the flag, because
  // OnTyresCatalogChanged reads m_poProperties->tyre without a null check whenever the flag is
  // set.
  m_axleTyreMissing = properties != nullptr && missing;
  // The brake takes the wheel radius as it is now; a later SetRadius passes the new value on.
  m_brake.Bind(this, properties != nullptr ? &properties->brake : nullptr, m_fWheelRadius);
  m_fTireDistanceEfficiency = 1.0f;
  m_wheelGroupIdx = groupIndex;
  return missing;
}

bool Wheel::SetTyreType(const CObjectId& id) {
  TyresCatalog* catalog = FindCatalog();
  TyreProperties* tyre = catalog != nullptr ? catalog->FindTyre(id) : nullptr;
  if (tyre == nullptr) return true;
  m_oTyreType = id;
  m_tyreProperties = tyre;
  // Clearing the flag keeps a tyre chosen here from being replaced by the axle's own tyre when the
  // catalog next changes.
  m_axleTyreMissing = false;
  BlendAgain();
  return false;
}

void Wheel::BlendAgain() {
  // Without a terrain, or with a material index of 64 or more, the blend is put off to
  // PrepareNextStep by the flag.
  if (m_terrain != nullptr && m_terrain->material.index < 64) {
    UpdateTerrainTyreProperties(m_terrain);
  } else {
    m_terrainChanged = true;
  }
}

void Wheel::OnTyresCatalogChanged() {
  if (m_axleTyreMissing) {
    // SetTyreType blends by itself when it finds the tyre. When it does not, the flag stays set
    // and the next catalog change tries again.
    SetTyreType(m_poProperties->tyre);
    return;
  }
  // The tyre's records were replaced in place (the stamp names their layout): they are blended again.
  if (m_tyreProperties != nullptr && m_foundForTyre == m_tyreProperties &&
      m_foundForStamp != m_tyreProperties->GetTableStamp()) {
    BlendAgain();
  }
}

// Rolled distance, flat level, grip boost and the chosen tyre are not touched and so outlive a
// reset. The subscription is made here because the catalog is reached through the vehicle, which a
// newly constructed wheel does not have yet.
void Wheel::Reset() {
  if (TyresCatalog* catalog = FindCatalog()) m_catalogSubscription.Subscribe(&catalog->GetObservers());
  m_sData.fAngle = 0.0f;
  m_sData.fRotSpeed = 0.0f;
  m_sData.fSteer = 0.0f;
  m_fAngleStep = 0.0f;
  m_fLoad = 0.0f;
  m_fTorque = 0.0f;
  m_fBrakeTorque = 0.0f;
  m_groundDistance = 0.0f;
  m_fSlip = m_fLongitudinalSlip = m_fSideSlip = m_fSlipAngle = m_fSlipRatio = 0.0f;
  m_fCombinedSlip = 0.0f;
  m_bOnGround = false;
  m_brake.m_wheel = this;
  m_brake.m_sData.temperature = m_world != nullptr ? m_world->GetWeather().airTemperature : 0.0f;
  m_sContact.SetRelativeVelocity({});
}

void Wheel::SetRadius(float r) {
  m_fWheelRadius = r;
  // A flat tyre keeps rolling on its flat radius even when the full radius changes; the brake
  // below gets the full radius in either case.
  m_fRollingRadius = m_fFlatLevel > 0.5f ? m_fFlatWheelRadius : r;
  m_brake.m_wheelRadius = r;
}

// A radius of 0 or less, such as the tuning's default of -1, means 0.05 less than the full radius:
// 0.33 gives 0.28. SetRadius therefore has to come first.
void Wheel::SetFlatRadius(float r) { m_fFlatWheelRadius = r > 0.0f ? r : m_fWheelRadius - 0.05f; }

void Wheel::RestoreTyre() {
  m_fTireDistanceEfficiency = 1.0f;
  m_fFlatLevel = 0.0f;
}

// The radius switches rather than shrinking gradually: a level of exactly 0.5 still rolls on the
// full radius, anything above it on the flat one.
void Wheel::SetFlatLevel(float level) {
  m_fFlatLevel = level;
  m_fRollingRadius = level > 0.5f ? m_fFlatWheelRadius : m_fWheelRadius;
}

float Wheel::GetSideCorneringStiffness() const {
  const TyreForceModel::Grip& side = m_currentTerrainTyreProperties.m_grip.sideGrip;
  // At 80 % of the threshold the curve stands at 0.944 of its peak, so a peak of 1.2 with a
  // threshold of 0.1 gives 1.1328 / 0.08, about 14.2.
  const float x = 0.8f * side.slipThreshold;
  if (x == 0.0f) return 0.0f;
  return TyreForceModel::EvaluateGrip(side, x) / x;
}

void Wheel::SetAligningTorqueCoefficients(float a, float b, float c) {
  m_aligningTorqueCoefficients[0] = a;
  m_aligningTorqueCoefficients[1] = b;
  m_aligningTorqueCoefficients[2] = c;
}

// ---- Terrain tyre properties

void Wheel::UpdateTerrainTyreProperties(const Terrain* terrain) {
  // Leaves m_terrainChanged as it is, so a wheel still lacking a terrain or tyre is tried again in
  // the next closing pass.
  if (terrain == nullptr || m_tyreProperties == nullptr) return;
  TyreProperties& tyre = *m_tyreProperties;
  const CObjectId& material = terrain->material.id;
  // The records found last time are still the ones the searches would find.
  const bool found = m_foundForTyre == &tyre && m_foundForStamp == tyre.GetTableStamp() &&
                     m_foundForMaterial == material.ToUInt64();
  // The search goes from the record for this material to the tyre's default for the condition. A
  // cached record is never null, since the cache is filled only after a dry one was found.
  TerrainProperties* dry = found ? m_dryTyreProperties : tyre.FindTerrainProperties(material, DryId());
  if (dry == nullptr) dry = tyre.FindDefaultProperties(DryId());
  // Nothing to blend from: the wheel keeps the grip it had.
  if (dry == nullptr) {
    // Lowering the flag stops the same fruitless search from running every step; a later change of
    // terrain, contact or tyre raises it again.
    m_terrainChanged = false;
    return;
  }
  if (!found) {
    // Wet and rubbered fall back on the dry record last, so both pointers are valid after this and
    // blending towards a condition the tyre lacks simply mixes dry with dry.
    auto otherOrDry = [&](const CObjectId& condition) {
      TerrainProperties* record = tyre.FindTerrainProperties(material, condition);
      if (record == nullptr) record = tyre.FindDefaultProperties(condition);
      return record != nullptr ? record : dry;
    };
    m_dryTyreProperties = dry;
    m_wetTyreProperties = otherOrDry(WetId());
    m_rubberedTyreProperties = otherOrDry(RubberedId());
    // These three values are the key of the cache: another tyre, a new table stamp or another
    // material makes the next blend search again. A change of wetness or rubber alone reuses the
    // records and only mixes them anew.
    m_foundForTyre = &tyre;
    m_foundForStamp = tyre.GetTableStamp();
    m_foundForMaterial = material.ToUInt64();
  }

  // Copies, not references, because the Lerp below overwrites the record they are compared with.
  const TyreForceModel::Grip oldLongitudinal = m_currentTerrainTyreProperties.m_grip.longitudinalGrip;
  const TyreForceModel::Grip oldSide = m_currentTerrainTyreProperties.m_grip.sideGrip;
  // Wetness wins over rubber.
  if (m_sContact.m_wetPercentage > 0.0f) {
    m_currentTerrainTyreProperties.Lerp(m_sContact.m_wetPercentage, *dry, *m_wetTyreProperties);
  } else {
    m_currentTerrainTyreProperties.Lerp(m_sContact.m_rubberPercentage, *dry, *m_rubberedTyreProperties);
  }
  // The blend keeps the dry record's name and condition however wet or rubbered the surface is.
  m_currentTerrainTyreProperties.m_name = dry->m_name;
  m_currentTerrainTyreProperties.m_condition = dry->m_condition;

  const TyreForceModel::Grip& longitudinal = m_currentTerrainTyreProperties.m_grip.longitudinalGrip;
  const TyreForceModel::Grip& side = m_currentTerrainTyreProperties.m_grip.sideGrip;
  // The four flags tell UpdateGripCurves which summaries to redo. They are set afresh by each
  // blend, not cleared after use.
  m_longitudinalCurveChanged = !SameCurve(longitudinal, oldLongitudinal);
  m_longitudinalReductionChanged = longitudinal.gripReduction != oldLongitudinal.gripReduction;
  m_sideCurveChanged = !SameCurve(side, oldSide);
  m_sideReductionChanged = side.gripReduction != oldSide.gripReduction;
  UpdateGripCurves();
}

void Wheel::UpdateGripCurves() {
  if (m_dryTyreProperties == nullptr || m_wetTyreProperties == nullptr) return;
  const TyreProperties::GripProperties& grip = m_currentTerrainTyreProperties.m_grip;
  const TyreForceModel::Grip& l = grip.longitudinalGrip;
  const TyreForceModel::Grip& s = grip.sideGrip;
  m_coldTyreGrip = grip.coldTyreGripPercentage;
  m_wornOutTyreGrip = grip.wornOutTyreGripPercentage;
  if (m_longitudinalReductionChanged) {
    // The slip derived below depends on the shape, so a new shape forces it to be redone even when
    // peak and threshold stayed the same.
    m_longitudinalCurveChanged = true;
    // The shape solves sin(shape * pi / 2) = reduction on the falling side of the sine: a
    // reduction of 0.8 gives about 1.41, 0 gives 2 and 1 gives 1.
    m_longitudinalGripShape = 2.0f - 2.0f * LimitedAsin(l.gripReduction) / kPi;
  }
  if (m_sideReductionChanged) {
    // The side curve may also have a reduction of 1 or more, where the other formula applies: a
    // reduction of 2 gives 4 * asin(0.5) / pi, about 0.67.
    m_sideCurveChanged = true;
    m_sideGripShape = s.gripReduction < 1.0f ? 2.0f - 2.0f * LimitedAsin(s.gripReduction) / kPi
                                             : 4.0f * LimitedAsin(1.0f / s.gripReduction) / kPi;
  }
  if (m_longitudinalCurveChanged) {
    m_longitudinalGripPeak = l.peakValue;
    // A curve that never falls below its peak has its peak at the threshold.
    m_longitudinalGripSlip = l.gripReduction < 1.0f
                                 ? l.slipThreshold / m_longitudinalShapeTangent.Of(m_longitudinalGripShape)
                                 : l.slipThreshold;
  }
  if (m_sideCurveChanged) {
    if (s.gripReduction < 1.0f) {
      m_sideGripPeak = s.peakValue;
      m_sideGripSlip = s.slipThreshold / m_sideShapeTangent.Of(m_sideGripShape);
    } else {
      // With a reduction of 1 or more the grip does not drop past the threshold, so the highest
      // value is the one reached at the far end, peak times reduction.
      m_sideGripPeak = s.peakValue * s.gripReduction;
      m_sideGripSlip = s.slipThreshold;
    }
  }
  m_terrainChanged = false;
}

float Wheel::ShapeTangent::Of(float shape) {
  // Comparing bits instead of floats lets even a NaN shape match itself and keep its cached value.
  // The known flag is needed because the initial bits of 0 are also those of a shape of 0.
  const KIV::uint32 bits = std::bit_cast<KIV::uint32>(shape);
  if (!known || bits != shapeBits) {
    value = std::tan(kPi / (2.0f * shape));
    shapeBits = bits;
    known = true;
  }
  return value;
}

// ---- Forces

void Wheel::ComputeForces() {
  const KIV::GVector3& n = m_sContact.m_normal;
  // The load is the part of the force that presses into the ground: a normal of (0, 1, 0) and a
  // force of (100, -3000, 0) give a load of 3000. A force pulling away from the ground gives a
  // negative load and takes the branch without traction.
  m_fLoad = -Dot(n, m_vForce);
  if (m_bOnGround && m_fLoad > 0.0f) {
    // The ground carries the part along the normal, so only the part along the surface remains,
    // (100, 0, 0) in the example above, before the traction is added to it. In the air the force
    // is kept whole.
    m_vForce = m_vForce - n * Dot(n, m_vForce);
    const float normalFactor = m_poProperties != nullptr ? m_poProperties->fNormalFactor : 0.0f;
    ComputeTraction(TyreForceModel::EffectiveLoad(m_fLoad, n.y, normalFactor));
  } else {
    m_fSlip = m_fLongitudinalSlip = m_fCombinedSlip = m_fSideSlip = m_fSlipAngle = m_fSlipRatio = 0.0f;
    m_fLoad = 0.0f;
    m_vTraction = {};
  }
  m_vForce = m_vForce + m_vTraction;
  // Traction acts back on the wheel: 1000 forward at a rolling radius of 0.3 gives -300, which
  // slows the spin. The torque is assigned and not accumulated, so any other torque has to be
  // added after this call and before IntegrateRotation.
  m_fTorque = -Dot(m_sContact.m_direction, m_vTraction) * m_fRollingRadius;
  m_fBrakeTorque = m_brake.m_modulation * m_brake.m_brakeTorque;
  ComputeWaterDrag();
}

// Works with the slip angle and ratio that ComputeSlip stored in the previous closing pass. A
// wheel without a tuning record gets no slip correction and uses both grip curves.
void Wheel::ComputeTraction(float load) {
  const TyreProperties::GripProperties& grip = m_currentTerrainTyreProperties.m_grip;
  const Properties* record = m_poProperties;
  const TyreForceModel::Traction t = TyreForceModel::ComputeTraction(
      m_fSlipAngle, m_fSlipRatio, record != nullptr ? record->slipCorrection : 0.0f, grip.longitudinalGrip,
      grip.sideGrip, record != nullptr && record->longitudinalGripOnly, load);
  m_fCombinedSlip = t.combinedSlip;
  m_fLongitudinalSlip = t.longitudinalSlip;
  m_fSideSlip = t.sideSlip;
  m_fSlip = t.slip;
  m_vTraction = (m_sContact.m_direction * t.longitudinalForce + m_sContact.m_side * t.sideForce) *
                (m_fTireGripBoost * m_fTireDistanceEfficiency);
  const float vehicleSpeed = m_vehicle != nullptr ? m_vehicle->m_fSpeed : 0.0f;
  // For a nearly still vehicle and wheel the excess slips are cleared, so that readers do not take
  // it for sliding. The traction computed above and the combined slip stay.
  if (vehicleSpeed < 1.0f && std::fabs(m_sData.fRotSpeed) < 0.5f) {
    m_fLongitudinalSlip = m_fSideSlip = m_fSlip = 0.0f;
  }
}

void Wheel::ComputeWaterDrag() {
  const float immersion = m_sContact.m_waterImmersion;
  const Vehicle::Properties* tuning = m_vehicle != nullptr ? m_vehicle->GetProperties() : nullptr;
  if (immersion > 0.0f && tuning != nullptr) {
    const float speed = std::sqrt(LengthSquared(m_vSpeed));
    // Grows with the square of the speed and points against it: speed 10, fWaterDrag 0.5 and
    // immersion 0.2 give a drag of 10. It is kept in its own field and not added to m_vForce here.
    m_vWaterDrag = m_vSpeed * (-speed * tuning->fWaterDrag * immersion);
  } else {
    m_vWaterDrag = {};
  }
}

// ---- Slips

void Wheel::ComputeSlip() {
  if (!m_bOnGround) {
    m_fSlip = m_fLongitudinalSlip = m_fCombinedSlip = m_fSideSlip = m_fSlipAngle = m_fSlipRatio = 0.0f;
    m_sContact.SetRelativeVelocity({});
    return;
  }
  ContactPatch& c = m_sContact;
  // The tread's speed over the ground: a spin of 100 at a radius of 0.3 over a forward ground
  // velocity of 28 leaves 2 along the wheel's direction. A freely rolling wheel has about 0, a
  // locked one the reverse of the ground velocity.
  const KIV::GVector3 u = c.m_direction * (m_sData.fRotSpeed * m_fRollingRadius) - c.m_groundPlaneVelocity;
  // Stored before the models run, because the old model and the fade below read relative speeds
  // back from the contact patch.
  c.SetRelativeVelocity(u);
  if (m_poProperties != nullptr && m_poProperties->useNewTireModel) {
    const KIV::GVector3 scaled = u * TyreForceModel::NewModelVelocityScale(c.m_speed);
    const float lowSpeed = TyreForceModel::NewModelLowSpeedFactor(c.m_longitudinalSpeed);
    m_fSlipRatio = Dot(c.m_direction, scaled) * lowSpeed;
    m_fSlipAngle = Dot(c.m_side, scaled) * lowSpeed;
    return;
  }
  m_fSlipRatio = ComputeSlipRatioOld();
  m_fSlipAngle = ComputeSlipAngleOld();
  const Vehicle* vehicle = m_vehicle;
  if (vehicle == nullptr || !(vehicle->m_fSpeed < 1.0f)) return;
  const float r = std::fabs(c.m_sideRelativeSpeed);
  // In a nearly still vehicle the slip angle fades with the sideways speed at the contact, since
  // atan2 gives large angles even for tiny speeds. A side speed of 0.3 halves the angle.
  if (r < 0.6f) m_fSlipAngle *= r / 0.6f;
  // Without an engine the gearbox counts as in neutral.
  const bool neutralOrUndriven = true;
  if (neutralOrUndriven && vehicle->m_fThrottle < 0.001f && vehicle->m_fFrontBrake < 0.001f &&
      vehicle->m_fRearBrake < 0.001f) {
    m_fSlipRatio *= 0.2f;
  }
}

float Wheel::ComputeSlipRatioOld() const {
  return TyreForceModel::SlipRatioOld(m_sContact.m_longitudinalSpeed, m_sContact.m_longitudinalRelativeSpeed,
                                      m_longitudinalGripSlip);
}

float Wheel::ComputeSlipAngleOld() const {
  return TyreForceModel::SlipAngleOld(m_sContact.m_longitudinalSpeed, m_sContact.m_sideSpeed,
                                      LengthSquared(m_sContact.m_groundPlaneVelocity));
}

// ---- Integration

void Wheel::IntegrateRotation(float dt) {
  // A wheel without tuning has an inertia of 0, which leaves its spin unchanged; its angle still
  // advances with that spin.
  const float inertia = m_poProperties != nullptr ? m_poProperties->fInertia : 0.0f;
  const float spin = TyreForceModel::IntegrateSpin(m_sData.fRotSpeed, m_fTorque, m_fBrakeTorque, inertia, dt);
  m_sData.fRotSpeed = spin;
  // The new spin is used, not the one before the step: spin 50 over 0.01 turns the wheel by 0.5.
  m_fAngleStep = spin * dt;
  m_sData.fAngle += m_fAngleStep;
  // The distance is signed, so rolling backwards takes away from it, and turning in the air does
  // not count.
  if (m_bOnGround) m_sData.m_fRolledDistance += m_fRollingRadius * m_fAngleStep;
  const float speed = m_vehicle != nullptr ? m_vehicle->m_fSpeed : 0.0f;
  const float air = m_world != nullptr ? m_world->GetWeather().airTemperature : 0.0f;
  m_brake.UpdateTemperature(spin, speed, air, dt);
}

void Wheel::PrepareNextStep() {
  // The blend comes first because the old slip model reads the grip slip it refreshes, and the
  // velocities come before ComputeSlip, which reads them from the contact.
  if (m_terrainChanged) UpdateTerrainTyreProperties(m_terrain);
  m_sContact.UpdateVelocities(m_vDir, m_vSpeed);
  ComputeSlip();
  m_vTraction = {};
  // Keeps the step's final force readable after the accumulator is emptied for the next one.
  m_vPreviousForce = m_vForce;
  m_vForce = {};
  // The efficiency lasts for one step: unless it is written again before the next force pass, it
  // counts as 1 there.
  m_fTireDistanceEfficiency = 1.0f;
}

// ---- Metadata

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* Wheel::Properties::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::InstancerImpl<Properties> s_instancer;
  static KIV::Metadata::ActionContainer<Properties> s_actions;
  static KIV::Metadata::Class s_class(sizeof(Properties), nullptr, 0, "Physics::Wheel::Properties", nullptr, 0,
                                      nullptr, &s_instancer, &s_actions);
  // The size must match the entries made below: p moves on with each one unchecked, so an
  // additional entry needs a larger array or it is written past the end. The tables are static
  // because the class object goes on using them after the call.
  static KIV::Metadata::Property s_properties[18];
  if (build.First()) {
    using P = Properties;
    KIV::Metadata::Property* p = s_properties;
    MakeProperty<GReal>(*p++, "slipCorrection", PHYSICS_MEMBER(P, slipCorrection), false);
    MakeProperty<GReal>(*p++, "slipSpeedFactor", PHYSICS_MEMBER(P, slipSpeedFactor), false);
    MakeProperty<GBool>(*p++, "bTractive", PHYSICS_MEMBER(P, bTractive), false);
    MakeProperty<GBool>(*p++, "useNewTireModel", PHYSICS_MEMBER(P, useNewTireModel), false);
    MakeProperty<GReal>(*p++, "fNormalFactor", PHYSICS_MEMBER(P, fNormalFactor), false);
    MakeProperty<GReal>(*p++, "fInertia", PHYSICS_MEMBER(P, fInertia), false);
    MakeProperty<GReal>(*p++, "fMass", PHYSICS_MEMBER(P, fMass), false);
    MakeProperty<GReal>(*p++, "fRadius", PHYSICS_MEMBER(P, fRadius), false);
    MakeProperty<GReal>(*p++, "fFlatRadius", PHYSICS_MEMBER(P, fFlatRadius), false);
    MakeProperty<GReal>(*p++, "fStaticRigidity", PHYSICS_MEMBER(P, fStaticRigidity), false);
    MakeProperty<GReal>(*p++, "fDynamicRigidity", PHYSICS_MEMBER(P, fDynamicRigidity), false);
    MakeProperty<GReal>(*p++, "track", PHYSICS_MEMBER(P, track), false);
    MakeProperty<GReal>(*p++, "spacerWidth", PHYSICS_MEMBER(P, spacerWidth), false);
    MakeProperty<CObjectId>(*p++, "tyre", PHYSICS_MEMBER(P, tyre), false);
    MakeProperty<Suspension::Properties>(*p++, "suspension", PHYSICS_MEMBER(P, suspension), false);
    MakeProperty<Brake::Properties>(*p++, "brake", PHYSICS_MEMBER(P, brake), false);
    MakeProperty<GReal>(*p++, "fTemperatureDecayFactor", PHYSICS_MEMBER(P, fTemperatureDecayFactor), false);
    MakeProperty<GReal>(*p++, "fWearDecayFactor", PHYSICS_MEMBER(P, fWearDecayFactor), false);
    s_class.SetProperties(s_properties, static_cast<int>(p - s_properties));
  }
  return &s_class;
}

KIV::Metadata::Class* Wheel::SBackupable::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::InstancerImpl<SBackupable> s_instancer;
  static KIV::Metadata::ActionContainer<SBackupable> s_actions;
  static KIV::Metadata::Class s_class(sizeof(SBackupable), nullptr, 0, "Physics::Wheel::SBackupable", nullptr, 0,
                                      nullptr, &s_instancer, &s_actions);
  // The rolled distance has no entry here, so code that walks these properties sees the angle, the
  // spin and the steering only.
  static KIV::Metadata::Property s_properties[3];
  if (build.First()) {
    MakeProperty<GReal>(s_properties[0], "fAngle", PHYSICS_MEMBER(SBackupable, fAngle), false);
    MakeProperty<GReal>(s_properties[1], "fRotSpeed", PHYSICS_MEMBER(SBackupable, fRotSpeed), false);
    MakeProperty<GReal>(s_properties[2], "fSteer", PHYSICS_MEMBER(SBackupable, fSteer), false);
    s_class.SetProperties(s_properties, 3);
  }
  return &s_class;
}

KIV::Metadata::Class* Wheel::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  // The vehicle's counted wheel array builds its wheels; data creates none alone.
  static KIV::Metadata::ActionContainer<Wheel> s_actions;
  static KIV::Metadata::Class s_class(sizeof(Wheel), nullptr, 0, "Physics::Wheel", nullptr, 0, nullptr, nullptr,
                                      &s_actions);
  // As in the tuning's table, the size has to grow with the entries. The nested contact, state,
  // brake and blended tyre record are entered under their own types.
  static KIV::Metadata::Property s_properties[31];
  if (build.First()) {
    using W = Wheel;
    KIV::Metadata::Property* p = s_properties;
    MakeProperty<GReal>(*p++, "m_fSlip", PHYSICS_MEMBER(W, m_fSlip), false);
    MakeProperty<GReal>(*p++, "m_fLongitudinalSlip", PHYSICS_MEMBER(W, m_fLongitudinalSlip), false);
    MakeProperty<GReal>(*p++, "m_fSideSlip", PHYSICS_MEMBER(W, m_fSideSlip), false);
    MakeProperty<GReal>(*p++, "m_fSlipAngle", PHYSICS_MEMBER(W, m_fSlipAngle), false);
    MakeProperty<GReal>(*p++, "m_fSlipRatio", PHYSICS_MEMBER(W, m_fSlipRatio), false);
    MakeProperty<GBool>(*p++, "m_bIsSteering", PHYSICS_MEMBER(W, m_bIsSteering), false);
    MakeProperty<GVector3>(*p++, "m_vTraction", PHYSICS_MEMBER(W, m_vTraction), false);
    MakeProperty<GVector3>(*p++, "m_vForce", PHYSICS_MEMBER(W, m_vForce), false);
    MakeProperty<GVector3>(*p++, "m_vSpeed", PHYSICS_MEMBER(W, m_vSpeed), false);
    MakeProperty<GVector3>(*p++, "m_vSide", PHYSICS_MEMBER(W, m_vSide), false);
    MakeProperty<GVector3>(*p++, "m_vDir", PHYSICS_MEMBER(W, m_vDir), false);
    MakeProperty<GReal>(*p++, "m_fUnderground", PHYSICS_MEMBER(W, m_fUnderground), false);
    MakeProperty<GReal>(*p++, "m_fLoad", PHYSICS_MEMBER(W, m_fLoad), false);
    MakeProperty<GReal>(*p++, "m_fTorque", PHYSICS_MEMBER(W, m_fTorque), false);
    MakeProperty<GReal>(*p++, "m_fBrakeTorque", PHYSICS_MEMBER(W, m_fBrakeTorque), false);
    MakeProperty<GReal>(*p++, "m_groundDistance", PHYSICS_MEMBER(W, m_groundDistance), false);
    MakeProperty<ContactPatch>(*p++, "m_sContact", PHYSICS_MEMBER(W, m_sContact), false);
    MakeProperty<GReal>(*p++, "m_fWheelRadius", PHYSICS_MEMBER(W, m_fWheelRadius), false);
    MakeProperty<GReal>(*p++, "m_fFlatWheelRadius", PHYSICS_MEMBER(W, m_fFlatWheelRadius), false);
    MakeProperty<Properties*>(*p++, "m_poProperties", PHYSICS_MEMBER(W, m_poProperties), false);
    MakeProperty<CObjectId>(*p++, "m_oTyreType", PHYSICS_MEMBER(W, m_oTyreType), false);
    MakeProperty<GReal>(*p++, "m_width", PHYSICS_MEMBER(W, m_width), false);
    MakeProperty<GVector3>(*p++, "m_vUp", PHYSICS_MEMBER(W, m_vUp), false);
    MakeProperty<GVector3>(*p++, "m_vPos", PHYSICS_MEMBER(W, m_vPos), false);
    MakeProperty<GBool>(*p++, "m_bOnGround", PHYSICS_MEMBER(W, m_bOnGround), false);
    MakeProperty<SBackupable>(*p++, "m_sData", PHYSICS_MEMBER(W, m_sData), false);
    MakeProperty<Brake>(*p++, "m_brake", PHYSICS_MEMBER(W, m_brake), false);
    MakeProperty<GReal>(*p++, "m_fTireDistanceEfficiency", PHYSICS_MEMBER(W, m_fTireDistanceEfficiency), false);
    MakeProperty<GReal>(*p++, "m_fTireGripBoost", PHYSICS_MEMBER(W, m_fTireGripBoost), false);
    MakeProperty<TerrainProperties>(*p++, "m_currentTerrainTyreProperties",
                                    PHYSICS_MEMBER(W, m_currentTerrainTyreProperties), false);
    MakeProperty<GInt>(*p++, "m_wheelGroupIdx", PHYSICS_MEMBER(W, m_wheelGroupIdx), false);
    s_class.SetProperties(s_properties, static_cast<int>(p - s_properties));
  }
  return &s_class;
}

#pragma GCC diagnostic pop

}  // namespace Physics
