/*
 * Computes, frame by frame, the camera's field of view, clipping planes, eye, interest and up
 * vector. Each behaviour reads its own record and the shared SZL_CameraData, works in local
 * variables and writes the result back, so whatever runs next on the same context builds on it. An
 * Update without a record returns at once, and those that move the eye check position and interest
 * for finite numbers before storing either. Activate resets the state that is carried between
 * frames, such as filters, angles and elapsed time. At load time the last block registers a
 * creator for each behaviour under its type id.
 */
#include "cameralib/FramingBehaviours.h"

#include <cmath>

#include "cameralib/BaseTarget.h"
#include "cameralib/CameraData.h"
#include "cameralib/CameraLibLog.h"
#include "cameralib/CameraTypeIds.h"
#include "cameralib/CollisionBehaviours.h"
#include "cameralib/cameras/Factories.h"
#include "gamelibs/util/Geometry.h"
#include "genericlib/math/CameraMath.h"
#include "genericlib/math/GMatrix.h"

namespace cameralib {

namespace framing_detail {

// Matrices act on row vectors: rows 0 to 2 hold the axes and row 3 the origin.
inline KIV::GVector3 FTranslation(const KIV::GMatrix& m) { return {m.m[3][0], m.m[3][1], m.m[3][2]}; }
inline KIV::GVector3 FRow(const KIV::GMatrix& m, int row) { return {m.m[row][0], m.m[row][1], m.m[row][2]}; }
// v expressed in the axes of m: v.x row 0 + v.y row 1 + v.z row 2.
inline KIV::GVector3 FInAxes(const KIV::GMatrix& m, const KIV::GVector3& v) {
  // Row 3 is left out, so this turns an offset without moving it; callers add the origin
  // themselves.
  return {v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0], v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1],
          v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2]};
}
inline bool FFinite(const KIV::GVector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace framing_detail

using namespace framing_detail;

// ---- automatic focal ----------------------------------------------------------------------------------

void CZL_BehavAutoFocal::Update(SZL_CameraData& context) {
  const auto* p = static_cast<const SZL_Params*>(m_pParams);
  if (p == nullptr || context.m_pTarget == nullptr) return;
  const KIV::GVector3 part = FTranslation(context.m_pTarget->GetMatrix(p->m_iTargetPartIndex));
  const float dx = context.m_vPosition.x - part.x, dy = context.m_vPosition.y - part.y,
              dz = context.m_vPosition.z - part.z;
  // Half the width over the distance gives half the angle. A width of 5 seen from 5 away gives 2
  // atan(0.5) = 0.927 rad, about 53 degrees. At distance 0 atan2 still answers, with a half angle
  // of 90 degrees.
  const float fov = 2.0f * std::atan2(p->m_fFocalWidth * 0.5f, std::sqrt(dx * dx + dy * dy + dz * dz));
  // A width of 0 or less gives no positive angle, and a NaN fails the test too; the context then
  // keeps its field of view.
  if (fov > 0.0f) context.m_fFov = fov;
}

// ---- speed to focal -----------------------------------------------------------------------------------

void CZL_BehavSpeedToFocal::Update(SZL_CameraData& context) {
  const auto* p = static_cast<const SZL_Params*>(m_pParams);
  if (p == nullptr) return;
  // The ratio is not clamped, because tanh flattens it outside the range. Equal speeds in the
  // record divide by zero: an infinite r ends at k = 0 or 1, and 0/0 is rejected by the finite
  // test below.
  const float r = (context.m_fTargetSpeed - p->MinSpeed) / (p->MaxSpeed - p->MinSpeed);
  // The ends of the range do not reach the record's focals: r = 0 gives k = 0.12 and r = 1 gives
  // 0.88, so the default 60 to 80 degrees runs from about 62.4 to 77.6 between MinSpeed and
  // MaxSpeed.
  const float k = std::tanh((r - 0.5f) * 2.0f) * 0.5f + 0.5f;
  const float fov = p->MinSpeedFocal + (p->MaxSpeedFocal - p->MinSpeedFocal) * k;
  if (fov > 0.0f && std::isfinite(fov)) context.m_fFov = fov;
}

// ---- near-plane adjuster ------------------------------------------------------------------------------

void CZL_NearplaneAdjuster::Update(SZL_CameraData& context) {
  const auto* p = static_cast<const SZL_Params*>(m_pParams);
  if (p == nullptr) return;
  const float degrees = context.m_fFov * 57.295776f;
  // A closed or inverted view has no zoom to follow.
  if (!(degrees > 0.0f)) return;
  // A neutral angle of 20 against a view of 40 degrees gives 0.5, so a wide view brings the near
  // plane closer and a narrow one pushes it out.
  const float a = p->m_fNeutralDegFocal / degrees;
  // A tiny angle can overflow the quotient, and the zoom factor is multiplied in place, so an
  // infinity would stay in it.
  if (!std::isfinite(a)) return;
  context.m_fZoomFactor *= a;
  float n = a * context.m_fNear;
  if (n > p->m_MaxNearPlane) {
    n = p->m_MaxNearPlane;
  } else if (n < p->m_MinNearPlane) {
    n = p->m_MinNearPlane;
  }
  // With a minimum of 0 the clamp can return 0, which is not stored; the near plane stays above 0.
  if (n > 0.0f) context.m_fNear = n;
}

// ---- quick watch --------------------------------------------------------------------------------------

void CZL_BehavQuickWatch::Activate(SZL_CameraData& context) {
  const auto* p = static_cast<const SZL_Params*>(m_pParams);
  if (p == nullptr) return;
  m_Input.Bind(context, p->m_szInputScript, p->m_szPositiveCommand, p->m_szNegativeCommand);
  // The filter's present maximum step is handed back to it, so only the times change.
  m_Transition.SetHalvingTimes(p->m_fTransitionHalvingTime, 1.0f / 60.0f, m_Transition.m_fMaxStep);
  m_fWatchAmount = 0.0f;
  m_bSnapped = false;
  m_bWatchLogged = false;
}

void CZL_BehavQuickWatch::Update(SZL_CameraData& context) {
  const auto* p = static_cast<const SZL_Params*>(m_pParams);
  if (p == nullptr) return;
  const float step = std::isfinite(context.m_fTimeStep) ? context.m_fTimeStep : 0.0f;
  // The filter runs on the signed input, so its value passes through 0 when the player changes
  // from one command to the other.
  m_Transition.Update(step, SignedPow(m_Input.GetValue(context), p->m_fInputExponent));
  float e = m_Transition.GetValue();
  if (!std::isfinite(e)) e = 0.0f;
  // The offer carries the signed amount, so it has to come before the sign is folded away below.
  if (p->m_bExclusive) context.OfferQuickWatch(this, e);
  KIV::GVector3 local = p->m_vLocalPosition;
  KIV::GVector3 at = p->m_vTargetAtOffset;
  // The negative command mirrors the watch to the other side of the target.
  if (e < 0.0f) {
    local.x = -local.x;
    at.x = -at.x;
    e = -e;
  }
  // The reference matrix is read after this refresh, and the lambdas below hold it by reference.
  context.m_TargetFrame.RefreshReference();
  const KIV::GMatrix& m = context.m_TargetFrame.m_ReferenceMatrix;
  auto along = [&m](const KIV::GVector3& v) {
    return KIV::GVector3{v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0], v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1],
                         v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2]};
  };
  const KIV::GVector3 centre{m.m[3][0], m.m[3][1], m.m[3][2]};
  // A relative offset starts from the present eye or interest, any other from the origin of the
  // target's frame; both are turned into the frame's axes.
  auto place = [&](const KIV::GVector3& offset, bool relative, const KIV::GVector3& from) {
    const KIV::GVector3 d = along(offset);
    const KIV::GVector3& base = relative ? from : centre;
    return KIV::GVector3{base.x + d.x, base.y + d.y, base.z + d.z};
  };
  // Taken after the flip, so a record whose own x is negative counts as left on a positive press.
  const bool mirrored = local.x < 0.0f;
  const KIV::GVector3 watchEye = place(local, p->m_bRelativePosition, context.m_vPosition);
  const KIV::GVector3 watchAt = place(at, p->m_bRelativeInterest, context.m_vInterest);
  const float current = context.m_fFov * 57.2957763671875f;
  // A focal of 0 or less, such as the default -1, stands for the current one, which makes the
  // focal blend change nothing.
  const float focal = p->m_fDegFocal > 0.0f ? p->m_fDegFocal : current;
  if (!p->m_bSmooth) {
    // The filter still runs without smoothing, so the view jumps when the filtered amount crosses
    // one half. The jump is marked as a cut in both directions.
    const bool snapped = e >= 0.5f;
    e = snapped ? 1.0f : 0.0f;
    if (snapped != m_bSnapped) context.MarkCut();
    m_bSnapped = snapped;
  }
  m_fWatchAmount = e;
  const float blendedFocal = current + (focal - current) * e;
  auto move = [&](const KIV::GVector3& from, const KIV::GVector3& to) {
    switch (p->m_eTransitionType) {
      case filters::eLinearInterpolation:
        return KIV::GVector3{from.x + (to.x - from.x) * e, from.y + (to.y - from.y) * e, from.z + (to.z - from.z) * e};
      case filters::eSphericalInterpolation: {
        KIV::GVector3 out;
        // Both curved transitions work on vectors from the frame's origin, so the eye swings
        // around the target instead of passing through it.
        SlerpVector3Step(out, e, {from.x - centre.x, from.y - centre.y, from.z - centre.z},
                         {to.x - centre.x, to.y - centre.y, to.z - centre.z}, false);
        return KIV::GVector3{centre.x + out.x, centre.y + out.y, centre.z + out.z};
      }
      default: {
        KIV::GVector3 axis{m.m[1][0], m.m[1][1], m.m[1][2]};
        const float length = axis.Length();
        // A frame whose up row has almost no length falls back to world up rather than dividing by
        // nearly 0.
        axis = length > 1e-8f ? KIV::GVector3{axis.x / length, axis.y / length, axis.z / length} : KIV::GVector3{0.0f, 1.0f, 0.0f};
        const KIV::GVector3 out = InterpolateAroundAxis({from.x - centre.x, from.y - centre.y, from.z - centre.z},
                                                        {to.x - centre.x, to.y - centre.y, to.z - centre.z}, e, axis);
        return KIV::GVector3{centre.x + out.x, centre.y + out.y, centre.z + out.z};
      }
    }
  };
  const KIV::GVector3 eye = move(context.m_vPosition, watchEye);
  const KIV::GVector3 interest = move(context.m_vInterest, watchAt);
  auto finite = [](const KIV::GVector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); };
  // A record or frame that would put non-numbers into the view leaves it.
  if (!finite(eye) || !finite(interest)) return;
  context.m_vPosition = eye;
  context.m_vInterest = interest;
  // One line a press: the view has come more than half way to the watch point.
  if (e >= 0.5f && !m_bWatchLogged) {
    CameraLibLog().Info("QuickWatch: the view turns to the watch point on the %s, eye (%.2f, %.2f, %.2f)",
                        mirrored ? "left" : "right", eye.x, eye.y, eye.z);
    m_bWatchLogged = true;
  } else if (e < 0.1f) {
    // Rearmed below 0.1 and not at 0.5, so an amount that wavers between 0.4 and 0.6 is logged
    // once.
    m_bWatchLogged = false;
  }
  if (blendedFocal > 0.0f && std::isfinite(blendedFocal)) context.m_fFov = blendedFocal * 0.01745329238474369f;
  // A plane of 0 or less in the record leaves the context's plane alone. At e = 0.5 a near plane
  // of 0.2 with a record value of 0.1 becomes 0.15.
  if (p->m_fNearPlane > 0.0f) context.m_fNear += (p->m_fNearPlane - context.m_fNear) * e;
  if (p->m_fFarPlane > 0.0f) context.m_fFar += (p->m_fFarPlane - context.m_fFar) * e;
}

// ---- 2D quick watch -----------------------------------------------------------------------------------

void CZL_Behav2DQuickWatch::Activate(SZL_CameraData& context) {
  const auto* p = static_cast<const SZL_Params*>(m_pParams);
  if (p != nullptr) {
    m_Horizontal.SetParams(context, p->m_Horizontal);
    m_FrontBack.SetParams(context, p->m_FrontBack);
  }
  m_fAngle = 0.0f;
  // No real time step equals -1, so the first filtered frame computes its factor.
  m_fLastTimeStep = -1.0f;
  m_fFactor = 1.0f;
}

void CZL_Behav2DQuickWatch::Update(SZL_CameraData& context) {
  const auto* p = static_cast<const SZL_Params*>(m_pParams);
  if (p == nullptr || context.m_pTarget == nullptr) return;
  const float x = m_Horizontal.GetValue(context);
  const float y = m_FrontBack.GetValue(context);

  // The pivot frame.
  KIV::GMatrix frame = context.m_pTarget->GetMatrix(0);
  if (p->m_bUseWorldUp) {
    // Only the horizontal part of the target's forward axis is used, so its pitch and roll do not
    // tilt the pivot frame. A target pointing straight up or down has none and takes world Z.
    float fx = frame.m[2][0], fz = frame.m[2][2];
    const float flat = std::sqrt(fx * fx + fz * fz);
    if (flat > 1e-6f) {
      fx /= flat;
      fz /= flat;
    } else {
      fx = 0.0f;
      fz = 1.0f;
    }
    // For a forward of (0, 0, 1) the rows are (-1, 0, 0), (0, 1, 0) and (0, 0, 1).
    const float rows[3][3] = {{-fz, 0.0f, fx}, {0.0f, 1.0f, 0.0f}, {fx, 0.0f, fz}};
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) frame.m[r][c] = rows[r][c];
    }
  }
  // The offset follows the flattened axes when world up is used. The frame is a copy, so moving
  // its origin leaves the target's matrix as it was.
  const KIV::GVector3 shift = FInAxes(frame, p->m_vInterestOffset);
  frame.m[3][0] += shift.x;
  frame.m[3][1] += shift.y;
  frame.m[3][2] += shift.z;

  KIV::GVector3 localPosition, localInterest;
  TransformPointToLocalCopy(context.m_vPosition, localPosition, frame);
  TransformPointToLocalCopy(context.m_vInterest, localInterest, frame);

  // The angle the stick points at: forward 0, sideways +-90 degrees, back 180; a stick pushed part
  // of the way sideways turns less.
  const float c = -y;
  const float m2 = x * x + c * c;
  const float g = m2 > 1e-10f ? std::atan2(x, c) : 0.0f;
  // A full push (m2 = 1) gives g itself. Half a push sideways, x = 0.5 and c = 0, gives 90 x 0.25
  // = 22.5 degrees; half a push back gives 180 x 0.625 = 112.5. Fully back, c + 1 is 0 and the
  // angle stays 180.
  const float wanted = g + g * (m2 - 1.0f) * (c + 1.0f);

  const float delta = AngleDifference(wanted, m_fAngle);
  const float dt = context.m_fTimeStep;
  if (std::fabs(delta) < p->m_fMaxFilteredAngleDeg * 0.017453292f) {
    if (dt != m_fLastTimeStep) {
      m_fLastTimeStep = dt;
      // With a step of 1/60 s and a halving time of 0.1 s the factor is about 0.109, so half of
      // the difference is left after six frames. A step of 0 gives 0 and the angle stands still.
      m_fFactor = p->m_fRotationFilterHalvingTime > 0.0f ? 1.0f - std::pow(0.5f, dt / p->m_fRotationFilterHalvingTime)
                                                         : 1.0f;
      ++m_uFactorComputations;
    }
    m_fAngle += m_fFactor * delta;
  } else if (dt >= 1e-10f) {
    // A large turn is taken whole, but not while time stands still.
    m_fAngle = wanted;
  }
  // The next angle is built on this one, so a NaN left here would never go away.
  if (!std::isfinite(m_fAngle)) m_fAngle = 0.0f;

  KIV::GMatrix rotation, toWorld;
  KIV::GMatrix::FromUnitAxisAngle({0.0f, 1.0f, 0.0f}, rotation, m_fAngle);
  // The turn happens about the pivot's own up axis first, then the frame carries the points back
  // to the world.
  rotation.Multiply(toWorld, frame);
  KIV::GVector3 position, interest;
  KIV::GMatrix::TransformCoord(position, localPosition, toWorld);
  KIV::GMatrix::TransformCoord(interest, localInterest, toWorld);
  if (!FFinite(position) || !FFinite(interest)) return;
  context.m_vPosition = position;
  context.m_vInterest = interest;
}

// ---- direction-aligned camera -------------------------------------------------------------------------

CZL_DirAlignCamBehav::CZL_DirAlignCamBehav() {
  m_CollisionHandler.Subscribe(CZL_BehavCollision::kCollisionEvent);
  m_CollisionHandler.Bind(this, &CZL_DirAlignCamBehav::OnCollision);
}

// The handler holds a pointer to this object, so it leaves before the object goes away.
CZL_DirAlignCamBehav::~CZL_DirAlignCamBehav() { m_CollisionHandler.Leave(); }

void CZL_DirAlignCamBehav::OnCollision() {
  const auto* p = static_cast<const SZL_Params*>(m_pParams);
  // The time starts at 0, so with the default 6 seconds a collision in the first 6 seconds of
  // updates does not flip the side. A flip shows at the next Update.
  if (p == nullptr || !p->m_bChangeSideOnCollision || m_fSideTime < p->m_fSidePersistencyTime) return;
  m_fSideTime = 0.0f;
  m_bOtherSide = !m_bOtherSide;
}

void CZL_DirAlignCamBehav::Update(SZL_CameraData& context) {
  const auto* p = static_cast<const SZL_Params*>(m_pParams);
  if (p == nullptr || m_pDirection == nullptr) return;
  m_fSideTime += context.m_fTimeStep;
  const KIV::GVector3 view{context.m_vInterest.x - context.m_vPosition.x, context.m_vInterest.y - context.m_vPosition.y,
                           context.m_vInterest.z - context.m_vPosition.z};
  // With eye and interest at one point there is no view direction to build a frame from; the
  // negated test also stops a NaN.
  if (!(view.LengthSquared() > 1e-12f)) return;
  KIV::GMatrix frame;
  LookAtFrame::Set(frame, context.m_vPosition, context.m_vInterest, context.m_vUp);
  PlaceOnAxisCircle(frame, m_pDirection->x, m_pDirection->z, p->m_fCameraDistance, p->m_fTargetDistance,
                    m_bOtherSide ? 2 : 1);
  KIV::GVector3 position = FTranslation(frame);
  // A height of 0 is level with the target; a negative one keeps the height from the placement.
  if (p->m_fCameraHeightFromTarget >= 0.0f) position.y = context.m_vTargetPosition.y + p->m_fCameraHeightFromTarget;
  const KIV::GVector3 up = FRow(frame, 1), forward = FRow(frame, 2);
  // The interest is measured from the raised position along the frame's forward axis, so changing
  // the height shifts the view without tilting it.
  const KIV::GVector3 interest{position.x + forward.x * p->m_fTargetDistance,
                               position.y + forward.y * p->m_fTargetDistance,
                               position.z + forward.z * p->m_fTargetDistance};
  if (!FFinite(position) || !FFinite(interest) || !FFinite(up)) return;
  context.m_vPosition = position;
  context.m_vUp = up;
  context.m_vInterest = interest;
}

// ---- constant rotation --------------------------------------------------------------------------------

void CZL_BehavConstantRotation::Activate(SZL_CameraData& context) {
  (void)context;
  m_fElapsed = 0.0f;
}

void CZL_BehavConstantRotation::Update(SZL_CameraData& context) {
  const auto* p = static_cast<const SZL_Params*>(m_pParams);
  if (p == nullptr || context.m_pTarget == nullptr) return;
  const KIV::GMatrix& target = context.m_pTarget->GetMatrix(0);
  const KIV::GVector3 shift = FInAxes(target, p->m_vOffset);
  const KIV::GVector3 pivot{target.m[3][0] + shift.x, target.m[3][1] + shift.y, target.m[3][2] + shift.z};
  KIV::GMatrix rotation;
  // The angle comes from the total time, not from a step per frame: 10 degrees per second after 3
  // seconds is 30 degrees. The first update turns by 0, as the time is added at the end.
  KIV::GMatrix::FromAxisAngle(rotation, p->m_vAxis, p->m_fDegreesPerSeconds * m_fElapsed * 0.017453292f);
  const auto turn = [&](const KIV::GVector3& point) {
    KIV::GVector3 v{point.x - pivot.x, point.y - pivot.y, point.z - pivot.z};
    v.RotateBy(rotation);
    return KIV::GVector3{pivot.x + v.x, pivot.y + v.y, pivot.z + v.z};
  };
  const KIV::GVector3 position = turn(context.m_vPosition), interest = turn(context.m_vInterest);
  if (FFinite(position) && FFinite(interest)) {
    context.m_vPosition = position;
    context.m_vInterest = interest;
    // The up vector returns to world up whatever the record's axis is.
    context.m_vUp = {0.0f, 1.0f, 0.0f};
  }
  // Real time: the rotation keeps its pace in slow motion.
  m_fElapsed += context.m_fRealTimeStep;
}

}  // namespace cameralib

// The library's behaviour factory knows the framing behaviours.
const bool g_bFramingBehavioursRegistered = [] {
  using namespace cameralib;
  // Runs during static initialisation; a new behaviour needs its own line here.
  auto add = [](ECameraType type, FactoryTable<CZL_Behaviour>::Creator creator) {
    CZL_BehaviourFactory::RegisterLibraryType(GetCameraTypeId(type), creator);
  };
  add(ECameraType::BehavAutoFocal, &CreateWithAllocator<CZL_Behaviour, CZL_BehavAutoFocal>);
  add(ECameraType::BehavSpeedToFocal, &CreateWithAllocator<CZL_Behaviour, CZL_BehavSpeedToFocal>);
  add(ECameraType::NearplaneAdjuster, &CreateWithAllocator<CZL_Behaviour, CZL_NearplaneAdjuster>);
  add(ECameraType::BehavQuickWatch, &CreateWithAllocator<CZL_Behaviour, CZL_BehavQuickWatch>);
  add(ECameraType::Behav2DQuickWatch, &CreateWithAllocator<CZL_Behaviour, CZL_Behav2DQuickWatch>);
  add(ECameraType::DirAlignCamBehav, &CreateWithAllocator<CZL_Behaviour, CZL_DirAlignCamBehav>);
  add(ECameraType::BehavConstantRotation, &CreateWithAllocator<CZL_Behaviour, CZL_BehavConstantRotation>);
  return true;
}();
