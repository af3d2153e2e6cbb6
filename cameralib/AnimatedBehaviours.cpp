// The animated behaviours: eye, interest, roll, offset and zoom from key-framed curves laid over the
// life of a timed camera (the context's timed fraction), for replays and presentations; and the
// mover, which moves the view with three controls.
#include <cmath>

#include "cameralib/BaseTarget.h"
#include "cameralib/CameraData.h"
#include "cameralib/CameraLibLog.h"
#include "cameralib/CameraMng.h"
#include "cameralib/CameraTypeIds.h"
#include "cameralib/KeyFramedFunction.h"
#include "cameralib/MotionRecords.h"
#include "cameralib/cameras/Factories.h"

namespace cameralib {

namespace anim_detail {

bool AnimFinite(const KIV::GVector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// p through the rows (right, up, forward, position) of m.
KIV::GVector3 AnimTransform(const KIV::GMatrix& m, const KIV::GVector3& p) {
  // The position row is added in, so this is for points; a direction passed here would pick up the
  // translation.
  return {p.x * m.m[0][0] + p.y * m.m[1][0] + p.z * m.m[2][0] + m.m[3][0],
          p.x * m.m[0][1] + p.y * m.m[1][1] + p.z * m.m[2][1] + m.m[3][1],
          p.x * m.m[0][2] + p.y * m.m[1][2] + p.z * m.m[2][2] + m.m[3][2]};
}

// The timed fraction the curves are laid over; before any timed camera ran, their start.
float AnimParameter(const SZL_CameraData& context) {
  // NaN, infinite and negative fractions all become 0. There is no upper limit: a fraction above 1
  // reaches the curve as it is.
  const float t = context.m_fTimedFraction;
  return std::isfinite(t) && t > 0.0f ? t : 0.0f;
}

}  // namespace anim_detail

// Where the chosen frame cannot be had (no target, no track frame, an unknown custom target), the
// point comes back unchanged, as if it were given in world space.
KIV::GVector3 SZL_CameraData::ToWorld(const KIV::GVector3& point, int kind, const CObjectId& customTarget) const {
  using namespace anim_detail;
  switch (kind) {
    case eTargetVehicle:
    case eTargetRider: {
      // Turned about the vertical only; the forward row keeps its length.
      const KIV::GMatrix& m = m_TargetFrame.m_Matrix;
      float fx = m.m[2][0], fz = m.m[2][2];
      // A forward row that points straight up or down has no heading. World +z stands in, or x and
      // z of the point would be multiplied away to nothing.
      if (std::fabs(fx) < 1e-8f && std::fabs(fz) < 1e-8f) {
        fx = 0.0f;
        fz = 1.0f;
      }
      // Right is forward turned a quarter about the vertical: forward (0, 1) in x and z gives
      // right (1, 0). With that heading, the point (0, 0, 0) lands 1.65 above the target's
      // position and 0.5 along z.
      const float rx = fz, rz = -fx;
      const float x = point.x, y = point.y + 1.65f, z = point.z + 0.5f;
      return {m.m[3][0] + x * rx + z * fx, m.m[3][1] + y, m.m[3][2] + x * rz + z * fz};
    }
    case eTargetSpline: {
      KIV::GMatrix frame;
      if (m_pTarget != nullptr && m_pTarget->GetTrackFrame(frame)) return AnimTransform(frame, point);
      return point;
    }
    case eTargetCustom: {
      const KIV::GMatrix* frame = m_pManager != nullptr ? m_pManager->FindCustomTarget(customTarget) : nullptr;
      return frame != nullptr ? AnimTransform(*frame, point) : point;
    }
    default:
      return point;
  }
}

// ---- animated position

void CZL_BehavAnimPosition::OnCreated() {
  // The record is the camera file's; the repair is meant to stay with it.
  if (m_pParams != nullptr) RepairOldRecord(*const_cast<SZL_Params*>(static_cast<const SZL_Params*>(m_pParams)));
}

void CZL_BehavAnimPosition::Activate(SZL_CameraData& context) {
  (void)context;
  const auto* p = static_cast<const SZL_Params*>(m_pParams);
  if (p == nullptr) return;
  // Tangents are computed once per activation, not on each update. The record is reached through a
  // const pointer, but the curves it points to are changed, so anything else using the same record
  // sees the new tangents.
  if (p->m_pPositionFunction != nullptr) p->m_pPositionFunction->ComputeTangents();
  if (p->m_pInterestFunction != nullptr) p->m_pInterestFunction->ComputeTangents();
  if (p->m_pRollFunction != nullptr) p->m_pRollFunction->ComputeTangents();
  CameraLibLog().Info("AnimPosition: the eye follows a curve of %d key(s) in target frame kind %d, the interest %s",
                      p->m_pPositionFunction != nullptr ? p->m_pPositionFunction->m_KeyFrames.Count() : 0,
                      static_cast<int>(p->m_ePositionTargetType),
                      p->m_pInterestFunction != nullptr ? "a curve of its own" : "where the camera put it");
}

void CZL_BehavAnimPosition::Update(SZL_CameraData& context) {
  using namespace anim_detail;
  const auto* p = static_cast<const SZL_Params*>(m_pParams);
  // The position curve is required: without it the interest and roll curves are not applied
  // either.
  if (p == nullptr || p->m_pPositionFunction == nullptr) return;
  const float t = AnimParameter(context);
  const bool worldEye = p->m_ePositionTargetType == eTargetWorld;
  const bool worldInterest = p->m_eInterestTargetType == eTargetWorld;
  // A curve with values that are not numbers leaves the view where the camera put it.
  const KIV::GVector3 eye = context.ToWorld(p->m_pPositionFunction->Evaluate(t), p->m_ePositionTargetType, p->m_CustomTarget);
  // Leaves before anything is written, so interest, roll and the two flags below also keep their
  // values for this update.
  if (!AnimFinite(eye)) return;
  context.m_vPosition = eye;
  if (p->m_pInterestFunction != nullptr) {
    KIV::GVector3 interest;
    // With either end in a target's frame, the interest curve gives a point that is converted by
    // its own frame kind. With both in world space, its value is instead worked out together with
    // the position curve, and no conversion follows.
    if (!worldEye || !worldInterest) {
      interest = context.ToWorld(p->m_pInterestFunction->Evaluate(t), p->m_eInterestTargetType, p->m_CustomTarget);
    } else {
      interest = p->m_pInterestFunction->EvaluateAsDirection(t, *p->m_pPositionFunction);
    }
    if (AnimFinite(interest)) context.m_vInterest = interest;
  }
  if (p->m_pRollFunction != nullptr) {
    const float roll = p->m_pRollFunction->Evaluate(t);
    if (std::isfinite(roll)) context.SetRoll(roll);
  }
  // Only cleared here, never set again, so an eye that moves with a target leaves the flag as it
  // was.
  if (worldEye) context.m_AfterEffects.MotionBlur.TargetModeSpeed = false;
  // Follows the interest's frame kind alone, even when there is no interest curve.
  context.m_bInterestFixed = worldInterest;
}

bool CZL_BehavAnimPosition::QueryPosition(SZL_CameraData& context, KIV::GVector3& position, int flag) {
  (void)flag;
  const auto* p = static_cast<const SZL_Params*>(m_pParams);
  if (p == nullptr || p->m_pPositionFunction == nullptr) return false;
  // Evaluated at 0 whatever the context's timed fraction is, so the answer is where the eye starts
  // and not where it is now.
  const KIV::GVector3 start = context.ToWorld(p->m_pPositionFunction->Evaluate(0.0f), p->m_ePositionTargetType, p->m_CustomTarget);
  if (!anim_detail::AnimFinite(start)) return false;
  position = start;
  return true;
}

// ---- animated offset

void CZL_BehavAnimOffset::Activate(SZL_CameraData& context) {
  (void)context;
  const auto* p = static_cast<const SZL_Params*>(m_pParams);
  if (p == nullptr || p->m_pOffsetFunction == nullptr) return;
  p->m_pOffsetFunction->ComputeTangents();
  CameraLibLog().Info("AnimOffset: the view shifts along a curve of %d key(s)", p->m_pOffsetFunction->m_KeyFrames.Count());
}

// Eye and interest move by the same world vector, so view direction and distance stay as they
// were. The curve gives the whole offset, not a step, so the view has to be set afresh before each
// update or the offsets add up.
void CZL_BehavAnimOffset::Update(SZL_CameraData& context) {
  using namespace anim_detail;
  const auto* p = static_cast<const SZL_Params*>(m_pParams);
  if (p == nullptr || p->m_pOffsetFunction == nullptr) return;
  const KIV::GVector3 o = p->m_pOffsetFunction->Evaluate(AnimParameter(context));
  KIV::GVector3 forward{context.m_vInterest.x - context.m_vPosition.x, context.m_vInterest.y - context.m_vPosition.y,
                        context.m_vInterest.z - context.m_vPosition.z};
  const float length = forward.Length();
  // No view direction (eye on the interest): no frame to offset in.
  if (!(length > 1e-8f) || !AnimFinite(o)) return;
  forward *= 1.0f / length;
  // Takes the part of up that lies along the view out of it, leaving the two at right angles. With
  // forward (0, 0, 1) and up (0, 0.8, 0.6), along is 0.6 and up becomes (0, 0.8, 0), then (0, 1,
  // 0).
  const float along = context.m_vUp.Dot(forward);
  KIV::GVector3 up{context.m_vUp.x - forward.x * along, context.m_vUp.y - forward.y * along,
                   context.m_vUp.z - forward.z * along};
  const float upLength = up.Length();
  // An up vector parallel to the view leaves no sideways direction, so the offset is dropped for
  // this update.
  if (!(upLength > 1e-8f)) return;
  up *= 1.0f / upLength;
  KIV::GVector3 right;
  up.Cross(right, forward);
  const KIV::GVector3 w{o.x * right.x + o.y * up.x + o.z * forward.x, o.x * right.y + o.y * up.y + o.z * forward.y,
                        o.x * right.z + o.y * up.z + o.z * forward.z};
  if (!AnimFinite(w)) return;
  context.m_vPosition += w;
  context.m_vInterest += w;
}

// ---- animated zoom

void CZL_BehavAnimZoom::Activate(SZL_CameraData& context) {
  (void)context;
  const auto* p = static_cast<const SZL_Params*>(m_pParams);
  if (p == nullptr || p->m_pZoomFunction == nullptr) return;
  p->m_pZoomFunction->ComputeTangents();
  CameraLibLog().Info("AnimZoom: the field of view follows a curve of %d key(s)", p->m_pZoomFunction->m_KeyFrames.Count());
}

void CZL_BehavAnimZoom::Update(SZL_CameraData& context) {
  const auto* p = static_cast<const SZL_Params*>(m_pParams);
  if (p == nullptr || p->m_pZoomFunction == nullptr) return;
  const float fov = p->m_pZoomFunction->Evaluate(anim_detail::AnimParameter(context));
  // The curve's value replaces the field of view outright; zero, negative or non-finite values
  // leave the earlier one in place.
  if (std::isfinite(fov) && fov > 0.0f) context.m_fFov = fov;
}

// ---- mover

void CZL_BehavMover::Activate(SZL_CameraData& context) {
  const auto* p = static_cast<const SZL_Params*>(m_pParams);
  m_bMoveLogged = false;
  // While a switch is in progress the four controls keep whatever parameters they had. The log
  // flag is reset before this test, so it is cleared on every activation.
  if (p == nullptr || context.m_bSwitchInProgress) return;
  m_Vertical.SetParams(context, &p->m_sVerticalMoveConfig);
  m_Horizontal.SetParams(context, &p->m_sHorizontalMoveConfig);
  m_Front.SetParams(context, &p->m_sFrontMoveConfig);
  m_FastMode.SetParams(context, p->m_sFastModeConfig);
}

void CZL_BehavMover::Update(SZL_CameraData& context) {
  using namespace anim_detail;
  const auto* p = static_cast<const SZL_Params*>(m_pParams);
  if (p == nullptr) return;
  // The bit is set as soon as one of the three move controls is bound, even if its value is 0 or
  // the method returns early below. The fast mode control does not count.
  if (m_Vertical.GetInput().IsBound() || m_Horizontal.GetInput().IsBound() || m_Front.GetInput().IsBound()) {
    context.m_uInputUsage |= 1u;
  }
  // Runs from 1 with the fast control at 0 to the full factor at 1: a factor of 4 with the control
  // at 0.5 gives 2.5.
  const float fast = 1.0f + (p->m_fFastModeFactor - 1.0f) * m_FastMode.GetValue(context);
  const float h = m_Horizontal.GetValue(context) * fast;
  const float v = m_Vertical.GetValue(context) * fast;
  const float f = m_Front.GetValue(context) * fast;
  KIV::GVector3 right, up, forward;
  // The target's rows are used as they are, without normalising, so a scaled matrix scales the
  // movement too. This branch needs no view direction and works with the eye on the interest.
  if (p->m_bTargetSpace) {
    const KIV::GMatrix& m = context.m_TargetFrame.m_Matrix;
    right = {m.m[0][0], m.m[0][1], m.m[0][2]};
    up = {m.m[1][0], m.m[1][1], m.m[1][2]};
    forward = {m.m[2][0], m.m[2][1], m.m[2][2]};
  } else {
    KIV::GVector3 d{context.m_vInterest.x - context.m_vPosition.x, context.m_vInterest.y - context.m_vPosition.y,
                    context.m_vInterest.z - context.m_vPosition.z};
    // Height is dropped from the view so that the front control moves level. Normalising below
    // keeps the speed independent of pitch: a view of (0, -5, 5) becomes (0, 0, 5) and then (0, 0,
    // 1).
    if (p->m_bUseWorldUp) {
      forward = {d.x, 0.0f, d.z};
      up = {0.0f, 1.0f, 0.0f};
    } else {
      forward = d;
    }
    const float length = forward.Length();
    // No view direction to move along (eye on the interest, or looking straight down in world-up mode).
    if (!(length > 1e-8f)) return;
    forward *= 1.0f / length;
    if (!p->m_bUseWorldUp) {
      const float along = context.m_vUp.Dot(forward);
      up = {context.m_vUp.x - forward.x * along, context.m_vUp.y - forward.y * along, context.m_vUp.z - forward.z * along};
      const float upLength = up.Length();
      if (!(upLength > 1e-8f)) return;
      up *= 1.0f / upLength;
    }
    up.Cross(right, forward);
  }
  // Scales the three axes alike. No time step enters here, so the control values count as this
  // update's displacement: h of 2 with a multiplier of 0.5 moves by one right vector.
  const float k = context.m_fInputSpeedMultiplier;
  const KIV::GVector3 move{(h * right.x + v * up.x + f * forward.x) * k, (h * right.y + v * up.y + f * forward.y) * k,
                           (h * right.z + v * up.z + f * forward.z) * k};
  if (!AnimFinite(move)) return;
  // With both flags the view slides without turning. With one, only that end moves, which changes
  // the direction or the distance between eye and interest.
  if (p->m_bApplyOnPosition) context.m_vPosition += move;
  if (p->m_bApplyOnInterest) context.m_vInterest += move;
  const float moved = move.Length();
  // Tiny moves neither log nor use up the single message of this activation.
  if (!m_bMoveLogged && moved > 0.01f && (p->m_bApplyOnPosition || p->m_bApplyOnInterest)) {
    CameraLibLog().Info("Mover: the controls move the %s by (%.2f, %.2f, %.2f)",
                        p->m_bApplyOnPosition && p->m_bApplyOnInterest ? "view"
                        : p->m_bApplyOnPosition                       ? "eye"
                                                                      : "interest",
                        move.x, move.y, move.z);
    m_bMoveLogged = true;
  }
}

}  // namespace cameralib

// The library's behaviour factory knows the animated behaviours and the mover.
const bool g_bAnimatedBehavioursRegistered = [] {
  using namespace cameralib;
  // Registration happens as a side effect of initialising the constant, during static
  // initialisation. A behaviour added to these needs its own add call below, which ties its type
  // identifier to the function that creates it.
  auto add = [](ECameraType type, FactoryTable<CZL_Behaviour>::Creator creator) {
    CZL_BehaviourFactory::RegisterLibraryType(GetCameraTypeId(type), creator);
  };
  add(ECameraType::BehavAnimPosition, &CreateWithAllocator<CZL_Behaviour, CZL_BehavAnimPosition>);
  add(ECameraType::BehavAnimOffset, &CreateWithAllocator<CZL_Behaviour, CZL_BehavAnimOffset>);
  add(ECameraType::BehavAnimZoom, &CreateWithAllocator<CZL_Behaviour, CZL_BehavAnimZoom>);
  add(ECameraType::BehavMover, &CreateWithAllocator<CZL_Behaviour, CZL_BehavMover>);
  return true;
}();
