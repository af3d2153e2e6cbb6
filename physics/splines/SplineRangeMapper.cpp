/*
 * Places stretches of a sampled spline by their distance from its start and tells which stretch
 * covers a given distance and side. SetSpline stores the spline and runs UpdateRanges, which
 * projects the end points of the ranges in m_oRanges and then sorts that array by start.
 * FindRangeIndex and FindRange only read the result, so they need that pass first, and again after
 * a range's points change. Sorting moves the pointers, so an index found earlier may name another
 * range afterwards. The wrappers express points and followers in the same start-based distance,
 * and the metadata functions describe both classes for reflection.
 */
#include "physics/splines/SplineRangeMapper.h"

#include <algorithm>

#include "kiv/core/Allocator.h"
#include "kiv/core/Hash.h"
#include "physics/reflection/PhysicsReflection.h"

namespace curvelib {

namespace {
// The static is initialised on the first call, so the id is ready even for callers that run during
// static initialisation; GetClassID and GetMetadata hand out this same value.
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

// Since this is noexcept, a null result makes the new expression yield null without running the
// constructor, so code that builds a Range has to test the pointer.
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

namespace {
using MappedRange = SplineRangeMapper::Range;

// Arrays of at most this many ranges are sorted by insertion; longer ones are merged.
constexpr int kRangeInsertionLimit = 32;

// A null entry counts as starting at 0, so arrays with empty slots can be sorted without
// dereferencing them.
inline float RangeStartOf(const MappedRange* range) { return range != nullptr ? range->fStartPos : 0.0f; }

// Stable: an element moves only past strictly greater starts.
void InsertionSortRanges(MappedRange** first, int count) {
  for (int i = 1; i < count; ++i) {
    MappedRange* item = first[i];
    const float start = RangeStartOf(item);
    int j = i;
    for (; j > 0 && start < RangeStartOf(first[j - 1]); --j) first[j] = first[j - 1];
    first[j] = item;
  }
}

// Sorts the first (count + 1) / 2 and the rest, then merges them through the buffer, which holds at
// least (count + 1) / 2 pointers. On equal starts the left half goes first, which keeps the sort
// stable.
void MergeSortRanges(MappedRange** first, int count, MappedRange** buffer) {
  if (count <= kRangeInsertionLimit) {
    InsertionSortRanges(first, count);
    return;
  }
  const int half = (count + 1) / 2;
  MergeSortRanges(first, half, buffer);
  MergeSortRanges(first + half, count - half, buffer);
  if (!(RangeStartOf(first[half]) < RangeStartOf(first[half - 1]))) return;  // already in order
  std::copy(first, first + half, buffer);
  int left = 0, right = half, out = 0;
  while (left < half && right < count) {
    // Writing into the array cannot overrun unread right entries: out equals left + (right -
    // half), which stays below right while left is below half.
    first[out++] = RangeStartOf(first[right]) < RangeStartOf(buffer[left]) ? first[right++] : buffer[left++];
  }
  while (left < half) first[out++] = buffer[left++];
  // What is left of the right half is in place already.
}

void SortRangesByStart(KIV::CGrowableArray<MappedRange*>& ranges) {
  const int count = ranges.Count();
  if (count <= kRangeInsertionLimit) {
    InsertionSortRanges(ranges.Data(), count);
    return;
  }
  // For 33 ranges this is room for 17 pointers, the left half of the top merge; deeper merges are
  // smaller and reuse the same buffer.
  const size_t bytes = sizeof(MappedRange*) * static_cast<size_t>((count + 1) / 2);
  auto** buffer = static_cast<MappedRange**>(KIV::IAllocator::Instance()->Allocate(bytes, "", 0, "", KIV::kAllocRaw));
  if (buffer == nullptr) {
    // Short of memory: the same order, more slowly.
    InsertionSortRanges(ranges.Data(), count);
    return;
  }
  MergeSortRanges(ranges.Data(), count, buffer);
  KIV::IAllocator::Instance()->Free(buffer, "", 0, "", KIV::kAllocRaw);
}
}  // namespace

void SplineRangeMapper::SetSpline(const CZL_SampledSpline* spline) {
  m_pSpline = spline;
  UpdateRanges();
}

void SplineRangeMapper::UpdateRanges() {
  if (m_pSpline != nullptr) {
    const double length = m_pSpline->Length;
    for (Range* range : m_oRanges) {
      if (range == nullptr) continue;
      // Positions snap to samples. Two end points nearest to the same sample give a length of 0,
      // which FindRangeIndex still matches at exactly that distance.
      const CZL_SplineInfo* s = m_pSpline->FindNearestSample(range->vStartPoint);
      const CZL_SplineInfo* e = m_pSpline->FindNearestSample(range->vEndPoint);
      if (s == nullptr || e == nullptr) continue;
      // In double precision throughout; only the results are rounded to float.
      double start = length - static_cast<double>(s->EndDistance);
      // EndDistance counts towards the end of the spline. With Length 100, 30 at the start sample
      // and 70 at the end sample, start is 70 and extent -40; the branch below turns that into
      // start 30 and length 40.
      double extent = static_cast<double>(s->EndDistance) - static_cast<double>(e->EndDistance);
      if (extent < 0.0) {
        start += extent;
        extent = -extent;
      }
      range->fStartPos = static_cast<float>(start);
      range->fLength = static_cast<float>(extent);
    }
  }
  SortRangesByStart(m_oRanges);
}

int SplineRangeMapper::FindRangeIndex(float distance, int side) const {
  const int count = m_oRanges.Count();
  for (int i = 0; i < count; ++i) {
    const Range* range = m_oRanges[i];
    // A negative length marks a range that has not been placed yet, so it matches no distance.
    if (range == nullptr || range->fLength < 0.0f) continue;
    // The negated form also rejects a NaN distance. Where ranges 0 to 10 and 10 to 20 meet,
    // distance 10 gives the first of them that suits the side.
    if (!(range->fStartPos <= distance && distance <= range->fStartPos + range->fLength)) continue;
    if (side == 0 || range->eRangeType == BothSides || range->eRangeType == side) return i;
  }
  return count;
}

SplineRangeMapper::Range* SplineRangeMapper::FindRange(float distance, int side) const {
  const int index = FindRangeIndex(distance, side);
  // The count stands for "no match" and becomes null here.
  return index < m_oRanges.Count() ? m_oRanges[index] : nullptr;
}

float SampledSplineWrapper::GetParameter(const KIV::GVector3& point) const {
  if (Spline == nullptr) return 0.0f;
  // This is compared with squared distances, hence a reach just under 1000 units. The strict test
  // below keeps the earlier of two equally near samples.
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
  // With any link missing, the values of the last successful refresh stay.
  if (Follower == nullptr || Follower->CurrentSample == nullptr || Follower->Spline == nullptr) return;
  const CZL_SplineInfo& sample = *Follower->CurrentSample;
  CurrentPoint = sample.Point;
  CurrentTangent = sample.Tangent;
  CurrentSide = sample.Side;
  // Uses the follower's own DistanceToEnd, not the EndDistance of the sample copied above.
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
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::InstancerImpl<Range> s_instancer;
  static KIV::Metadata::ActionContainer<Range> s_actions;
  static KIV::Metadata::Class s_class(sizeof(Range), nullptr, 0, "SplineRangeMapperRange", nullptr, RangeClassId(),
                                      "ClassID", &s_instancer, &s_actions);
  // The array size, the indices filled below and the count given to SetProperties have to change
  // together when a field is added.
  static KIV::Metadata::Property s_properties[6];
  if (build.First()) {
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
  static constinit KIV::Metadata::BuildOnce s_built;
  const KIV::Metadata::BuildGuard build(s_built);
  static KIV::Metadata::InstancerImpl<SplineRangeMapper> s_instancer;
  static KIV::Metadata::ActionContainer<SplineRangeMapper> s_actions;
  static KIV::Metadata::Class s_class(sizeof(SplineRangeMapper), nullptr, 0, "SplineRangeMapper", nullptr,
                                      MapperClassId(), "ClassID", &s_instancer, &s_actions);
  static KIV::Metadata::Property s_properties[2];
  if (build.First()) {
    // m_pSpline has no property, so a mapper filled through reflection still needs a spline bound
    // before its ranges can be placed.
    MakeOwnedArrayProperty<Range*>(s_properties[0], "m_oRanges", PHYSICS_MEMBER(SplineRangeMapper, m_oRanges));
    MakeClassIdProperty<SplineRangeMapper>(s_properties[1], "ClassID");
    s_class.SetProperties(s_properties, 2);
  }
  return &s_class;
}

#pragma GCC diagnostic pop

}  // namespace curvelib
