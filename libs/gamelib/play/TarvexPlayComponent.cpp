/*
 * Turns distances to the end of a closed racing line into distances to a finish line lying
 * anywhere along it, for the moving rider and for the grid position alike.
 */
#include "gamelib/play/TarvexPlayComponent.h"

#include <cstddef>

#include "gamelib/setup/BoxSettings.h"
#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "physics/splines/SampledSpline.h"

const KIV::uint64& TarvexPlayComponent::GetStaticClassID() {
  static const KIV::uint64 s_id = CObjectId::ValueOfName("TarvexPlayComponent");
  return s_id;
}

TarvexPlayComponent::~TarvexPlayComponent() {
  MemDelete(m_pSkillSettings);
  m_pSkillSettings = nullptr;
}

void TarvexPlayComponent::UpdateDistanceFromFinish() {
  // Saved before the spline check, so without a spline both values end up equal and show no
  // progress.
  PreviousDistanceFromFinishLine = DistanceFromFinishLine;
  const CZL_SampledSpline* spline = m_Follower.GetSpline();
  if (spline == nullptr) return;
  const float a = m_Follower.GetDistanceToEnd();
  if (!(spline->Id == CZL_PlayComponent::GuidanceSplineId())) {
    DistanceFromFinishLine = a;
    return;
  }
  float f = FinishLineDistanceFromEnd;
  if (a <= f) f -= spline->Length;
  DistanceFromFinishLine = a - f;
}

// The grid lies on the racing line itself: it is the start spline here.
void TarvexPlayComponent::UpdateStartDistances() {
  const CZL_SampledSpline* spline = m_pMainSpline;
  if (spline == nullptr || spline->SampleCount <= 0) return;
  StartPosDistanceFromEnd = 0.0f;
  LaunchLinkPointDeltaFromEnd = 0.0f;
  LaunchLinkPointDistanceFromEnd = spline->Sample[0].EndDistance;
  if (const CZL_SplineInfo* start = spline->FindNearestSample(StartingPosition)) {
    StartPosDistanceFromEnd = start->EndDistance;
  }
  const float f = FinishLineDistanceFromEnd;
  const float length = spline->Length;
  // The second case is a line at or before the first sample, reached across the seam: with Length
  // 1000, the first sample at 990 and the line at 995, a start 50 from the end gets 1000 - 995 +
  // 50 = 55.
  StartPosDistanceFromFinish = f < LaunchLinkPointDistanceFromEnd || f < 0.5f * length
                                   ? StartPosDistanceFromEnd - f
                                   : length - f + StartPosDistanceFromEnd;
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"

KIV::Metadata::Class* TarvexPlayComponent::GetMetadata() {
  using C = TarvexPlayComponent;
  return DescribeClass<C, 1>({"TarvexPlayComponent", CZL_PlayComponent::GetMetadata(), GetStaticClassID(), "ClassID"},
                             [](ClassProperties& p) {
                               p.Add<BoxSettings*>("m_pSkillSettings", offsetof(C, m_pSkillSettings), sizeof(void*))
                                   .SetFlag(KIV::Metadata::kPropertyOwned, true);
                             });
}

#pragma GCC diagnostic pop
