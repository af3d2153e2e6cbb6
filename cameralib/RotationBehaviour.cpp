/*
 * Turns control input into a new interest point and roll in the shared camera data, and when
 * orbiting into a new eye position. The rotation behaviour either carries the eye around a pivot
 * on the target or swings the interest about the eye, then applies roll, interest filter and orbit
 * blend; the roll behaviour leaves the eye where it is. Activate hands the record's settings to
 * the controls and prepares the sines of the elevation limits, which Update then reads, so it has
 * to come first. Both types are registered with the behaviour factory during static
 * initialisation.
 */
#include <cmath>

#include "cameralib/BaseTarget.h"
#include "cameralib/CameraData.h"
#include "cameralib/CameraLibLog.h"
#include "cameralib/CameraTypeIds.h"
#include "cameralib/EasingCurves.h"
#include "cameralib/MotionRecords.h"
#include "cameralib/RecordInstancers.h"
#include "cameralib/cameras/Factories.h"

namespace cameralib {

// Named, not anonymous: the library is built in unity batches.
namespace rotation_detail {

// Records and controls give angles in degrees; the camera data's roll and the trigonometric
// functions use radians.
constexpr float kDegToRad = 0.017453292f;
constexpr float kRadToDeg = 57.295776f;

using V3 = KIV::GVector3;

V3 Add(const V3& a, const V3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 Sub(const V3& a, const V3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 Scale(const V3& a, float f) { return {a.x * f, a.y * f, a.z * f}; }
float Dot(const V3& a, const V3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// The order of the operands sets the turning sense: up (0,1,0) with forward (0,0,1) gives (1,0,0),
// the right-hand side.
V3 Cross(const V3& a, const V3& b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float Length(const V3& a) { return std::sqrt(Dot(a, a)); }
// A vector too short to divide by comes back unchanged, so the result is not unit length in that
// case.
V3 Unit(const V3& a) {
  const float l = Length(a);
  return l > 1e-12f ? Scale(a, 1.0f / l) : a;
}

// u without its part along v (v of zero length leaves u).
V3 Orthogonal(const V3& u, const V3& v) {
  // Dividing by v's squared length means v need not be a unit vector. The result is not
  // normalised: u (0,1,0) with v (0,3,4) gives (0,0.64,-0.48), of length 0.8.
  const float vv = Dot(v, v);
  return vv > 1e-20f ? Sub(u, Scale(v, Dot(u, v) / vv)) : u;
}

// The matrix applied to a point: rows right, up, forward, then the translation.
V3 TransformPoint(const KIV::GMatrix& m, const V3& p) {
  return {m.m[3][0] + p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0],
          m.m[3][1] + p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1],
          m.m[3][2] + p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2]};
}

}  // namespace rotation_detail

void CZL_BehavRotation::Activate(SZL_CameraData& context) {
  using namespace rotation_detail;
  // While a switch is in progress the controls, limits, quarter turn and filter keep the state
  // they had.
  if (context.m_bSwitchInProgress) return;
  const auto* params = static_cast<const SZL_Params*>(GetParams());
  if (params == nullptr) return;
  m_Horizontal.SetParams(context, &params->m_sHorizontalConfig);
  m_Vertical.SetParams(context, &params->m_sVerticalConfig);
  // The control starts from the roll already on the camera, so taking over does not level the view
  // unless the record asks for it.
  const float roll = params->m_bResetRoll ? 0.0f : context.GetRoll() * kRadToDeg;
  m_Roll.SetParams(context, &params->m_sRollControl, roll);
  m_NinetyDegrees.SetParams(context, params->m_s90DegreeSwitch);
  m_bQuarterTurn = false;
  // Keeping sines lets Update compare them with y / length directly, without an arcsine. The
  // cosines give the matching horizontal share: 60 degrees stores 0.866 and 0.5.
  m_fSinMax = std::sin(params->m_fMaxDegAngleWithHorizon * kDegToRad);
  m_fCosMax = std::cos(params->m_fMaxDegAngleWithHorizon * kDegToRad);
  m_fSinMin = std::sin(params->m_fMinDegAngleWithHorizon * kDegToRad);
  m_fCosMin = std::cos(params->m_fMinDegAngleWithHorizon * kDegToRad);
  // A negative filter setting means no filter. Otherwise it starts on the present interest, so the
  // first frame is not pulled towards an old point.
  if (params->m_fInterestFilter >= 0.0f) m_InterestFilter.Reset(params->m_fInterestFilter, context.m_vInterest);
  // Copied here so that the first Update sees no change of mode and starts no blend.
  m_bLastRotateAroundTarget = params->m_bRotateAroundTarget;
  m_ResetInterest.SetParams(context, params->m_sResetInterestConfig);
}

// The order of the steps matters: the interest reset may move the eye before the turn is measured,
// the filter needs the turned interest, and the orbit blend comes after everything else has been
// written.
void CZL_BehavRotation::Update(SZL_CameraData& context) {
  using namespace rotation_detail;
  const auto* params = static_cast<const SZL_Params*>(GetParams());
  if (params == nullptr) return;

  // 1. Orbiting switched on blends from the view on screen; switched off, any blend stops.
  if (params->m_bRotateAroundTarget != m_bLastRotateAroundTarget) {
    if (params->m_bRotateAroundTarget) {
      m_OrbitBlend.Start(context, params->m_fInterpolationDuration, 2);
    } else {
      m_OrbitBlend.m_fElapsed = -1.0f;
    }
    m_bLastRotateAroundTarget = params->m_bRotateAroundTarget;
  }

  // 2-3. The controls, in degrees.
  float yaw = m_Horizontal.GetValue(context);
  const float verticalValue = m_Vertical.GetValue(context);
  // Pitch becomes scaled radians here, but yaw stays in raw degrees until the reset below is
  // decided, because the control magnitude adds both raw values.
  float pitch = verticalValue * kDegToRad * context.m_fInputSpeedMultiplier;
  m_fControlMagnitude = std::fabs(yaw) + std::fabs(verticalValue);
  if (m_Roll.GetInput().IsBound()) context.m_uInputUsage |= 8u;
  if (m_Horizontal.GetInput().IsBound() || m_Vertical.GetInput().IsBound()) context.m_uInputUsage |= 2u;

  // 4. The interest back on the point fixed on the target.
  const KIV::GMatrix& targetMatrix =
      context.m_pTarget != nullptr ? context.m_pTarget->GetMatrix(0) : KIV::GMatrix::IDENTITY;
  // The reset control stands left of the ||, so it is read every frame, in orbit mode too.
  if (m_ResetInterest.GetValue(context) > 0.5f || params->m_bOrbitMode) {
    const V3 point = TransformPoint(targetMatrix, params->m_ResetInterestOffset);
    const float dx = point.x - context.m_vPosition.x;
    const float dz = point.z - context.m_vPosition.z;
    const float d = std::sqrt(dx * dx + dz * dz);
    const float m = params->m_ResetInterestMinDist;
    if (d < m && d > 1e-12f) {
      // (d - m) / d is negative here, so the eye backs away from the point until it is m away
      // horizontally; its height stays. With dx = 2, dz = 0 and m = 5 the factor is -1.5, x moves
      // by -3 and the distance becomes 5.
      context.m_vPosition.x += (d - m) / d * dx;
      context.m_vPosition.z += (d - m) / d * dz;
    } else if (d <= 1e-12f && m > 0.0f) {
      // Straight above the point there is no way to step back along: the eye steps along world x.
      context.m_vPosition.x += m;
    }
    context.m_vInterest = point;
    // A frame that puts the interest back takes no turn from the controls; roll still applies.
    yaw = 0.0f;
    pitch = 0.0f;
  } else {
    yaw = context.m_fInputSpeedMultiplier * yaw * kDegToRad;
  }

  // 5. The up vector the turns and the roll use.
  V3 uPrime = Unit(context.m_vUp);

  if (params->m_bRotateAroundTarget) {
    // 6. Orbit the pivot on the target.
    V3 pivot;
    // Without bounds the pivot is the target matrix's translation, and without a target that is
    // the identity's, the world origin.
    if (context.m_pTarget == nullptr || !context.m_pTarget->GetBoundsCentre(pivot)) {
      pivot = {targetMatrix.m[3][0], targetMatrix.m[3][1], targetMatrix.m[3][2]};
    }
    // This offset is added along the world axes, whereas the reset offset above is carried through
    // the target's matrix.
    pivot = Add(pivot, params->m_vTargetOffset);
    V3 v = Sub(context.m_vPosition, pivot);
    uPrime = Orthogonal(uPrime, v);
    const V3 side = Cross(uPrime, v);
    // Stretched to v's length so that the cosine and sine parts of the pitch are mixed at the same
    // scale.
    const V3 uScaled = Scale(uPrime, Length(v));
    // Here v runs from the pivot to the eye and side is subtracted, the opposite sense to the turn
    // about the eye. With up along y, v = (0,0,1) and a yaw of 90 degrees, the orbit gives
    // (-1,0,0), the other branch (1,0,0).
    if (yaw != 0.0f) v = Sub(Scale(v, std::cos(yaw)), Scale(side, std::sin(yaw)));
    if (pitch != 0.0f) v = Add(Scale(v, std::cos(pitch)), Scale(uScaled, std::sin(pitch)));
    const float length = Length(v);
    if (length > 1e-12f) {
      const float e = v.y / length;
      if (e > m_fSinMax) {
        v.y = m_fSinMax * length;
      } else if (e < m_fSinMin) {
        v.y = m_fSinMin * length;
      }
    }
    // Done after the elevation limit, so the final distance is the forced one. Zero or less leaves
    // the distance free.
    if (params->m_fForceInterestDist > 0.0f && Length(v) > 1e-10f) v = Scale(v, params->m_fForceInterestDist / Length(v));
    context.m_vInterest = pivot;
    context.m_vPosition = Add(pivot, v);
  } else {
    // 7. Turn about the eye; zoomed in, the same input turns less.
    if (params->m_fNormalSpeedDegFocal > 0.0f) {
      // The ratio is 1 at the record's normal angle. With a normal angle of 60 degrees and a view
      // of 30, tan 15 / tan 30 is about 0.46, so the input turns less than half as far.
      const float scale = std::tan(context.m_fFov * 0.5f) / std::tan(params->m_fNormalSpeedDegFocal * kDegToRad * 0.5f);
      yaw *= scale;
      pitch *= scale;
    }
    V3 v = Sub(context.m_vInterest, context.m_vPosition);
    uPrime = Orthogonal(uPrime, v);
    const V3 side = Cross(uPrime, v);
    const V3 uScaled = Scale(uPrime, Length(v));
    if (yaw != 0.0f) v = Add(Scale(v, std::cos(yaw)), Scale(side, std::sin(yaw)));
    if (pitch != 0.0f) v = Add(Scale(v, std::cos(pitch)), Scale(uScaled, std::sin(pitch)));
    const float length = Length(v);
    if (length > 1e-12f) {
      const float e = v.y / length;
      const float horizontal = std::sqrt(v.x * v.x + v.z * v.z);
      // A vertical direction has no horizontal part to lengthen: it stays as it is.
      auto limit = [&](float s, float c) {
        if (!(horizontal > 1e-12f)) return;
        v.y = s * length;
        // With y at s * length, bringing the horizontal part to c * length keeps the whole length,
        // as s and c are sine and cosine of one angle. Length 10 at a 60 degree limit gives y 8.66
        // and horizontal 5.
        const float k = c * length / horizontal;
        v.x *= k;
        v.z *= k;
      };
      if (e > m_fSinMax) {
        limit(m_fSinMax, m_fCosMax);
      } else if (e < m_fSinMin) {
        limit(m_fSinMin, m_fCosMin);
      }
    }
    if (params->m_fForceInterestDist > 0.0f && Length(v) > 1e-10f) v = Scale(v, params->m_fForceInterestDist / Length(v));
    context.m_vInterest = Add(context.m_vPosition, v);
  }

  // 8. Roll, a quarter turn more after each odd press of the switch.
  if (m_NinetyDegrees.WasTriggered(context)) m_bQuarterTurn = !m_bQuarterTurn;
  float roll = m_Roll.GetValue(context);
  // Added before the quarter turn, so a standing 90 degrees does not count as control input.
  m_fControlMagnitude += std::fabs(roll);
  if (m_bQuarterTurn) roll += 90.0f;
  const V3 axis = params->m_bForceUp ? V3{0.0f, 1.0f, 0.0f} : Unit(uPrime);
  context.SetRoll(axis, roll * kDegToRad);

  // 9. The interest filter follows while the filtered point stays in front of the eye.
  if (params->m_fInterestFilter >= 0.0f) {
    const V3 filtered = m_InterestFilter.GetValue();
    // Both directions are taken from the eye. A product of zero or less means they are at least 90
    // degrees apart, where following the old point could draw the interest through the eye; the
    // filter then restarts on the new interest.
    if (Dot(Sub(context.m_vInterest, context.m_vPosition), Sub(filtered, context.m_vPosition)) > 0.0f) {
      m_InterestFilter.Update(context.m_fRealTimeStep, context.m_vInterest);
      context.m_vInterest = m_InterestFilter.GetValue();
    } else {
      m_InterestFilter.Reset(params->m_fInterestFilter, context.m_vInterest);
      m_InterestFilter.Update(0.0f, context.m_vInterest);
    }
  }

  // 10. The blend into the orbit.
  m_OrbitBlend.Update(context);
}

void CZL_BehavRoll::Activate(SZL_CameraData& context) {
  using namespace rotation_detail;
  if (context.m_bSwitchInProgress) return;
  const auto* params = static_cast<const SZL_Params*>(GetParams());
  if (params == nullptr) return;
  m_Horizontal.SetParams(context, &params->m_sHorizontalConfig);
  m_Vertical.SetParams(context, &params->m_sVerticalConfig);
  m_Roll.SetParams(context, &params->m_sRollControl);
  m_NinetyDegrees.SetParams(context, params->m_s90DegreeSwitch);
  m_bQuarterTurn = false;
  m_fSinMax = std::sin(params->m_fMaxDegAngleWithHorizon * kDegToRad);
  m_fSinMin = std::sin(params->m_fMinDegAngleWithHorizon * kDegToRad);
}

// Swings the interest about a fixed eye, then sets the roll. Unlike the rotation behaviour it
// applies no input speed multiplier.
void CZL_BehavRoll::Update(SZL_CameraData& context) {
  using namespace rotation_detail;
  const auto* params = static_cast<const SZL_Params*>(GetParams());
  if (params == nullptr) return;
  const float yaw = m_Horizontal.GetValue(context) * kDegToRad;
  const float pitch = m_Vertical.GetValue(context) * kDegToRad;
  if (m_Roll.GetInput().IsBound()) context.m_uInputUsage |= 8u;
  if (m_Horizontal.GetInput().IsBound() || m_Vertical.GetInput().IsBound()) context.m_uInputUsage |= 2u;

  V3 v = Sub(context.m_vInterest, context.m_vPosition);
  V3 side, uPrime;
  if (params->m_bLocalToTarget) {
    const KIV::GMatrix& m = context.m_TargetFrame.m_Matrix;
    side = Unit({m.m[0][0], m.m[0][1], m.m[0][2]});
    uPrime = Unit({m.m[1][0], m.m[1][1], m.m[1][2]});
  } else {
    uPrime = Orthogonal(Unit(context.m_vUp), v);
    // Side has to be taken before uPrime is stretched to v's length; afterwards it would grow with
    // the square of the distance.
    side = Cross(uPrime, v);
    uPrime = Scale(uPrime, Length(v));
  }
  if (yaw != 0.0f) v = Add(Scale(v, std::cos(yaw)), Scale(side, std::sin(yaw)));
  if (pitch != 0.0f) v = Add(Scale(v, std::cos(pitch)), Scale(uPrime, std::sin(pitch)));
  const float length = Length(v);
  if (length > 1e-12f) {
    const float e = v.y / length;
    if (e > m_fSinMax) {
      v.y = m_fSinMax * length;
    } else if (e < m_fSinMin) {
      v.y = m_fSinMin * length;
    }
  }
  if (params->m_fForceInterestDist > 0.0f && Length(v) > 1e-10f) v = Scale(v, params->m_fForceInterestDist / Length(v));
  const V3 interest = Add(context.m_vPosition, v);
  // A result that is not finite is dropped and the previous interest stays, so one bad frame does
  // not spread into later ones.
  if (std::isfinite(interest.x) && std::isfinite(interest.y) && std::isfinite(interest.z)) context.m_vInterest = interest;

  if (m_NinetyDegrees.WasTriggered(context)) {
    m_bQuarterTurn = !m_bQuarterTurn;
    CameraLibLog().Info("RollBehaviour: the quarter turn is %s", m_bQuarterTurn ? "on" : "off");
  }
  // Kept apart from roll so that the log test below sees the control alone, without the quarter
  // turn.
  const float control = m_Roll.GetValue(context);
  float roll = control;
  if (m_bQuarterTurn) roll += 90.0f;
  // A roll control leaving its rest tells the log once, not every frame it is held.
  const bool rolled = std::fabs(control) > 1.0f;
  if (rolled && !m_bRollLogged) CameraLibLog().Info("RollBehaviour: the roll control turns the view %.1f degrees", roll);
  m_bRollLogged = rolled;
  const V3 axis = params->m_bForceUp ? V3{0.0f, 1.0f, 0.0f} : Unit(uPrime);
  // Looking straight along the up vector leaves almost nothing of uPrime, and Unit returns such a
  // vector unscaled. The length test catches this, and the camera keeps its previous roll.
  if (std::isfinite(roll) && Length(axis) > 0.5f) context.SetRoll(axis, roll * kDegToRad);
}

}  // namespace cameralib

// The library's behaviour factory makes the rotation and roll behaviours from their records.
const bool g_bRotationBehaviourRegistered = [] {
  using namespace cameralib;
  CZL_BehaviourFactory::RegisterLibraryType(GetCameraTypeId(ECameraType::BehavRotation),
                                            &CreateWithAllocator<CZL_Behaviour, CZL_BehavRotation>);
  CZL_BehaviourFactory::RegisterLibraryType(GetCameraTypeId(ECameraType::BehavRoll),
                                            &CreateWithAllocator<CZL_Behaviour, CZL_BehavRoll>);
  // The value only gives the constant something to hold; the registrations are the purpose of the
  // initialiser.
  return true;
}();
