/*
 * Rewards a rider for holding the brakes and letting go close to a target moment at the start.
 * Entering the configured race state sets the target time, Update notes when the input is held and
 * released, and Rate turns the three times into a level from 0 to 1 as soon as all are known. That
 * level is announced to the listeners and on the vehicle's own event path, and drives an effect
 * and a forward push that fade over EffectDuration. A value of -1 marks a time or level not yet
 * set, and a rated start is not rated again until Reset.
 */
#include "gamelib/playelements/BurningStart.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>

#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/play/PlayComponent.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "physics/vehicle/VehicleModifierList.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace {
// A rating window narrower than this is a plain hit or miss.
constexpr float kMinErrorSpan = 0.001f;
}  // namespace

const CObjectId& BurningStart::Params::StaticClassID() {
  static const CObjectId s_id("BurningStartParams");
  return s_id;
}

const CObjectId& BurningStart::StaticClassID() {
  static const CObjectId s_id("BurningStart");
  return s_id;
}

BurningStart::BurningStart() { m_StateHandler.Bind(this, &BurningStart::OnRaceStateChanged); }

BurningStart::~BurningStart() {
  m_Listeners.DetachAll();
  // The registry is asked for again and tested, because it may not exist when this object is
  // destroyed.
  if (EventRegistry* events = EventRegistry::GetInstance()) events->AssignNode(m_pEvent, nullptr);
}

void BurningStart::Init(CZL_PlayComponent* component, CZL_PhysicsComponent* vehicle, GameObjectComponent* ai,
                        const PlayElement::Settings* settings, const PlayElement::Params* params) {
  PlayElement::Init(component, vehicle, ai, settings, params);
  const CZL_BaseVehicle* owner = m_pPlayComponent != nullptr ? m_pPlayComponent->GetVehicle() : nullptr;
  if (EventRegistry* events = EventRegistry::GetInstance()) {
    // Each vehicle gets its own path: a UniqueName of "Rider3" gives "Race/BurningStart/Rider3".
    // Without an owner the name part stays empty.
    const std::string path = std::string("Race/BurningStart/") + (owner != nullptr ? owner->UniqueName.c_str() : "");
    if (events->AssignNode(m_pEvent, path.c_str()) != nullptr) m_pEvent->SetParams(BurningStartEventParams::GetMetadata());
  }
  CAbsRace* race = GetCurrentRace();
  RaceFsm* fsm = race != nullptr ? race->GetRaceFsm() : nullptr;
  m_pTargetState = fsm != nullptr ? fsm->FindState(Config().TergetStateName) : nullptr;
  // Without a race, a state machine or the named state, no listener is added and Update skips the
  // input part, so no start is rated.
  if (m_pTargetState == nullptr) return;
  VehicleModifierList* modifiers = m_pPlayComponent != nullptr ? m_pPlayComponent->GetModifierList() : nullptr;
  // The list is kept just when it knows the configured effect. With a null list ApplyEffect
  // returns at once, so the push is dropped along with the effect.
  m_pEffectList = modifiers != nullptr && modifiers->Find(Config().EffectSettingName) != nullptr ? modifiers : nullptr;
  fsm->AddListener(&m_StateHandler);
  ForgetTimes();
}

// The -1 in BurningStartFactors is what allows a new rating; 0 would count as a start already
// rated.
void BurningStart::Reset() {
  BurningStartFactors = -1.0f;
  m_fEffectLevel = -1.0f;
  ForgetTimes();
  m_bTimedOut = false;
}

void BurningStart::ForgetTimes() { m_fHeldTime = m_fReleaseTime = m_fTargetTime = -1.0f; }

float BurningStart::Now() {
  const CAbsRace* race = GetCurrentRace();
  return race != nullptr ? race->GetSimulatedTime() : 0.0f;
}

float BurningStart::StartInput() const {
  if (m_pVehicle == nullptr) return 0.0f;
  const Physics::Vehicle::Input& input = m_pVehicle->m_sInputCopy;
  // Both brakes add up, so two half-pulled levers count like one pulled fully, and the clamp stops
  // the sum at 1.
  return std::clamp((float(input.cFrontBrake) + float(input.cRearBrake)) * kInputPerUnit, 0.0f, 1.0f);
}

void BurningStart::Update(float dt, CZL_BaseVehicle* const*, int) {
  if (m_pVehicle == nullptr || IsRemote()) return;
  const Params& config = Config();
  // Kept for ApplyEffect, which Rate can also reach from the race state callback, where no dt is
  // passed in.
  m_fLastDt = dt;
  if (m_fEffectLevel > 0.0f) {
    // A duration of 0 or less ends the effect at once.
    if (config.EffectDuration > 0.0f) {
      // The rate is scaled by the starting level, so the fade lasts EffectDuration whatever the
      // rating. Level 0.5 with duration 2 and dt 0.1 loses 0.025 per update and is gone after
      // about 20. The last step may pass below 0; ApplyEffect clamps it, which sets the effect to
      // exactly 0.
      m_fEffectLevel -= (BurningStartFactors / config.EffectDuration) * dt;
    } else {
      m_fEffectLevel = 0.0f;
    }
    ApplyEffect();
  }
  // Any rating from 0 up ends the input part, so a failed start cannot be tried again before
  // Reset.
  if (m_pTargetState == nullptr || BurningStartFactors >= 0.0f) return;
  const float input = StartInput();
  const float now = Now();
  // The first press counts: m_fHeldTime then stays set, so pressing again does not move it.
  // Clearing the release time discards the one noted while the rider had not yet touched the
  // brakes.
  if (input >= config.InputValueThereshold && m_fHeldTime < 0.0f) {
    m_fHeldTime = now;
    m_fReleaseTime = -1.0f;
    Rate();
  } else if (input < config.InputValueThereshold && m_fReleaseTime < 0.0f) {
    m_fReleaseTime = now;
    Rate();
  }
  if (!m_bTimedOut && m_fTargetTime >= 0.0f && now > m_fTargetTime) {
    m_bTimedOut = true;
    Rate();
  }
}

// Entering the state fixes the target time; leaving it drops the times, so an unfinished attempt
// does not carry over.
void BurningStart::OnRaceStateChanged(RaceFsm::EventParams& change) {
  if (m_pTargetState == nullptr) return;
  if (change.newState == m_pTargetState) {
    m_fTargetTime = Now() + Config().TargetTimeOffset;
    // The rider may have let go before the state was entered; the target time was then the last
    // piece needed, and the rating happens here.
    Rate();
  } else if (change.prevState == m_pTargetState) {
    ForgetTimes();
    m_bTimedOut = false;
  }
}

void BurningStart::Rate() {
  // Callers need not check which time they have just set: this returns until all three are set and
  // the release is not before the hold.
  if (!(m_fHeldTime >= 0.0f && m_fReleaseTime >= 0.0f && m_fHeldTime <= m_fReleaseTime && m_fTargetTime >= 0.0f)) return;
  const Params& config = Config();
  const float now = Now();
  const float rpm = m_pVehicle != nullptr ? m_pVehicle->GetEngine().m_sData.fRps * kRpmPerRadPerSecond : 0.0f;
  // The hold must have begun more than ChallengePhaseDuration ago: with 1 and a current time of
  // 10, a hold from 8.5 is accepted and one from 9.2 is not. Too low an engine speed fails the
  // start as well, and without a vehicle the speed is taken as 0.
  const bool bad = m_fHeldTime >= now - config.ChallengePhaseDuration || rpm < config.MinEngineRpm;
  // Letting go early costs as much as letting go equally late.
  const float error = std::fabs(m_fReleaseTime - m_fTargetTime);
  float d = 1.0f;
  if (!bad) {
    if (config.MaxTimeError > config.MinTimeError + kMinErrorSpan) {
      // With a minimum of 0.1 and a maximum of 0.5, an error of 0.2 gives d = 0.25 and a level of
      // 0.75. Errors up to the minimum earn 1, and from the maximum on 0.
      d = std::clamp((error - config.MinTimeError) / (config.MaxTimeError - config.MinTimeError), 0.0f, 1.0f);
    } else {
      d = error > config.MinTimeError ? 1.0f : 0.0f;
    }
  }
  const float level = 1.0f - d;
  BurningStartFactors = level;
  m_fEffectLevel = level;
  ApplyEffect();
  // Without this the old hold and release would still be there when the state is entered again,
  // and the same start would be rated twice.
  ForgetTimes();
  BurningStartEventParams params;
  params.m_fLevel = level;
  params.m_iVehicleIndex = VehicleIndex();
  // The record lives on this stack frame, so a receiver that needs the values later has to copy
  // them, not keep the pointer.
  m_Listeners.Emit(&params);
  if (m_pEvent != nullptr) m_pEvent->Fire(BurningStartEventParams::GetMetadata(), &params);
}

void BurningStart::ApplyEffect() {
  if (m_pEffectList == nullptr || m_pVehicle == nullptr) return;
  const Params& config = Config();
  const float c = std::clamp(m_fEffectLevel, 0.0f, 1.0f);
  m_pEffectList->SetFraction(config.EffectSettingName, c);
  const KIV::GVector3& velocity = m_pVehicle->m_reference.m_linearVelocity;
  // The vertical part is left out, so a bike in motion is pushed along the ground even while it
  // rises or drops.
  KIV::GVector3 direction{velocity.x, 0.0f, velocity.z};
  const float length = direction.Length();
  // Below a speed of 1 the direction of travel says little and dividing by it could blow up, so
  // the vehicle's forward axis is used.
  if (length >= 1.0f) {
    direction = {direction.x / length, 0.0f, direction.z / length};
  } else {
    direction = m_pVehicle->m_reference.GetAxis(2);
  }
  // Force times time gives an impulse, so the total push depends little on the update rate:
  // intensity 800 at level 0.5 with dt 0.02 gives 8.
  const float push = config.EffectForceIntensity * c * m_fLastDt;
  m_pVehicle->m_reference.ApplyImpulse({direction.x * push, direction.y * push, direction.z * push});
}

// The records are polymorphic; g++ gives their member offsets with single inheritance.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* BurningStart::Params::GetMetadata() {
  using P = BurningStart::Params;
  // The 11 has to match the number of Add calls; a new property needs both changed.
  return DescribeClass<P, 11>(
      {"BurningStartParams", PlayElement::Params::GetMetadata(), StaticClassID().ToUInt64(), nullptr},
      [](ClassProperties& p) {
        p.Add<GReal>("InputValueThereshold", offsetof(P, InputValueThereshold), sizeof(GReal));
        p.Add<CObjectId>("TergetStateName", offsetof(P, TergetStateName), sizeof(CObjectId));
        p.Add<GReal>("ChallengePhaseDuration", offsetof(P, ChallengePhaseDuration), sizeof(GReal));
        p.Add<GReal>("TargetTimeOffset", offsetof(P, TargetTimeOffset), sizeof(GReal));
        p.Add<GReal>("AiErrorFactor", offsetof(P, AiErrorFactor), sizeof(GReal));
        p.Add<GReal>("MinTimeError", offsetof(P, MinTimeError), sizeof(GReal));
        p.Add<GReal>("MaxTimeError", offsetof(P, MaxTimeError), sizeof(GReal));
        p.Add<GReal>("MinEngineRpm", offsetof(P, MinEngineRpm), sizeof(GReal));
        p.Add<CObjectId>("EffectSettingName", offsetof(P, EffectSettingName), sizeof(CObjectId));
        p.Add<GReal>("EffectDuration", offsetof(P, EffectDuration), sizeof(GReal));
        p.Add<GReal>("EffectForceIntensity", offsetof(P, EffectForceIntensity), sizeof(GReal));
      });
}

KIV::Metadata::Class* BurningStart::BurningStartEventParams::GetMetadata() {
  using R = BurningStart::BurningStartEventParams;
  // Describes the event payload: Init attaches this record to the event node and Rate passes it
  // along when firing.
  return DescribeClass<R, 2>({"BurningStart::BurningStartEventParams"}, [](ClassProperties& p) {
    p.Add<GReal>("m_fLevel", offsetof(R, m_fLevel), sizeof(GReal));
    p.Add<GInt>("m_iVehicleIndex", offsetof(R, m_iVehicleIndex), sizeof(GInt));
  });
}

KIV::Metadata::Class* BurningStart::GetMetadata() {
  using E = BurningStart;
  return DescribeClass<E, 1>({"BurningStart", PlayElement::GetMetadata(), StaticClassID().ToUInt64(), nullptr},
                             [](ClassProperties& p) {
                               p.Add<GReal>("BurningStartFactors", offsetof(E, BurningStartFactors), sizeof(GReal));
                             });
}

// Start-up objects: the play element records exist before the first race file is read.
extern const KIV::Metadata::Class* const g_forcedBurningStartClasses[];
const KIV::Metadata::Class* const g_forcedBurningStartClasses[] = {
    BurningStart::Params::GetMetadata(),
    BurningStart::BurningStartEventParams::GetMetadata(),
    BurningStart::GetMetadata()};

#pragma GCC diagnostic pop
