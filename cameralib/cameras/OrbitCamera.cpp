#include "cameralib/cameras/OrbitCamera.h"

#include <cmath>

#include "cameralib/CameraData.h"
#include "cameralib/CameraTypeIds.h"
#include "cameralib/VcrTrack.h"

namespace cameralib {

namespace {

// v in the frame's local space: its rotation transposed.
KIV::GVector3 IntoOrbitFrame(const KIV::GVector3& v, const KIV::GMatrix& f) {
  return {v.x * f.m[0][0] + v.y * f.m[0][1] + v.z * f.m[0][2], v.x * f.m[1][0] + v.y * f.m[1][1] + v.z * f.m[1][2],
          v.x * f.m[2][0] + v.y * f.m[2][1] + v.z * f.m[2][2]};
}

KIV::GVector3 UnitOrZero(KIV::GVector3 v) {
  const float length = v.Length();
  if (!(length > 1e-6f)) return {};
  v *= 1.0f / length;
  return v;
}

}  // namespace

const CObjectId& CZL_OrbitCamera::SZL_Params::GetClassID() const { return GetCameraTypeId(ECameraType::OrbitCamera); }

CZL_OrbitCamera::CZL_OrbitCamera() {
  m_CollisionHandler.Bind(this, &CZL_OrbitCamera::OnCollision);
  m_CollisionHandler.Subscribe("Camera/Collision");
}

CZL_OrbitCamera::~CZL_OrbitCamera() { m_CollisionHandler.Leave(); }

const CZL_OrbitCamera::SZL_Params* CZL_OrbitCamera::OrbitParams() const {
  static const SZL_Params s_defaults;
  const auto* record = dynamic_cast<const SZL_Params*>(m_pParams);
  return record != nullptr ? record : &s_defaults;
}

void CZL_OrbitCamera::Activate(SZL_CameraData& context) {
  CZL_Camera::Activate(context);
  const SZL_Params& p = *OrbitParams();
  m_bReset = false;
  m_Horizontal.SetParams(context, p.m_HorizController);
  m_Vertical.SetParams(context, p.m_VerticalController);
  m_vEye = p.m_DefaultLocalPos;
  m_fLowest = std::sin(p.m_fMinVerticalAngle) * p.m_fDistance;
  m_fHighest = std::sin(p.m_fMaxVerticalAngle) * p.m_fDistance;
  m_Distance.SetHalvingTimes(p.m_fDistanceHanvingTime, 1.0f / 60.0f, m_Distance.m_fMaxStep);
  m_Distance.Reset(p.m_fDistanceHanvingTime, p.m_fDistance);
}

const KIV::GMatrix& CZL_OrbitCamera::GetTargetFrame(SZL_CameraData& context) { return GetCameraTargetFrame(context); }

void CZL_OrbitCamera::UpdateOrbit(SZL_CameraData& context, const KIV::GMatrix& frame) {
  const SZL_Params& p = *OrbitParams();
  const float dt = context.m_fRealTimeStep;
  const float h = m_Horizontal.GetValue(context) * p.m_vLinearVelocity.x * dt;
  const float v = m_Vertical.GetValue(context) * p.m_vLinearVelocity.y * dt;
  if (p.m_bScreenSpaceRotation) {
    KIV::GVector3 view;
    context.m_vInterest.Subtract(context.m_vPosition, view);
    KIV::GVector3 right;
    UnitOrZero(view).Cross(right, UnitOrZero(context.m_vUp));
    const KIV::GVector3 localRight = IntoOrbitFrame(right, frame);
    const KIV::GVector3 localUp = IntoOrbitFrame(context.m_vUp, frame);
    m_vEye.x += localRight.x * h + localUp.x * v;
    m_vEye.y += localRight.y * h + localUp.y * v;
    m_vEye.z += localRight.z * h + localUp.z * v;
  } else {
    m_vEye.y += v;
    m_vEye.x += m_vEye.x * h;
    m_vEye.z += m_vEye.z * h;
  }
  if (m_vEye.y < m_fLowest) m_vEye.y = m_fLowest;
  if (m_vEye.y > m_fHighest) m_vEye.y = m_fHighest;
  if (m_bReset) {
    m_Distance.Reset(m_Distance.m_fHalvingTime, p.m_fCollisionDistance);
    m_bReset = false;
  }
  m_Distance.Update(dt, p.m_fDistance);
  const float length = m_vEye.Length();
  // An eye at the centre has no direction to scale along.
  if (length > 1e-6f && std::isfinite(length)) m_vEye *= m_Distance.GetValue() / length;
}

}  // namespace cameralib
