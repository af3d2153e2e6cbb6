/*
 * Measures what is left of a duration against a stopwatch, stopping at zero.
 */
#include "online/CountdownTimer.h"

namespace {

uint64_t RemainingMicroseconds(const CountdownTimer& timer) {
  // Compared before subtracting, since the unsigned difference would wrap to a huge time once the
  // duration has passed.
  const uint64_t elapsed = timer.m_watch.ElapsedMicroseconds();
  return elapsed < timer.m_durationMicroseconds ? timer.m_durationMicroseconds - elapsed : 0;
}

}  // namespace

void CountdownTimer::Start(uint64_t durationMicroseconds) {
  m_durationMicroseconds = durationMicroseconds;
  m_watch.Start();
}

uint64_t CountdownTimer::GetRemainingMilliseconds() const { return RemainingMicroseconds(*this) / 1000; }

uint32_t CountdownTimer::GetRemainingSeconds() const {
  return static_cast<uint32_t>(RemainingMicroseconds(*this) / 1000000);
}
