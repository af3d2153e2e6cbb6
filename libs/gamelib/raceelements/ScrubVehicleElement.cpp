/*
 * Runs a bike trick as a timed state machine inside the vehicle step, copies the motion of a rider
 * animation node onto the body and rates the landing. Update is the hub: it applies turbo and
 * penalty, repeats PhasePass and its ActOnState table until the state settles, then lets
 * DriveOrientation turn the body before it adds the rider's side force and checks for sunken
 * wheels. SetState switches input forces and fall detection and restarts m_timer, the clock the
 * phases compare with their durations. Attach, Reset and SetEnabled have to run in that order, as
 * each relies on pointers the one before has filled in. ReadNetState can replace the state, flag
 * and clock with received ones.
 */
#include "gamelib/raceelements/ScrubVehicleElement.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <string>

#include "gamelib/play/PlayComponent.h"
#include "gamelib/playelements/Stamina.h"
#include "gamelib/race/VehicleEvents.h"
#include "gamelib/raceelements/VehicleAnimationAccess.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/math/MathHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/LogContext.h"
#include "kiv/meta/Enum.h"
#include "net/BitStream.h"
#include "physics/input/BikeInputHandler.h"
#include "physics/pilot/CollisionInfo.h"
#include "physics/pilot/Rider.h"
#include "physics/vehicle/VectorMath.h"
#include "physics/vehicle/VehicleModifierList.h"
#include "physics/world/Object.h"
#include "physics/world/World.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

using namespace physics_math;

namespace {

const KIV::LogContext& ScrubLog() {
  static const KIV::LogContext log("/GAME/RACE/ELEMENTS/SCRUB");
  return log;
}

// Indexed by the Event enum, so both lists must keep the same order. Attach appends the vehicle's
// unique name to each prefix, which gives every vehicle its own set of events.
constexpr const char* kEventPrefixes[ScrubVehicleElement::kEventCount] = {
    "Race/Scrub/Init/", "Race/Scrub/Ready/", "Race/Scrub/Start/",   "Race/Scrub/Abort/",
    "Race/Scrub/Fail/", "Race/Scrub/Good/",  "Race/Scrub/Perfect/", "Race/Whip/Start/",
};


// Speed at which a value of 1 drains to 0 in the given time: 2 s gives 0.5 per second. A zero or
// negative duration gives a huge rate, so the value is gone after the next step instead of causing
// a division by zero.
float RateOver(float duration) { return duration > 0.0f ? 1.0f / duration : FLT_MAX; }

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

}  // namespace

// The old flag is read before the call, so the rider frame is updated only on the change from off
// to on. Turning on what is already on leaves the frame alone.
void SetRiderFallDetection(Physics::Rider& rider, bool on) {
  const bool was = rider.m_fallDetection;
  rider.SetFallDetection(on);
  if (on && !was) rider.UpdateRiderFrame();
}

bool IsScrubButtonPressed(const Physics::Vehicle::Input& input) { return (input.uiGameData >> 8) != 0; }

// ---- ScrubVehicleElement::Properties

const CObjectId& ScrubVehicleElement::Properties::GetStaticClassID() {
  static const CObjectId s_id("ScrubVehicleElement::Properties");
  return s_id;
}

const CObjectId& ScrubVehicleElement::GetStaticClassID() {
  static const CObjectId s_id("ScrubVehicleElement");
  return s_id;
}

// The element keeps a pointer to this record, not a copy, so the record has to outlive every
// element it creates.
Physics::VehicleElement* ScrubVehicleElement::Properties::CreateElement(Physics::Vehicle* vehicle) {
  ScrubVehicleElement* element = MemNew<ScrubVehicleElement>();
  if (element != nullptr) element->Attach(vehicle, this);
  return element;
}

Physics::VehicleElement::Properties* ScrubVehicleElement::Properties::Clone() const { return MemNew<Properties>(*this); }

// ---- ScrubVehicleElement

ScrubVehicleElement::ScrubVehicleElement() : m_respawnSubscription(this), m_collisionSubscription(this) {}

// The subscriptions made in Reset point back at this object, so they must end before it goes away.
ScrubVehicleElement::~ScrubVehicleElement() {
  m_respawnSubscription.UnsubscribeAll();
  m_collisionSubscription.UnsubscribeAll();
  for (EventRegistry::EventNode*& event : m_events) DeclareVehicleEvent(event, nullptr);
}

// Race data is reachable only when the physics vehicle is a CZL_PhysicsComponent. For any other
// vehicle, or none, the cast gives null, and callers have to handle that.
CZL_BaseVehicle* ScrubVehicleElement::OwnerVehicle() const {
  const auto* physics = dynamic_cast<const CZL_PhysicsComponent*>(m_vehicle);
  return physics != nullptr ? physics->GetOwner() : nullptr;
}

// Without an owner the answer is 0, which is also a possible real index. A caller that must tell
// the two apart has to test OwnerVehicle itself.
int ScrubVehicleElement::VehicleIndex() const {
  const CZL_BaseVehicle* owner = OwnerVehicle();
  return owner != nullptr ? owner->GetIndex() : 0;
}

// The base call comes first because OwnerVehicle reads m_vehicle, which this class never assigns.
// Properties of another type leave m_scrubProperties null, and Update then does nothing. Without
// an owner the event slots stay null, and Raise skips them.
void ScrubVehicleElement::Attach(Physics::Vehicle* vehicle, Physics::VehicleElement::Properties* properties) {
  Physics::VehicleElement::Attach(vehicle, properties);
  m_scrubProperties = dynamic_cast<Properties*>(properties);
  const CZL_BaseVehicle* owner = OwnerVehicle();
  if (owner == nullptr) return;
  for (int i = 0; i < kEventCount; ++i) {
    const std::string path = std::string(kEventPrefixes[i]) + owner->UniqueName.c_str();
    DeclareVehicleEvent(m_events[i], path.c_str());
  }
}

// Looks up the sibling elements by id and caches them as plain pointers, so they must stay alive
// as long as this element uses them. A missing one stays null here; SetEnabled is where that is
// refused.
void ScrubVehicleElement::Reset() {
  if (m_vehicle != nullptr) {
    m_vehicle->SubscribeRespawnObserver(m_respawnSubscription);
    m_vehicle->SubscribeCollisionsObserver(m_collisionSubscription);
    m_rider = dynamic_cast<Physics::Rider*>(m_vehicle->FindElementById(CObjectId("Rider")));
    m_inputHandler = dynamic_cast<Physics::BikeInputHandler*>(m_vehicle->FindElementById(CObjectId("InputHandler")));
  }
  SetState(Ready);
}

void ScrubVehicleElement::Raise(Event event) {
  if (m_events[event] == nullptr) return;
  CAbsRace::VehicleEventParams params(VehicleIndex());
  m_events[event]->Fire(CAbsRace::VehicleEventParams::GetMetadata(), &params);
}

// The class id must match exactly before the static_cast, so an element stored under the name
// "Skills" with another class id gives null.
Skills* ScrubVehicleElement::FindSkills() const {
  const CZL_BaseVehicle* owner = OwnerVehicle();
  auto* play = owner != nullptr ? dynamic_cast<CZL_PlayComponent*>(owner->GetPlayComponent()) : nullptr;
  PlayElement* element = play != nullptr ? play->FindPlayElement(CObjectId("Skills")) : nullptr;
  return element != nullptr && element->GetClassID() == Skills::StaticClassID() ? static_cast<Skills*>(element) : nullptr;
}

VehicleModifierList* ScrubVehicleElement::Modifiers() const {
  const CZL_BaseVehicle* owner = OwnerVehicle();
  auto* play = owner != nullptr ? dynamic_cast<CZL_PlayComponent*>(owner->GetPlayComponent()) : nullptr;
  return play != nullptr ? play->GetModifierList() : nullptr;
}

// Without a physics component or a configuration the vehicle counts as local, so falls are then
// decided here.
bool ScrubVehicleElement::IsRemote() const {
  const auto* physics = dynamic_cast<const CZL_PhysicsComponent*>(m_vehicle);
  return physics != nullptr && physics->Config != nullptr && (physics->Config->Flags & CVehicleCfg::kFlagRemote) != 0;
}

// A fall that is requested but not yet carried out already counts, which stops the phase table
// from acting on a rider who is about to go down.
bool ScrubVehicleElement::IsRiderDown() const {
  return m_rider != nullptr && (m_rider->IsFallen() || m_rider->m_fallRequested);
}

float ScrubVehicleElement::StepTime() const {
  return m_vehicle != nullptr ? m_vehicle->GetStepTime() : Physics::Vehicle::kDefaultStepTime;
}

// Height of a wheel above its contact point; index 0 is the front wheel, 1 the rear. A wheel at
// 1.30 over a contact at 1.00 gives 0.30. A missing wheel gives 0, which stays below any positive
// detection threshold, so such a vehicle never counts as airborne.
float ScrubVehicleElement::Clearance(int index) const {
  const Physics::Wheel* wheel = m_vehicle != nullptr ? m_vehicle->GetWheel(static_cast<KIV::uint32>(index)) : nullptr;
  return wheel != nullptr ? wheel->m_vPos.y - wheel->m_sContact.m_positionBump.y : 0.0f;
}

// Keeps only the turn about the vertical axis and drops pitch and roll. A forward axis of (1, 0,
// 0) gives atan2(1, 0), a quarter turn. When the bike points straight up or down there is no
// usable heading, and identity is returned.
KIV::GMatrix ScrubVehicleElement::HeadingRotation() const {
  KIV::GMatrix rotation = KIV::GMatrix::IDENTITY;
  if (m_vehicle == nullptr) return rotation;
  const KIV::GVector3& forward = m_vehicle->m_reference.GetAxis(2);
  if (std::fabs(forward.x) + std::fabs(forward.z) <= 1e-7f) return rotation;
  KIV::GMatrix::FromUnitAxisAngle({0.0f, 1.0f, 0.0f}, rotation, std::atan2(forward.x, forward.z));
  return rotation;
}

KIV::GMatrix ScrubVehicleElement::EfxNodeTransform() const {
  IRiderAnimationAccess* access = GetRiderAnimationAccess();
  if (access == nullptr || m_animation == nullptr || m_efxNode < 0) return KIV::GMatrix::IDENTITY;
  return access->GetNodeTransform(*m_animation, m_efxNode);
}

float ScrubVehicleElement::HandleNodeAngle() const {
  IRiderAnimationAccess* access = GetRiderAnimationAccess();
  if (access == nullptr || m_animation == nullptr || m_efxHandleNode < 0) return 0.0f;
  // The w of a unit quaternion is the cosine of half the angle: 0.7071 gives an acos of 45 degrees
  // and a result of 90. Values close to 1 or -1 bypass acos, because rounding can push w just
  // outside its domain and yield NaN.
  const float w = access->GetNodeTransform(*m_animation, m_efxHandleNode).ToQuaternion().w;
  const float a = w < -0.9999f ? 3.14159265f : w > 0.9999f ? 0.0f : std::acos(w);
  return 2.0f * a;
}

// Every call restarts the clock, even when the state stays the same. Entering Ready also raises
// the abort event, so callers that raise kEventReady afterwards send both, abort first.
void ScrubVehicleElement::SetState(State next) {
  // Input forces are off while the animation moves the body. Wobbling gets them back, but fall
  // detection stays off until Ready, Aborted or Succeeded.
  const bool generateForce = next == Ready || next == Wobbling || next == Aborted || next == Succeeded;
  if (m_inputHandler != nullptr) m_inputHandler->m_generateForceEnabled = generateForce;
  if (m_rider != nullptr) SetRiderFallDetection(*m_rider, next == Ready || next == Aborted || next == Succeeded);
  // Leaving Ready records the node's current pose as the starting point. Without it the first
  // DriveOrientation would measure motion from the pose of an earlier trick. This must run before
  // m_state is overwritten below.
  if (!m_setupPending && m_state == Ready && next != Ready) {
    m_previousNodeTransform = EfxNodeTransform();
    m_handleAngle = HandleNodeAngle();
  }
  if (next != Ready) {
    m_timer = 0.0f;
  } else {
    // A negative timer means stopped: StepTurboAndPenalty advances it only from 0 upwards.
    m_timer = -1.0f;
    m_airborne = false;
    Raise(kEventAbort);
  }
  m_state = next;
  if (next == Whip || next == Leaning) m_targetOrientation = HeadingRotation();
}

// Reset must have run before enabling, because it fills m_rider and m_inputHandler. A refused call
// returns before touching the flag or the state.
void ScrubVehicleElement::SetEnabled(bool on) {
  if (on && (m_rider == nullptr || m_inputHandler == nullptr || FindSkills() == nullptr)) {
    const CZL_BaseVehicle* owner = OwnerVehicle();
    ScrubLog().Error("%s: the scrub needs the \"Rider\" and \"InputHandler\" elements and the Skills play element; it stays off",
                     owner != nullptr ? owner->UniqueName.c_str() : "vehicle");
    return;
  }
  m_scrubEnabled = on;
  SetState(Ready);
  Raise(kEventReady);
}

void ScrubVehicleElement::StepTurboAndPenalty(float dt) {
  if (m_timer >= 0.0f) m_timer += dt;
  const Properties& P = *m_scrubProperties;
  // The blend depends only on the step length, so the power is computed again only when that
  // changes; the initial -1 forces the first computation. With a halving time of 0.1 s, a step of
  // 0.1 s gives 0.5 and one of 0.01 s about 0.067, so the error shrinks at the same pace at any
  // step rate. A halving time of 0 snaps at once.
  if (dt != m_lastStepTime) {
    m_lastStepTime = dt;
    m_blend = P.OrientationErrorHalvingTime > 0.0f ? 1.0f - std::pow(0.5f, dt / P.OrientationErrorHalvingTime) : 1.0f;
  }
  CIReference& body = m_vehicle->m_reference;
  const KIV::GVector3& v = body.m_linearVelocity;
  VehicleModifierList* modifiers = Modifiers();
  // Both values depend on their named effect being in the modifier list. While it is absent the
  // value neither drains nor pushes.
  const bool turboHandle = modifiers != nullptr && modifiers->Find(P.TurboEffectName) != nullptr;
  const bool penaltyHandle = modifiers != nullptr && modifiers->Find(P.PenaltyEffectName) != nullptr;
  // The turbo drains only on the ground, so time in the air does not use it up. Braking beyond the
  // threshold cancels the push, but the drain goes on.
  if (m_turbo > 0.0f && turboHandle && !m_airborne) {
    m_turbo = std::max(0.0f, m_turbo - m_turboRate * dt);
    const Physics::Vehicle::Input& input = m_vehicle->m_sInput;
    if (static_cast<int>(input.cFrontBrake) + static_cast<int>(input.cRearBrake) <= P.DisableTurboBrakeThereshold) {
      const KIV::GVector3 horizontal{v.x, 0.0f, v.z};
      const float speed = std::sqrt(LengthSquared(horizontal));
      // Below 0.01 the velocity is too short to give a reliable direction, so the push follows the
      // bike's forward axis.
      const KIV::GVector3 d = speed < 0.01f ? body.GetAxis(2) : horizontal * (1.0f / speed);
      body.m_force = body.m_force + d * (P.TurboForce * m_turbo);
    }
  }
  if (turboHandle) modifiers->SetFraction(P.TurboEffectName, m_turbo);
  if (m_penalty > 0.0f && penaltyHandle) {
    m_penalty = std::max(0.0f, m_penalty - m_penaltyRate * dt);
    const Physics::Wheel* front = m_vehicle->GetWheel(0);
    const Physics::Wheel* rear = m_vehicle->GetWheel(1);
    // One wheel on the ground is enough for the penalty to act. It is a drag against the
    // horizontal velocity, so it grows with speed and fades as m_penalty falls; unlike the turbo
    // it also drains in the air.
    if ((front != nullptr && front->m_bOnGround) || (rear != nullptr && rear->m_bOnGround)) {
      body.m_force = body.m_force + KIV::GVector3{v.x, 0.0f, v.z} * (-P.PenaltyMultiplier * m_penalty);
    }
  }
  if (penaltyHandle) modifiers->SetFraction(P.PenaltyEffectName, m_penalty);
}

void ScrubVehicleElement::Update() {
  if (!m_scrubEnabled || m_vehicle == nullptr || m_scrubProperties == nullptr) return;
  // Has to come before DriveOrientation, which scales the horizontal force gathered so far and
  // wipes it in the animated states. The rider's side force is added after that call so that it
  // survives.
  StepTurboAndPenalty(StepTime());
  if (OwnerVehicle() == nullptr) return;
  const Properties& P = *m_scrubProperties;
  // A transition may allow another one in the same step, for example Leaning to FirstPhaseAnim
  // and, if the button is already up, on to SecondPhaseAnim. The loop ends once a pass leaves the
  // state unchanged, and the cap rules out endless cycling.
  for (int pass = 0; pass < 6; ++pass) {
    const State before = m_state;
    PhasePass();
    if (m_state == before) break;
  }
  DriveOrientation();
  CIReference& body = m_vehicle->m_reference;
  if (m_airborne && m_inputHandler != nullptr &&
      (m_state == Whip || m_state == Leaning || m_state == FirstPhaseAnim || m_state == JumpMiddle)) {
    body.m_force = body.m_force + m_inputHandler->GetSideForce(P.RiderForce * P.RiderForceMultiplier);
  }
  if (IsRemote() || IsRiderDown() || m_state == Ready) return;
  // In these states the wheels may press into the ground a little, up to 0.4 summed over both; in
  // the others any depth is a fall. Depths of 0.25 and 0.2 add up to 0.45 and bring the rider down
  // even here.
  const bool loose = m_state == Leaning || m_state == Wobbling || m_state == Aborting || m_state == Aborted ||
                     m_state == Succeeded;
  const float limit = loose ? 0.4f : 0.0f;
  const Physics::Wheel* front = m_vehicle->GetWheel(0);
  const Physics::Wheel* rear = m_vehicle->GetWheel(1);
  const float sunk = (front != nullptr ? front->m_fUnderground : 0.0f) + (rear != nullptr ? rear->m_fUnderground : 0.0f);
  if (sunk > limit) {
    if (m_rider != nullptr) m_rider->RequestFall();
    SetState(Ready);
    Raise(kEventReady);
  }
}

// Rescaling turns the lost climb into forward motion. For (3, 4, 0) and a share of 0.5, y drops to
// 2, the length from 5 to about 3.61, and the factor 1.39 gives roughly (4.16, 2.77, 0). A purely
// vertical velocity is scaled straight back to its old value unless the share is 1, which leaves
// it at zero.
void ScrubVehicleElement::ReduceVerticalVelocity(float share) {
  KIV::GVector3& v = m_vehicle->m_reference.m_linearVelocity;
  const float before = std::sqrt(LengthSquared(v));
  v.y *= 1.0f - share;
  const float after = std::sqrt(LengthSquared(v));
  if (after > 0.0f) v = v * (before / after);
}

void ScrubVehicleElement::PhasePass() {
  const Properties& P = *m_scrubProperties;
  const float front = Clearance(0);
  const float rear = Clearance(1);
  // Separate thresholds for take-off and landing allow a gap between them, so a wheel hovering
  // near one height need not flip the flag each step. Both wheels must be clear to be airborne;
  // one below the threshold is enough to land.
  const float threshold = m_airborne ? P.LandingDetectionThreshold : P.JumpDetectionThreshold;
  const bool airborneNow = front >= threshold && rear >= threshold;
  const bool landed = m_airborne && !airborneNow;
  m_airborne = airborneNow;
  bool mustFall = false;
  if (!IsRiderDown()) {
    if (landed) {
      // Touching down in one of these states means the trick was not brought back in time. For the
      // others this pass skips ActOnState, which then finds m_airborne false on the next step.
      if (m_state == Whip || m_state == FirstPhaseAnim || m_state == Aborting || m_state == JumpMiddle) {
        mustFall = true;
        if (!m_whip) Raise(m_state == FirstPhaseAnim ? kEventAbort : kEventFail);
      }
    } else {
      ActOnState(front, mustFall);
    }
    // Stored at the end of each pass, so when the state returns to Ready within one step, the
    // button still held is not taken for a new press.
    m_previousButton = IsScrubButtonPressed(m_vehicle->m_sInput);
  }
  // On a remote vehicle neither the fall nor the cleanup below is carried out here.
  if (IsRemote() || m_rider == nullptr) return;
  if (mustFall) m_rider->RequestFall();
  if (m_rider->IsFallen() || mustFall) {
    if (m_state != Ready) {
      SetState(Ready);
      Raise(kEventReady);
    }
    m_airborne = false;
    m_turbo = 0.0f;
    m_penalty = 0.0f;
  }
}

void ScrubVehicleElement::ActOnState(float front, bool& mustFall) {
  const Properties& P = *m_scrubProperties;
  const bool button = IsScrubButtonPressed(m_vehicle->m_sInput);
  const bool released = !button;
  const float vy = m_vehicle->m_reference.m_linearVelocity.y;
  switch (m_state) {
    case Ready: {
      m_leaningImpulseDone = false;
      m_jumpMiddleImpulseDone = false;
      const CIReference& body = m_vehicle->m_reference;
      // Starting takes a fresh press, enough speed, a bike that is not upside down and a pitch
      // below the limit. The y of the forward axis is the sine of the pitch: 0.5 means 30 degrees,
      // about 0.524 rad. The comparison is strict, so a limit of 0 lets nothing start.
      if (button && !m_previousButton && m_vehicle->m_fSpeed >= P.MinVelocityToStart && body.GetAxis(1).y > 0.0f &&
          std::fabs(SafeAsin(body.GetAxis(2).y)) < P.PitchLimitThreshold) {
        SetState(Leaning);
        // Decided once at the press and kept to the end. The flag silences most of the events,
        // skips the JumpMiddle impulse and ends Succeeded without a turbo.
        m_whip = m_airborne;
        if (!m_whip && m_events[kEventInit] != nullptr) {
          ScrubInitEventParams params(VehicleIndex(), P.IdealJumpingAnticipation + P.FirstPhaseDuration);
          m_events[kEventInit]->Fire(CAbsRace::VehicleEventParams::GetMetadata(), &params);
        }
      }
      break;
    }
    case Whip:
      if (m_timer >= P.WhipDuration) {
        SetState(Ready);
        Raise(kEventReady);
      } else if (released) {
        SetState(Aborting);
        Raise(kEventWhipStart);
      }
      break;
    case Leaning:
      // Flattens the jump once per attempt, while still rising and high enough; Ready clears the
      // flag for the next attempt.
      if (!m_leaningImpulseDone && m_airborne && vy > 0.0f && front > P.StartLeaningMinFrontWheelHeight) {
        ReduceVerticalVelocity(P.StartLeaningVelocityReduction);
        m_leaningImpulseDone = true;
      }
      // Still on the ground when the time is up means the take-off was missed: full penalty and a
      // wobble. Letting go earlier also wobbles, but without the penalty.
      if (m_timer >= P.IdealJumpingAnticipation) {
        if (m_airborne || m_whip) {
          m_secondPhaseComplete = false;
          SetState(FirstPhaseAnim);
          if (m_whip) Raise(kEventWhipStart);
        } else {
          m_penalty = 1.0f;
          m_penaltyRate = RateOver(P.PenaltyDuration);
          SetState(Wobbling);
          Raise(kEventAbort);
        }
      } else if (released) {
        if (m_whip) {
          SetState(Ready);
        } else {
          SetState(Wobbling);
          Raise(kEventAbort);
        }
      }
      break;
    case FirstPhaseAnim:
      if (m_timer >= P.FirstPhaseDuration) {
        // Records that the first phase ran to its end. SecondPhaseAnim reads it to choose between
        // Succeeded and Ready. Time is tested before the release, so letting go on the very step
        // the phase ends still counts as complete.
        m_secondPhaseComplete = true;
        SetState(JumpMiddle);
        if (!m_whip) Raise(kEventStart);
      } else if (released) {
        SetState(SecondPhaseAnim);
        if (!m_whip) Raise(kEventAbort);
      }
      break;
    case Wobbling:
      if (m_timer >= P.WobbleDuration) {
        SetState(Ready);
        Raise(kEventReady);
      } else if (m_airborne) {
        // Leaving the ground during the wobble cancels the penalty and turns the attempt into an
        // abort.
        m_penalty = 0.0f;
        SetState(Aborting);
      }
      break;
    case Aborting:
      if (m_timer >= P.AbortStateDuration) SetState(Aborted);
      break;
    case Aborted:
      if (!m_airborne) {
        SetState(Ready);
        if (!m_whip) Raise(kEventReady);
      }
      break;
    case JumpMiddle:
      if (released) {
        SetState(SecondPhaseAnim);
      } else if (!m_whip && !m_jumpMiddleImpulseDone && vy > 0.0f && front > P.JumpMiddleMinFrontWheelHeight) {
        const float span = P.JumpMiddleMaxFrontWheelHeight - P.JumpMiddleMinFrontWheelHeight;
        // The higher the front wheel, the stronger the flattening. With the default heights of 2
        // and 5, a wheel at 3.5 gives t = 0.5 and a share of 0.6, halfway between 0.4 and 0.8. An
        // empty range uses the maximum and avoids the division.
        const float t = span > 0.0f ? std::clamp((front - P.JumpMiddleMinFrontWheelHeight) / span, 0.0f, 1.0f) : 1.0f;
        ReduceVerticalVelocity(Lerp(P.JumpMiddleVelocityReductionMin, P.JumpMiddleVelocityReductionMax, t));
        m_jumpMiddleImpulseDone = true;
      }
      break;
    case SecondPhaseAnim:
      // Time is tested before ground contact, so a touchdown after the phase has run its length is
      // no fall.
      if (m_timer > P.SecondPhaseDuration) {
        if (m_secondPhaseComplete) {
          SetState(Succeeded);
        } else {
          SetState(Ready);
          if (!m_whip) Raise(kEventReady);
        }
      } else if (!m_airborne) {
        mustFall = true;
        if (!m_whip) Raise(kEventFail);
      }
      break;
    case Succeeded: {
      // With this setting the state waits for the ground, so m_timer holds the time between
      // finishing the trick and touching down.
      if (P.ApplyTurboOnLanding && m_airborne) break;
      if (m_whip) {
        SetState(Ready);
        break;
      }
      const int skill = m_skills != nullptr ? std::clamp(m_skills->GetSkill(1), 0, 100) : 0;
      // Skill stretches the turbo: 50 with the defaults gives 2 s. A perfect landing drains at 0.5
      // per second and lasts those 2 s; a good one drains twice as fast and lasts 1 s. Without a
      // Skills element the minimum duration applies.
      const float duration = Lerp(P.MinTurboDuration, P.MaxTurboDuration, static_cast<float>(skill) / 100.0f);
      // Must be read before SetState(Ready), which sets the timer to -1 and would make every
      // landing look perfect.
      const bool perfect = m_timer <= P.LandingTimeTolerance;
      SetState(Ready);
      m_turbo = 1.0f;
      m_turboRate = (perfect ? 1.0f : 2.0f) * RateOver(duration);
      Raise(perfect ? kEventPerfect : kEventGood);
      break;
    }
  }
}

// Runs once, on the first DriveOrientation call, because the flag is cleared before the lookups
// and never set again. If no animation is found, the node index stays -1 and DriveOrientation
// returns early from then on.
void ScrubVehicleElement::ResolveAnimation() {
  m_setupPending = false;
  m_skills = FindSkills();
  IRiderAnimationAccess* access = GetRiderAnimationAccess();
  CZL_BaseVehicle* owner = OwnerVehicle();
  m_animation = access != nullptr && owner != nullptr ? access->FindBehaviour(*owner) : nullptr;
  m_efxNode = m_efxHandleNode = -1;
  if (m_animation == nullptr) return;
  m_efxNode = access->GetNodeIndex(*m_animation, m_scrubProperties->EfxNodeName.c_str());
  m_efxHandleNode = access->GetNodeIndex(*m_animation, m_scrubProperties->EfxHandleNodeName.c_str());
}

void ScrubVehicleElement::DriveOrientation() {
  if (m_setupPending) ResolveAnimation();
  if (m_efxNode < 0 || m_state == Ready || m_state == Aborted) return;
  const KIV::GMatrix T = EfxNodeTransform();
  m_handleAngle = HandleNodeAngle();
  CIReference& body = m_vehicle->m_reference;
  // Share of the physics forces the body still feels: none while the animation leads, and growing
  // back during the wobble. A timer of 0.25 s against 0.5 s gives half. Vertical force is left
  // whole, so gravity and lift still act.
  const float control =
      m_state == Wobbling
          ? (m_scrubProperties->WobbleNoControlDuration > 0.0f ? std::min(m_timer / m_scrubProperties->WobbleNoControlDuration, 1.0f) : 1.0f)
          : 0.0f;
  body.m_force.x *= control;
  body.m_force.z *= control;
  body.m_torque = body.m_torque * control;
  // Only the node's motion since the last step is used, not its absolute pose, so the animation
  // adds to wherever the body is.
  const KIV::GMatrix R = animated_motion::MotionBetween(m_previousNodeTransform, T);
  // A move this large within one step is a jump in the animation, not motion to pass on to the
  // body.
  if (animated_motion::TranslationLengthSquared(R) >= animated_motion::kNodeJumpSquared) {
    m_state = Ready;
    m_airborne = false;
    m_timer = -1.0f;
    return;
  }
  animated_motion::MoveBody(body, R);
  KIV::GMatrix target;
  // The target takes the same motion as the body, so the two differ only by drift, which the slerp
  // below reduces by m_blend. The translation is then cleared to keep the target a pure rotation.
  m_targetOrientation.Multiply(target, R);
  SetRow(target, 3, KIV::GVector3{});
  target.m[3][3] = 1.0f;
  m_targetOrientation = target;
  KIV::GQuaternion q = KIV::GQuaternion::Slerp(body.m_orientation, m_targetOrientation.ToQuaternion(), m_blend);
  const float n = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
  // Brings the quaternion back to unit length so that rounding does not build up over the steps. A
  // zero length cannot be normalised, and the old orientation is kept.
  if (n > 0.0f) {
    q.x /= n;
    q.y /= n;
    q.z /= n;
    q.w /= n;
    body.m_orientation = q;
  }
  body.Refresh();
  m_previousNodeTransform = T;
}

void ScrubVehicleElement::OnRespawn() {
  SetState(Ready);
  Raise(kEventReady);
  IRiderAnimationAccess* access = GetRiderAnimationAccess();
  if (access != nullptr && m_animation != nullptr) access->Reset(*m_animation);
}

// Only static objects bring the rider down here; contact with anything that can move is ignored.
void ScrubVehicleElement::OnCollision(const Physics::CollisionInfo& collision) {
  if (IsRemote() || IsRiderDown() || m_state == Ready) return;
  if (collision.otherObject == nullptr || !collision.otherObject->IsStatic()) return;
  if (m_rider != nullptr) m_rider->RequestFall();
  SetState(Ready);
}

// Ready costs 4 bits; any other state adds the flag and the timer's raw bits, 37 in all.
// ReadNetState must read the same fields in the same order.
void ScrubVehicleElement::WriteNetState(NET::BitStream& stream) {
  stream.WriteUIntBits(static_cast<KIV::uint32>(m_state), 4);
  if (m_state == Ready) return;
  stream.WriteBit(m_whip);
  stream.WriteUInt32(std::bit_cast<KIV::uint32>(m_timer));
}

void ScrubVehicleElement::ReadNetState(NET::BitStream& stream) {
  const KIV::uint32 value = stream.ReadUIntBits(4);
  if (stream.HasFailed()) return;
  // Four bits can carry 0 to 15, but only 0 to 9 are states.
  if (value >= static_cast<KIV::uint32>(kStateCount)) {
    stream.MarkFailed();
    return;
  }
  const State state = static_cast<State>(value);
  // SetState runs only on a real change; otherwise each update would repeat its events and restart
  // the trick. It also zeroes the timer, so the received one is stored afterwards.
  if (state != m_state) SetState(state);
  if (m_state == Ready) return;
  const bool whip = stream.ReadBit();
  const float timer = stream.ReadFloat();
  if (stream.HasFailed()) return;
  m_whip = whip;
  m_timer = timer;
}

// ---- ScrubEnableRaceElement

const KIV::uint64& ScrubEnableRaceElement::Config::StaticClassID() {
  static const KIV::uint64 s_id = CObjectId::ValueOfName("ScrubEnableRaceElementConfig");
  return s_id;
}

RaceElement* ScrubEnableRaceElement::Config::CreateElement() const { return MemNew<ScrubEnableRaceElement>(); }

// Vehicles without a "Scrub" element are passed over, and one that refuses to be enabled does not
// stop the rest.
void ScrubEnableRaceElement::Activate(void*) {
  const CZL_BaseVehicleManager* manager = m_pRace != nullptr ? m_pRace->GetVehicleManager() : nullptr;
  if (manager == nullptr) return;
  for (CZL_BaseVehicle* vehicle : manager->GetVehicles()) {
    CZL_PhysicsComponent* physics = vehicle != nullptr ? vehicle->GetPhysicsComponent() : nullptr;
    Physics::VehicleElement* element = physics != nullptr ? physics->FindElementById(CObjectId("Scrub")) : nullptr;
    if (auto* scrub = dynamic_cast<ScrubVehicleElement*>(element)) scrub->SetEnabled(true);
  }
}

// ---- reflection

const KIV::Metadata::Enum* GetEnumMetadata(ScrubVehicleElement::State) {
  using S = ScrubVehicleElement;
  // Each name is paired with its value, and the count passed below is kStateCount, so a new state
  // needs an entry here and a higher count.
  static constexpr KIV::Metadata::XmlEnumItem kItems[] = {
      {"Ready", S::Ready},           {"Whip", S::Whip},         {"Leaning", S::Leaning},
      {"FirstPhaseAnim", S::FirstPhaseAnim}, {"Wobbling", S::Wobbling}, {"Aborting", S::Aborting},
      {"Aborted", S::Aborted},       {"JumpMiddle", S::JumpMiddle}, {"SecondPhaseAnim", S::SecondPhaseAnim},
      {"Succeeded", S::Succeeded},
  };
  static const KIV::Metadata::Enum s_enum("ScrubVehicleElement::State", kItems, ScrubVehicleElement::kStateCount);
  return &s_enum;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
// Expands to the offset and size arguments of Add. The described classes have virtual functions
// and so are not standard layout, a case in which offsetof is only conditionally supported; hence
// the silenced warning around this section.
#define MEMBER(T, m) offsetof(T, m), sizeof(T::m)

KIV::Metadata::Class* ScrubVehicleElement::Properties::GetMetadata() {
  using P = Properties;
  // The 35 equals the number of Add calls below; keep the two in step when a property is added or
  // removed.
  return DescribeClass<P, 35>(
      {"ScrubVehicleElement::Properties", Physics::VehicleElement::Properties::GetMetadata(), GetStaticClassID().ToUInt64()},
      [](ClassProperties& c) {
        c.Add<GReal>("JumpDetectionThreshold", MEMBER(P, JumpDetectionThreshold));
        c.Add<GReal>("LandingDetectionThreshold", MEMBER(P, LandingDetectionThreshold));
        c.AddUnit<GReal>("PitchLimitThreshold", MEMBER(P, PitchLimitThreshold), KIV::Metadata::kXmlAngle);
        c.Add<GBool>("ApplyTurboOnLanding", MEMBER(P, ApplyTurboOnLanding));
        c.Add<GReal>("IdealJumpingAnticipation", MEMBER(P, IdealJumpingAnticipation));
        c.Add<GReal>("LandingTimeTolerance", MEMBER(P, LandingTimeTolerance));
        c.Add<GReal>("FirstPhaseDuration", MEMBER(P, FirstPhaseDuration));
        c.Add<GReal>("SecondPhaseDuration", MEMBER(P, SecondPhaseDuration));
        c.Add<GReal>("WobbleDuration", MEMBER(P, WobbleDuration));
        c.Add<GReal>("WobbleNoControlDuration", MEMBER(P, WobbleNoControlDuration));
        c.Add<GReal>("WhipDuration", MEMBER(P, WhipDuration));
        c.Add<GReal>("OrientationErrorHalvingTime", MEMBER(P, OrientationErrorHalvingTime));
        c.Add<CObjectId>("TurboEffectName", MEMBER(P, TurboEffectName));
        c.Add<CObjectId>("PenaltyEffectName", MEMBER(P, PenaltyEffectName));
        c.Add<GReal>("TurboForce", MEMBER(P, TurboForce));
        c.Add<GReal>("PenaltyMultiplier", MEMBER(P, PenaltyMultiplier));
        c.Add<GReal>("MinVelocityToStart", MEMBER(P, MinVelocityToStart));
        c.Add<GInt>("DisableTurboBrakeThereshold", MEMBER(P, DisableTurboBrakeThereshold));
        c.Add<GReal>("MinTurboDuration", MEMBER(P, MinTurboDuration));
        c.Add<GReal>("MaxTurboDuration", MEMBER(P, MaxTurboDuration));
        c.Add<GReal>("PenaltyDuration", MEMBER(P, PenaltyDuration));
        c.Add<GInt>("ScrubAnimIndex", MEMBER(P, ScrubAnimIndex));
        c.Add<GInt>("EfxWoobleAnimIndex", MEMBER(P, EfxWoobleAnimIndex));
        c.Add<GInt>("WhipAnimIndex", MEMBER(P, WhipAnimIndex));
        c.Add<GReal>("AbortStateDuration", MEMBER(P, AbortStateDuration));
        c.Add<GString>("EfxNodeName", MEMBER(P, EfxNodeName));
        c.Add<GString>("EfxHandleNodeName", MEMBER(P, EfxHandleNodeName));
        c.Add<GReal>("StartLeaningVelocityReduction", MEMBER(P, StartLeaningVelocityReduction));
        c.Add<GReal>("StartLeaningMinFrontWheelHeight", MEMBER(P, StartLeaningMinFrontWheelHeight));
        c.Add<GReal>("JumpMiddleVelocityReductionMin", MEMBER(P, JumpMiddleVelocityReductionMin));
        c.Add<GReal>("JumpMiddleVelocityReductionMax", MEMBER(P, JumpMiddleVelocityReductionMax));
        c.Add<GReal>("JumpMiddleMinFrontWheelHeight", MEMBER(P, JumpMiddleMinFrontWheelHeight));
        c.Add<GReal>("JumpMiddleMaxFrontWheelHeight", MEMBER(P, JumpMiddleMaxFrontWheelHeight));
        c.Add<GReal>("RiderForce", MEMBER(P, RiderForce));
        c.Add<GReal>("RiderForceMultiplier", MEMBER(P, RiderForceMultiplier));
      });
}

KIV::Metadata::Class* ScrubVehicleElement::GetMetadata() {
  using E = ScrubVehicleElement;
  // Describes four live values, not settings, and marks the class as one that is not created
  // through its metadata.
  return DescribeClass<E, 4, kNotCreatable>(
      {"ScrubVehicleElement", Physics::VehicleElement::GetMetadata(), GetStaticClassID().ToUInt64()},
      [](ClassProperties& c) {
        c.Add<E::State>("State", offsetof(E, m_state), sizeof(KIV::int32));
        c.Add<GReal>("Time", offsetof(E, m_timer), sizeof(float));
        c.Add<GReal>("Turbo", offsetof(E, m_turbo), sizeof(float));
        c.Add<GReal>("Penalty", offsetof(E, m_penalty), sizeof(float));
      });
}

KIV::Metadata::Class* ScrubVehicleElement::ScrubInitEventParams::GetMetadata() {
  using R = ScrubInitEventParams;
  return DescribeClass<R, 1, kNotCreatable>(
      {"ScrubVehicleElement::ScrubInitEventParams", CAbsRace::VehicleEventParams::GetMetadata()},
      [](ClassProperties& c) { c.Add<GReal>("m_fExpectedTime", offsetof(R, m_fExpectedTime), sizeof(float)); });
}

KIV::Metadata::Class* ScrubEnableRaceElement::Config::GetMetadata() {
  using C = ScrubEnableRaceElement::Config;
  return DescribeClass<C, 1>(
      {"ScrubEnableraceElementConfig", RaceElement::Config::GetMetadata(), StaticClassID(), "ClassID"},
      [](ClassProperties& p) { p.Add<GReal>("DummyProperty", offsetof(C, DummyProperty), sizeof(GReal)); });
}

#undef MEMBER
#pragma GCC diagnostic pop
