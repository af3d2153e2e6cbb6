/*
 * Keeps an eye point in the local space of the target frame, turns it with two controls, and
 * writes the resulting position, interest and up into the camera context. Activate must run first,
 * since it binds the controls, places the eye and derives the height limits and distance filter
 * that UpdateOrbit relies on. Each Update copies the target frame, lets UpdateOrbit move the eye,
 * then carries it to the world. A collision event only raises a flag, which the next UpdateOrbit
 * consumes. Static initialisers at the end register the record's metadata and the camera's
 * factory.
 */
#include "cameralib/cameras/OrbitCamera.h"

#include <cmath>

#include "cameralib/CameraData.h"
#include "cameralib/CameraTypeIds.h"
#include "cameralib/RecordInstancers.h"
#include "cameralib/VcrTrack.h"
#include "cameralib/cameras/Factories.h"
#include "genericlib/meta/DescribeClass.h"

namespace cameralib {

namespace {

// v in the frame's local space: its rotation transposed.
KIV::GVector3 IntoOrbitFrame(const KIV::GVector3& v, const KIV::GMatrix& f) {
  // The rows of f are the frame's axes, so each component is a dot product with one axis. With a z
  // row of (1, 0, 0), the world vector (1, 0, 0) becomes (0, 0, 1). This inverts the rotation only
  // while the rows are orthonormal.
  return {v.x * f.m[0][0] + v.y * f.m[0][1] + v.z * f.m[0][2], v.x * f.m[1][0] + v.y * f.m[1][1] + v.z * f.m[1][2],
          v.x * f.m[2][0] + v.y * f.m[2][1] + v.z * f.m[2][2]};
}

KIV::GVector3 UnitOrZero(KIV::GVector3 v) {
  const float length = v.Length();
  // The negated test also catches a NaN length, which a plain "length <= 1e-6f" would let through.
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

// The handler is bound to this object, so it leaves the event before the object goes away.
CZL_OrbitCamera::~CZL_OrbitCamera() { m_CollisionHandler.Leave(); }

// Never returns null: a missing record, or one of another type, gives the shared defaults, so
// callers dereference the result unchecked.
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
  if (p.m_bConservaativeLocalPos) {
    // The current eye in the orbit frame (a rigid frame: its rotation transposed).
    const KIV::GMatrix& f = GetTargetFrame(context);
    const KIV::GVector3 d{context.m_vPosition.x - f.m[3][0], context.m_vPosition.y - f.m[3][1],
                          context.m_vPosition.z - f.m[3][2]};
    const KIV::GVector3 local = IntoOrbitFrame(d, f);
    // A non-finite result keeps the default point set above, so a bad view can't enter the eye
    // point, which carries over from frame to frame.
    if (std::isfinite(local.x) && std::isfinite(local.y) && std::isfinite(local.z)) m_vEye = local;
  }
  // The angles become heights on a sphere of the record's distance. With the default distance of
  // 5, -0.1745 and 0.698 radians give about -0.87 and 3.21. They are computed only here, so a
  // later change to the record needs a new activation.
  m_fLowest = std::sin(p.m_fMinVerticalAngle) * p.m_fDistance;
  m_fHighest = std::sin(p.m_fMaxVerticalAngle) * p.m_fDistance;
  m_Distance.SetHalvingTimes(p.m_fDistanceHanvingTime, 1.0f / 60.0f, m_Distance.m_fMaxStep);
  // Starting the filter at the record's distance avoids a glide from the value of an earlier
  // activation.
  m_Distance.Reset(p.m_fDistanceHanvingTime, p.m_fDistance);
}

const KIV::GMatrix& CZL_OrbitCamera::GetTargetFrame(SZL_CameraData& context) { return GetCameraTargetFrame(context); }

void CZL_OrbitCamera::UpdateOrbit(SZL_CameraData& context, const KIV::GMatrix& frame) {
  const SZL_Params& p = *OrbitParams();
  const float dt = context.m_fRealTimeStep;
  // h and v are small steps, not angles: full control (1) at velocity 0.6 over 1/60 s gives 0.01.
  const float h = m_Horizontal.GetValue(context) * p.m_vLinearVelocity.x * dt;
  const float v = m_Vertical.GetValue(context) * p.m_vLinearVelocity.y * dt;
  if (p.m_bScreenSpaceRotation) {
    // The context still holds the view from before this camera writes its own, so the directions
    // come from what was last shown. The eye moves straight along them, and the scaling at the end
    // brings it back onto the sphere.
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
  // The reset must precede the filter's update: the distance then starts from the collision
  // distance (2 by default) and eases back out to the record's distance (5) from this same frame.
  // Clearing the flag makes each collision count once.
  if (m_bReset) {
    m_Distance.Reset(m_Distance.m_fHalvingTime, p.m_fCollisionDistance);
    m_bReset = false;
  }
  m_Distance.Update(dt, p.m_fDistance);
  float length = m_vEye.Length();
  // An eye at the centre (the record's default point) has no direction to scale along: behind.
  if (!(length > 1e-6f) || !std::isfinite(length)) {
    m_vEye = {0.0f, 0.0f, -1.0f};
    length = 1.0f;
  }
  // Only the length changes, not the direction: an eye of (0, 3, 4) at a filtered distance of 2
  // becomes (0, 1.2, 1.6).
  m_vEye *= m_Distance.GetValue() / length;
}

void CZL_OrbitCamera::Update(SZL_CameraData& context) {
  CZL_Camera::Update(context);
  const SZL_Params& p = *OrbitParams();
  // The bit is set when either control is bound, even if neither is being moved.
  if (m_Horizontal.IsBound() || m_Vertical.IsBound()) context.m_uInputUsage |= 2u;
  const KIV::GMatrix frame = GetTargetFrame(context);
  UpdateOrbit(context, frame);
  // The inverse of IntoOrbitFrame plus the frame's origin, so it suits points, not directions.
  const auto toWorld = [&frame](const KIV::GVector3& v) {
    return KIV::GVector3{v.x * frame.m[0][0] + v.y * frame.m[1][0] + v.z * frame.m[2][0] + frame.m[3][0],
                         v.x * frame.m[0][1] + v.y * frame.m[1][1] + v.z * frame.m[2][1] + frame.m[3][1],
                         v.x * frame.m[0][2] + v.y * frame.m[1][2] + v.z * frame.m[2][2] + frame.m[3][2]};
  };
  KIV::GVector3 eye = toWorld(m_vEye);
  // Added after the transform, so this offset doesn't turn with the frame and isn't part of the
  // filtered distance.
  eye.x += p.m_vCameraOffset.x;
  eye.y += p.m_vCameraOffset.y;
  eye.z += p.m_vCameraOffset.z;
  const KIV::GVector3 interest = toWorld(p.m_vAtOffset);
  const KIV::GVector3 up{frame.m[1][0], frame.m[1][1], frame.m[1][2]};
  const auto finite = [](const KIV::GVector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); };
  // All three vectors are checked before any is written, so the context never receives half of a
  // new view.
  if (!finite(eye) || !finite(interest) || !finite(up)) return;
  context.m_vPosition = eye;
  context.m_vInterest = interest;
  context.m_vUp = up;
}

// ---- record

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#define ZL_ORBIT(P, m) offsetof(P, m), sizeof(P::m)

KIV::Metadata::Class* CZL_OrbitCamera::SZL_Params::GetMetadata() {
  using P = CZL_OrbitCamera::SZL_Params;
  // Static because the class info keeps its address.
  static const RecordInstancer<P> s_instancer;
  ClassInfo info{"cameralib::CZL_OrbitCameraSZL_Params", CZL_Camera::SZL_Params::GetMetadata(),
                 GetCameraTypeId(ECameraType::OrbitCamera).ToUInt64(), nullptr, &s_instancer};
  // The 15 matches the number of properties added below; change both together.
  return DescribeClass<P, 15>(info, [](ClassProperties& p) {
    p.Add<GReal>("m_fDistance", ZL_ORBIT(P, m_fDistance));
    p.Add<GVector2>("m_vLinearVelocity", ZL_ORBIT(P, m_vLinearVelocity));
    // The vertical limits carry the angle unit, while the horizontal ones are plain reals.
    p.AddUnit<GReal>("m_fMinVerticalAngle", offsetof(P, m_fMinVerticalAngle), sizeof(GReal), KIV::Metadata::kXmlAngle);
    p.AddUnit<GReal>("m_fMaxVerticalAngle", offsetof(P, m_fMaxVerticalAngle), sizeof(GReal), KIV::Metadata::kXmlAngle);
    p.Add<GReal>("m_fMinHorizontalAngle", ZL_ORBIT(P, m_fMinHorizontalAngle));
    p.Add<GReal>("m_fMaxHorizontalAngle", ZL_ORBIT(P, m_fMaxHorizontalAngle));
    p.Add<GVector3>("m_vCameraOffset", ZL_ORBIT(P, m_vCameraOffset));
    p.Add<GVector3>("m_vAtOffset", ZL_ORBIT(P, m_vAtOffset));
    p.Add<GBool>("m_bScreenSpaceRotation", ZL_ORBIT(P, m_bScreenSpaceRotation));
    p.Add<GBool>("m_bConservaativeLocalPos", ZL_ORBIT(P, m_bConservaativeLocalPos));
    p.Add<GVector3>("m_DefaultLocalPos", ZL_ORBIT(P, m_DefaultLocalPos));
    p.Add<GReal>("m_fDistanceHanvingTime", ZL_ORBIT(P, m_fDistanceHanvingTime));
    p.Add<GReal>("m_fCollisionDistance", ZL_ORBIT(P, m_fCollisionDistance));
    p.Add<CZL_Input::SZL_Params>("m_HorizController", ZL_ORBIT(P, m_HorizController));
    p.Add<CZL_Input::SZL_Params>("m_VerticalController", ZL_ORBIT(P, m_VerticalController));
  });
}

#undef ZL_ORBIT
#pragma GCC diagnostic pop

}  // namespace cameralib

KIV::Metadata::Class* g_pOrbitCameraRecordMetadata = cameralib::CZL_OrbitCamera::SZL_Params::GetMetadata();
// The initialiser runs the registration at start-up; the bool only gives it something to
// initialise.
const bool g_bOrbitCameraRegistered = [] {
  using namespace cameralib;
  CZL_CameraFactory::RegisterLibraryType(GetCameraTypeId(ECameraType::OrbitCamera),
                                         &CreateWithAllocator<CZL_Camera, CZL_OrbitCamera>);
  return true;
}();
