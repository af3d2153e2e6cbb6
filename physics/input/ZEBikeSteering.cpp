// The motocross bike's lean and steering law: the steering and weight demands set a lean the rider
// wants; the lean command follows it, the lean acceleration that brings the bike's lean to the
// command becomes a roll torque and a front side force, and the slip and steering angles that give
// that force, blended with the angle of a steady turn, are the steering angle of the step.
#include <algorithm>
#include <cmath>

#include "physics/input/ZEBikeBaseInputHandler.h"
#include "physics/input/LeanStep.h"
#include "physics/pilot/Rider.h"
#include "physics/vehicle/VectorMath.h"
#include "physics/wheels/Suspension.h"
#include "physics/world/World.h"
#include "genericlib/math/Smorzer.h"

namespace Physics {

using namespace physics_math;

namespace {

// Bounds in descending order are allowed: x = 3 from 4 to 2 gives 0.5.
float SteerBlend(float x, float lo, float hi) {
  const float span = hi - lo;
  if (span == 0.0f) return x > lo ? 1.0f : 0.0f;
  const float t = (x - lo) / span;
  return t > 0.0f ? (t < 1.0f ? t : 1.0f) : 0.0f;
}

// Does not clamp t, so a factor outside 0 to 1 extrapolates.
float SteerLerp(float a, float b, float t) { return a + (b - a) * t; }

// Closes on target with a rate proportional to the root of the distance; never overshoots.
float RootApproach(float value, float target, float rate) {
  // Each call takes rate off the root of the distance, so the target is reached in a finite number
  // of steps: at rate 0.1 a distance of 0.09 shrinks to 0.04, then 0.01, then nothing. The rate
  // must not be negative, or the value would move away.
  const float k = std::sqrt(std::fabs(value - target)) - rate;
  if (!(k > 0.0f)) return target;
  return value > target ? target + k * k : target - k * k;
}

// The signed angle between the direction of travel and the heading: the arc sine of the world
// vertical of v x Z, bounded or plain.
float TravelAngle(const Vehicle& vehicle, bool bounded) {
  const float y = Cross(vehicle.m_velocityDirection, vehicle.m_reference.GetAxis(2)).y;
  // Rounding can take the product of two unit vectors just past 1, where the arc sine is not a
  // number; hence the clamp.
  return bounded ? LimitedAsin(y) : std::asin(std::clamp(y, -1.0f, 1.0f));
}

float StepOf(const Vehicle& vehicle) {
  return vehicle.GetStepTime();
}

}  // namespace

// The calls in this file pass side as up x direction; in the air that is Y x Z = X. Keep this
// handedness, since the sign of the side force rests on it.
void ZEBikeBaseInputHandler::SetFrontFrame(const KIV::GVector3& direction, const KIV::GVector3& up,
                                           const KIV::GVector3& side) {
  m_frontVelocityDirection = direction;
  m_frontVelocityUp = up;
  m_frontVelocitySide = side;
}

void ZEBikeBaseInputHandler::SetFrontFrameFromContact(const ContactPatch& contact) {
  // The patch's own side (direction x normal) points to the bike's left; the front frame's side is
  // normal x direction, the bike's right, as the frame built from the front patch has it. With the
  // left side the help force would push the bike further over.
  SetFrontFrame(contact.m_direction, contact.m_normal, Cross(contact.m_normal, contact.m_direction));
}

void ZEBikeBaseInputHandler::UpdateSteering() {
  // With force generation off, the rider's raw Steer is left in the actions.
  if (!m_generateForceEnabled) return;
  // Cleared ahead of the early returns, so a fallen or absent rider leaves no side force from the
  // step before.
  m_desiredSideForce = 0.0f;
  if (m_rider == nullptr || IsRiderFallen()) {
    m_actions->Steer = 0.0f;
    return;
  }
  const BikeDriverActions& a = BikeActions();
  // Copied first, because the lean step overwrites Steer with the bar angle.
  const float u = a.Steer;
  const float w = a.Weight;
  if (m_isDoingScrub) {
    UpdateScrubLeanAndSteer(u);
    return;
  }
  const Properties& R = ZEProperties();
  const float c = std::clamp(u - R.WeightFactor * w, -1.0f, 1.0f);
  // The demand of larger size wins. With a factor of 0.5 and u = 0.5, w = -0.4 gives c = 0.7 and
  // 0.7 is used, while w = 0.4 gives c = 0.3 and u is kept.
  float e = std::fabs(u) > std::fabs(c) ? u : c;
  if (m_isAirborne && std::fabs(w) > R.WhipMinWeight) e = w;  // the whip: the weight alone leans the bike
  UpdateLeanAndSteer(e);
}

// Works in stages: the lean limit for the situation, the lean wanted from e, the command
// m_riderLean that follows it, and last the bar angle blended from two estimates. Later stages
// read the members set by earlier ones, so the order matters.
void ZEBikeBaseInputHandler::UpdateLeanAndSteer(float e) {
  const Properties& R = ZEProperties();
  const Vehicle& v = *m_vehicle;
  // A.Steer is still the rider's demand here and stays so until the last line replaces it with the
  // bar angle.
  const DriverActions& A = *m_actions;
  const float s = v.m_fSpeed;
  const float dt = StepOf(v);
  const Rider* rider = GetRider();

  float L = 0.0f;
  if (m_isAirborne) {
    L = R.AirborneLeanLimit;
  } else if (v.m_isBeingPushedBack) {
    L = R.StoppedLeanLimit;
  } else if (m_situation->IsDoingBurnout) {
    L = R.BurnoutLeanLimit;
  } else if (s < R.StoppedSpeedThreshold) {
    // A straight ramp from the stopped limit to the full one: limits 0.2 and 0.8 with a threshold
    // of 4 give 0.35 at speed 1.
    L = R.StoppedLeanLimit + (s / R.StoppedSpeedThreshold) * (R.LeanLimit - R.StoppedLeanLimit);
  } else {
    float L0 = R.LeanLimit + A.Throttle * R.ThrottleLeanDeltaAngle + A.MainBrake * R.BrakeLeanDeltaAngle;
    if (R.ComputeTerrainLean && R.DynamicLeanBlendFactor > 0.0f) {
      // The terrain lean widens the limit on one side and narrows it on the other; a Steer of
      // exactly 0 takes the second case.
      const float L1 = A.Steer > 0.0f ? L0 + m_terrainLean : L0 - m_terrainLean;
      // A tuning whose bounds cross takes the upper one.
      L0 = std::min(std::max(SteerLerp(L0, L1, R.DynamicLeanBlendFactor), R.DynamicMinLeanLimit), R.DynamicMaxLeanLimit);
    }
    // The rider's lean reduction applies only to normal riding above the stopped threshold; the
    // other cases keep their limit whole.
    L = L0 * (rider != nullptr ? rider->m_leanReduction : 1.0f);
  }
  m_leanLimit = L;

  const float zy = v.m_reference.GetAxis(2).y;
  // The more the nose points up or down, the less lean is asked for: a vertical part of 0.5 with a
  // factor of 0.6 leaves 70%.
  const float IL = (1.0f - std::fabs(zy) * R.WheelieSteerReduction) * L * e;
  m_inputLean = IL;
  float RL = m_riderLean;
  if (R.DesiredLeanSmorz != 0.0f) {
    m_deltaLean = 0.0f;
    m_leanSmorzer = -1.0f;
    // Closes a fixed share of the gap on each call, whatever the step time: 0.9 closes a tenth.
    // The -1 in m_leanSmorzer shows that no rate was worked out.
    RL = RL + (IL - RL) * (1.0f - R.DesiredLeanSmorz);
  } else {
    const float d = IL - RL;
    m_deltaLean = d;
    const float p = SteerLerp(R.LeanProgressionTimeLowFactor, R.LeanProgressionTimeHighFactor,
                              SteerBlend(s, R.LeanProgressionMinSpeedThreshold, R.LeanProgressionMaxSpeedThreshold));
    const float a = SteerLerp(R.LeanAngleMaxTimeFactor, R.LeanAngleMinTimeFactor,
                              SteerBlend(std::fabs(d), R.LeanAngleMinDelta, R.LeanAngleMaxDelta));
    const float position = rider != nullptr ? rider->m_riderPosition : 0.0f;
    // The rate at which the command moves grows with the square of the gap. The 1 - cos(RL) term
    // is zero upright, so the angle factor only counts once the command is leaned. A tuning must
    // keep the product positive for RootApproach.
    float T = (d * d * p + R.LeanBaseTimeFactor) * (1.0f + position * R.LeanRaisedTimeFactor) *
              (1.0f - a * (1.0f - std::cos(RL))) * (1.0f - R.LeanSpeedTimeFactor * s) * (1.0f - A.MainBrake * R.BrakeTimeFactor);
    if (s < R.LeanLowSpeedThreshold) {
      // Reaches 1 exactly at the threshold, so the rate does not jump there. With a factor of 0.2,
      // a quarter of the threshold speed gives 0.4.
      T *= (s / R.LeanLowSpeedThreshold) * (1.0f - R.LeanLowSpeedTimeFactor) + R.LeanLowSpeedTimeFactor;
    }
    T *= R.LeanMultiplierTimeFactor;
    m_leanSmorzer = T;
    float target = IL;
    const Wheel* rear = v.GetWheel(1);
    if (rear != nullptr && !rear->m_bOnGround && !m_isAirborne) {
      // A stoppie: the command mostly keeps the lean the bike has.
      target = (m_currentLean + (IL - m_currentLean) * R.StoppieLeanBlendFactor) * R.StoppieLeanFactor;
    }
    RL = RootApproach(RL, target, dt * T);
  }
  // Stored before the steering angles are worked out, because ComputeSteadyStateSteer reads the
  // command from this member.
  m_riderLean = RL;

  const float maxSteer = std::fabs(v.m_fMaxSteer);
  // The call also sets the lean acceleration, roll torque, side force and front frame, so it has
  // to run even where its angle is mostly blended away.
  m_desiredSteer = std::clamp(ComputeDynamicSteer(RL, L), -maxSteer, maxSteer);
  const Wheel* front = v.GetWheel(0);
  float o = 0.0f;
  if (s > 1.0f && front != nullptr && !front->m_bOnGround) {
    // A wheelie or a jump: the bars approach a blend of the dynamic and the kinematic angle.
    const float c = L != 0.0f ? std::clamp(m_currentLean / L, -1.0f, 1.0f) : 0.0f;
    const float q = -c * v.m_fMaxSteer;
    const float beta = TravelAngle(v, false);
    // Takes the larger of the travel angle and the share of full lock that matches the present
    // lean.
    m_steadyStateSteer = std::fabs(beta) > std::fabs(q) ? beta : q;
    const float k = m_isAirborne ? R.AirborneSteerCorrection : R.WheelieSteerCorrection;
    const float t = (1.0f - k) * m_desiredSteer + k * m_steadyStateSteer;
    const Wheel* steered = v.GetSteeringWheel(0);
    const float a0 = steered != nullptr ? steered->m_sData.fSteer : 0.0f;
    const float d = a0 - t;
    const float m = std::sqrt(std::fabs(d)) - R.WheelieSteerSmorzer;
    // The same root approach as RootApproach, from the wheel's present angle, but the amount taken
    // off is per call and not scaled by the step time.
    o = m > 0.0f ? (d > 0.0f ? t + m * m : t - m * m) : t;
  } else {
    m_steadyStateSteer = ComputeSteadyStateSteer(L);
    const float f = SteerLerp(R.SteerCorrectionMinFactor, R.SteerCorrectionMaxFactor,
                              SteerBlend(s, R.SteerCorrectionMinSpeedThreshold, R.SteerCorrectionMaxSpeedThreshold));
    o = (1.0f - f) * m_steadyStateSteer + f * m_desiredSteer;
  }
  // Walking pace: the bars follow the lean.
  const float vf = std::max(0.0f, Dot(v.m_reference.GetAxis(2), v.m_reference.m_linearVelocity));
  if (vf < 1.5f) {
    // Up to 0.5 the bars follow the lean alone, from 1.5 the computed angle alone, and at 1.0 half
    // of each. Rolling backwards counts as standing.
    const float t = std::clamp(vf - 0.5f, 0.0f, 1.0f);
    const float share = R.StoppedLeanLimit != 0.0f ? std::clamp(m_currentLean / R.StoppedLeanLimit, -1.0f, 1.0f) : 0.0f;
    const float s0 = share * v.m_fMaxSteer;
    o = s0 + (o - s0) * t;
  }
  m_outputSteer = o;
  m_actions->Steer = o;
}

void ZEBikeBaseInputHandler::UpdateScrubLeanAndSteer(float u) {
  const Properties& R = ZEProperties();
  const Vehicle& v = *m_vehicle;
  const Wheel* front = v.GetWheel(0);
  const bool frontDown = front != nullptr && front->m_bOnGround;
  // Preparing on the ground, preparing in the air and closing each have their own tuning set.
  const Properties::ScrubProperties& P =
      m_isPreparingScrub ? (frontDown ? R.ScrubPrep : R.ScrubPrepAirborne) : R.ScrubClosing;
  float L = P.LeanLimit;
  // Lean beyond the normal limit has to be earned with weight: limits of 0.8 and 1.0 with a weight
  // of 0.5 give 0.9.
  if (L > R.LeanLimit) L = std::fabs(m_originalWeight) * (L - R.LeanLimit) + R.LeanLimit;
  m_leanLimit = L;
  const float lo = std::min(0.0f, m_scrubInputLimit);
  const float hi = std::max(0.0f, m_scrubInputLimit);
  // Only input towards the scrub's side gets through: a limit of -0.6 allows -0.6 to 0, and a
  // steer of 0.3 becomes 0.
  const float cut = std::clamp(u, lo, hi);
  const float m = SteerBlend(m_speedDirectionAngle, 0.0f, R.ScrubMaxAngle);
  // The square keeps the reduction small at first: halfway to the maximum angle, a factor of 0.4
  // takes off a tenth.
  const float IL = (1.0f - R.ScrubLeanFactor * m * m) * cut * P.SteerMultiplier * L;
  m_inputLean = IL;
  const float RL = m_riderLean;
  m_deltaLean = IL - RL;
  float next = 0.0f;
  if (P.Smorzer == 0.0f) {
    next = RootApproach(RL, IL, StepOf(v) * P.LeanSmorzer);
    m_leanSmorzer = P.LeanSmorzer;
  } else {
    m_leanSmorzer = -1.0f;
    next = RL + (IL - RL) * (1.0f - P.Smorzer);
  }
  const float r = L != 0.0f ? std::clamp((next - m_currentLean) / L, -1.0f, 1.0f) : 0.0f;
  const float D = ComputeDynamicSteer(next, L);
  // Works out to D + (1 - P.SteerFactor) * r * max steer, so the factor only weakens the part that
  // chases the remaining lean gap.
  m_desiredSteer = (r * v.m_fMaxSteer + D) * (1.0f - P.SteerFactor) + P.SteerFactor * D;
  const float beta = TravelAngle(v, false);
  m_riderLean = next;
  m_steadyStateSteer = 0.0f;
  m_outputSteer = P.SteadySteerFactor * beta + (1.0f - P.SteadySteerFactor) * m_desiredSteer;
  m_actions->Steer = m_outputSteer;
}

float ZEBikeBaseInputHandler::ComputeDynamicSteer(float lambda, float L) {
  const Properties& R = ZEProperties();
  Vehicle& v = *m_vehicle;
  const LeanStepResult lean =
      ComputeLeanStep(v, m_currentLean, m_currentLeanSpeed, lambda, LeanTuningOf(R, v.m_fSpeed));
  m_angularAcceleration = lean.acceleration;
  m_desiredTorqueOnZ = lean.torqueOnZ;
  const float F = lean.sideForce;
  // Must be stored before SteerForSideForce, which on the ground may replace it with the force in
  // the ground plane or with zero.
  m_desiredSideForce = F;
  float steer = SteerForSideForce(F, lambda, L);
  // An angle opposite to the rider's own steer is countersteer and gets its own scale.
  if (m_originalSteer * steer < 0.0f) steer *= R.SteerCorrection;
  return R.SteerFactor * steer;
}

// Turns a side force into a bar angle and sets the front frame to match. Without a usable front
// contact it falls back to the lean's share of full lock, or to zero.
float ZEBikeBaseInputHandler::SteerForSideForce(float F, float lambda, float L) {
  Vehicle& v = *m_vehicle;
  const CIReference& body = v.m_reference;
  const KIV::GVector3& X = body.GetAxis(0);
  const KIV::GVector3& Y = body.GetAxis(1);
  const KIV::GVector3& Z = body.GetAxis(2);
  const float share = L != 0.0f ? lambda / L : 0.0f;
  if (m_isAirborne) {
    SetFrontFrame(Z, Y, X);
    return share * v.m_fMaxSteer;
  }
  const Wheel* front = v.GetWheel(0);
  const Wheel* rear = v.GetWheel(1);
  if (front == nullptr || rear == nullptr) return 0.0f;
  if (!front->m_bOnGround || v.m_isBeingPushedBack) {
    SetFrontFrameFromContact(rear->m_sContact);
    return share * v.m_fMaxSteer;
  }
  const ContactPatch& fc = front->m_sContact;
  // This return also keeps the division by the patch's speed further down away from zero.
  if (fc.m_speed < 1.0f) {
    SetFrontFrameFromContact(rear->m_sContact);
    return 0.0f;
  }
  KIV::GVector3 D, U, S;
  if (v.m_fSpeed < 3.0f) {
    D = rear->m_sContact.m_direction;
    U = rear->m_sContact.m_normal;
    S = Cross(U, D);  // the bike's right, as above 3 m/s
  } else {
    D = fc.m_groundPlaneVelocity * (1.0f / fc.m_speed);
    // When the patch moves against the wheel's heading, the direction is flipped so that it still
    // points forwards.
    if (Dot(D, front->m_vDir) < 0.0f) D = -D;
    U = fc.m_normal;
    S = Cross(U, D);
  }
  float delta = 0.0f;
  if (std::fabs(F) > 0.001f) {
    KIV::GVector3 W = X - U * Dot(X, U);
    const float length = std::sqrt(LengthSquared(W));
    W = length > 0.0f ? W * (1.0f / length) : W;
    const float wx = Dot(W, X);
    // The tyre pushes along the ground while F is wanted along the leaned X axis, so the force
    // grows with lean: F = 400 at wx = 0.8 needs 500.
    const float Fg = wx != 0.0f ? F / wx : 0.0f;
    m_desiredSideForce = Fg;
    const float k = front->GetSideCorneringStiffness();
    const float denominator = Dot(W, S) * k * m_frontLoad;
    // No cornering stiffness, no slip to ask for.
    delta = denominator != 0.0f ? Fg / denominator : 0.0f;
    m_desiredSlipAngle = delta;
  } else {
    m_desiredSideForce = 0.0f;
    m_desiredSlipAngle = 0.0f;
  }
  SetFrontFrame(D, U, S);
  // The wanted rolling direction, turned from the travel direction by the slip; it is then taken
  // into the body's axes and on into the fork's.
  const KIV::GVector3 P = D + S * delta;
  const KIV::GVector3 local{Dot(X, P), Dot(Y, P), Dot(Z, P)};
  const Suspension* fork = v.GetSuspension(0);
  KIV::GVector3 q = local;
  if (fork != nullptr) {
    const KIV::GVector3* rows = fork->m_neutralLocalRotation;
    q = KIV::GVector3{Dot(rows[0], local), Dot(rows[1], local), Dot(rows[2], local)};
  }
  // Positive x is the bike's right, so a direction to the right gives a negative angle: q.x = 0.05
  // with q.z = 1 gives about -0.05.
  return -std::atan2(q.x, q.z);
}

float ZEBikeBaseInputHandler::ComputeSteadyStateSteer(float L) const {
  const Properties& R = ZEProperties();
  const Vehicle& v = *m_vehicle;
  const float s = v.m_fSpeed;
  const float RL = m_riderLean;
  float a = 0.0f;
  if (s < 1.0f) {
    a = L != 0.0f ? (RL / L) * v.m_fMaxSteer : 0.0f;
  } else {
    const float beta = TravelAngle(v, true);
    // Near upright the tangent is close to zero and the turn radius has no bound, so that part of
    // the angle stays 0.
    if (std::fabs(RL) > 0.001f) {
      // Radius of a balanced turn, speed squared over tan(lean) times gravity: speed 10, tangent
      // 0.5 and gravity 9.81 give about 20.4, and a wheelbase of 1.5 then asks for about 0.073
      // rad.
      const float rho = s * s / (RiderLeanTangent(RL) * v.GetGravity());
      if (std::fabs(rho) > 0.001f) {
        a = std::atan(v.m_wheelbase / rho) + beta * R.SteerCorrectionExtraFactor;
        const Wheel* front = v.GetWheel(0);
        const float yy = v.m_reference.GetAxis(1).y;
        if (front != nullptr && front->m_bOnGround && yy != 0.0f) a /= yy;
      }
    }
    if (R.SteadySteerCounterSteerSpeed > 0.0f && s > R.SteadySteerCounterSteerSpeed) {
      const float x = std::clamp(std::fabs(beta) * m_steadySteerCounterSteerParamA + m_steadySteerCounterSteerParamB,
                                 -10.0f, 10.0f);
      // The tanh term is a smooth switch from 0 to 1 that weights the travel angle; x = 0 gives
      // half. Beyond 10 either way it is flat, so the clamp costs nothing.
      a += (std::tanh(x) + 1.0f) * R.SteadySteerCounterSteerFactor * 0.5f * beta;
    }
  }
  return R.SteadySteerMultiplier * a;
}

}  // namespace Physics
