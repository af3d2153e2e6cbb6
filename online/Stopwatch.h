#pragma once
// The stopwatch record of the network layer: the counter frequency and the start count taken when it
// starts, and a last stamp its owner may keep. Every clock of the transport, the mesh's countdowns
// and the statistics tasks' time limits are such records.
//
// The counter is the performance counter, unless a test has installed the manual clock: then every
// stopwatch reads a count of microseconds that only the test moves, so time-outs of seconds are
// tested without waiting.
#include <cstdint>

struct Stopwatch {
  int64_t m_frequency = 1;
  int64_t m_start = 0;
  int64_t m_last = 0;

  // Takes frequency and start count now.
  void Start();
  // Microseconds since the start count: (now - start) / frequency x 1,000,000. Changes nothing.
  static uint64_t ElapsedMicroseconds(const Stopwatch& watch);
  uint64_t ElapsedMicroseconds() const { return ElapsedMicroseconds(*this); }
  uint64_t ElapsedMilliseconds() const { return ElapsedMicroseconds(*this) / 1000; }

  // The counter and its frequency every stopwatch reads.
  static int64_t Counter();
  static int64_t Frequency();

  // Test seam: with the manual clock on, Counter counts microseconds that only AdvanceManualClock
  // moves (it starts at an arbitrary non-zero value).
  static void UseManualClock(bool on);
  static bool IsManualClock();
  static void AdvanceManualClock(uint64_t microseconds);
};
