/*
 * Counts down in unsigned milliseconds; the strict comparison in Tick keeps the subtraction from
 * wrapping below 0.
 */
#include "genericlib/events/TimerClock.h"

TimerClock::TimerClock(const CObjectId& id) : TimerClockBase(id) {}

void TimerClock::SetDuration(KIV::uint32 milliseconds) {
  if (!running) remaining = milliseconds;
}

void TimerClock::Tick(float seconds) {
  const KIV::uint32 step = StepMilliseconds(seconds);
  if (step > remaining) {
    remaining = 0;
    Expire();
  } else {
    remaining -= step;
  }
}
