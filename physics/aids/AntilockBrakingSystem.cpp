/*
 * Limits the brakes by wheel slip in a loop that spans two steps: PostUpdate reads each controlled
 * wheel's slip after a step and stores a modulation in m_backupableState, and PreUpdate applies it
 * to the brake before the next one. Attach copies the tuning record and builds two parallel
 * arrays, the wheels and their controller states, which are indexed together. The controller
 * states are what the net messages carry, in full or compact form, so both ends must control the
 * same number of wheels. The functions at the end describe the types to the reflection system.
 */
#include "physics/aids/AntilockBrakingSystem.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>

#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "net/BitStream.h"
#include "physics/reflection/PhysicsReflection.h"
#include "physics/vehicle/Vehicle.h"
#include "physics/wheels/Wheel.h"
#include "physics/world/World.h"

namespace Physics {

PHYSICS_STATIC_CLASS_ID(AntilockBrakingSystem, "AntilockBrakingSystem")
PHYSICS_STATIC_CLASS_ID(AntilockBrakingSystem::Properties, "AntilockBrakingSystem::Properties")

VehicleElement* AntilockBrakingSystem::Properties::CreateElement(Vehicle* vehicle) {
  // Attach copies this record into the element, so later changes to the record do not reach it. A
  // failed allocation gives the caller null.
  AntilockBrakingSystem* element = MemNew<AntilockBrakingSystem>();
  if (element != nullptr) element->Attach(vehicle, this);
  return element;
}

VehicleElement::Properties* AntilockBrakingSystem::Properties::Clone() const { return MemNew<Properties>(*this); }

void AntilockBrakingSystem::Attach(Vehicle* vehicle, VehicleElement::Properties* properties) {
  // A null record, or one of another class, leaves the element's present values as they are.
  if (const auto* p = dynamic_cast<const Properties*>(properties)) m_ownProperties = *p;
  VehicleElement::Attach(vehicle, &m_ownProperties);
  // The id comes from the record passed in, whose class may differ from that of the copy.
  m_boundClassId = properties != nullptr ? properties->GetClassID() : CObjectId();
  // The controlled wheels: each valid index once, in the order of the list. A wheel that stays
  // controlled at the same place keeps its state.
  KIV::CGrowableArray<Wheel*> wheels;
  // Without a vehicle the list stays empty and the states shrink to none.
  if (vehicle != nullptr) {
    for (KIV::int32 index : m_ownProperties.Wheels) {
      if (index < 0) continue;
      Wheel* wheel = vehicle->GetWheel(static_cast<KIV::uint32>(index));
      if (wheel == nullptr) continue;
      // The search drops repeats: a list of 0, 2, 0, 9 on a four-wheel car gives wheels 0 and 2.
      bool listed = false;
      for (Wheel* w : wheels) listed = listed || w == wheel;
      if (!listed) wheels.PushBack(wheel);
    }
  }
  KIV::CGrowableArray<BackupableState::WheelState>& states = m_backupableState.m_wheelsState;
  const int kept = std::min(states.Count(), wheels.Count());
  // Counts the leading places where the old and new lists hold the same wheel. Going from wheels
  // 0, 2, 3 to 0, 3 gives 1: wheel 0 keeps its state, while wheel 3 starts afresh because it moved
  // from place 2 to place 1.
  int same = 0;
  while (same < kept && m_controlledWheels[same] == wheels[same]) ++same;
  // The states are resized before the wheel list is replaced, so a failed resize leaves the old
  // list in place.
  if (!states.Resize(wheels.Count())) return;
  for (int i = same; i < states.Count(); ++i) states[i] = BackupableState::WheelState{};
  m_controlledWheels = wheels;
}

float AntilockBrakingSystem::StepTime() const {
  return m_vehicle != nullptr ? m_vehicle->GetStepTime() : Vehicle::kDefaultStepTime;
}

void AntilockBrakingSystem::PostUpdate() {
  m_isIntervening = false;
  if (m_vehicle == nullptr) return;
  const Properties& p = m_ownProperties;
  const float dt = StepTime();
  // The smaller count keeps the index inside both arrays.
  const int count = std::min(m_controlledWheels.Count(), m_backupableState.m_wheelsState.Count());
  for (int i = 0; i < count; ++i) {
    const Wheel& w = *m_controlledWheels[i];
    BackupableState::WheelState& s = m_backupableState.m_wheelsState[i];
    // The speed is in m/s and MinSpeed in km/h, hence the factor 3.6. Equality counts as too slow,
    // so with MinSpeed 0 a standing vehicle is released as well. The release also drops the summed
    // error.
    if (w.m_brake.m_isUsingParkingBrake || m_vehicle->m_fSpeed * 3.6f <= p.MinSpeed) {
      s = BackupableState::WheelState{};
    } else if (w.m_brake.m_modulation * w.m_brake.m_brakeTorque != 0.0f) {
      const float t = w.GetCurrentTerrainTyreProperties().m_grip.longitudinalGrip.slipThreshold;
      // The error is relative to the slip at the grip peak: with t = 0.1 a slip of 0.15 gives 0.5,
      // no slip gives -1, and 0.2 or more gives 1. The lower bound on the divisor avoids dividing
      // by a threshold of 0.
      const float e = std::clamp((std::fabs(w.m_fSlipRatio) - t) / std::max(t, 0.00001f), -1.0f, 1.0f);
      // Weighting by the step time makes this an integral over time instead of a count of steps.
      s.totalError += e * dt;
      // u is the share of braking to take away. With Proportional 1, the other gains 0 and e =
      // 0.5, u is 0.5, and an Intensity of 0.8 then stores a modulation of 1 - 0.5 * 0.8 = 0.6.
      const float u = std::clamp(p.Integral * s.totalError + p.Proportional * e +
                                     p.Derivative * (e - s.previousError) / std::max(dt, 0.00001f),
                                 0.0f, 1.0f);
      const float k = std::clamp(m_isActive ? p.Intensity : p.OffIntensity, 0.0f, 1.0f);
      // Stored after u is computed, because the derivative term needs the error of the step
      // before.
      s.previousError = e;
      s.fPrevBrakeModulation = 1.0f - u * k;
    } else {
      // With no braking the next step gets no limit and the derivative term restarts from 0;
      // totalError is left as it is.
      s.fPrevBrakeModulation = 1.0f;
      s.previousError = 0.0f;
    }
  }
}

void AntilockBrakingSystem::PreUpdate() {
  const int count = std::min(m_controlledWheels.Count(), m_backupableState.m_wheelsState.Count());
  for (int i = 0; i < count; ++i) {
    Brake& brake = m_controlledWheels[i]->m_brake;
    const BackupableState::WheelState& s = m_backupableState.m_wheelsState[i];
    // A stored modulation of 0.99 or more counts as free braking.
    const bool intervening = m_isActive && s.fPrevBrakeModulation < 0.99f;
    m_isIntervening = intervening;
    if (intervening) {
      // The minimum lets the aid lower the braking but not raise it: a limit of 0.6 turns 1.0 into
      // 0.6 and leaves 0.4 alone.
      brake.m_modulation = std::min(brake.m_modulation, s.fPrevBrakeModulation);
    } else if (brake.m_modulation > 1.0f) {
      // This cap holds with the aid switched off too.
      brake.m_modulation = 1.0f;
    }
  }
}

void AntilockBrakingSystem::SetActive(bool active) {
  ElectronicControlUnit::SetActive(active);
  if (active) return;
  m_isIntervening = false;
  // Clears what was gathered so far; PostUpdate goes on filling the states afterwards, with
  // OffIntensity as the factor.
  for (BackupableState::WheelState& s : m_backupableState.m_wheelsState) s = BackupableState::WheelState{};
}

namespace {
// Sends the exact bits of the float, so the full form loses no precision.
void WriteAbsReal(NET::BitStream& stream, float value) { stream.WriteUInt32(std::bit_cast<KIV::uint32>(value)); }
}  // namespace

void AntilockBrakingSystem::WriteNetState(NET::BitStream& stream) {
  // No wheel count is written: the reader must already hold as many states, in the same order.
  for (const BackupableState::WheelState& s : m_backupableState.m_wheelsState) {
    WriteAbsReal(stream, s.previousError);
    WriteAbsReal(stream, s.totalError);
    WriteAbsReal(stream, s.fPrevBrakeModulation);
  }
}

void AntilockBrakingSystem::ReadNetState(NET::BitStream& stream) {
  for (BackupableState::WheelState& s : m_backupableState.m_wheelsState) {
    const float previous = stream.ReadFloat();
    const float total = stream.ReadFloat();
    const float modulation = stream.ReadFloat();
    // A wheel's three values are stored together or not at all. Wheels read before the failure
    // keep their new values.
    if (stream.HasFailed()) return;
    s.previousError = previous;
    s.totalError = total;
    s.fPrevBrakeModulation = modulation;
  }
}

void AntilockBrakingSystem::WriteCompactNetState(NET::BitStream& stream) {
  for (const BackupableState::WheelState& s : m_backupableState.m_wheelsState) {
    // 16 bits over a span of 20 give steps of about 0.0003. Ranges, bit counts and order must
    // match ReadCompactNetState.
    stream.WriteQuantizedFloat(s.previousError, -10.0f, 10.0f, 16);
    stream.WriteQuantizedFloat(s.totalError, -10.0f, 10.0f, 16);
    stream.WriteQuantizedFloat(s.fPrevBrakeModulation, 0.0f, 1.0f, 16);
  }
}

void AntilockBrakingSystem::ReadCompactNetState(NET::BitStream& stream) {
  for (BackupableState::WheelState& s : m_backupableState.m_wheelsState) {
    const float previous = stream.ReadQuantizedFloat(-10.0f, 10.0f, 16);
    const float total = stream.ReadQuantizedFloat(-10.0f, 10.0f, 16);
    const float modulation = stream.ReadQuantizedFloat(0.0f, 1.0f, 16);
    if (stream.HasFailed()) return;
    s.previousError = previous;
    s.totalError = total;
    s.fPrevBrakeModulation = modulation;
  }
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* ElectronicControlUnit::GetMetadata() {
  // The base describes no properties. The antilock and stability controls register m_isActive and
  // m_isIntervening themselves and name VehicleElement as their base.
  return DescribeClass<ElectronicControlUnit, 1, kNotCreatable>(
      {"Physics::ElectronicControlUnit", VehicleElement::GetMetadata(), CObjectId("ElectronicControlUnit").ToUInt64()},
      [](ClassProperties&) {});
}

KIV::Metadata::Class* AntilockBrakingSystem::Properties::GetMetadata() {
  using P = Properties;
  // The 7 matches the properties added below, so adding one changes both places.
  return DescribeClass<P, 7>({"Physics::AntilockBrakingSystem::Properties", VehicleElement::Properties::GetMetadata(),
                              GetStaticClassID().ToUInt64()},
                             [](ClassProperties& c) {
                               c.Add<GReal>("Proportional", PHYSICS_MEMBER(P, Proportional));
                               c.Add<GReal>("Integral", PHYSICS_MEMBER(P, Integral));
                               c.Add<GReal>("Derivative", PHYSICS_MEMBER(P, Derivative));
                               c.Add<GReal>("MinSpeed", PHYSICS_MEMBER(P, MinSpeed));
                               c.Add<GReal>("Intensity", PHYSICS_MEMBER(P, Intensity));
                               c.Add<GReal>("OffIntensity", PHYSICS_MEMBER(P, OffIntensity));
                               c.AddArray<GInt, KIV::int32>("Wheels", PHYSICS_MEMBER(P, Wheels));
                             });
}

KIV::Metadata::Class* AntilockBrakingSystem::BackupableState::WheelState::GetMetadata() {
  using S = WheelState;
  return DescribeClass<S, 3, kNotCreatable>({"Physics::AntilockBrakingSystem::BackupableState::WheelState"}, [](ClassProperties& c) {
    c.Add<GReal>("previousError", PHYSICS_MEMBER(S, previousError));
    c.Add<GReal>("fPrevBrakeModulation", PHYSICS_MEMBER(S, fPrevBrakeModulation));
    c.Add<GReal>("totalError", PHYSICS_MEMBER(S, totalError));
  });
}

KIV::Metadata::Class* AntilockBrakingSystem::BackupableState::GetMetadata() {
  using S = BackupableState;
  return DescribeClass<S, 1, kNotCreatable>({"Physics::AntilockBrakingSystem::BackupableState"}, [](ClassProperties& c) {
    c.AddArray<WheelState>("m_wheelsState", PHYSICS_MEMBER(S, m_wheelsState));
  });
}

KIV::Metadata::Class* AntilockBrakingSystem::GetMetadata() {
  using E = AntilockBrakingSystem;
  return DescribeClass<E, 4>(
      {"Physics::AntilockBrakingSystem", VehicleElement::GetMetadata(), GetStaticClassID().ToUInt64()},
      [](ClassProperties& c) {
        c.Add<GBool>("m_isActive", PHYSICS_MEMBER(E, m_isActive));
        c.Add<GBool>("m_isIntervening", PHYSICS_MEMBER(E, m_isIntervening));
        c.Add<Properties>("Properties1", PHYSICS_MEMBER(E, m_ownProperties));
        c.Add<BackupableState>("m_backupableState", PHYSICS_MEMBER(E, m_backupableState));
      });
}

#pragma GCC diagnostic pop

}  // namespace Physics
