#pragma once
// The behaviours that keep a camera out of the ground and the track's solid objects and within
// sensible distances of its target: the photo camera's complete collision handling, the race
// cameras' collision probes, the near-plane rectangle collision, the obstacle ellipse and the
// obstacle reactor; with their records.
//
// Two collision services are used: the camera manager's ray query (RayQuery) and terrain followers
// of the context's collision world (the ground of the followed rider's world, a
// CollisionLib::Terrain). A follower queried at a point holds the terrain point under it, the
// terrain normal and the depth of the point below the surface (terrain height - point height).
#include "cameralib/Behaviour.h"
#include "cameralib/HalvingTimeFilter.h"
#include "genericlib/events/EventRegistry.h"
#include "genericlib/math/GVector.h"
#include "physics/splines/CurveFollower.h"

namespace CollisionLib {
class Terrain;
class TerrainFollower;
}  // namespace CollisionLib

namespace cameralib {

// The four corners of the near-plane rectangle of a view (position, interest, up, field of view,
// near plane and aspect ratio of the context): centre K = position + forward x near, half height
// H = up x tan(fov / 2) x near x heightScale, half width W = side x tan(fov / 2) x near x aspect x
// widthScale; corners 0 = K + W + H, 1 = K + W - H, 2 = K - W - H, 3 = K - W + H. False (corners
// untouched) when the view has no direction.
bool GetNearPlaneCorners(const SZL_CameraData& context, float near, float widthScale, float heightScale,
                         KIV::GVector3 corners[4]);

// The collision world a context carries (null when it has none).
CollisionLib::Terrain* GetCollisionWorld(const SZL_CameraData& context);

class CZL_BehavCollision : public CZL_Behaviour {
 public:
  struct SZL_Params : CZL_Behaviour::SZL_Params {
    const CObjectId& GetClassID() const override;
    ~SZL_Params() override;
    // "cameralib::CZL_BehavCollisionSZL_Params".
    static KIV::Metadata::Class* GetMetadata();

    float m_fCollTrackThreshold = 0.1f;
    float m_fMaxHeightFromFloor = 5.0f;
    float m_fNoCompressionThereshold = 4.0f;
    float m_fMinAngleYDeg = 5.14f;
    float m_fNearPlaneMargin = 0.0f;
    float m_fMinElevationFromTarget = 2.4f;
    float m_fCompenetrationLengthForMaxElevation = 1.0f;
    float m_fCollisionNearPlane = -1.0f;
    float m_fPersistentResolutionHalvingTime = -1.0f;
    float m_fStartResolutionHalvingTime = 0.0f;
    bool m_bUnleashFromVehicle = true;
    bool m_bOnlyTerrain = false;
    bool m_bOneRayTest = true;
    bool m_bResolveCollisions = true;
  };

  static constexpr const char* kCollisionEvent = "Camera/Collision";

  // Holds the "Camera/Collision" event; no followers yet.
  CZL_BehavCollision();
  // Lets go of the event and destroys the followers.
  ~CZL_BehavCollision() override;

  // Keeps the eye out of the ground and the track's solid objects (see Resolve), then smooths the
  // push with the record's halving times. Nothing while the context's collisions are off.
  void Update(SZL_CameraData& context) override;
  // One frame's tests: the eye against the terrain and its borders, the near-plane rectangle or the
  // eye's height, then the ray (or the two sweeps) from just above and ahead of the target.
  void Resolve(SZL_CameraData& context);

  // The near-plane rectangle's margin: m_fNearPlaneMargin, or the margin of the collision range
  // the manager's spline specializer finds for the context's target when that is at least 0.
  float GetNearPlaneMargin(const SZL_CameraData& context) const;

  // The manager's ray from start to the target point: the hit point (hit set) or the target point.
  KIV::GVector3 SweepToTarget(SZL_CameraData& context, const KIV::GVector3& start, const KIV::GVector3& target,
                              bool& hit);
  // Moves the follower to the point. On the adjacency-map terrain a walk that meets the ground puts
  // the follower's point at its own x and z with the point's height and answers true; elsewhere the
  // follower's MoveTo answer.
  static bool ProbeTerrain(CollisionLib::TerrainFollower& follower, const KIV::GVector3& point);
  // With c the follower's depth and t the track threshold: false when c <= -t; else true, and with
  // resolve and m_bResolveCollisions the camera rises by t + c.
  bool LiftAboveTerrain(SZL_CameraData& context, const CollisionLib::TerrainFollower& follower, bool resolve) const;
  // With m_bResolveCollisions: the camera takes the resolved point's x and z and rises towards the
  // target height + m_fMinElevationFromTarget by the horizontal distance moved over
  // m_fCompenetrationLengthForMaxElevation (clamped to [0, 1]).
  void ClampToMinElevation(SZL_CameraData& context, const KIV::GVector3& resolved) const;
  // The near-plane rectangle at near x inflation, corner by corner through the corner follower; true
  // when any collided. Without resolve it answers at the first collision and moves nothing.
  // queryData is handed to the terrain query; this tree's followers take none.
  bool TestNearRect(SZL_CameraData& context, float inflation, bool resolve, const void* queryData);

  EventRegistry::EventNode* GetCollisionEvent() const { return m_pCollisionEvent; }
  CollisionLib::TerrainFollower* GetTargetFollower() const { return m_pTargetFollower; }
  CollisionLib::TerrainFollower* GetCornerFollower() const { return m_pCornerFollower; }

 protected:
  const SZL_Params& Params() const { return *static_cast<const SZL_Params*>(m_pParams); }
  // The follower, made from (or re-bound to) the context's world at the point; null without one.
  static CollisionLib::TerrainFollower* EnsureFollower(CollisionLib::TerrainFollower*& follower,
                                                       CollisionLib::Terrain* world, const KIV::GVector3& point);

  CollisionLib::TerrainFollower* m_pTargetFollower = nullptr;
  CollisionLib::TerrainFollower* m_pCornerFollower = nullptr;
  EventRegistry::EventNode* m_pCollisionEvent = nullptr;
  void FireCollision(const SZL_CameraData& context);
  unsigned m_uCollisions = 0;
  float m_fLastDistance = -1.0f;
  float m_fLastHeight = -1.0f;
  float m_fAppliedPersistent = -1.0f;
  float m_fAppliedStart = -1.0f;
  KIV::GVector3 m_vDamped;  // the smoothed push
  HalvingTimeDamper m_Damper;
  bool m_bColliding = false;
};

class CZL_BehavNearRectCollision : public CZL_Behaviour {
 public:
  struct SZL_Params : CZL_Behaviour::SZL_Params {
    const CObjectId& GetClassID() const override;
    ~SZL_Params() override;
    // "cameralib::CZL_BehavNearRectCollisionSZL_Params".
    static KIV::Metadata::Class* GetMetadata();

    float m_fCollTrackThreshold = 0.1f;
    float m_fMaxHeightFromFloor = 5.0f;
    float m_fNoCompressionThereshold = 4.0f;
    float m_fMinAngleYDeg = 5.14f;
    float m_fNearRectInflationPercent = 100.0f;
  };

  void Update(SZL_CameraData& context) override { (void)context; }
  // tangent = tan(m_fMinAngleYDeg in radians), scale = m_fNearRectInflationPercent / 100.
  void Activate(SZL_CameraData& context) override;

  float GetMinAngleTangent() const { return m_fMinAngleTangent; }
  float GetRectScale() const { return m_fRectScale; }

 private:
  const void* m_pQuery = nullptr;
  float m_fMinAngleTangent = 0.0f;
  float m_fRectScale = 1.0f;
};

class CZL_BehavPhotoModeCollision : public CZL_Behaviour {
 public:
  struct SZL_Params : CZL_Behaviour::SZL_Params {
    const CObjectId& GetClassID() const override;
    ~SZL_Params() override;
    // "cameralib::CZL_BehavPhotoModeCollisionSZL_Params".
    static KIV::Metadata::Class* GetMetadata();

    float m_fMinHeightFromTerrain = 0.0f;
    float m_fNearPlaneMargin = 1.0f;
    float m_fMaxHeightFromTerrain = 1000.0f;
    float m_fMaxHeightFromTarget = 10000.0f;
    float m_fRayBeforeAfterBias = 0.1f;  // compared with a squared distance
    float m_fRayResolutionBias = 0.01f;
    float m_fMinDistFromTarget = 0.0f;
    float m_fMaxDistFromTarget = 1000000000.0f;
    KIV::GVector3 m_vTargetOffset{0.0f, 0.0f, 0.0f};
    bool m_bMoveInterest = true;
    bool m_bResetPrevPos = false;
    bool m_bSuspended = false;  // not in the files: set, the behaviour does nothing
    bool m_bSplineBorderCollision = false;
    float m_fSplineBorderMargin = 0.0f;
    float m_fSplineStartMargin = 3.0f;
    float m_fSplineEndMargin = 3.0f;
    bool m_bPreciseNearRectTest = false;
  };

  // A border width from this on is no border at all; a sample whose widths reach the second value
  // has no border of its own and is skipped when the spline's ends are looked for.
  static constexpr float kNoBorderWidth = 98.5f;
  static constexpr float kNoBorderSample = 99.0f;

  ~CZL_BehavPhotoModeCollision() override;
  void Update(SZL_CameraData& context) override;
  // Every safe point at the target, the previous position at the camera; the camera follower made
  // from (or re-bound to) the context's collision world when there is one.
  void Activate(SZL_CameraData& context) override;

  const KIV::GVector3& GetSafePoint() const { return m_vSafePoint; }
  const KIV::GVector3& GetCornerSafePoint(int corner) const { return m_vCornerSafePoints[corner]; }
  const KIV::GVector3& GetPreviousPosition() const { return m_vPreviousPosition; }
  CollisionLib::TerrainFollower* GetCameraFollower() const { return m_pCameraFollower; }
  bool IsReinitPending() const { return m_bReinit; }

 private:
  const SZL_Params& Params() const { return *static_cast<const SZL_Params*>(m_pParams); }
  bool GetTargetPoint(const SZL_CameraData& context, KIV::GVector3& point) const;
  void ResetToPrevious(SZL_CameraData& context) const;
  void FloorCheck(SZL_CameraData& context, const CollisionLib::TerrainFollower& follower) const;
  void PreciseCornerRay(SZL_CameraData& context, int corner, KIV::GVector3& q);
  void SplineBorder(SZL_CameraData& context, const KIV::GVector3& corner) const;
  void SplineEnds(SZL_CameraData& context) const;

  KIV::GVector3 m_vPreviousPosition;
  KIV::GVector3 m_vSafePoint;
  KIV::GVector3 m_vCornerSafePoints[4];
  float m_fMinDistSq = 0.0f;
  float m_fMaxDistSq = 0.0f;
  CollisionLib::TerrainFollower* m_pCameraFollower = nullptr;
  CollisionLib::TerrainFollower* m_pCornerFollower = nullptr;
  CZL_CurveFollower m_SplineFollower;
  bool m_bHasSplineFollower = false;
  bool m_bReinit = false;
};

class CZL_BellEdgeEllipseCollision : public CZL_Behaviour {
 public:
  struct SZL_Params : CZL_Behaviour::SZL_Params {
    const CObjectId& GetClassID() const override;
    ~SZL_Params() override;
    // "cameralib::CZL_BellEdgeEllipseCollisionSZL_Params".
    static KIV::Metadata::Class* GetMetadata();

    KIV::GVector3 m_vObstacleRadii{1.0f, 0.3f, 1.5f};
    KIV::GVector3 m_vObstacleLocalOffset{0.0f, 0.0f, -0.5f};
    float m_fMarginLength = 0.3f;
    bool m_bMoveInterest = true;
    bool m_bCumulative = true;
  };

  // Lifts the eye (and with the record's flag the interest) until no corner of the near-plane
  // rectangle lies inside a participant's mound.
  void Update(SZL_CameraData& context) override;
  // Clears the accumulated push.
  void Activate(SZL_CameraData& context) override;

  void SetObstacle(const KIV::GVector3& point, float factor) {
    m_vObstaclePoint = point;
    m_fObstacleFactor = factor;
  }
  const KIV::GVector3& GetObstaclePoint() const { return m_vObstaclePoint; }
  float GetObstacleFactor() const { return m_fObstacleFactor; }
  const KIV::GVector3& GetAccumulated() const { return m_vAccumulated; }
  // The highest mound of the context's valid participants under the point's x and z; -10000000
  // without any. A mound with a radius or margin of 0 or less counts as absent.
  float ObstacleHeight(const SZL_CameraData& context, const KIV::GVector3& point) const;
  KIV::GVector3& Accumulated() { return m_vAccumulated; }

 private:
  KIV::GVector3 m_vObstaclePoint;
  float m_fObstacleFactor = 1.0f;
  KIV::GVector3 m_vAccumulated;
};

class CZL_BehavObstacleReactor : public CZL_Behaviour {
 public:
  struct SZL_Params : CZL_Behaviour::SZL_Params {
    // "BLACK_SCREEN", radii (4, 3, 10), transition width 2.
    SZL_Params();
    const CObjectId& GetClassID() const override;
    ~SZL_Params() override;
    // "cameralib::CZL_BehavObstacleReactorSZL_Params".
    static KIV::Metadata::Class* GetMetadata();

    char m_sReaction[32];
    KIV::GVector3 m_vObstacleRadii{4.0f, 3.0f, 10.0f};
    float fTransitionWidth = 2.0f;
  };

  // It only carries its record for the cameras.
  void Update(SZL_CameraData& context) override { (void)context; }
};

}  // namespace cameralib
