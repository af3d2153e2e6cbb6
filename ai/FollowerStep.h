#pragma once
// What CZL_CurveFollower::Update reads of a follower besides its spline (the sample it stands on
// and the up vector) and every public field it may write, as one record compared by its bits. Two
// followers of one spline that agree in all of them end an Update to the same point with the same
// step limit agreeing in all of them again. Update also writes the follower's private segment memo,
// which is not copied: a follower takes its memo only for points of the same bits it was made from,
// and makes the same directions from them otherwise, so a memo left behind changes no result.
#include <cstdint>
#include <cstring>

#include "physics/splines/CurveFollower.h"

struct CZL_FollowerStep {
  const CZL_SplineInfo* sample;
  KIV::GVector3 up, side, direction, position;
  float toEnd, distance, fraction;
  uint32_t zero;  // no padding in a compared record

  static CZL_FollowerStep Of(const CZL_CurveFollower& f) {
    return {f.CurrentSample, f.Up, f.Side, f.Direction, f.Position, f.DistanceToEnd, f.Distance, f.Fraction, 0u};
  }
  bool SameBits(const CZL_FollowerStep& other) const { return std::memcmp(this, &other, sizeof *this) == 0; }
  void ApplyTo(CZL_CurveFollower& f) const {
    f.CurrentSample = sample;
    f.Up = up;
    f.Side = side;
    f.Direction = direction;
    f.Position = position;
    f.DistanceToEnd = toEnd;
    f.Distance = distance;
    f.Fraction = fraction;
  }
};
static_assert(sizeof(CZL_FollowerStep) == sizeof(void*) + 16 * sizeof(float), "a record without padding");
