/*
 * Turns the follower's samples, the target sample and the car's motion into the control bytes in
 * physics->m_sInput, which the state objects request through these methods once they run. The
 * throttle is written first and the assists then edit the bytes already there, so the order of
 * calls within a frame decides the result. Handbrake progress, the smoothed offset and the
 * counter-steer usage live in members between frames; Reset clears them, and WriteState and
 * ReadState carry them in one fixed order. Curves are found by walking sample to sample on the
 * follower's spline, with a step limit because a closed spline has no end.
 */
#include "ai/CarAIComponent.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>

#include "ai/AIParameters.h"
#include "ai/CarAIFSM.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelibs/util/Geometry.h"
#include "genericlib/meta/DescribeClass.h"
#include "net/BitStream.h"
#include "physics/vehicle/VectorMath.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

using KIV::GVector3;
using namespace physics_math;

namespace car_ai {

constexpr float kStraightInvRadius = 0.005f;
// Higher than the straight limit, so the search for a curve's exit stops while the bend is still
// opening: a sample with InvRadius 0.008 is still in the curve for FindApex but already ends that
// search.
constexpr float kCurveEndInvRadius = 0.01f;

// NaN and both infinities become 0 before the clamp, so a bad division upstream ends as no input
// instead of reaching an integer cast.
float Unit(float x) { return std::clamp(std::isfinite(x) ? x : 0.0f, 0.0f, 1.0f); }
// Truncates: 0.5 gives 63, and 127 needs a full 1.0.
KIV::uint8 Byte(float unit) { return KIV::uint8(Unit(unit) * 127.0f); }
// (v - lo) / (hi - lo) in 0..1; bounds that meet are a step at them.
float Ramp(float v, float lo, float hi) { return hi > lo ? Unit((v - lo) / (hi - lo)) : (v >= hi ? 1.0f : 0.0f); }
// The angle of the cosine between two ground-plane directions; the product of the squared lengths
// is at least 0.00001.
float GroundAngle(float ax, float az, float bx, float bz) {
  // The floor keeps the division finite when the car stands still or the target lies on its
  // position; the negated test also replaces a NaN product.
  float q = (ax * ax + az * az) * (bx * bx + bz * bz);
  if (!(q > 0.00001f)) q = 0.00001f;
  return FastAcos((ax * bx + az * bz) / std::sqrt(q));
}

}  // namespace car_ai

const KIV::uint64& CZL_CarAIComponent::GetStaticClassID() {
  // Built on first use, so the identifier is ready even when GetMetadata asks for it during static
  // initialisation at the end of this file.
  static const KIV::uint64 s_id = CObjectId::ValueOfName("CarAIComponent");
  return s_id;
}

// Falls back to default-constructed parameters when none are set, so callers can hold the
// reference without a null check.
const AI_Parameters& CZL_CarAIComponent::Params() const {
  static const AI_Parameters s_defaults;
  const AI_Parameters* p = GetParams();
  return p != nullptr ? *p : s_defaults;
}

// ---- modes ----

void CZL_CarAIComponent::BuildStateMachine() { CarAIFSM::Build(*this); }

// Build ends with this call, so a freshly built machine starts in "HumanControlled". ForceState
// goes by name, hence the states must have been added before.
void CZL_CarAIComponent::SetHumanControlled() {
  if (m_bHasChangeSplines) CZL_AIComponent::SetSpline(CObjectId(), false);
  m_FSM.ForceState("HumanControlled");
}

void CZL_CarAIComponent::StartAIDriving() {
  if (m_bHasChangeSplines) CZL_AIComponent::SetSpline(CObjectId(), false);
  m_FSM.ForceState("OnStartGrid");
}

// The follower is attached last because StartAIDriving may call SetSpline first; the lookup by
// m_CurrentSplineId then sees the result. Without physics or a matching spline the follower stays
// as it was, while the timer and flag are still set.
void CZL_CarAIComponent::TakeControl(float duration) {
  CZL_AIComponent::TakeControl(duration);
  m_fTemporaryControlDuration = duration;
  m_bTemporaryControl = true;
  m_fTemporaryControlTimer = 0.0f;
  m_bStartFlag = 0;
  StartAIDriving();
  if (const CZL_PhysicsComponent* physics = GetPhysics()) {
    if (const CZL_SampledSpline* spline = FindSpline(m_CurrentSplineId)) {
      m_Follower.Attach(spline, m_pNetwork, physics->m_reference.m_position);
    }
  }
}

void CZL_CarAIComponent::SetRemoteGhost() { m_FSM.ForceState("RemoteGhost"); }

void CZL_CarAIComponent::Update(KIV::int32* random, float dt) { CZL_AIComponent::Update(random, dt); }

// Curve id 0 stands for no curve, since CurveIdOf counts from 1. That lets the first handbrake
// pull after a reset through although the frames-since counter also restarts at 0.
void CZL_CarAIComponent::Reset() {
  m_iCurSteer = 0;
  m_fLateralOffset = 0.0f;
  m_uiHandbrakeFrames = 0;
  m_bHandbrakeEngaged = false;
  m_uiHandbrakeCurveId = 0;
  m_uiFramesSinceHandbrake = 0;
  CounterSteer_Usage = 0.0f;
  CZL_AIComponent::Reset();
}

// A null sample means "where the car is now", taken from the play component's follower. That can
// be null too; "WaitToRespawn" then waits its time and goes on without moving the car.
void CZL_CarAIComponent::RequestRespawn(const CZL_SplineInfo* sample, int value) {
  if (sample == nullptr) {
    const CZL_PlayComponent* play = GetPlay();
    sample = play != nullptr ? play->GetFollower().GetCurrentSample() : nullptr;
  }
  SetRespawnSample(sample, value);
  m_FSM.ForceState("WaitToRespawn");
}

// "Parked" is the standing pose with rear brake and clutch held; the braking run after a finished
// race is the separate state "Park".
void CZL_CarAIComponent::Park() { m_FSM.ForceState("Parked"); }

// ---- steering and speed ----

int CZL_CarAIComponent::ComputeSteer(const CZL_SplineInfo* target, float factor, float lateralOffset) {
  (void)factor;
  // The offset moves 0.1 per call, independent of the frame time, and snaps once it is closer than
  // that: from 0 towards 0.35 it goes 0.1, 0.2, 0.3, 0.35. This happens before the null checks, so
  // it advances even when 0 is returned.
  if (std::fabs(m_fLateralOffset - lateralOffset) < 0.1f) {
    m_fLateralOffset = lateralOffset;
  } else {
    m_fLateralOffset += m_fLateralOffset < lateralOffset ? 0.1f : -0.1f;
  }
  const CZL_PhysicsComponent* physics = GetPhysics();
  if (physics == nullptr || target == nullptr) return 0;
  const GVector3& pos = physics->m_reference.m_position;
  const GVector3& v = physics->m_reference.m_linearVelocity;
  // Vector from the car to the target point, shifted along the sample's Side by the smoothed
  // offset. Height is ignored.
  const float dx = target->Point.x + target->Side.x * m_fLateralOffset - pos.x;
  const float dz = target->Point.z + target->Side.z * m_fLateralOffset - pos.z;
  float a = car_ai::GroundAngle(dx, dz, v.x, v.z);
  // The arc cosine has no sign, so the ground-plane cross product supplies it. With velocity (0,
  // 1) and target direction (1, 1) in x and z, the product is 1 and the angle becomes minus 45
  // degrees.
  if (v.z * dx - v.x * dz >= 0.0f) a = -a;
  // The base measures the offset from the line; the error is the part beyond the aimed offset.
  const float lateralError = CZL_AIComponent::m_fLateralOffset - m_fLateralOffset;
  // Both PIDs advance by m_fDt on each call, so this method is no plain read: a second call in the
  // same frame moves their state and the offset again.
  const float out = m_SteerSpeedDir.Update(a, m_fDt) + m_SteerLateralDist.Update(lateralError, m_fDt);
  return int(std::clamp(std::isfinite(out) ? out : 0.0f, -1.0f, 1.0f) * 127.0f);
}

void CZL_CarAIComponent::SteerToTarget() {
  // Requests offset 0, so a car that was driving beside the line is eased back onto it.
  if (CZL_PhysicsComponent* physics = GetPhysics()) physics->m_sInput.cSteer = KIV::int8(ComputeSteer(m_pTargetSample, 0.0f, 0.0f));
}

void CZL_CarAIComponent::ControlSpeedOnSpline(const CZL_SplineInfo* target) {
  (void)target;
  CZL_PhysicsComponent* physics = GetPhysics();
  if (physics == nullptr) return;
  const AI_Parameters& p = Params();
  const float speed = physics->m_fSpeed;
  float c = 0.0f;
  // Throttle grows with the missing speed. With an interpolation delta of 5, a target of 20 and a
  // speed of 18, it asks for 0.4; above the target it asks for 0.
  const float e = m_fTargetSpeed - speed;
  if (e >= 0.0f) c = car_ai::Unit(e / p.ThrottleAccelInterpolationDeltaSpeed);
  const CZL_SplineInfo* current = m_Follower.GetCurrentSample();
  if (m_bRubberBandOn && current != nullptr) c *= RubberBandThrottleScale(current);
  // Comes after the rubber band on purpose of order: a slow car with a real target gets full
  // demand whatever the scale was. The opening limit below still applies to it.
  if (speed < 7.0f && m_fTargetSpeed > 2.0f) c = 1.0f;
  float d = car_ai::Unit(c);
  // Opening is rate-limited from the previous frame's throttle.
  const float previous = float(m_PreviousInput.cThrottle) / 127.0f;
  // Only opening is limited; closing takes effect at once. From 0.5 with an open speed of 2 and a
  // frame of 0.02 s, the throttle may reach 0.54.
  if (d > previous) d = std::min(d, std::min(previous + p.ThrottleOpenSpeed * m_fDt, 1.0f));
  physics->m_sInput.cThrottle = car_ai::Byte(d);
  // Must follow the throttle write, because the assist scales the byte it finds there.
  ApplyBrakeAssist(1.0f);
}

void CZL_CarAIComponent::LimitSpeed(float v, float k) {
  CZL_PhysicsComponent* physics = GetPhysics();
  if (physics == nullptr) return;
  // Between v and 1.1 v neither input is touched, which keeps the car from switching between
  // throttle and brake. For v = 10 it accelerates at 9, coasts at 10.5 and brakes at 12; for v = 0
  // it brakes at any positive speed.
  if (physics->m_fSpeed < v) physics->m_sInput.cThrottle = car_ai::Byte(k);
  if (physics->m_fSpeed > 1.1f * v) physics->m_sInput.cFrontBrake = 127;
}

void CZL_CarAIComponent::ClearControls() {
  if (CZL_PhysicsComponent* physics = GetPhysics()) physics->m_sInput.Clear();
}

// ---- curve reads ----

KIV::uint32 CZL_CarAIComponent::CurveIdOf(const CZL_SplineInfo* apex) const {
  const CZL_SampledSpline* spline = m_Follower.GetSpline();
  if (apex == nullptr || spline == nullptr) return 0;
  return KIV::uint32(spline->IndexOf(apex) + 1);
}

const CZL_SplineInfo* CZL_CarAIComponent::FindApex() const {
  const CZL_SampledSpline* spline = m_Follower.GetSpline();
  const CZL_SplineInfo* s = m_Follower.GetCurrentSample();
  if (spline == nullptr || s == nullptr) return nullptr;
  const int n = spline->SampleCount;
  auto inCurve = [](const CZL_SplineInfo* x) { return x != nullptr && std::fabs(x->InvRadius) > car_ai::kStraightInvRadius; };
  int guard = 0;
  // A car already inside a curve starts again from the curve's beginning, so the apex, and with it
  // the curve id, stays the same from entry to exit instead of moving on with the car.
  if (inCurve(s)) {
    // Back to the curve's first sample.
    while (guard++ < n && inCurve(s->GetNeighbour(*spline, -1))) s = s->GetNeighbour(*spline, -1);
  } else {
    while (s != nullptr && !inCurve(s) && guard++ < n) s = s->GetNeighbour(*spline, 1);
    // Reached with null past the end of an open spline, or with a straight sample after a full
    // round of a closed one.
    if (!inCurve(s)) return nullptr;
  }
  const CZL_SplineInfo* apex = s;
  for (guard = 0; inCurve(s) && guard < n; ++guard, s = s->GetNeighbour(*spline, 1)) {
    // The strict comparison keeps the first of equal samples: for 0.006, 0.02, 0.02, 0.007 the
    // second one is the apex.
    if (std::fabs(s->InvRadius) > std::fabs(apex->InvRadius)) apex = s;
  }
  return apex;
}

int CZL_CarAIComponent::NextCurveSide() const {
  const CZL_SampledSpline* spline = m_Follower.GetSpline();
  const CZL_SplineInfo* s = m_Follower.GetCurrentSample();
  if (spline == nullptr) return 1;
  for (int guard = 0; s != nullptr && guard < spline->SampleCount; ++guard) {
    // The search begins at the current sample, so inside a curve the answer is that curve's own
    // side.
    if (std::fabs(s->InvRadius) >= car_ai::kStraightInvRadius) return s->InvRadius > 0.0f ? 0 : 1;
    s = s->GetNeighbour(*spline, 1);
  }
  return 1;
}

// ---- assists ----

void CZL_CarAIComponent::ApplyBrakeAssist(float amount) {
  // Works in two stages. First it may pull or hold the handbrake for the coming apex; while that
  // is engaged it returns early. Otherwise it compares the speed with the look-ahead target speed
  // and blends the throttle down and the front brake up. Call it after steer and throttle are
  // written, since it reads both.
  CZL_PhysicsComponent* physics = GetPhysics();
  if (physics == nullptr) return;
  amount = car_ai::Unit(amount);
  const bool ai = (physics->m_uiFlags & CZL_PhysicsComponent::kFlagAI) != 0;
  const AutoBrakePars& p = ai ? Params().AIBrakeHelp : Params().PlayerBrakeHelp;
  Physics::Vehicle::Input& in = physics->m_sInput;
  const float speed = physics->m_fSpeed;
  // Frames per second, used to turn the parameters' seconds into frame counts: a frame of 0.02 s
  // gives 50.
  const float frames = 1.0f / std::max(m_fDt, 0.000001f);
  const int side = NextCurveSide();
  // The border opposite to the turn, towards which a sliding rear would swing.
  const float sideDist = side == 0 ? RightBorderDistance() : LeftBorderDistance();
  const CZL_SplineInfo* current = m_Follower.GetCurrentSample();
  const CZL_SplineInfo* apex = FindApex();
  float speedFactor = 1.0f;
  if (apex != nullptr && current != nullptr && amount > 0.0f) {
    // EndDistance shrinks along the spline, so a positive difference means the apex is still
    // ahead. Current 300, apex 240 and speed 30 give t = 2 s; a passed apex or a standing car gets
    // a time too large to trigger anything.
    const float ahead = current->EndDistance - apex->EndDistance;
    const float t = ahead >= 0.0f && speed > 0.0f ? ahead / speed : 999999.0f;
    const bool tight = std::fabs(apex->InvRadius) > p.Handbrake_MinCurveInvRadius;
    // Steering agrees with the curve when it is neutral or has the sign that belongs to the
    // curve's side.
    const bool consistent = in.cSteer == 0 || (in.cSteer > 0 && side == 0) || (in.cSteer < 0 && side == 1);
    if (!m_bHandbrakeEngaged && speed > p.Handbrake_MinSpeed && tight && consistent &&
        p.Handbrake_MinSideDist <= sideDist && t < p.Handbrake_TimeBeforeCurve) {
      const KIV::uint32 id = CurveIdOf(apex);
      // One pull per curve within 3 s.
      if (id != m_uiHandbrakeCurveId || !(float(m_uiFramesSinceHandbrake) < 3.0f * frames)) {
        m_uiHandbrakeCurveId = id;
        m_bHandbrakeEngaged = true;
      }
    }
    if (m_bHandbrakeEngaged) {
      in.cThrottle = std::min(in.cThrottle, car_ai::Byte(p.Handbrake_MaxThrottle));
      in.cRearBrake = 127;
      if (p.Handbrake_UseClutch) in.cClutch = 127;
      ++m_uiHandbrakeFrames;
      // Time and low speed release it for both kinds of driver. Steering against the curve
      // releases it only for a player, so an AI car's own corrections do not cut the pull short.
      bool release = float(m_uiHandbrakeFrames) >= p.Handbrake_MaxBrakeTime * frames || speed < p.Handbrake_MinSpeed ||
                     (!ai && !consistent);
      // Released early once the car points at the curve's exit; past the end of an open spline only
      // the time and the speed release it.
      if (const CZL_SampledSpline* spline = m_Follower.GetSpline()) {
        // Walks from the apex to the first sample that no longer bends sharply, then takes the
        // third one after it as the exit.
        const CZL_SplineInfo* end = apex;
        for (int guard = 0; end != nullptr && std::fabs(end->InvRadius) > car_ai::kCurveEndInvRadius &&
                            guard < spline->SampleCount;
             ++guard) {
          end = end->GetNeighbour(*spline, 1);
        }
        const CZL_SplineInfo* exit = end != nullptr ? end->GetNeighbour(*spline, 3) : nullptr;
        if (exit != nullptr) {
          const GVector3& pos = physics->m_reference.m_position;
          const GVector3 rel = pos - current->Point;
          // The car's progress past its current sample. Shifting the exit point by the same length
          // lets the aim glide forward with the car instead of jumping from sample to sample.
          const float along = rel.x * current->Tangent.x + rel.y * current->Tangent.y + rel.z * current->Tangent.z;
          const GVector3 aim = exit->Point + exit->Tangent * along;
          const GVector3 h = physics->m_reference.GetAxis(2);
          const float a = car_ai::GroundAngle(h.x, h.z, aim.x - pos.x, aim.z - pos.z);
          if (std::fabs(a) < p.Handbrake_AngleReleaseTolerance) release = true;
        }
      }
      if (release) {
        m_uiHandbrakeFrames = 0;
        m_bHandbrakeEngaged = false;
      }
    }
    // Scales the target speed used further down, so it matters only in frames where the handbrake
    // is not engaged.
    if (tight && t < p.Handbrake_TimeBeforeCurveToIncreaseSpeed) speedFactor = p.Handbrake_SpeedMultBeforeCurve;
  }
  // Held at 0 during a pull, then counts frames since its end; the cap keeps it from wrapping
  // round and looking recent.
  if (m_bHandbrakeEngaged) {
    m_uiFramesSinceHandbrake = 0;
  } else if (m_uiFramesSinceHandbrake < kFramesSinceHandbrakeCap) {
    ++m_uiFramesSinceHandbrake;
  }
  if (m_bHandbrakeEngaged) return;
  const float ideal = p.IdealSpeedMultiplier > 0.0f ? p.IdealSpeedMultiplier : 1.0f;  // unset: 1
  const float v = GetTargetSpeed(p.TimeToLookAheadForSpeed, true) * ideal * speedFactor;
  // Overspeed as a fraction of the wanted speed: 33 against 30 gives 0.1. Being too slow clamps to
  // 0.
  const float over = car_ai::Unit(speed / std::max(v, 0.0001f) - 1.0f);
  // Also bars the brake stage, so a brake threshold below the throttle threshold takes effect only
  // from the latter.
  if (over < p.ThrottleInterpolationMinDelta) return;
  if (over > p.ThrottleInterpolationMinDelta) {
    const float t0 = float(in.cThrottle) / 127.0f;
    // The throttle is blended towards 1 - amount but is not raised to it. With full amount,
    // throttle 0.8 and overspeed halfway between the bounds, the result is 0.4; with amount 0.25
    // the target is 0.75.
    const float m = std::min(t0, 1.0f - amount);
    const float f = car_ai::Ramp(over, p.ThrottleInterpolationMinDelta, p.ThrottleInterpolationMaxDelta);
    in.cThrottle = car_ai::Byte(t0 + (m - t0) * f);
  }
  if (over > p.BrakeInterpolationMinDelta) {
    const float b0 = float(in.cFrontBrake) / 127.0f;
    // The mirror of the throttle blend: taking the larger value means a driver who brakes harder
    // than the assist keeps that pressure as the target.
    const float M = std::max(b0, amount);
    const float f = car_ai::Ramp(over, p.BrakeInterpolationMinDelta, p.BrakeInterpolationMaxDelta);
    in.cFrontBrake = car_ai::Byte(b0 + (M - b0) * f);
  }
}

void CZL_CarAIComponent::ApplyCounterSteerAssist() {
  // Adds a share of the AI's steering to the steer byte already present and, in a slide, cuts the
  // throttle. The CounterSteer_Target members record the outcome of this call, while
  // CounterSteer_Usage persists so that the help fades instead of stopping.
  CZL_PhysicsComponent* physics = GetPhysics();
  if (physics == nullptr) return;
  const CounterSteerPars& p = Params().CounterSteer;
  Physics::Vehicle::Input& in = physics->m_sInput;
  CounterSteer_TargetSteerLeft = CounterSteer_TargetSteerRight = 0.0f;
  CounterSteer_TargetThrottle = float(in.cThrottle) / 127.0f;
  const CZL_SplineInfo* current = m_Follower.GetCurrentSample();
  const float s = current != nullptr ? AISignedCrossLength(current->Tangent, physics->m_reference.GetAxis(2)) : 0.0f;
  const int steerAI = ComputeSteer(m_pTargetSample, p.TargetAngleSteerFactor, 0.0f);
  const float speed = physics->m_fSpeed;
  // Rises from CounterSteerMinMult at MinSpeed to 1 at MaxSpeed: with a minimum of 0.4, a speed
  // halfway between gives 0.7.
  const float m = p.CounterSteerMinMult + (1.0f - p.CounterSteerMinMult) * car_ai::Ramp(speed, p.MinSpeed, p.MaxSpeed);
  const float cosDrift = physics->m_cosDriftAngle;
  // Requires a drift cosine above 0, so a car moving at right angles to its nose or backwards
  // takes the decay branch.
  if (speed > p.MinSpeedToActivate && cosDrift > 0.0f && cosDrift < p.DriftCosTreshold) {
    CounterSteer_Usage = car_ai::Unit((std::fabs(s) - p.MinAngleDiff) / std::max(p.MaxAngleDiff - p.MinAngleDiff, 0.00001f));
    const float throttle = float(in.cThrottle);
    // The throttle falls with usage but not below its minimum share: throttle 120 at usage 0.75
    // would drop to 30, and a MinThrottleMult of 0.5 holds it at 60.
    const float cut = std::max(float(int((1.0f - CounterSteer_Usage) * throttle)), p.MinThrottleMult * throttle);
    in.cThrottle = KIV::uint8(std::clamp(cut, 0.0f, 127.0f));
    CounterSteer_TargetThrottle = float(in.cThrottle) / 127.0f;
  } else {
    // Linear fade: with a DecaySpeed of 2, full usage is gone after half a second.
    CounterSteer_Usage = std::max(CounterSteer_Usage - std::max(m_fDt, 0.00001f) * p.DecaySpeed, 0.0f);
  }
  // Maps usage 0..1 to minus..plus the window for the logistic curve below. At usage 0.5 the
  // exponent is 0 and g is 0.5 for finite parameters.
  const float x = p.SteerFunctionWindow * (2.0f * CounterSteer_Usage - 1.0f);
  const float g = 1.0f / (1.0f + std::exp(x * p.SteerFunctionSteepness));
  const float add = float(steerAI) * m * g;
  // An addition, not a replacement: steer 40 with steerAI -100, m 0.7 and g 0.5 becomes 5. The
  // symmetric clamp keeps -128 out, so the negation below stays within 127.
  const int steer = std::clamp(int(in.cSteer) + int(std::isfinite(add) ? add : 0.0f), -127, 127);
  in.cSteer = KIV::int8(steer);
  if (steer < 0) {
    CounterSteer_TargetSteerLeft = float(-steer) / 127.0f;
  } else {
    CounterSteer_TargetSteerRight = float(steer) / 127.0f;
  }
}

// ---- state record ----

void CZL_CarAIComponent::WriteState(NET::BitStream& stream) const {
  // The record has no field names: ReadState must take the same fields in the same order and
  // widths, the base part first.
  CZL_AIComponent::WriteState(stream);
  AIWriteFloat(stream, m_fLateralOffset);
  stream.WriteInt8Bits(KIV::int8(std::clamp(m_iCurSteer, -127, 127)), 8);
  stream.WriteUInt32(m_uiHandbrakeFrames);
  stream.WriteBit(m_bHandbrakeEngaged);
  stream.WriteUInt32(m_uiHandbrakeCurveId);
  stream.WriteUInt32(m_uiFramesSinceHandbrake);
  AIWriteFloat(stream, CounterSteer_Usage);
}

void CZL_CarAIComponent::ReadState(NET::BitStream& stream) {
  CZL_AIComponent::ReadState(stream);
  if (stream.HasFailed()) return;
  // Reads into locals first and assigns after the check, so the fields of this class change
  // together or not at all.
  const float offset = stream.ReadFloat();
  const KIV::int8 steer = stream.ReadInt8Bits(8);
  const KIV::uint32 frames = stream.ReadUInt32();
  const bool engaged = stream.ReadBit();
  const KIV::uint32 curve = stream.ReadUInt32();
  const KIV::uint32 since = stream.ReadUInt32();
  const float usage = stream.ReadFloat();
  // A cut or damaged record leaves the car's own values as they were.
  if (stream.HasFailed() || !std::isfinite(offset) || !std::isfinite(usage)) return;
  m_fLateralOffset = offset;
  // Eight bits can carry -128, which WriteState does not produce; it is raised to the symmetric
  // range.
  m_iCurSteer = std::max<int>(steer, -127);
  m_uiHandbrakeFrames = frames;
  m_bHandbrakeEngaged = engaged;
  m_uiHandbrakeCurveId = curve;
  m_uiFramesSinceHandbrake = std::min(since, kFramesSinceHandbrakeCap);
  CounterSteer_Usage = std::clamp(usage, 0.0f, 1.0f);
}

// ---- metadata ----

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* CZL_CarAIComponent::GetMetadata() {
  using C = CZL_CarAIComponent;
  // The 15 matches the number of Add calls below; adding or removing a property means changing
  // both.
  return DescribeClass<C, 15>(
      {"CarAIComponent", CZL_AIComponent::GetMetadata(), GetStaticClassID(), "ClassID"}, [](ClassProperties& p) {
        p.Add<KIV::int32>("m_iCurSteer", offsetof(C, m_iCurSteer), sizeof(KIV::int32));
        p.Add<GReal>("CounterSteer_Usage", offsetof(C, CounterSteer_Usage), sizeof(GReal));
        p.Add<GReal>("CounterSteer_TargetSteerLeft", offsetof(C, CounterSteer_TargetSteerLeft), sizeof(GReal));
        p.Add<GReal>("CounterSteer_TargetSteerRight", offsetof(C, CounterSteer_TargetSteerRight), sizeof(GReal));
        p.Add<GReal>("CounterSteer_TargetThrottle", offsetof(C, CounterSteer_TargetThrottle), sizeof(GReal));
        p.Add<GReal>("RoadAlignment_BorderVicinity", offsetof(C, RoadAlignment_BorderVicinity), sizeof(GReal));
        p.Add<GReal>("RoadAlignment_OriginalSteerLeft", offsetof(C, RoadAlignment_OriginalSteerLeft), sizeof(GReal));
        p.Add<GReal>("RoadAlignment_OriginalSteerRight", offsetof(C, RoadAlignment_OriginalSteerRight), sizeof(GReal));
        p.Add<GReal>("RoadAlignment_BestSteerLeft", offsetof(C, RoadAlignment_BestSteerLeft), sizeof(GReal));
        p.Add<GReal>("RoadAlignment_BestSteerRight", offsetof(C, RoadAlignment_BestSteerRight), sizeof(GReal));
        p.Add<GReal>("RoadAlignment_SteerAfterRestrictionLeft", offsetof(C, RoadAlignment_SteerAfterRestrictionLeft),
                     sizeof(GReal));
        p.Add<GReal>("RoadAlignment_SteerAfterRestrictionRight", offsetof(C, RoadAlignment_SteerAfterRestrictionRight),
                     sizeof(GReal));
        p.Add<GReal>("RoadAlignment_SteerAfterAidLeft", offsetof(C, RoadAlignment_SteerAfterAidLeft), sizeof(GReal));
        p.Add<GReal>("RoadAlignment_SteerAfterAidRight", offsetof(C, RoadAlignment_SteerAfterAidRight), sizeof(GReal));
        p.Add<GReal>("RoadAlignment_LateralForce", offsetof(C, RoadAlignment_LateralForce), sizeof(GReal));
      });
}

#pragma GCC diagnostic pop

// The extern declaration gives the const array external linkage, which it would not have
// otherwise. Its initialiser calls GetMetadata, so the class is described during static
// initialisation.
extern const KIV::Metadata::Class* const g_forcedCarAIComponentClasses[];
const KIV::Metadata::Class* const g_forcedCarAIComponentClasses[] = {CZL_CarAIComponent::GetMetadata()};
