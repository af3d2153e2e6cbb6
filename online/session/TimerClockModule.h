#pragma once
// ONLINE::TimerClockModule: the clocks of a session. Local clocks only advance with the frame;
// shared clocks also follow the host: every 2 seconds the host publishes the elapsed time of each
// shared clock that has time left (MsgTimerClockSynch), and the clients' clocks take it.
//
// The clocks belong to their owners; the module puts them in the clock list its creator gives (the
// list that advances them each frame) and takes them out again.
//
// A clock time from anyone but the host, or one that does not fit the clock, is refused with a log
// line and changes no clock.
//
// Main thread only.
#include "genericlib/events/SynchronizableTimerClock.h"
#include "kiv/core/GrowableArray.h"
#include "online/session/ISessionModule.h"

class TimerClockList;

namespace ONLINE {

struct MsgTimerClockSynch;

class ITimerClockModule : public ISessionModule {
 public:
  static const ClassID s_ClassID;  // "ITimerClockModule" over ISessionModule
  using ISessionModule::ISessionModule;
  virtual void AddLocalClock(SynchronizableTimerClock* clock) = 0;
  virtual void AddSyncClock(SynchronizableTimerClock* clock) = 0;
  virtual void RemoveLocalClock(SynchronizableTimerClock* clock) = 0;
  virtual void RemoveSyncClock(SynchronizableTimerClock* clock) = 0;
  virtual bool OnClockSynch(const MsgTimerClockSynch& record) = 0;
  // The first running shared clock, else the first running local one; null when none runs.
  virtual SynchronizableTimerClock* GetRunningClock() const = 0;
  virtual bool AnyClockRunning() const = 0;
};

class TimerClockModule : public ITimerClockModule {
 public:
  static const ClassID s_ClassID;  // "TimerClockModule" over ITimerClockModule
  static constexpr KIV::uint32 kSynchPeriod = 2000;  // ms
  // How far past a clock's end the host's elapsed time may lie (a round trip and a period).
  static constexpr KIV::uint32 kElapsedTolerance = 5000;  // ms

  // With handleSynch the module follows the host's clock times.
  TimerClockModule(OnlineSessionBase* session, bool handleSynch);
  ~TimerClockModule() override;
  const ClassID& GetClassID() const override { return s_ClassID; }

  void SetClockList(TimerClockList* list) { m_pClockList = list; }
  TimerClockList* GetClockList() const { return m_pClockList; }
  // Set on the host: its shared clocks are published.
  void SetSynchronize(KIV::uint8 on) { m_Synchronize = on; }

  // Accumulates the frame time; past 2 seconds the host publishes its shared clocks.
  void Update(float seconds) override;
  void AddLocalClock(SynchronizableTimerClock* clock) override;
  void AddSyncClock(SynchronizableTimerClock* clock) override;
  void RemoveLocalClock(SynchronizableTimerClock* clock) override;
  void RemoveSyncClock(SynchronizableTimerClock* clock) override;
  bool OnClockSynch(const MsgTimerClockSynch& record) override;
  SynchronizableTimerClock* GetRunningClock() const override;
  bool AnyClockRunning() const override { return GetRunningClock() != nullptr; }

  void SendClockSynch();
  // MsgTimerClockSynch as it arrives: only the host's is followed.
  bool OnClockSynchMessage(const MsgTimerClockSynch& record, KIV::uint64 sender);

  const KIV::CGrowableArray<SynchronizableTimerClock*>& GetSyncClocks() const { return m_SyncClocks; }
  const KIV::CGrowableArray<SynchronizableTimerClock*>& GetLocalClocks() const { return m_LocalClocks; }
  KIV::uint32 GetAccumulated() const { return m_Accumulated; }

 private:
  void Add(KIV::CGrowableArray<SynchronizableTimerClock*>& clocks, SynchronizableTimerClock* clock);
  void Remove(KIV::CGrowableArray<SynchronizableTimerClock*>& clocks, SynchronizableTimerClock* clock);

  TimerClockList* m_pClockList = nullptr;
  KIV::uint8 m_Synchronize = 0;
  KIV::CGrowableArray<SynchronizableTimerClock*> m_SyncClocks;
  KIV::CGrowableArray<SynchronizableTimerClock*> m_LocalClocks;
  KIV::uint32 m_Accumulated = 0;
};

}  // namespace ONLINE
