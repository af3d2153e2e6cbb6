/*
 * Tracks a temperature and a remaining wear value for each wheel's tyre and turns them into a grip
 * factor on the wheel. Attach sizes the status array and fills it from each wheel's tyre record,
 * so it has to run before the updates have anything to work on. PreUpdate derives grip from the
 * stored state and writes it to the wheel; PostUpdate then advances that state from the wheel's
 * contact speed, traction, slip and load, so a step's heat and wear reach the grip at the next
 * PreUpdate. The metadata functions at the end expose the status and the tuning to reflection.
 */
#include "physics/wheels/TyreDecay.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "physics/reflection/PhysicsReflection.h"
#include "physics/vehicle/Vehicle.h"
#include "physics/vehicle/VectorMath.h"
#include "physics/wheels/Wheel.h"
#include "physics/world/World.h"

namespace Physics {

using namespace physics_math;

PHYSICS_STATIC_CLASS_ID(TyreDecay, "TyreDecay")
PHYSICS_STATIC_CLASS_ID(TyreDecay::Properties, "TyreDecay::Properties")

VehicleElement* TyreDecay::Properties::CreateElement(Vehicle* vehicle) {
  TyreDecay* element = MemNew<TyreDecay>();
  if (element != nullptr) element->Attach(vehicle, this);
  return element;
}

VehicleElement::Properties* TyreDecay::Properties::Clone() const { return MemNew<Properties>(*this); }

// Falls back to one shared set of default values when the bound record is null or of another type,
// since dynamic_cast yields null in both cases. Callers therefore need no null check.
const TyreDecay::Properties& TyreDecay::DecayProperties() const {
  static const Properties s_defaults;
  const auto* p = dynamic_cast<const Properties*>(m_properties);
  return p != nullptr ? *p : s_defaults;
}

void TyreDecay::Attach(Vehicle* vehicle, VehicleElement::Properties* properties) {
  // Comes first because DecayProperties below reads m_properties, which nothing else here sets.
  VehicleElement::Attach(vehicle, properties);
  const int count = vehicle != nullptr ? static_cast<int>(vehicle->GetNumWheels()) : 0;
  const int old = m_tyreStatus.Count();
  if (!m_tyreStatus.Resize(count)) return;
  // Only entries added by the resize are cleared whole. On a repeated Attach the older ones keep
  // their GripFactor until the next PreUpdate, while the loop below restarts the other fields for
  // every wheel.
  for (int i = old; i < count; ++i) m_tyreStatus[i] = TyreStatus{};
  const Properties& p = DecayProperties();
  for (int i = 0; i < count; ++i) {
    const Wheel& wheel = *vehicle->GetWheel(static_cast<KIV::uint32>(i));
    const TyreProperties::DecayProperties& decay = wheel.GetCurrentTerrainTyreProperties().m_decay;
    TyreStatus& s = m_tyreStatus[i];
    const bool tractive = wheel.m_poProperties != nullptr && wheel.m_poProperties->bTractive;
    s.Temperature = decay.fTemperature;
    s.Wear = decay.fSpess;
    s.WearPercentage = 1.0f;
    // The factors are copied per wheel here, so a later change to them in the tuning record has no
    // effect until the next Attach. DistanceFactor, by contrast, is read at each PostUpdate.
    s.TemperatureDecayFactor = tractive ? p.TractiveTempDecayFactor : p.TempDecayFactor;
    s.WearDecayFactor = tractive ? p.TractiveWearDecayFactor : p.WearDecayFactor;
  }
}

float TyreDecay::ComputeGripFactor(float temperature, float wear, float referenceTemperature, float tempFactor,
                                   float spessLimit, float spessFactor) {
  const float b = (temperature - referenceTemperature) * tempFactor;
  // The cubic peaks slightly above 1 and is cut there, which leaves a flat zone of full grip
  // around the reference temperature. Beyond it grip falls faster on the hot side: b = 20 gives
  // about 0.862, b = -20 about 0.892.
  float g = std::clamp(((-0.000357f - 0.0000013f * b) * b - 0.00022f) * b + 1.02f, 0.5f, 1.0f);
  if (wear < spessLimit) {
    const float d = spessLimit - wear;
    // The loss grows with the square of the wear below the limit: 2 below with a spessFactor of
    // 0.05 leaves 1 - 0.05 * 4 = 0.8 of the grip. It is applied after the clamp, so the result can
    // drop under 0.5.
    g = (1.0f - spessFactor * d * d) * g;
  }
  return g;
}

void TyreDecay::PreUpdate() {
  if (m_vehicle == nullptr) return;
  // The smaller count keeps both indexes valid if the number of wheels no longer matches the array
  // sized in Attach.
  const int count = std::min(m_tyreStatus.Count(), static_cast<int>(m_vehicle->GetNumWheels()));
  for (int i = 0; i < count; ++i) {
    Wheel& wheel = *m_vehicle->GetWheel(static_cast<KIV::uint32>(i));
    const TyreProperties::DecayProperties& d = wheel.GetCurrentTerrainTyreProperties().m_decay;
    TyreStatus& s = m_tyreStatus[i];
    s.GripFactor = ComputeGripFactor(s.Temperature, s.Wear, d.fTemperature, d.fTempFactor, d.fSpessLimit, d.fSpessFactor);
    wheel.m_fTireDistanceEfficiency = s.GripFactor;
  }
}

void TyreDecay::PostUpdate() {
  if (m_vehicle == nullptr) return;
  const World* world = m_vehicle->GetWorld();
  const float step = m_vehicle->GetStepTime();
  const WeatherRecord weather = world != nullptr ? world->GetWeather() : WeatherRecord(0);
  // DistanceFactor scales the time step itself, so it speeds up or slows down heating, cooling and
  // wear together.
  const float dt = DecayProperties().DistanceFactor * step;
  const int count = std::min(m_tyreStatus.Count(), static_cast<int>(m_vehicle->GetNumWheels()));
  for (int i = 0; i < count; ++i) {
    const Wheel& wheel = *m_vehicle->GetWheel(static_cast<KIV::uint32>(i));
    // A wheel in the air is skipped entirely: its tyre neither cools nor wears until it touches
    // down.
    if (wheel.m_bOnGround) UpdateTyre(m_tyreStatus[i], wheel, dt, weather.airTemperature, weather.groundTemperature);
  }
}

void TyreDecay::UpdateTyre(TyreStatus& s, const Wheel& wheel, float kd, float airTemperature,
                           float groundTemperature) const {
  const TyreProperties::DecayProperties& d = wheel.GetCurrentTerrainTyreProperties().m_decay;
  const float radius = wheel.m_fWheelRadius;
  // The first three values and the radius are divisors further down; a zero in any of them leaves
  // the tyre's state unchanged.
  if (d.fK == 0.0f || d.fSpess == 0.0f || d.fKcons == 0.0f || radius == 0.0f) return;
  const float wheelTempFactor = wheel.m_poProperties != nullptr ? wheel.m_poProperties->fTemperatureDecayFactor : 1.0f;
  const float wheelWearFactor = wheel.m_poProperties != nullptr ? wheel.m_poProperties->fWearDecayFactor : 1.0f;
  const float t = s.Temperature;
  const float v = wheel.m_sContact.m_longitudinalSpeed;
  const float f = std::sqrt(LengthSquared(wheel.m_vTraction));
  const float slip = std::fabs(wheel.m_fSlipRatio);
  // Sliding heat, which also drives the wear below. It rises as the tyre leaves its reference
  // temperature in either direction: 20 away gives a factor of 1 + 0.015 * 20 = 1.3.
  const float h = f * slip * v * (1.0f + 0.015f * std::fabs(t - d.fTemperature));
  // The temperature the contact term pulls the tyre towards. Air at 20 and ground at 30 give (50 -
  // 65) / 3 + 70 = 65.
  const float tg = (groundTemperature + airTemperature - 65.0f) / 3.0f + 70.0f;
  // Sums the exchange with the air, rolling heat from load and speed, sliding heat, and the
  // exchange with the ground. The first and last change sign with the temperature difference, so
  // they can warm a cold tyre as well as cool a hot one.
  const float q = d.fSgom * d.fKgom * (airTemperature - t) + wheel.m_fLoad * d.fPiFact * v + h +
                  d.fKcont * 100.0f * (tg - t);
  s.Temperature = t + q * (kd / d.fK) * s.TemperatureDecayFactor * wheelTempFactor;
  constexpr float kPi = 3.14159265f;
  // Wear counts down from fSpess towards 0. The loss is proportional to h alone, so a tyre rolling
  // without slip warms up but does not wear.
  const float w = s.Wear - h * kd * 1000.0f / (radius * kPi * d.fKcons * 0.065f) * s.WearDecayFactor * wheelWearFactor;
  // fSpess may be negative in bad data: the clamp's bounds are put in order.
  s.Wear = std::clamp(w, std::min(0.0f, d.fSpess), std::max(0.0f, d.fSpess));
  // A fraction from 0 to 1 despite its name, with 1 for a new tyre. The early return above rules
  // out a zero divisor.
  s.WearPercentage = s.Wear / d.fSpess;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* TyreDecay::TyreStatus::GetMetadata() {
  using S = TyreStatus;
  // The number in the template arguments equals the count of properties added in the body, here
  // and in the two descriptions below; keep them in step when adding a field.
  return DescribeClass<S, 6, kNotCreatable>({"Physics::TyreDecay::TyreStatus"}, [](ClassProperties& c) {
    c.Add<GReal>("Temperature", PHYSICS_MEMBER(S, Temperature));
    c.Add<GReal>("Wear", PHYSICS_MEMBER(S, Wear));
    c.Add<GReal>("GripFactor", PHYSICS_MEMBER(S, GripFactor));
    c.Add<GReal>("WearPercentage", PHYSICS_MEMBER(S, WearPercentage));
    c.Add<GReal>("TemperatureDecayFactor", PHYSICS_MEMBER(S, TemperatureDecayFactor));
    c.Add<GReal>("WearDecayFactor", PHYSICS_MEMBER(S, WearDecayFactor));
  });
}

KIV::Metadata::Class* TyreDecay::Properties::GetMetadata() {
  using P = Properties;
  return DescribeClass<P, 5>(
      {"Physics::TyreDecay::Properties", VehicleElement::Properties::GetMetadata(), GetStaticClassID().ToUInt64()},
      [](ClassProperties& c) {
        c.Add<GReal>("DistanceFactor", PHYSICS_MEMBER(P, DistanceFactor));
        c.Add<GReal>("TempDecayFactor", PHYSICS_MEMBER(P, TempDecayFactor));
        c.Add<GReal>("WearDecayFactor", PHYSICS_MEMBER(P, WearDecayFactor));
        c.Add<GReal>("TractiveTempDecayFactor", PHYSICS_MEMBER(P, TractiveTempDecayFactor));
        c.Add<GReal>("TractiveWearDecayFactor", PHYSICS_MEMBER(P, TractiveWearDecayFactor));
      });
}

KIV::Metadata::Class* TyreDecay::GetMetadata() {
  using E = TyreDecay;
  return DescribeClass<E, 1, kNotCreatable>(
      {"Physics::TyreDecay", VehicleElement::GetMetadata(), GetStaticClassID().ToUInt64()}, [](ClassProperties& c) {
        c.AddArray<TyreStatus>("TyreStatus", PHYSICS_MEMBER(E, m_tyreStatus), false);
      });
}

#pragma GCC diagnostic pop

}  // namespace Physics
