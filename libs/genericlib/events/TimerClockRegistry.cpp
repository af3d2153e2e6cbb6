/*
 * Advances the root clocks by index and rereads the count, so one appended during the pass is
 * advanced too.
 */
#include "genericlib/events/TimerClockRegistry.h"

#include "genericlib/events/TimerClockBase.h"

bool TimerClockRegistry::AddClock(TimerClockBase* clock) {
  if (clock == nullptr || !AddUnique(clock)) return false;
  clock->SetRegistry(this);
  return true;
}

void TimerClockRegistry::Advance(float seconds) {
  for (int i = 0; i < Count(); ++i) (*this)[i]->Advance(seconds);
}
