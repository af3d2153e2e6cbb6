/*
 * Turns the followed rider's head joint into an eye, a looked-at point and an up vector. Update
 * writes them to the camera context, and LateUpdate computes them again from a refreshed joint and
 * hands them straight to the engine camera. Both go through ModelRecord and HeadFrame, so the two
 * passes differ only by the joint's movement. Update has to run first, because it sets the
 * followed model and the joint flag that LateUpdate relies on. m_pLateManager remembers which
 * manager lists this camera, so that Deactivate and the destructor can take it out again.
 */
#include "cameralib/race/RiderHeadCamera.h"

#include <cmath>
#include <cstddef>

#include "cameralib/BaseTarget.h"
#include "cameralib/CameraData.h"
#include "cameralib/CameraLibLog.h"
#include "cameralib/CameraMng.h"
#include "cameralib/RecordInstancers.h"
#include "genericlib/math/CameraMath.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/render/Camera.h"

namespace cameralib {

namespace {

constexpr float kHeadDegToRad = 0.01745329238474369f;

KIV::GVector3 HeadRow(const KIV::GMatrix& m, int r) { return {m.m[r][0], m.m[r][1], m.m[r][2]}; }
void HeadSetRow(KIV::GMatrix& m, int r, const KIV::GVector3& v) {
  m.m[r][0] = v.x;
  m.m[r][1] = v.y;
  m.m[r][2] = v.z;
}
bool HeadFinite(const KIV::GVector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

const CObjectId& RiderHeadCamera::TypeId() {
  static const CObjectId s_id("RiderHeadCamera");
  return s_id;
}

const CObjectId& RiderHeadCamera::SZL_Params::GetClassID() const { return TypeId(); }

RiderHeadCamera::~RiderHeadCamera() {
  if (m_pLateManager != nullptr) m_pLateManager->RemoveLateCamera(this);
}

// The rows are read from joint, not from head, because head's rows are overwritten along the way.
KIV::GMatrix RiderHeadCamera::HeadFrame(const KIV::GMatrix& joint, float fix) {
  KIV::GMatrix head = joint;
  const KIV::GVector3 up = HeadRow(joint, 1);
  HeadSetRow(head, 0, {-up.x, -up.y, -up.z});
  HeadSetRow(head, 1, HeadRow(joint, 0));
  const KIV::GVector3 forward = HeadRow(joint, 2);
  const float flat = std::sqrt(forward.x * forward.x + forward.z * forward.z);
  // A head looking straight up or down has no horizontal to turn to.
  if (flat > 1e-6f && fix != 0.0f) {
    const KIV::GVector3 level{forward.x / flat, 0.0f, forward.z / flat};
    KIV::GVector3 turned;
    // With fix at 1, a forward of (0, 0.6, 0.8) becomes (0, 0, 1); values between 0 and 1 turn it
    // part of the way.
    SlerpVector3Step(turned, fix, forward, level, false);
    if (HeadFinite(turned)) HeadSetRow(head, 2, turned);
  }
  // The turned forward row is no longer square to the other two, so the frame is rebuilt before
  // points are transformed through it.
  head.Orthonormalize();
  return head;
}

// Prefers the record of the followed model and falls back to the camera's own; null if neither is
// of this type.
const RiderHeadCamera::SZL_Params* RiderHeadCamera::ModelRecord() const {
  const auto* record = dynamic_cast<const SZL_Params*>(FindModelParams(m_FollowedModel));
  return record != nullptr ? record : dynamic_cast<const SZL_Params*>(m_pParams);
}

void RiderHeadCamera::Update(SZL_CameraData& context) {
  if (UpdateGameCamera(context)) return;  // looking back: the look-back camera placed the view
  // Has to be set before ModelRecord, which looks the record up by this model.
  m_FollowedModel = context.m_TargetFrame.m_ModelHash;
  const SZL_Params* record = ModelRecord();
  if (record == nullptr) return;
  if (record->m_fDegFocal > 0.0f) context.m_fFov = record->m_fDegFocal * kHeadDegToRad;
  const KIV::GMatrix* joint = context.m_pTarget != nullptr ? context.m_pTarget->GetJointMatrix() : nullptr;
  // Set even when there is no joint, so that LateUpdate does not act on the state of an earlier
  // frame.
  m_bHasJoint = joint != nullptr;
  if (joint != nullptr) {
    const KIV::GMatrix head = HeadFrame(*joint, record->m_fFixAngleWithOrizon);
    KIV::GVector3 eye, interest;
    KIV::GMatrix::TransformCoord(eye, record->m_vPosition, head);
    KIV::GMatrix::TransformCoord(interest, record->m_vInterest, head);
    const KIV::GVector3 up = HeadRow(head, 1);
    // All three are checked before any is written, so a broken joint leaves the previous view
    // whole rather than half replaced.
    if (HeadFinite(eye) && HeadFinite(interest) && HeadFinite(up)) {
      context.SetPosition(eye);
      context.m_vInterest = interest;
      context.m_vUp = up;
    }
  }
  // The visibility flags follow the record even when there is no joint to place the view from.
  context.m_TargetFrame.m_bShowCockpit = record->m_bShowCockpit;
  context.m_TargetFrame.m_bShowHelmet = record->m_bShowHelmet;
  context.m_TargetFrame.m_bShowRider = record->m_bShowRider;
  context.m_TargetFrame.m_bShowTarget = record->m_bShowTarget;
}

void RiderHeadCamera::Activate(SZL_CameraData& context) {
  CZL_GameCamera::Activate(context);
  CZL_CameraMng* manager = context.m_pManager;
  // A repeated activation under the same manager adds no second place in its list; under a
  // different manager the old place is given up first.
  if (manager != nullptr && manager != m_pLateManager) {
    if (m_pLateManager != nullptr) m_pLateManager->RemoveLateCamera(this);
    if (manager->AddLateCamera(this)) m_pLateManager = manager;
  }
  CameraLibLog().Info("RiderHeadCamera: the helmet view runs (late camera: %s)", m_pLateManager != nullptr ? "yes" : "no");
}

void RiderHeadCamera::Deactivate(SZL_CameraData& context) {
  if (m_pLateManager != nullptr) m_pLateManager->RemoveLateCamera(this);
  m_pLateManager = nullptr;
  CZL_GameCamera::Deactivate(context);
}

// Changes only the engine camera; the context keeps the values of the last Update.
void RiderHeadCamera::LateUpdate(CZL_CameraMng& manager, KIV::CCamera* engineCamera) {
  if (!m_bHasJoint || engineCamera == nullptr || manager.GetLeafCamera() != this) return;
  CZL_BaseTarget* target = manager.GetCameraData().m_pTarget;
  if (target == nullptr) return;
  // The joint read in Update may be from before the animation ran, so the target copies it again
  // before it is used here.
  target->RefreshJointMatrix();
  const KIV::GMatrix* joint = target->GetJointMatrix();
  const SZL_Params* record = ModelRecord();
  if (joint == nullptr || record == nullptr) return;
  const KIV::GMatrix head = HeadFrame(*joint, record->m_fFixAngleWithOrizon);
  KIV::GVector3 eye, interest;
  KIV::GMatrix::TransformCoord(eye, record->m_vPosition, head);
  KIV::GMatrix::TransformCoord(interest, record->m_vInterest, head);
  const KIV::GVector3 up = HeadRow(head, 1);
  if (!HeadFinite(eye) || !HeadFinite(interest) || !HeadFinite(up)) return;
  const float e[3] = {eye.x, eye.y, eye.z};
  const float t[3] = {interest.x, interest.y, interest.z};
  const float u[3] = {up.x, up.y, up.z};
  engineCamera->LookAt(e, t, u);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#define ZL_MEMBER(P, m) offsetof(P, m), sizeof(P::m)

KIV::Metadata::Class* RiderHeadCamera::SZL_Params::GetMetadata() {
  using P = RiderHeadCamera::SZL_Params;
  // Static because ClassInfo is given its address.
  static const RecordInstancer<P> s_instancer;
  ClassInfo info{"RiderHeadCamera", CZL_GameCamera::SZL_Params::GetMetadata(), TypeId().ToUInt64(), nullptr,
                 &s_instancer};
  // The 8 equals the number of Add calls below; keep the two in step.
  return DescribeClass<P, 8>(info, [](ClassProperties& p) {
    p.Add<GVector3>("m_vPosition", ZL_MEMBER(P, m_vPosition));
    p.Add<GVector3>("m_vInterest", ZL_MEMBER(P, m_vInterest));
    p.Add<GReal>("m_fDegFocal", ZL_MEMBER(P, m_fDegFocal));
    p.Add<GReal>("m_fFixAngleWithOrizon", ZL_MEMBER(P, m_fFixAngleWithOrizon));
    p.Add<GBool>("m_bShowCockpit", ZL_MEMBER(P, m_bShowCockpit));
    p.Add<GBool>("m_bShowHelmet", ZL_MEMBER(P, m_bShowHelmet));
    p.Add<GBool>("m_bShowTarget", ZL_MEMBER(P, m_bShowTarget));
    p.Add<GBool>("m_bShowRider", ZL_MEMBER(P, m_bShowRider));
  });
}

#undef ZL_MEMBER
#pragma GCC diagnostic pop

}  // namespace cameralib
