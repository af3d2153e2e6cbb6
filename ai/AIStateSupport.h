// The small questions every AI state machine asks of its component and of the vehicles it rides
// among: parameters (the defaults when the component has none), seconds as frames, the race's
// phase, the vehicle's finished, human, respawning and speed readings, a random draw and a neighbour.
#pragma once

#include "ai/AIComponent.h"
#include "ai/AIParameters.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/elements/RaceFsm.h"
#include "gamelib/elements/states/SemaphoreRaceState.h"
#include "gamelib/play/PlayManager.h"
#include "genericlib/math/Ran0Random.h"
#include "kiv/core/CachedCast.h"
#include "physics/pilot/Rider.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/damage/DamageComponent.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace ai_state {

inline const AI_Parameters& Params(const CZL_AIComponent& c) {
  static const AI_Parameters s_defaults;
  return c.GetParams() != nullptr ? *c.GetParams() : s_defaults;
}
// Seconds as frames of the current step; no step: none.
inline float Frames(const CZL_AIComponent& c, float seconds) {
  const float dt = c.GetDt();
  return dt > 0.0f ? seconds / dt : 0.0f;
}
inline bool RaceStarted(const CZL_AIComponent& c) {
  return c.GetRace() != nullptr && c.GetRace()->GetOldRaceState() == ERaceState_RaceStarted;
}
// The race's current state (a race element) has this name. The names are the states' ids made once
// (see RacePhaseIds), as a state is asked about every step before the start.
inline bool InRacePhase(const CZL_AIComponent& c, const CObjectId& name) {
  const RaceState* state = c.GetRace() != nullptr ? c.GetRace()->GetCurrentRaceState() : nullptr;
  return state != nullptr && state->GetName() == name;
}
// The race states the riders ask about.
struct RacePhaseIds {
  static constexpr CObjectId GateSelection{"GateSelection"};
  static constexpr CObjectId StartingGridRecap{"StartingGridRecap"};
  static constexpr CObjectId TrackPreview{"TrackPreview"};
  static constexpr CObjectId BoxState{"BoxState"};
  static constexpr CObjectId OnStartGrid{"OnStartGrid"};
  static constexpr CObjectId WarmUpLap{"WarmUpLap"};
};
// The rider still waits before the race: gate choice, grid recap or track preview.
inline bool InPreRacePhase(const CZL_AIComponent& c) {
  return InRacePhase(c, RacePhaseIds::GateSelection) || InRacePhase(c, RacePhaseIds::StartingGridRecap) ||
         InRacePhase(c, RacePhaseIds::TrackPreview);
}
// The start lights have passed their last light.
inline bool LightsOut(const CZL_AIComponent& c) {
  const CAbsRace* race = c.GetRace();
  // Asked by every rider each frame of the start: the per-type cast cache.
  const auto* lights =
      race != nullptr ? KIV::CachedDynamicCast<const AbsSemaphoreRaceState>(race->GetSemaphoreState()) : nullptr;
  return lights != nullptr && lights->IsAtStartPhase();
}
inline bool Finished(const CZL_PhysicsComponent* p) { return p != nullptr && (p->m_uiFlags & 0x100) != 0; }
inline bool Human(const CZL_PhysicsComponent* p) {
  return p != nullptr && (p->m_uiFlags & CZL_PhysicsComponent::kFlagHuman) != 0;
}
// The track's pit-lane zone: the first autodrive zone of the race's play manager, or null.
inline const AutodriveZoneList::AutodriveZoneRange* PitLaneZone() {
  const CZL_PlayManager* manager = CZL_PlayManager::GetCurrent();
  if (manager == nullptr || manager->GetAutodriveZones().GetZones().Count() == 0) return nullptr;
  return &manager->GetAutodriveZones().GetZones()[0];
}
// The damage component of the vehicle the component belongs to, or null.
inline DamageComponent* DamageOf(const GameObjectComponent* component) {
  const CZL_BaseVehicle* owner = component != nullptr ? component->GetOwner() : nullptr;
  return owner != nullptr ? dynamic_cast<DamageComponent*>(owner->GetDamageComponent()) : nullptr;
}
// The vehicle is being put back: its damage component's respawning flag (no damage component: not).
inline bool Respawning(const CZL_PhysicsComponent* p) {
  const DamageComponent* damage = DamageOf(p);
  return damage != nullptr && damage->IsRespawning();
}
// The vehicle's rider is down: "IsFallen" of its rider element (no rider element: not).
inline bool RiderFallen(const CZL_PhysicsComponent* p) {
  return p != nullptr && p->Rider != nullptr && p->Rider->IsFallen();
}
inline float Speed(const CZL_PhysicsComponent* p) { return p != nullptr ? p->m_fSpeed : 0.0f; }
// A draw in [0, 1) from the race's generator; the middle without one.
inline float Draw(const CZL_AIComponent& c) {
  return c.GetRandom() != nullptr ? Ran0Random::NextFloatBelowOne(*c.GetRandom()) : 0.5f;
}
inline float Uniform(const CZL_AIComponent& c, float lo, float hi) { return lo + (hi - lo) * Draw(c); }
// The vehicle of a play neighbour index (ahead or behind), not the component's own; null otherwise.
inline const CZL_PhysicsComponent* Neighbour(const CZL_AIComponent& c, int index) {
  const CZL_PhysicsComponent* v = c.GetVehicle(index);
  return v != c.GetPhysics() ? v : nullptr;
}

// The road machines' avoid test: without the avoidance lock, and unless trailing a rider in follow
// mode, a vehicle to avoid becomes the target vehicle.
inline bool TargetVehicleToAvoid(CZL_AIComponent& c) {
  if (c.m_bAvoidanceLock != 0) return false;
  if (c.m_bFollowMode && c.m_iFollowKind == 1) return false;
  const CZL_PhysicsComponent* other = c.FindVehicleToAvoid();
  if (other == nullptr) return false;
  c.SetTargetVehicle(other);
  return true;
}
// The road machines' recover test: blocked for the parameters' check time while in the world.
inline bool BlockedInWorld(const CZL_AIComponent& c, const CZL_PhysicsComponent* p) {
  const int frames = int(Frames(c, Params(c).BlockedCheck_Count));
  return frames > 0 && c.IsBlockedFor(frames) && p != nullptr && p->IsInWorld();
}

}  // namespace ai_state
