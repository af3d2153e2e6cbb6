/*
 * Evaluates the trees that decide whether a part takes damage and how much. Inner nodes pass
 * resets, updates and saved state to their children, while leaves sample a zone, the vehicle or
 * another part. The timed leaves compute their result in Update and only hand it out in IsTrue and
 * Value, so Update has to run first in each step. Play that changes saved state is reported
 * through NoteStateChange; reading state back is not. Technical problems also share one random
 * generator across all vehicles.
 */
#include "vehicle/damage/DamageConditions.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/elements/RaceFsm.h"
#include "gamelib/elements/SessionRaceElement.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelib/setup/BoxSettings.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/math/Ran0Random.h"
#include "net/BitStream.h"
#include "physics/drivetrain/Engine.h"
#include "screens/common/CommonHelpers.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/VehicleServices.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/damage/DamageComponent.h"
#include "vehicle/damage/DamageablePart.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace {

void DeleteCondition(GenericFunction* function) { MemDelete(function); }

// The output is written only after a successful read, so a stream that runs out leaves the
// condition's earlier value in place.
bool ReadCondBit(NET::BitStream& stream, bool& out) {
  const bool value = stream.ReadBit();
  if (stream.HasFailed()) return false;
  out = value;
  return true;
}

void ReadCondFloat(NET::BitStream& stream, float& out) {
  const float value = stream.ReadFloat();
  if (!stream.HasFailed()) out = value;
}

// Writes the raw 32 bits, so the value is saved without rounding.
void WriteCondFloat(NET::BitStream& stream, float value) { stream.WriteUInt32(std::bit_cast<KIV::uint32>(value)); }

// The shared generator of the technical problems.
bool g_technicalSeeded = false;
// The separate flag, not a zero here, marks the generator as unseeded, so a seed of 0 given to
// SetSharedState is kept.
KIV::int32 g_technicalState = 0;

}  // namespace

// ---- And / Or / Not

AndFunction::~AndFunction() {
  for (int i = m_children.Count() - 1; i >= 0; --i) DeleteCondition(m_children[i]);
  m_children.Free();
}

// The base call stores the counter in this node too, which lets AddChild bind children that arrive
// later.
void AndFunction::BindStateCounter(KIV::uint64* counter) {
  GenericFunction::BindStateCounter(counter);
  for (GenericFunction* child : m_children) child->BindStateCounter(counter);
}

// Takes ownership of the child; null is ignored. Children added before a counter is bound get it
// from the later BindStateCounter.
void AndFunction::AddChild(GenericFunction* child) {
  if (child == nullptr) return;
  if (m_stateCounter != nullptr) child->BindStateCounter(m_stateCounter);
  m_children.PushBack(child);
}

void AndFunction::Reset() {
  for (GenericFunction* child : m_children) child->Reset();
}

bool AndFunction::IsTrue() {
  for (GenericFunction* child : m_children) {
    if (!child->IsTrue()) return false;
  }
  return true;
}

// Two children at 0.5 and 0.4 give 0.2, so each further factor below 1 weakens the damage.
float AndFunction::Value() {
  float value = 1.0f;
  for (GenericFunction* child : m_children) value *= child->Value();
  return value;
}

// Updates every child, also those IsTrue would not reach after a false one; otherwise their timers
// and latches would stand still.
void AndFunction::Update(float timeStep) {
  for (GenericFunction* child : m_children) child->Update(timeStep);
}

// No count or type is written, so ReadState needs a tree with the same children in the same order.
void AndFunction::WriteState(NET::BitStream& stream) const {
  for (const GenericFunction* child : m_children) child->WriteState(stream);
}

void AndFunction::ReadState(NET::BitStream& stream) {
  for (GenericFunction* child : m_children) child->ReadState(stream);
}

bool OrFunction::IsTrue() {
  for (GenericFunction* child : m_children) {
    if (child->IsTrue()) return true;
  }
  return false;
}

float OrFunction::Value() {
  float value = 0.0f;
  for (GenericFunction* child : m_children) value += child->Value();
  return value;
}

NotFunction::~NotFunction() { DeleteCondition(m_child); }

// ---- zone leaves

bool IsColliding::IsTrue() { return m_component->GetZoneIntensity(m_zone) > m_min; }

// With min 10 and max 30, an intensity of 15 gives (15 - 10) / 20 = 0.25; from 30 upwards the
// value stays 1.
float IsColliding::Value() {
  const float intensity = m_component->GetZoneIntensity(m_zone);
  // Equal bounds would divide by zero, so the value becomes a plain step at min.
  if (m_max == m_min) return intensity > m_min ? 1.0f : 0.0f;
  return std::clamp((intensity - m_min) / (m_max - m_min), 0.0f, 1.0f);
}

void TimedAfterCollision::Reset() {
  m_triggered = false;
  m_value = 0.0f;
  NoteStateChange();
}

// The update that sees the collision only sets the latch; damage starts with the next one. With a
// step of 0.02 and a time to live of 10, each update then yields 0.002, which adds up to 1 after
// 500 updates. The latch holds until Reset, even when the intensity drops again.
void TimedAfterCollision::Update(float timeStep) {
  if (m_triggered) {
    // A time to live of 0 or less means full damage at once, never an infinite value.
    m_value = m_timeToLive > 0.0f ? timeStep / m_timeToLive : 1.0f;
  } else if (m_component->GetZoneIntensity(m_zone) > m_trigger) {
    m_triggered = true;
    NoteStateChange();
  }
}

// Only the latch is saved, because the next Update works out m_value again from it.
void TimedAfterCollision::WriteState(NET::BitStream& stream) const { stream.WriteBit(m_triggered); }

void TimedAfterCollision::ReadState(NET::BitStream& stream) { ReadCondBit(stream, m_triggered); }

// ---- vehicle leaves

float IsSteering::SteeringAngle() const {
  CZL_PhysicsComponent* physics = m_vehicle != nullptr ? m_vehicle->GetPhysicsComponent() : nullptr;
  // No physics or no steering wheels reads as straight ahead, so the condition does not hold.
  if (physics == nullptr || physics->GetNumSteeringWheels() == 0) return 0.0f;
  return physics->GetSteeringWheel(0)->m_sData.fSteer;
}

bool IsSteering::IsTrue() { return std::fabs(SteeringAngle()) > m_threshold; }

float IsSteering::Value() {
  const float a = std::fabs(SteeringAngle());
  CZL_PhysicsComponent* physics = m_vehicle != nullptr ? m_vehicle->GetPhysicsComponent() : nullptr;
  const float range = (physics != nullptr ? physics->m_fMaxSteer : 0.0f) - m_threshold;
  // A maximum at or below the threshold: full value while steering past the threshold.
  if (!(range > 0.0f)) return a > m_threshold ? 1.0f : 0.0f;
  return std::clamp((a - m_threshold) / range, 0.0f, 1.0f);
}

bool HasPhysicalPart::IsTrue() {
  if (m_notTurbocharger) return false;
  CZL_PhysicsComponent* physics = m_vehicle != nullptr ? m_vehicle->GetPhysicsComponent() : nullptr;
  return physics != nullptr && physics->GetEngine().m_turboCharger != nullptr;
}

// The value is cleared first, so each early return leaves the condition false. With a limiter at
// 7000 and over-rev at 8000, 7500 rpm is a fraction of 0.5; a step of 0.02 and a time to live of
// 10 make that 0.001. Past the over-rev speed the fraction goes on above 1.
void TimedInOverRev::Update(float timeStep) {
  m_value = 0.0f;
  CZL_PhysicsComponent* physics = m_vehicle != nullptr ? m_vehicle->GetPhysicsComponent() : nullptr;
  if (physics == nullptr) return;
  const Physics::Engine& engine = physics->GetEngine();
  if (engine.m_psProperties == nullptr) return;
  const float rpm = engine.m_sData.fRps * Physics::Engine::kRpsToRpm;
  const float limiter = engine.m_psProperties->fRpmLimiter;
  const float overRev = engine.m_psProperties->fRpmOverRev;
  if (!(rpm > limiter)) return;
  const float band = overRev - limiter;
  const float fraction = band > 0.0f ? (rpm - limiter) / band : 1.0f;
  m_value = m_timeToLive > 0.0f ? fraction * timeStep / m_timeToLive : fraction;
}

// ---- part leaves

bool IsBroken::IsTrue() { return m_part != nullptr && m_part->GetDamage() > 0.0f; }

// Below 0.99 the value is the rise since the last update: a part going from 0.20 to 0.35 yields
// 0.15. From 0.99 on it is 1, and m_lastDamage stays as it was.
void IsBroken::Update(float) {
  if (m_part == nullptr) return;
  const float x = m_part->GetDamage();
  if (x < 0.99f) {
    m_value = x - m_lastDamage;
    // Comparing bits bumps the counter exactly when the saved form would differ. It must come
    // before m_lastDamage is overwritten.
    if (std::bit_cast<KIV::uint32>(x) != std::bit_cast<KIV::uint32>(m_lastDamage)) NoteStateChange();
    m_lastDamage = x;
  } else {
    m_value = 1.0f;
  }
}

void IsBroken::WriteState(NET::BitStream& stream) const { WriteCondFloat(stream, m_lastDamage); }

// Restoring the last damage keeps the next Update from passing on again what was already counted.
void IsBroken::ReadState(NET::BitStream& stream) { ReadCondFloat(stream, m_lastDamage); }

// Time runs only while the other part has damage; once that is back to 0, the count starts over.
void TimeAfterBreak::Update(float timeStep) {
  const KIV::uint32 before = std::bit_cast<KIV::uint32>(m_elapsed);
  if (m_part != nullptr && m_part->GetDamage() > 0.0f) {
    m_elapsed += timeStep;
  } else {
    m_elapsed = 0.0f;
  }
  if (std::bit_cast<KIV::uint32>(m_elapsed) != before) NoteStateChange();
}

void TimeAfterBreak::WriteState(NET::BitStream& stream) const { WriteCondFloat(stream, m_elapsed); }

void TimeAfterBreak::ReadState(NET::BitStream& stream) { ReadCondFloat(stream, m_elapsed); }

bool IsNotRespawning::IsTrue() { return m_component == nullptr || !m_component->IsRespawning(); }

// ---- technical problems

void TechnicalProblem::SetSharedState(KIV::int32 state) {
  g_technicalState = state;
  g_technicalSeeded = true;
}

KIV::int32 TechnicalProblem::GetSharedState() { return g_technicalState; }

// All instances draw from one sequence, so a draw for one vehicle shifts what the next one gets.
float TechnicalProblem::NextSharedDraw() {
  if (!g_technicalSeeded) {
    g_technicalState = static_cast<KIV::int32>(GetTimeMicroseconds());
    g_technicalSeeded = true;
  }
  return Ran0Random::NextFloatBelowOne(g_technicalState);
}

// Has to run before Reset, which does nothing while the problem is disabled. A missing setting
// leaves the current value, and a reliability of 0 counts as not set.
void TechnicalProblem::Configure() {
  CVehicleCfg* config = m_vehicle != nullptr ? m_vehicle->GetConfig() : nullptr;
  const BoxSettings* realism = config != nullptr ? config->m_pPhysicsRealismSettings : nullptr;
  if (realism == nullptr) return;
  if (const BoxSettings::Setting* problem = realism->FindSetting(CObjectId("TechnicalProblem"))) {
    m_enabled = problem->GetValue() != 0;
  }
  if (const BoxSettings::Setting* reliability = realism->FindSetting(CObjectId("TeamReliability"))) {
    if (reliability->GetValue() != 0) m_reliability = reliability->GetValue();
  }
}

// With chances 0.1 to 0.5 and a reliability of 75, the chance is 0.1 + 0.4 x 0.25 = 0.2, so a draw
// of 0.15 strikes. A second draw of 0.5 between race fractions 0.2 and 0.8 puts the strike at 0.5.
void TechnicalProblem::Reset() {
  if (!m_enabled) return;
  m_progress = 0.0f;
  const float chance =
      m_minChance + (m_maxChance - m_minChance) * (1.0f - static_cast<float>(m_reliability) / 100.0f);
  const float x = NextSharedDraw();
  m_willHappen = x < chance;
  // Drawn even when nothing will happen, so each enabled reset uses two draws whatever the
  // outcome.
  const float y = NextSharedDraw();
  m_triggerFraction = m_minRace + (m_maxRace - m_minRace) * y;
  NoteStateChange();
}

// With 1500 left of a length of 6000 the progress is 0.75. A distance greater than the length is
// clamped to 0.
float TechnicalProblem::RaceProgress(CZL_BaseVehicle* vehicle) {
  if (vehicle == nullptr) return 0.0f;
  CAbsRace* race = GetCurrentRace();
  if (race == nullptr || race->GetRaceFsm() == nullptr) return 0.0f;
  const CZL_PlayComponent* play = CZL_PlayComponent::Of(*vehicle);
  if (play == nullptr) return 0.0f;
  const float distance = play->RealDistanceFromFinishLine;
  const auto* session =
      dynamic_cast<const SessionRaceElement*>(race->GetRaceFsm()->GetElements().FindElement(CObjectId("RaceSession")));
  if (session == nullptr) return 0.0f;
  const float length = session->m_fLengthFromStartToFinishLine;
  // Written as a negated test so that NaN is rejected along with zero and negative lengths before
  // the division.
  if (!(length > 1e-8f)) return 0.0f;
  return std::clamp(1.0f - distance / length, 0.0f, 1.0f);
}

// Skips the race lookup when no strike is due; a progress of 0 also keeps IsTrue false for trigger
// fractions of 0 or more.
void TechnicalProblem::Update(float) { m_progress = m_enabled && m_willHappen ? RaceProgress(m_vehicle) : 0.0f; }

void TechnicalProblem::WriteState(NET::BitStream& stream) const { stream.WriteBit(m_willHappen); }

void TechnicalProblem::ReadState(NET::BitStream& stream) { ReadCondBit(stream, m_willHappen); }
