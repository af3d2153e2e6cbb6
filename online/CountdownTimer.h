#pragma once
// A countdown over the stopwatch's counter: a duration in microseconds from a start count. The
// online pages and overlay show the time left of lobby and vote countdowns with it.
#include <cstdint>

#include "online/Stopwatch.h"

struct CountdownTimer {
  Stopwatch m_watch;
  uint64_t m_durationMicroseconds = 0;

  // From now, for the duration.
  void Start(uint64_t durationMicroseconds);
  void RestartSeconds(uint32_t seconds) { Start(static_cast<uint64_t>(seconds) * 1000000); }
  // What is left, 0 once the duration has passed (truncated to whole units).
  uint64_t GetRemainingMilliseconds() const;
  uint32_t GetRemainingSeconds() const;
};
