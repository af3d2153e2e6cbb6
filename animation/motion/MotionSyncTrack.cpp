#include "animation/motion/MotionSyncTrack.h"

#include "animation/motion/Motion.h"
#include "animation/motion/MotionEventTrack.h"

namespace AnimKit {
namespace {

// The markers of segment j of n markers in occurrence order: segment 0 is the wrap one, from the
// last marker to the first; segment j > 0 runs from marker j - 1 to j.
inline void SegmentEnds(uint32_t j, uint32_t n, uint32_t& left, uint32_t& right) {
  left = j == 0 ? n - 1 : j - 1;
  right = j == 0 ? 0 : j;
}

}  // namespace

void MotionSyncTrack::InitFromEventTrack(const MotionEventTrack& track) {
  if (const uint64_t stamp = track.GetEventsStamp(); !HoldsMarkersOf(stamp)) {
    const uint32_t n = track.GetNumEvents();
    Marker* out = Refill(n);
    for (uint32_t i = 0; i < n; ++i) {
      const MotionEvent& e = track.GetEvent(i);
      out[i] = Marker{e.GetEventTypeId(), e.GetStartTime()};
    }
    m_eventsStamp = stamp;
  }
  // The motion's length is not part of the events: read it every time.
  m_duration = track.GetMotion() ? track.GetMotion()->GetMaxTime() : 0.0f;
}

int32_t MotionSyncTrack::CalcOccurrence(int32_t left, int32_t right) const {
  const int32_t n = static_cast<int32_t>(m_markers.GetLength());
  if (left >= right || left < 0 || right >= n) {
    return 0;
  }
  const int32_t a = m_markers[static_cast<uint32_t>(left)].id;
  const int32_t b = m_markers[static_cast<uint32_t>(right)].id;
  // The wrap segment counts but is never the one asked for, since left < right.
  int32_t count = 0;
  for (uint32_t j = 0; j < static_cast<uint32_t>(n); ++j) {
    uint32_t l, r;
    SegmentEnds(j, static_cast<uint32_t>(n), l, r);
    if (SegmentMatches(l, r, a, b)) {
      if (static_cast<int32_t>(l) == left && static_cast<int32_t>(r) == right) {
        return count;
      }
      ++count;
    }
  }
  return -1;
}

bool MotionSyncTrack::FindMatchingEvents(int32_t occurrence, int32_t a, int32_t b, int32_t& left, int32_t& right) const {
  left = right = -1;
  const uint32_t n = m_markers.GetLength();
  if (n < 2) {
    return MatchesOnFewMarkers(n, a, b, left, right);
  }
  // The matching segments in occurrence order (SegmentEnds) are counted and then walked again to
  // the one asked for, with no list made on the heap (and its allocator's lock) at every resync.
  const auto matches = [&](uint32_t j) {
    uint32_t l, r;
    SegmentEnds(j, n, l, r);
    return SegmentMatches(l, r, a, b);
  };
  uint32_t count = 0;
  for (uint32_t j = 0; j < n; ++j) {
    count += matches(j) ? 1 : 0;
  }
  if (count == 0) {
    return false;
  }
  uint32_t k = static_cast<uint32_t>(occurrence < 0 ? 0 : occurrence) % count;
  for (uint32_t j = 0; j < n; ++j) {
    if (matches(j) && k-- == 0) {
      uint32_t l, r;
      SegmentEnds(j, n, l, r);
      left = static_cast<int32_t>(l);
      right = static_cast<int32_t>(r);
      return true;
    }
  }
  return false;
}

}  // namespace AnimKit
