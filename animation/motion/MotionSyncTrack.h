#pragma once
// A cyclic copy of a motion's "Sync" markers, for keeping motions of different length in step: the
// segment between two markers that holds a time, which occurrence of a marker pair it is, the
// matching segment in another motion and segment lengths (the last-to-first segment wraps).
#include <cstdint>

#include "animation/mcore/Array.h"

namespace AnimKit {

class MotionEventTrack;

class MotionSyncTrack {
 public:
  struct Marker {
    int32_t id = -1;
    float time = 0.0f;
  };

  MotionSyncTrack() : m_markers(kMarkerCategory) {}
  MotionSyncTrack(const MotionSyncTrack& other)
      : m_markers(kMarkerCategory), m_duration(other.m_duration), m_eventsStamp(other.m_eventsStamp) {
    m_markers.Resize(other.m_markers.GetLength());
    for (uint32_t i = 0; i < other.m_markers.GetLength(); ++i) {
      m_markers[i] = other.m_markers[i];
    }
  }
  MotionSyncTrack& operator=(const MotionSyncTrack&) = delete;

  void Clear() {
    m_markers.Clear(true);
    m_duration = 0.0f;
    m_eventsStamp = 0;
  }
  // Markers and duration of another track; the storage is kept when it is large enough. Markers
  // taken from the same events as this track's (the same events stamp) are the same: not copied.
  void CopyFrom(const MotionSyncTrack& other) {
    if (&other == this) {
      return;
    }
    if (m_eventsStamp == 0 || other.m_eventsStamp != m_eventsStamp) {
      const uint32_t n = other.m_markers.GetLength();
      Marker* out = Refill(n);
      for (uint32_t i = 0; i < n; ++i) {
        out[i] = other.m_markers[i];
      }
    }
    m_duration = other.m_duration;
    m_eventsStamp = other.m_eventsStamp;
  }
  void SetMemoryCategory(uint16_t category) { m_markers.SetMemoryCategory(category); }
  // One marker per event (type id, start time); the duration is the motion's maximum time. The
  // markers are written only when the track's events changed since they were last taken from it
  // (its events stamp), so a motion node can call this in every update.
  void InitFromEventTrack(const MotionEventTrack& track);
  // Whether the markers are those the events of that stamp give, so a fill from them would write
  // the same markers.
  bool HoldsMarkersOf(uint64_t eventsStamp) const { return m_eventsStamp != 0 && m_eventsStamp == eventsStamp; }
  void AddMarker(int32_t id, float time) {
    m_markers.Add(Marker{id, time});
    m_eventsStamp = 0;
  }
  void SetDuration(float seconds) { m_duration = seconds; }
  float GetDuration() const { return m_duration; }
  uint32_t GetNumMarkers() const { return m_markers.GetLength(); }
  const Marker& GetMarker(uint32_t i) const { return m_markers[i]; }

  // This and FindMatchingEventsFrom are kept here: every synchronisation of every update asks them.
  bool FindEventIndices(float t, int32_t& left, int32_t& right) const {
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
  // The segment search of a track of fewer than two markers: a single marker is the one segment, of
  // ids a and b when its own id is both.
  bool MatchesOnFewMarkers(uint32_t n, int32_t a, int32_t b, int32_t& left, int32_t& right) const {
    if (n == 1 && m_markers[0].id == a && m_markers[0].id == b) {
      left = right = 0;
      return true;
    }
    return false;
  }
  int32_t CalcOccurrence(int32_t left, int32_t right) const;
  // A negative occurrence counts as 0.
  bool FindMatchingEvents(int32_t occurrence, int32_t leftId, int32_t rightId, int32_t& left, int32_t& right) const;
  bool FindMatchingEventsFrom(int32_t start, int32_t a, int32_t b, int32_t& left, int32_t& right) const {
    left = right = -1;
    const uint32_t n = m_markers.GetLength();
    if (n < 2) {
      return MatchesOnFewMarkers(n, a, b, left, right);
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
  // Kept here so the synchronisation of every update reads the two marker times in place.
  float CalcSegmentLength(int32_t left, int32_t right) const {
    const float tl = m_markers[static_cast<uint32_t>(left)].time;
    const float tr = m_markers[static_cast<uint32_t>(right)].time;
    return left < right ? tr - tl : m_duration - tl + tr;
  }

 private:
  static constexpr uint16_t kMarkerCategory = 564;

  // Room for exactly n markers, to be written by the caller. The tracks are filled every update
  // with the same count, so the storage already fits and only the count is set; a larger count
  // takes, in one allocation, the size that adding the markers one by one reaches, so the storage
  // keeps the sizes it had.
  Marker* Refill(uint32_t n) {
    if (n > m_markers.GetMaxLength()) {
      const uint32_t room = m_markers.GetMaxLengthAfterAdding(n);
      m_markers.Clear(false);  // the old markers are all overwritten: not moved
      m_markers.Reserve(room);
    }
    m_markers.Resize(n);
    return m_markers.GetPtr();
  }
  bool SegmentMatches(uint32_t l, uint32_t r, int32_t a, int32_t b) const {
    return m_markers[l].id == a && m_markers[r].id == b;
  }

  MCore::Array<Marker> m_markers;
  float m_duration = 0.0f;
  // The events stamp of the track the markers are those of; 0 when they came from elsewhere.
  uint64_t m_eventsStamp = 0;
};

}  // namespace AnimKit
