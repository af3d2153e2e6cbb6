#pragma once
// TimerClockRegistry: the application's list of root clocks, advanced once per frame. Flows add their
// root clocks with AddClock and take them out with Remove before destroying them.
#include "genericlib/events/TimerClockList.h"

class TimerClockRegistry : public TimerClockList {
 public:
  // AddUnique; when appended the clock's registry becomes this list.
  bool AddClock(TimerClockBase* clock);
  // Advance on every root clock, in list order, with the frame's duration.
  void Advance(float seconds);
};
