// The AI component's helps shared by the car and the road-racing rider: the road-alignment steering
// help of a player's vehicle, the riding-aid levels and the rubber band's throttle scale.
#include <algorithm>
#include <cmath>

#include "ai/AIComponent.h"
#include "ai/AIParameters.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelib/setup/BoxSettings.h"
#include "physics/vehicle/VectorMath.h"
#include "vehicle/VehicleCfg.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

using KIV::GVector3;
using namespace physics_math;

namespace aia {

// A NaN passes through std::clamp unchanged, since both of its comparisons are false, so callers
// keep their divisors above zero.
float Unit(float x) { return std::clamp(x, 0.0f, 1.0f); }
float Sign(float v) { return v > 0.0f ? 1.0f : v < 0.0f ? -1.0f : 0.0f; }

}  // namespace aia

// The length is the sine of the angle between two unit vectors, and the sign follows the cross
// product's y component: a = (0,0,1) with b = (1,0,0) gives +1, the two swapped give -1. A height
// difference adds to the length but not to the sign.
float AISignedCrossLength(const GVector3& a, const GVector3& b) {
  const GVector3 c{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  const float l = std::sqrt(c.x * c.x + c.y * c.y + c.z * c.z);
  return a.x * b.z - a.z * b.x > 0.0f ? -l : l;
}

// Answers -1 when a link from the owner to the setting is missing, so a caller can tell that from
// level 0. A setting without properties divides by 1; value 2 of numValues 4 gives 0.5.
float CZL_AIComponent::AssistLevel(const char* name) const {
  const CZL_BaseVehicle* owner = GetOwner();
  const CVehicleCfg* config = owner != nullptr ? owner->GetConfig() : nullptr;
  const BoxSettings* aids = config != nullptr ? config->m_pPhysicsRealismSettings : nullptr;
  const BoxSettings::Setting* setting = aids != nullptr ? aids->FindSetting(CObjectId(name)) : nullptr;
  if (setting == nullptr) return -1.0f;
  const int levels = setting->GetProperties() != nullptr ? setting->GetProperties()->numValues : 0;
  return float(setting->GetValue()) / float(std::max(levels, 1));
}

// The effect fades in: r grows from 0 to 1 between the two activation delays, and the factor f
// counts only by that share. With f = 0.8 and r = 0.5 the scale is 1 - 0.2 * 0.5 = 0.9. Follow
// mode skips the ramp. A factor above 1 has no effect, as the result is capped at 1.
float CZL_AIComponent::RubberBandThrottleScale(const CZL_SplineInfo* current) const {
  const AI_Parameters* params = GetParams();
  if (params == nullptr) return 1.0f;
  const AI_Parameters& p = *params;
  float r = 1.0f;
  if (!m_bFollowMode) {
    const float T = m_fClock - m_fStartTime;
    const float span = std::max(p.RubberbandMaxActivationDelay - p.RubberbandMinActivationDelay, 0.0001f);
    r = T < p.RubberbandMinActivationDelay   ? 0.0f
        : T > p.RubberbandMaxActivationDelay ? 1.0f
                                             : (T - p.RubberbandMinActivationDelay) / span;
  }
  float f = m_fRubberBandFactor;
  // On a nearly straight sample the difficulty's own multiplier replaces the common factor; a
  // level outside 0 to 9 gives 1, which slows nothing.
  if (current != nullptr && std::fabs(current->InvRadius) < p.RubberbandMaxInvRadius && !m_bFollowMode) {
    const int level = DifficultyLevel();
    f = level >= 0 && level < 10 ? p.Rubberband[level].StraightSpeedMult : 1.0f;
  }
  return aia::Unit(1.0f - (1.0f - f) * r);
}

// Replaces the player's steering in the physics input with a mix of his own and the line's: his
// steer is first damped where it disagrees with the line, then a share of the line's steer is
// added, and the difference is eased in over time.
void CZL_AIComponent::ApplyRoadAlignmentHelp() {
  CZL_PhysicsComponent* physics = GetPhysics();
  const AI_Parameters* params = GetParams();
  const CZL_PlayComponent* play = GetPlay();
  const CZL_SplineInfo* current = m_Follower.GetCurrentSample();
  // Neither the race nor the play side has a switch for this help here: it always applies.
  if (physics == nullptr || params == nullptr || current == nullptr) return;
  const RoadAlignmentPars& r = params->RoadAlignmentHelp;
  Physics::Vehicle::Input& in = physics->m_sInput;
  const float P = float(in.cSteer) / 127.0f;
  const float X = float(ComputeSteer(m_pTargetSample, 0.0f)) / 127.0f;
  const CZL_SplineInfo* target = m_pTargetSample != nullptr ? m_pTargetSample : current;
  const bool straight = r.CurveMinInvRadius > std::fabs(target->InvRadius);
  const float oversteer =
      straight ? r.SteerRestrictionAmount_StraightOversteer : r.SteerRestrictionAmount_CurveOversteer;
  const float understeer =
      straight ? r.SteerRestrictionAmount_StraightUndersteer : r.SteerRestrictionAmount_CurveUndersteer;
  const GVector3& velocity = physics->m_velocityDirection;
  const float e = AISignedCrossLength(current->Tangent, velocity);
  const float c = std::max(r.DirectionAngleMult * 0.7853982f, 0.000001f);
  const float H = std::clamp(e, -c, c);
  const float left = play != nullptr ? play->GetLeftMargin() : 0.0f;
  const float right = play != nullptr ? play->GetRightMargin() : 0.0f;
  // Signed closeness to a border, from 0 to 1 on the left side and 0 to -1 on the right. With
  // LeftDistance 5 and a left margin of 2 it is 1 - 0.4 = 0.6.
  const float N = left > current->LeftDistance
                      ? -(1.0f - aia::Unit(right / std::max(current->RightDistance, 0.000001f)))
                      : 1.0f - aia::Unit(left / std::max(current->LeftDistance, 0.000001f));
  const float help = r.MinSteerHelpFactor + (std::fabs(H) / c) * (r.MaxSteerHelpFactor - r.MinSteerHelpFactor);
  const float speed = physics->m_fSpeed;
  const float A = aia::Unit((speed - r.SteerRestrictionMinSpeed) /
                          std::max(r.SteerRestrictionMaxSpeed - r.SteerRestrictionMinSpeed, 0.000001f));
  const bool reverse = physics->m_engine.GetGear() < 0;
  float W = P;
  if (!reverse) {
    // Steering against the line loses strength with the disagreement: P = 0.5, X = -0.5,
    // understeer 0.5 and A = 1 give (1 - 0.5) * 0.5 = 0.25. A zero on just one side also counts as
    // disagreement.
    if (aia::Sign(P) != aia::Sign(X)) {
      W = (1.0f - std::fabs(P - X) * understeer * A) * P;
    } else if (std::fabs(P) > std::fabs(X)) {
      // Steering the right way but too far is pulled back towards X: P = 0.8, X = 0.4, oversteer
      // 0.5 and A = 1 give 0.6.
      W = P + (X - P) * A * oversteer;
    }
  }
  if (speed > r.LateralForce_MinSpeed && !reverse && std::fabs(e) < r.LateralForce_MaxDirectionError) {
    const GVector3& up = physics->m_reference.GetAxis(1);
    const GVector3 side{velocity.y * up.z - velocity.z * up.y, velocity.z * up.x - velocity.x * up.z,
                        velocity.x * up.y - velocity.y * up.x};
    // The mass is a factor, so the resulting sideways acceleration is the same for a light and a
    // heavy vehicle.
    const float k = (std::fabs(H) / c) * N * (physics->m_reference.m_mass * r.LateralForceMult);
    physics->m_reference.m_force = physics->m_reference.m_force + side * k;
  }
  const float Z = std::clamp(help * X + W, -1.0f, 1.0f) - P;
  // Only the offset is smoothed. The player's present input P is added unsmoothed below, so his
  // own steering acts without delay.
  m_fHelpOffset = std::clamp(m_fHelpOffset + (Z - m_fHelpOffset) * aia::Unit(m_fDt * r.SteeringSpeed), -1.0f, 1.0f);
  const float steer = std::clamp(m_fHelpOffset + P, -1.0f, 1.0f) * 127.0f;
  // Converting a non-finite float to an integer is undefined in C++, so such a result becomes
  // straight steering.
  in.cSteer = KIV::int8(std::isfinite(steer) ? steer : 0.0f);
}
