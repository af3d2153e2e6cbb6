/*
 * The counter, microseconds and milliseconds all come from one monotonic clock, so setting the
 * wall clock does not move them.
 */
#include "os/PerformanceCounter.h"

#include <time.h>

namespace os {

int64_t QueryPerformanceCounter() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // One tick is a nanosecond: 2 s and 5 ns give 2000000005.
  return static_cast<int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

int64_t QueryPerformanceFrequency() { return 1000000000LL; }

int64_t GetPerformanceTimeMicroseconds() {
  const int64_t ticks = QueryPerformanceCounter();
  const int64_t frequency = QueryPerformanceFrequency();
  if (frequency <= 0) return ticks;
  // Whole seconds and the rest apart, so that the product cannot overflow.
  return (ticks / frequency) * 1000000LL + (ticks % frequency) * 1000000LL / frequency;
}

uint64_t MonotonicMilliseconds() { return static_cast<uint64_t>(QueryPerformanceCounter() / 1000000LL); }

void SleepMilliseconds(unsigned milliseconds) {
  timespec ts{static_cast<time_t>(milliseconds / 1000), static_cast<long>((milliseconds % 1000) * 1000000L)};
  // An interrupted nanosleep writes the time left into ts, so the next round sleeps only the rest.
  while (nanosleep(&ts, &ts) != 0) {
  }
}

}  // namespace os
