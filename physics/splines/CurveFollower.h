#pragma once
// A position on a sampled spline kept in step with a moving point (a vehicle, a camera target, an AI
// look-ahead point): each frame Update walks to the segment whose bisecting planes enclose the point
// and interpolates the distances, the direction and the point on the spline.
#include "physics/splines/SampledSpline.h"

struct CZL_CurveFollowerState {
  int32_t SampleIndex = 0;
  KIV::GVector3 Position;
  KIV::GVector3 Direction;
  float DistanceToEnd = 0.0f;
  float Fraction = 0.0f;
};

class CZL_CurveFollower {
 public:
  KIV::GVector3 Side{1.0f, 0.0f, 0.0f};
  KIV::GVector3 Up{0.0f, 1.0f, 0.0f};
  KIV::GVector3 Direction{0.0f, 0.0f, 1.0f};
  KIV::GVector3 Tangent{0.0f, 0.0f, 1.0f};
  float Unused = 0.0f;
  float DistanceToEnd = 0.0f;
  float Distance = 0.0f;
  int32_t SampleIndex = 0;
  const CZL_SplineLinkTable* LinkTable = nullptr;
  const CZL_SampledSpline* Spline = nullptr;
  const CZL_SplineInfo* CurrentSample = nullptr;
  KIV::GVector3 Position;
  float Fraction = 0.0f;

  void Attach(const CZL_SampledSpline* spline, const CZL_SplineLinkTable* links, const KIV::GVector3& point);
  void AttachAtSample(const CZL_SampledSpline* spline, const CZL_SplineInfo* sample, const CZL_SplineLinkTable* links,
                      const KIV::GVector3& point);
  // The nearest sample of `spline` to the point becomes current (none on an empty spline).
  void Reset(const CZL_SampledSpline* spline, const KIV::GVector3& point);
  void Precompute(const KIV::GVector3& point, bool recomputeFrame);
  // True when the follower stands on the last sample of an open spline (nothing changes then), or
  // has no current sample; false otherwise. With maxSteps > 0 it moves at most that many samples.
  bool Update(const KIV::GVector3& point, int maxSteps = 0);
  // Looks `offset` samples ahead of the position; true when that leaves an open spline (the last
  // sample is given then). `outPoint` may be null.
  bool GetAdjacentCrossSpline(float offset, const CZL_SplineInfo** outSample, const CZL_SampledSpline** outSpline,
                              KIV::GVector3* outPoint) const;
  void SaveState(CZL_CurveFollowerState& out) const;
  void LoadState(const CZL_CurveFollowerState& state, const CZL_SampledSpline* spline,
                 const CZL_SplineLinkTable* links);

  float GetDistance() const { return Distance; }
  float GetDistanceToEnd() const { return DistanceToEnd; }
  const KIV::GVector3& GetPosition() const { return Position; }
  const KIV::GVector3& GetDirection() const { return Direction; }
  const KIV::GVector3& GetSide() const { return Side; }
  const CZL_SplineInfo* GetCurrentSample() const { return CurrentSample; }
  const CZL_SampledSpline* GetSpline() const { return Spline; }

  // The bisecting directions at both ends of the last segment Update measured, with the four points
  // they were made from: a follower that stays on a segment, as it mostly does from frame to frame,
  // takes them again while the points keep their bits.
  struct SegmentDirections {
    KIV::GVector3 prev, cur, next, next2;
    KIV::GVector3 atCur, atNext;
    bool valid = false;
  };

 private:
  SegmentDirections m_Segment;
};
