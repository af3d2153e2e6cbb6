#pragma once
// TimerClock: a countdown of its remaining milliseconds (TimerClockBase.h). A step longer than what is
// left expires it; a step that brings it exactly to 0 leaves it running, and it expires on its next
// step of at least 1 ms.
#include "genericlib/events/TimerClockBase.h"

class TimerClock : public TimerClockBase {
 public:
  explicit TimerClock(const CObjectId& id);

  // Replaces the name (the event raised at expiry).
  void SetName(const char* name) { AssignName(name); }

  // Only while stopped.
  void SetDuration(KIV::uint32 milliseconds) override;
  KIV::uint32 GetRemaining() const override { return remaining; }
  bool IsRunning() const override { return running; }
  void SetRunning(bool on) override { running = on; }
  void Tick(float seconds) override;

 private:
  KIV::uint32 remaining = 0;
  bool running = false;
};
