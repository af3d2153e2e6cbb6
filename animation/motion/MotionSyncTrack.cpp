#include "animation/motion/MotionSyncTrack.h"

#include "animation/motion/Motion.h"
#include "animation/motion/MotionEventTrack.h"

namespace AnimKit {

void MotionSyncTrack::InitFromEventTrack(const MotionEventTrack& track) {
  const uint32_t n = track.GetNumEvents();
  Marker* out = Refill(n);
  for (uint32_t i = 0; i < n; ++i) {
    const MotionEvent& e = track.GetEvent(i);
    out[i] = Marker{e.GetEventTypeId(), e.GetStartTime()};
  }
  m_duration = track.GetMotion() ? track.GetMotion()->GetMaxTime() : 0.0f;
}

bool MotionSyncTrack::FindEventIndices(float t, int32_t& left, int32_t& right) const {
  left = right = -1;
  const uint32_t n = m_markers.GetLength();
  if (n == 0 || t > m_duration || t < 0.0f) {
    return false;
  }
  if (n == 1) {
    left = right = 0;
    return true;
  }
  if (t < m_markers[0].time || t >= m_markers[n - 1].time) {
    left = static_cast<int32_t>(n - 1);
    right = 0;
    return true;
  }
  for (uint32_t i = 0; i + 1 < n; ++i) {
    if (m_markers[i].time <= t && t < m_markers[i + 1].time) {
      left = static_cast<int32_t>(i);
      right = static_cast<int32_t>(i + 1);
      return true;
    }
  }
  return false;
}

int32_t MotionSyncTrack::CalcOccurrence(int32_t left, int32_t right) const {
  const int32_t n = static_cast<int32_t>(m_markers.GetLength());
  if (left >= right || left < 0 || right >= n) {
    return 0;
  }
  const int32_t a = m_markers[static_cast<uint32_t>(left)].id;
  const int32_t b = m_markers[static_cast<uint32_t>(right)].id;
  int32_t count = SegmentMatches(static_cast<uint32_t>(n - 1), 0, a, b) ? 1 : 0;
  for (int32_t i = 0; i + 1 < n; ++i) {
    if (SegmentMatches(static_cast<uint32_t>(i), static_cast<uint32_t>(i + 1), a, b)) {
      if (i == left && i + 1 == right) {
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
  if (n == 0) {
    return false;
  }
  if (n == 1) {
    if (m_markers[0].id == a && m_markers[0].id == b) {
      left = right = 0;
      return true;
    }
    return false;
  }
  // The matching segments in occurrence order: segment 0 is the wrap one, segment j > 0 runs from
  // marker j - 1 to j. They are counted and then walked again to the one asked for, with no list
  // made on the heap (and its allocator's lock) at every resync.
  const auto matches = [&](uint32_t j) { return j == 0 ? SegmentMatches(n - 1, 0, a, b) : SegmentMatches(j - 1, j, a, b); };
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
      left = static_cast<int32_t>(j == 0 ? n - 1 : j - 1);
      right = static_cast<int32_t>(j == 0 ? 0 : j);
      return true;
    }
  }
  return false;
}

bool MotionSyncTrack::FindMatchingEventsFrom(int32_t start, int32_t a, int32_t b, int32_t& left, int32_t& right) const {
  left = right = -1;
  const uint32_t n = m_markers.GetLength();
  if (n == 0) {
    return false;
  }
  if (n == 1) {
    if (m_markers[0].id == a && m_markers[0].id == b) {
      left = right = 0;
      return true;
    }
    return false;
  }
  const uint32_t s = (start < 0 || static_cast<uint32_t>(start) >= n) ? n - 1 : static_cast<uint32_t>(start);
  for (uint32_t step = 0; step < n; ++step) {
    const uint32_t l = (s + step) % n;
    const uint32_t r = l == n - 1 ? 0 : l + 1;
    if (SegmentMatches(l, r, a, b)) {
      left = static_cast<int32_t>(l);
      right = static_cast<int32_t>(r);
      return true;
    }
  }
  return false;
}

float MotionSyncTrack::CalcSegmentLength(int32_t left, int32_t right) const {
  const float tl = m_markers[static_cast<uint32_t>(left)].time;
  const float tr = m_markers[static_cast<uint32_t>(right)].time;
  return left < right ? tr - tl : m_duration - tl + tr;
}

}  // namespace AnimKit
