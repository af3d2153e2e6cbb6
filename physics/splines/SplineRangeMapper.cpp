#include "physics/splines/SplineRangeMapper.h"

#include <algorithm>

#include "kiv/core/Hash.h"

namespace curvelib {

KIV::uint64 SplineRangeMapper::Range::GetClassID() const { return KIV::Hash64("SplineRangeMapperRange"); }

KIV::uint64 SplineRangeMapper::GetClassID() const { return KIV::Hash64("SplineRangeMapper"); }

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

}  // namespace curvelib
