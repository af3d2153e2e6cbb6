#pragma once
// SynchronizableTimerClock: counts its elapsed milliseconds up towards an end time, so that a duration
// set while it runs counts from the time already elapsed. It expires in the very step in which its
// remaining time reaches 0.
#include "genericlib/events/TimerClockBase.h"

class SynchronizableTimerClock : public TimerClockBase {
 public:
  explicit SynchronizableTimerClock(const CObjectId& id);
  SynchronizableTimerClock(const CObjectId& id, const char* name);

  // The end becomes elapsed + milliseconds, also while running.
  void SetDuration(KIV::uint32 milliseconds) override;
  // endTime - elapsed when positive, else 0.
  KIV::uint32 GetRemaining() const override;
  bool IsRunning() const override { return running; }
  void SetRunning(bool on) override { running = on; }
  void Tick(float seconds) override;

  KIV::int32 GetElapsed() const { return elapsed; }
  // The session's clock synchronisation writes the host's elapsed time.
  void SetElapsed(KIV::int32 milliseconds) { elapsed = milliseconds; }
  KIV::int32 GetEndTime() const { return endTime; }

 private:
  bool running = false;
  KIV::int32 elapsed = 0;
  KIV::int32 endTime = 0;
};
