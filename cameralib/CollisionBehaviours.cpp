/*
 * Keeps a camera's eye and near plane out of the terrain, the track's solid objects and the
 * obstacles around participants. An Update takes the view as it finds it in SZL_CameraData, tests
 * it and writes the corrected position back, in some cases with the interest or the near distance.
 * Ground and border tests go through terrain followers, which the behaviours own, keep between
 * frames and replace when the terrain changes; solid objects are found with rays sent through the
 * camera manager. What must outlast a frame stays in the behaviour: the damped correction, the
 * last lift, the photo mode's safe points. A static initialiser at the end registers the creators
 * with the behaviour factory.
 */
#include "cameralib/CollisionBehaviours.h"

#include <cmath>

#include "cameralib/BaseTarget.h"
#include "cameralib/CameraData.h"
#include "cameralib/CameraLibLog.h"
#include "cameralib/CameraMng.h"
#include "cameralib/CameraTypeIds.h"
#include "cameralib/SharedHelpers.h"
#include "cameralib/SplineParameterSpecializer.h"
#include "cameralib/cameras/Factories.h"
#include "genericlib/math/CameraMath.h"
#include "kiv/core/CachedCast.h"
#include "physics/terrain/AdjMapFollower.h"
#include "physics/terrain/Terrain.h"

namespace cameralib {

namespace collision_detail {

inline KIV::GVector3 CAdd(const KIV::GVector3& a, const KIV::GVector3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline KIV::GVector3 CSub(const KIV::GVector3& a, const KIV::GVector3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline KIV::GVector3 CMul(const KIV::GVector3& a, float s) { return {a.x * s, a.y * s, a.z * s}; }
inline float CDot(const KIV::GVector3& a, const KIV::GVector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline float CLen2(const KIV::GVector3& a) { return CDot(a, a); }
inline bool CFinite(const KIV::GVector3& a) { return std::isfinite(a.x) && std::isfinite(a.y) && std::isfinite(a.z); }

// unit(to - from); false when the two points (nearly) coincide.
inline bool CUnitDirection(const KIV::GVector3& from, const KIV::GVector3& to, KIV::GVector3& out) {
  const KIV::GVector3 d = CSub(to, from);
  const float l2 = CLen2(d);
  // The limit is on the squared length, so points closer than about 1e-6 count as one. Written as
  // a negated comparison it also refuses NaN. On false, out is left untouched.
  if (!(l2 > 1e-12f) || !std::isfinite(l2)) return false;
  out = CMul(d, 1.0f / std::sqrt(l2));
  return true;
}

// The point moved back onto the free side of the surface (h, n), bias beyond it.
inline KIV::GVector3 CResolveOnPlane(const KIV::GVector3& q, const KIV::GVector3& h, const KIV::GVector3& n, float bias) {
  // Removes the offset along n only, so the point keeps its place along the surface; n must have
  // unit length. With a floor at y = 0, n = (0, 1, 0), q.y = -0.3 and a bias of 0.05, the result
  // has y = 0.05.
  return CAdd(CSub(q, CMul(n, CDot(CSub(q, h), n))), CMul(n, bias));
}

}  // namespace collision_detail

using namespace collision_detail;

// Builds the near rectangle from the view's own axes. The order is fixed and callers index into
// it: 0 is side plus up, 1 side minus up, 2 minus side minus up, 3 minus side plus up. On false
// the array may be unset or hold unusable values, so the result has to be tested first.
bool GetNearPlaneCorners(const SZL_CameraData& context, float near, float widthScale, float heightScale,
                         KIV::GVector3 corners[4]) {
  KIV::GVector3 view;
  if (!CUnitDirection(context.m_vPosition, context.m_vInterest, view)) return false;
  KIV::GVector3 up = context.m_vUp;
  KIV::GVector3 side;
  up.Cross(side, view);  // right = up x forward
  // Fails when the up vector is parallel to the view, since no side axis can be derived then.
  if (!(CLen2(side) > 1e-12f)) return false;
  side = CMul(side, 1.0f / std::sqrt(CLen2(side)));
  // Recomputed from two unit vectors at right angles, so the context's up vector needs neither
  // unit length nor to be square to the view.
  view.Cross(up, side);  // up = forward x right
  // Half the rectangle's height, as the field of view is halved. With 90 degrees, a near distance
  // of 0.1 and an aspect ratio of 1.5, t is 0.1 and the half width 0.15 at scales of 1.
  const float t = std::tan(context.m_fFov * 0.5f) * near;
  const KIV::GVector3 k = CAdd(context.m_vPosition, CMul(view, near));
  const KIV::GVector3 h = CMul(up, t * heightScale);
  const KIV::GVector3 w = CMul(side, t * context.m_fAspectRatio * widthScale);
  corners[0] = CAdd(CAdd(k, w), h);
  corners[1] = CSub(CAdd(k, w), h);
  corners[2] = CSub(CSub(k, w), h);
  corners[3] = CAdd(CSub(k, w), h);
  return CFinite(corners[0]) && CFinite(corners[2]);
}

// A null world stays null through the cast, so callers have to test the result.
CollisionLib::Terrain* GetCollisionWorld(const SZL_CameraData& context) {
  return static_cast<CollisionLib::Terrain*>(context.m_pCollisionWorld);
}

// ---- CZL_BehavCollision -------------------------------------------------------------------------------

CZL_BehavCollision::CZL_BehavCollision() {
  m_Damper.m_fRiseFactor = 1.0f;
  m_Damper.m_fFallFactor = 1.0f;
  // With a step of 0 the comparison in Update sees a difference as soon as a frame with a nonzero
  // step is damped, and has the damper set for that step.
  m_Damper.m_fTimeStep = 0.0f;
  m_Damper.m_fRisingHalvingTime = 1.0f;
  m_Damper.m_fFallingHalvingTime = 1.0f;
  // Without a registry no node is assigned here; FireCollision tests the pointer before it fires.
  if (EventRegistry* registry = EventRegistry::GetInstance()) registry->AssignNode(m_pCollisionEvent, kCollisionEvent);
}

CZL_BehavCollision::~CZL_BehavCollision() {
  UnregisterEventName(m_pCollisionEvent);
  m_pCollisionEvent = nullptr;
  delete m_pTargetFollower;  // terrains make their followers with new
  delete m_pCornerFollower;
}

// Takes the member by reference and replaces it in place, so pointers to the old follower are dead
// after a change of terrain. The follower is kept while it belongs to the given world.
CollisionLib::TerrainFollower* CZL_BehavCollision::EnsureFollower(CollisionLib::TerrainFollower*& follower,
                                                                  CollisionLib::Terrain* world,
                                                                  const KIV::GVector3& point) {
  // Without a world the present follower, or null, comes back unchanged.
  if (world == nullptr) return follower;
  if (follower != nullptr && follower->GetTerrain() == world) return follower;
  delete follower;
  // Made where it is first asked, so that its first walk is a short one.
  follower = world->CreateFollowerAt(point.x, point.z);
  return follower;
}

float CZL_BehavCollision::GetNearPlaneMargin(const SZL_CameraData& context) const {
  const float margin = Params().m_fNearPlaneMargin;
  const SplineParameterSpecializer* specializer =
      context.m_pManager != nullptr ? context.m_pManager->GetSplineParameterSpecializer() : nullptr;
  if (specializer == nullptr) return margin;
  const SplineParameterSpecializer::SpecialCollisionRange* range = specializer->GetCollisionRange(context.m_pTarget);
  // A negative margin in the range means "not set" and falls back to the parameter. Zero does
  // override it, and Resolve then skips the rectangle and tests only the eye's height.
  return range != nullptr && range->m_fCollisionNearPlaneMargin >= 0.0f ? range->m_fCollisionNearPlaneMargin : margin;
}

// Returns the end the sweep reached: the hit point, or the target itself when the way is free.
// Without a manager the way counts as free.
KIV::GVector3 CZL_BehavCollision::SweepToTarget(SZL_CameraData& context, const KIV::GVector3& start,
                                                const KIV::GVector3& target, bool& hit) {
  hit = false;
  KIV::GVector3 point, normal;
  if (context.m_pManager != nullptr && context.m_pManager->RayQuery(start, target, point, normal)) {
    hit = true;
    return point;
  }
  return target;
}

// Walks the follower to the point and returns true when it was stopped on the way, for instance at
// a border. The follower's position, normal and height difference then describe the place it
// stopped, and the callers read them from there.
bool CZL_BehavCollision::ProbeTerrain(CollisionLib::TerrainFollower& follower, const KIV::GVector3& point) {
  if (auto* adjacency = KIV::CachedDynamicCast<CZL_AdjMapFollower>(&follower)) {
    if (!adjacency->WalkTo(point, nullptr, nullptr, nullptr, true)) return false;
    const KIV::GVector3& at = adjacency->GetPosition();
    // Puts the follower back on the same triangle and the same x and z, but at the probed point's
    // height, so that the height difference is measured from that point and not from where the
    // walk ended.
    adjacency->Initalize({at.x, point.y, at.z}, adjacency->GetTriangleIndex());
    return true;
  }
  return follower.MoveTo(point);
}

// The height difference is positive below the ground and negative above it. With a threshold of
// 0.3 and a difference of -0.1, the point is 0.2 too low and the eye goes up by t + c = 0.2. The
// follower may stand under a corner; the eye is then lifted by what that corner lacks. The return
// value tells of contact even when nothing was moved.
bool CZL_BehavCollision::LiftAboveTerrain(SZL_CameraData& context, const CollisionLib::TerrainFollower& follower,
                                          bool resolve) const {
  const float c = follower.GetHeightDifference();
  const float t = Params().m_fCollTrackThreshold;
  if (c <= -t) return false;
  if (resolve && Params().m_bResolveCollisions && std::isfinite(c)) context.m_vPosition.y += t + c;
  return true;
}

// Brings the eye to the resolved x and z but ignores the resolved height. If the eye is below the
// floor, it rises towards it in proportion to the horizontal distance moved: with the eye at 10.5,
// a floor of 11.5, 1 unit moved and a length of 2, k is 0.5 and the eye ends at 11.0.
void CZL_BehavCollision::ClampToMinElevation(SZL_CameraData& context, const KIV::GVector3& resolved) const {
  const SZL_Params& p = Params();
  if (!p.m_bResolveCollisions) return;
  const float dx = resolved.x - context.m_vPosition.x, dz = resolved.z - context.m_vPosition.z;
  const float moved = std::sqrt(dx * dx + dz * dz);
  float h = context.m_vPosition.y;
  const float floor = context.m_vTargetPosition.y + p.m_fMinElevationFromTarget;
  if (floor > h) {
    // A length of zero or less turns the blend off and raises the eye to the floor at once.
    float k = p.m_fCompenetrationLengthForMaxElevation > 0.0f ? moved / p.m_fCompenetrationLengthForMaxElevation : 1.0f;
    k = k < 0.0f ? 0.0f : (k > 1.0f || !std::isfinite(k) ? 1.0f : k);
    h += (floor - h) * k;
  }
  context.m_vPosition = {resolved.x, h, resolved.z};
}

// Tests the four near-plane corners against the terrain. Without resolve it stops at the first
// contact and moves nothing; with resolve it goes through all four and adds up the corrections on
// the eye.
bool CZL_BehavCollision::TestNearRect(SZL_CameraData& context, float inflation, bool resolve, const void* queryData) {
  // queryData: the terrain copy's saved state, each corner's walk starting from it.
  const auto* start = static_cast<const CollisionLib::TerrainFollowerState*>(queryData);
  KIV::GVector3 corners[4];
  // Scaling the near distance also scales the rectangle, because its size is derived from that
  // distance: at an inflation of 2 it lies twice as far ahead and is twice as wide and high.
  if (!GetNearPlaneCorners(context, context.m_fNear * inflation, 1.0f, 1.0f, corners)) return false;
  CollisionLib::TerrainFollower* follower = nullptr;
  if (m_pTargetFollower != nullptr && start != nullptr) {
    if (m_pCornerFollower == nullptr || m_pCornerFollower->GetTerrain() != m_pTargetFollower->GetTerrain()) {
      delete m_pCornerFollower;
      // Cloned rather than created at the corner, so that it shares the terrain of the follower
      // whose state is loaded into it below.
      m_pCornerFollower = m_pTargetFollower->Clone();
    }
    follower = m_pCornerFollower;
  } else {
    follower = EnsureFollower(m_pCornerFollower, GetCollisionWorld(context), corners[0]);
  }
  if (follower == nullptr) return false;
  bool collided = false;
  for (int i = 0; i < 4; ++i) {
    const KIV::GVector3 before = context.m_vPosition;
    // Without this reload a corner's walk would start where the previous corner's ended, perhaps
    // on the far side of a border.
    if (start != nullptr) follower->LoadState(*start);
    if (ProbeTerrain(*follower, corners[i])) {
      collided = true;
      if (!resolve) return true;
      const KIV::GVector3& n = follower->GetNormal();
      // Only the part of the way back that lies along the normal is used, so the eye slides along
      // a border and is not pulled back to the point where the walk stopped.
      const KIV::GVector3 push = CMul(n, CDot(CSub(follower->GetPosition(), corners[i]), n));
      if (CFinite(push)) context.m_vPosition = CAdd(context.m_vPosition, push);
    }
    if (LiftAboveTerrain(context, *follower, resolve)) {
      collided = true;
      if (!resolve) return true;
    }
    const KIV::GVector3 moved = CSub(context.m_vPosition, before);
    // The corners were computed from the eye's old place. Those still to be tested move with the
    // eye, or they would be corrected a second time for the same contact.
    for (int j = i + 1; j < 4; ++j) corners[j] = CAdd(corners[j], moved);
  }
  return collided;
}

// Resolve can call this more than once in a frame, so the counter counts contacts and not frames.
// One call in 200 is logged, which keeps a camera resting against a wall from filling the log.
void CZL_BehavCollision::FireCollision(const SZL_CameraData& context) {
  if (m_pCollisionEvent != nullptr) m_pCollisionEvent->Fire(nullptr, nullptr);
  if ((m_uCollisions++ % 200u) == 0u) {
    CameraLibLog().Info("Camera/Collision: the eye is kept clear at (%.2f, %.2f, %.2f), %u collision(s) so far",
                        context.m_vPosition.x, context.m_vPosition.y, context.m_vPosition.z, m_uCollisions);
  }
}

// Resolve writes the full correction into the context; this method then damps it. The start
// position is kept for that, and as the fallback when the result is unusable.
void CZL_BehavCollision::Update(SZL_CameraData& context) {
  if (m_pParams == nullptr || context.m_bCollisionOff) return;
  const SZL_Params& p = Params();
  const KIV::GVector3 start = context.m_vPosition;
  if (!CFinite(start) || !CFinite(context.m_vInterest)) return;
  // The damper is set up again only when a halving time was changed. Negative times are stored in
  // it as 0; the sign of the persistent time is read again below.
  if (p.m_fPersistentResolutionHalvingTime != m_fAppliedPersistent ||
      p.m_fStartResolutionHalvingTime != m_fAppliedStart) {
    m_fAppliedPersistent = p.m_fPersistentResolutionHalvingTime;
    m_fAppliedStart = p.m_fStartResolutionHalvingTime;
    m_Damper.m_fFallingHalvingTime = m_fAppliedPersistent < 0.0f ? 0.0f : m_fAppliedPersistent;
    m_Damper.m_fRisingHalvingTime = m_fAppliedStart < 0.0f ? 0.0f : m_fAppliedStart;
    m_Damper.SetTimeStep(context.m_fTimeStep);
  }
  Resolve(context);
  if (!CFinite(context.m_vPosition) || !CFinite(context.m_vInterest)) {
    // A probe that gave no usable point leaves the view as the camera made it.
    context.m_vPosition = start;
    return;
  }
  // A negative persistent time turns damping off and the resolved position stands as it is.
  if (p.m_fPersistentResolutionHalvingTime >= 0.0f) {
    const KIV::GVector3 d = CSub(context.m_vPosition, start);
    if (context.m_fTimeStep != m_Damper.m_fTimeStep) m_Damper.SetTimeStep(context.m_fTimeStep);
    // The correction is damped, not the position, so the camera's own movement does not lag. When
    // contact ends, d becomes zero and the remaining correction fades out over the next frames.
    m_vDamped = {m_Damper.Approach(m_vDamped.x, d.x), m_Damper.Approach(m_vDamped.y, d.y),
                 m_Damper.Approach(m_vDamped.z, d.z)};
    if (!CFinite(m_vDamped)) m_vDamped.SetZero();
    context.m_vPosition = CAdd(start, m_vDamped);
  }
}

// Works outwards from the target: the copied follower is set at the target, its state saved, and
// the terrain probes start from that state. The eye comes first, then the near rectangle or the
// eye's height, then the solid objects, so each step sees the position the previous one left.
void CZL_BehavCollision::Resolve(SZL_CameraData& context) {
  const SZL_Params& p = Params();
  const float margin = GetNearPlaneMargin(context);
  const KIV::GMatrix& frame = context.m_TargetFrame.m_Matrix;
  const KIV::GVector3 target{frame.m[3][0], frame.m[3][1], frame.m[3][2]};
  if (!CFinite(target)) return;
  // A target without a ground follower of its own gives no reference for the tests.
  const CollisionLib::TerrainFollower* ground = context.m_TargetFrame.m_pTerrainFollower;
  if (ground == nullptr) return;
  // The copy stands where the target's own follower stands, so its walk to the target is short.
  if (m_pTargetFollower == nullptr || m_pTargetFollower->GetTerrain() != ground->GetTerrain()) {
    // The new clone takes the place of a follower on another terrain; the old one is owned here
    // and has to be deleted first.
    delete m_pTargetFollower;
    m_pTargetFollower = ground->Clone();
  } else {
    m_pTargetFollower->CopyFrom(*ground);
  }
  CollisionLib::TerrainFollower* copy = m_pTargetFollower;
  if (copy == nullptr) return;
  // A target the follower cannot reach (it stopped at a border) gives no reference for the tests.
  if (copy->MoveTo(target)) return;
  if (auto* adjacency = KIV::CachedDynamicCast<CZL_AdjMapFollower>(copy)) {
    const KIV::GVector3& at = adjacency->GetPosition();
    // The copy stays at the target's x and z but takes the eye's height, so that the walks to the
    // eye and the corners start at that level. This has to come before SaveState, as the saved
    // state is the start of them all.
    adjacency->Initalize({at.x, context.m_vPosition.y, at.z}, adjacency->GetTriangleIndex());
  }
  CollisionLib::TerrainFollowerState saved;
  copy->SaveState(saved);
  // With a collision near plane set, contact is first only detected with the camera's near
  // distance. After a contact the near distance is switched and the test repeated, so the view is
  // moved only as far as the new near plane needs.
  const bool detectFirst = p.m_fCollisionNearPlane > 0.0f;

  // The eye against the terrain's surface and borders.
  if (ProbeTerrain(*copy, context.m_vPosition)) {
    if (!p.m_bUnleashFromVehicle) {
      ClampToMinElevation(context, copy->GetPosition());
      copy->LoadState(saved);
      // Probed again from the target because the eye has moved: the height test further down reads
      // the copy where this walk leaves it.
      ProbeTerrain(*copy, context.m_vPosition);
    }
    if (detectFirst) context.m_fNear = p.m_fCollisionNearPlane;
    FireCollision(context);
  }

  // The near-plane rectangle, or the eye's own height.
  if (margin > 0.0f) {
    if (TestNearRect(context, margin, !detectFirst, &saved)) {
      if (detectFirst) {
        // Has to be set before the second call, which computes its corners from the context's near
        // distance.
        context.m_fNear = p.m_fCollisionNearPlane;
        TestNearRect(context, margin, true, &saved);
      }
      FireCollision(context);
    }
    // The rectangle's corners lie ahead of the eye: looking up at a bike from below a rise they can
    // be clear while the eye itself is in the ground.
    // Measured on the ground under the eye: the probe stops where the way from the target meets a rise.
    copy->LoadState(saved);
    // MoveTo gives false when it arrives. If the walk was stopped, the height would belong to
    // other ground than that under the eye, so it is not used.
    const bool reached = !copy->MoveTo(context.m_vPosition) && copy->IsOnTerrain();
    const float under = copy->GetHeightDifference();
    if (reached && p.m_bResolveCollisions && std::isfinite(under) && under > 0.0f) {
      // With a threshold of 0.3 and the eye 0.5 under the ground it rises by 0.8 and ends 0.3
      // above it.
      context.m_vPosition.y += p.m_fCollTrackThreshold + under;
      FireCollision(context);
    }
  } else if (LiftAboveTerrain(context, *copy, !detectFirst) && detectFirst) {
    context.m_fNear = p.m_fCollisionNearPlane;
    LiftAboveTerrain(context, *copy, true);
    FireCollision(context);
  }
  if (p.m_bOnlyTerrain) return;

  // The track's solid objects between a point just above and ahead of the target and the eye.
  const KIV::GVector3 from = CAdd(CAdd(target, {frame.m[1][0], frame.m[1][1], frame.m[1][2]}),
                                  {frame.m[2][0], frame.m[2][1], frame.m[2][2]});
  // The cheap variant: one ray straight to the eye. On a hit only the eye moves, to the hit's x
  // and z, and the interest stays.
  if (p.m_bOneRayTest) {
    KIV::GVector3 hit, normal;
    if (context.m_pManager == nullptr || !context.m_pManager->CastRay(from, context.m_vPosition, hit, normal)) return;
    if (!CFinite(hit)) return;
    ClampToMinElevation(context, hit);
    if (detectFirst) context.m_fNear = p.m_fCollisionNearPlane;
    return;
  }
  KIV::GVector3 view;
  if (!CUnitDirection(context.m_vPosition, context.m_vInterest, view)) return;
  const KIV::GVector3 nearCentre = CAdd(context.m_vPosition, CMul(view, context.m_fNear));
  bool hitAcross = false, hitUp = false;
  // The way is swept as an L, first level at the start's height, then straight up or down. From
  // (0, 1, 0) to a near centre at (4, 3, 0) the legs end at (4, 1, 0) and (4, 3, 0). With a hit at
  // x = 3 the second leg runs at x = 3.01.
  KIV::GVector3 q = SweepToTarget(context, from, {nearCentre.x, from.y, nearCentre.z}, hitAcross);
  if (hitAcross) {
    const KIV::GVector3 along = CSub(q, from);
    const float l = std::sqrt(CLen2(along));
    // A hit at the sweep's start has no direction to be nudged along.
    if (l > 1e-6f) {
      q.x += 0.01f * along.x / l;
      q.z += 0.01f * along.z / l;
    }
  }
  KIV::GVector3 r = SweepToTarget(context, q, {q.x, nearCentre.y, q.z}, hitUp);
  if (!hitAcross && !hitUp) return;
  const float goal = target.y + p.m_fMinElevationFromTarget;
  // After a hit across, the height of the second sweep is replaced by a blend towards the minimum
  // elevation. With a goal of 5, a near centre at 3, a length of 2 and a shift of 0.5, a is 0.25
  // and the height becomes 3.5.
  if (hitAcross && goal > nearCentre.y) {
    const float dx = r.x - nearCentre.x, dz = r.z - nearCentre.z;
    const float length = p.m_fCompenetrationLengthForMaxElevation;
    float a = length > 0.0f ? std::sqrt(dx * dx + dz * dz) / length : 1.0f;
    a = !std::isfinite(a) || a > 1.0f ? 1.0f : (a < 0.0f ? 0.0f : a);
    r.y = nearCentre.y + (goal - nearCentre.y) * a;
  }
  const KIV::GVector3 d = CSub(r, nearCentre);
  if (p.m_bResolveCollisions && CFinite(d)) {
    // The shift is measured at the near plane's centre and applied to eye and interest alike, so
    // the viewing direction is kept. The terrain steps above move only the eye.
    context.m_vPosition = CAdd(context.m_vPosition, d);
    context.m_vInterest = CAdd(context.m_vInterest, d);
  }
  if (detectFirst) context.m_fNear = p.m_fCollisionNearPlane;
  FireCollision(context);
}

// ---- CZL_BehavNearRectCollision -----------------------------------------------------------------------

void CZL_BehavNearRectCollision::Activate(SZL_CameraData& context) {
  (void)context;
  const auto* p = static_cast<const SZL_Params*>(m_pParams);
  if (p == nullptr) return;
  // Both values are derived from the parameters once, on activation: 45 degrees gives a tangent of
  // 1, and 150 percent a scale of 1.5. Without parameters they keep what they had.
  m_fMinAngleTangent = std::tan(p->m_fMinAngleYDeg * 0.017453292f);
  m_fRectScale = p->m_fNearRectInflationPercent * 0.01f;
}

// ---- CZL_BellEdgeEllipseCollision ---------------------------------------------------------------------

void CZL_BellEdgeEllipseCollision::Activate(SZL_CameraData& context) {
  (void)context;
  // Update subtracts this sum before it tests; a sum left from an earlier activation would pull
  // down a view that was not lifted.
  m_vAccumulated.SetZero();
}

// Gives the height to stay above at this point, the highest over all valid participants. Each
// obstacle is an ellipse in the participant's x and z axes with a flat top that falls off outside
// its edge. The value -10000000 means no obstacle, and lies below any ordinary corner so that no
// lift follows.
float CZL_BellEdgeEllipseCollision::ObstacleHeight(const SZL_CameraData& context, const KIV::GVector3& point) const {
  const auto* p = static_cast<const SZL_Params*>(m_pParams);
  float highest = -10000000.0f;
  if (p == nullptr) return highest;
  const KIV::GVector3& radii = p->m_vObstacleRadii;
  const float margin = p->m_fMarginLength;
  // The radii and the margin are divisors below, so zero, negative and NaN values end here.
  if (!(radii.x > 0.0f) || !(radii.z > 0.0f) || !(margin > 0.0f)) return highest;
  const KIV::GVector3& o = p->m_vObstacleLocalOffset;
  for (const SZL_ParticipantRecord& record : context.m_Participants) {
    if (!record.m_bValid) continue;
    const KIV::GMatrix& m = record.m_Matrix;
    // The offset is a row vector times the matrix, with the translation in row 3, which gives the
    // ellipse's centre in world space.
    KIV::GVector3 centre{o.x * m.m[0][0] + o.y * m.m[1][0] + o.z * m.m[2][0] + m.m[3][0],
                         o.x * m.m[0][1] + o.y * m.m[1][1] + o.z * m.m[2][1] + m.m[3][1],
                         o.x * m.m[0][2] + o.y * m.m[1][2] + o.z * m.m[2][2] + m.m[3][2]};
    const float w = o.x * m.m[0][3] + o.y * m.m[1][3] + o.z * m.m[2][3] + m.m[3][3];
    if (w != 0.0f && w != 1.0f) centre = CMul(centre, 1.0f / w);
    const KIV::GVector3 v = CSub(point, centre);
    const float u = CDot({m.m[0][0], m.m[0][1], m.m[0][2]}, v) / radii.x;
    const float t = CDot({m.m[2][0], m.m[2][1], m.m[2][2]}, v) / radii.z;
    // Distance in units of the radii, 1 being the edge. With radii.x = 2 and a margin of 0.5, a
    // point 3 units out along x has r = 1.5 and edge = 1, so the height there is 1 below the top.
    const float r = std::sqrt(u * u + t * t);
    const float edge = (r - 1.0f) / margin;
    const float height = r <= 1.0f ? centre.y + radii.y : centre.y + radii.y - edge * edge;
    if (std::isfinite(height) && height > highest) highest = height;
  }
  return highest;
}

void CZL_BellEdgeEllipseCollision::Update(SZL_CameraData& context) {
  const auto* p = static_cast<const SZL_Params*>(m_pParams);
  if (p == nullptr || context.m_bCollisionOff) return;
  if (!p->m_bCumulative) {
    // Takes back the lift of the last run, so that the corners are tested from the unlifted view.
    // Without this the lifts of successive frames would add up, which is what the cumulative
    // setting allows.
    context.m_vPosition = CSub(context.m_vPosition, m_vAccumulated);
    if (p->m_bMoveInterest) context.m_vInterest = CSub(context.m_vInterest, m_vAccumulated);
  }
  m_vAccumulated.SetZero();
  KIV::GVector3 corners[4];
  if (!GetNearPlaneCorners(context, context.m_fNear, 1.0f, 1.0f, corners)) return;
  for (int i = 0; i < 4; ++i) {
    const float h = ObstacleHeight(context, corners[i]);
    if (!(h > corners[i].y)) continue;
    const float s = h - corners[i].y;
    context.m_vPosition.y += s;
    if (p->m_bMoveInterest) context.m_vInterest.y += s;
    // Booked before the corners are computed again: if that fails and the method returns, the next
    // run still takes back the full lift.
    m_vAccumulated.y += s;
    // Computed afresh instead of shifted, because lifting the eye alone also tilts the view
    // towards the interest and so moves the corners differently.
    if (!GetNearPlaneCorners(context, context.m_fNear, 1.0f, 1.0f, corners)) return;
  }
}

// ---- CZL_BehavPhotoModeCollision ----------------------------------------------------------------------

CZL_BehavPhotoModeCollision::~CZL_BehavPhotoModeCollision() {
  delete m_pCameraFollower;  // terrains make their followers with new
  delete m_pCornerFollower;
}

// Prefers the target's look point and falls back to the translation of its matrix. Without a
// target it returns false and leaves the point as it was.
bool CZL_BehavPhotoModeCollision::GetTargetPoint(const SZL_CameraData& context, KIV::GVector3& point) const {
  const CZL_BaseTarget* target = context.m_pTarget;
  if (target == nullptr) return false;
  if (!target->GetLookPoint(point)) {
    const KIV::GMatrix& m = target->GetMatrix(0);
    point = {m.m[3][0], m.m[3][1], m.m[3][2]};
  }
  return true;
}

void CZL_BehavPhotoModeCollision::Activate(SZL_CameraData& context) {
  // Stays set until an Update has run to its end, and chooses how a camera that is too near the
  // target backs off.
  m_bReinit = true;
  KIV::GVector3 target;
  if (!GetTargetPoint(context, target)) target = context.m_vPosition;
  // Gives the reset paths a valid place to return to before the first Update has stored one.
  m_vPreviousPosition = context.m_vPosition;
  // The first rays start at the target: a camera placed behind a wall comes back in front of it.
  // Without a collision world too: the rays still run then, and must not start anywhere else.
  m_vSafePoint = target;
  for (KIV::GVector3& corner : m_vCornerSafePoints) corner = target;
  CollisionLib::Terrain* world = GetCollisionWorld(context);
  if (world == nullptr) return;
  if (m_pCameraFollower != nullptr && m_pCameraFollower->GetTerrain() != world) {
    delete m_pCameraFollower;
    m_pCameraFollower = nullptr;
  }
  if (m_pCameraFollower == nullptr) {
    m_pCameraFollower = world->CreateFollowerAt(context.m_vPosition.x, context.m_vPosition.z);
  }
}

void CZL_BehavPhotoModeCollision::ResetToPrevious(SZL_CameraData& context) const {
  context.SetPosition(m_vPreviousPosition);
}

// Keeps the eye at the minimum height, with the follower's height difference being negative above
// the ground. With a minimum of 0.5 and a difference of -0.2 the eye goes up by 0.3. With
// m_bMoveInterest the move goes through SetPosition; otherwise the position alone is written.
void CZL_BehavPhotoModeCollision::FloorCheck(SZL_CameraData& context, const CollisionLib::TerrainFollower& follower) const {
  const SZL_Params& p = Params();
  const float c = follower.GetHeightDifference();
  const float a = p.m_fMinHeightFromTerrain;
  if (!(c > -a)) return;  // high enough (or no answer)
  const float lifted = context.m_vPosition.y + a + c;
  if (p.m_bResetPrevPos) {
    if (p.m_bMoveInterest) {
      context.SetPosition(m_vPreviousPosition);
    } else {
      context.m_vPosition = m_vPreviousPosition;
    }
  } else if (p.m_bMoveInterest) {
    context.SetPosition({context.m_vPosition.x, lifted, context.m_vPosition.z});
  } else {
    context.m_vPosition.y = lifted;
  }
}

// Casts from the corner's last free point to its new place, so a wall crossed between two frames
// is found even if both ends are in the open. On a hit the camera is moved by the same shift as
// the corner.
void CZL_BehavPhotoModeCollision::PreciseCornerRay(SZL_CameraData& context, int corner, KIV::GVector3& q) {
  const SZL_Params& p = Params();
  KIV::GVector3 h, n;
  if (context.m_pManager != nullptr && context.m_pManager->RayQuery(m_vCornerSafePoints[corner], q, h, n)) {
    const KIV::GVector3 resolved = CResolveOnPlane(q, h, n, p.m_fRayResolutionBias);
    if (CFinite(resolved)) {
      context.SetPosition(CAdd(context.m_vPosition, CSub(resolved, q)));
      q = resolved;
    }
  }
  // The squared distance is compared with the bias, so a bias of 0.01 means a step of 0.1. Smaller
  // steps leave the safe point where it is, and a NaN corner fails the comparison and is not
  // stored.
  if (CLen2(CSub(m_vCornerSafePoints[corner], q)) >= p.m_fRayBeforeAfterBias) m_vCornerSafePoints[corner] = q;
}

namespace collision_detail {

// A sample's border width on one side, 10000 (no border) from 98.5 on.
inline float CBorderWidth(float width) {
  // The large value survives interpolation: from a width of 5 to an open sample, a tenth of the
  // way along, the limit is already 1004.5, so the border opens at once instead of widening
  // slowly.
  return width >= CZL_BehavPhotoModeCollision::kNoBorderWidth ? 10000.0f : width;
}
// A sample with a border on one side only does not count as bordered.
inline bool CHasBorders(const CZL_SplineInfo& sample) {
  return sample.LeftDistance < CZL_BehavPhotoModeCollision::kNoBorderSample &&
         sample.RightDistance < CZL_BehavPhotoModeCollision::kNoBorderSample;
}

}  // namespace collision_detail

// Compares the corner's signed offset along the sample's side axis with the width on that side and
// pushes the camera back by the excess. With a width of 6, a margin of 0.5 and a corner at 6.2, it
// moves 0.7. The follower was placed once at the start of Update and is not moved for each corner.
void CZL_BehavPhotoModeCollision::SplineBorder(SZL_CameraData& context, const KIV::GVector3& corner) const {
  const CZL_SplineInfo* current = m_SplineFollower.GetCurrentSample();
  const CZL_SampledSpline* spline = m_SplineFollower.GetSpline();
  if (current == nullptr || spline == nullptr) return;
  const CZL_SplineInfo* next = current->GetNeighbour(*spline, 1);
  // At the end of an open spline there may be no next sample; using the current one twice makes
  // the width constant.
  if (next == nullptr) next = current;
  const float f = m_SplineFollower.Fraction;
  const float margin = Params().m_fSplineBorderMargin;
  // The first width is the positive side of the side axis (towards the left border).
  const float leftNow = CBorderWidth(current->LeftDistance), leftNext = CBorderWidth(next->LeftDistance);
  const float rightNow = CBorderWidth(current->RightDistance), rightNext = CBorderWidth(next->RightDistance);
  const float limitPositive = leftNow + (leftNext - leftNow) * f - margin;
  const float limitNegative = rightNow + (rightNext - rightNow) * f - margin;
  const KIV::GVector3& side = current->Side;
  const float x = CDot(CSub(corner, current->Point), side);
  if (!std::isfinite(x)) return;
  if (x > limitPositive) {
    context.SetPosition(CSub(context.m_vPosition, CMul(side, x - limitPositive)));
  } else if (-x > limitNegative) {
    context.SetPosition(CAdd(context.m_vPosition, CMul(side, -x - limitNegative)));
  }
}

// Keeps the camera between the first and last bordered samples of an open spline; a closed one has
// no ends.
void CZL_BehavPhotoModeCollision::SplineEnds(SZL_CameraData& context) const {
  const CZL_SampledSpline* spline = m_SplineFollower.GetSpline();
  if (spline == nullptr || spline->Closed || spline->Sample == nullptr || spline->SampleCount <= 0) return;
  const SZL_Params& p = Params();
  const CZL_SplineInfo* first = nullptr;
  const CZL_SplineInfo* last = nullptr;
  for (int i = 0; i < spline->SampleCount; ++i) {
    if (!CHasBorders(spline->Sample[i])) continue;
    if (first == nullptr) first = &spline->Sample[i];
    last = &spline->Sample[i];
  }
  if (first != nullptr && m_SplineFollower.GetDistance() < 20.0f) {
    // Negative while the camera is short of the start margin. With a margin of 2 and the camera
    // 0.5 past the first sample, s is -1.5, and subtracting it moves the camera forward by 1.5.
    const float s = CDot(CSub(context.m_vPosition, first->Point), first->Tangent) - p.m_fSplineStartMargin;
    if (s < 0.0f) context.SetPosition(CSub(context.m_vPosition, CMul(first->Tangent, s)));
  }
  if (last != nullptr && m_SplineFollower.GetDistanceToEnd() < 0.01f) {
    // Beyond the last bordered sample less the margin: back along the follower's direction.
    const KIV::GVector3& direction = m_SplineFollower.GetDirection();
    // With a margin of 2 and the camera 1 before the last sample, e is -1 + 2 = 1, so it goes back
    // by 1 and ends 2 before it.
    const float e = CDot(CSub(context.m_vPosition, last->Point), direction) + p.m_fSplineEndMargin;
    if (e > 0.0f) context.SetPosition(CSub(context.m_vPosition, CMul(direction, e)));
  }
}

// Applies the limits in a fixed order: distance, ceilings, near-plane corners, spline ends, and
// the ray against solid objects last, so that the earlier steps cannot push the camera back
// through a wall it has just been moved out of.
void CZL_BehavPhotoModeCollision::Update(SZL_CameraData& context) {
  if (m_pParams == nullptr) return;
  const SZL_Params& p = Params();
  if (p.m_bSuspended || context.m_bCollisionOff || context.m_pTarget == nullptr) return;

  // Limits and the target.
  m_fMinDistSq = p.m_fMinDistFromTarget * p.m_fMinDistFromTarget;
  m_fMaxDistSq = p.m_fMaxDistFromTarget * p.m_fMaxDistFromTarget;
  KIV::GVector3 target;
  GetTargetPoint(context, target);
  target = CAdd(target, p.m_vTargetOffset);

  m_bHasSplineFollower = false;
  if (p.m_bSplineBorderCollision) {
    const CZL_CurveFollower* follower = context.m_pTarget->GetTrackFollower();
    if (follower == nullptr) return;
    // Works on a copy, which is then moved to the camera; the target's own follower stays where
    // the target is.
    m_SplineFollower = *follower;
    m_SplineFollower.Update(context.m_vPosition, 10);
    m_bHasSplineFollower = m_SplineFollower.GetCurrentSample() != nullptr && m_SplineFollower.GetSpline() != nullptr;
  }

  // Distance to the target.
  {
    const KIV::GVector3 d = CSub(context.m_vPosition, target);
    const float dd = CLen2(d);
    // A camera on the target has no direction to be moved along, and the division by the length
    // below needs it above zero.
    if (dd > 1e-10f && std::isfinite(dd)) {
      const float length = std::sqrt(dd);
      if (dd < m_fMinDistSq) {
        if (p.m_bResetPrevPos) {
          ResetToPrevious(context);
        } else if (m_bReinit) {
          KIV::GVector3 view;
          if (CUnitDirection(context.m_vPosition, context.m_vInterest, view)) {
            // On the first run the camera backs off along its view instead of away from the
            // target. The step is the level distance that gives the minimum at the present height
            // difference: with a minimum of 2 and d.y = 1.2 it is sqrt(4 - 1.44) = 1.6.
            const float back = std::sqrt(std::fmax(0.0f, m_fMinDistSq - d.y * d.y));
            context.SetPosition(CSub(context.m_vPosition, CMul(view, back)));
          }
        } else {
          context.SetPosition(CAdd(context.m_vPosition, CMul(d, (p.m_fMinDistFromTarget - length) / length)));
        }
      } else if (dd > m_fMaxDistSq) {
        if (p.m_bResetPrevPos) {
          ResetToPrevious(context);
        } else {
          // With a maximum of 10 and a length of 12.5 the factor is -0.2, which brings the camera
          // back to 10 along the same line.
          context.SetPosition(CAdd(context.m_vPosition, CMul(d, (p.m_fMaxDistFromTarget - length) / length)));
        }
      }
    }
  }

  // Terrain ceiling.
  if (m_pCameraFollower != nullptr) {
    m_pCameraFollower->MoveTo(context.m_vPosition);
    // The negated height difference is the height above the ground: 12 above it with a maximum of
    // 10 gives u = 2, and the camera goes down by 2.
    const float u = -m_pCameraFollower->GetHeightDifference() - p.m_fMaxHeightFromTerrain;
    if (u > 0.0f && std::isfinite(u)) {
      if (p.m_bResetPrevPos) {
        ResetToPrevious(context);
      } else {
        context.SetPosition({context.m_vPosition.x, context.m_vPosition.y - u, context.m_vPosition.z});
      }
    }
  }

  // Target ceiling.
  if (context.m_vPosition.y - target.y > p.m_fMaxHeightFromTarget) {
    context.SetPosition({context.m_vPosition.x, target.y + p.m_fMaxHeightFromTarget, context.m_vPosition.z});
  }

  // With the interest on the camera there is no view: the corner and final-ray steps wait a frame.
  KIV::GVector3 view;
  const bool hasView = CUnitDirection(context.m_vPosition, context.m_vInterest, view);

  if (hasView && p.m_fNearPlaneMargin > 0.0f) {
    if (m_pCameraFollower != nullptr && m_pCornerFollower != nullptr &&
        m_pCornerFollower->GetTerrain() != m_pCameraFollower->GetTerrain()) {
      delete m_pCornerFollower;
      m_pCornerFollower = nullptr;
    }
    if (m_pCameraFollower != nullptr && m_pCornerFollower == nullptr) m_pCornerFollower = m_pCameraFollower->Clone();
    // The two lower corners come first, so the ground has already pushed the camera up when the
    // upper ones are tested.
    static const int kOrder[4] = {2, 1, 3, 0};
    for (int corner : kOrder) {
      KIV::GVector3 corners[4];
      // Computed anew for each corner, because the one before may have moved the camera. The
      // margin here scales the rectangle's width and height but not its distance, unlike in
      // TestNearRect.
      if (!GetNearPlaneCorners(context, context.m_fNear, p.m_fNearPlaneMargin, p.m_fNearPlaneMargin, corners)) break;
      KIV::GVector3 k = corners[corner];
      if (m_pCornerFollower != nullptr) {
        m_pCornerFollower->MoveTo(k);
        if (m_pCornerFollower->GetHeightDifference() > 0.0f) {  // the corner is under the ground
          const KIV::GVector3& n = m_pCornerFollower->GetNormal();
          const KIV::GVector3 push = CMul(n, CDot(CSub(m_pCornerFollower->GetPosition(), k), n));
          if (CFinite(push)) context.SetPosition(CAdd(context.m_vPosition, push));
        }
      }
      if (p.m_bPreciseNearRectTest) {
        // Here the same margin serves as a length: the ray ends that far beyond the corner along
        // the view.
        KIV::GVector3 q = CAdd(k, CMul(view, p.m_fNearPlaneMargin));
        PreciseCornerRay(context, corner, q);
      }
      if (p.m_bSplineBorderCollision && m_bHasSplineFollower) SplineBorder(context, k);
      if (m_pCornerFollower != nullptr) FloorCheck(context, *m_pCornerFollower);
    }
  } else if (m_pCameraFollower != nullptr) {
    // Asked again: the ceilings may have moved the camera since.
    m_pCameraFollower->MoveTo(context.m_vPosition);
    FloorCheck(context, *m_pCameraFollower);
  }

  if (p.m_bSplineBorderCollision && m_bHasSplineFollower) SplineEnds(context);

  if (hasView) {
    // Final ray, from the last free point to the middle of the near plane.
    KIV::GVector3 q = CAdd(context.m_vPosition, CMul(view, context.m_fNear));
    KIV::GVector3 h, n;
    // The ray starts at the last free near-plane centre, or at the target on the first run after
    // Activate, and so covers the whole way since then.
    if (context.m_pManager != nullptr && context.m_pManager->RayQuery(m_vSafePoint, q, h, n)) {
      const KIV::GVector3 resolved = CResolveOnPlane(q, h, n, p.m_fRayResolutionBias);
      if (CFinite(resolved)) {
        context.SetPosition(CAdd(context.m_vPosition, CSub(resolved, q)));
        q = resolved;
      }
    }
    if (CLen2(CSub(q, m_vSafePoint)) >= p.m_fRayBeforeAfterBias) m_vSafePoint = q;
  }

  // Stored after all corrections, so a reset in the next run returns to a position that has passed
  // through every step.
  m_vPreviousPosition = context.m_vPosition;
  if (m_pCameraFollower != nullptr) {
    context.m_fHeightAboveTerrain = context.m_vPosition.y - m_pCameraFollower->GetPosition().y;
  }
  // The early returns above leave the flag set, so the first complete run still counts as the
  // first.
  m_bReinit = false;
}

}  // namespace cameralib

// The library's behaviour factory knows the collision behaviours.
const bool g_bCollisionBehavioursRegistered = [] {
  using namespace cameralib;
  // Runs during static initialisation, when the order between source files is not fixed, so the
  // factory and the type ids must be usable before other globals are set up.
  auto add = [](ECameraType type, FactoryTable<CZL_Behaviour>::Creator creator) {
    CZL_BehaviourFactory::RegisterLibraryType(GetCameraTypeId(type), creator);
  };
  add(ECameraType::BehavCollision, &CreateWithAllocator<CZL_Behaviour, CZL_BehavCollision>);
  add(ECameraType::BehavNearRectCollision, &CreateWithAllocator<CZL_Behaviour, CZL_BehavNearRectCollision>);
  add(ECameraType::BehavPhotoModeCollision, &CreateWithAllocator<CZL_Behaviour, CZL_BehavPhotoModeCollision>);
  add(ECameraType::BellEdgeEllipseCollision, &CreateWithAllocator<CZL_Behaviour, CZL_BellEdgeEllipseCollision>);
  add(ECameraType::BehavObstacleReactor, &CreateWithAllocator<CZL_Behaviour, CZL_BehavObstacleReactor>);
  // The value only gives the constant something to hold; the registration is the side effect. In a
  // static library the linker has to keep this object file, or the types stay unknown to the
  // factory.
  return true;
}();
