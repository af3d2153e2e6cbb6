#pragma once
// What a race tells its life-cycle observers (subscribed with a SubscriberHelper to the race's
// GetLifeCyclePublisher), in the order of the race's life.
class RaceLifeCycleEventsObserver {
 public:
  virtual ~RaceLifeCycleEventsObserver() = default;
  virtual void OnRaceStateReset() {}
  virtual void OnSemaphoreStart() = 0;
  virtual void OnRaceStart() = 0;
  // Every logic step in which the race clock runs.
  virtual void OnRaceStep() = 0;
  // Every frame, first in the presentation update.
  virtual void OnRaceFrame() = 0;
  // After the end notifications, before "Race/LifeTime/End".
  virtual void OnRaceEnd() = 0;
  virtual void OnRaceRestart() = 0;
  virtual void OnRacePaused() {}
  virtual void OnRaceResumed() {}
  virtual void OnRaceDestroyed() {}
  virtual void OnWorldLoaded() {}
};
