/*
 * Turns the follower's position on the spline into a distance to the start mark and counts a lap
 * when that distance jumps between two updates.
 */
#include "challenges/SplineLapTracker.h"

#include "physics/splines/SampledSpline.h"

float SplineLapTracker::StartMark::DistanceFrom(const CZL_CurveFollower& follower) const {
  const CZL_SampledSpline* spline = follower.GetSpline();
  if (spline == nullptr) return 0.0f;
  const double p = follower.GetDistanceToEnd();
  const double m = m_fDistance;
  if (p > m) return static_cast<float>(p - m);
  // The mark is taken one lap further on: with length 1000, mark 300 and the follower at 200, the
  // result is 200 - (300 - 1000) = 900.
  if (spline->Closed) return static_cast<float>(p - (m - static_cast<double>(spline->Length)));
  return static_cast<float>(p - m);
}

void SplineLapTracker::Init(const CZL_SampledSpline* spline, const KIV::GVector3& position, float distance) {
  CurrentLap = spline != nullptr && spline->Closed ? -1 : 0;
  m_Follower = CZL_CurveFollower();
  if (spline != nullptr) m_Follower.Attach(spline, nullptr, position);
  m_Mark.Set(distance, 1);
}

void SplineLapTracker::Update(const KIV::GVector3& position) {
  const CZL_SampledSpline* spline = m_Follower.GetSpline();
  if (spline == nullptr) return;
  const float length = spline->Length;
  // The progress since the mark rises as the follower goes forward.
  const float before = length - GetDistanceToMark();
  m_Follower.Update(position);
  const float after = length - GetDistanceToMark();
  const float d = after - before;
  // Passing the mark forward on a 1000 long lap takes the distance from 10 to 990, so d is 10 -
  // 990 = -980. Backward gives +980.
  if (d >= -length && d < -0.8f * length) {
    ++CurrentLap;
  } else if (d > 0.5f * length && d <= length) {
    --CurrentLap;
  }
}
