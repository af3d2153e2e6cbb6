/*
 * Blends from the view of an outgoing camera to that of a new one over a set time. Start records
 * the old view relative to the target's frame; Apply, run after the new camera has written its
 * view into the same context, replaces it with a mix of the two. Both views are blended in target
 * space and carried back to the world by an interpolated frame, so the target's own motion does
 * not distort the path. A negative elapsed time marks an idle transition.
 */
#include "cameralib/cameras/SmoothTransition.h"

#include <cmath>

#include "cameralib/Camera.h"
#include "cameralib/CameraData.h"
#include "cameralib/EasingCurves.h"
#include "cameralib/TargetProvider.h"
#include "genericlib/math/CameraMath.h"
#include "genericlib/math/MatrixInverse.h"

namespace cameralib {

// Any of the three may be null. The others are dereferenced here for their name ids, so they must
// be alive when the key is built.
SmoothTransitionKey::SmoothTransitionKey(const CZL_Camera* next, const CZL_Camera* previous, const CZL_Camera* third)
    : m_pCameras{next, previous, third} {
  for (int i = 0; i < 3; ++i) m_Names[i] = m_pCameras[i] != nullptr ? m_pCameras[i]->GetNameId() : CObjectId("");
}

namespace smooth_transition_detail {

KIV::GVector3 Lerp(const KIV::GVector3& a, const KIV::GVector3& b, float t) {
  return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

KIV::GVector3 ToLocal(const KIV::GVector3& p, const KIV::GMatrix& inverse) {
  KIV::GVector3 out;
  KIV::GMatrix::TransformCoord(out, p, inverse);
  return out;
}

bool Finite(const KIV::GVector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

KIV::GMatrix Inverse(const KIV::GMatrix& m) {
  KIV::GMatrix inverse = KIV::GMatrix::IDENTITY;
  MatrixInverseTo(m, inverse);
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      // A degenerate target frame (a target not set up yet) leaves the view in world space.
      if (!std::isfinite(inverse.m[r][c])) return KIV::GMatrix::IDENTITY;
    }
  }
  return inverse;
}

}  // namespace smooth_transition_detail

// Must run while the context still holds the outgoing view, since eye, interest, up, focal and
// planes are all copied from it. Zero elapsed time puts the transition in its running state.
void SZL_SmoothTransitionState::Start(const SZL_CameraData& context, float duration, int function, int type,
                                      const void* owner) {
  using namespace smooth_transition_detail;
  m_fElapsed = 0.0f;
  m_fDuration = duration;
  m_iType = type;
  m_iFunction = function;
  // Falls back to this object's own address, so the owner is never null after a start.
  m_pOwner = owner != nullptr ? owner : this;

  m_TargetMatrix = context.m_TargetFrame.m_PreviousMatrix;
  m_InverseTargetMatrix = Inverse(m_TargetMatrix);
  m_vEye = context.m_vPosition;
  m_vInterest = context.m_vInterest;
  m_fFocal = context.m_fFov;
  context.m_vInterest.Subtract(context.m_vPosition, m_vDirection);
  m_fDirectionLength = m_vDirection.Length();
  m_vLocalEye = ToLocal(m_vEye, m_InverseTargetMatrix);
  m_vLocalInterest = ToLocal(m_vInterest, m_InverseTargetMatrix);
  context.m_vUp.Rotated(m_InverseTargetMatrix, m_vUp);

  m_vTargetDirection = context.m_TargetFrame.m_vDirection;
  m_fTargetValue = context.m_TargetFrame.m_fValue;
  // A velocity is taken over only from a frame with a real time step; otherwise the start frame
  // stays where it is.
  if (context.m_fTimeStep >= 1e-7f) {
    m_vTargetVelocity = context.m_TargetFrame.m_vVelocity;
  } else {
    m_vTargetVelocity.SetZero();
  }
  m_fNear = context.m_fNear;
  m_fFar = context.m_fFar;
  m_AfterEffects = context.m_AfterEffects;
  m_bHelmet = context.m_TargetFrame.m_bShowHelmet;
  m_HelmetMatrix = KIV::GMatrix::IDENTITY;
}

void SZL_SmoothTransitionState::Apply(SZL_CameraData& context) {
  using namespace smooth_transition_detail;
  if (m_fElapsed < 0.0f) return;
  m_fElapsed += context.m_fRealTimeStep;
  // The last test also catches a NaN duration, which passes the first one, and keeps the division
  // below from dividing by zero.
  if (m_fElapsed >= m_fDuration || context.m_bReset || !(m_fDuration > 0.0f)) {
    Stop();  // the new camera's view stands
    return;
  }
  float t = EvaluateEasingCurve(m_iFunction, m_fElapsed / m_fDuration);

  const KIV::GMatrix& current = context.m_TargetFrame.m_Matrix;
  const KIV::GMatrix inverse = Inverse(current);
  const KIV::GVector3 newEye = ToLocal(context.m_vPosition, inverse);
  const KIV::GVector3 newInterest = ToLocal(context.m_vInterest, inverse);
  KIV::GVector3 newUp;
  context.m_vUp.Rotated(inverse, newUp);

  KIV::GVector3 eye, up;
  switch (m_iType) {
    case filters::eLinearInterpolation:
      // A straight path can cross the target: from (0, 0, -5) to (0, 0, 5) the halfway eye is at
      // the origin. The two cases below are the alternatives that go round it.
      eye = Lerp(m_vLocalEye, newEye, t);
      up = Lerp(m_vUp, newUp, t);
      break;
    case filters::eCylindricalInterpolation:
      eye = InterpolateAroundAxis(m_vLocalEye, newEye, t, {0.0f, 1.0f, 0.0f});
      up = Lerp(m_vUp, newUp, t);
      break;
    case filters::eSphericalInterpolation:
      SlerpVector3Step(eye, t, m_vLocalEye, newEye, false);
      SlerpVector3Step(up, t, m_vUp, newUp, false);
      break;
    default:
      // An unknown type holds the old view: with t at 0 all the later blends yield their start
      // values until the duration runs out and the new view takes over.
      t = 0.0f;
      eye = m_vLocalEye;
      up = m_vUp;
      break;
  }
  const KIV::GVector3 interest = Lerp(m_vLocalInterest, newInterest, t);

  // The frame the blended view is carried by: from the target's start frame (moved along its start
  // velocity) to its current one.
  KIV::GMatrix start = m_TargetMatrix;
  if (context.m_fTimeStep >= 1e-9f) {
    // Row 3 is the translation. A velocity of 10 along x with 0.5 elapsed moves the start frame by
    // 5.
    start.m[3][0] += m_vTargetVelocity.x * m_fElapsed;
    start.m[3][1] += m_vTargetVelocity.y * m_fElapsed;
    start.m[3][2] += m_vTargetVelocity.z * m_fElapsed;
  }
  KIV::GMatrix frame;
  InterpolateFramesSpherical(frame, start, current, t);
  KIV::GVector3 worldEye, worldInterest, worldUp;
  KIV::GMatrix::TransformCoord(worldEye, eye, frame);
  KIV::GMatrix::TransformCoord(worldInterest, interest, frame);
  up.Rotated(frame, worldUp);

  // Eye and interest close together mid-blend: the old view direction keeps the view defined.
  KIV::GVector3 view;
  worldInterest.Subtract(worldEye, view);
  const float distance = view.Length();
  // Below a distance of 1e-5 the last usable length is kept for the weight that follows.
  if (distance * distance >= 1e-10f) m_fDirectionLength = distance;
  // The weight w is 0 at both ends of the blend and 1 in the middle, so the correction never
  // shifts the first or last view. At t = 0.25 it is 0.75; with a view length of 0.5, s is 0.75
  // too, and the interest is pushed 0.75 * 0.75 * 0.75, about 0.42, along the old direction. From
  // a length of 2 upwards nothing is added.
  const float w = 1.0f - (2.0f * t - 1.0f) * (2.0f * t - 1.0f);
  const float s = m_fDirectionLength > 2.0f ? 0.0f : 1.0f - m_fDirectionLength * 0.5f;
  const float startLength = m_vDirection.Length();
  if (s != 0.0f && startLength > 1e-7f) {
    const float k = s * w * w / startLength;
    worldInterest.x += m_vDirection.x * k;
    worldInterest.y += m_vDirection.y * k;
    worldInterest.z += m_vDirection.z * k;
  }
  // Tested before the context is written, so a failed blend leaves the new camera's view
  // untouched.
  if (!Finite(worldEye) || !Finite(worldInterest) || !Finite(worldUp)) {
    Stop();  // a blend that cannot be computed gives way to the new view
    return;
  }
  context.m_vPosition = worldEye;
  context.m_vInterest = worldInterest;
  context.m_vUp = worldUp;

  // Equals the old plane at t = 0 and the new one at t = 1: old 0.1 and new 0.5 at 0.25 give 0.2.
  // An old plane that is not positive leaves the new one as it is.
  if (m_fNear > 0.0f) context.m_fNear = context.m_fNear + (m_fNear - context.m_fNear) * (1.0f - t);
  if (m_fFar > 0.0f) context.m_fFar = context.m_fFar + (m_fFar - context.m_fFar) * (1.0f - t);
  KIV::GVector3 direction = Lerp(m_vTargetDirection, context.m_TargetFrame.m_vDirection, t);
  const float directionLength = direction.Length();
  // Opposite directions can cancel out mid-blend; the new camera's direction is then kept instead
  // of normalising a vector of almost no length.
  if (directionLength > 1e-7f) {
    direction *= 1.0f / directionLength;
    context.m_TargetFrame.m_vDirection = direction;
  }
  context.m_TargetFrame.m_fValue = m_fTargetValue + (context.m_TargetFrame.m_fValue - m_fTargetValue) * t;
  const float focal = m_fFocal + (context.m_fFov - m_fFocal) * t;
  if (focal > 0.0f) context.m_fFov = focal;
  // Blended only if the outgoing view showed the helmet, starting from the identity matrix set in
  // Start.
  if (m_bHelmet) InterpolateFramesSpherical(context.m_HelmetMatrix, m_HelmetMatrix, context.m_HelmetMatrix, t);
}

}  // namespace cameralib
