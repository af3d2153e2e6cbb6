/*
 * Fills a vehicle's property set with defaults, deep-copies it, releases the element records it
 * owns and describes its fields to the reflection system. Construction goes through the same reset
 * that can be called later, so the reset has to cope with both an empty and a filled object. The
 * chassis and differentials hold owned pointers and are therefore copied by hand, while wheels,
 * engine and input filters are simply assigned. Element records are cloned on copying and freed
 * through one release method, which both reset and copy call.
 */
#include "vehicle/physics/GameVehicleProperties.h"

#include <cstddef>

#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"

namespace {

// The chassis table's defaults; the slipstream keys, the tyres catalogue, the transmission and the
// differentials are not the reset's.
void ResetChassis(Physics::Vehicle::Properties& p) {
  p.fMass = 2000.0f;
  p.fInertiaX = 1.2f;
  p.fInertiaY = 1.3f;
  p.fInertiaZ = 0.4f;
  p.fLinearDamping = 0.0f;
  p.fAngularDamping = 0.0f;
  p.engineToChassisTorqueFactor = {0.0f, 0.0f, 0.0f};
  p.fMinSteerRadius = 5.0f;
  p.fMinBackSteerRadius = 5.0f;
  p.fMaxSteerAngle = -1.0f;
  p.fMaxBackSteerAngle = -1.0f;
  p.fBrakeMultiplierWhenAccelerating = 1.0f;
  p.fSteerLinearity = 1.0f;
  p.fFrontUpReboundTime = 1.0f;
  p.fRearUpReboundTime = 1.0f;
  p.fAirDrag = 0.0f;
  p.fWaterDrag = 0.0f;
  p.fMaxWaterLevel = 0.0f;
  p.fBrakeForce = 2100.0f;
  p.fRearBrakeForce = -1.0f;
  p.fBrakeBalance = 1.0f;
  p.fCGHeight = 0.1f;
  p.fCGPosition = 0.0f;
  p.fWeightDPFront = -11.0f;
  p.maxSteeringWheelAngle = 1.0f;
  p.directWheelRotationFactor = 0.0f;
  p.fSmoothNormalsThreshold = 0.0f;
  p.bUseQuadCollision = true;
  p.bUseRayCastCollision = true;
  p.bEnableDamages = false;
  p.CheckSuspensionMaxCompression = true;
  p.fWheelbase = -1.0f;
}

// The wheel table's defaults; the damper record is kept.
void ResetWheel(Physics::Wheel::Properties& w) {
  // The suspension is set field by field so that its damper record survives, whereas the brake
  // below is replaced whole by a default-built one.
  Physics::Suspension::Properties& s = w.suspension;
  s.m_springStiffness = 50000.0f;
  s.m_maxCompression = -0.1f;
  s.m_maxSpeed = 10.0f;
  s.m_preloadCompression = 0.0f;
  w.brake = Physics::Brake::Properties();
  w.slipCorrection = 0.0f;
  w.slipSpeedFactor = 1.0f;
  w.bTractive = true;
  w.useNewTireModel = false;
  w.useSimplifiedTireModel = false;
  w.fNormalFactor = 0.0f;
  w.fInertia = 3.0f;
  w.fMass = 25.0f;
  w.fRadius = -1.0f;
  w.fFlatRadius = -1.0f;
  w.fStaticRigidity = 0.0f;
  w.fDynamicRigidity = 1.0f;
  w.track = -1.0f;
  w.spacerWidth = -1.0f;
  w.tyre = CObjectId("SoftSlick");
  w.fTemperatureDecayFactor = 1.0f;
  w.fWearDecayFactor = 1.0f;
}

// The two parts are owned, so the old ones are deleted and the source's cloned; a null part stays
// null. Source and target must be different objects, or the parts would be deleted before they are
// cloned.
void CopyDifferential(Physics::Differential::Properties& to, const Physics::Differential::Properties& from) {
  to.Balance = from.Balance;
  to.BalanceLimit = from.BalanceLimit;
  to.ReleaseBalance = from.ReleaseBalance;
  to.ReleaseBalanceLimit = from.ReleaseBalanceLimit;
  to.TorqueFactor = from.TorqueFactor;
  to.TorqueExponential = from.TorqueExponential;
  to.SmoothFactor = from.SmoothFactor;
  MemDelete(to.FirstPart);
  MemDelete(to.SecondPart);
  to.FirstPart = from.FirstPart != nullptr ? from.FirstPart->Clone() : nullptr;
  to.SecondPart = from.SecondPart != nullptr ? from.SecondPart->Clone() : nullptr;
}

// Written out by field because a plain assignment would share the transmission and the
// differential parts between two owners, and each would later delete them. A new chassis field
// must be added here too, or copies silently keep their old value.
void CopyChassis(Physics::Vehicle::Properties& to, const Physics::Vehicle::Properties& from) {
  to.CheckSuspensionMaxCompression = from.CheckSuspensionMaxCompression;
  MemDelete(to.Transmission);
  to.Transmission = from.Transmission != nullptr ? from.Transmission->Clone() : nullptr;
  CopyDifferential(to.CentralDifferential, from.CentralDifferential);
  CopyDifferential(to.FrontDifferential, from.FrontDifferential);
  CopyDifferential(to.RearDifferential, from.RearDifferential);
  to.maxSteeringWheelAngle = from.maxSteeringWheelAngle;
  to.directWheelRotationFactor = from.directWheelRotationFactor;
  to.fMass = from.fMass;
  to.fInertiaX = from.fInertiaX;
  to.fInertiaY = from.fInertiaY;
  to.fInertiaZ = from.fInertiaZ;
  to.fLinearDamping = from.fLinearDamping;
  to.fAngularDamping = from.fAngularDamping;
  to.engineToChassisTorqueFactor = from.engineToChassisTorqueFactor;
  to.fMinSteerRadius = from.fMinSteerRadius;
  to.fMinBackSteerRadius = from.fMinBackSteerRadius;
  to.fMaxSteerAngle = from.fMaxSteerAngle;
  to.fMaxBackSteerAngle = from.fMaxBackSteerAngle;
  to.fBrakeMultiplierWhenAccelerating = from.fBrakeMultiplierWhenAccelerating;
  to.fSteerLinearity = from.fSteerLinearity;
  to.fFrontUpReboundTime = from.fFrontUpReboundTime;
  to.fRearUpReboundTime = from.fRearUpReboundTime;
  to.fAirDrag = from.fAirDrag;
  to.fWaterDrag = from.fWaterDrag;
  to.fMaxWaterLevel = from.fMaxWaterLevel;
  to.fBrakeForce = from.fBrakeForce;
  to.fRearBrakeForce = from.fRearBrakeForce;
  to.fBrakeBalance = from.fBrakeBalance;
  to.fCGHeight = from.fCGHeight;
  to.fCGPosition = from.fCGPosition;
  to.fWeightDPFront = from.fWeightDPFront;
  // The slipstream values and the tyre type are copied although ResetChassis leaves them alone.
  to.fSlipstreamDistanceFactor = from.fSlipstreamDistanceFactor;
  to.fSlipstreamSideDistanceFactor = from.fSlipstreamSideDistanceFactor;
  to.fSlipstreamStrength = from.fSlipstreamStrength;
  to.fSlipstreamRange = from.fSlipstreamRange;
  to.tyreType = from.tyreType;
  to.fWheelbase = from.fWheelbase;
  to.fSmoothNormalsThreshold = from.fSmoothNormalsThreshold;
  to.bUseQuadCollision = from.bUseQuadCollision;
  to.bUseRayCastCollision = from.bUseRayCastCollision;
  to.bEnableDamages = from.bEnableDamages;
}

}  // namespace

GameVehicleProperties::GameVehicleProperties() { ResetToDefaults(); }

void GameVehicleProperties::SetDeviceDefaults(::InputFilter::Properties& block, int device) {
  // Keyboard and pad steer through the spring-damper filter; a wheel or motion controller steers
  // directly.
  const bool filtered = device < 2;
  block.SteerK = filtered ? 9000.0f : 0.0f;
  block.SteerDamp = filtered ? 600.0f : 0.0f;
  block.SteerLinearity = filtered ? 2.0f : 1.0f;
  block.SteerSpeedResponseFactor = 1.0f;
  block.SteerSpeedMultiplier = 1.0f;
  block.SteerMultiplier = 1.0f;
  block.ExtraSteerAngle = filtered ? 0.1f : 0.0f;
  block.OverSteerMultiplier = filtered ? 0.8f : 1.0f;
  // The same for every device, unlike OverSteerMultiplier above, which is 1 for direct steering.
  block.RealigningOverSteerMultiplier = 0.8f;
  block.SteerBrakeMultiplier = filtered ? 1.2f : 1.0f;
  block.CountersteerSpeedMultiplier = filtered ? 4.0f : 1.0f;
}

// Also drops all element records, so pointers to them held elsewhere become invalid.
// EngineNoiseFactor and the terrain friction and start help values are not touched and keep what
// they hold.
void GameVehicleProperties::ResetToDefaults() {
  minDriftAngle = 30.0f;
  ResetChassis(m_vehicle);
  // Both wheels get identical defaults, driven flag included, so any difference between front and
  // rear has to be set afterwards.
  ResetWheel(m_front);
  ResetWheel(m_rear);
  // Kept aside and put back, so the turbo charger's values outlast the engine's reset.
  const Physics::TurboCharger::Properties turbo = m_engine.turboCharger;
  m_engine.SetDefaults();
  m_engine.turboCharger = turbo;
  for (int device = 0; device < kDeviceCount; ++device) SetDeviceDefaults(inputFilter[device], device);
  ReleaseElements();
}

void GameVehicleProperties::ReleaseElements() {
  // A record the list holds twice is released once.
  for (int i = 0; i < m_elements.Count(); ++i) {
    Physics::VehicleElement::Properties* record = m_elements[i];
    if (record == nullptr) continue;
    // Later copies of the pointer are nulled before the record is deleted, and the outer loop then
    // skips them. For a list A, B, A the first pass frees A and empties the third slot, the second
    // frees B.
    for (int j = i + 1; j < m_elements.Count(); ++j) {
      if (m_elements[j] == record) m_elements[j] = nullptr;
    }
    MemDelete(record);
  }
  // The slots still hold pointers to freed records, so the list must be emptied before anyone
  // reads it again.
  m_elements.Clear();
}

void GameVehicleProperties::CopyFrom(const GameVehicleProperties& other) {
  // Has to come first: copying an object onto itself would otherwise release the very records it
  // is about to clone.
  if (this == &other) return;
  ReleaseElements();
  for (Physics::VehicleElement::Properties* record : other.m_elements) {
    if (record == nullptr) continue;
    // Each entry is cloned on its own, so a record the source lists twice becomes two separate
    // records here. Null entries and failed clones are left out, which can make this list shorter
    // than the source's.
    Physics::VehicleElement::Properties* copy = record->Clone();
    // If the list cannot take the copy, nobody else owns it, so it is deleted at once instead of
    // leaking.
    if (copy != nullptr && !m_elements.PushBack(copy)) MemDelete(copy);
  }
  // The elements were released above and the owned chassis parts are replaced here, so pointers
  // taken from this object before the copy no longer hold.
  CopyChassis(m_vehicle, other.m_vehicle);
  m_front = other.m_front;
  m_rear = other.m_rear;
  m_engine = other.m_engine;
  for (int device = 0; device < kDeviceCount; ++device) inputFilter[device] = other.inputFilter[device];
  minDriftAngle = other.minDriftAngle;
  EngineNoiseFactor = other.EngineNoiseFactor;
  TerrainFrictionMinDistanceFromTrack = other.TerrainFrictionMinDistanceFromTrack;
  TerrainFrictionMaxDistanceFromTrack = other.TerrainFrictionMaxDistanceFromTrack;
  FakeStartHelpIntensityForFirst = other.FakeStartHelpIntensityForFirst;
  FakeStartHelpIntensityForLast = other.FakeStartHelpIntensityForLast;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* GameVehicleProperties::GetMetadata() {
  using T = GameVehicleProperties;
  // The 7 must equal the number of Add calls below. The wheels, the engine and the element list
  // are not among them.
  return DescribeClass<T, 7>(
      {"GameVehicleProperties", Physics::Vehicle::DataProperties::GetMetadata()}, [](ClassProperties& p) {
        p.Add<GReal>("minDriftAngle", offsetof(T, minDriftAngle), sizeof(GReal));
        p.Add<GReal>("EngineNoiseFactor", offsetof(T, EngineNoiseFactor), sizeof(GReal));
        // One name covers the whole array: the size is that of all kDeviceCount blocks together,
        // not of a single one.
        p.Add<::InputFilter::Properties>("InputFilter", offsetof(T, inputFilter), sizeof(T::inputFilter));
        p.Add<GReal>("TerrainFrictionMinDistanceFromTrack", offsetof(T, TerrainFrictionMinDistanceFromTrack),
                     sizeof(GReal));
        p.Add<GReal>("TerrainFrictionMaxDistanceFromTrack", offsetof(T, TerrainFrictionMaxDistanceFromTrack),
                     sizeof(GReal));
        p.Add<GReal>("FakeStartHelpIntensityForFirst", offsetof(T, FakeStartHelpIntensityForFirst), sizeof(GReal));
        p.Add<GReal>("FakeStartHelpIntensityForLast", offsetof(T, FakeStartHelpIntensityForLast), sizeof(GReal));
      });
}

// Start-up objects: these records exist before the first file that names them is read.
extern const KIV::Metadata::Class* const g_forcedGameVehiclePropertiesClasses[];
// The extern declaration above gives this const array external linkage, which it would not have by
// default. Filling it calls GetMetadata during start-up.
const KIV::Metadata::Class* const g_forcedGameVehiclePropertiesClasses[] = {
    GameVehicleProperties::GetMetadata()};

#pragma GCC diagnostic pop
