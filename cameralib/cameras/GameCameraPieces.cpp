#include "cameralib/cameras/GameCameraPieces.h"

#include <cmath>

#include "cameralib/BaseTarget.h"
#include "cameralib/CameraData.h"
#include "cameralib/CameraTypeIds.h"
#include "genericlib/math/Ran0Random.h"
#include "physics/splines/SampledSpline.h"

namespace cameralib {

namespace {

// The one generator of the spline TV cameras' side draws, made on first use.
int32_t& SplineTvSideState() {
  static int32_t s_state = 1;
  return s_state;
}

float ClampUnit(float v) { return v < -1.0f ? -1.0f : (v > 1.0f ? 1.0f : v); }

}  // namespace

const CObjectId& CZL_Plx2001Camera::SZL_Params::GetClassID() const { return GetCameraTypeId(ECameraType::Plx2001Camera); }

void CZL_Plx2001Camera::ComputeAngles(const SZL_CameraData& context) {
  static const SZL_Params s_defaults;
  const auto* model = dynamic_cast<const SZL_Params*>(FindModelParams(context.m_TargetFrame.m_ModelHash));
  const SZL_Params& p = model != nullptr ? *model : s_defaults;
  KIV::GMatrix m = KIV::GMatrix::IDENTITY;
  if (context.m_pTarget != nullptr) {
    m = context.m_pTarget->GetMatrix(p.m_iTargetPartIndex);
  } else {
    GetCameraTargetMatrix(context, m);
  }
  m_bLookingBack = p.m_bDisableLoockingBack ? false : context.m_bLookBack;
  const SZL_TargetFrame& frame = context.m_TargetFrame;
  if (frame.m_fSpeed > 5.0f) {
    m_fYaw = std::atan2(frame.m_vVelocity.x, frame.m_vVelocity.z);
  } else {
    m_fYaw = std::atan2(m.m[2][0], m.m[2][2]);
  }
  m_fPitch = -std::asin(ClampUnit(m.m[2][1])) * p.m_fAngleXFactor;
  if (m_bLookingBack) m_fPitch = -m_fPitch;
}

const CObjectId& CZL_SplineTVCamera::SZL_Params::GetClassID() const {
  return GetCameraTypeId(ECameraType::SplineTVCamera);
}

void CZL_SplineTVCamera::ResetSideGenerator(int seed) { SplineTvSideState() = seed; }

bool CZL_SplineTVCamera::Place(const SZL_CameraData& context, float position, const CZL_SampledSpline* spline) {
  if (spline == nullptr || spline->SampleCount <= 0 || !std::isfinite(position)) return false;
  static const SZL_Params s_defaults;
  const auto* model = dynamic_cast<const SZL_Params*>(FindModelParams(context.m_TargetFrame.m_ModelHash));
  const SZL_Params& p = model != nullptr ? *model : s_defaults;
  const float placement = spline->Length < 200.0f ? position + 10.0f : position + p.m_fPlaceDistance;
  // The samples count their distance to the end of the track.
  const CZL_SplineInfo* sample = spline->GetSplineInfo(spline->GetSampleIndexAtDistance(spline->Length - placement));
  if (sample == nullptr) return false;
  m_fStartDistance = position - 4.0f;
  m_fChangeDistance = placement + p.m_fChangeDistance;
  m_vPosition = sample->Point;
  m_vPosition.y += p.m_fPlaceHeight;
  if (p.m_bRandomSidePosition) m_bOtherSide = Ran0Random::NextFloat(SplineTvSideState()) * 0.9999f >= 0.5f;
  // The other side lies towards the right border.
  const float shift = m_bOtherSide ? -p.m_fSideDisplacement : p.m_fSideDisplacement;
  m_vPosition.x += sample->Side.x * shift;
  m_vPosition.y += sample->Side.y * shift;
  m_vPosition.z += sample->Side.z * shift;
  return true;
}

}  // namespace cameralib
