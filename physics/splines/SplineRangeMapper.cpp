#include "physics/splines/SplineRangeMapper.h"

#include <algorithm>

#include "kiv/core/Allocator.h"
#include "kiv/core/Hash.h"
#include "physics/reflection/PhysicsReflection.h"

namespace curvelib {

namespace {
const KIV::uint64& RangeClassId() {
  static const KIV::uint64 s_id = KIV::Hash64("SplineRangeMapperRange");
  return s_id;
}
const KIV::uint64& MapperClassId() {
  static const KIV::uint64 s_id = KIV::Hash64("SplineRangeMapper");
  return s_id;
}
}  // namespace

const KIV::uint64& SplineRangeMapper::Range::GetClassID() const { return RangeClassId(); }

const KIV::uint64& SplineRangeMapper::GetClassID() const { return MapperClassId(); }

void* SplineRangeMapper::Range::operator new(size_t size) noexcept {
  return KIV::IAllocator::Instance()->Allocate(size, "", 0, "", KIV::kAllocObject);
}

void SplineRangeMapper::Range::operator delete(void* block) noexcept {
  KIV::IAllocator::Instance()->Free(block, "", 0, "", KIV::kAllocObject);
}

SplineRangeMapper::~SplineRangeMapper() { ClearRanges(); }

void SplineRangeMapper::ClearRanges() {
  for (Range* range : m_oRanges) delete range;
  m_oRanges.Clear();
}

void SplineRangeMapper::PrepareRanges() {
  if (m_pSpline == nullptr) return;
  for (Range* range : m_oRanges) {
    if (range == nullptr) continue;
    const CZL_SplineInfo* s = m_pSpline->FindNearestSample(range->vStartPoint);
    const CZL_SplineInfo* e = m_pSpline->FindNearestSample(range->vEndPoint);
    if (s == nullptr || e == nullptr) continue;
    range->fStartPos = m_pSpline->Length - s->EndDistance;
    range->fLength = s->EndDistance - e->EndDistance;
    if (range->fLength < 0.0f) {
      range->fStartPos += range->fLength;
      range->fLength = -range->fLength;
    }
  }
  // Stable: ranges that start together keep their data order.
  std::stable_sort(m_oRanges.begin(), m_oRanges.end(), [](const Range* a, const Range* b) {
    const float sa = a != nullptr ? a->fStartPos : 0.0f;
    const float sb = b != nullptr ? b->fStartPos : 0.0f;
    return sa < sb;
  });
}

int SplineRangeMapper::FindRangeIndex(float distance, int side) const {
  const int count = m_oRanges.Count();
  for (int i = 0; i < count; ++i) {
    const Range* range = m_oRanges[i];
    if (range == nullptr || range->fLength < 0.0f) continue;
    if (!(range->fStartPos <= distance && distance <= range->fStartPos + range->fLength)) continue;
    if (side == 0 || range->eRangeType == BothSides || range->eRangeType == side) return i;
  }
  return count;
}

SplineRangeMapper::Range* SplineRangeMapper::FindRange(float distance, int side) const {
  const int index = FindRangeIndex(distance, side);
  return index < m_oRanges.Count() ? m_oRanges[index] : nullptr;
}

float SampledSplineWrapper::GetParameter(const KIV::GVector3& point) const {
  if (Spline == nullptr) return 0.0f;
  float best = 999999.0f;
  float result = 0.0f;
  for (int i = 0; i < Spline->SampleCount; ++i) {
    const KIV::GVector3& p = Spline->Sample[i].Point;
    const float dx = point.x - p.x, dy = point.y - p.y, dz = point.z - p.z;
    const float d = dx * dx + dy * dy + dz * dz;
    if (d < best) {
      best = d;
      result = Spline->Length - Spline->Sample[i].EndDistance;
    }
  }
  return result;
}

void SampledSplineFollowerWrapper::Refresh() {
  if (Follower == nullptr || Follower->CurrentSample == nullptr || Follower->Spline == nullptr) return;
  const CZL_SplineInfo& sample = *Follower->CurrentSample;
  CurrentPoint = sample.Point;
  CurrentTangent = sample.Tangent;
  CurrentSide = sample.Side;
  CurrentParameter = Follower->Spline->Length - Follower->DistanceToEnd;
}

// ---- reflection ----

const KIV::Metadata::Enum* GetEnumMetadata(SplineRangeMapper::RangeType) {
  static constexpr KIV::Metadata::XmlEnumItem kItems[] = {
      {"OnlyLeft", SplineRangeMapper::OnlyLeft},
      {"OnlyRight", SplineRangeMapper::OnlyRight},
      {"BothSides", SplineRangeMapper::BothSides},
  };
  static const KIV::Metadata::Enum s_enum("curvelib::SplineRangeMapper::RangeType", kItems, 3);
  return &s_enum;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* SplineRangeMapper::Range::GetMetadata() {
  static KIV::Metadata::InstancerImpl<Range> s_instancer;
  static KIV::Metadata::ActionContainer<Range> s_actions;
  static KIV::Metadata::Class s_class(sizeof(Range), nullptr, 0, "SplineRangeMapperRange", nullptr, RangeClassId(),
                                      "ClassID", &s_instancer, &s_actions);
  static KIV::Metadata::Property s_properties[6];
  static bool s_filled = false;
  if (!s_filled) {
    s_filled = true;
    MakeProperty<GReal>(s_properties[0], "fStartPos", PHYSICS_MEMBER(Range, fStartPos), false);
    MakeProperty<GReal>(s_properties[1], "fLength", PHYSICS_MEMBER(Range, fLength), false);
    MakeProperty<RangeType>(s_properties[2], "eRangeType", PHYSICS_MEMBER(Range, eRangeType), false);
    MakeProperty<GVector3>(s_properties[3], "vStartPoint", PHYSICS_MEMBER(Range, vStartPoint), false);
    MakeProperty<GVector3>(s_properties[4], "vEndPoint", PHYSICS_MEMBER(Range, vEndPoint), false);
    MakeClassIdProperty<Range>(s_properties[5], "ClassID");
    s_class.SetProperties(s_properties, 6);
  }
  return &s_class;
}

KIV::Metadata::Class* SplineRangeMapper::GetMetadata() {
  static KIV::Metadata::InstancerImpl<SplineRangeMapper> s_instancer;
  static KIV::Metadata::ActionContainer<SplineRangeMapper> s_actions;
  static KIV::Metadata::Class s_class(sizeof(SplineRangeMapper), nullptr, 0, "SplineRangeMapper", nullptr,
                                      MapperClassId(), "ClassID", &s_instancer, &s_actions);
  static KIV::Metadata::Property s_properties[2];
  static bool s_filled = false;
  if (!s_filled) {
    s_filled = true;
    MakeOwnedArrayProperty<Range*>(s_properties[0], "m_oRanges", PHYSICS_MEMBER(SplineRangeMapper, m_oRanges));
    MakeClassIdProperty<SplineRangeMapper>(s_properties[1], "ClassID");
    s_class.SetProperties(s_properties, 2);
  }
  return &s_class;
}

#pragma GCC diagnostic pop

}  // namespace curvelib
