#pragma once
// SplineLapTracker: counts the laps of something that moves without a play component (a ghost) by
// following it along a sampled track spline. The start mark is the follower's distance to the
// spline's end at which tracking started; the progress since the mark falls by about a lap when the
// follower passes the mark going forward (one lap more) and rises by one going backward (one less).
#include "genericlib/math/GVector.h"
#include "kiv/core/Types.h"
#include "physics/splines/CurveFollower.h"

class CZL_SampledSpline;

class SplineLapTracker {
 public:
  class StartMark {
   public:
    void Reset() { Set(0.0f, 1); }
    void Set(float distance, KIV::int32 tag) {
      m_fDistance = distance;
      m_iTag = tag;
    }
    // How far the follower still has to go forward along its spline to reach the mark: through the
    // end of the lap on a closed spline (a full lap when it stands on the mark), zero or negative on
    // an open one once it is there or past it. 0 for a follower on no spline.
    float DistanceFrom(const CZL_CurveFollower& follower) const;
    float GetDistance() const { return m_fDistance; }
    KIV::int32 GetTag() const { return m_iTag; }

   private:
    float m_fDistance = 0.0f;
    KIV::int32 m_iTag = 1;
  };

  SplineLapTracker() = default;
  virtual ~SplineLapTracker() = default;

  // Starts tracking on the spline at the position, the mark at the given distance to the spline's
  // end: lap -1 on a closed spline (the first pass of the mark starts lap 0), 0 on an open one.
  void Init(const CZL_SampledSpline* spline, const KIV::GVector3& position, float distance);
  // Moves the follower to the position and counts a pass of the mark; nothing before Init.
  void Update(const KIV::GVector3& position);

  // The distance to the mark (StartMark::DistanceFrom) of the follower where it stands.
  float GetDistanceToMark() const { return m_Mark.DistanceFrom(m_Follower); }
  const CZL_CurveFollower& GetFollower() const { return m_Follower; }
  const StartMark& GetStartMark() const { return m_Mark; }
  bool IsTracking() const { return m_Follower.GetSpline() != nullptr; }

  KIV::int32 CurrentLap = 0;  // "CurrentLap"

 private:
  CZL_CurveFollower m_Follower;
  StartMark m_Mark;
};
