// How hard the vehicle can brake: the deceleration its brakes, its tyres' grip and the load the
// braking moves onto the front axle allow together. The computer riders plan their avoidance on it.
#include <algorithm>
#include <cmath>

#include "physics/pilot/Pilot.h"
#include "physics/vehicle/Vehicle.h"

namespace Physics {

namespace {

// The brake force at the tyre of one wheel under the two demands, with the brake's efficiencies.
float BrakingForceAtTyre(const Brake& brake, float mainDemand, float secondaryDemand) {
  if (brake.m_properties == nullptr) return 0.0f;
  const float m = std::clamp(mainDemand, 0.0f, 1.0f);
  const float s = std::clamp(secondaryDemand, 0.0f, 1.0f);
  return std::max(brake.m_sData.brakeEfficiency * brake.m_properties->brakeForce * m +
                      brake.m_sData.parkingBrakeEfficiency * brake.m_properties->parkingBrakeForce * s,
                  0.0f);
}

}  // namespace

float Vehicle::GetMaxBrakingDeceleration(float grip, float mainDemand, float secondaryDemand) const {
  const float g = GetGravity();
  if (m_numWheels == 0 || !(g > 0.0f) || !(grip > 0.0f) || !std::isfinite(grip)) return 0.0f;

  // The body and whoever rides it: a rider hung on the body brakes with it and sits above it.
  float mass = m_reference.m_mass;
  const float bodyHeight = m_poProperties != nullptr ? m_poProperties->fCGHeight : 0.0f;
  const float bodyPosition = m_poProperties != nullptr ? m_poProperties->fCGPosition : 0.5f * m_wheelbase;
  float heightMoment = mass * bodyHeight;
  float positionMoment = mass * bodyPosition;
  for (const VehicleElement* element : m_elements) {
    const auto* pilot = element != nullptr ? dynamic_cast<const Pilot::Properties*>(element->GetProperties()) : nullptr;
    if (pilot == nullptr || !(pilot->Mass > 0.0f)) continue;
    mass += pilot->Mass;
    heightMoment += pilot->Mass * (bodyHeight + pilot->PhysicsOffset.y);
    positionMoment += pilot->Mass * (bodyPosition + pilot->PhysicsOffset.z);
  }
  if (!(mass > 0.0f) || !std::isfinite(mass)) return 0.0f;
  const float height = std::max(heightMoment / mass, 0.0f);
  const float wheelbase = m_wheelbase;

  // The axles: even wheels carry the front, odd ones the rear (a bike's 0 and 1).
  // An axle's tyres grip as its first wheel's, with that wheel's grip boost.
  float frontBrake = 0.0f;
  float rearBrake = 0.0f;
  for (KIV::uint32 i = 0; i < m_numWheels; ++i) {
    (i % 2 == 0 ? frontBrake : rearBrake) += BrakingForceAtTyre(m_wheels[i].m_brake, mainDemand, secondaryDemand);
  }
  const float frontGrip = grip * std::max(m_wheels[0].m_fTireGripBoost, 0.0f);
  const float rearGrip = grip * std::max(m_wheels[m_numWheels > 1 ? 1 : 0].m_fTireGripBoost, 0.0f);
  if (!(frontBrake + rearBrake > 0.0f)) return 0.0f;

  // Without a wheelbase the load stays where it rests: half on each axle, no transfer.
  const bool transfer = wheelbase > 0.0f && height > 0.0f;
  const float frontShare = wheelbase > 0.0f ? std::clamp(positionMoment / mass / wheelbase, 0.0f, 1.0f) : 0.5f;
  const float lever = transfer ? height / wheelbase : 0.0f;
  // The force the axles hold at deceleration a: each its brake, at most what its tyres grip under
  // the load of that moment (m g share, plus or minus m a h / wheelbase).
  auto held = [&](float a) {
    const float frontLoad = std::max(mass * (g * frontShare + a * lever), 0.0f);
    const float rearLoad = std::max(mass * (g * (1.0f - frontShare) - a * lever), 0.0f);
    return std::min(frontBrake, frontGrip * frontLoad) + std::min(rearBrake, rearGrip * rearLoad);
  };
  // Past the pitch where the rear axle carries nothing the vehicle turns over its front wheels.
  float high = transfer ? g * (1.0f - frontShare) / lever : grip * g;
  high = std::min(high, (frontBrake + rearBrake) / mass);
  if (held(high) >= mass * high) return high;
  // The held force minus m a falls from a positive value at rest: its first root is the answer.
  float low = 0.0f;
  for (int i = 0; i < 40; ++i) {
    const float mid = 0.5f * (low + high);
    if (held(mid) >= mass * mid) {
      low = mid;
    } else {
      high = mid;
    }
  }
  return low;
}

}  // namespace Physics
