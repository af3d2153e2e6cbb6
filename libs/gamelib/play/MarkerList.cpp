/*
 * Turns pairs of track points into jumps and autodrive zones measured along a spline, and answers
 * which jump comes next. Build projects each pair onto the spline and sorts the jumps by falling
 * distance from the end; the index search relies on that order to stop early. Queries take the
 * rider's own distance from the end, so a smaller marker lies ahead and a larger one is reached by
 * wrapping round.
 */
#include "gamelib/play/MarkerList.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "gamelib/track/Markers.h"
#include "physics/splines/CurveFollower.h"
#include "physics/splines/SampledSpline.h"

namespace {

using V3 = KIV::GVector3;

V3 JumpSub(const V3& a, const V3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

// The follower is a local used just for its search; callers go on using the sample after it is
// gone.
const CZL_SplineInfo* SampleAt(const CZL_SampledSpline& spline, const V3& point) {
  CZL_CurveFollower follower;
  follower.Attach(&spline, nullptr, point);
  return follower.GetCurrentSample();
}

}  // namespace

void MarkerList::Build(const CZL_SampledSpline& spline, const MarkerSection& points) {
  m_Entries.Clear();
  m_bClosed = spline.Closed;
  m_fLength = spline.Length;
  // Integer division drops an unpaired last point.
  const int pairs = points.Point.Count() / 2;
  for (int p = 0; p < pairs; ++p) {
    const Marker& a = points.Point[2 * p];
    const Marker& b = points.Point[2 * p + 1];
    const V3 centre{(a.Position.x + b.Position.x) * 0.5f, (a.Position.y + b.Position.y) * 0.5f,
                    (a.Position.z + b.Position.z) * 0.5f};
    const CZL_SplineInfo* sample = SampleAt(spline, centre);
    if (sample == nullptr) continue;
    const V3 side = sample->GetSideXZ(spline);
    const float da = side.Dot(JumpSub(a.Position, sample->Point));
    const float db = side.Dot(JumpSub(b.Position, sample->Point));
    // Signed offsets along the side vector: a at -3 and b at 4 give extents 3 and 4. A pair
    // entered in the opposite order, or with both points on one side, is skipped; written as a
    // negation, the test rejects NaN too.
    if (!(da < 0.0f && db > 0.0f)) continue;
    Entry entry;
    entry.Marker = sample->EndDistance;
    entry.RightExtent = -da;
    entry.LeftExtent = db;
    V3 d = JumpSub(b.Position, a.Position);
    const float length = d.Length();
    if (length > 0.0f) d = {d.x / length, d.y / length, d.z / length};
    // A quarter turn in the horizontal plane: points running along +X from a to b give a direction
    // of +Z.
    entry.Direction = {-d.z, 0.0f, d.x};
    entry.Centre = centre;
    entry.ScrubJump = std::strstr(b.CustomParam.c_str(), "Scrub") != nullptr;
    float sum = 0.0f;
    const CZL_SplineInfo* s = sample;
    for (int i = 0; i < 10 && s != nullptr; ++i) {
      sum += s->InvRadius;
      s = s->GetNeighbour(spline, 1);
    }
    entry.MeanCurvature = sum / 10.0f;
    m_Entries.PushBack(entry);
  }
  // Sorting comes last because the pairs may be listed in any order; jumps with equal markers end
  // up in no particular order.
  std::sort(m_Entries.begin(), m_Entries.end(), [](const Entry& x, const Entry& y) { return x.Marker > y.Marker; });
}

int MarkerList::NextIndex(float x, float& distance) const {
  if (m_Entries.Count() == 0) {
    distance = m_bClosed ? m_fLength + 1.0f + x : -1.0f;
    return -1;
  }
  int best = -1;
  bool seenBelow = false;
  for (int i = 0; i < m_Entries.Count(); ++i) {
    float d = x - m_Entries[i].Marker;
    // A marker above x is met after the wrap. With length 100, x = 50 and markers 80, 40, 10 the
    // gaps are 70, 10 and 40, so the second wins.
    if (d < 0.0f) d += m_fLength;
    if (best < 0 || d < distance) {
      best = i;
      distance = d;
    } else if (seenBelow) {
      // Once a marker at or below x has been seen, later ones are smaller still and their gaps
      // only grow.
      break;
    }
    if (m_Entries[i].Marker <= x) seenBelow = true;
  }
  return best;
}

float MarkerList::DistanceToNext(float x) const {
  float distance = 0.0f;
  NextIndex(x, distance);
  return distance;
}

const MarkerList::Entry* MarkerList::FindNext(float x) const {
  float distance = 0.0f;
  return FindNext(x, distance);
}

const MarkerList::Entry* MarkerList::FindNext(float x, float& distance) const {
  distance = 0.0f;
  const int i = NextIndex(x, distance);
  return i >= 0 ? &m_Entries[i] : nullptr;
}

KIV::GVector3 MarkerList::GetNextDirection(float x) const {
  // Distances fall as the rider advances: a marker below x lies ahead, the nearest at the smallest gap
  // (the earlier of equal gaps).
  const Entry* chosen = nullptr;
  float best = 99999.0f;
  for (const Entry& entry : m_Entries) {
    // Strictly below: a marker exactly at x counts as passed here, whereas NextIndex returns it
    // with distance 0.
    if (!(entry.Marker < x)) continue;
    const float gap = x - entry.Marker;
    if (gap < best) {
      chosen = &entry;
      best = gap;
    }
  }
  if (chosen == nullptr && m_bClosed) {
    // Past the last marker of a closed line: the first of the next lap, the greatest distance.
    for (const Entry& entry : m_Entries) {
      if (entry.Marker > -1.0f && (chosen == nullptr || entry.Marker > chosen->Marker)) chosen = &entry;
    }
  }
  return chosen != nullptr ? chosen->Direction : KIV::GVector3{0.0f, 0.0f, 1.0f};
}

// Unlike the jumps, zones are neither sorted nor checked for side; a pair is dropped when either
// point finds no sample.
void AutodriveZoneList::Build(const CZL_SampledSpline& spline, const MarkerSection& points) {
  m_Zones.Clear();
  const int pairs = points.Point.Count() / 2;
  for (int p = 0; p < pairs; ++p) {
    const CZL_SplineInfo* a = SampleAt(spline, points.Point[2 * p].Position);
    const CZL_SplineInfo* b = SampleAt(spline, points.Point[2 * p + 1].Position);
    if (a == nullptr || b == nullptr) continue;
    AutodriveZoneRange zone;
    zone.StartDistance = a->EndDistance;
    zone.EndDistance = b->EndDistance;
    zone.Closed = spline.Closed;
    zone.StartSample = spline.IndexOf(a);
    zone.EndSample = spline.IndexOf(b);
    m_Zones.PushBack(zone);
  }
}
