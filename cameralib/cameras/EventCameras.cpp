/*
 * Moves the view through three event shots around a followed target: one that takes over a falling
 * vehicle, a plain view of the crash, and one that frames the target along a path fixed to it.
 * Activate captures the starting state, such as the takeover position, velocity and filter values,
 * and Update works from it each frame, so Activate has to come first. The results go into the
 * shared camera data as eye, interest and lens values, and a non-finite eye is dropped. During
 * static initialisation the parameter records are described for reflection and the cameras are
 * registered with the factory.
 */
#include "cameralib/cameras/EventCameras.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "cameralib/BaseTarget.h"
#include "cameralib/CameraData.h"
#include "cameralib/CameraLibLog.h"
#include "cameralib/CameraTypeIds.h"
#include "cameralib/RecordInstancers.h"
#include "cameralib/cameras/Factories.h"
#include "genericlib/math/CameraMath.h"
#include "genericlib/meta/DescribeClass.h"
#include "physics/terrain/Terrain.h"

namespace cameralib {

namespace {

// The records hold focal angles in degrees while the camera data takes radians: 60 becomes about
// 1.047.
constexpr float kEventDegToRad = 0.01745329238474369f;

using EventV3 = KIV::GVector3;

EventV3 EventRow(const KIV::GMatrix& m, int row) { return {m.m[row][0], m.m[row][1], m.m[row][2]}; }
// Leaves the fourth column alone, so replacing an axis or the position does not disturb the rest
// of the matrix.
void EventSetRow(KIV::GMatrix& m, int row, const EventV3& v) { m.m[row][0] = v.x, m.m[row][1] = v.y, m.m[row][2] = v.z; }
EventV3 EventAdd(const EventV3& a, const EventV3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
EventV3 EventSub(const EventV3& a, const EventV3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
EventV3 EventMul(const EventV3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
// t is not clamped here: a value outside 0 to 1 runs past the end points, so callers limit it
// first.
EventV3 EventLerp(const EventV3& a, const EventV3& b, float t) { return EventAdd(a, EventMul(EventSub(b, a), t)); }
bool EventFinite(const EventV3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// p transformed by the frame (rows right, up, forward, position).
EventV3 EventToWorld(const EventV3& p, const KIV::GMatrix& m) {
  EventV3 out;
  KIV::GMatrix::TransformCoord(out, p, m);
  return out;
}

// Counterpart of EventToWorld: a point stored this way moves and turns with the frame when it is
// taken back to world space later.
EventV3 EventToLocal(const EventV3& p, const KIV::GMatrix& m) {
  EventV3 out;
  TransformPointToLocalCopy(p, out, m);
  return out;
}

// The ground under the followed vehicle: its follower's normal and height, else straight up at the
// vehicle's own height.
void EventGroundOf(const SZL_CameraData& context, EventV3& normal, float& height) {
  const CollisionLib::TerrainFollower* ground = context.m_TargetFrame.m_pTerrainFollower;
  // The length test keeps Normalize away from a near-zero normal. Callers may therefore rely on a
  // unit normal, which the projections onto the ground plane need.
  if (ground != nullptr && ground->HasValidHeight() && EventFinite(ground->GetNormal()) &&
      ground->GetNormal().LengthSquared() > 1e-6f) {
    normal = ground->GetNormal();
    normal.Normalize();
    height = ground->GetPosition().y;
    return;
  }
  normal = {0.0f, 1.0f, 0.0f};
  height = context.m_TargetFrame.m_Matrix.m[3][1];
}

// The floor that keeps a point off the frame's middle plane, so that it has a side.
void EventFloorSide(EventV3& p) {
  // The sign bit decides the side, so 0.0004 becomes 0.001 and -0.0 becomes -0.001. A NaN fails
  // the comparison and passes through, which is why callers check for finite values first.
  if (std::fabs(p.x) < 0.001f) p.x = std::signbit(p.x) ? -0.001f : 0.001f;
}

}  // namespace

// ---- fall camera

const CObjectId& CZL_FallCamera::SZL_Params::GetClassID() const { return GetCameraTypeId(ECameraType::FallCamera); }

// Fixes the frame and the two local end points of the travel; Update then only interpolates
// between them. The order matters: the frame must be final before world points are converted into
// it, and both points need a side before they are mirrored.
void CZL_FallCamera::Activate(SZL_CameraData& context) {
  CZL_Camera::Activate(context);
  // Cleared before the early return, so that an activation without a target or record leaves
  // Update with no stale shot to continue.
  m_bActive = false;
  const auto* p = dynamic_cast<const SZL_Params*>(m_pParams);
  CZL_BaseTarget* target = context.m_pTarget;
  if (target == nullptr || p == nullptr) return;
  m_bActive = true;
  m_vStartVelocity = target->GetVelocity();
  // With a zero velocity the predicted path simply stays at the takeover point.
  if (!EventFinite(m_vStartVelocity)) m_vStartVelocity = {};
  m_vStartVehicle = EventRow(target->GetMatrix(0), 3);
  m_fElapsed = 0.0f;

  // Starts as the vehicle's own matrix, lean included. The branch below swaps the three axes for
  // upright ones and keeps the position row.
  m_Frame = context.m_TargetFrame.m_Matrix;
  if (p->m_bNoLeanInterest) {
    EventV3 n;
    float height = 0.0f;
    EventGroundOf(context, n, height);
    EventV3 f = target->GetTrackDirection();
    // Removes the part of the heading along the normal, leaving it in the ground plane: with n =
    // (0, 1, 0), (0.6, 0.8, 0) becomes (0.6, 0, 0), then (1, 0, 0) once normalised.
    f = EventSub(f, EventMul(n, f.Dot(n)));
    // A track running along the ground normal gives no heading: the vehicle's own forward then.
    if (!EventFinite(f) || f.LengthSquared() < 1e-8f) {
      f = EventRow(m_Frame, 2);
      f = EventSub(f, EventMul(n, f.Dot(n)));
    }
    // If the vehicle's forward also runs along the normal, no heading is left and the frame keeps
    // the vehicle's axes.
    if (EventFinite(f) && f.LengthSquared() > 1e-8f) {
      f.Normalize();
      EventV3 right;
      // Normal and heading are perpendicular unit vectors here, so their cross product is already
      // of unit length.
      n.Cross(right, f);
      EventSetRow(m_Frame, 0, right);
      EventSetRow(m_Frame, 1, n);
      EventSetRow(m_Frame, 2, f);
    }
  }

  const EventV3 centre = target->GetTrackCentre();
  if (p->m_bStartFromTrackCenter) {
    EventV3 start = centre;
    const EventV3 away = EventSub(centre, m_vStartVehicle);
    const float distance = away.Length();
    const float limit = std::max(p->m_fMaxDistanceFromTarget, 0.0f);
    // Pulls the start back along the line to the track centre: with the centre 10 away and a limit
    // of 4, the start lies 4 from the vehicle. The test for a positive distance avoids dividing by
    // zero when the two coincide.
    if (distance > limit && distance > 0.0f) start = EventAdd(m_vStartVehicle, EventMul(away, limit / distance));
    m_vStart = EventToLocal(start, m_Frame);
  } else if (p->m_bPreseveStartPosition) {
    // Keeps the eye where the previous view left it, expressed in the frame so that it can travel
    // with the vehicle.
    m_vStart = EventToLocal(context.m_vPosition, m_Frame);
  } else {
    m_vStart = p->m_vStartPosition;
  }
  if (!EventFinite(m_vStart)) m_vStart = p->m_vStartPosition;
  EventFloorSide(m_vStart);
  m_vEnd = p->m_vEndPosition;
  EventFloorSide(m_vEnd);
  // The camera works on the side of the track centre.
  const EventV3 localCentre = EventToLocal(centre, m_Frame);
  // Mirrors both ends together, so the path keeps its shape: start x 2 and end x 3 with the centre
  // at x -1.5 become -2 and -3. A centre exactly on the middle plane changes nothing.
  if (std::isfinite(localCentre.x) && localCentre.x != 0.0f &&
      std::signbit(localCentre.x) != std::signbit(m_vStart.x)) {
    m_vStart.x = -m_vStart.x;
    m_vEnd.x = -m_vEnd.x;
  }
  // The follow weight starts at 0, on the predicted path, and Update drives it towards 1, the real
  // vehicle.
  m_Follow.Reset(p->m_fTargetVelocityHalvingTime, 0.0f);
  CameraLibLog().Info("FallCamera: takes over the fallen bike at (%.2f, %.2f, %.2f) on its %s side",
                      m_vStartVehicle.x, m_vStartVehicle.y, m_vStartVehicle.z, m_vStart.x < 0.0f ? "left" : "right");
}

// Blends from where the vehicle would have gone at its takeover velocity to where it really is,
// which softens the sudden stop of a crash. The eye is placed relative to that blended anchor.
void CZL_FallCamera::Update(SZL_CameraData& context) {
  CZL_BaseTarget* target = context.m_pTarget;
  if (target == nullptr) return;
  CZL_Camera::Update(context);
  const auto* p = dynamic_cast<const SZL_Params*>(m_pParams);
  if (p == nullptr || !m_bActive) return;
  const float dt = context.m_fTimeStep;
  const EventV3 predicted = EventAdd(m_vStartVehicle, EventMul(m_vStartVelocity, m_fElapsed));
  m_Follow.Update(dt, 1.0f);
  const float k = m_Follow.GetValue();
  const EventV3 vehicle = EventRow(target->GetMatrix(0), 3);
  // For example, a start at x 10 with velocity 8 predicts 14 after 0.5 s; with the vehicle at 11
  // and k = 0.25 the anchor is 13.25.
  const EventV3 anchor = EventLerp(predicted, vehicle, k);
  // The frame follows the vehicle horizontally at the height it had when the camera took over.
  EventSetRow(m_Frame, 3, {anchor.x, m_vStartVehicle.y, anchor.z});

  // A duration of 0 or less: the travel is over at once.
  const float t = p->m_fDuration > 0.0f ? std::clamp(m_fElapsed / p->m_fDuration, 0.0f, 1.0f) : 1.0f;
  EventV3 local;
  switch (p->m_eInterpolationType) {
    case filters::eCylindricalInterpolation:
      // The points are local to the frame, so this axis is the frame's up, not necessarily the
      // world's.
      local = InterpolateAroundAxis(m_vStart, m_vEnd, t, {0.0f, 1.0f, 0.0f});
      break;
    case filters::eSphericalInterpolation:
      SlerpVector3Step(local, t, m_vStart, m_vEnd, false);
      break;
    default:
      local = EventLerp(m_vStart, m_vEnd, t);
      break;
  }
  const EventV3 eye = EventToWorld(local, m_Frame);
  // Aims at the real vehicle rather than the anchor, but at the takeover height, so bouncing or
  // dropping does not pitch the view.
  const EventV3 interest{vehicle.x, m_vStartVehicle.y, vehicle.z};
  // Eye and interest are written as a pair or not at all, so a bad value cannot leave a new eye
  // with an old interest.
  if (EventFinite(eye) && EventFinite(interest)) {
    context.m_vPosition = eye;
    context.m_vInterest = interest;
  }
  // Zero or less in the record means no override: the lens value already in the context stands.
  if (p->m_fDegFocal > 0.0f) context.m_fFov = p->m_fDegFocal * kEventDegToRad;
  if (p->m_fNearPlane > 0.0f) context.m_fNear = p->m_fNearPlane;
  if (p->m_fFarPlane > 0.0f) context.m_fFar = p->m_fFarPlane;
  // Advanced last, so the first update after activation works with an elapsed time of 0 and begins
  // at the start point.
  m_fElapsed += dt;
}

// ---- the plain crash view

const CObjectId& CZL_Plx2001FallCamera::SZL_Params::GetClassID() const {
  return GetCameraTypeId(ECameraType::Plx2001FallCamera);
}

void CZL_Plx2001FallCamera::Activate(SZL_CameraData& context) {
  CZL_Camera::Activate(context);
  // Gives a zero-length first frame a position to hold before Update has computed one.
  m_vLastPosition = context.m_vPosition;
}

// Eases the eye towards a goal on the far side of the vehicle from the position of target matrix
// 2, at a set height above the ground.
void CZL_Plx2001FallCamera::Update(SZL_CameraData& context) {
  CZL_Camera::Update(context);
  const float dt = context.m_fTimeStep;
  // With no time passing the eye is put back to the last stored one, undoing whatever the base
  // update did to the position.
  if (dt < 1e-7f) {
    context.m_vPosition = m_vLastPosition;
    return;
  }
  const auto* p = dynamic_cast<const SZL_Params*>(m_pParams);
  CZL_BaseTarget* target = context.m_pTarget;
  if (target == nullptr || p == nullptr) return;
  const KIV::GMatrix& vehicleMatrix = context.m_TargetFrame.m_Matrix;
  const EventV3 v = EventRow(vehicleMatrix, 3);
  const EventV3 body = EventRow(target->GetMatrix(2), 3);
  EventV3 d{v.x - body.x, 0.0f, v.z - body.z};
  // The limit is on the squared length, so the two must be more than 0.1 apart horizontally to
  // give a direction; closer than that, the vehicle's forward is used.
  if (d.LengthSquared() > 0.01f) {
    d.Normalize();
  } else {
    d = {vehicleMatrix.m[2][0], 0.0f, vehicleMatrix.m[2][2]};
  }
  EventV3 n;
  float ground = 0.0f;
  EventGroundOf(context, n, ground);
  // With the vehicle at (10, 0) and the body at (7, 4) in x and z, d is (0.6, -0.8); a distance of
  // 5 puts the goal at (13, -4).
  const EventV3 goal{v.x + d.x * p->m_fDistanceFromRider, ground + p->m_fHeight, v.z + d.z * p->m_fDistanceFromRider};
  const EventV3 gap = EventSub(goal, context.m_vPosition);
  const float distance = gap.Length();
  EventV3 eye = goal;
  // Below this the eye snaps to the goal, which also keeps the division by distance away from
  // zero.
  if (distance > 0.001f) {
    // The root of the distance left shrinks by 2 dt a frame: a fast start, a soft landing.
    const float root = std::max(std::sqrt(distance) - 2.0f * dt, 0.0f);
    // From a distance of 4 with dt = 0.5 the root goes from 2 to 1, so 1 is left. A goal that
    // stands still is reached after sqrt(4) / 2 = 1 second.
    eye = EventSub(goal, EventMul(gap, root * root / distance));
  }
  // Leaves the stored position untouched too, so a later zero-length frame still returns to a
  // finite one.
  if (!EventFinite(eye)) return;
  context.m_vPosition = eye;
  context.m_vInterest = {v.x, ground + 0.5f, v.z};
  context.m_vUp = {0.0f, 1.0f, 0.0f};
  if (p->m_fDegFocal > 0.0f) context.m_fFov = p->m_fDegFocal * kEventDegToRad;
  m_vLastPosition = eye;
}

// ---- celebration camera

const CObjectId& CZL_CelebrationCamera::SZL_Params::GetClassID() const {
  return GetCameraTypeId(ECameraType::CelebrationCamera);
}

void CZL_CelebrationCamera::Activate(SZL_CameraData& context) {
  CZL_Camera::Activate(context);
  const auto* p = dynamic_cast<const SZL_Params*>(m_pParams);
  if (context.m_pTarget == nullptr || p == nullptr) return;
  // The filter starts at the initial angle; Update then pulls it towards the final one.
  m_Focal.Reset(p->m_fFocalDiffHalving, p->m_fInitialDegFocal);
  m_fElapsed = 0.0f;
  const KIV::GMatrix& at = context.m_pTarget->GetMatrix(0);
  CameraLibLog().Info("CelebrationCamera: frames the rider at (%.2f, %.2f, %.2f) for %.2f s", at.m[3][0], at.m[3][1],
                      at.m[3][2], p->m_fAnchoredTime);
}

// Runs two independent effects: the focal filter, which goes on for as long as the camera is
// updated, and the anchored move, which stops writing eye and interest once its time is over.
void CZL_CelebrationCamera::Update(SZL_CameraData& context) {
  CZL_BaseTarget* target = context.m_pTarget;
  if (target == nullptr) return;
  CZL_Camera::Update(context);
  const auto* p = dynamic_cast<const SZL_Params*>(m_pParams);
  if (p == nullptr) return;
  const float dt = context.m_fTimeStep;
  m_Focal.Update(dt, p->m_fFinalDegFocal);
  const float focal = m_Focal.GetValue();
  if (focal > 0.0f && std::isfinite(focal)) context.m_fFov = focal * kEventDegToRad;
  const bool forced = p->m_bForceStartPos || p->m_bForceEndPos;
  // The test for a positive anchored time also guards the division below.
  if (forced || (p->m_fAnchoredTime > 0.0f && m_fElapsed < p->m_fAnchoredTime)) {
    const float u = forced ? 0.0f : m_fElapsed / p->m_fAnchoredTime;
    // Eases out, fast at first and slowing to the end: u = 0.5 gives 0.75 and u = 0.9 gives 0.99.
    const float h = 1.0f - (1.0f - u) * (1.0f - u);
    const KIV::GMatrix& m = target->GetMatrix(0);
    // Uses the target's current matrix, so the offsets follow its movement and rotation during the
    // shot.
    const EventV3 eye = EventToWorld(EventLerp(p->m_vStartPosition, p->m_vEndPosition, h), m);
    const EventV3 interest = EventToWorld(EventLerp(p->m_vStartInterest, p->m_vEndInterest, h), m);
    if (EventFinite(eye) && EventFinite(interest)) {
      context.m_vPosition = eye;
      context.m_vInterest = interest;
    }
  }
  if (p->m_fNearPlane > 0.0f) context.m_fNear = p->m_fNearPlane;
  if (p->m_fFarPlane > 0.0f) context.m_fFar = p->m_fFarPlane;
  m_fElapsed += dt;
}

// ---- records

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#define ZL_EVENT(P, m) offsetof(P, m), sizeof(P::m)

KIV::Metadata::Class* CZL_FallCamera::SZL_Params::GetMetadata() {
  using P = CZL_FallCamera::SZL_Params;
  // Static because the class info carries its address, which must stay valid after this function
  // returns.
  static const RecordInstancer<P> s_instancer;
  ClassInfo info{"cameralib::CZL_FallCameraSZL_Params", CZL_Camera::SZL_Params::GetMetadata(),
                 GetCameraTypeId(ECameraType::FallCamera).ToUInt64(), nullptr, &s_instancer};
  // The 11 equals the number of properties added below; change both together.
  return DescribeClass<P, 11>(info, [](ClassProperties& p) {
    p.Add<GBool>("m_bPreseveStartPosition", ZL_EVENT(P, m_bPreseveStartPosition));
    p.Add<GVector3>("m_vStartPosition", ZL_EVENT(P, m_vStartPosition));
    p.Add<GVector3>("m_vEndPosition", ZL_EVENT(P, m_vEndPosition));
    // Registered with the size of GInt, so the enum member must stay that wide.
    p.AddEnum<filters::EInterpolationType>("m_eInterpolationType", offsetof(P, m_eInterpolationType), sizeof(GInt));
    p.Add<GReal>("m_fDuration", ZL_EVENT(P, m_fDuration));
    p.Add<GReal>("m_fTargetVelocityHalvingTime", ZL_EVENT(P, m_fTargetVelocityHalvingTime));
    p.Add<GReal>("m_fMaxDistanceFromTarget", ZL_EVENT(P, m_fMaxDistanceFromTarget));
    p.Add<GReal>("m_fDegFocal", ZL_EVENT(P, m_fDegFocal));
    p.Add<GBool>("m_bStartFromTrackCenter", ZL_EVENT(P, m_bStartFromTrackCenter));
    p.Add<GBool>("m_bNoLeanInterest", ZL_EVENT(P, m_bNoLeanInterest));
    p.Add<GVector3>("m_vLocalInterest", ZL_EVENT(P, m_vLocalInterest));
  });
}

KIV::Metadata::Class* CZL_Plx2001FallCamera::SZL_Params::GetMetadata() {
  using P = CZL_Plx2001FallCamera::SZL_Params;
  static const RecordInstancer<P> s_instancer;
  ClassInfo info{"cameralib::CZL_Plx2001FallCameraSZL_Params", CZL_Camera::SZL_Params::GetMetadata(),
                 GetCameraTypeId(ECameraType::Plx2001FallCamera).ToUInt64(), nullptr, &s_instancer};
  // The count has to follow the list here as well: 3 for three properties.
  return DescribeClass<P, 3>(info, [](ClassProperties& p) {
    p.Add<GReal>("m_fDistanceFromRider", ZL_EVENT(P, m_fDistanceFromRider));
    p.Add<GReal>("m_fHeight", ZL_EVENT(P, m_fHeight));
    p.Add<GReal>("m_fDegFocal", ZL_EVENT(P, m_fDegFocal));
  });
}

KIV::Metadata::Class* CZL_CelebrationCamera::SZL_Params::GetMetadata() {
  using P = CZL_CelebrationCamera::SZL_Params;
  static const RecordInstancer<P> s_instancer;
  ClassInfo info{"cameralib::CZL_CelebrationCameraSZL_Params", CZL_Camera::SZL_Params::GetMetadata(),
                 GetCameraTypeId(ECameraType::CelebrationCamera).ToUInt64(), nullptr, &s_instancer};
  return DescribeClass<P, 11>(info, [](ClassProperties& p) {
    p.Add<GVector3>("m_vStartPosition", ZL_EVENT(P, m_vStartPosition));
    p.Add<GVector3>("m_vStartInterest", ZL_EVENT(P, m_vStartInterest));
    p.Add<GVector3>("m_vEndPosition", ZL_EVENT(P, m_vEndPosition));
    p.Add<GVector3>("m_vEndInterest", ZL_EVENT(P, m_vEndInterest));
    p.Add<GReal>("m_fAnchoredTime", ZL_EVENT(P, m_fAnchoredTime));
    p.Add<GReal>("m_fLeaveTargetDuration", ZL_EVENT(P, m_fLeaveTargetDuration));
    p.Add<GReal>("m_fInitialDegFocal", ZL_EVENT(P, m_fInitialDegFocal));
    p.Add<GReal>("m_fFinalDegFocal", ZL_EVENT(P, m_fFinalDegFocal));
    p.Add<GReal>("m_fFocalDiffHalving", ZL_EVENT(P, m_fFocalDiffHalving));
    p.Add<GBool>("m_bForceStartPos", ZL_EVENT(P, m_bForceStartPos));
    p.Add<GBool>("m_bForceEndPos", ZL_EVENT(P, m_bForceEndPos));
  });
}

#undef ZL_EVENT
#pragma GCC diagnostic pop

}  // namespace cameralib

// These calls run before main, so the descriptions are built without anyone asking for them.
KIV::Metadata::Class* g_pFallCameraRecordMetadata = cameralib::CZL_FallCamera::SZL_Params::GetMetadata();
KIV::Metadata::Class* g_pPlx2001FallCameraRecordMetadata = cameralib::CZL_Plx2001FallCamera::SZL_Params::GetMetadata();
KIV::Metadata::Class* g_pCelebrationCameraRecordMetadata = cameralib::CZL_CelebrationCamera::SZL_Params::GetMetadata();
// The flag exists to run the lambda during static initialisation, after the three descriptions
// above, since initialisers in one source file run in order. A new camera class needs its own
// registration here to be created by type id.
const bool g_bEventCamerasRegistered = [] {
  using namespace cameralib;
  CZL_CameraFactory::RegisterLibraryType(GetCameraTypeId(ECameraType::FallCamera),
                                         &CreateWithAllocator<CZL_Camera, CZL_FallCamera>);
  CZL_CameraFactory::RegisterLibraryType(GetCameraTypeId(ECameraType::Plx2001FallCamera),
                                         &CreateWithAllocator<CZL_Camera, CZL_Plx2001FallCamera>);
  CZL_CameraFactory::RegisterLibraryType(GetCameraTypeId(ECameraType::CelebrationCamera),
                                         &CreateWithAllocator<CZL_Camera, CZL_CelebrationCamera>);
  return true;
}();
