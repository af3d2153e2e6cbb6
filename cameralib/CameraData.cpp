#include "cameralib/CameraData.h"

#include <cmath>
#include <cstddef>

#include "cameralib/BaseTarget.h"
#include "cameralib/TargetProvider.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/render/World.h"

namespace cameralib {

SZL_CameraData::SZL_CameraData() {
  // The world matrix of the starting view: the look-at frame of position, interest and up.
  KIV::GVector3 forward;
  m_vInterest.Subtract(m_vPosition, forward);
  forward.Normalize();
  KIV::GVector3 right;
  m_vUp.Cross(right, forward);
  right.Normalize();
  KIV::GVector3 up;
  forward.Cross(up, right);
  const KIV::GVector3* rows[4] = {&right, &up, &forward, &m_vPosition};
  for (int r = 0; r < 4; ++r) {
    m_Transformation.m[r][0] = rows[r]->x;
    m_Transformation.m[r][1] = rows[r]->y;
    m_Transformation.m[r][2] = rows[r]->z;
    m_Transformation.m[r][3] = r == 3 ? 1.0f : 0.0f;
  }
}

void SZL_CameraData::SetPosition(const KIV::GVector3& p) {
  const KIV::GVector3 d{p.x - m_vPosition.x, p.y - m_vPosition.y, p.z - m_vPosition.z};
  m_vFrameDisplacement += d;
  m_vInterest += d;
  m_vPosition = p;
}

void SZL_CameraData::SetUpFromAxisRoll(const KIV::GVector3& axis, float angle) {
  KIV::GVector3 view;
  m_vInterest.Subtract(m_vPosition, view);
  KIV::GVector3 n;
  axis.Cross(n, view);
  const float length = n.Length();
  // Looking along the axis leaves no side direction: a unit of zero would put NaN into the view.
  if (!(length > 1e-12f) || !std::isfinite(length)) return;
  n *= 1.0f / length;
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  m_vUp = {axis.x * c + n.x * s, axis.y * c + n.y * s, axis.z * c + n.z * s};
}

void SZL_CameraData::SetRoll(float angle) { SetUpFromAxisRoll({0.0f, 1.0f, 0.0f}, angle); }

bool SZL_CameraData::OfferQuickWatch(const CZL_Behaviour* behaviour, float& value) {
  if (std::fabs(value) > std::fabs(m_fQuickWatchValue)) {
    m_pQuickWatchCandidate = behaviour;
    m_fQuickWatchValue = value;
  }
  if (behaviour != nullptr && behaviour == m_pQuickWatchWinner) return true;
  value = 0.0f;
  return false;
}

void SZL_CameraData::EndQuickWatchFrame() {
  m_pQuickWatchWinner = m_pQuickWatchCandidate;
  m_pQuickWatchCandidate = nullptr;
  m_fQuickWatchValue = 0.0f;
}

void SZL_CameraData::BeginFrame() {
  m_fPreviousNear = m_fNear;
  m_fPreviousFar = m_fFar;
  m_fNear = 1.0f;
  m_fFar = 1000.0f;
  m_fPreviousAfxFovOverride = m_fAfxFovOverride;
  m_fAfxFovOverride = -1.0f;
  m_bAttached = false;
  m_pParentObject = nullptr;
  EndQuickWatchFrame();
  m_vPreviousFrameDisplacement = m_vFrameDisplacement;
  m_vFrameDisplacement.SetZero();
  m_pTargetProvider = nullptr;
  m_uCutCounter = 0;
  m_fZoomFactor = 1.0f;
  m_pCameraAfterEffects = nullptr;
  m_bLookBack = false;
  m_uInputUsage = 0;
}

KIV::Metadata::Class* SZL_CameraData::GetMetadata() {
  using D = SZL_CameraData;
  return DescribeClass<D, 3, kNotCreatable>({"CameraData"}, [](ClassProperties& p) {
    p.Add<GMatrix>("Transformation", offsetof(D, m_Transformation), sizeof(GMatrix));
    p.Add<GMatrix>("HelmetMatrix", offsetof(D, m_HelmetMatrix), sizeof(GMatrix));
    p.Add<GInt>("CurrentCameraMode", offsetof(D, m_iCurrentCameraMode), sizeof(GInt));
  });
}

void GetCameraTargetMatrix(const SZL_CameraData& context, KIV::GMatrix& out) {
  if (context.m_pTargetProvider != nullptr) {
    out = context.m_pTargetProvider->GetMatrix();
  } else if (context.m_pTarget != nullptr) {
    out = context.m_pTarget->GetMatrix(0);
  } else {
    out = KIV::GMatrix::IDENTITY;
  }
}

SZL_CameraFrame::SZL_CameraFrame(KIV::CWorld* world, int view, float timeStep)
    : m_fRealTimeStep(timeStep), m_fGameTimeStep(timeStep) {
  SetFromWorld(world, view);
}

SZL_CameraFrame::SZL_CameraFrame(KIV::CWorld* world, int view, float realTimeStep, float gameTimeStep, bool frameFlag)
    : m_fRealTimeStep(realTimeStep), m_fGameTimeStep(gameTimeStep), m_bFrameFlag(frameFlag) {
  SetFromWorld(world, view);
}

void SZL_CameraFrame::SetFromWorld(KIV::CWorld* world, int view) {
  m_pWorld = world;
  const KIV::CWorld::ViewData* data = world != nullptr ? world->GetViewData(view) : nullptr;
  m_pEngineCamera = data != nullptr ? data->camera : nullptr;
  m_fNear = data != nullptr ? data->nearPlane : 0.0f;
  m_fFar = data != nullptr ? data->farPlane : 0.0f;
  m_fRenderValue = data != nullptr ? data->renderValue : 0.0f;
  m_fAspectRatio = data != nullptr ? data->aspectRatio : 1.7777778f;
  m_pInputManager = data != nullptr ? data->inputManager : nullptr;
}

}  // namespace cameralib

// The camera data's class exists before the first manager publishes its data.
KIV::Metadata::Class* g_pCameraDataMetadata = cameralib::SZL_CameraData::GetMetadata();
