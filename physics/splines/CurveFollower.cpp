#include "physics/splines/CurveFollower.h"

#include <cmath>

#include "kiv/core/LogContext.h"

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
      const V3 a = FolSub(cur->Point, prev->Point);
      const V3 b = FolSub(next->Point, cur->Point);
      const V3 c = next2 != nullptr ? FolSub(next2->Point, next->Point) : b;
      const V3 dCur = FolUnit(FolAdd(a, b));
      const V3 dNext = FolUnit(FolAdd(b, c));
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
    bool jumped = false;
    for (int offset : {-30, -15, -7, 7, 15, 30}) {
      // GetSampleWrapped's index, wrapped whether the spline is closed or not; on a spline longer
      // than the widest offset one wrap is enough.
      int index = at + offset;
      if (count > 30) {
        if (index < 0) {
          index += count;
        } else if (index >= count) {
          index -= count;
        }
      } else {
        index %= count;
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
