/*
 * Computes two things for race views: a helmet matrix that follows the camera's look-at frame with
 * added offsets, and a list of riders weighted by how interesting they are. Both behaviours read
 * their tuning from a data record and write their result into the camera context during Update.
 * The helmet keeps its last usable frame between updates, while the interest points are rebuilt
 * from nothing each time. Records and behaviours are described and registered during static
 * initialisation, so the game camera table can create them by id.
 */
#include "cameralib/race/RaceCameraBehaviours.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "cameralib/BaseTarget.h"
#include "cameralib/CameraData.h"
#include "cameralib/CameraLibLog.h"
#include "cameralib/RecordInstancers.h"
#include "cameralib/cameras/Factories.h"
#include "cameralib/race/RaceCameraManager.h"
#include "cameralib/race/RaceViewManager.h"
#include "cameralib/targets/HvrCameraTarget.h"
#include "cameralib/targets/HvrTargetList.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "genericlib/math/CameraMath.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/meta/MetadataQueryResult.h"
#include "physics/vehicle/CReference.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace cameralib {

namespace {

// Rows 0 to 2 of a matrix are its axes and row 3 is its position, which is how the code below uses
// them.
KIV::GVector3 RaceBehavRow(const KIV::GMatrix& m, int r) { return {m.m[r][0], m.m[r][1], m.m[r][2]}; }
bool RaceBehavFinite(const KIV::GVector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

// ---- helmet ----

const CObjectId& CZL_HelmetCamBehav::TypeId() {
  static const CObjectId s_id("HelmetCamBehav");
  return s_id;
}

const CObjectId& CZL_HelmetCamBehav::SZL_Params::GetClassID() const { return TypeId(); }

void CZL_HelmetCamBehav::Update(SZL_CameraData& context) {
  const auto* record = static_cast<const SZL_Params*>(m_pParams);
  // Cleared before the query runs, so a query that fails or finds nothing leaves no pointer from
  // an earlier frame.
  m_pOffset = nullptr;
  if (record != nullptr && !record->m_sOffsetQuery.IsEmpty()) {
    m_Query.Init(record->m_sOffsetQuery.c_str(), nullptr);
    KIV::MetadataQueryResult result;
    if (m_Query.Execute(result) && result.GetNumOfResults() > 0) {
      // The result is taken for a GVector3 without a type check, so the record's query has to lead
      // to a vector. The pointer refers to the queried object's own data and is read again below,
      // in the same update.
      m_pOffset = static_cast<const KIV::GVector3*>(result.GetResult(0));
    }
  }
  // A view without a direction keeps last frame's look-at frame (the offsets are added afresh).
  const KIV::GVector3 d{context.m_vInterest.x - context.m_vPosition.x, context.m_vInterest.y - context.m_vPosition.y,
                        context.m_vInterest.z - context.m_vPosition.z};
  const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  if (length > 1e-6f && std::isfinite(length)) {
    // Built in a local and adopted only when all four rows are finite, so a degenerate look-at
    // cannot replace the last good frame.
    KIV::GMatrix frame = KIV::GMatrix::IDENTITY;
    LookAtFrame::Set(frame, context.m_vPosition, context.m_vInterest, context.m_vUp);
    bool finite = true;
    for (int r = 0; r < 4; ++r) finite = finite && RaceBehavFinite(RaceBehavRow(frame, r));
    if (finite) m_LookAtFrame = frame;
  }
  // Starting from the stored frame keeps the offsets from adding up: put straight into
  // m_LookAtFrame, a fixed offset of 0.1 would drift by 0.1 with each update that has no new
  // direction.
  m_HelmetMatrix = m_LookAtFrame;
  if (record != nullptr) {
    m_HelmetMatrix.m[3][0] += record->m_FixedOffset.x;
    m_HelmetMatrix.m[3][1] += record->m_FixedOffset.y;
    m_HelmetMatrix.m[3][2] += record->m_FixedOffset.z;
    if (m_pOffset != nullptr && context.m_pTarget != nullptr) {
      // The multiplier scales the offset along the target's own axes, before the turn into world
      // space. An offset of (0, 0.1, 0) with a multiplier of (1, 2, 1) becomes 0.2 along the
      // target's row 1.
      const KIV::GVector3 o{m_pOffset->x * record->m_OffsetAmplitudeMult.x, m_pOffset->y * record->m_OffsetAmplitudeMult.y,
                            m_pOffset->z * record->m_OffsetAmplitudeMult.z};
      const KIV::GMatrix& part = context.m_pTarget->GetMatrix(0);
      for (int c = 0; c < 3; ++c) {
        const float move = o.x * part.m[0][c] + o.y * part.m[1][c] + o.z * part.m[2][c];
        // Checked per axis: a component that is not finite is dropped and the other axes still
        // move.
        if (std::isfinite(move)) m_HelmetMatrix.m[3][c] += move;
      }
    }
  }
  context.m_HelmetMatrix = m_HelmetMatrix;
}

// ---- multiple targets ----

const CObjectId& MultipleTargetsCamBehaviour::TypeId() {
  static const CObjectId s_id("MultipleTargetsCamBehaviour");
  return s_id;
}

const CObjectId& MultipleTargetsCamBehaviour::SZL_Params::GetClassID() const { return TypeId(); }

// Reaches the rider list through the manager, its race and the race's views. If a link in that
// chain is missing, the points are emptied so that no riders of an earlier frame linger in the
// context.
void MultipleTargetsCamBehaviour::Update(SZL_CameraData& context) {
  const auto* manager = dynamic_cast<const RaceCameraManager*>(context.m_pManager);
  CAbsRace* race = manager != nullptr ? manager->GetRace() : nullptr;
  CZL_RaceViewManger* views = race != nullptr ? race->GetRaceViews() : nullptr;
  if (views == nullptr) {
    context.m_InterestPoints.Clear();
    context.m_fTotalInterestImportance = 0.0f;
    return;
  }
  // The first viewport's followed rider is the reference whichever viewport this camera belongs
  // to.
  const RaceCameraManager* first = views->GetRaceManager(0);
  FillInterestPoints(context, views->GetTargetList(), first != nullptr ? first->GetFollowedVehicle() : nullptr);
  // Logged on a change of the count only. The stored count starts at -1, so the first update logs
  // even when there are no points.
  if (context.m_InterestPoints.Count() != m_iLoggedCount) {
    m_iLoggedCount = context.m_InterestPoints.Count();
    CameraLibLog().Info("MultipleTargets: %d interest point(s), total importance %.1f, main point %d", m_iLoggedCount,
                        context.m_fTotalInterestImportance, context.m_iMainInterestPoint);
  }
}

// Works in two passes: the first finds where the followed rider is, the second weighs the riders
// against that place. They cannot be merged, because the followed rider may stand last in the
// list. With the default record and an acceleration of 2, the followed rider gets 1000 * 2 + 100 +
// 100 = 2200.
void MultipleTargetsCamBehaviour::FillInterestPoints(SZL_CameraData& context, const CZL_HvrTargetList& riders,
                                                     const CZL_BaseVehicle* followed) const {
  const auto* record = static_cast<const SZL_Params*>(m_pParams);
  context.m_InterestPoints.Clear();
  context.m_fTotalInterestImportance = 0.0f;
  if (record == nullptr) return;
  const int count = riders.GetCount();
  // The followed rider's reference point: its target's body frame.
  KIV::GVector3 reference;
  // Stays false when the followed vehicle is not in the list; the second pass then has no
  // reference and treats the riders as if nobody were followed.
  bool hasFollowed = false;
  for (int i = 0; i < count && followed != nullptr; ++i) {
    const auto* target = dynamic_cast<const CZL_HvrCameraTarget*>(riders.GetTarget(i));
    if (target != nullptr && target->GetVehicle() == followed) {
      reference = RaceBehavRow(target->GetMatrix(0), 3);
      hasFollowed = true;
    }
  }
  for (int i = 0; i < count; ++i) {
    const auto* target = dynamic_cast<const CZL_HvrCameraTarget*>(riders.GetTarget(i));
    const CZL_PhysicsComponent* physics = target != nullptr ? target->GetPhysics() : nullptr;
    // Targets of another type and riders without physics add no point.
    if (physics == nullptr) continue;
    const KIV::GVector3 position = physics->m_reference.m_position;
    const KIV::GVector3& velocity = physics->m_reference.m_linearVelocity;
    const KIV::GVector3& acc = physics->m_reference.m_linearAcceleration;
    float a = std::sqrt(acc.x * acc.x + acc.y * acc.y + acc.z * acc.z);
    // A broken acceleration counts as none, so the rider keeps its base importance.
    if (!std::isfinite(a)) a = 0.0f;
    float importance = 0.0f;
    if (followed != nullptr && target->GetVehicle() == followed) {
      // The count before the add is the index this rider's point takes when it is added.
      context.m_iMainInterestPoint = context.m_InterestPoints.Count();
      importance = record->m_fHighlightedAccelerationImportanceFactor * a + record->m_fBaseImportance +
                   record->m_fHighlightedExtraImportance;
    } else if (!hasFollowed) {
      // Nobody followed: every rider keeps its base and acceleration terms.
      importance = record->m_fAccelerationImportanceFactor * a + record->m_fBaseImportance;
    } else if (record->m_fMaxDistanceFromHighlighted > 0.0f) {
      const KIV::GVector3 own = RaceBehavRow(target->GetMatrix(0), 3);
      const float dx = own.x - reference.x, dy = own.y - reference.y, dz = own.z - reference.z;
      const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
      // The weight falls in a straight line from 1 beside the followed rider to 0 at the maximum
      // distance. With the default 30 m, a rider 15 m away with an acceleration of 2 gets 0.5 *
      // (500 * 2 + 100) = 550; at 30 m and beyond it gets 0.
      const float weight = std::max(0.0f, 1.0f - d / record->m_fMaxDistanceFromHighlighted);
      importance = weight * (record->m_fAccelerationImportanceFactor * a + record->m_fBaseImportance);
    }
    if (!std::isfinite(importance)) importance = 0.0f;
    // A rider of importance 0 is still added as a point; only a position or velocity that is not
    // finite keeps one out.
    if (RaceBehavFinite(position) && RaceBehavFinite(velocity)) context.AddInterestPoint(position, velocity, importance);
  }
}

// ---- records ----

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
#define ZL_MEMBER(P, m) offsetof(P, m), sizeof(P::m)

// The record has virtual functions, which is why the offsetof warning is silenced around these
// descriptions. The property count given to DescribeClass matches the Add calls in its lambda.
KIV::Metadata::Class* CZL_HelmetCamBehav::SZL_Params::GetMetadata() {
  using P = CZL_HelmetCamBehav::SZL_Params;
  static const RecordInstancer<P> s_instancer;
  ClassInfo info{"cameralib::CZL_HelmetCamBehavSZL_Params", CZL_Behaviour::SZL_Params::GetMetadata(), TypeId().ToUInt64(),
                 nullptr, &s_instancer};
  return DescribeClass<P, 3>(info, [](ClassProperties& p) {
    p.Add<GString>("m_sOffsetQuery", ZL_MEMBER(P, m_sOffsetQuery));
    p.Add<GVector3>("m_FixedOffset", ZL_MEMBER(P, m_FixedOffset));
    p.Add<GVector3>("m_OffsetAmplitudeMult", ZL_MEMBER(P, m_OffsetAmplitudeMult));
  });
}

KIV::Metadata::Class* CZL_HelmetCamBehav::GetMetadata() {
  using B = CZL_HelmetCamBehav;
  // Described as not creatable and without an instancer: this description makes the live matrix
  // reachable, while instances come from the behaviour table.
  return DescribeClass<B, 1, kNotCreatable>({"HelmetCamBehav"}, [](ClassProperties& p) {
    p.Add<GMatrix>("m_HelmetMatrix", ZL_MEMBER(B, m_HelmetMatrix));
  });
}

KIV::Metadata::Class* MultipleTargetsCamBehaviour::SZL_Params::GetMetadata() {
  using P = MultipleTargetsCamBehaviour::SZL_Params;
  static const RecordInstancer<P> s_instancer;
  ClassInfo info{"MultipleTargetsCamBehaviour", CZL_Behaviour::SZL_Params::GetMetadata(), TypeId().ToUInt64(), nullptr,
                 &s_instancer};
  return DescribeClass<P, 6>(info, [](ClassProperties& p) {
    p.Add<GReal>("m_fGroupingDist", ZL_MEMBER(P, m_fGroupingDist));
    p.Add<GReal>("m_fBaseImportance", ZL_MEMBER(P, m_fBaseImportance));
    p.Add<GReal>("m_fAccelerationImportanceFactor", ZL_MEMBER(P, m_fAccelerationImportanceFactor));
    p.Add<GReal>("m_fMaxDistanceFromHighlighted", ZL_MEMBER(P, m_fMaxDistanceFromHighlighted));
    p.Add<GReal>("m_fHighlightedAccelerationImportanceFactor", ZL_MEMBER(P, m_fHighlightedAccelerationImportanceFactor));
    p.Add<GReal>("m_fHighlightedExtraImportance", ZL_MEMBER(P, m_fHighlightedExtraImportance));
  });
}

#undef ZL_MEMBER
#pragma GCC diagnostic pop

}  // namespace cameralib

KIV::Metadata::Class* g_pHelmetCamBehavParamsMetadata = cameralib::CZL_HelmetCamBehav::SZL_Params::GetMetadata();
KIV::Metadata::Class* g_pHelmetCamBehavMetadata = cameralib::CZL_HelmetCamBehav::GetMetadata();
KIV::Metadata::Class* g_pMultipleTargetsParamsMetadata = cameralib::MultipleTargetsCamBehaviour::SZL_Params::GetMetadata();
const bool g_bRaceCameraBehavioursRegistered = [] {
  using namespace cameralib;
  // The ids are function-local statics, so they exist on first use and do not depend on the order
  // in which source files are initialised.
  auto& table = CZL_GameCameraBehavFactory::GameTable();
  table.Register(CZL_HelmetCamBehav::TypeId(), &CreateWithAllocator<CZL_Behaviour, CZL_HelmetCamBehav>);
  table.Register(MultipleTargetsCamBehaviour::TypeId(), &CreateWithAllocator<CZL_Behaviour, MultipleTargetsCamBehaviour>);
  return true;
}();
