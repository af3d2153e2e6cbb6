/*
 * Turns the brake demands of a step into a wheel torque and tracks how hot that makes the disc.
 * Bind comes first, since without tuning Apply and UpdateTemperature do nothing. Apply sets
 * m_brakeTorque, which UpdateTemperature reads as its source of heat, so Apply belongs before it
 * in a step. Wear and temperature sit in m_sData, apart from the tuning, which is only read here.
 */
#include "physics/drivetrain/Brake.h"

#include <algorithm>
#include <cmath>

#include "physics/reflection/PhysicsReflection.h"

namespace Physics {

// The tuning is kept by pointer, so it must stay alive while bound, and later changes to it take
// effect at once. The radius is copied and needs a new Bind.
void Brake::Bind(Wheel* wheel, Properties* properties, float wheelRadius) {
  m_wheel = wheel;
  m_properties = properties;
  m_wheelRadius = wheelRadius;
}

bool Brake::Apply(float main, float secondary) {
  // Torque, intensity and parking flag keep their last values in this case.
  if (m_wheel == nullptr || m_properties == nullptr) return false;
  // Each call lifts an earlier reduction, so the modulation has to be lowered after Apply, not
  // before.
  m_modulation = 1.0f;
  const float m = std::clamp(main, 0.0f, 1.0f);
  const float s = std::clamp(secondary, 0.0f, 1.0f);
  // Runs from 0 to 2, not to 1: both demands full with unworn brakes give 1 + 1.
  m_brakeIntensity = m_sData.brakeEfficiency * m + m_sData.parkingBrakeEfficiency * s;
  // With the default tuning, main 1, secondary 0 and a radius of 0.33 this gives 1 * 3500 * 1 *
  // 0.33 = 1155.
  m_brakeTorque = (m_sData.brakeEfficiency * m_properties->brakeForce * m +
                   m_sData.parkingBrakeEfficiency * m_properties->parkingBrakeForce * s) *
                  m_wheelRadius;
  // Judged by demand and tuned force alone; the parking efficiency does not count.
  m_isUsingParkingBrake = s > 0.0f && m_properties->parkingBrakeForce * s > 0.0f;
  return m_isUsingParkingBrake;
}

void Brake::ReduceEfficiency(float x) {
  // An efficiency of 0.3 lowered by 0.5 stops at 0. A negative x would raise it, at most to 1.
  m_sData.brakeEfficiency = std::clamp(m_sData.brakeEfficiency - x, 0.0f, 1.0f);
  m_sData.parkingBrakeEfficiency = std::clamp(m_sData.parkingBrakeEfficiency - x, 0.0f, 1.0f);
}

float Brake::GetDiscHeat() const {
  if (m_properties == nullptr) return 0.0f;
  const double low = m_properties->optimalDiscTemperature;
  const double high = m_properties->maxDiscTemperature;
  const double t = m_sData.temperature;
  // Equal thresholds: a step at the threshold instead of a division by zero.
  if (!(high > low)) return t >= high ? 1.0f : 0.0f;
  // With the default limits 450 and 660, a disc at 555 gives 105 / 210 = 0.5.
  const float heat = static_cast<float>((t - low) / (high - low));
  return std::clamp(heat, 0.0f, 1.0f);
}

void Brake::UpdateTemperature(float wheelSpin, float speed, float airTemperature, float dt) {
  if (m_properties == nullptr) return;
  const Properties& p = *m_properties;
  const float capacity = p.discMass * kDiscHeatCapacity;
  // A disc without mass would divide by zero in the last step; the negated test also turns away
  // NaN.
  if (!(capacity > 0.0f)) return;
  constexpr float kFullCoolingSpeed = 83.333336f;
  // Braking power is torque times spin, and fabs makes it heat the disc in either direction of
  // rotation. A torque of 1155 at 100 rad/s with a share of 0.8 gives 92400, or 35 degrees per
  // second for the default capacity of 3 * 880 = 2640.
  const float heating = std::fabs(wheelSpin * m_brakeTorque) * p.discHeatingPercentage;
  // Speed raises the cooling by up to a fifth and counts no further above 83.33 m/s. With default
  // tuning, a disc 400 degrees above the air loses 400 * 95 * 0.19 = 7220 at rest and 8664 at full
  // speed. A disc colder than the air gets a negative cooling and warms up.
  const float cooling = (m_sData.temperature - airTemperature) *
                        (1.0f + 0.2f * std::min(speed, kFullCoolingSpeed) / kFullCoolingSpeed) * 95.0f *
                        p.discSurface * p.dissipationMultiplier;
  m_sData.temperature += (heating - cooling) * dt / capacity;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* Brake::Properties::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::InstancerImpl<Properties> s_instancer;
  static KIV::Metadata::ActionContainer<Properties> s_actions;
  static KIV::Metadata::Class s_class(sizeof(Properties), nullptr, 0, "Physics::Brake::Properties", nullptr, 0, nullptr,
                                      &s_instancer, &s_actions);
  static KIV::Metadata::Property s_properties[9];
  if (build.First()) {
    using P = Properties;
    // The order here differs from the struct's; each property takes its place from its member, not
    // from its position in the list.
    KIV::Metadata::Property* p = s_properties;
    MakeProperty<GReal>(*p++, "discSurface", PHYSICS_MEMBER(P, discSurface), false);
    MakeProperty<GReal>(*p++, "discMass", PHYSICS_MEMBER(P, discMass), false);
    MakeProperty<GReal>(*p++, "discHeatingPercentage", PHYSICS_MEMBER(P, discHeatingPercentage), false);
    MakeProperty<GReal>(*p++, "dissipationMultiplier", PHYSICS_MEMBER(P, dissipationMultiplier), false);
    MakeProperty<GReal>(*p++, "optimalDiscTemperature", PHYSICS_MEMBER(P, optimalDiscTemperature), false);
    MakeProperty<GReal>(*p++, "damageStartDiscTemperature", PHYSICS_MEMBER(P, damageStartDiscTemperature), false);
    MakeProperty<GReal>(*p++, "maxDiscTemperature", PHYSICS_MEMBER(P, maxDiscTemperature), false);
    MakeProperty<GReal>(*p++, "brakeForce", PHYSICS_MEMBER(P, brakeForce), false);
    MakeProperty<GReal>(*p++, "parkingBrakeForce", PHYSICS_MEMBER(P, parkingBrakeForce), false);
    s_class.SetProperties(s_properties, 9);
  }
  return &s_class;
}

KIV::Metadata::Class* Brake::Backupable::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::InstancerImpl<Backupable> s_instancer;
  static KIV::Metadata::ActionContainer<Backupable> s_actions;
  static KIV::Metadata::Class s_class(sizeof(Backupable), nullptr, 0, "Physics::Brake::Backupable", nullptr, 0,
                                      nullptr, &s_instancer, &s_actions);
  static KIV::Metadata::Property s_properties[3];
  if (build.First()) {
    MakeProperty<GReal>(s_properties[0], "temperature", PHYSICS_MEMBER(Backupable, temperature), false);
    MakeProperty<GReal>(s_properties[1], "brakeEfficiency", PHYSICS_MEMBER(Backupable, brakeEfficiency), false);
    MakeProperty<GReal>(s_properties[2], "parkingBrakeEfficiency", PHYSICS_MEMBER(Backupable, parkingBrakeEfficiency),
                        false);
    s_class.SetProperties(s_properties, 3);
  }
  return &s_class;
}

KIV::Metadata::Class* Brake::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::InstancerImpl<Brake> s_instancer;
  static KIV::Metadata::ActionContainer<Brake> s_actions;
  static KIV::Metadata::Class s_class(sizeof(Brake), nullptr, 0, "Physics::Brake", nullptr, 0, nullptr, &s_instancer,
                                      &s_actions);
  static KIV::Metadata::Property s_properties[6];
  if (build.First()) {
    // The wheel pointer and the radius are not described; they come from Bind.
    KIV::Metadata::Property* p = s_properties;
    MakeProperty<GReal>(*p++, "m_brakeTorque", PHYSICS_MEMBER(Brake, m_brakeTorque), false);
    MakeProperty<GReal>(*p++, "m_brakeIntensity", PHYSICS_MEMBER(Brake, m_brakeIntensity), false);
    MakeProperty<Backupable>(*p++, "m_sData", PHYSICS_MEMBER(Brake, m_sData), false);
    MakeProperty<Properties*>(*p++, "m_properties", PHYSICS_MEMBER(Brake, m_properties), false);
    MakeProperty<GBool>(*p++, "m_isUsingParkingBrake", PHYSICS_MEMBER(Brake, m_isUsingParkingBrake), false);
    MakeProperty<GReal>(*p++, "m_modulation", PHYSICS_MEMBER(Brake, m_modulation), false);
    s_class.SetProperties(s_properties, 6);
  }
  return &s_class;
}

#pragma GCC diagnostic pop

}  // namespace Physics
