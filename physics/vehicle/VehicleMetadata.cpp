// The reflected classes of the vehicle and its records.
#include "physics/reflection/PhysicsReflection.h"
#include "physics/vehicle/Vehicle.h"
#include "physics/wheels/Suspension.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace Physics {

// Describes the control input field by field. The description lives in function statics, so every
// call returns the same object. The functions below follow the same pattern: take the guard, set
// up the statics, fill the table on the first build, return the class.
KIV::Metadata::Class* Vehicle::Input::GetMetadata() {
  // With constinit the guard's state is initialised at compile time, so it is ready even if
  // another static initialiser calls this function early.
  static constinit KIV::Metadata::BuildOnce s_built;
  // The guard is a local that lives until the return, so it spans both the construction of the
  // statics and the filling of the table.
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::InstancerImpl<Input> s_instancer;
  static KIV::Metadata::ActionContainer<Input> s_actions;
  static KIV::Metadata::Class s_class(sizeof(Input), nullptr, 0, "Physics::Vehicle::Input", nullptr, 0, nullptr,
                                      &s_instancer, &s_actions);
  // The size has to agree with the highest index below and with the count given to SetProperties:
  // indexes 0 to 9, count 10.
  static KIV::Metadata::Property s_properties[10];
  if (build.First()) {
    MakeProperty<GUInt8>(s_properties[0], "cThrottle", PHYSICS_MEMBER(Input, cThrottle), false);
    // The b fields are registered as whole bytes, not as GBool, so their type must stay one byte
    // wide to match.
    MakeProperty<GUInt8>(s_properties[1], "bShiftUp", PHYSICS_MEMBER(Input, bShiftUp), false);
    MakeProperty<GUInt8>(s_properties[2], "cFrontBrake", PHYSICS_MEMBER(Input, cFrontBrake), false);
    MakeProperty<GUInt8>(s_properties[3], "bShiftDown", PHYSICS_MEMBER(Input, bShiftDown), false);
    MakeProperty<GUInt8>(s_properties[4], "cRearBrake", PHYSICS_MEMBER(Input, cRearBrake), false);
    MakeProperty<GUInt8>(s_properties[5], "bReverse", PHYSICS_MEMBER(Input, bReverse), false);
    // Steering, driver and weight are signed bytes, so they can express both directions around
    // zero, -128 to 127. Throttle and brakes are unsigned, 0 to 255.
    MakeProperty<GInt8>(s_properties[6], "cSteer", PHYSICS_MEMBER(Input, cSteer), false);
    MakeProperty<GInt8>(s_properties[7], "cDriver", PHYSICS_MEMBER(Input, cDriver), false);
    MakeProperty<GInt8>(s_properties[8], "cWeight", PHYSICS_MEMBER(Input, cWeight), false);
    MakeProperty<GUInt8>(s_properties[9], "bRespawn", PHYSICS_MEMBER(Input, bRespawn), false);
    s_class.SetProperties(s_properties, 10);
  }
  return &s_class;
}

KIV::Metadata::Class* Vehicle::SBackupable::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::InstancerImpl<SBackupable> s_instancer;
  static KIV::Metadata::ActionContainer<SBackupable> s_actions;
  // This name has no "Physics::" in front, unlike the input's. A lookup by name needs this exact
  // spelling.
  static KIV::Metadata::Class s_class(sizeof(SBackupable), nullptr, 0, "Vehicle::SBackupable", nullptr, 0, nullptr,
                                      &s_instancer, &s_actions);
  static KIV::Metadata::Property s_properties[5];
  // Vehicle registers this whole structure as its "m_sData" property, so a field added here also
  // becomes reachable through the vehicle.
  if (build.First()) {
    MakeProperty<GReal>(s_properties[0], "fBrakeEfficiency", PHYSICS_MEMBER(SBackupable, fBrakeEfficiency), false);
    MakeProperty<GReal>(s_properties[1], "fDistance", PHYSICS_MEMBER(SBackupable, fDistance), false);
    MakeProperty<GReal>(s_properties[2], "steerDamage", PHYSICS_MEMBER(SBackupable, steerDamage), false);
    MakeProperty<GInt>(s_properties[3], "iRespawnTimer", PHYSICS_MEMBER(SBackupable, iRespawnTimer), false);
    MakeProperty<GInt>(s_properties[4], "iRandSeed", PHYSICS_MEMBER(SBackupable, iRandSeed), false);
    s_class.SetProperties(s_properties, 5);
  }
  return &s_class;
}

// Describes the tuning record of the vehicle itself. It appears in two places: embedded by value
// in DataProperties as "Vehicle", and by pointer from a live vehicle as "m_poProperties".
KIV::Metadata::Class* Vehicle::Properties::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::InstancerImpl<Properties> s_instancer;
  static KIV::Metadata::ActionContainer<Properties> s_actions;
  static KIV::Metadata::Class s_class(sizeof(Properties), nullptr, 0, "Physics::Vehicle::Properties", nullptr, 0,
                                      nullptr, &s_instancer, &s_actions);
  // One slot for each of the 38 registrations below. The cursor has no bounds check, so a new
  // property needs a larger array first, or it would write past the end.
  static KIV::Metadata::Property s_properties[38];
  if (build.First()) {
    // The cursor moves on with each registration, so the order of the lines is the order of the
    // table and no index has to be renumbered.
    KIV::Metadata::Property* p = s_properties;
    using P = Properties;
    MakeProperty<GBool>(*p++, "CheckSuspensionMaxCompression", PHYSICS_MEMBER(P, CheckSuspensionMaxCompression), false);
    // The transmission record is held by pointer and registered as owned, while the three
    // differentials after it are embedded by value.
    MakeOwnedProperty<TransmissionPart::Properties*>(*p++, "Transmission", PHYSICS_MEMBER(P, Transmission));
    MakeProperty<Differential::Properties>(*p++, "CentralDifferential", PHYSICS_MEMBER(P, CentralDifferential), false);
    MakeProperty<Differential::Properties>(*p++, "FrontDifferential", PHYSICS_MEMBER(P, FrontDifferential), false);
    MakeProperty<Differential::Properties>(*p++, "RearDifferential", PHYSICS_MEMBER(P, RearDifferential), false);
    MakeProperty<GReal>(*p++, "maxSteeringWheelAngle", PHYSICS_MEMBER(P, maxSteeringWheelAngle), false);
    MakeProperty<GReal>(*p++, "directWheelRotationFactor", PHYSICS_MEMBER(P, directWheelRotationFactor), false);
    MakeProperty<GReal>(*p++, "fMass", PHYSICS_MEMBER(P, fMass), false);
    MakeProperty<GReal>(*p++, "fInertiaX", PHYSICS_MEMBER(P, fInertiaX), false);
    MakeProperty<GReal>(*p++, "fInertiaY", PHYSICS_MEMBER(P, fInertiaY), false);
    MakeProperty<GReal>(*p++, "fInertiaZ", PHYSICS_MEMBER(P, fInertiaZ), false);
    MakeProperty<GReal>(*p++, "fLinearDamping", PHYSICS_MEMBER(P, fLinearDamping), false);
    MakeProperty<GReal>(*p++, "fAngularDamping", PHYSICS_MEMBER(P, fAngularDamping), false);
    MakeProperty<GVector3>(*p++, "engineToChassisTorqueFactor", PHYSICS_MEMBER(P, engineToChassisTorqueFactor), false);
    MakeProperty<GReal>(*p++, "fMinSteerRadius", PHYSICS_MEMBER(P, fMinSteerRadius), false);
    MakeProperty<GReal>(*p++, "fMinBackSteerRadius", PHYSICS_MEMBER(P, fMinBackSteerRadius), false);
    // A plain real here, whereas the vehicle's own m_fMaxSteer goes through MakeAngleProperty; the
    // two are not registered alike.
    MakeProperty<GReal>(*p++, "fMaxSteerAngle", PHYSICS_MEMBER(P, fMaxSteerAngle), false);
    MakeProperty<GReal>(*p++, "fMaxBackSteerAngle", PHYSICS_MEMBER(P, fMaxBackSteerAngle), false);
    MakeProperty<GReal>(*p++, "fBrakeMultiplierWhenAccelerating", PHYSICS_MEMBER(P, fBrakeMultiplierWhenAccelerating),
                        false);
    MakeProperty<GReal>(*p++, "fSteerLinearity", PHYSICS_MEMBER(P, fSteerLinearity), false);
    MakeProperty<GReal>(*p++, "fFrontUpReboundTime", PHYSICS_MEMBER(P, fFrontUpReboundTime), false);
    MakeProperty<GReal>(*p++, "fRearUpReboundTime", PHYSICS_MEMBER(P, fRearUpReboundTime), false);
    MakeProperty<GReal>(*p++, "fAirDrag", PHYSICS_MEMBER(P, fAirDrag), false);
    MakeProperty<GReal>(*p++, "fWaterDrag", PHYSICS_MEMBER(P, fWaterDrag), false);
    MakeProperty<GReal>(*p++, "fMaxWaterLevel", PHYSICS_MEMBER(P, fMaxWaterLevel), false);
    // GetMaxBrakingDeceleration does not read these brake forces directly; it takes the force from
    // the properties of each wheel's brake.
    MakeProperty<GReal>(*p++, "fBrakeForce", PHYSICS_MEMBER(P, fBrakeForce), false);
    MakeProperty<GReal>(*p++, "fRearBrakeForce", PHYSICS_MEMBER(P, fRearBrakeForce), false);
    MakeProperty<GReal>(*p++, "fBrakeBalance", PHYSICS_MEMBER(P, fBrakeBalance), false);
    // GetMaxBrakingDeceleration uses this height as the lever that moves load to the front axle
    // under braking. Without a record it takes zero, which means no transfer unless a rider raises
    // the centre.
    MakeProperty<GReal>(*p++, "fCGHeight", PHYSICS_MEMBER(P, fCGHeight), false);
    // Divided by the vehicle's m_wheelbase, this gives the share of the load on the front axle:
    // without a rider, 0.84 over 1.4 puts 0.6 on the front and 0.4 on the rear.
    MakeProperty<GReal>(*p++, "fCGPosition", PHYSICS_MEMBER(P, fCGPosition), false);
    MakeProperty<GReal>(*p++, "fWeightDPFront", PHYSICS_MEMBER(P, fWeightDPFront), false);
    MakeProperty<GReal>(*p++, "fSlipstreamDistanceFactor", PHYSICS_MEMBER(P, fSlipstreamDistanceFactor), false);
    MakeProperty<GReal>(*p++, "fSlipstreamSideDistanceFactor", PHYSICS_MEMBER(P, fSlipstreamSideDistanceFactor), false);
    MakeProperty<GReal>(*p++, "fWheelbase", PHYSICS_MEMBER(P, fWheelbase), false);
    MakeProperty<GReal>(*p++, "fSmoothNormalsThreshold", PHYSICS_MEMBER(P, fSmoothNormalsThreshold), false);
    MakeProperty<GBool>(*p++, "bUseQuadCollision", PHYSICS_MEMBER(P, bUseQuadCollision), false);
    MakeProperty<GBool>(*p++, "bUseRayCastCollision", PHYSICS_MEMBER(P, bUseRayCastCollision), false);
    MakeProperty<GBool>(*p++, "bEnableDamages", PHYSICS_MEMBER(P, bEnableDamages), false);
    // The count comes from the cursor, so it follows the number of registrations by itself.
    s_class.SetProperties(s_properties, static_cast<int>(p - s_properties));
  }
  return &s_class;
}

// Describes the complete tuning data of one vehicle: the element records, the vehicle record, a
// wheel record for each end and the engine record.
KIV::Metadata::Class* Vehicle::DataProperties::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::InstancerImpl<DataProperties> s_instancer;
  static KIV::Metadata::ActionContainer<DataProperties> s_actions;
  static KIV::Metadata::Class s_class(sizeof(DataProperties), nullptr, 0, "Physics::Vehicle::DataProperties", nullptr,
                                      0, nullptr, &s_instancer, &s_actions);
  static KIV::Metadata::Property s_properties[5];
  if (build.First()) {
    // Element records are held by pointer because each may be of a derived class, and that class
    // decides which element is created. Their order is also the order of the vehicle's elements.
    MakeOwnedArrayProperty<VehicleElement::Properties*>(s_properties[0], "VehicleElement",
                                                        PHYSICS_MEMBER(DataProperties, m_elements));
    MakeProperty<Properties>(s_properties[1], "Vehicle", PHYSICS_MEMBER(DataProperties, m_vehicle), false);
    // Front and rear have one wheel record each, so the data does not tell apart wheels at the
    // same end.
    MakeProperty<Wheel::Properties>(s_properties[2], "Front", PHYSICS_MEMBER(DataProperties, m_front), false);
    MakeProperty<Wheel::Properties>(s_properties[3], "Rear", PHYSICS_MEMBER(DataProperties, m_rear), false);
    MakeProperty<Engine::Properties>(s_properties[4], "Engine", PHYSICS_MEMBER(DataProperties, m_engine), false);
    s_class.SetProperties(s_properties, 5);
  }
  return &s_class;
}

KIV::Metadata::Class* Vehicle::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::ActionContainer<Vehicle> s_actions;
  // The place where the other classes pass an instancer is null here, so this description carries
  // nothing to create a Vehicle with.
  static KIV::Metadata::Class s_class(sizeof(Vehicle), nullptr, 0, "Vehicle", nullptr, 0, nullptr, nullptr, &s_actions);
  // The registrations fill 32 of the 33 slots. The count passed on is taken from the cursor, so
  // the empty slot is not published.
  static KIV::Metadata::Property s_properties[33];
  if (build.First()) {
    KIV::Metadata::Property* p = s_properties;
    using V = Vehicle;
    // A plain array property, unlike the owned array of records in DataProperties.
    MakeArrayProperty<VehicleElement*>(*p++, "VehicleElement", PHYSICS_MEMBER(V, m_elements), false);
    // Speed and the two steering limits have their own helpers, which take neither a value type
    // nor a flag.
    MakeSpeedProperty(*p++, "m_fSpeed", PHYSICS_MEMBER(V, m_fSpeed));
    MakeProperty<GReal>(*p++, "m_fWheelRaise", PHYSICS_MEMBER(V, m_fWheelRaise), false);
    MakeProperty<Engine>(*p++, "Engine", PHYSICS_MEMBER(V, m_engine), false);
    MakeProperty<GBool>(*p++, "m_bBBoxWorldPointValid", PHYSICS_MEMBER(V, m_bBBoxWorldPointValid), false);
    // Registered as a signed 16-bit value despite the name, so a set top bit reads as negative:
    // 0x8000 gives -32768.
    MakeProperty<GInt16>(*p++, "m_uiFlags", PHYSICS_MEMBER(V, m_uiFlags), false);
    MakeProperty<GReal>(*p++, "m_fSlipstream", PHYSICS_MEMBER(V, m_fSlipstream), false);
    MakeProperty<GReal>(*p++, "m_fFrictionModifier", PHYSICS_MEMBER(V, m_fFrictionModifier), false);
    MakeAngleProperty(*p++, "m_fMaxSteer", PHYSICS_MEMBER(V, m_fMaxSteer));
    MakeAngleProperty(*p++, "m_fBackMaxSteer", PHYSICS_MEMBER(V, m_fBackMaxSteer));
    // Takes two offsets, the wheels and their count, so the length follows m_numWheels at run
    // time. Even indexes are front wheels and odd ones rear, as the braking code reads them.
    MakeDynArrayProperty<Wheel>(*p++, "Wheel", offsetof(V, m_wheels), offsetof(V, m_numWheels), false);
    MakeArrayProperty<Suspension*>(*p++, "Suspension", PHYSICS_MEMBER(V, m_suspensions), false);
    MakeProperty<TransmissionPart*>(*p++, "Transmission", PHYSICS_MEMBER(V, m_transmission), false);
    MakeProperty<Input>(*p++, "m_sInput", PHYSICS_MEMBER(V, m_sInput), false);
    // Can be null: the braking code checks for that and falls back to a centre of mass halfway
    // along the wheelbase.
    MakeProperty<Properties*>(*p++, "m_poProperties", PHYSICS_MEMBER(V, m_poProperties), false);
    MakeProperty<SBackupable>(*p++, "m_sData", PHYSICS_MEMBER(V, m_sData), false);
    MakeProperty<GVector3>(*p++, "m_vCM", PHYSICS_MEMBER(V, m_vCM), false);
    MakeProperty<GBool>(*p++, "m_bWet", PHYSICS_MEMBER(V, m_bWet), false);
    MakeProperty<GBool>(*p++, "m_bPropertiesModified", PHYSICS_MEMBER(V, m_bPropertiesModified), false);
    MakeProperty<GReal>(*p++, "m_fTotalDistance", PHYSICS_MEMBER(V, m_fTotalDistance), false);
    MakeProperty<GReal>(*p++, "m_fLapLength", PHYSICS_MEMBER(V, m_fLapLength), false);
    MakeProperty<GReal>(*p++, "m_fThrottle", PHYSICS_MEMBER(V, m_fThrottle), false);
    MakeProperty<GReal>(*p++, "m_fFrontBrake", PHYSICS_MEMBER(V, m_fFrontBrake), false);
    MakeProperty<GReal>(*p++, "m_fRearBrake", PHYSICS_MEMBER(V, m_fRearBrake), false);
    MakeProperty<GReal>(*p++, "m_fFrontToCMDistance", PHYSICS_MEMBER(V, m_fFrontToCMDistance), false);
    MakeProperty<GReal>(*p++, "m_fRearToCMDistance", PHYSICS_MEMBER(V, m_fRearToCMDistance), false);
    MakeProperty<GReal>(*p++, "m_fSideToCMDistance", PHYSICS_MEMBER(V, m_fSideToCMDistance), false);
    // The braking code uses this value, not the record's fWheelbase. At zero it splits the load
    // evenly between the axles and moves none of it.
    MakeProperty<GReal>(*p++, "m_wheelbase", PHYSICS_MEMBER(V, m_wheelbase), false);
    MakeProperty<GBool>(*p++, "m_isBroken", PHYSICS_MEMBER(V, m_isBroken), false);
    MakeProperty<GBool>(*p++, "m_isBeingPushedBack", PHYSICS_MEMBER(V, m_isBeingPushedBack), false);
    // Holds the body's mass, without the riders, whose masses the braking code adds on top.
    MakeProperty<CIReference>(*p++, "Reference", PHYSICS_MEMBER(V, m_reference), false);
    MakeProperty<GBool>(*p++, "m_enableCollisionsBetweenVehicles", PHYSICS_MEMBER(V, m_enableCollisionsBetweenVehicles),
                        false);
    // "DetachablePart" joins with its class.
    s_class.SetProperties(s_properties, static_cast<int>(p - s_properties));
  }
  return &s_class;
}

}  // namespace Physics

#pragma GCC diagnostic pop
