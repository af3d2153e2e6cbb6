/*
 * Drives a computer-ridden bike and lends riding aids to a human one by writing steer, throttle,
 * brake and rider-lean bytes into the physics input. The states reached through m_FSM choose the
 * mode, while the methods here supply the decisions and control values. Steering turns a target
 * sample into a smoothed aim point, sums PID terms on the angles to it and yields a byte from -127
 * to 127. Throttle and brake work from m_fTargetSpeed and the previous frame's input, so the
 * throttle-factor shift in Update must come before the frame's ApplyThrottle. The side offsets,
 * rider input, last driver byte and three of the PIDs also travel through WriteState and
 * ReadState, which must keep the same order.
 */
#include "ai/BikeAIComponent.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "ai/AIConfig.h"
#include "ai/AIStateSupport.h"
#include "ai/BikeAIFSM.h"
#include "ai/DRCA.h"
#include "ai/MotoXAIComponent.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/elements/RaceFsm.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelib/race/RaceSettings.h"
#include "genericlib/math/MathHelpers.h"
#include "genericlib/math/Ran0Random.h"
#include "genericlib/meta/DescribeClass.h"
#include "net/BitStream.h"
#include "physics/input/BikeInputHandler.h"
#include "physics/input/WheelieHandler.h"
#include "physics/vehicle/VectorMath.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/damage/DamageComponent.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

using KIV::GVector3;

namespace bike_component {

float Unit01(float x) { return std::clamp(x, 0.0f, 1.0f); }
// Control bytes run from 0 to 127 and the fraction is cut off, so 0.5 x 127 = 63.5 gives 63. A
// non-finite value becomes 0, infinity included, so a bad calculation releases the control instead
// of pressing it fully.
KIV::uint8 ToUnsignedByte(float v) { return KIV::uint8(std::clamp(std::isfinite(v) ? v : 0.0f, 0.0f, 127.0f)); }
// The range is symmetric: -128 cannot come out, so dividing the byte by 127 later stays within -1
// to 1.
KIV::int8 ToSignedByte(float v) { return KIV::int8(std::clamp(std::isfinite(v) ? v : 0.0f, -127.0f, 127.0f)); }
bool IsHuman(const CZL_PhysicsComponent& v) { return (v.m_uiFlags & CZL_PhysicsComponent::kFlagHuman) != 0; }
const CZL_PlayComponent* PlayOf(const CZL_PhysicsComponent& v) { return PlayComponentOf(v); }
float OffsetOf(const CZL_PhysicsComponent& v) { return SplineOffsetOf(v); }
float LeftOf(const CZL_PhysicsComponent& v) {
  const CZL_PlayComponent* play = PlayOf(v);
  return play != nullptr ? play->GetLeftMargin() : 0.0f;
}
float RightOf(const CZL_PhysicsComponent& v) {
  const CZL_PlayComponent* play = PlayOf(v);
  return play != nullptr ? play->GetRightMargin() : 0.0f;
}
// The horizontal part of v, normalised (zero stays zero).
GVector3 Flat(const GVector3& v) {
  const float l = std::sqrt(v.x * v.x + v.z * v.z);
  return l > 0.0f ? GVector3{v.x / l, 0.0f, v.z / l} : GVector3{0.0f, 0.0f, 0.0f};
}
// The signed angle between two horizontal unit directions: negative when turning from h to d is
// towards the side the test value names.
float SignedAngle(const GVector3& h, const GVector3& d, float& test) {
  // With h along +z and d along +x, test is 1 and the result is minus a quarter turn. The caller
  // gets test back so it can give other quantities the same sign as the angle.
  test = h.z * d.x - h.x * d.z;
  const float a = SafeAcos(h.x * d.x + h.z * d.z);
  return test >= 0.0f ? -a : a;
}
// Moves a towards b by at most step (a negative step: no limit).
float Approach(float a, float b, float step) {
  if (step < 0.0f) return b;
  return a < b ? std::min(b, a + step) : std::max(b, a - step);
}

}  // namespace bike_component

using namespace bike_component;

const CZL_PlayComponent* PlayComponentOf(const CZL_PhysicsComponent& vehicle) {
  // The result is null when the vehicle has no owner or its play component is of another type, so
  // callers must test it.
  const CZL_BaseVehicle* owner = vehicle.GetOwner();
  return owner != nullptr ? dynamic_cast<const CZL_PlayComponent*>(owner->GetPlayComponent()) : nullptr;
}

// Without a play component the offset reads as 0, which is the same as riding exactly on the
// spline.
float SplineOffsetOf(const CZL_PhysicsComponent& vehicle) {
  const CZL_PlayComponent* play = PlayComponentOf(vehicle);
  return play != nullptr ? play->SideDistanceFromSpline : 0.0f;
}

CZL_BikeAIComponent::CZL_BikeAIComponent() {
  // The component owns this object and deletes it in the destructor.
  m_pCollisionAvoidance = new DRCA();
  m_pCollisionAvoidance->SetOwner(this);
}

CZL_BikeAIComponent::~CZL_BikeAIComponent() {
  delete m_pCollisionAvoidance;
  m_pCollisionAvoidance = nullptr;
}

const KIV::uint64& CZL_BikeAIComponent::GetStaticClassID() {
  // The id is worked out on the first call and kept in a static, so the returned reference stays
  // valid.
  static const KIV::uint64 s_id = CObjectId::ValueOfName("BikeAIComponent");
  return s_id;
}

// Falls back to a shared default-constructed set, so callers can read parameters without a null
// test, even before any have been assigned.
const AI_Parameters& CZL_BikeAIComponent::Params() const {
  static const AI_Parameters s_defaults;
  const AI_Parameters* p = GetParams();
  return p != nullptr ? *p : s_defaults;
}

// ---- set-up and modes ----

void CZL_BikeAIComponent::Init(CAbsRace* race, CZL_SampledSpline* const* splines, int count,
                               const CZL_SplineLinkTable* network, const GVector3& startPosition) {
  // The base set-up comes first, because the gains below are read through GetParams and the race
  // and splines belong to the base.
  CZL_AIComponent::Init(race, splines, count, network, startPosition);
  const AI_Parameters& p = Params();
  m_SteerLeanDir.SetGains(p.PID_SteerLeanProportional, p.PID_SteerLeanIntegral, p.PID_SteerLeanDerivative,
                          p.PID_SteerLeanMaxError, p.PID_SteerLeanMaxDeltaOutput);
  m_SteerLeanSpeedDir.SetGains(p.PID_SteerLeanVelocityProportional, p.PID_SteerLeanVelocityIntegral,
                               p.PID_SteerLeanVelocityDerivative, p.PID_SteerLeanVelocityMaxError,
                               p.PID_SteerLeanVelocityMaxDeltaOutput);
  m_ThrottleBrakeController.SetGains(p.PID_ThrottleBrakeProportional, p.PID_ThrottleBrakeIntegral,
                                     p.PID_ThrottleBrakeDerivative, p.PID_ThrottleBrakeMaxError, 9999.0f);
  // Remembers whether ABS was on at set-up. WheelieStoppieControl switches it off for a deliberate
  // stoppie and uses this value to put it back.
  const Physics::VehicleElement* abs = GetABSElement();
  m_bABSDefault = abs != nullptr && abs->IsActive();
}

// Looked up at each use: a reset of the vehicle's physics rebuilds its elements, so a kept pointer
// would outlive the element it named.
Physics::VehicleElement* CZL_BikeAIComponent::GetABSElement() const {
  const CZL_PhysicsComponent* physics = GetPhysics();
  return physics != nullptr ? physics->FindElementById(CObjectId("ABS")) : nullptr;
}

void CZL_BikeAIComponent::BuildStateMachine() { BikeAIFSM::Build(*this); }

void CZL_BikeAIComponent::SetHumanControlled() { m_FSM.ForceState("HumanControlled"); }

// A box start enters its state and returns without a start signal. Any other start type, or a
// missing race or settings, goes to the grid state and is signalled at once, so the bike does not
// wait there.
void CZL_BikeAIComponent::StartAIDriving() {
  const CAbsRaceSettings* settings = m_pRace != nullptr ? m_pRace->GetSettings() : nullptr;
  if (settings != nullptr && settings->StartType == EBox) {
    m_FSM.ForceState("InBox");
    return;
  }
  m_FSM.ForceState("OnStartGrid");
  if (GameFSMState* state = m_FSM.GetCurrentState()) state->OnStartSignal();
}

// The state is forced first, then the followers are placed at the bike's present position and the
// guidance spline is selected, so driving resumes from where the bike is and not from an old
// sample. The two points filled in by ResetFollowersAt are not needed here.
void CZL_BikeAIComponent::TakeControl(float duration) {
  CZL_AIComponent::TakeControl(duration);
  m_fTemporaryControlTimer = 0.0f;
  m_fTemporaryControlDuration = duration;
  m_bTemporaryControl = true;
  m_FSM.ForceState("FollowRacingLine");
  if (const CZL_PhysicsComponent* physics = GetPhysics()) {
    GVector3 a, b;
    ResetFollowersAt(physics->m_reference.m_position, a, b);
  }
  SetSpline(GuidanceSplineId(), false);
}

void CZL_BikeAIComponent::SetRemoteGhost() { m_FSM.ForceState("RemoteGhost"); }

void CZL_BikeAIComponent::RequestRespawn(const CZL_SplineInfo* sample, int value) {
  // A second request while one is pending is dropped, so the first sample and value stand.
  if (IsWaitingToRespawn()) return;
  // With no sample given, the play component's current one is used. It can still be null when
  // there is no play component.
  if (sample == nullptr) {
    const CZL_PlayComponent* play = GetPlay();
    sample = play != nullptr ? play->GetFollower().GetCurrentSample() : nullptr;
  }
  SetRespawnSample(sample, value);
  // These two steering controllers are cleared so that errors gathered before the respawn do not
  // steer the bike after it.
  m_SteerSpeedDir.Reset();
  m_SteerLateralDist.Reset();
  m_FSM.ForceState("WaitToRespawn");
}

void CZL_BikeAIComponent::ResetBikePids() {
  m_SteerSpeedDir.Reset();
  m_SteerLateralDist.Reset();
  m_SteerLeanDir.Reset();
  m_SteerLeanSpeedDir.Reset();
  m_ThrottleBrakeController.Reset();
}

void CZL_BikeAIComponent::Reset() {
  if (m_pCollisionAvoidance != nullptr) m_pCollisionAvoidance->Reset();
  m_fAirborneTime = 0.0f;
  m_bThrottleClosedInAir = false;
  m_fSmoothedRiderInput = 0.0f;
  m_fSpare = 0.0f;
  // Both factors start at 1 because ApplyThrottle divides the previous throttle byte by the last
  // one.
  m_fLastThrottleFactor = m_fThrottleFactor = 1.0f;
  ResetBikePids();
  m_vAimPoint = GVector3{0.0f, 0.0f, 0.0f};
  m_vTargetPoint = GVector3{0.0f, 0.0f, 0.0f};
  SetSafeMode(false);
  // The flags below are cleared after the base reset, so they end up false whatever that call does
  // to them.
  CZL_AIComponent::Reset();
  m_bSafeMode = false;
  m_bNoTargetErrorsMode = false;
  // The session type is looked up once per reset and cached for IsNearFinishLine. Without a race
  // or race state machine it counts as no weekend.
  const RaceFsm* fsm = m_pRace != nullptr ? m_pRace->GetRaceFsm() : nullptr;
  m_bRaceWeekend = fsm != nullptr && fsm->GetElements().FindElement(CObjectId("WeekendSessionBehaviour")) != nullptr;
}

// ---- per frame ----

bool CZL_BikeAIComponent::IsNearFinishLine() const {
  // In a race weekend session the finish-line behaviour is off altogether.
  if (m_bRaceWeekend) return false;
  const CZL_PhysicsComponent* physics = GetPhysics();
  const CZL_PlayComponent* play = GetPlay();
  if (physics == nullptr || play == nullptr) return false;
  // The race has started and the vehicle's race is over.
  const bool started = m_pRace == nullptr || m_pRace->RaceStarted;
  const bool finished = (physics->m_uiFlags & CZL_PlayComponent::kFlagFinished) != 0;
  return started && finished && play->RealDistanceFromFinishLine < Params().ExtraBehaviours.LineCrossMaxDistance;
}

// Timers and throttle factors are brought up to date before the base update, and the rider byte is
// recorded after it, so m_iLastDriver holds what the frame ended with.
void CZL_BikeAIComponent::Update(KIV::int32* random, float dt) {
  CZL_PhysicsComponent* physics = GetPhysics();
  const AI_Parameters& p = Params();
  if (AreAllWheelsOffGround()) {
    // 6.35 is 5 per cent of 127, so a byte of 6 or less counts as closed. The flag stays set for
    // the rest of the jump, even if the throttle opens again, and clears when a wheel touches
    // down.
    if (physics != nullptr && !IsAIDriven() && float(physics->m_sInput.cThrottle) < 6.35f) m_bThrottleClosedInAir = true;
    m_fAirborneTime += dt;
  } else {
    m_bThrottleClosedInAir = false;
    m_fAirborneTime = 0.0f;
  }
  if (IsNearFinishLine()) {
    // The clock adds up the time for which the condition holds, and the flag drops once it reaches
    // the limit: with a limit of 5 seconds, it is true up to 5 and false from then on. The
    // technical-problem clock below works the same way.
    m_fNearFinishLineClock += dt;
    m_bNearFinishLine = m_fNearFinishLineClock < p.ExtraBehaviours.LineCrossMaxTime;
  }
  const DamageComponent* damage = ai_state::DamageOf(this);
  if (damage != nullptr && damage->GetHasTechnicalProblems()) {
    m_fBrokenClock += dt;
    m_bBroken = m_fBrokenClock < p.ExtraBehaviours.VehicleBrokenMaxTime;
  }
  // Last frame's factor must be saved before this frame's is reset to 1. ApplyThrottle needs the
  // old one to recover the throttle as it was before scaling.
  m_fLastThrottleFactor = m_fThrottleFactor;
  m_fThrottleFactor = 1.0f;
  CZL_AIComponent::Update(random, dt);
  if (physics != nullptr) m_iLastDriver = physics->m_sInput.cDriver;
}

// ---- steering ----

float CZL_BikeAIComponent::ComputeArcLean(const GVector3& u) const {
  const CZL_PhysicsComponent* physics = GetPhysics();
  if (physics == nullptr) return 0.0f;
  const GVector3& pos = physics->m_reference.m_position;
  const float dx = m_vAimPoint.x - pos.x, dz = m_vAimPoint.z - pos.z;
  const float c = u.x * dz - u.z * dx;
  const float q = dx * dx + dz * dz;
  // This also guards the division: an aim on the bike itself, or one so nearly straight ahead that
  // the radius would be 5000 or more, needs no lean.
  if (q == 0.0f || std::fabs(c) * 10000.0f <= q) return 0.0f;
  const float R = q / (2.0f * c);
  const float S = physics->m_fSpeed;
  const float g = physics->GetGravity();
  if (R > 5.0f) return -std::atan2(S * S, g * R);
  if (R < -5.0f) return std::atan2(S * S, -g * R);
  // Radii of 5 or less give no lean, so an aim almost beside the bike does not ask for an extreme
  // angle.
  return 0.0f;
}

// Moves the aim point towards the target sample, shifted sideways by the two side offsets, and
// sums the PID outputs for heading, velocity direction and the lean each of them needs. It changes
// m_vAimPoint and the controllers' state, so a second call in the same frame advances them twice.
KIV::int8 CZL_BikeAIComponent::ComputeSteer(const CZL_SplineInfo* target, float side) {
  (void)side;
  const CZL_PhysicsComponent* physics = GetPhysics();
  if (physics == nullptr) return 0;
  const AI_Parameters& p = Params();
  const float dt = m_fDt;
  float s = 0.0f;
  if (IsNoTargetErrorsMode()) {
    // The stored offsets themselves are cleared, so the bike does not jump back to an old side
    // when the mode ends.
    m_fBaseTargetSide = 0.0f;
    m_fTargetSide = 0.0f;
  }
  if (target != nullptr) {
    // Keeps the aim SteerBorderLimit inside both borders. With a limit of 1, 5 to the left and 4
    // to the right, s may run from -4 to 3. The min and max against 0 keep lo <= 0 <= hi on a
    // narrow track, as std::clamp needs lo not above hi.
    const float lo = std::min(p.SteerBorderLimit - target->LeftDistance, 0.0f);
    const float hi = std::max(target->RightDistance - p.SteerBorderLimit, 0.0f);
    s = std::clamp(m_fBaseTargetSide + m_fTargetSide, lo, hi);
    const GVector3 raw = m_vTargetPoint - target->Side * s;
    // The aim closes 6 x dt of the remaining distance, a tenth per frame at 60 frames a second.
    // The cap at 1 stops a long frame from overshooting. With a null target the aim stays where it
    // was.
    m_vAimPoint = m_vAimPoint + (raw - m_vAimPoint) * std::min(6.0f * dt, 1.0f);
  }
  const GVector3& pos = physics->m_reference.m_position;
  const GVector3 h = Flat(physics->m_reference.GetAxis(2));
  const GVector3 v = Flat(physics->m_reference.m_linearVelocity);
  const GVector3 d = Flat(m_vAimPoint - pos);
  float testH = 0.0f, testV = 0.0f;
  const float aH = SignedAngle(h, d, testH);
  const float aV = SignedAngle(v, d, testV);
  // The size comes from the arc and the sign from the angle test, so the lean terms push the same
  // way as the angle terms and cannot cancel them through a difference in sign.
  float lH = std::fabs(ComputeArcLean(h));
  float lV = std::fabs(ComputeArcLean(v));
  if (testH >= 0.0f) lH = -lH;
  if (testV >= 0.0f) lV = -lV;
  float sum = m_SteerDirection.Update(aH, dt) + m_SteerSpeedDir.Update(aV, dt) + m_SteerLeanDir.Update(lH, dt) +
              m_SteerLeanSpeedDir.Update(lV, dt);
  // In the pit zone a plain weighted sum replaces the PID result. The controllers have been
  // updated above all the same, so their history continues unbroken when the bike leaves.
  if (IsInPitLane() && IsInPitZone(false, true)) sum = 1.4f * aH + 0.2f * aV;
  const float speed = physics->m_fSpeed;
  // The aim lies at offset -s (aim = target - s x Side): the error is the offset from there.
  if (speed > 70.0f * 0.2777778f) sum += m_SteerLateralDist.Update(LateralOffset() + s, dt);
  // Off the main spline and below 70 km/h, steering fades out as the heading error drops under
  // 0.05 radians: an error of 0.01 leaves a fifth of it. This calms small corrections at low
  // speed.
  if (!IsOnMainSpline() && speed < 70.0f * 0.2777778f) sum *= std::min(std::fabs(aH), 0.05f) / 0.05f;
  return KIV::int8(std::clamp(std::isfinite(sum) ? sum : 0.0f, -1.0f, 1.0f) * 127.0f);
}

// Blends from the previous frame's byte to the new one. At a frame time of 0.01 s or longer the
// weight reaches 1 and the new value is taken whole; at 0.005 s it moves half way.
void CZL_BikeAIComponent::ApplySteer(const CZL_SplineInfo* target, float factor) {
  (void)factor;
  CZL_PhysicsComponent* physics = GetPhysics();
  if (physics == nullptr) return;
  const float previous = float(m_PreviousInput.cSteer);
  const float next = float(ComputeSteer(target, 0.0f));
  physics->m_sInput.cSteer = ToSignedByte(previous + (next - previous) * std::min(100.0f * m_fDt, 1.0f));
}

// Takes the computed steer directly, without the blend used in ApplySteer.
void CZL_BikeAIComponent::ApplySteerBlueFlag(const CZL_SplineInfo* target) {
  if (CZL_PhysicsComponent* physics = GetPhysics()) physics->m_sInput.cSteer = ComputeSteer(target, 0.0f);
}

// Adds a sideways push to the normal steering: to the right for side 1, to the left for any other
// value. The push is D x B x J x 127, where B is the strength, D a fade near the target speed and
// J a fade near the border. Offsets are negative on the right here, as ComputeSteer's aim at
// offset -s shows.
void CZL_BikeAIComponent::ApplySteerOvertake(const CZL_SplineInfo* target, const CZL_PhysicsComponent& opponent,
                                             int side) {
  CZL_PhysicsComponent* physics = GetPhysics();
  if (physics == nullptr) return;
  const AI_Parameters& p = Params();
  float steering = float(ComputeSteer(target, 0.0f));
  // Written before the push is worked out, so the early returns below leave the bike with its
  // normal steering.
  physics->m_sInput.cSteer = KIV::int8(steering);
  const bool human = IsHuman(opponent);
  const CZL_PlayComponent* opponentPlay = PlayOf(opponent);
  const CZL_SplineInfo* opponentSample = opponentPlay != nullptr ? opponentPlay->GetFollower().GetCurrentSample() : nullptr;
  float n = 0.0f;
  if (opponentSample != nullptr) {
    const GVector3& f = opponent.m_reference.GetAxis(2);
    const GVector3& t = opponentSample->Tangent;
    const GVector3 cross{f.y * t.z - f.z * t.y, f.z * t.x - f.x * t.z, f.x * t.y - f.y * t.x};
    // The length of the cross product is the sine of the angle between the opponent's heading and
    // its track direction. An opponent standing crosswise therefore raises the push by up to 30
    // per cent.
    n = std::sqrt(cross.x * cross.x + cross.y * cross.y + cross.z * cross.z);
  }
  const float speed = physics->m_fSpeed;
  float B = (0.3f * n + 1.0f) * (human ? p.Overt_Steer_Mult_Human : p.Overt_Steer_Mult);
  // This replaces the strength worked out above with a fixed one when a human is much slower, or
  // when the bike itself is slow after the first 8 seconds.
  if (human && (speed > opponent.m_fSpeed + 20.0f || (speed < 20.0f && m_fClock > 8.0f))) B = 0.45f;
  const float gap = GapTo(opponent);
  float D = 1.0f;
  // More than 5 apart, the push depends on the speed still to be gained: with a target of 40 and a
  // speed of 36 it is 0.4, and above the target it is 0. Closer than that it stays whole.
  if (std::fabs(gap) > 5.0f) {
    const float ts = m_fTargetSpeed;
    D = speed > ts ? 0.0f : speed < ts - 10.0f ? 1.0f : (ts - speed) / 10.0f;
  }
  const float F = human ? p.SideDistFactorHuman : p.SideDistFactorCpu;
  const float e = OffsetOf(opponent);
  const CZL_SplineInfo* own = m_Follower.GetCurrentSample();
  const float ownOffset = LateralOffset();
  // The push fades with the cube of the distance inside OutOfTrack_Self, so at half that distance
  // an eighth is left, and at or beyond the border nothing.
  auto border = [&](float distance) {
    if (distance < 0.0f) return 0.0f;
    if (distance < p.OutOfTrack_Self) {
      const float r = distance / p.OutOfTrack_Self;
      return r * r * r;
    }
    return 1.0f;
  };
  if (side == 1) {
    // An opponent already on the passing side adds to the push: with F = 0.2 and e = -1.5, B grows
    // by 0.3, up to 1 at most.
    if (F > 0.0f && e < 0.0f && std::fabs(gap) < 4.0f) B = std::min(B - F * e, 1.0f);
    // No push is needed when the opponent is well over to the other side, and none is given when
    // the track leaves less than 1.5 on this side.
    if (e > 2.0f || (own != nullptr && own->RightDistance < 1.5f)) B = 0.0f;
    const float J = border(RightBorderDistance());
    // Once the bike is at least Overt_Lateral_Offs further to this side than the opponent, the
    // push ends and the normal steering written above stays.
    if (!(ownOffset - e > -p.Overt_Lateral_Offs)) return;
    steering = std::min(steering + D * B * J * 127.0f, 127.0f);
  } else {
    // Mirrors the branch above, with the signs of the offsets and of the push reversed.
    if (F > 0.0f && e > 0.0f && std::fabs(gap) < 4.0f) B = std::min(B + F * e, 1.0f);
    if (e < -2.0f || (own != nullptr && own->LeftDistance < 1.5f)) B = 0.0f;
    const float J = border(LeftBorderDistance());
    if (!(ownOffset - e < p.Overt_Lateral_Offs)) return;
    steering = std::max(steering - D * B * J * 127.0f, -127.0f);
  }
  physics->m_sInput.cSteer = ToSignedByte(steering);
}

// ---- throttle and brakes ----

void CZL_BikeAIComponent::ApplyThrottle(const CZL_SplineInfo* target, float factor) {
  CZL_PhysicsComponent* physics = GetPhysics();
  if (physics == nullptr) return;
  const AI_Parameters& p = Params();
  const float speed = physics->m_fSpeed;
  float e = m_fTargetSpeed - speed;
  if (speed < k70Kmh) e += m_kRefSpeedAdjustForThrottle;
  float a = e >= 0.0f ? Unit01(e / p.ThrottleAccelInterpolationDeltaSpeed) : 0.0f;
  // Near standstill the demand is forced to full, so a small speed gap cannot leave the bike
  // creeping at the start.
  if (speed < 7.0f && m_fTargetSpeed > 2.0f) a = 1.0f;
  // Undoes last frame's scaling so the rate limit compares unscaled demands: a byte of 50 written
  // at factor 0.5 stands for 50 / 63.5, about 0.79. A factor of 0 cannot be undone and counts as
  // closed.
  const float previous =
      m_fLastThrottleFactor > 0.0f ? Unit01(float(m_PreviousInput.cThrottle) / (127.0f * m_fLastThrottleFactor)) : 0.0f;
  m_fThrottleFactor = Unit01(factor);
  // Opening and closing have their own rates per second: an opening speed of 2 over a 0.02 s frame
  // allows a rise of 0.04.
  float throttle = a > previous ? std::min(a, previous + p.ThrottleOpenSpeed * m_fDt)
                                : std::max(a, previous - p.ThrottleCloseSpeed * m_fDt);
  throttle = Unit01(throttle);
  const CZL_SplineInfo* sample = target != nullptr ? target : m_Follower.GetCurrentSample();
  const float W = sample != nullptr ? sample->LeftDistance + sample->RightDistance : 0.0f;
  if (W > 0.0f) {
    const float dL = LeftBorderDistance(), dR = RightBorderDistance();
    // Measures closeness to the nearer border, from about 0.5 in the middle to 1 at the edge.
    // Within 1 per cent of the width, or beyond the border, the throttle is capped at three
    // quarters; on a width of 10 that is the last 0.1.
    const float m = dL > W * 0.5f ? 1.0f - Unit01(dR / W) : -(1.0f - Unit01(dL / W));
    if (std::fabs(m) > 0.99f) throttle = std::min(throttle, 0.75f);
  }
  physics->m_sInput.cThrottle = ToUnsignedByte(float(int(throttle * 127.0f * m_fThrottleFactor)));
  ApplyBrakeHelp(1.0f);
}

// Cuts the throttle and builds the front brake according to how far the speed exceeds
// m_fTargetSpeed. The value x is the strongest braking wanted, and 1 - x the throttle that may
// remain. AI and player bikes use separate settings.
void CZL_BikeAIComponent::ApplyBrakeHelp(float x) {
  CZL_PhysicsComponent* physics = GetPhysics();
  if (physics == nullptr) return;
  const AI_Parameters& p = Params();
  const bool ai = IsAIDriven();
  const AutoBrakePars& h = ai ? p.AIBrakeHelp : p.PlayerBrakeHelp;
  x = Unit01(x);
  // The excess as a share of the target: 30 against 25 gives 0.2, and double the target or more
  // gives 1. The floor avoids dividing by zero, so any real movement with a target of 0 counts as
  // full excess.
  const float t = Unit01(physics->m_fSpeed / std::max(m_fTargetSpeed, 0.0001f) - 1.0f);
  Physics::Vehicle::Input& in = physics->m_sInput;
  const float dt = m_fDt;
  const float previousBrake = float(m_PreviousInput.cFrontBrake) / 127.0f;
  // A negative release speed means the brake may be let go completely within one frame.
  const float release = h.BrakeReleaseSpeed >= 0.0f ? h.BrakeReleaseSpeed * dt : 1.0f;
  // Below the threshold a player's controls are left untouched, while an AI bike eases off the
  // brake it held last frame.
  if (t < h.ThrottleInterpolationMinDelta) {
    if (!ai) return;
    in.cFrontBrake = ToUnsignedByte(std::max(previousBrake - release, 0.0f) * 127.0f);
    return;
  }
  const float throttle = float(in.cThrottle) / 127.0f;
  if (t > h.ThrottleInterpolationMinDelta) {
    const float reduced = std::min(throttle, 1.0f - x);
    const float blend = MotoXRamp(t, h.ThrottleInterpolationMinDelta, h.ThrottleInterpolationMaxDelta);
    // The blend moves from the present throttle to the reduced one as the excess grows, and
    // ThrottleCloseSpeed then limits how much may be cut in one frame.
    const float goal = throttle + (reduced - throttle) * blend;
    const float next = goal < throttle ? std::max(goal, throttle - p.ThrottleCloseSpeed * dt) : goal;
    in.cThrottle = ToUnsignedByte(next * 127.0f);
  }
  float brake = previousBrake;
  if (t <= h.BrakeInterpolationMinDelta) {
    brake = std::max(previousBrake - release, 0.0f);
  } else {
    // The goal is not below the previous pressure, so in this branch the brake holds or rises.
    // From 0.2 with x = 1 and a ramp weight of 0.5, it is 0.2 + 0.8 x 0.5 = 0.6, approached at
    // BrakePressureSpeed.
    const float goal = previousBrake + (std::max(x, previousBrake) - previousBrake) *
                                           MotoXRamp(t, h.BrakeInterpolationMinDelta, h.BrakeInterpolationMaxDelta);
    brake = Approach(previousBrake, goal, h.BrakePressureSpeed >= 0.0f ? h.BrakePressureSpeed * dt : -1.0f);
  }
  in.cFrontBrake = ToUnsignedByte(brake * 127.0f);
}

// Sets the throttle for speed v at once, without the opening and closing rates of ApplyThrottle.
// Braking comes from ApplyBrakeHelp, which compares the speed with m_fTargetSpeed and not with v.
void CZL_BikeAIComponent::DriveToSpeed(float v) {
  CZL_PhysicsComponent* physics = GetPhysics();
  if (physics == nullptr) return;
  const AI_Parameters& p = Params();
  const float speed = physics->m_fSpeed;
  float a = v >= speed ? Unit01((v - speed) / p.ThrottleAccelInterpolationDeltaSpeed) : 0.0f;
  if (m_bRubberBandOn && m_pTargetSample != nullptr) a *= RubberBandThrottleScale(m_Follower.GetCurrentSample());
  // Comes after the rubber-band scaling, so a slow bike gets full throttle to pull away whatever
  // that scale is.
  if (speed < 7.0f && v > 2.0f) a = 1.0f;
  physics->m_sInput.cThrottle = ToUnsignedByte(float(int(a * 127.0f)));
  ApplyBrakeHelp(1.0f);
}

// Leaves a band in which nothing changes: with v = 20, the throttle is set to k below 20, the
// controls stay as they are from 20 to 22, and the front brake is full above 22. The band avoids
// switching between the two at the limit.
void CZL_BikeAIComponent::LimitSpeed(float v, float k) {
  CZL_PhysicsComponent* physics = GetPhysics();
  if (physics == nullptr) return;
  if (physics->m_fSpeed < v) physics->m_sInput.cThrottle = ToUnsignedByte(k * 127.0f);
  if (physics->m_fSpeed > 1.1f * v) physics->m_sInput.cFrontBrake = 127;
}

void CZL_BikeAIComponent::ClearControls() {
  if (CZL_PhysicsComponent* physics = GetPhysics()) physics->m_sInput.Clear();
}

// ---- riding aids ----

bool CZL_BikeAIComponent::WheelieStoppieControl(float& T, float& K, float& w) {
  const CZL_PhysicsComponent* physics = GetPhysics();
  if (physics == nullptr) return false;
  const AutoriderPars& a = IsAIDriven() ? Params().AIAutoRider : Params().PlayerAutorider;
  const Physics::Vehicle::Input& in = physics->m_sInput;
  const GVector3& forward = physics->m_reference.GetAxis(2);
  float pitch = SafeAsin(forward.y);
  // With the bike's up axis pointing down, the arcsine alone would read as a small pitch. Taking
  // it from half a turn keeps the angle growing past the vertical, so a forward.y of 0.5 gives
  // about 2.62 and not 0.52.
  if (physics->m_reference.GetAxis(1).y < 0.0f) pitch = 3.1415927f - SafeAsin(forward.y);
  const float P0 = GetReferencePitch();
  // W and S are the wheelie and stoppie as shares of the reference pitch, limited to 1. At most
  // one is above 0, since they depend on the sign of the pitch.
  float W = pitch > 0.0f ? std::min(pitch / P0, 1.0f) : 0.0f;
  float S = pitch < 0.0f ? std::min(-pitch / P0, 1.0f) : 0.0f;
  const Physics::Wheel* front = physics->GetWheel(0);
  const Physics::Wheel* rear = physics->GetWheel(1);
  // A slope also pitches the bike, so a wheelie counts only with the front wheel off the ground,
  // and a stoppie only with the rear wheel off it.
  if (front != nullptr && front->m_bOnGround) W = 0.0f;
  if (rear != nullptr && rear->m_bOnGround) S = 0.0f;
  const float dead = a.AutoriderDeadzone * 127.0f;
  // A rider input beyond the dead zone, together with more than about a tenth of throttle or
  // brake, means the trick is deliberate and gets its own, separate limits.
  const bool forcedWheelie = float(in.cDriver) > dead && in.cThrottle > 12;
  const bool forcedStoppie = float(in.cDriver) < -dead && in.cFrontBrake > 12;
  // Throttle and brake held together at low speed are left alone. This returns before the ABS
  // line, so ABS keeps its present setting.
  if (in.cThrottle > 12 && in.cFrontBrake > 12 && physics->m_fSpeed < 15.0f) return false;
  // ABS is off during a deliberate stoppie and otherwise goes back to the setting found in Init.
  if (Physics::VehicleElement* abs = GetABSElement()) abs->SetActive(forcedStoppie ? false : m_bABSDefault);
  const float T0 = T, K0 = K, w0 = w;
  // The pitch rate: the angular velocity about the vehicle's side axis.
  const GVector3& right = physics->m_reference.GetAxis(0);
  const GVector3& spin = physics->m_reference.m_angularVelocity;
  const float omega = spin.x * right.x + spin.y * right.y + spin.z * right.z;
  // An empty or reversed range gives 0, so unset parameters cause no correction and no division by
  // zero.
  auto ratio = [](float v, float lo, float hi) { return hi - lo > 0.0f ? Unit01((v - lo) / (hi - lo)) : 0.0f; };
  if (forcedWheelie) {
    const float mn = a.AutoRiderForcedWheelieMin, mx = a.AutoRiderForcedWheelieMax;
    if (W > mn && mx - mn > 0.0f) {
      // The pitch rate enters with opposite signs for wheelie and stoppie, as the two rotate in
      // opposite directions. The correction thus depends on the movement as well as on the present
      // angle.
      const float H = W - a.AutoRiderForcedWheeliePitchSpeedMult * omega;
      T *= 1.0f - ratio(H, a.AutoRiderForcedWheelieGasReleaseMin, a.AutoRiderForcedWheelieGasReleaseMax);
      // Blends the rider's own input towards -1 instead of replacing it: from 0.5 with a ratio of
      // 0.4 it becomes 0.5 - 1.5 x 0.4 = -0.1.
      w += (-1.0f - w) * ratio(H, mn, mx);
    }
  } else if (forcedStoppie) {
    const float mn = a.AutoRiderForcedStoppieMin, mx = a.AutoRiderForcedStoppieMax;
    if (S > mn && mx - mn > 0.0f) {
      const float H = S + a.AutoRiderForcedStoppiePitchSpeedMult * omega;
      K *= 1.0f - ratio(H, a.AutoRiderForcedStoppieBrakeReleaseMin, a.AutoRiderForcedStoppieBrakeReleaseMax);
      w += (1.0f - w) * ratio(H, mn, mx);
    }
  } else if (W > a.AutoRiderWheelieMin && a.AutoRiderWheelieMax - a.AutoRiderWheelieMin > 0.0f) {
    T *= 1.0f - ratio(W, a.AutoRiderWheelieGasReleaseMin, a.AutoRiderWheelieGasReleaseMax);
    // Here the rider did not ask for the wheelie, so his input is replaced outright by the
    // correction.
    w = -ratio(W, a.AutoRiderWheelieMin, a.AutoRiderWheelieMax);
  } else if (S > a.AutoRiderStoppieMin) {
    K *= 1.0f - ratio(S, a.AutoRiderStoppieBrakeReleaseMin, a.AutoRiderStoppieBrakeReleaseMax);
    w = ratio(S, a.AutoRiderStoppieMin, a.AutoRiderStoppieMax);
  }
  return T != T0 || K != K0 || w != w0;
}

// Runs on the throttle and brake already in the input, so it belongs after the methods that set
// them. A pitch correction takes priority; otherwise the rider's weight follows the difference
// between brake and throttle.
void CZL_BikeAIComponent::ApplyRidingAids() {
  CZL_PhysicsComponent* physics = GetPhysics();
  if (physics == nullptr) return;
  Physics::Vehicle::Input& in = physics->m_sInput;
  float T = float(in.cThrottle) / 127.0f;
  float K = float(in.cFrontBrake) / 127.0f;
  float w = float(in.cDriver) / 127.0f;
  const bool ai = IsAIDriven();
  const AutoriderPars& a = ai ? Params().AIAutoRider : Params().PlayerAutorider;
  // Captures by reference, so the test sees T, K and w as WheelieStoppieControl left them.
  auto tuckIn = [&]() {
    return K < a.AutoRiderTuckInFrontBrakeThreshold && w < a.AutoRiderTuckInDriverThreshold &&
           T > a.AutoRiderTuckInThrottleThreshold && physics->m_fSpeed > a.AutoRiderTuckInSpeedThreshold &&
           GetLeanAngle() < a.AutoRiderTuckInLeanThreshold;
  };
  if (ai) {
    if (WheelieStoppieControl(T, K, w)) {
      in.cThrottle = ToUnsignedByte(T * 127.0f);
      in.cFrontBrake = ToUnsignedByte(K * 127.0f);
      in.cDriver = ToSignedByte(w * 127.0f);
    } else if (!m_bFollowMode && !IsInPitLane()) {
      // The rider moves against the expected pitch: a throttle of 0.8 without brake gives -0.8,
      // the direction that also counters a wheelie.
      in.cDriver = ToSignedByte((K - T) * 127.0f);
      if (tuckIn()) in.bAssisted = 1;
    } else {
      in.cDriver = 0;
    }
    return;
  }
  if (!a.ApplyHumanHelpOnGround) return;
  // WheelieStoppieControl can change w, so the player's own input is kept for the dead-zone test
  // below.
  const float playerW = w;
  const float dt = m_fDt;
  if (WheelieStoppieControl(T, K, w)) {
    in.cThrottle = ToUnsignedByte(T * 127.0f);
    in.cFrontBrake = ToUnsignedByte(K * 127.0f);
    // The correction is eased in by 8 x dt of the difference per frame, so the player's rider does
    // not jump between positions.
    m_fSmoothedRiderInput += (w - m_fSmoothedRiderInput) * std::min(8.0f * dt, 1.0f);
  } else if (std::fabs(playerW) < a.AutoriderDeadzone) {
    // Inside the dead zone the player has no input of his own, so the automatic weight shift takes
    // over smoothly.
    m_fSmoothedRiderInput += ((K - T) - m_fSmoothedRiderInput) * std::min(15.0f * dt, 1.0f);
  } else {
    // The smoothed value follows the player directly, so a later automatic movement starts from
    // his own position.
    m_fSmoothedRiderInput = playerW;
  }
  // The player tucks in only with the auto rider switched on in his vehicle's riding aids.
  if (AssistLevel("AutoRider") > 0.0f && tuckIn()) in.bAssisted = 1;
  in.cDriver = ToSignedByte(m_fSmoothedRiderInput * 127.0f);
}

// ---- leg-out ----

void CZL_BikeAIComponent::UpdateRiderHints(KIV::int32* random) {
  const CZL_PhysicsComponent* physics = GetPhysics();
  if (physics == nullptr) return;
  const RiderAnimationParams& a = Params().RiderAnimation;
  const float n = GetNormalisedLean();
  const float sigma = m_fPreTurnLegOutAmount > 0.0f ? 1.0f : m_fPreTurnLegOutAmount < 0.0f ? -1.0f : 0.0f;
  float m = 0.0f;
  const bool braking = physics->m_fFrontBrake > 0.001f || physics->m_fRearBrake > 0.001f;
  const CZL_SampledSpline* spline = m_Follower.GetSpline();
  if (braking && n < a.PreTurnLegOutMaxLean && LeftBorderDistance() >= a.PreTurnLegOutMaxOutOfTrack &&
      RightBorderDistance() >= a.PreTurnLegOutMaxOutOfTrack && physics->m_fSpeed * 3.6f > a.PreTurnLegOutMinSpeed &&
      m_CurrentSplineId == GuidanceSplineId() && spline != nullptr && m_Follower.GetCurrentSample() != nullptr) {
    // Each step along the spline counts as 2 units of length, here and in run below. A maximum
    // distance of 60 therefore looks 30 samples ahead, and a minimum curve length of 10 needs 5
    // samples in a row.
    const int reach = std::max(0, int(a.PreTurnLegOutMaxDistFromCurve * 0.5f));
    float run = 0.0f;
    for (int k = 1; k <= reach; ++k) {
      bool past = false;
      const CZL_SplineInfo* s = spline->GetSample(StepAlong(*spline, m_Follower.SampleIndex, k, past));
      if (past || s == nullptr) break;
      const float sign = s->InvRadius > a.PreTurnLegOutMinCurveInvRadius    ? 1.0f
                         : s->InvRadius < -a.PreTurnLegOutMinCurveInvRadius ? -1.0f
                                                                            : 0.0f;
      // A straight sample or a change of direction starts the count again, so an S-bend is not
      // taken for one long curve.
      if (sign == 0.0f || sign != m) run = 0.0f;
      m = sign;
      if (sign != 0.0f) {
        run += 2.0f;
        if (run >= a.PreTurnLegOutMinCurveLength) break;
      }
    }
    // The search ended without a long enough curve, so a side left over from the last samples is
    // discarded.
    if (run < a.PreTurnLegOutMinCurveLength) m = 0.0f;
  }
  const bool footOutAllowed = n < a.PreTurnFootOutMaxLean;
  if (!footOutAllowed) m_fPreTurnFootOutAmount = 0.0f;
  // Acts when a new side is wanted, not in every frame of the same approach. The random draw comes
  // last in the condition, so the sequence does not advance unless a foot-out is possible.
  if (m != 0.0f && m != sigma) {
    m_fPreTurnLegOutAmount = m;
    const float own = m_pDriverSkills != nullptr ? m_pDriverSkills->PreTurnFootOutProbability : 1.0f;
    if (footOutAllowed && a.PreTurnFootOutProbability > 0.0f && random != nullptr &&
        !(Ran0Random::NextFloatBelowOne(*random) > a.PreTurnFootOutProbability * own)) {
      m_fPreTurnFootOutAmount = 1.0f;
    }
    return;
  }
  if (m == 0.0f && sigma != 0.0f) {
    m_fPreTurnFootOutAmount = 0.0f;
    // PreTurnLegOutReturnTime acts as a rate: a value of 5 over a 0.02 s frame removes a tenth of
    // what is left. Such a decay does not reach zero by itself, so the next line ends it below
    // 0.01.
    m_fPreTurnLegOutAmount -= m_fPreTurnLegOutAmount * std::min(a.PreTurnLegOutReturnTime * m_fDt, 1.0f);
    if (std::fabs(m_fPreTurnLegOutAmount) < 0.01f) m_fPreTurnLegOutAmount = 0.0f;
  }
}

// ---- opponents ----

namespace bike_component {
// Humans get a fixed reach that grows from 40 to 100 when they are nearly stopped, so the bike
// prepares early for a standing obstacle.
float OvertakeReach(const AI_Parameters& p, const CZL_PhysicsComponent& o) {
  if (!IsHuman(o)) return p.OvertakeDistance;
  return o.m_fSpeed < 5.0f ? 100.0f : 40.0f;
}
}  // namespace bike_component

// Needs the opponent ahead, within reach and less than 3 to the side. The bike must also be the
// faster one, except behind a human closer than AvoidDistance, where speed does not matter.
bool CZL_BikeAIComponent::ShouldOvertake(const CZL_PhysicsComponent& o) const {
  const CZL_PhysicsComponent* own = GetPhysics();
  if (own == nullptr || (o.m_uiFlags & 0x48) != 0 || (own->m_uiFlags & 0x400) != 0) return false;
  const AI_Parameters& p = Params();
  const float gap = GapTo(o);
  if (!(std::fabs(LateralOffset() - OffsetOf(o)) < 3.0f && gap >= 0.0f && gap < OvertakeReach(p, o))) return false;
  return own->m_fSpeed > o.m_fSpeed || (IsHuman(o) && gap < p.AvoidDistance);
}

// The limits are wider than in ShouldOvertake, so a manoeuvre does not start and stop at the
// border: against a human at 10 it begins below a gap of 40 and ends above 42, or once he is more
// than 6 behind.
bool CZL_BikeAIComponent::ShouldStopOvertaking(const CZL_PhysicsComponent& o) const {
  const CZL_PhysicsComponent* own = GetPhysics();
  const AI_Parameters& p = Params();
  const float gap = GapTo(o);
  const float speed = own != nullptr ? own->m_fSpeed : 0.0f;
  return gap < -6.0f || gap > OvertakeReach(p, o) + 2.0f || (o.m_fSpeed > speed + 10.0f && gap > p.AvoidDistance);
}

// Returns 1 for right and 0 for left, matching the side argument of ApplySteerOvertake.
int CZL_BikeAIComponent::ChooseOvertakeSide(const CZL_PhysicsComponent& o) const {
  const AI_Parameters& p = Params();
  const float g = GapTo(o);
  const float oR = RightOf(o), oL = LeftOf(o), mR = RightBorderDistance();
  const float e = OffsetOf(o);
  const bool f = oR > mR;
  // Too close to change sides, so the bike passes on the side where it already is: more room to
  // the right of the opponent than of itself means it is further right.
  if (g < p.ComputeOvertake_VehicleLen) return f ? 1 : 0;
  // After the first 15 seconds the choice goes by offsets, where larger means further left. An
  // opponent at 1 with the bike at 0 is passed on the right.
  const bool c = m_fClock > 15.0f ? (e > 2.5f || (e >= -2.5f && e > LateralOffset())) : f;
  // The preferred side is given up when the opponent leaves too little room there and the gap is
  // still long enough to cross over.
  if (c) return oR < p.ComputeOvertake_MinLateralDistance && g > p.ComputeOvertake_MinDistance ? 0 : 1;
  return oL < p.ComputeOvertake_MinLateralDistance && g > p.ComputeOvertake_MinDistance ? 1 : 0;
}

// Yields to a faster opponent up to 40 behind, provided he is himself far enough inside both
// borders.
bool CZL_BikeAIComponent::ShouldYieldToBlueFlag(const CZL_PhysicsComponent& o) const {
  const CZL_PhysicsComponent* own = GetPhysics();
  if (own == nullptr || (o.m_uiFlags & 0x40) != 0 || (own->m_uiFlags & 0x400) != 0) return false;
  const float gap = GapTo(o);
  const float limit = Params().OutOfTrackOpponent;
  return gap > -40.0f && gap <= 0.0f && LeftOf(o) >= limit && RightOf(o) >= limit && o.m_fSpeed > own->m_fSpeed;
}

// Ends later than ShouldYieldToBlueFlag begins: the gap may run from -42 to 10 and the bike may be
// almost 10 faster, so small changes do not toggle the state.
bool CZL_BikeAIComponent::ShouldEndBlueFlag(const CZL_PhysicsComponent& o) const {
  const CZL_PhysicsComponent* own = GetPhysics();
  const float gap = GapTo(o);
  const float limit = Params().OutOfTrackOpponent;
  const float speed = own != nullptr ? own->m_fSpeed : 0.0f;
  return gap > 10.0f || gap < -42.0f || LeftOf(o) < limit || RightOf(o) < limit || speed >= o.m_fSpeed + 10.0f;
}

bool CZL_BikeAIComponent::IsInCorridorAhead(const CZL_PhysicsComponent& o, float halfWidth) const {
  const CZL_PhysicsComponent* own = GetPhysics();
  // 4.17 m/s is about 15 km/h. Below that the corridor, whose length is the bike's speed, would be
  // too short to be useful.
  if (own == nullptr || !(own->m_fSpeed > 4.17f)) return false;
  const GVector3 d = o.m_reference.m_position - own->m_reference.m_position;
  const GVector3& forward = own->m_reference.GetAxis(2);
  const GVector3& right = own->m_reference.GetAxis(0);
  const float ahead = d.x * forward.x + d.y * forward.y + d.z * forward.z;
  const float across = d.x * right.x + d.y * right.y + d.z * right.z;
  // The length equals the distance covered in one second: at 30 m/s it reaches 30 ahead.
  return ahead > 0.0f && ahead < own->m_fSpeed && std::fabs(across) < halfWidth;
}

void CZL_BikeAIComponent::RunCollisionAvoidance(float dt) {
  if (m_pCollisionAvoidance != nullptr) m_pCollisionAvoidance->Update(dt);
}

// ---- vehicle reads ----

float CZL_BikeAIComponent::GetLeanAngle() const {
  const CZL_PhysicsComponent* physics = GetPhysics();
  const auto* handler = physics != nullptr
                            ? dynamic_cast<const Physics::BikeInputHandler*>(physics->FindElementById(CObjectId("InputHandler")))
                            : nullptr;
  return handler != nullptr ? handler->m_currentLean : 0.0f;
}

// Gives the size of the lean without its side, so UpdateRiderHints can compare it with a single
// limit for left and right.
float CZL_BikeAIComponent::GetNormalisedLean() const {
  const CZL_PhysicsComponent* physics = GetPhysics();
  const auto* handler = physics != nullptr
                            ? dynamic_cast<const Physics::BikeInputHandler*>(physics->FindElementById(CObjectId("InputHandler")))
                            : nullptr;
  return handler != nullptr ? std::fabs(handler->GetLeanRatio()) : 0.0f;
}

// Uses the wheelie limit of the first element that has wheelie properties, or 0.75 without one.
// The lower bound keeps the divisions in WheelieStoppieControl finite.
float CZL_BikeAIComponent::GetReferencePitch() const {
  constexpr float kDefaultWheelieLimit = 0.75f;
  const CZL_PhysicsComponent* physics = GetPhysics();
  float pitch = kDefaultWheelieLimit;
  if (physics != nullptr) {
    for (const Physics::VehicleElement* element : physics->GetElements()) {
      const auto* wheelie = dynamic_cast<const Physics::WheelieHandler::Properties*>(element->GetProperties());
      if (wheelie != nullptr) {
        pitch = wheelie->WheelieHighLimit;
        break;
      }
    }
  }
  return std::max(pitch, 0.0001f);
}

float CZL_BikeAIComponent::LateralOffset() const {
  const CZL_PhysicsComponent* physics = GetPhysics();
  return physics != nullptr ? OffsetOf(*physics) : 0.0f;
}

// ---- state record ----

void CZL_BikeAIComponent::WriteState(NET::BitStream& stream) const {
  CZL_AIComponent::WriteState(stream);
  AIWriteFloat(stream, m_fTargetSide);
  AIWriteFloat(stream, m_fBaseTargetSide);
  AIWriteFloat(stream, m_fSmoothedRiderInput);
  // The signed byte travels as its unsigned pattern and is cast back on reading: -5 is sent as 251
  // and returns as -5.
  stream.WriteUInt8(KIV::uint8(m_iLastDriver));
  AIWriteFloat(stream, m_fSpare);
  m_SteerLeanDir.WriteState(stream);
  m_SteerLeanSpeedDir.WriteState(stream);
  m_ThrottleBrakeController.WriteState(stream);
}

// Everything of the bike's own is read into locals first and assigned at the end, so it is taken
// over whole or not at all. The base part has already been read by then.
void CZL_BikeAIComponent::ReadState(NET::BitStream& stream) {
  CZL_AIComponent::ReadState(stream);
  if (stream.HasFailed()) return;
  const float targetSide = stream.ReadFloat();
  const float baseTargetSide = stream.ReadFloat();
  const float riderInput = stream.ReadFloat();
  const KIV::int8 lastDriver = KIV::int8(stream.ReadUInt8());
  const float spare = stream.ReadFloat();
  // Copies of the present controllers are read into, so whatever ReadState does not replace keeps
  // its current value.
  PIDController lean = m_SteerLeanDir, leanSpeed = m_SteerLeanSpeedDir, throttle = m_ThrottleBrakeController;
  lean.ReadState(stream);
  leanSpeed.ReadState(stream);
  throttle.ReadState(stream);
  // A cut or damaged record leaves the bike's own values as they were.
  if (stream.HasFailed() || !std::isfinite(targetSide) || !std::isfinite(baseTargetSide) || !std::isfinite(riderInput)) {
    return;
  }
  m_fTargetSide = targetSide;
  m_fBaseTargetSide = baseTargetSide;
  m_fSmoothedRiderInput = riderInput;
  m_iLastDriver = lastDriver;
  m_fSpare = spare;
  m_SteerLeanDir = lean;
  m_SteerLeanSpeedDir = leanSpeed;
  m_ThrottleBrakeController = throttle;
}

// ---- metadata ----

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* CZL_BikeAIComponent::GetMetadata() {
  using C = CZL_BikeAIComponent;
  // The number 11 matches the count of Add calls below, so a property added or removed must change
  // both.
  return DescribeClass<C, 11>(
      {"BikeAIComponent", CZL_AIComponent::GetMetadata(), GetStaticClassID(), "ClassID"}, [](ClassProperties& p) {
        p.Add<PIDController>("m_SteerLeanDir", offsetof(C, m_SteerLeanDir), sizeof(PIDController));
        p.Add<PIDController>("m_SteerLeanSpeedDir", offsetof(C, m_SteerLeanSpeedDir), sizeof(PIDController));
        p.Add<PIDController>("m_ThrottleBrakeController", offsetof(C, m_ThrottleBrakeController), sizeof(PIDController));
        p.Add<GBool>("m_bCouldFall", offsetof(C, m_bCouldFall), sizeof(GBool));
        p.Add<GReal>("m_fTargetSide", offsetof(C, m_fTargetSide), sizeof(GReal));
        p.Add<GReal>("m_fBaseTargetSide", offsetof(C, m_fBaseTargetSide), sizeof(GReal));
        p.Add<GReal>("m_accelEstimated", offsetof(C, m_accelEstimated), sizeof(GReal));
        p.Add<GReal>("m_kRefSpeedAdjustForThrottle", offsetof(C, m_kRefSpeedAdjustForThrottle), sizeof(GReal));
        p.Add<DRCA*>("m_pCollisionAvoidance", offsetof(C, m_pCollisionAvoidance), sizeof(void*));
        p.Add<GBool>("m_bSafeMode", offsetof(C, m_bSafeMode), sizeof(GBool));
        p.Add<GBool>("m_bNoTargetErrorsMode", offsetof(C, m_bNoTargetErrorsMode), sizeof(GBool));
      });
}

#pragma GCC diagnostic pop

// A const array at namespace scope would otherwise be private to its source file. This declaration
// gives it external linkage, so it can be referred to from elsewhere.
extern const KIV::Metadata::Class* const g_forcedBikeAIComponentClasses[];
// The initialiser calls GetMetadata during start-up, so the class is described even if no other
// code asks for it.
const KIV::Metadata::Class* const g_forcedBikeAIComponentClasses[] = {CZL_BikeAIComponent::GetMetadata()};
