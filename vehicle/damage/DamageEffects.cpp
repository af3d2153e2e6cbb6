/*
 * Carries a part's damage over to the vehicle: engine, suspension, wheels, steering, lights,
 * glass, detachable parts and events. The proportional effects remember in m_applied how much they
 * have already contributed and hand only the difference to AddDelta, which lets several effects
 * work on the same physics value. Their Restore methods write the physics value directly and do
 * not touch m_applied. The other effects act as switches or pass a level on, and several of them
 * first check BelowHalfIntensity.
 */
#include "vehicle/damage/DamageEffects.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/race/VehicleEvents.h"
#include "genericlib/math/Ran0Random.h"
#include "net/BitStream.h"
#include "physics/drivetrain/Engine.h"
#include "physics/drivetrain/TurboCharger.h"
#include "physics/vehicle/DetachablePart.h"
#include "physics/wheels/Suspension.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/damage/DamageComponent.h"
#include "vehicle/damage/DamageText.h"
#include "vehicle/damage/DamageablePart.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace {
// The argument order matters for NaN: min passes it through and max then returns 0.
float ClampUnitOf(float x) { return std::max(0.0f, std::min(x, 1.0f)); }
}  // namespace

void DamageEffect::SetIntensity(float x) { m_intensity = ClampUnitOf(x); }

// F and R share the indices of the left wheels, so a vehicle with just a front and a rear wheel
// uses 0 and 1. An unknown id falls back to 0.
int DamageWheelIndex(const char16_t* id) {
  using damage_text::Is;
  if (Is(id, "FL") || Is(id, "F")) return 0;
  if (Is(id, "RL") || Is(id, "R")) return 1;
  if (Is(id, "FR")) return 2;
  if (Is(id, "RR")) return 3;
  return 0;
}

// ---- proportional kinds

Physics::Vehicle* DamageEffectProportional::GetVehicle() const {
  return m_vehicle != nullptr ? m_vehicle->GetPhysicsComponent() : nullptr;
}

// With a loss of 0.4, a strength of 1 and damage 0.5 the target is 0.2; if 0.1 was applied before,
// only 0.1 more is sent. Calling again with the same damage sends 0, and lower damage sends a
// negative delta that gives performance back.
void DamageEffectProportional::Apply(float damage, bool) {
  const float target = m_loss * Strength() * damage;
  const float delta = target - m_applied;
  if (Physics::Vehicle* vehicle = GetVehicle()) AddDelta(*vehicle, delta);
  m_applied += delta;
}

// The applied amount must survive a save, or the first Apply after loading would send the whole
// target again instead of the difference.
void DamageEffectProportional::WriteState(NET::BitStream& stream) const {
  stream.WriteUInt32(std::bit_cast<KIV::uint32>(m_applied));
}

void DamageEffectProportional::ReadState(NET::BitStream& stream) {
  const float applied = stream.ReadFloat();
  if (!stream.HasFailed()) m_applied = applied;
}

// The setter takes the total loss while the engine stores efficiency, hence the conversion: an
// efficiency of 0.8 and a delta of 0.1 make a loss of 0.3.
void DamageEffectEnginePower::AddDelta(Physics::Vehicle& vehicle, float delta) {
  Physics::Engine& engine = vehicle.GetEngine();
  engine.SetPowerLoss((1.0f - engine.m_sData.fTorqueEfficiency) + delta);
}

// Sets full efficiency outright, so losses added by other effects on the same engine go as well.
void DamageEffectEnginePower::Restore() {
  if (Physics::Vehicle* vehicle = GetVehicle()) vehicle->GetEngine().m_sData.fTorqueEfficiency = 1.0f;
}

// An engine without a turbocharger is left alone.
void DamageEffectTurboEfficiency::AddDelta(Physics::Vehicle& vehicle, float delta) {
  Physics::TurboCharger* turbo = vehicle.GetEngine().m_turboCharger;
  if (turbo != nullptr) turbo->SetEfficiencyLoss((1.0f - turbo->GetEfficiency()) + delta);
}

void DamageEffectTurboEfficiency::Restore() {
  Physics::Vehicle* vehicle = GetVehicle();
  if (vehicle != nullptr && vehicle->GetEngine().m_turboCharger != nullptr) vehicle->GetEngine().m_turboCharger->Repair();
}

// The engine already stores this one as damage, so the delta is added without turning an
// efficiency around.
void DamageEffectGearsEngage::AddDelta(Physics::Vehicle& vehicle, float delta) {
  Physics::Engine& engine = vehicle.GetEngine();
  engine.SetSynchronizerDamage(engine.m_sData.gearboxSynchronizerDamage + delta);
}

void DamageEffectGearsEngage::Restore() {
  if (Physics::Vehicle* vehicle = GetVehicle()) vehicle->GetEngine().SetSynchronizerDamage(0.0f);
}

// Works on one suspension, chosen by m_index; if the vehicle has none there, nothing changes.
void DamageEffectSpringStiffness::AddDelta(Physics::Vehicle& vehicle, float delta) {
  if (Physics::Suspension* suspension = vehicle.GetSuspension(m_index)) {
    suspension->SetSpringDamage((1.0f - suspension->m_backupable.m_efficiency) + delta);
  }
}

void DamageEffectSpringStiffness::Restore() {
  Physics::Vehicle* vehicle = GetVehicle();
  if (Physics::Suspension* suspension = vehicle != nullptr ? vehicle->GetSuspension(m_index) : nullptr) {
    suspension->SetSpringDamage(0.0f);
  }
}

// The damper has its own efficiency, separate from the spring's, so both effects can act on one
// suspension without mixing.
void DamageEffectCompression::AddDelta(Physics::Vehicle& vehicle, float delta) {
  if (Physics::Suspension* suspension = vehicle.GetSuspension(m_index)) {
    suspension->SetDamperDamage((1.0f - suspension->m_backupable.m_damperEfficiency) + delta);
  }
}

void DamageEffectCompression::Restore() {
  Physics::Vehicle* vehicle = GetVehicle();
  if (Physics::Suspension* suspension = vehicle != nullptr ? vehicle->GetSuspension(m_index) : nullptr) {
    suspension->SetDamperDamage(0.0f);
  }
}

// The setter expects the new level, not a change, so the delta is added to the wheel's current
// one.
void DamageEffectTire::AddDelta(Physics::Vehicle& vehicle, float delta) {
  if (Physics::Wheel* wheel = vehicle.GetWheel(static_cast<KIV::uint32>(m_index))) {
    wheel->SetFlatLevel(wheel->m_fFlatLevel + delta);
  }
}

void DamageEffectTire::Restore() {
  Physics::Vehicle* vehicle = GetVehicle();
  if (Physics::Wheel* wheel = vehicle != nullptr ? vehicle->GetWheel(static_cast<KIV::uint32>(m_index)) : nullptr) {
    wheel->SetFlatLevel(0.0f);
  }
}

// The brake takes the change itself, so the current efficiency is not read here.
void DamageEffectBrakePower::AddDelta(Physics::Vehicle& vehicle, float delta) {
  if (Physics::Wheel* wheel = vehicle.GetWheel(static_cast<KIV::uint32>(m_index))) wheel->m_brake.ReduceEfficiency(delta);
}

void DamageEffectBrakePower::Restore() {
  if (Physics::Vehicle* vehicle = GetVehicle()) vehicle->SetWheelEfficiency(0.0f);
}

// Once the steering is off to one side, further damage pushes it the same way: -0.1 with a delta
// of 0.05 becomes -0.15. Only from exactly 0 is a side chosen, by the current steering if
// m_followSteering is set, otherwise by the sign of the delta.
void DamageEffectSteeringAngle::AddDelta(Physics::Vehicle& vehicle, float delta) {
  const float s = vehicle.m_sData.steerDamage;
  float step = delta;
  if (s < 0.0f) {
    step = -std::fabs(delta);
  } else if (s > 0.0f) {
    step = std::fabs(delta);
  } else if (m_followSteering) {
    // Steering straight ahead, or having no steering wheels, counts as the positive side.
    const float steer = vehicle.GetNumSteeringWheels() > 0 ? vehicle.GetSteeringWheel(0)->m_sData.fSteer : 0.0f;
    step = steer >= 0.0f ? std::fabs(delta) : -std::fabs(delta);
  }
  vehicle.m_sData.steerDamage = s + step;
}

void DamageEffectSteeringAngle::Restore() {
  if (Physics::Vehicle* vehicle = GetVehicle()) vehicle->m_sData.steerDamage = 0.0f;
}

// ---- upper gears blocked

int DamageEffectUpGearsBlocked::GearForDraw(float x, int numGears) {
  // Splits the draw into b equal shares for gears 2 to b + 1. With 8 gears b is 6: a draw of 0.1
  // gives gear 2, 0.5 gives gear 4 and 0.9 gives gear 7.
  const int b = numGears - 2;
  // With fewer than two shares there is nothing to choose, and the result must not fall below 2.
  if (b < 2) return 2;
  for (int k = 1; k <= b - 1; ++k) {
    if (x <= static_cast<float>(k) / static_cast<float>(b)) return k + 1;
  }
  // The last share needs no comparison; whatever lies above (b - 1) / b ends here.
  return b + 1;
}

// The draw uses the vehicle's own random state and comes after the checks, so a weak effect does
// not advance it. Each call that gets this far draws again and may pick another gear.
void DamageEffectUpGearsBlocked::Apply(float, bool) {
  if (BelowHalfIntensity()) return;
  CZL_PhysicsComponent* vehicle = m_vehicle != nullptr ? m_vehicle->GetPhysicsComponent() : nullptr;
  if (vehicle == nullptr) return;
  const float x = Ran0Random::NextFloatBelowOne(vehicle->m_sData.iRandSeed);
  Physics::Engine& engine = vehicle->GetEngine();
  engine.SetBlockedGear(GearForDraw(x, engine.GetNumGears()));
}

void DamageEffectUpGearsBlocked::Restore() {
  CZL_PhysicsComponent* vehicle = m_vehicle != nullptr ? m_vehicle->GetPhysicsComponent() : nullptr;
  if (vehicle == nullptr) return;
  Physics::Engine& engine = vehicle->GetEngine();
  // Clears just the broken gear bits; the rest of gearState is kept.
  engine.m_sData.gearState = static_cast<std::uint8_t>(engine.m_sData.gearState & ~Physics::Engine::kBrokenGearMask);
}

// ---- detachable parts

void DamageEffectResetDamageablePart::Apply(float, bool) {
  // Waits until the detachable part has any stretch at all; only then does the damageable part go
  // back to 0.
  if (m_part == nullptr || m_detachable == nullptr || m_detachable->GetStretch() == 0.0f) return;
  m_part->ResetEffects(false);
  m_part->SetDamage(0.0f);
}

void DamageEffectEnableDetachablePart::Apply(float, bool) {
  if (BelowHalfIntensity() || m_part == nullptr) return;
  m_part->Enable();
}

// The counterpart of Apply: the part is disabled until the effect enables it again.
void DamageEffectEnableDetachablePart::ResetApplied() {
  if (m_part != nullptr) m_part->Disable();
}

// Fresh damage detaches the part, while restoring a state takes it off through Remove instead.
void DamageEffectDetach::Apply(float, bool restoring) {
  if (BelowHalfIntensity() || m_part == nullptr) return;
  if (restoring) {
    m_part->Remove();
  } else {
    m_part->Detach();
  }
}

void DamageEffectDetach::ResetApplied() {
  if (m_part != nullptr) m_part->Disable();
}

void DamageEffectDetach::Restore() {
  if (m_part != nullptr) m_part->Restore();
}

// ---- lights, glasses, problems, events

void DamageEffectBreakLight::Apply(float, bool restoring) {
  if (BelowHalfIntensity() || m_component == nullptr) return;
  m_component->SetLightBroken(m_light, !restoring);
}

// Unlike the light, glass has no half-intensity limit and takes a level: damage 0.6 at strength
// 0.5 passes on 0.3.
void DamageEffectBreakGlass::Apply(float damage, bool restoring) {
  if (m_component == nullptr) return;
  m_component->SetGlassDamage(m_glass, damage * Strength(), !restoring);
}

void DamageEffectTechnicalProblem::Apply(float, bool) {
  if (m_vehicle == nullptr) return;
  // A damage component of another type fails the cast and is skipped.
  if (auto* damage = dynamic_cast<DamageComponent*>(m_vehicle->GetDamageComponent())) damage->SetHasTechnicalProblems();
}

DamageEffectEvent::DamageEffectEvent(CZL_BaseVehicle* vehicle, const char* eventName) : DamageEffect(false), m_vehicle(vehicle) {
  DeclareVehicleEvent(m_event, eventName);
}

// Calls the constructor's helper again with a null name, so the event is not held beyond this
// object's life.
DamageEffectEvent::~DamageEffectEvent() { DeclareVehicleEvent(m_event, nullptr); }

void DamageEffectEvent::Apply(float, bool) {
  if (m_event == nullptr) return;
  CZL_PhysicsComponent* physics = m_vehicle != nullptr ? m_vehicle->GetPhysicsComponent() : nullptr;
  // Prefers the physics index, then the vehicle's own, and reports -1 without a vehicle.
  const int index = physics != nullptr ? physics->Index : (m_vehicle != nullptr ? m_vehicle->GetIndex() : -1);
  CAbsRace::VehicleEventParams params(index, m_vehicle != nullptr ? m_vehicle->GetParticipantObjId() : CObjectId());
  // The parameters live on the stack, so the pointer is valid only until Apply returns.
  m_event->Fire(CAbsRace::VehicleEventParams::GetMetadata(), &params);
}
