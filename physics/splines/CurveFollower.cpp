#include "physics/splines/CurveFollower.h"

#include <cmath>
#include <cstring>

#include "kiv/core/LogContext.h"

#if defined(__SSE2__) || defined(__x86_64__)
#include <xmmintrin.h>
#define ZEPH_FOLLOWER_SSE 1
#endif

namespace {

const KIV::LogContext& FollowerLog() {
  static const KIV::LogContext log("/Libs/CollisionLib/CurveFollower");
  return log;
}

using V3 = KIV::GVector3;

V3 FolSub(const V3& a, const V3& b) { return V3{a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 FolAdd(const V3& a, const V3& b) { return V3{a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 FolMul(const V3& a, float s) { return V3{a.x * s, a.y * s, a.z * s}; }
V3 FolCross(const V3& a, const V3& b) { return V3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
// The vector's own Dot, LengthSquared and Length, written here so that the follower's loop inlines them.
float FolDot(const V3& a, const V3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
float FolLengthSquared(const V3& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }
// Forced inline: called three times a step, a call of its own cost as much as its arithmetic.
[[gnu::always_inline]] inline V3 FolUnit(const V3& v) {
  const float length = std::sqrt(FolLengthSquared(v));
  return length > 0.0f ? FolMul(v, 1.0f / length) : v;
}

bool SameBits(const V3& a, const V3& b) { return std::memcmp(&a, &b, sizeof(V3)) == 0; }

// The unit bisectors at `cur` and at `next` of the segment between them, from the points before
// and after: those of `memo` when it was made from points of the same bits, else made and kept.
[[gnu::always_inline]] inline void SegmentBisectors(CZL_CurveFollower::SegmentDirections& memo, const V3& prev,
                                                    const V3& cur, const V3& next, const V3& next2, V3& dCur,
                                                    V3& dNext) {
  if (!memo.valid || !SameBits(memo.cur, cur) || !SameBits(memo.next, next) || !SameBits(memo.prev, prev) ||
      !SameBits(memo.next2, next2)) {
    const V3 a = FolSub(cur, prev);
    const V3 b = FolSub(next, cur);
    const V3 c = FolSub(next2, next);
    memo = CZL_CurveFollower::SegmentDirections{prev, cur, next, next2, FolUnit(FolAdd(a, b)), FolUnit(FolAdd(b, c)),
                                                true};
  }
  dCur = memo.atCur;
  dNext = memo.atNext;
}

// The samples the jump test tries, as offsets from the current one, in the order it tries them.
constexpr int kJumpOffsets[6] = {-30, -15, -7, 7, 15, 30};

// Sample `at` + `offset` of a spline longer than the widest offset, wrapped once either way.
[[gnu::always_inline]] inline int WrapJump(int at, int offset, int count) {
  const int index = at + offset;
  if (index < 0) return index + count;
  if (index >= count) return index - count;
  return index;
}

// Whether one of the jump test's candidates around sample `at` of a spline of more than 30 samples
// lies nearer to the point than `best`, each distance the test's own (dx * dx + dy * dy) + dz * dz.
// While none does the test moves nothing, so it need not walk them one by one.
bool AnyJumpNearer(const CZL_SplineInfo* samples, int count, int at, const V3& point, float best) {
  const CZL_SplineInfo* candidates[6];
  if (at >= 30 && at < count - 30) {
    // No candidate wraps: where the follower mostly stands.
#pragma GCC unroll 6
    for (int k = 0; k < 6; ++k) candidates[k] = samples + at + kJumpOffsets[k];
  } else {
#pragma GCC unroll 6
    for (int k = 0; k < 6; ++k) candidates[k] = samples + WrapJump(at, kJumpOffsets[k], count);
  }
#ifdef ZEPH_FOLLOWER_SSE
  // A lane per candidate. Each point is loaded with the float after it (the sample's next field),
  // whose lane is dropped by the transposes.
  const __m128 p = _mm_setr_ps(point.x, point.y, point.z, 0.0f);
  auto squares = [&](int k) {
    const __m128 d = _mm_sub_ps(p, _mm_loadu_ps(&candidates[k]->Point.x));
    return _mm_mul_ps(d, d);
  };
  __m128 x = squares(0), y = squares(1), z = squares(2), w = squares(3);
  _MM_TRANSPOSE4_PS(x, y, z, w);
  const __m128 limit = _mm_set1_ps(best);
  int nearer = _mm_movemask_ps(_mm_cmplt_ps(_mm_add_ps(_mm_add_ps(x, y), z), limit));
  const __m128 four = squares(4);
  const __m128 five = squares(5);
  const __m128 xy = _mm_unpacklo_ps(four, five);  // x4 x5 y4 y5
  const __m128 zw = _mm_unpackhi_ps(four, five);  // z4 z5 w4 w5
  const __m128 sums = _mm_add_ps(_mm_add_ps(xy, _mm_movehl_ps(xy, xy)), zw);
  nearer |= _mm_movemask_ps(_mm_cmplt_ps(sums, limit)) & 3;
  return nearer != 0;
#else
  for (const CZL_SplineInfo* candidate : candidates) {
    if (FolLengthSquared(FolSub(point, candidate->Point)) < best) return true;
  }
  return false;
#endif
}

void CheckPoint(const V3& point) {
  if (point.Length() > 100000000.0f) FollowerLog().Warning("i_vPos not initialized %f %f %f\n", point.x, point.y, point.z);
}

}  // namespace

void CZL_CurveFollower::Attach(const CZL_SampledSpline* spline, const CZL_SplineLinkTable* links, const V3& point) {
  CheckPoint(point);
  LinkTable = links;
  Spline = spline;
  CurrentSample = nullptr;
  Reset(spline, point);
}

void CZL_CurveFollower::AttachAtSample(const CZL_SampledSpline* spline, const CZL_SplineInfo* sample,
                                       const CZL_SplineLinkTable* links, const V3& point) {
  CheckPoint(point);
  LinkTable = links;
  Spline = spline;
  CurrentSample = sample;
  if (sample != nullptr) {
    Precompute(point, true);
    return;
  }
  Up = V3{0.0f, 1.0f, 0.0f};
  Tangent = V3{2.0f, 0.0f, 0.0f};
  Direction = V3{1.0f, 0.0f, 0.0f};
  Side = V3{0.0f, 0.0f, 1.0f};
  DistanceToEnd = 0.0f;
  Distance = 0.0f;
  Position = V3{};
}

void CZL_CurveFollower::Reset(const CZL_SampledSpline* spline, const V3& point) {
  if (spline == nullptr) return;
  CurrentSample = spline->FindNearestSample(point);
  if (CurrentSample == nullptr) FollowerLog().Warning("CZL_CurveFollower::Reset: m_poCurrentSplineInfo == NULL??");
  Precompute(point, true);
}

void CZL_CurveFollower::Precompute(const V3& point, bool recomputeFrame) {
  const bool onSpline = Spline != nullptr && CurrentSample != nullptr;
  if (recomputeFrame) {
    Up = V3{0.0f, 1.0f, 0.0f};
    if (onSpline) {
      Tangent = CurrentSample->GetTangent(*Spline);
      Direction = FolUnit(Tangent);
      Side = FolUnit(FolCross(Up, Direction));
    }
  }
  if (Tangent.LengthSquared() < 0.000001f) {
    FollowerLog().Warning("CZL_CurveFollower::Precompute: distanza tra due campioni della spline TROPPO piccola");
  }
  if (!onSpline) return;
  float s = FolSub(point, CurrentSample->Point).Dot(Direction);
  if (!(s >= 0.0f)) s = 0.0f;
  if (s > 1.0f) s = 1.0f;
  Position = FolAdd(CurrentSample->Point, FolMul(Direction, s));
  DistanceToEnd = CurrentSample->EndDistance - s;
  Distance = Spline->Length - DistanceToEnd;
}

bool CZL_CurveFollower::Update(const V3& point, int maxSteps) {
  // Without a current sample (an empty spline, a restored index outside it) nothing can move.
  if (Spline == nullptr || CurrentSample == nullptr) return true;
  const CZL_SampledSpline& spline = *Spline;
  const int count = spline.SampleCount;
  // The current sample's index, kept alongside it: every sample it moves to is one of the spline's.
  int at = spline.IndexOf(CurrentSample);
  if (at < 0 || at >= count) return true;
  bool jumpTest = true;
  int steps = 0;
  // Every restart moves by one sample or takes a jump, so a bound of a few laps' worth of samples
  // only guards against points that are not finite.
  for (long long guard = 4LL * count + 64; guard > 0; --guard) {
    const CZL_SplineInfo* cur = CurrentSample;
    const int prevAt = spline.StepIndex(at, -1);
    const int nextAt = spline.StepIndex(at, 1);
    if (nextAt < 0) return true;
    const int next2At = spline.StepIndex(nextAt, 1);
    const CZL_SplineInfo* prev = prevAt >= 0 ? spline.Sample + prevAt : nullptr;
    const CZL_SplineInfo* next = spline.Sample + nextAt;
    const CZL_SplineInfo* next2 = next2At >= 0 ? spline.Sample + next2At : nullptr;
    if (prev == nullptr) {
      DistanceToEnd = cur->EndDistance;
      Distance = spline.Length - DistanceToEnd;
      Direction = FolSub(next->Point, cur->Point);
      Position = cur->Point;
      CurrentSample = next;
      return false;
    }
    DistanceToEnd = next->EndDistance;
    Distance = spline.Length - DistanceToEnd;
    if (cur != next) {
      V3 dCur, dNext;
      if (next2 != nullptr) {
        SegmentBisectors(m_Segment, prev->Point, cur->Point, next->Point, next2->Point, dCur, dNext);
      } else {
        // The last segment of an open spline bends no further at its end.
        const V3 a = FolSub(cur->Point, prev->Point);
        const V3 b = FolSub(next->Point, cur->Point);
        dCur = FolUnit(FolAdd(a, b));
        dNext = FolUnit(FolAdd(b, b));
      }
      // With a step limit the follower stops on the segment it reached, clamped to it.
      const bool mayStep = maxSteps <= 0 || steps < maxSteps;
      float d1 = FolDot(FolSub(point, cur->Point), dCur);
      if (d1 < 0.0f) {
        if (mayStep) {
          ++steps;
          CurrentSample = prev;
          at = prevAt;
          continue;
        }
        d1 = 0.0f;
      }
      float d2 = FolDot(FolSub(next->Point, point), dNext);
      if (d2 < 0.0f) {
        if (mayStep) {
          ++steps;
          CurrentSample = next;
          at = nextAt;
          continue;
        }
        d2 = 0.0f;
      }
      const float sum = d1 + d2;
      const float t = sum > 0.0f ? d1 / sum : 0.0f;
      if (cur->EndDistance > next->EndDistance) {
        DistanceToEnd = cur->EndDistance + (next->EndDistance - cur->EndDistance) * t;
      } else {
        // The segment crosses the seam of a closed spline.
        const float from = cur->EndDistance + spline.Length;
        DistanceToEnd = from + (next->EndDistance - from) * t - spline.Length;
      }
      Distance = spline.Length - DistanceToEnd;
      Direction = FolAdd(dCur, FolMul(FolSub(dNext, dCur), t));
      Side = FolUnit(FolCross(Up, Direction));
      Position = FolAdd(cur->Point, FolMul(FolSub(next->Point, cur->Point), t));
      Fraction = t;
    }
    if (!jumpTest) return false;
    jumpTest = false;
    float best = FolLengthSquared(FolSub(point, CurrentSample->Point));
    // A nearer candidate moves the ones after it, so they are walked one by one, but only once one
    // of them is known to be nearer.
    if (count > 30 && !AnyJumpNearer(spline.Sample, count, at, point, best)) return false;
    bool jumped = false;
    for (int offset : kJumpOffsets) {
      // GetSampleWrapped's index, wrapped whether the spline is closed or not; on a spline longer
      // than the widest offset one wrap is enough.
      int index;
      if (count > 30) {
        index = WrapJump(at, offset, count);
      } else {
        index = (at + offset) % count;
        if (index < 0) index += count;
      }
      const CZL_SplineInfo* candidate = spline.Sample + index;
      const float d = FolLengthSquared(FolSub(point, candidate->Point));
      if (d < best) {
        best = d;
        CurrentSample = candidate;
        at = index;
        jumped = true;
      }
    }
    if (!jumped) return false;
  }
  return false;
}

bool CZL_CurveFollower::GetAdjacentCrossSpline(float offset, const CZL_SplineInfo** outSample,
                                               const CZL_SampledSpline** outSpline, V3* outPoint) const {
  const float s = Fraction + offset;
  const int k = int(s);
  const float r = s - float(k);
  if (outSpline != nullptr) *outSpline = Spline;
  const CZL_SplineInfo* sample =
      (Spline != nullptr && CurrentSample != nullptr) ? CurrentSample->GetNeighbour(*Spline, k) : nullptr;
  if (sample != nullptr) {
    if (outSample != nullptr) *outSample = sample;
    if (outPoint != nullptr) {
      const CZL_SplineInfo* next = sample->GetNeighbour(*Spline, 1);
      *outPoint = next != nullptr ? FolAdd(sample->Point, FolMul(FolSub(next->Point, sample->Point), r)) : sample->Point;
    }
    return false;
  }
  if (s < 0.0f) {
    FollowerLog().Warning("CZL_CurveFollower::GetAdjacentCrossSpline: i_iNodeToJump < 0 NON implementato...");
  }
  const CZL_SplineInfo* last = Spline != nullptr ? Spline->GetSample(Spline->SampleCount - 1) : nullptr;
  if (outSample != nullptr) *outSample = last;
  if (outPoint != nullptr && last != nullptr) *outPoint = last->Point;
  return true;
}

void CZL_CurveFollower::SaveState(CZL_CurveFollowerState& out) const {
  out.SampleIndex = (Spline != nullptr && CurrentSample != nullptr) ? Spline->IndexOf(CurrentSample) : -1;
  out.Position = Position;
  out.Direction = Direction;
  out.DistanceToEnd = DistanceToEnd;
  out.Fraction = Fraction;
}

void CZL_CurveFollower::LoadState(const CZL_CurveFollowerState& state, const CZL_SampledSpline* spline,
                                  const CZL_SplineLinkTable* links) {
  SampleIndex = state.SampleIndex;
  DistanceToEnd = state.DistanceToEnd;
  Position = state.Position;
  Direction = state.Direction;
  Spline = spline;
  LinkTable = links;
  CurrentSample = spline != nullptr ? spline->GetSample(state.SampleIndex) : nullptr;
  Up = V3{0.0f, 1.0f, 0.0f};
  if (spline != nullptr && CurrentSample != nullptr) {
    Side = FolUnit(FolCross(Up, Direction));
    Distance = spline->Length - DistanceToEnd;
  }
  Fraction = state.Fraction;
}
