/*
 * Turns the riders around the owner into a lateral target, a steering correction and a reference
 * speed. Gather fills the contributor list, PlanLateral builds blocked intervals from it and
 * blends the owner's m_fTargetSide towards a free position, and AvoidVelocityObstacles then uses
 * that side to choose which edge of a collision cone to leave by. The stages therefore depend on
 * running in this order within a frame. Results go straight into the owner and its vehicle's
 * input; without an owner, parameters or physics each stage ends early.
 */
#include "ai/DRCA.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "ai/AIParameters.h"
#include "ai/AIStateSupport.h"
#include "ai/BikeAIComponent.h"
#include "gamelib/play/PlayComponent.h"
#include "genericlib/math/FastTrig.h"
#include "genericlib/meta/DescribeClass.h"
#include "gamelibs/util/Geometry.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

using KIV::GVector3;

namespace drca_detail {

constexpr float kMaxAhead = 100.0f;
// Gaps below this, including negative ones for riders behind, count as already reached: the time
// to reach is 0.
constexpr float kAlongside = 6.0f;
constexpr float kMaxTimeToReach = 3.0f;
constexpr float kHalfPi = 1.5707964f;

const CZL_AIComponent* AIOf(const CZL_PhysicsComponent& v) {
  const CZL_BaseVehicle* owner = v.GetOwner();
  return owner != nullptr ? dynamic_cast<const CZL_AIComponent*>(owner->GetAIComponent()) : nullptr;
}
bool IsAIDriven(const CZL_PhysicsComponent& v) { return (v.m_uiFlags & CZL_PhysicsComponent::kFlagAI) != 0; }
// The planner's lateral position: minus the offset from the vehicle's current spline sample.
float PlannerX(const CZL_PhysicsComponent& v) { return -SplineOffsetOf(v); }
// Takes the larger horizontal extent; the height plays no part because the avoidance works in the
// ground plane.
float LargerExtent(const GVector3& box) { return std::max(box.x, box.z); }
// A rider's reference speed: its AI component's target speed when it is AI-driven, else its speed.
float ReferenceSpeedOf(const CZL_PhysicsComponent& v) {
  const CZL_AIComponent* ai = AIOf(v);
  return IsAIDriven(v) && ai != nullptr ? ai->GetCurrentTargetSpeed() : v.m_fSpeed;
}

}  // namespace drca_detail

using namespace drca_detail;

float AvoidancePhase(float t, float lo, float hi) {
  // With equal or crossed bounds the division below would fail, so the phase becomes a step.
  // Otherwise it is linear: t = 15 between 10 and 30 gives 0.25.
  if (!(hi > lo)) return t >= lo ? 1.0f : 0.0f;
  return std::clamp((std::clamp(t, lo, hi) - lo) / (hi - lo), 0.0f, 1.0f);
}

const KIV::uint64& DRCA::GetStaticClassID() {
  // The name's value is combined with the base class id. The local static is made on first use, so
  // the start-up table at the end of the file can ask for it at any time.
  static const KIV::uint64 s_id = CObjectId::ValueOfName("DRCA") ^ CollisionAvoidanceProcessor::GetStaticClassID();
  return s_id;
}

const AI_Parameters* DRCA::Params() const { return m_pOwner != nullptr ? m_pOwner->GetParams() : nullptr; }

// The interval tables and the contributor list need no clearing here, as Gather frees the list and
// PlanLateral rewrites each interval before reading it.
void DRCA::SetOwner(CZL_BikeAIComponent* owner) {
  m_pOwner = owner;
  m_bDrawDebug = false;
  m_iLeftBlockingVehicles = 0;
  m_iRightBlockingVehicles = 0;
}

bool DRCA::IsRaceStartPhase() const {
  const AI_Parameters* p = Params();
  return m_pOwner != nullptr && p != nullptr && m_pOwner->GetClock() < p->Avoidance.AggressivityMaxRaceTime;
}

void DRCA::Gather() {
  // Freed before the checks, so that a missing owner or parameter set leaves an empty list and not
  // last frame's riders.
  FreeContributors();
  const AI_Parameters* p = Params();
  const CZL_PhysicsComponent* own = m_pOwner != nullptr ? m_pOwner->GetPhysics() : nullptr;
  if (p == nullptr || own == nullptr) return;
  const AvoidancePars& a = p->Avoidance;
  const float R = m_pOwner->IsSafeMode() ? p->AvoidanceSafeMode.AdditionalRadius : a.AdditionalRadius;
  const Driver_AIConfig* skills = m_pOwner->m_pDriverSkills;
  const float f = skills != nullptr ? std::clamp(skills->Fighting, 0.0f, 1.0f) : 0.0f;
  // The rear limit slides from the Max value at Fighting 0 to the Min value at Fighting 1. With a
  // Max of -6, a Min of -2 and Fighting 0.5 it is -4, so riders up to 4 m behind are taken.
  const float rear = (a.MaxOvertakeRearDetection - a.MinOvertakeRearDetection) * (1.0f - f) + a.MinOvertakeRearDetection;
  for (int i = 0; i < m_pOwner->GetVehicleCount(); ++i) {
    const CZL_PhysicsComponent* other = m_pOwner->GetVehicle(i);
    if (other == nullptr || other == own) continue;
    const float d = m_pOwner->GapTo(*other);
    if (!(rear <= d && d <= kMaxAhead)) continue;
    AIGuidanceContributor* c = AddContributor();
    // The list could not grow: the riders gathered so far stay valid and are used.
    if (c == nullptr) return;
    const CZL_AIComponent* ai = AIOf(*other);
    // A rider without an AI component is given the owner's box size.
    const GVector3& box = ai != nullptr ? ai->GetBoxSize() : m_pOwner->GetBoxSize();
    c->vehicle = other;
    // Claims the entry; left free, it would be handed out again for the next rider and would end
    // the list for the readers.
    c->free = false;
    c->kind = AIGuidanceContributor::kKindRider;
    c->Position = other->m_reference.m_position;
    c->Direction = other->m_reference.GetAxis(2);
    c->SpeedVector = other->m_reference.m_linearVelocity;
    // AdditionalRadius acts as a factor here: a box of 0.8 by 2.0 with a factor of 1.2 gives 2.0 *
    // 0.5 * 1.2 = 1.2.
    c->Radius = LargerExtent(box) * 0.5f * R;
    c->SplineDistance = d;
  }
}

// Works in lateral positions where 0 is the spline. It finds the blocked intervals, narrows the
// track limits, picks a target beside the blocked span and moves the owner's target side a part of
// the way there. It may also change the owner's target speed.
void DRCA::PlanLateral(float dt) {
  const AI_Parameters* p = Params();
  const CZL_PhysicsComponent* own = m_pOwner != nullptr ? m_pOwner->GetPhysics() : nullptr;
  if (p == nullptr || own == nullptr) return;
  const AvoidancePars& a = p->Avoidance;
  const AvoidanceParsSafeMode& safe = p->AvoidanceSafeMode;
  const bool safeMode = m_pOwner->IsSafeMode();
  const Track_AIConfig* track = p->TrackAIConfig;
  const float s = own->m_fSpeed;
  const GVector3 F = own->m_reference.GetAxis(2);
  const float x = PlannerX(*own);
  const float t = m_pOwner->GetClock();

  // 1. The passing margin narrows with the rider's aggressivity as the race goes on.
  const Driver_AIConfig* skills = m_pOwner->m_pDriverSkills;
  const float aggressivity = skills != nullptr ? skills->Aggressivity : 0.0f;
  // At k = 0 the margin is the Max distance and at 1 the Min. With 1.5 and 0.5, a phase of 0.5 and
  // aggressivity 0.8, k is 0.4 and the margin 1.0 * 0.6 + 0.5 = 1.1. Safe mode uses its own fixed
  // margin.
  const float k = AvoidancePhase(t, a.AggressivityMinRaceTime, a.AggressivityMaxRaceTime) * aggressivity;
  const float margin = safeMode ? safe.SafeOvertakeLateralDistance
                                : (a.MaxOvertakeLateralDistance - a.MinOvertakeLateralDistance) *
                                          (1.0f - std::clamp(k, 0.0f, 1.0f)) +
                                      a.MinOvertakeLateralDistance;
  m_iLeftBlockingVehicles = 0;
  m_iRightBlockingVehicles = 0;

  // 3. One blocked interval per rider about to be reached (at most the tables' size).
  const int used = std::min(CountInUse(), kMaxIntervals);
  for (int i = 0; i < used; ++i) {
    // Cleared first, so a rider skipped by one of the tests below leaves a low bound of 0, which
    // the sweep passes over.
    m_Low[i] = 0.0f;
    m_High[i] = 0.0f;
    const AIGuidanceContributor& c = m_GuidanceContributor[i];
    if (c.vehicle == nullptr) continue;
    const CZL_PhysicsComponent& other = *c.vehicle;
    const float d = m_pOwner->GapTo(other);
    const float u = other.m_fSpeed;
    float T = 0.0f;
    if (d >= kAlongside) {
      // A gap of 12 m closed at 6 m/s gives 2 s and is planned for; at 3 m/s it would be 4 s and
      // is skipped. A rider who is not being caught has no time to reach at all.
      const float closing = s - u;
      if (closing <= 0.0001f) continue;
      T = d / closing;
      m_fTimeToReach = T;
      if (T > kMaxTimeToReach) continue;
    } else {
      m_fTimeToReach = 0.0f;
    }
    const CZL_PlayComponent* otherPlay = PlayComponentOf(other);
    const CZL_SplineInfo* sample = otherPlay != nullptr ? otherPlay->GetFollower().GetCurrentSample() : nullptr;
    const GVector3 A = sample != nullptr ? sample->Tangent : GVector3{0.0f, 0.0f, 0.0f};
    // The half width grows with the own speed (0.1 at 20 m/s), the passing margin and the
    // horizontal cross product of the other's track direction and the own heading, so an oblique
    // approach keeps more room.
    float w = 0.005f * s + margin + std::fabs(A.x * F.z - A.z * F.x) * 1.0f;
    if (u < 10.0f) w += 0.2f;
    if (T == 0.0f) w += 0.2f;
    const float h = a.WidthMultiplier * w;
    const float y = PlannerX(other);
    float lo = y - 0.2f;
    float hi = y + 0.2f;
    const auto* bike = dynamic_cast<const CZL_BikeAIComponent*>(AIOf(other));
    if (IsAIDriven(other) && bike != nullptr) {
      // An AI rider's interval also covers the side he is heading for, so the plan does not aim at
      // a place he is about to take.
      lo = std::min(lo, bike->m_fTargetSide);
      hi = std::max(hi, bike->m_fTargetSide);
    }
    // Beside a rider (T of 0) the interval runs on to 10000 on his far side, so that no target is
    // planned across him. One still ahead can be passed on either side.
    if (x <= y) {
      m_Low[i] = lo - h;
      m_High[i] = T > 0.0f ? hi + h : 10000.0f;
    } else {
      m_Low[i] = T > 0.0f ? lo - h : -10000.0f;
      m_High[i] = hi + h;
    }
  }

  // 4-7. The track limits, the distance from the spline and the lean margins.
  const CZL_SplineInfo* first = m_pOwner->GetFollower().GetCurrentSample();
  const float leftDistance = first != nullptr ? first->LeftDistance : 0.0f;
  const float rightDistance = first != nullptr ? first->RightDistance : 0.0f;
  // The raw limits are kept apart from the narrowed ones, because the border alignment near the
  // end aims at them.
  const float rawLow = -leftDistance + p->SteerBorderLimit;
  const float rawHigh = rightDistance - p->SteerBorderLimit;
  float low = rawLow;
  float high = rawHigh;
  float m = std::fabs(a.MaxDistFromSpline);
  if (safeMode && safe.MaxDistFromSpline > 0.0f) m = safe.MaxDistFromSpline;
  high = std::min(high, m);
  low = std::max(low, -m);
  // A rider outside the allowed distance is brought back in steps of M. At x = -8 with m = 5 and M
  // = 1, low is -5 and high -7; the margins for a lean of 0 or more make them -4.7 and -7.5, and
  // the crossed pair then collapses to its middle, -6.1.
  if (a.SlowlyRealignToSplineWhenOutOfMaxDistance) {
    const float M = a.MaxDistTargetFromSidePosWhenAwayFromSpline;
    if (x < -m) {
      high = std::min(high, x + M);
    } else if (x > m) {
      low = std::max(low, x - M);
    }
  }
  if (m_pOwner->GetLeanAngle() >= 0.0f) {
    low += 0.3f;
    high -= 0.5f;
  } else {
    high -= 0.3f;
    low += 0.5f;
  }
  if (high < low) low = high = (low + high) * 0.5f;

  // 8-10. Sweep the span between the rider and the spline over the intervals that touch it.
  const float t0 = std::clamp(0.0f, low, high);
  float spanLow = std::min(x, t0);
  float spanHigh = std::max(x, t0);
  const bool warmUp = ai_state::InRacePhase(*m_pOwner, ai_state::RacePhaseIds::WarmUpLap);
  const bool alignAllowed = (track != nullptr && track->UseAlignToTargetSpeedOnStart && IsRaceStartPhase()) ||
                            (warmUp && p->WarmUpLapBehaviour.ReduceOvertakesInWarmUp);
  const float current = m_pOwner->GetCurrentTargetSpeed();
  float vStar = current;
  bool slowDown = false;
  int blocking = 0;
  bool absorbed[kMaxIntervals] = {};
  // Repeated until a pass changes nothing, because a widened span can reach an interval that an
  // earlier pass left out. Each interval is absorbed once, so the loop ends.
  for (bool changed = true; changed && blocking < used;) {
    changed = false;
    for (int i = 0; i < used; ++i) {
      if (absorbed[i] || m_Low[i] == 0.0f) continue;
      const float L = m_Low[i];
      const float U = m_High[i];
      bool touches = false;
      // An interval that reaches past the lower edge, or ends less than 0.5 below it, moves that
      // edge. A span of 0 to 2 with an interval of -1.5 to -0.3 starts at -1.5 afterwards, as a
      // gap of 0.3 is too small to ride through.
      if (L < spanLow && spanLow < U + 0.5f) {
        spanLow = L;
        touches = true;
      }
      if (spanHigh > L - 0.5f && U > spanHigh) {
        spanHigh = U;
        touches = true;
      }
      if (!touches) continue;
      absorbed[i] = true;
      changed = true;
      ++blocking;
      const AIGuidanceContributor& c = m_GuidanceContributor[i];
      // Riders at most 0.5 m ahead do not set the pace; among the others the slowest reference
      // speed wins.
      if (c.vehicle != nullptr && alignAllowed && m_pOwner->GapTo(*c.vehicle) > 0.5f) {
        const float v = ReferenceSpeedOf(*c.vehicle);
        if (v < vStar) {
          vStar = v;
          slowDown = true;
        }
      }
    }
  }

  // 11-13. The free side, the track limits and the border push.
  float r = dt;
  float target = t0;
  m_roadIsBlocked = false;
  if (blocking > 0) {
    const bool roomLow = spanLow >= low;
    const bool roomHigh = spanHigh <= high;
    if (roomLow && roomHigh) {
      // With room on both sides the sign of the current target side decides, so the choice does
      // not flip from frame to frame.
      target = m_pOwner->m_fTargetSide >= 0.0f ? spanHigh + a.DistanceFromBlockedBorder
                                               : spanLow - a.DistanceFromBlockedBorder;
    } else if (roomLow) {
      target = spanLow - a.DistanceFromBlockedBorder;
      r = 3.0f * dt;
    } else if (roomHigh) {
      target = spanHigh + a.DistanceFromBlockedBorder;
      r = 3.0f * dt;
    } else {
      // Neither side fits, so the rider stays with the default target; he moves there faster when
      // he is over 5 m/s quicker than the pace found.
      m_roadIsBlocked = true;
      target = t0;
      if (!(s - 5.0f <= vStar)) r = 3.0f * dt;
    }
  }
  if (target < low || target > high) {
    // The distance added beside the span can put the target outside the limits, so it is brought
    // back here.
    target = std::clamp(target, low, high);
    r *= 3.0f;
  }
  if (x > high) {
    // Applied after the clamp on purpose: a rider 1.5 beyond the limit with a factor of 0.5 aims
    // 0.75 further in, and 2 at most.
    target -= std::clamp((x - high) * a.BorderAvoidanceFactor, -2.0f, 2.0f);
  } else if (x < low) {
    target -= std::clamp((x - low) * a.BorderAvoidanceFactor, -2.0f, 2.0f);
  }

  // 14. A blocking rider ahead sets the pace, never below 40 km/h.
  if (slowDown) {
    const float pct = track != nullptr ? std::clamp(track->AlignToTargetSpeedPercentage, 0.0f, 1.0f) : 1.0f;
    // Only a part of the difference is taken: from 30 towards 20 with a share of 0.5 gives 25. The
    // warm-up lap takes it in full.
    if (!warmUp && pct != 1.0f) vStar = current + (vStar - current) * pct;
    m_pOwner->SetCurrentTargetSpeed(std::max(vStar, kMinAlignedSpeed));
  }

  // 15-17. Blend the target side towards the choice.
  const float danger = safeMode ? safe.DangerMult : a.DangerMult;
  const float nonDanger = safeMode ? safe.NonDangerMult : a.NonDangerMult;
  float factor = blocking > 0 ? danger : nonDanger;
  if (t <= a.AggressivityMaxRaceTime) {
    const float start = blocking > 0 ? a.DangerMultStartRace : a.NonDangerMultStartRace;
    // A negative start value means the normal multiplier stays in force.
    if (start >= 0.0f) factor = start;
  }
  if (a.AlignToBordeWhenOutOfTrack) {
    r *= 2.0f;
    const CZL_SplineInfo* second = m_pOwner->GetTargetSample();
    if (second != nullptr) {
      if (x < p->SteerBorderLimit - second->LeftDistance) {
        // Off the track by the target sample's limits, the raw border replaces the whole plan
        // above, including the push back in.
        target = rawLow;
      } else if (x > second->RightDistance - p->SteerBorderLimit) {
        target = rawHigh;
      }
    }
  }
  // The share is held between 0 and 1, so the side cannot overshoot: a factor of 3 with r = 0.02
  // closes 6 percent of the distance.
  m_pOwner->m_fTargetSide += (target - m_pOwner->m_fTargetSide) * std::clamp(std::min(factor * r, 1.0f), 0.0f, 1.0f);
}

// Tests the relative velocity to each rider ahead against the cone of directions that lead to
// contact. The nearest threat in time sets how strongly the steering already in the input and the
// target speed are corrected.
void DRCA::AvoidVelocityObstacles(float dt) {
  (void)dt;
  const AI_Parameters* p = Params();
  CZL_PhysicsComponent* own = m_pOwner != nullptr ? m_pOwner->GetPhysics() : nullptr;
  if (p == nullptr || own == nullptr || m_pOwner->IsNoTargetErrorsMode()) return;
  const bool safeMode = m_pOwner->IsSafeMode();
  const AvoidancePars& a = p->Avoidance;
  const AvoidanceParsSafeMode& sm = p->AvoidanceSafeMode;
  const float TMax = safeMode ? sm.TMax : a.TMax;
  const float TMin = safeMode ? sm.TMin : a.TMin;
  const float additional = safeMode ? sm.AdditionalRadius : a.AdditionalRadius;
  const float FA = safeMode ? sm.ForwardAccelerationThreshold : a.ForwardAccelerationThreshold;
  const float HR = safeMode ? sm.HeadingRateThreshold : a.HeadingRateThreshold;
  const float steerMult = safeMode ? sm.SteerMult : a.SteerMult;
  const float speedMult = safeMode ? sm.SpeedMult : a.SpeedMult;
  float Ls = safeMode ? sm.SpeedCollisionTimeLimit : a.SpeedCollisionTimeLimit;
  float Lh = safeMode ? sm.SteerCollisionTimeLimit : a.SteerCollisionTimeLimit;
  if (IsRaceStartPhase() && p->TrackAIConfig != nullptr) {
    // The track's start limits replace the general ones during the start phase; a negative value
    // leaves the general one.
    if (p->TrackAIConfig->SpeedCollisionTimeLimitOnStart >= 0.0f) Ls = p->TrackAIConfig->SpeedCollisionTimeLimitOnStart;
    if (p->TrackAIConfig->SteerCollisionTimeLimitOnStart >= 0.0f) Lh = p->TrackAIConfig->SteerCollisionTimeLimitOnStart;
  }
  // Built the same way as the radii in Gather, so the sum of the two is the distance at which the
  // riders touch.
  const float ownRadius = LargerExtent(m_pOwner->GetBoxSize()) * 0.5f * additional;
  const float speed = own->m_fSpeed;
  // The heading rate below divides by the speed, so a near standstill ends here.
  if (speed < 0.5f) return;

  float tmin = 9999.0f;
  // The bounds start at the full thresholds, which makes their ratios 1, the value for no
  // correction.
  float aP = FA, aN = -FA, hP = HR, hN = -HR;
  const GVector3& ownPos = own->m_reference.m_position;
  const GVector3& ownVel = own->m_reference.m_linearVelocity;
  const GVector3 forward = own->m_reference.GetAxis(2);
  const float fLen = std::sqrt(forward.x * forward.x + forward.z * forward.z);
  const float fhx = fLen > 0.0f ? forward.x / fLen : 0.0f;
  const float fhz = fLen > 0.0f ? forward.z / fLen : 0.0f;
  const GVector3& g = own->m_travelDirection;
  const float qx = -g.z, qz = g.x;
  const int used = CountInUse();
  for (int i = 0; i < used; ++i) {
    const AIGuidanceContributor& c = m_GuidanceContributor[i];
    if (!(c.SplineDistance >= 0.5f)) continue;
    const float px = c.Position.x - ownPos.x, pz = c.Position.z - ownPos.z;
    const float vx = ownVel.x - c.SpeedVector.x, vz = ownVel.z - c.SpeedVector.z;
    const float Rc = c.Radius + ownRadius;
    const float dist = std::sqrt(px * px + pz * pz);
    if (dist < 0.0001f) continue;
    // Half the cone's opening: a touching distance of 1.5 at 3 m gives 30 degrees. Riders already
    // closer than that get 90 degrees.
    const float alpha = dist >= Rc ? FastASin(Rc / dist) : kHalfPi;
    const float pp = px * px + pz * pz, vv = vx * vx + vz * vz, pv = px * vx + pz * vz;
    // The angle between the line to the other rider and the relative velocity; inside the cone
    // means a collision course. The floor under the product avoids a division by zero when the
    // velocities are equal.
    const float theta = FastAcos(pv / std::sqrt(std::max(pp * vv, 0.00001f)));
    if (!(std::fabs(theta) < alpha)) continue;
    const float cross = px * vz - pz * vx;
    // The planned side picks the edge to leave by, and the cross product decides only when the
    // side is exactly 0.
    const bool negative = m_pOwner->m_fTargetSide > 0.0f || (m_pOwner->m_fTargetSide == 0.0f && cross < 0.0f);
    const float ux = px / dist, uz = pz / dist;
    const float ca = FastCos(alpha);
    const float sa = negative ? -FastSin(alpha) : FastSin(alpha);
    const float ex = ux * ca - uz * sa, ez = uz * ca + ux * sa;
    float wx = vx, wz = vz;
    if (ex * vx + ez * vz > 0.0f) {
      // kk is the part of the relative velocity at right angles to the edge, and w is that part as
      // a vector, so taking w away puts the velocity on the edge. For an edge along (0, 1) and a
      // velocity of (1, 10), w is (1, 0).
      const float kk = ex * vz - ez * vx;
      if (std::fabs(kk) <= 0.0001f) continue;
      wx = -ez * kk;
      wz = ex * kk;
    }
    const float wf = wx * fhx + wz * fhz;
    const float wq = wx * qx + wz * qz;
    if (std::fabs(wf) < 0.00001f || std::fabs(wq) < 0.00001f) continue;
    const float ww = wx * wx + wz * wz;
    // The same escape expressed as a pure speed change along the heading and as a pure turn. A
    // threat that needs more than either threshold is left out.
    const float acc = ww / -wf;
    const float head = ww / (-wq * speed);
    if (std::fabs(acc) > FA || std::fabs(head) > HR) continue;
    // The discriminant of the equation for the moment when the two circles touch; at 0 or below
    // they do not overlap on these courses.
    const float disc = 2.0f * px * pz * vx * vz + (Rc * Rc - pz * pz) * vx * vx + (Rc * Rc - px * px) * vz * vz;
    if (disc <= 0.0f) continue;
    const float tau = (-pv - std::sqrt(disc)) / vv;
    if (tau >= 0.0f) continue;
    const float T = std::fabs(tau);
    // Only a threat nearer in time than the ones before it may tighten the bounds.
    if (T >= std::max(Ls, Lh) || T >= tmin) continue;
    tmin = T;
    if (acc >= 0.0f && acc < aP) aP = acc;
    if (-FA < acc && acc < 0.0f && acc > aN) aN = acc;
    if (head >= 0.0f && head < hP) hP = head;
    if (-HR < head && head < 0.0f && head > hN) hN = head;
  }
  if (!(tmin < 9999.0f)) return;  // no threat: all ratios are 1 and nothing would change

  const float t = m_pOwner->GetClock();
  if (HR > 0.0f && Lh != 0.0f) {
    const float s0 = float(own->m_sInput.cSteer) / 127.0f;
    const float qN = std::fabs(hN) / HR, qP = std::fabs(hP) / HR;
    const float base = qN * 1.0f;
    const float ramp = -1.0f + (s0 + 1.0f) * qN;
    // With both ratios at 1 this comes out as s0, so the steering stays as it was; smaller ratios
    // pull it towards the escape.
    const float sPrime = base + (ramp - base) * qP;
    const float kphase = AvoidancePhase(t, a.AggressivityMinRaceTime, a.AggressivityMaxRaceTime);
    // The correction grows as contact nears: with a limit of 2 s and 0.5 s left the weight is
    // 0.75. The phase holds it at 0 until AggressivityMinRaceTime.
    const float demand = 127.0f * (s0 + (Lh - tmin) / Lh * (sPrime - s0) * kphase * steerMult);
    // The clamp keeps the value within a signed byte, and a demand that is not finite becomes 0.
    own->m_sInput.cSteer = KIV::int8(std::clamp(std::isfinite(demand) ? demand : 0.0f, -127.0f, 127.0f));
  }
  if (FA > 0.0f && Ls != 0.0f) {
    const float vr = m_pOwner->GetCurrentTargetSpeed();
    const float rN = std::fabs(aN) / FA, rP = std::fabs(aP) / FA;
    const float base = TMax * rN;
    const float ramp = TMin + (vr - TMin) * rN;
    // The same blend as for the steering: with both ratios at 1 it yields vr and the target speed
    // is unchanged.
    const float vPrime = base + (ramp - base) * rP;
    m_pOwner->SetCurrentTargetSpeed(vr + (Ls - tmin) / Ls * (vPrime - vr) * speedMult);
  }
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* DRCA::GetMetadata() {
  using C = DRCA;
  return DescribeClass<C, 6>({"DRCA", CollisionAvoidanceProcessor::GetMetadata(), GetStaticClassID(), "ClassID"},
                             [](ClassProperties& p) {
                               p.Add<GBool>("m_bDrawDebug", offsetof(C, m_bDrawDebug), sizeof(GBool));
                               p.Add<GReal>("m_fTimeToReach", offsetof(C, m_fTimeToReach), sizeof(GReal));
                               p.Add<GBool>("m_roadIsBlocked", offsetof(C, m_roadIsBlocked), sizeof(GBool));
                               p.Add<GInt>("m_iLeftBlockingVehicles", offsetof(C, m_iLeftBlockingVehicles), sizeof(GInt));
                               p.Add<GInt>("m_iRightBlockingVehicles", offsetof(C, m_iRightBlockingVehicles), sizeof(GInt));
                               p.Add<GReal>("m_repulsion", offsetof(C, m_repulsion), sizeof(GReal));
                             });
}

#pragma GCC diagnostic pop

extern const KIV::Metadata::Class* const g_forcedAvoidanceClasses[];
const KIV::Metadata::Class* const g_forcedAvoidanceClasses[] = {
    AIGuidanceContributor::GetMetadata(),
    CollisionAvoidanceProcessor::GetMetadata(),
    DRCA::GetMetadata(),
};
