// The zoom, replay zoom, extra focal and camera modifier behaviours: the field of view, the near
// plane and small offsets of the view that controls and state variables of the target drive.
#include <cmath>

#include "cameralib/CameraData.h"
#include "cameralib/CameraTypeIds.h"
#include "cameralib/MotionRecords.h"
#include "cameralib/cameras/Factories.h"

namespace cameralib {

namespace zoom_detail {

constexpr float kZoomDegToRad = 0.017453292f;
constexpr float kZoomRadToDeg = 57.295776f;

bool ZoomFinite(const KIV::GVector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// v in world space from the rows (right, up, forward) of the matrix.
KIV::GVector3 ZoomRotate(const KIV::GMatrix& m, const KIV::GVector3& v) {
  // Row 3, the translation, is left out because v is an offset, not a point.
  return {v.x * m.m[0][0] + v.y * m.m[1][0] + v.z * m.m[2][0], v.x * m.m[0][1] + v.y * m.m[1][1] + v.z * m.m[2][1],
          v.x * m.m[0][2] + v.y * m.m[1][2] + v.z * m.m[2][2]};
}

// The depth of field moved towards the zoomed values by w.
void ZoomDof(SZL_CameraData& context, float intensity, float range, float w) {
  // One NaN weight would stay in the depth of field values, since each result is built on the
  // previous one. The weight is not clamped here.
  if (!std::isfinite(w)) return;
  auto& dof = context.m_AfterEffects.Dof;
  dof.Intensity += (intensity - dof.Intensity) * w;
  dof.FocusRange += (range - dof.FocusRange) * w;
}

}  // namespace zoom_detail

using namespace zoom_detail;

// ---- zoom

void CZL_BehavZoom::Activate(SZL_CameraData& context) {
  const auto* p = static_cast<const SZL_Params*>(m_pParams);
  // During a switch the zoom control is not set up again and keeps the parameters it had.
  if (p == nullptr || context.m_bSwitchInProgress) return;
  if (p->PreserveInitialValue) {
    // The control works in degrees while the context keeps radians, hence the conversion here and
    // the reverse one in Update.
    m_Zoom.SetParams(context, &p->m_sZoomControl, context.m_fFov * kZoomRadToDeg);
  } else {
    m_Zoom.SetParams(context, &p->m_sZoomControl);
  }
}

void CZL_BehavZoom::Update(SZL_CameraData& context) {
  const auto* p = static_cast<const SZL_Params*>(m_pParams);
  if (p == nullptr) return;
  if (m_Zoom.GetInput().IsBound()) context.m_uInputUsage |= 4u;
  // Taken before m_fFov is overwritten, because the override below is scaled by the ratio of new
  // to old angle: from 60 to 30 degrees, an override of 50 becomes 25.
  const float before = context.m_fFov * kZoomRadToDeg;
  const float z = m_Zoom.GetValue(context);
  if (!std::isfinite(z)) return;
  if (z > 0.0f) context.m_fFov = z * kZoomDegToRad;
  if (context.m_fAfxFovOverride > 0.0f && before > 0.0f) {
    const float world = context.m_fAfxFovOverride * z / before;
    if (std::isfinite(world)) context.m_fAfxFovOverride = world;
  }
  if (p->m_bChangeDofIntensity) {
    // A negative accumulated value counts as zoomed in: -0.4 gives a weight of 0.4, while positive
    // values give 0 and leave the depth of field alone.
    const float w = -m_Zoom.GetAccumulated();
    ZoomDof(context, p->m_fZoomedDofIntensity, p->m_fZoomedDofRange, w > 0.0f ? w : 0.0f);
  }
}

// ---- replay zoom

void CZL_BehavReplayZoom::Activate(SZL_CameraData& context) {
  const auto* p = static_cast<const SZL_Params*>(m_pParams);
  if (p != nullptr) m_Zoom.SetParams(context, &p->m_sZoomControl);
}

void CZL_BehavReplayZoom::Update(SZL_CameraData& context) {
  const auto* p = static_cast<const SZL_Params*>(m_pParams);
  if (p == nullptr || context.m_bInterestFixed) return;
  if (m_Zoom.GetInput().IsBound()) context.m_uInputUsage |= 4u;
  // Here the control's value is a blend share, not an angle as in the zoom behaviour: 0 keeps the
  // current view and 1 goes all the way to the target's.
  const float z = m_Zoom.GetValue(context);
  const KIV::GMatrix& m = context.m_TargetFrame.m_Matrix;
  const float dx = context.m_vPosition.x - m.m[3][0], dy = context.m_vPosition.y - m.m[3][1],
              dz = context.m_vPosition.z - m.m[3][2];
  const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
  // The goal is the angle whose tangent is half size over distance. With half size 2 at distance 2
  // that is 0.785 radians, so a field of view of 1.0 and z = 0.5 give about 0.893. Using atan2
  // avoids a division when the camera sits on the target.
  const float f = context.m_fFov + (std::atan2(p->m_fTargetHalfSize, d) - context.m_fFov) * z;
  // A z that is not finite makes f not finite as well, so this test also protects the depth of
  // field, near plane and interest below.
  if (!std::isfinite(f)) return;
  if (p->m_bChangeDofIntensity) ZoomDof(context, p->m_fZoomedDofIntensity, p->m_fZoomedDofRange, z);
  // A blended field of view of 0 or less frames nothing: near plane and focal stay.
  if (f > 0.0f) {
    const float degrees = f * kZoomRadToDeg;
    // Narrowing the view below the nominal angle pushes the near plane out in proportion: nominal
    // 60 degrees and 0.1 at 20 degrees give 0.3. At the nominal angle or wider the nominal plane
    // is used.
    const float n = p->m_fNominalDegFocal > degrees ? p->m_fNominalNearPlane * p->m_fNominalDegFocal / degrees
                                                    : p->m_fNominalNearPlane;
    if (n > 0.0f && std::isfinite(n)) context.m_fNear = n;
    context.m_fFov = f;
  }
  const KIV::GVector3 shift = ZoomRotate(m, p->m_vTargetShift);
  // The shift is given along the target's axes and grows with z, so the point looked at slides
  // over as the zoom comes in.
  const KIV::GVector3 interest{context.m_vInterest.x + shift.x * z, context.m_vInterest.y + shift.y * z,
                               context.m_vInterest.z + shift.z * z};
  if (ZoomFinite(interest)) context.m_vInterest = interest;
}

// ---- extra focal

void CZL_BehavExtraFocal::Activate(SZL_CameraData& context) {
  const auto* p = static_cast<const SZL_Params*>(m_pParams);
  if (p != nullptr) m_Dependency.SetParams(context, &p->m_sDependency);
}

void CZL_BehavExtraFocal::Update(SZL_CameraData& context) {
  const auto* p = static_cast<const SZL_Params*>(m_pParams);
  if (p == nullptr) return;
  // A positive fixed value wins, and the dependency is then not evaluated at all.
  if (p->m_fExtraDegFocal > 0.0f) {
    context.m_fAfxFovOverride = p->m_fExtraDegFocal;
    return;
  }
  const float value = m_Dependency.GetParams() != nullptr ? m_Dependency.Evaluate(context) : 0.0f;
  // A result that is not finite is stored as 0, which the zoom behaviour treats as no override to
  // scale.
  context.m_fAfxFovOverride = std::isfinite(value) ? value : 0.0f;
}

// ---- camera modifier

void CZL_BehavCameraModifier::Activate(SZL_CameraData& context) {
  const auto* p = static_cast<const SZL_Params*>(m_pParams);
  if (p == nullptr) return;
  m_Dependency.SetParams(context, &p->m_sDependency);
  m_ExtraDependency.SetParams(context, &p->m_sExtraDependency);
}

void CZL_BehavCameraModifier::Update(SZL_CameraData& context) {
  const auto* p = static_cast<const SZL_Params*>(m_pParams);
  if (p == nullptr) return;
  const bool first = m_Dependency.GetStateVar() != nullptr, second = m_ExtraDependency.GetStateVar() != nullptr;
  float k = 0.0f;
  // With two state variables bound the strengths multiply, so 0.5 and 0.4 give 0.2 and either one
  // at 0 switches the modifier off. With neither bound k stays 0 and the view is left alone.
  if (first && second) k = m_Dependency.Evaluate(context) * m_ExtraDependency.Evaluate(context);
  else if (first) k = m_Dependency.Evaluate(context);
  else if (second) k = m_ExtraDependency.Evaluate(context);
  if (!std::isfinite(k) || k == 0.0f) return;
  const KIV::GMatrix& m = context.m_TargetFrame.m_Matrix;
  const KIV::GVector3 dp = ZoomRotate(m, p->m_vPositionDelta), di = ZoomRotate(m, p->m_vAtDelta);
  const KIV::GVector3 eye{context.m_vPosition.x + dp.x * k, context.m_vPosition.y + dp.y * k,
                          context.m_vPosition.z + dp.z * k};
  const KIV::GVector3 at{context.m_vInterest.x + di.x * k, context.m_vInterest.y + di.y * k,
                         context.m_vInterest.z + di.z * k};
  // The focal delta is in degrees: a delta of 10 at k = 0.5 adds 5 degrees, about 0.087 radians.
  const float fov = context.m_fFov + p->m_fFocalDelta * k * kZoomDegToRad;
  // All three results are tested before the first is stored, so the view changes as a whole or not
  // at all.
  if (!ZoomFinite(eye) || !ZoomFinite(at) || !std::isfinite(fov)) return;
  context.m_vPosition = eye;
  context.m_vInterest = at;
  context.m_fFov = fov;
}

}  // namespace cameralib

// The library's behaviour factory knows the zoom and focal behaviours.
const bool g_bZoomBehavioursRegistered = [] {
  using namespace cameralib;
  // This runs while the flag is being initialised, when statics of other source files may not
  // exist yet, so RegisterLibraryType has to work that early. A behaviour added to this file needs
  // its own add line below.
  auto add = [](ECameraType type, FactoryTable<CZL_Behaviour>::Creator creator) {
    CZL_BehaviourFactory::RegisterLibraryType(GetCameraTypeId(type), creator);
  };
  add(ECameraType::BehavZoom, &CreateWithAllocator<CZL_Behaviour, CZL_BehavZoom>);
  add(ECameraType::BehavReplayZoom, &CreateWithAllocator<CZL_Behaviour, CZL_BehavReplayZoom>);
  add(ECameraType::BehavExtraFocal, &CreateWithAllocator<CZL_Behaviour, CZL_BehavExtraFocal>);
  add(ECameraType::BehavCameraModifier, &CreateWithAllocator<CZL_Behaviour, CZL_BehavCameraModifier>);
  return true;
}();
