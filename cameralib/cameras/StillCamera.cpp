/*
 * Holds one view, taken over from the context or read from the record when the camera is
 * activated, and writes it back to the context on update. Activate fills the held eye, interest,
 * up and lens members; Update turns them into world space and applies them. A reset writes a new
 * view to the context first and then goes through Restart, so an activation that preserves state
 * picks that view up. Metadata and factory registration run while static objects are initialised.
 */
#include "cameralib/cameras/StillCamera.h"

#include <cmath>
#include <cstddef>

#include "cameralib/BaseTarget.h"
#include "cameralib/CameraData.h"
#include "cameralib/CameraTypeIds.h"
#include "cameralib/RecordInstancers.h"
#include "cameralib/TargetProvider.h"
#include "cameralib/cameras/Factories.h"
#include "genericlib/math/CameraMath.h"
#include "genericlib/meta/DescribeClass.h"

namespace cameralib {

namespace {

// Row 3 of a matrix holds its translation. Part 0 of the target is used, and without a target the
// matrix in the context's target frame takes its place.
KIV::GVector3 StillPartPosition(const SZL_CameraData& context) {
  const KIV::GMatrix& m = context.m_pTarget != nullptr ? context.m_pTarget->GetMatrix(0) : context.m_TargetFrame.m_Matrix;
  return {m.m[3][0], m.m[3][1], m.m[3][2]};
}

bool StillFinite(const KIV::GVector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

const CObjectId& CZL_StillCamera::SZL_Params::GetClassID() const { return GetCameraTypeId(ECameraType::StillCamera); }

// With a record of another type, or none, the held members keep their values and only the base
// activation runs.
void CZL_StillCamera::Activate(SZL_CameraData& context) {
  m_bFirstFrame = true;
  const auto* p = dynamic_cast<const SZL_Params*>(m_pParams);
  if (p != nullptr) {
    const KIV::GMatrix& vehicle = context.m_TargetFrame.m_Matrix;
    if (p->m_bPreserveState) {
      // When this is skipped, eye, interest and up stay as an earlier activation left them, or at
      // the defaults of the class; the lens values below are still taken.
      if (!p->m_bSkipPositionInitialization) {
        m_vEye = context.m_vPosition;
        m_vAt = context.m_vInterest;
        // The context's view is in world space, while Update reads a local view as relative to the
        // vehicle. The up vector is not converted, and Update writes it unconverted too.
        if (p->m_bLocalToVehicle) {
          TransformPointToLocal(m_vEye, vehicle);
          TransformPointToLocal(m_vAt, vehicle);
        }
        m_vUp = p->m_bPreserveStateIgnoreUp ? KIV::GVector3{0.0f, 1.0f, 0.0f} : context.m_vUp;
      }
      m_fFocal = context.m_fFov;
      m_fNear = context.m_fPreviousNear;
      m_fFar = context.m_fPreviousFar;
      m_fWorldDegFocal = context.m_fPreviousAfxFovOverride;
    } else {
      if (!p->m_bSkipPositionInitialization) {
        m_vEye = p->m_vPosition;
        m_vAt = p->m_vAt;
        m_vUp = p->m_vUp;
      }
      m_fFocal = p->m_fRadFocal;
      m_fNear = p->m_fNearPlane;
      m_fFar = p->m_fFarPlane;
      m_fWorldDegFocal = -1.0f;
    }
    if (p->m_bPreserveVisibility) {
      m_bShowVehicle = context.m_TargetFrame.m_bShowTarget;
      m_bShowCockpit = context.m_TargetFrame.m_bShowCockpit;
      m_bShowHelmet = context.m_TargetFrame.m_bShowHelmet;
    } else {
      m_bShowVehicle = p->m_bVehicleVisible;
      m_bShowCockpit = p->m_bCockpitVisible;
      m_bShowHelmet = p->m_bHelmetVisible;
    }
    // Configuring the toggles here is why Restart has to save and put back their state around an
    // activation.
    m_ResetPosition.SetParams(context, p->m_sResetPosConfig);
    m_ResetInterest.SetParams(context, p->m_sResetInterestConfig);
  }
  CZL_Camera::Activate(context);
}

void CZL_StillCamera::Restart(SZL_CameraData& context) {
  // The toggles keep their pressed state: a reset held down resets once.
  const CZL_ToogleInput position = m_ResetPosition;
  const CZL_ToogleInput interest = m_ResetInterest;
  // Activate reads the context again, so the caller must have written the reset view there before.
  // A camera that doesn't preserve state returns to its record's view instead.
  Deactivate(context);
  Activate(context);
  m_ResetPosition = position;
  m_ResetInterest = interest;
}

void CZL_StillCamera::Update(SZL_CameraData& context) {
  CZL_Camera::Update(context);
  const auto* p = dynamic_cast<const SZL_Params*>(m_pParams);
  if (p == nullptr) return;
  // A reset starts the camera again, so that a camera taking the view over takes this one.
  if (m_ResetPosition.WasTriggered(context)) {
    // A vehicle at (10, 0, 5) puts the eye at (14, 4, 9), looking back at (10, 0, 5). The offset
    // is along the world's axes, whichever way the vehicle faces.
    const KIV::GVector3 at = StillPartPosition(context);
    context.m_vPosition = {at.x + 4.0f, at.y + 4.0f, at.z + 4.0f};
    context.m_vInterest = at;
    Restart(context);
    // The held view is applied from the next update on; Activate has set m_bFirstFrame, so
    // incremental mode writes it once more as well.
    return;
  }
  // Only the interest moves, the eye stays where the context has it. When both resets fire in one
  // frame, the position reset has already returned above.
  if (m_ResetInterest.WasTriggered(context)) {
    context.m_vInterest = StillPartPosition(context);
    Restart(context);
    return;
  }
  // Incremental mode writes the view on the first update after an activation and then leaves the
  // context's view to others; otherwise it is written again on every update.
  if (!p->m_bIncrementalMode || m_bFirstFrame) {
    KIV::GVector3 eye = m_vEye;
    KIV::GVector3 at = m_vAt;
    if (p->m_bLocalToVehicle) {
      const KIV::GMatrix* frame = nullptr;
      // The target provider's matrix comes first, then the chosen part of the target, then the
      // target frame, which is there even when both pointers are null.
      if (context.m_pTargetProvider != nullptr) {
        frame = &context.m_pTargetProvider->GetMatrix();
      } else if (context.m_pTarget != nullptr) {
        frame = &context.m_pTarget->GetMatrix(p->m_iTargetPartIndex);
      } else {
        frame = &context.m_TargetFrame.m_Matrix;
      }
      KIV::GMatrix::TransformCoord(eye, m_vEye, *frame);
      KIV::GMatrix::TransformCoord(at, m_vAt, *frame);
    }
    // One NaN or infinity in the three vectors keeps the context's whole view, so eye, interest
    // and up are never mixed from two sources.
    if (StillFinite(eye) && StillFinite(at) && StillFinite(m_vUp)) {
      context.m_vPosition = eye;
      context.m_vInterest = at;
      context.m_vUp = m_vUp;
    }
    // Zero or a negative value, such as the -1 that near and far start with, leaves the context's
    // own value in place.
    if (m_fFocal > 0.0f) context.m_fFov = m_fFocal;
    if (m_fNear > 0.0f) context.m_fNear = m_fNear;
    if (m_fFar > 0.0f) context.m_fFar = m_fFar;
    context.m_fAfxFovOverride = m_fWorldDegFocal;
    m_bFirstFrame = false;
  }
  // Eye and interest move by the same step, so the view direction is kept: 30 units per second
  // over 1/60 s shifts both by 0.5. In incremental mode the step is added to the view already in
  // the context, otherwise to the held view just written.
  if (p->m_bFollowTarget && context.m_pTarget != nullptr) {
    const KIV::GVector3 v = context.m_pTarget->GetVelocity();
    if (StillFinite(v)) {
      const float dt = context.m_fTimeStep;
      context.m_vPosition = {context.m_vPosition.x + v.x * dt, context.m_vPosition.y + v.y * dt,
                             context.m_vPosition.z + v.z * dt};
      context.m_vInterest = {context.m_vInterest.x + v.x * dt, context.m_vInterest.y + v.y * dt,
                             context.m_vInterest.z + v.z * dt};
    }
  }
  context.m_TargetFrame.m_bShowTarget = m_bShowVehicle;
  context.m_TargetFrame.m_bShowCockpit = m_bShowCockpit;
  context.m_TargetFrame.m_bShowHelmet = m_bShowHelmet;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#define ZL_STILL(P, m) offsetof(P, m), sizeof(P::m)

KIV::Metadata::Class* CZL_StillCamera::SZL_Params::GetMetadata() {
  using P = CZL_StillCamera::SZL_Params;
  static const RecordInstancer<P> s_instancer;
  ClassInfo info{"cameralib::CZL_StillCameraSZL_Params", CZL_Camera::SZL_Params::GetMetadata(),
                 GetCameraTypeId(ECameraType::StillCamera).ToUInt64(), nullptr, &s_instancer};
  // The 17 must match the number of Add calls below, so a new property changes both.
  return DescribeClass<P, 17>(info, [](ClassProperties& p) {
    p.Add<GVector3>("m_vPosition", ZL_STILL(P, m_vPosition));
    p.Add<GVector3>("m_vAt", ZL_STILL(P, m_vAt));
    p.Add<GVector3>("m_vUp", ZL_STILL(P, m_vUp));
    p.Add<GReal>("m_fRadFocal", ZL_STILL(P, m_fRadFocal));
    p.Add<GBool>("m_bVehicleVisible", ZL_STILL(P, m_bVehicleVisible));
    p.Add<GBool>("m_bCockpitVisible", ZL_STILL(P, m_bCockpitVisible));
    p.Add<GBool>("m_bHelmetVisible", ZL_STILL(P, m_bHelmetVisible));
    p.Add<GBool>("m_bPreserveState", ZL_STILL(P, m_bPreserveState));
    p.Add<GBool>("m_bPreserveStateIgnoreUp", ZL_STILL(P, m_bPreserveStateIgnoreUp));
    p.Add<GBool>("m_bPreserveVisibility", ZL_STILL(P, m_bPreserveVisibility));
    p.Add<GBool>("m_bLocalToVehicle", ZL_STILL(P, m_bLocalToVehicle));
    p.Add<GBool>("m_bSkipPositionInitialization", ZL_STILL(P, m_bSkipPositionInitialization));
    p.Add<GBool>("m_bIncrementalMode", ZL_STILL(P, m_bIncrementalMode));
    p.Add<GBool>("m_bForceInterestDistance", ZL_STILL(P, m_bForceInterestDistance));
    p.Add<GBool>("m_bFollowTarget", ZL_STILL(P, m_bFollowTarget));
    p.Add<CZL_ToogleInput::SZL_Params>("m_sResetPosConfig", ZL_STILL(P, m_sResetPosConfig));
    p.Add<CZL_ToogleInput::SZL_Params>("m_sResetInterestConfig", ZL_STILL(P, m_sResetInterestConfig));
  });
}

#undef ZL_STILL
#pragma GCC diagnostic pop

}  // namespace cameralib

KIV::Metadata::Class* g_pStillCameraRecordMetadata = cameralib::CZL_StillCamera::SZL_Params::GetMetadata();
// The constant exists so that its initialiser runs at start-up and registers the type with the
// camera factory.
const bool g_bStillCameraRegistered = [] {
  using namespace cameralib;
  CZL_CameraFactory::RegisterLibraryType(GetCameraTypeId(ECameraType::StillCamera),
                                         &CreateWithAllocator<CZL_Camera, CZL_StillCamera>);
  return true;
}();
