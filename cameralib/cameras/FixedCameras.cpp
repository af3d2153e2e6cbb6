/*
 * Writes a held view into the camera data each frame, after the base camera's own update has run.
 * The fixed camera derives its view from the matrix in its record; the freeze camera takes it from
 * the camera data on the first update after activation and replays it relative to the target
 * afterwards. Both check that the positions are finite before touching the view. At start-up the
 * static initialisers at the end describe the two records and register the two camera types with
 * the library's factory.
 */
#include "cameralib/cameras/FixedCameras.h"

#include <cmath>
#include <cstddef>

#include "cameralib/BaseTarget.h"
#include "cameralib/CameraData.h"
#include "cameralib/CameraTypeIds.h"
#include "cameralib/RecordInstancers.h"
#include "cameralib/cameras/Factories.h"
#include "genericlib/math/CameraMath.h"
#include "genericlib/meta/DescribeClass.h"

namespace cameralib {

namespace {

// Matrices here keep their axes in rows: 0 is right, 1 up, 2 forward and 3 the position. The
// fourth column is dropped.
KIV::GVector3 FixedRow(const KIV::GMatrix& m, int row) { return {m.m[row][0], m.m[row][1], m.m[row][2]}; }

bool FixedFinite(const KIV::GVector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// The target's matrix of that part; the target frame's without a target.
const KIV::GMatrix& FixedTargetMatrix(const SZL_CameraData& context, int part) {
  if (context.m_pTarget != nullptr) return context.m_pTarget->GetMatrix(part);
  return context.m_TargetFrame.m_Matrix;
}

}  // namespace

// ---- fixed camera

CZL_FixedCamera::SZL_Params::SZL_Params() {
  LookAtFrame::Set(m_CameraMatrix, {1.0f, 1.0f, 1.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
}

const CObjectId& CZL_FixedCamera::SZL_Params::GetClassID() const { return GetCameraTypeId(ECameraType::FixedCamera); }

void CZL_FixedCamera::Update(SZL_CameraData& context) {
  CZL_Camera::Update(context);
  // The cast gives null for a missing record and for one of another type alike; the frame then
  // stays as the base update left it.
  const auto* p = dynamic_cast<const SZL_Params*>(m_pParams);
  if (p == nullptr) return;
  KIV::GMatrix view = p->m_CameraMatrix;
  // The product goes into the local copy, so the record keeps its local frame for the next update.
  // For an unturned target at (10, 0, 5), a local eye of (1, 1, 1) becomes (11, 1, 6). Part 0 is
  // used here whatever m_iTargetPartIndex says.
  if (p->m_bLocalToTarget) p->m_CameraMatrix.Multiply(view, FixedTargetMatrix(context, 0));
  const KIV::GVector3 eye = FixedRow(view, 3);
  const KIV::GVector3 forward = FixedRow(view, 2);
  const KIV::GVector3 up = FixedRow(view, 1);
  // The interest lies one forward row ahead of the eye: eye (2, 1, 0) with forward (0, 0, 1) gives
  // (2, 1, 1). It carries a direction, not the distance to a subject.
  const KIV::GVector3 interest{eye.x + forward.x, eye.y + forward.y, eye.z + forward.z};
  // A frame that is not numbers leaves the view.
  if (FixedFinite(eye) && FixedFinite(interest) && FixedFinite(up)) {
    context.m_vPosition = eye;
    context.m_vInterest = interest;
    context.m_vUp = up;
  }
  // The record holds degrees and the camera data radians: 65 becomes about 1.134. Zero or less in
  // any of these three settings keeps the value already in the camera data.
  if (p->m_fDegFocal > 0.0f) context.m_fFov = p->m_fDegFocal * 0.01745329238474369f;
  if (p->m_fNearPlane > 0.0f) context.m_fNear = p->m_fNearPlane;
  if (p->m_fFarPlane > 0.0f) context.m_fFar = p->m_fFarPlane;
  context.m_TargetFrame.m_bShowTarget = p->m_bVehicleVisible;
  context.m_TargetFrame.m_bShowCockpit = p->m_bCockpitVisible;
  context.m_TargetFrame.m_bShowHelmet = p->m_bHelmetVisible;
}

// ---- freeze camera

const CObjectId& CZL_FreezeCamera::SZL_Params::GetClassID() const { return GetCameraTypeId(ECameraType::FreezeCamera); }

void CZL_FreezeCamera::Activate(SZL_CameraData& context) {
  CZL_Camera::Activate(context);
  m_bCapture = true;
}

void CZL_FreezeCamera::Update(SZL_CameraData& context) {
  CZL_Camera::Update(context);
  const auto* p = dynamic_cast<const SZL_Params*>(m_pParams);
  // The part index belongs to the base record, so it is honoured even when the cast above gave
  // null.
  const int part = m_pParams != nullptr ? m_pParams->m_iTargetPartIndex : 0;
  const KIV::GVector3 at = FixedRow(FixedTargetMatrix(context, part), 3);
  if (m_bCapture) {
    // The view the previous camera left stays as it is this frame.
    m_bCapture = false;
    // The offsets are differences along the world axes. With the eye at (10, 2, 5) and the target
    // at (8, 0, 5) the offset is (2, 2, 0); once the target reaches (9, 0, 5) the eye stands at
    // (11, 2, 5). A target that turns on the spot does not swing the view.
    m_vEyeOffset = {context.m_vPosition.x - at.x, context.m_vPosition.y - at.y, context.m_vPosition.z - at.z};
    m_vInterestOffset = {context.m_vInterest.x - at.x, context.m_vInterest.y - at.y, context.m_vInterest.z - at.z};
    m_vUp = context.m_vUp;
    m_fFocal = context.m_fFov;
    m_fNear = context.m_fNear;
    m_fFar = context.m_fFar;
    return;
  }
  const KIV::GVector3 eye{at.x + m_vEyeOffset.x, at.y + m_vEyeOffset.y, at.z + m_vEyeOffset.z};
  const KIV::GVector3 interest = p != nullptr && p->m_bFrameTargetCenter
                                     ? at
                                     : KIV::GVector3{at.x + m_vInterestOffset.x, at.y + m_vInterestOffset.y,
                                                     at.z + m_vInterestOffset.z};
  // Leaving here skips the up vector, focal and planes too, so the view is never half replaced.
  if (!FixedFinite(eye) || !FixedFinite(interest)) return;
  context.m_vPosition = eye;
  context.m_vInterest = interest;
  context.m_vUp = m_vUp;
  if (m_fFocal > 0.0f) context.m_fFov = m_fFocal;
  if (m_fNear > 0.0f) context.m_fNear = m_fNear;
  if (m_fFar > 0.0f) context.m_fFar = m_fFar;
}

// ---- records

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#define ZL_FIXED(P, m) offsetof(P, m), sizeof(P::m)

KIV::Metadata::Class* CZL_FixedCamera::SZL_Params::GetMetadata() {
  using P = CZL_FixedCamera::SZL_Params;
  // Static because the class info below is given its address.
  static const RecordInstancer<P> s_instancer;
  ClassInfo info{"cameralib::CZL_FixedCameraSZL_Params", CZL_Camera::SZL_Params::GetMetadata(),
                 GetCameraTypeId(ECameraType::FixedCamera).ToUInt64(), nullptr, &s_instancer};
  // The 6 equals the number of properties added in the lambda; keep the two in step when a field
  // is added or removed.
  return DescribeClass<P, 6>(info, [](ClassProperties& p) {
    p.Add<GMatrix>("m_CameraMatrix", ZL_FIXED(P, m_CameraMatrix));
    p.Add<GReal>("m_fDegFocal", ZL_FIXED(P, m_fDegFocal));
    p.Add<GBool>("m_bVehicleVisible", ZL_FIXED(P, m_bVehicleVisible));
    p.Add<GBool>("m_bCockpitVisible", ZL_FIXED(P, m_bCockpitVisible));
    p.Add<GBool>("m_bHelmetVisible", ZL_FIXED(P, m_bHelmetVisible));
    p.Add<GBool>("m_bLocalToTarget", ZL_FIXED(P, m_bLocalToTarget));
  });
}

KIV::Metadata::Class* CZL_FreezeCamera::SZL_Params::GetMetadata() {
  using P = CZL_FreezeCamera::SZL_Params;
  static const RecordInstancer<P> s_instancer;
  ClassInfo info{"cameralib::CZL_FreezeCameraSZL_Params", CZL_Camera::SZL_Params::GetMetadata(),
                 GetCameraTypeId(ECameraType::FreezeCamera).ToUInt64(), nullptr, &s_instancer};
  return DescribeClass<P, 1>(info, [](ClassProperties& p) {
    p.Add<GBool>("m_bFrameTargetCenter", ZL_FIXED(P, m_bFrameTargetCenter));
  });
}

#undef ZL_FIXED
#pragma GCC diagnostic pop

}  // namespace cameralib

KIV::Metadata::Class* g_pFixedCameraRecordMetadata = cameralib::CZL_FixedCamera::SZL_Params::GetMetadata();
KIV::Metadata::Class* g_pFreezeCameraRecordMetadata = cameralib::CZL_FreezeCamera::SZL_Params::GetMetadata();
// Runs during static initialisation, so both types are in the table before main starts. The
// identifiers must be the ones the records answer in GetClassID, or Create would not find them.
const bool g_bFixedCamerasRegistered = [] {
  using namespace cameralib;
  CZL_CameraFactory::RegisterLibraryType(GetCameraTypeId(ECameraType::FixedCamera),
                                         &CreateWithAllocator<CZL_Camera, CZL_FixedCamera>);
  CZL_CameraFactory::RegisterLibraryType(GetCameraTypeId(ECameraType::FreezeCamera),
                                         &CreateWithAllocator<CZL_Camera, CZL_FreezeCamera>);
  return true;
}();
