#pragma once
// The high-resolution counter of the original platform: a monotonic tick count and its frequency
// (ticks per second).
#include <cstdint>

namespace os {

int64_t QueryPerformanceCounter();
int64_t QueryPerformanceFrequency();
// The counter in microseconds (counter divided by frequency, times 1,000,000).
int64_t GetPerformanceTimeMicroseconds();
// Milliseconds of the monotonic clock since an arbitrary start.
uint64_t MonotonicMilliseconds();
void SleepMilliseconds(unsigned milliseconds);

}  // namespace os
