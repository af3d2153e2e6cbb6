/*
 * Adds each step to the elapsed count and works out the time left from it on request, so nothing
 * but the two counters has to agree.
 */
#include "genericlib/events/SynchronizableTimerClock.h"

namespace {
// 32-bit two's-complement sum, wrapping as the clock's counters do.
KIV::int32 SyncClockWrappingAdd(KIV::int32 a, KIV::uint32 b) {
  return static_cast<KIV::int32>(static_cast<KIV::uint32>(a) + b);
}
}  // namespace

SynchronizableTimerClock::SynchronizableTimerClock(const CObjectId& id) : TimerClockBase(id) {}

SynchronizableTimerClock::SynchronizableTimerClock(const CObjectId& id, const char* name) : TimerClockBase(id, name) {}

void SynchronizableTimerClock::SetDuration(KIV::uint32 milliseconds) {
  endTime = SyncClockWrappingAdd(elapsed, milliseconds);
}

KIV::uint32 SynchronizableTimerClock::GetRemaining() const {
  // In 64 bits the difference cannot overflow. A duration of 500 set at elapsed 200 ends at 700,
  // so 300 are left at elapsed 400.
  const KIV::int64 left = static_cast<KIV::int64>(endTime) - static_cast<KIV::int64>(elapsed);
  return left > 0 ? static_cast<KIV::uint32>(left) : 0;
}

void SynchronizableTimerClock::Tick(float seconds) {
  elapsed = SyncClockWrappingAdd(elapsed, StepMilliseconds(seconds));
  if (GetRemaining() == 0) {
    endTime = 0;
    Expire();
  }
}
