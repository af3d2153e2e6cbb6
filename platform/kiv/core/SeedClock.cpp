#include "kiv/core/SeedClock.h"

#include <atomic>

#include "os/PerformanceCounter.h"

namespace KIV {

namespace {
// Kept in the engine library so that every part of the program sees the one source.
std::atomic<SeedClockSource> g_seedClockSource{nullptr};
}  // namespace

void SetSeedClockSource(SeedClockSource source) { g_seedClockSource.store(source); }

int64 SeedTimeMicroseconds() {
  const SeedClockSource source = g_seedClockSource.load();
  return source != nullptr ? source() : static_cast<int64>(os::GetPerformanceTimeMicroseconds());
}

}  // namespace KIV
