#include "genericlib/events/TimerClockList.h"

#include "genericlib/events/TimerClockBase.h"

bool TimerClockList::AddUnique(TimerClockBase* clock) {
  if (m_clocks.Find(clock) >= 0) return false;
  return m_clocks.PushBack(clock);
}

void TimerClockList::Remove(TimerClockBase* clock) { m_clocks.Remove(clock); }

TimerClockBase* TimerClockList::Find(const CObjectId& id) const {
  for (TimerClockBase* clock : m_clocks) {
    if (clock->GetId() == id) return clock;
    if (TimerClockBase* found = clock->FindClock(id); found != nullptr) return found;
  }
  return nullptr;
}

TimerClockBase* TimerClockList::FirstWithTimeLeft() const {
  for (TimerClockBase* clock : m_clocks) {
    // A running countdown at exactly 0 has not expired yet: it stays the active one until it does.
    if (clock->GetRemaining() != 0 || clock->IsRunning()) return clock;
  }
  return nullptr;
}
