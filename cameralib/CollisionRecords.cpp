// How the collision behaviours' records are described to the reflection layer.
#include <cstddef>
#include <cstring>

#include "cameralib/BehaviourRecordClass.h"
#include "cameralib/CameraTypeIds.h"
#include "cameralib/CollisionBehaviours.h"
#include "cameralib/RecordInstancers.h"
#include "genericlib/meta/DescribeClass.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

namespace cameralib {

namespace {

#define ZL_MEMBER(P, m) offsetof(P, m), sizeof(P::m)

}  // namespace

// ---- collision ----------------------------------------------------------------------------------------

const CObjectId& CZL_BehavCollision::SZL_Params::GetClassID() const {
  // The enumerator here must be the one GetMetadata hands to DescribeBehaviourRecord, or the id an
  // instance reports and the id its class is described under would differ. The same pairing holds
  // for the other records below.
  return GetCameraTypeId(ECameraType::BehavCollision);
}
CZL_BehavCollision::SZL_Params::~SZL_Params() = default;

// Hands the record's name, its type id and a property-filling function to the shared helper and
// returns the class that gives back. The lambda captures nothing; it reaches the members through
// the alias P alone.
KIV::Metadata::Class* CZL_BehavCollision::SZL_Params::GetMetadata() {
  using P = CZL_BehavCollision::SZL_Params;
  // The template count equals the number of Add calls in the lambda, 14 here. Adding or removing a
  // property means changing both.
  return DescribeBehaviourRecord<P, 14>("cameralib::CZL_BehavCollisionSZL_Params", ECameraType::BehavCollision,
                                        [](ClassProperties& p) {
    // The string is separate from the member it describes: renaming the member leaves the property
    // name as it was, and camera files that use the name depend on the string.
    p.Add<GReal>("m_fCollTrackThreshold", ZL_MEMBER(P, m_fCollTrackThreshold));
    p.Add<GReal>("m_fMaxHeightFromFloor", ZL_MEMBER(P, m_fMaxHeightFromFloor));
    p.Add<GReal>("m_fNoCompressionThereshold", ZL_MEMBER(P, m_fNoCompressionThereshold));
    p.Add<GReal>("m_fMinAngleYDeg", ZL_MEMBER(P, m_fMinAngleYDeg));
    // The entries need not follow the declaration order, since each carries its own offset. This
    // one comes before m_fNearPlaneMargin although the struct declares it after.
    p.Add<GReal>("m_fMinElevationFromTarget", ZL_MEMBER(P, m_fMinElevationFromTarget));
    p.Add<GReal>("m_fNearPlaneMargin", ZL_MEMBER(P, m_fNearPlaneMargin));
    p.Add<GReal>("m_fCollisionNearPlane", ZL_MEMBER(P, m_fCollisionNearPlane));
    p.Add<GReal>("m_fPersistentResolutionHalvingTime", ZL_MEMBER(P, m_fPersistentResolutionHalvingTime));
    p.Add<GReal>("m_fStartResolutionHalvingTime", ZL_MEMBER(P, m_fStartResolutionHalvingTime));
    p.Add<GReal>("m_fCompenetrationLengthForMaxElevation", ZL_MEMBER(P, m_fCompenetrationLengthForMaxElevation));
    // The type argument must agree with the member: ZL_MEMBER supplies the size of a bool here and
    // of a float above, but it does not check the type named beside it.
    p.Add<GBool>("m_bOneRayTest", ZL_MEMBER(P, m_bOneRayTest));
    p.Add<GBool>("m_bOnlyTerrain", ZL_MEMBER(P, m_bOnlyTerrain));
    p.Add<GBool>("m_bUnleashFromVehicle", ZL_MEMBER(P, m_bUnleashFromVehicle));
    p.Add<GBool>("m_bResolveCollisions", ZL_MEMBER(P, m_bResolveCollisions));
  });
}

// ---- near-plane rectangle -----------------------------------------------------------------------------

const CObjectId& CZL_BehavNearRectCollision::SZL_Params::GetClassID() const {
  return GetCameraTypeId(ECameraType::BehavNearRectCollision);
}
CZL_BehavNearRectCollision::SZL_Params::~SZL_Params() = default;

KIV::Metadata::Class* CZL_BehavNearRectCollision::SZL_Params::GetMetadata() {
  using P = CZL_BehavNearRectCollision::SZL_Params;
  // Five entries for five members, so the whole of this record is described.
  return DescribeBehaviourRecord<P, 5>("cameralib::CZL_BehavNearRectCollisionSZL_Params",
                                       ECameraType::BehavNearRectCollision, [](ClassProperties& p) {
    p.Add<GReal>("m_fCollTrackThreshold", ZL_MEMBER(P, m_fCollTrackThreshold));
    p.Add<GReal>("m_fMaxHeightFromFloor", ZL_MEMBER(P, m_fMaxHeightFromFloor));
    p.Add<GReal>("m_fNoCompressionThereshold", ZL_MEMBER(P, m_fNoCompressionThereshold));
    p.Add<GReal>("m_fMinAngleYDeg", ZL_MEMBER(P, m_fMinAngleYDeg));
    // Kept as a percentage, so the default 100.0 means the rectangle at its own size, not a
    // hundredfold scale.
    p.Add<GReal>("m_fNearRectInflationPercent", ZL_MEMBER(P, m_fNearRectInflationPercent));
  });
}

// ---- photo mode ---------------------------------------------------------------------------------------

const CObjectId& CZL_BehavPhotoModeCollision::SZL_Params::GetClassID() const {
  return GetCameraTypeId(ECameraType::BehavPhotoModeCollision);
}
CZL_BehavPhotoModeCollision::SZL_Params::~SZL_Params() = default;

KIV::Metadata::Class* CZL_BehavPhotoModeCollision::SZL_Params::GetMetadata() {
  using P = CZL_BehavPhotoModeCollision::SZL_Params;
  // The struct has 17 members but 16 are described: m_bSuspended is left out, so it can be set
  // from code but is no property of the class. Describing it would also mean raising this count.
  return DescribeBehaviourRecord<P, 16>("cameralib::CZL_BehavPhotoModeCollisionSZL_Params",
                                        ECameraType::BehavPhotoModeCollision, [](ClassProperties& p) {
    p.Add<GReal>("m_fMinHeightFromTerrain", ZL_MEMBER(P, m_fMinHeightFromTerrain));
    p.Add<GReal>("m_fMaxHeightFromTerrain", ZL_MEMBER(P, m_fMaxHeightFromTerrain));
    p.Add<GReal>("m_fMaxHeightFromTarget", ZL_MEMBER(P, m_fMaxHeightFromTarget));
    p.Add<GReal>("m_fMinDistFromTarget", ZL_MEMBER(P, m_fMinDistFromTarget));
    p.Add<GReal>("m_fMaxDistFromTarget", ZL_MEMBER(P, m_fMaxDistFromTarget));
    p.Add<GReal>("m_fRayResolutionBias", ZL_MEMBER(P, m_fRayResolutionBias));
    p.Add<GReal>("m_fRayBeforeAfterBias", ZL_MEMBER(P, m_fRayBeforeAfterBias));
    // The vector is one property covering all its components, with the size of the whole
    // KIV::GVector3, so it counts once towards the 16.
    p.Add<GVector3>("m_vTargetOffset", ZL_MEMBER(P, m_vTargetOffset));
    p.Add<GReal>("m_fNearPlaneMargin", ZL_MEMBER(P, m_fNearPlaneMargin));
    p.Add<GBool>("m_bMoveInterest", ZL_MEMBER(P, m_bMoveInterest));
    p.Add<GBool>("m_bResetPrevPos", ZL_MEMBER(P, m_bResetPrevPos));
    p.Add<GBool>("m_bSplineBorderCollision", ZL_MEMBER(P, m_bSplineBorderCollision));
    p.Add<GReal>("m_fSplineBorderMargin", ZL_MEMBER(P, m_fSplineBorderMargin));
    p.Add<GReal>("m_fSplineStartMargin", ZL_MEMBER(P, m_fSplineStartMargin));
    p.Add<GReal>("m_fSplineEndMargin", ZL_MEMBER(P, m_fSplineEndMargin));
    p.Add<GBool>("m_bPreciseNearRectTest", ZL_MEMBER(P, m_bPreciseNearRectTest));
  });
}

// ---- obstacle ellipse ---------------------------------------------------------------------------------

const CObjectId& CZL_BellEdgeEllipseCollision::SZL_Params::GetClassID() const {
  return GetCameraTypeId(ECameraType::BellEdgeEllipseCollision);
}
CZL_BellEdgeEllipseCollision::SZL_Params::~SZL_Params() = default;

KIV::Metadata::Class* CZL_BellEdgeEllipseCollision::SZL_Params::GetMetadata() {
  using P = CZL_BellEdgeEllipseCollision::SZL_Params;
  // Two vectors, one float and two flags make the count of 5.
  return DescribeBehaviourRecord<P, 5>("cameralib::CZL_BellEdgeEllipseCollisionSZL_Params",
                                       ECameraType::BellEdgeEllipseCollision, [](ClassProperties& p) {
    p.Add<GVector3>("m_vObstacleRadii", ZL_MEMBER(P, m_vObstacleRadii));
    p.Add<GVector3>("m_vObstacleLocalOffset", ZL_MEMBER(P, m_vObstacleLocalOffset));
    p.Add<GReal>("m_fMarginLength", ZL_MEMBER(P, m_fMarginLength));
    p.Add<GBool>("m_bMoveInterest", ZL_MEMBER(P, m_bMoveInterest));
    p.Add<GBool>("m_bCumulative", ZL_MEMBER(P, m_bCumulative));
  });
}

// ---- obstacle reactor ---------------------------------------------------------------------------------

CZL_BehavObstacleReactor::SZL_Params::SZL_Params() {
  // A bounded copy: at most 31 characters and the terminator.
  std::memset(m_sReaction, 0, sizeof(m_sReaction));
  // strncpy writes no terminator when the source fills the limit, so the last byte is zero only
  // because the memset cleared it and the copy stops one short. "BLACK_SCREEN" takes 12 of the 32
  // bytes and the other 20 stay zero. The radii and the transition width come from their member
  // initialisers.
  std::strncpy(m_sReaction, "BLACK_SCREEN", sizeof(m_sReaction) - 1);
}
const CObjectId& CZL_BehavObstacleReactor::SZL_Params::GetClassID() const {
  return GetCameraTypeId(ECameraType::BehavObstacleReactor);
}
CZL_BehavObstacleReactor::SZL_Params::~SZL_Params() = default;

KIV::Metadata::Class* CZL_BehavObstacleReactor::SZL_Params::GetMetadata() {
  using P = CZL_BehavObstacleReactor::SZL_Params;
  // Three entries, the text buffer counting as one.
  return DescribeBehaviourRecord<P, 3>("cameralib::CZL_BehavObstacleReactorSZL_Params",
                                       ECameraType::BehavObstacleReactor, [](ClassProperties& p) {
    // The 32 in the type repeats the array length from the header, while the size follows sizeof.
    // Changing the array's length therefore means changing this type as well.
    p.Add<GChar[32]>("m_sReaction", ZL_MEMBER(P, m_sReaction));
    p.Add<GVector3>("m_vObstacleRadii", ZL_MEMBER(P, m_vObstacleRadii));
    // The property name has no m_ prefix because it matches the member's spelling; adding one
    // would change the name camera files must use.
    p.Add<GReal>("fTransitionWidth", ZL_MEMBER(P, fTransitionWidth));
  });
}

#undef ZL_MEMBER

}  // namespace cameralib

#pragma GCC diagnostic pop

// Every collision record's class exists before the first camera file is read.
KIV::Metadata::Class* g_pBehavCollisionParamsMetadata = cameralib::CZL_BehavCollision::SZL_Params::GetMetadata();
// These globals are initialised in the order written here, but the order relative to other source
// files is not fixed by the language. Whatever GetMetadata calls must therefore already work
// during static initialisation.
KIV::Metadata::Class* g_pBehavNearRectCollisionParamsMetadata =
    cameralib::CZL_BehavNearRectCollision::SZL_Params::GetMetadata();
KIV::Metadata::Class* g_pBehavPhotoModeCollisionParamsMetadata =
    cameralib::CZL_BehavPhotoModeCollision::SZL_Params::GetMetadata();
KIV::Metadata::Class* g_pBellEdgeEllipseCollisionParamsMetadata =
    cameralib::CZL_BellEdgeEllipseCollision::SZL_Params::GetMetadata();
// The pointer keeps the described class reachable, but the call in the initialiser is what
// matters: dropping the variable would drop this early registration.
KIV::Metadata::Class* g_pBehavObstacleReactorParamsMetadata =
    cameralib::CZL_BehavObstacleReactor::SZL_Params::GetMetadata();
