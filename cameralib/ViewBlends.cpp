/*
 * Keeps a copy of the view on screen so that a following view can blend in from it.
 * ViewSnapshot::Capture records the view both in world space and relative to the target.
 * RotationViewBlend keeps its own start view, and its Update mixes that into the context, so the
 * live view must already have been written there for the frame.
 */
#include "cameralib/ViewBlends.h"

#include <cmath>

#include "cameralib/CameraData.h"
#include "cameralib/EasingCurves.h"
#include "genericlib/math/CameraMath.h"

namespace cameralib {

void BlendAfterEffects(SZL_CameraData& context, const RenderLib::CZL_AfterEffectsConfig& config, float factor) {
  context.m_AfterEffects.BlendTowards(config, factor);
}

namespace {

KIV::GVector3 ViewSub(const KIV::GVector3& a, const KIV::GVector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
// a + (b - a) w
KIV::GVector3 ViewLerp(const KIV::GVector3& a, const KIV::GVector3& b, float w) {
  return {a.x + (b.x - a.x) * w, a.y + (b.y - a.y) * w, a.z + (b.z - a.z) * w};
}

// The point through the full 4x4 (row vectors), divided by w.
KIV::GVector3 TransformPointHomogeneous(const KIV::GVector3& p, const KIV::GMatrix& m) {
  float out[4];
  for (int c = 0; c < 4; ++c) {
    out[c] = p.x * m.m[0][c] + p.y * m.m[1][c] + p.z * m.m[2][c] + m.m[3][c];
  }
  // A w of almost 0 would blow the division up, so the undivided coordinates are returned.
  if (std::fabs(out[3]) < 1e-20f) return {out[0], out[1], out[2]};
  return {out[0] / out[3], out[1] / out[3], out[2] / out[3]};
}

}  // namespace

ViewSnapshot::ViewSnapshot() : m_pSource(this) {}

unsigned char ViewSnapshot::Capture(const SZL_CameraData& context, float duration, int kind, int curveKind,
                                    const void* source) {
  m_fElapsed = 0.0f;
  m_fDuration = duration;
  m_iKind = kind;
  m_iCurveKind = curveKind;
  m_pSource = source != nullptr ? source : this;
  GetCameraTargetMatrix(context, m_TargetFrame);
  m_InverseTargetFrame = m_TargetFrame;
  InvertMatrixInPlace(m_InverseTargetFrame);
  m_vPosition = context.m_vPosition;
  m_vInterest = context.m_vInterest;
  m_vUp = context.m_vUp;
  m_fFocal = context.m_fFov;
  // Needs the inverse frame and the world position set above; the local copies let the view be
  // placed again relative to a target that has moved.
  m_vLocalPosition = TransformPointHomogeneous(m_vPosition, m_InverseTargetFrame);
  m_vLocalInterest = TransformPointHomogeneous(m_vInterest, m_InverseTargetFrame);
  m_vDirection = ViewSub(m_vInterest, m_vPosition);
  m_fDirectionLength = m_vDirection.Length();
  const SZL_TargetFrame& target = context.m_TargetFrame;
  m_afTargetState[0] = target.m_vDirection.x;
  m_afTargetState[1] = target.m_vDirection.y;
  m_afTargetState[2] = target.m_vDirection.z;
  m_afTargetState[3] = target.m_fValue;
  // Over a step of practically no time a velocity has no meaning, so zero is stored.
  if (context.m_fTimeStep >= 1e-7f) {
    m_vTargetVelocity = context.m_vTargetVelocity;
  } else {
    m_vTargetVelocity.SetZero();
  }
  m_fNear = context.m_fNear;
  m_fFar = context.m_fFar;
  m_AfterEffects = context.m_AfterEffects;
  m_uCutCounter = context.m_uCutCounter;
  return m_uCutCounter;
}

void RotationViewBlend::Start(const SZL_CameraData& context, float duration, int kind) {
  // Must come before m_fElapsed is reset: its old value, -1 when idle and 0 or more when running,
  // tells whether this start interrupts another blend.
  m_iEasing = m_fElapsed >= 0.0f ? eFunctionPseudoExponential : eFunctionSShapedPolynomial;
  m_iKind = kind;
  m_fElapsed = 0.0f;
  m_fDuration = duration;
  m_vStartPosition = context.m_vPosition;
  m_vStartUp = context.m_vUp;
  m_vStartInterest = context.m_vInterest;
  m_fStartFocal = context.m_fFov;
  m_fStartNear = context.m_fNear;
  m_fStartFar = context.m_fFar;
  m_StartAfterEffects = context.m_AfterEffects;
}

void RotationViewBlend::Update(SZL_CameraData& context) {
  if (m_fElapsed < 0.0f) return;
  m_fElapsed += context.m_fRealTimeStep;
  // A non-positive or NaN duration also ends here (the comparison below then fails for NaN).
  if (!(m_fElapsed < m_fDuration) || context.m_bReset) {
    m_fElapsed = -1.0f;
    return;
  }
  const float w = EvaluateEasingCurve(m_iEasing, m_fElapsed / m_fDuration);
  const KIV::GVector3 position = ViewLerp(m_vStartPosition, context.m_vPosition, w);
  KIV::GVector3 up;
  SlerpVector3Step(up, w, m_vStartUp, context.m_vUp, false);
  KIV::GVector3 offset;
  // Turns the line of sight instead of blending the two interest points. It reads the live
  // position, so the context is written after this step.
  SlerpVector3Step(offset, w, ViewSub(m_vStartInterest, m_vStartPosition), ViewSub(context.m_vInterest, context.m_vPosition), false);
  context.m_vPosition = position;
  context.m_vUp = up;
  context.m_vInterest = {position.x + offset.x, position.y + offset.y, position.z + offset.z};
  // The context holds the live value, so the start value is mixed in by 1 - w: start 1, live 3 and
  // w 0.25 give 3 + (1 - 3) x 0.75 = 1.5. A start plane of 0 or less is left out.
  if (m_fStartNear > 0.0f) context.m_fNear += (m_fStartNear - context.m_fNear) * (1.0f - w);
  if (m_fStartFar > 0.0f) context.m_fFar += (m_fStartFar - context.m_fFar) * (1.0f - w);
  const float focal = m_fStartFocal + (context.m_fFov - m_fStartFocal) * w;
  if (focal > 0.0f) context.m_fFov = focal;
  BlendAfterEffects(context, m_StartAfterEffects, 1.0f - w);
}

}  // namespace cameralib
