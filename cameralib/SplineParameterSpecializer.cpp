/*
 * Picks the collision settings for a camera target from its distance along a spline and the side
 * of the spline it is on, and describes the classes concerned to the metadata system.
 * GetCollisionRange measures the target against its own track follower, then walks the m_oRanges
 * list inherited from the range mapper and falls back to the embedded default range. The hashed
 * class IDs serve both GetClassID and the metadata, so the type check before the downcast agrees
 * with the class descriptions.
 */
#include "cameralib/SplineParameterSpecializer.h"

#include <cstddef>

#include "cameralib/BaseTarget.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/core/Hash.h"
#include "kiv/meta/Class.h"

namespace cameralib {

namespace {
// A function-local static is built on first use, so the ID is valid even when another static
// initialiser asks for it early.
const KIV::uint64& SpecialRangeClassId() {
  static const KIV::uint64 s_id = KIV::Hash64("SpecialCollisionRange");
  return s_id;
}
const KIV::uint64& SpecializerClassId() {
  static const KIV::uint64 s_id = KIV::Hash64("SplineParameterSpecializer");
  return s_id;
}
}  // namespace

const KIV::uint64& SplineParameterSpecializer::SpecialCollisionRange::GetClassID() const {
  return SpecialRangeClassId();
}

const KIV::uint64& SplineParameterSpecializer::GetClassID() const { return SpecializerClassId(); }

// The result is never null: it points at m_DefaultRange or at an entry of m_oRanges, so it is
// borrowed and depends on this object and its list staying in place.
const SplineParameterSpecializer::SpecialCollisionRange* SplineParameterSpecializer::GetCollisionRange(
    const CZL_BaseTarget* target) const {
  if (target == nullptr) return &m_DefaultRange;
  curvelib::SampledSplineFollowerWrapper follower;
  follower.Follower = target->GetTrackFollower();
  if (follower.Follower == nullptr || follower.Follower->CurrentSample == nullptr ||
      follower.Follower->Spline == nullptr) {
    return &m_DefaultRange;
  }
  follower.Refresh();
  const KIV::GMatrix& frame = target->GetMatrix(0);
  const KIV::GVector3 offset{frame.m[3][0] - follower.CurrentPoint.x, frame.m[3][1] - follower.CurrentPoint.y,
                             frame.m[3][2] - follower.CurrentPoint.z};
  // The spline's direction and its up give the across-track normal; it points away from the side
  // the samples' left distances are measured to, so a target on the left gets a value <= 0.
  KIV::GVector3 normal;
  follower.CurrentTangent.Cross(normal, follower.Follower->Up);
  // A dot product of exactly 0, as for a target right on the spline, counts as OnlyLeft.
  const int side = offset.Dot(normal) <= 0.0f ? OnlyLeft : OnlyRight;
  const float d = follower.CurrentParameter;
  for (int i = 0; i < m_oRanges.Count(); ++i) {
    const Range* range = m_oRanges[i];
    if (range == nullptr) continue;
    // Both ends are inclusive: a start of 100 and a length of 50 hold distances 100 to 150. If the
    // next range starts at 150, both match there and the earlier list entry wins.
    if (range->fStartPos <= d && d <= range->fStartPos + range->fLength &&
        (range->eRangeType == BothSides || range->eRangeType == side)) {
      // Only special ranges are listed by the reader (the array's class); a plain range applies
      // with the default range's settings.
      if (range->GetClassID() != SpecialRangeClassId()) return &m_DefaultRange;
      return static_cast<const SpecialCollisionRange*>(range);
    }
  }
  return &m_DefaultRange;
}

SplineTVCameraExportParams::SplineTVCameraExportParams() : m_szFileName("AutoTrackCameras.xml") {}

// ---- reflection ----

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* SplineParameterSpecializer::SpecialCollisionRange::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  // s_built is constant-initialised, so the guard can be used even during static initialisation.
  const KIV::Metadata::BuildGuard build(s_built);
  using R = SpecialCollisionRange;
  static KIV::Metadata::ActionImpl<R> s_start("SetStartHere", &R::SetStartHere);
  static KIV::Metadata::ActionImpl<R> s_end("SetEndHere", &R::SetEndHere);
  static KIV::Metadata::ActionImpl<R> s_remove("Remove", &R::Remove);
  static const KIV::Metadata::Action* const s_list[] = {&s_start, &s_end, &s_remove};
  static KIV::Metadata::ActionContainer<R> s_actions(s_list, 3);
  static KIV::Metadata::InstancerImpl<R> s_instancer;
  // The parent's GetMetadata is called in this initialiser, so the parent description exists
  // first. The property list starts as null with a count of 0 and is attached further down.
  static KIV::Metadata::Class s_class(sizeof(R), nullptr, 0, "CamSpecialCollisionRange",
                                      curvelib::SplineRangeMapper::Range::GetMetadata(), SpecialRangeClassId(),
                                      "ClassID", &s_instancer, &s_actions);
  static KIV::Metadata::Property s_properties[2];
  if (build.First()) {
    MakeProperty<CObjectId>(s_properties[0], "m_CollisionCateogory", offsetof(R, m_CollisionCateogory),
                            sizeof(CObjectId), false);
    MakeProperty<GReal>(s_properties[1], "m_fCollisionNearPlaneMargin", offsetof(R, m_fCollisionNearPlaneMargin),
                        sizeof(float), false);
    s_class.SetProperties(s_properties, 2);
  }
  return &s_class;
}

KIV::Metadata::Class* SplineParameterSpecializer::GetMetadata() {
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  using S = SplineParameterSpecializer;
  static KIV::Metadata::ActionImpl<S> s_add("AddRangeHere", &S::AddRangeHere);
  static KIV::Metadata::ActionImpl<S> s_removeCurrent("RemoveCurrentRange", &S::RemoveCurrentRange);
  static KIV::Metadata::ActionImpl<S> s_removeAll("RemoveAllRanges", &S::RemoveAllRanges);
  static const KIV::Metadata::Action* const s_list[] = {&s_add, &s_removeCurrent, &s_removeAll};
  static KIV::Metadata::ActionContainer<S> s_actions(s_list, 3);
  static KIV::Metadata::InstancerImpl<S> s_instancer;
  static KIV::Metadata::Class s_class(sizeof(S), nullptr, 0, "SplineParameterSpecializer",
                                      curvelib::SplineRangeMapper::GetMetadata(), SpecializerClassId(), "ClassID",
                                      &s_instancer, &s_actions);
  static KIV::Metadata::Property s_properties[1];
  if (build.First()) {
    // The default range is embedded by value, so it is described by its offset and full size
    // rather than through a pointer.
    MakeProperty<SpecialCollisionRange>(s_properties[0], "m_DefaultRange", offsetof(S, m_DefaultRange),
                                        sizeof(SpecialCollisionRange), false);
    s_class.SetProperties(s_properties, 1);
  }
  return &s_class;
}

KIV::Metadata::Class* SplineTVCameraExportParams::GetMetadata() {
  using E = SplineTVCameraExportParams;
  // The 1 in the template arguments matches the single Add call; a new property needs both
  // changed.
  return DescribeClass<E, 1>({"CZL_SplineTVCamera::ExportParams", nullptr, 0, nullptr}, [](ClassProperties& p) {
    p.Add<GString>("m_szFileName", offsetof(E, m_szFileName), sizeof(GString));
  });
}

#pragma GCC diagnostic pop

}  // namespace cameralib

// The specializer's classes exist before the first camera file is read.
KIV::Metadata::Class* g_pSpecialCollisionRangeMetadata =
    cameralib::SplineParameterSpecializer::SpecialCollisionRange::GetMetadata();
// The order of these globals is not critical, since each GetMetadata builds its statics on the
// first call and returns the same object afterwards.
KIV::Metadata::Class* g_pSplineParameterSpecializerMetadata = cameralib::SplineParameterSpecializer::GetMetadata();
KIV::Metadata::Class* g_pSplineTVExportParamsMetadata = cameralib::SplineTVCameraExportParams::GetMetadata();
