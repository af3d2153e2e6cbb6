/*
 * Measures elapsed time as the distance between two counter readings, scaled by the frequency
 * noted at the start. Both come from one switchable source, held in atomics shared by all
 * stopwatches.
 */
#include "online/Stopwatch.h"

#include <atomic>

#include "os/PerformanceCounter.h"

namespace {

std::atomic<bool> g_manual{false};
std::atomic<int64_t> g_manualCount{1000000};

}  // namespace

void Stopwatch::Start() {
  m_frequency = Frequency();
  m_start = Counter();
  m_last = m_start;
}

uint64_t Stopwatch::ElapsedMicroseconds(const Stopwatch& watch) {
  const int64_t now = Counter();
  // Keeps the divisions below from dividing by zero.
  const int64_t frequency = watch.m_frequency > 0 ? watch.m_frequency : 1;
  // A counter behind the start reads as no time. At 10,000,000 per second, 25,000,000 ticks give
  // 2,000,000 + 500,000 microseconds.
  const int64_t ticks = now > watch.m_start ? now - watch.m_start : 0;
  // Whole seconds and the rest apart, so that the product cannot overflow.
  return static_cast<uint64_t>((ticks / frequency) * 1000000 + (ticks % frequency) * 1000000 / frequency);
}

int64_t Stopwatch::Counter() {
  return g_manual.load(std::memory_order_acquire) ? g_manualCount.load(std::memory_order_acquire)
                                                  : os::QueryPerformanceCounter();
}

int64_t Stopwatch::Frequency() {
  return g_manual.load(std::memory_order_acquire) ? 1000000 : os::QueryPerformanceFrequency();
}

// Switch before Start: a running stopwatch keeps the other clock's start and frequency.
void Stopwatch::UseManualClock(bool on) { g_manual.store(on, std::memory_order_release); }

bool Stopwatch::IsManualClock() { return g_manual.load(std::memory_order_acquire); }

void Stopwatch::AdvanceManualClock(uint64_t microseconds) {
  g_manualCount.fetch_add(static_cast<int64_t>(microseconds), std::memory_order_acq_rel);
}
