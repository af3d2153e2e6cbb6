#pragma once
// OnlineBoxModule: every peer of an online race gets the same 15 seconds in the pre-race pit box,
// then "/Online/RaceEvents/ForceLeavePreRaceBox" forces them out. The clock is one of the session's
// shared clocks (the host's time is followed) when the race has a session with a clock module; an
// offline race's module keeps its clock to itself and never starts it.
#include "genericlib/events/EventRegistry.h"
#include "genericlib/events/RegistryMethodHandler.h"
#include "genericlib/events/SynchronizableTimerClock.h"
#include "modules/ModuleInterfaces.h"

namespace ONLINE {
class ITimerClockModule;
}

class OnlineBoxModule : public IOnlineBoxModule {
 public:
  static const ClassID s_ClassID;  // "OnlineBoxModule", parent "IOnlineBoxModule"
  static constexpr const char* kClockName = "OnlinePreRaceTimer";
  static constexpr const char* kClockEvent = "/Online/Race/Box/PreRaceTimer";
  static constexpr const char* kForceLeaveEvent = "/Online/RaceEvents/ForceLeavePreRaceBox";
  static constexpr KIV::uint32 kBoxTimeMs = 15000;

  OnlineBoxModule();
  ~OnlineBoxModule() override;
  const ClassID& GetClassID() const override { return s_ClassID; }

  // The end 15 s from now; the clock runs only with the session's clock module.
  void StartPreRaceTimer() override;
  void StopPreRaceTimer() override;

  // The clock's event: everybody leaves the box.
  void OnClockExpired();

  const SynchronizableTimerClock& GetClock() const { return m_Clock; }
  SynchronizableTimerClock& GetClock() { return m_Clock; }

 private:
  static ONLINE::ITimerClockModule* SessionClocks();

  SynchronizableTimerClock m_Clock;
  RegistryMethodHandler<OnlineBoxModule, void> m_ClockHandler;
  EventRegistry::EventNode* m_pForceLeaveEvent = nullptr;
};
