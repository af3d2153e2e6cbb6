#include "online/session/TimerClockModule.h"

#include <limits>

#include "genericlib/events/TimerClockList.h"
#include "kiv/core/LogContext.h"
#include "online/session/OnlineSessionBase.h"
#include "online/session/SessionMessages.h"

namespace ONLINE {

namespace {

const KIV::LogContext& ClockLog() {
  static const KIV::LogContext log("/GAME/ONLINE/SESSION");
  return log;
}

}  // namespace

const ClassID ITimerClockModule::s_ClassID("ITimerClockModule", &ISessionModule::s_ClassID);
const ClassID TimerClockModule::s_ClassID("TimerClockModule", &ITimerClockModule::s_ClassID);

TimerClockModule::TimerClockModule(OnlineSessionBase* session, bool handleSynch) : ITimerClockModule(session) {
  if (handleSynch) {
    RegisterMessage(kMsgTimerClockSynch, new NET::CastMsgExecutor<TimerClockModule, MsgTimerClockSynch>(
                                             this, &TimerClockModule::OnClockSynchMessage));
  }
}

TimerClockModule::~TimerClockModule() {
  // The clocks are their owners'; only the list lets go of them.
  if (m_pClockList != nullptr) {
    for (int i = m_SyncClocks.Count() - 1; i >= 0; --i) m_pClockList->Remove(m_SyncClocks[i]);
    for (int i = m_LocalClocks.Count() - 1; i >= 0; --i) m_pClockList->Remove(m_LocalClocks[i]);
  }
  m_SyncClocks.Free();
  m_LocalClocks.Free();
}

void TimerClockModule::Add(KIV::CGrowableArray<SynchronizableTimerClock*>& clocks, SynchronizableTimerClock* clock) {
  if (clock == nullptr || clocks.Find(clock) >= 0) return;
  if (m_pClockList != nullptr) m_pClockList->AddUnique(clock);
  clocks.PushBack(clock);
}

void TimerClockModule::Remove(KIV::CGrowableArray<SynchronizableTimerClock*>& clocks, SynchronizableTimerClock* clock) {
  if (clock == nullptr) return;
  if (m_pClockList != nullptr) m_pClockList->Remove(clock);
  clocks.Remove(clock);
}

void TimerClockModule::AddLocalClock(SynchronizableTimerClock* clock) { Add(m_LocalClocks, clock); }
void TimerClockModule::AddSyncClock(SynchronizableTimerClock* clock) { Add(m_SyncClocks, clock); }
void TimerClockModule::RemoveLocalClock(SynchronizableTimerClock* clock) { Remove(m_LocalClocks, clock); }
void TimerClockModule::RemoveSyncClock(SynchronizableTimerClock* clock) { Remove(m_SyncClocks, clock); }

SynchronizableTimerClock* TimerClockModule::GetRunningClock() const {
  for (SynchronizableTimerClock* clock : m_SyncClocks) {
    if (clock->IsRunning()) return clock;
  }
  for (SynchronizableTimerClock* clock : m_LocalClocks) {
    if (clock->IsRunning()) return clock;
  }
  return nullptr;
}

void TimerClockModule::Update(float seconds) {
  m_Accumulated += TimerClockBase::StepMilliseconds(seconds);
  if (m_Accumulated < kSynchPeriod) return;
  SendClockSynch();
  m_Accumulated = 0;
}

void TimerClockModule::SendClockSynch() {
  if (m_Synchronize == 0 || m_pSession == nullptr || !m_pSession->IsHost()) return;
  for (SynchronizableTimerClock* clock : m_SyncClocks) {
    if (clock->GetRemaining() == 0) continue;
    MsgTimerClockSynch message;
    message.m_ClockId = clock->GetId().ToUInt64();
    message.m_Elapsed = static_cast<KIV::uint32>(clock->GetElapsed());
    NET::BitStream stream;
    if (message.Write(stream)) m_pSession->SendToAll(stream);
  }
}

bool TimerClockModule::OnClockSynch(const MsgTimerClockSynch& record) {
  SynchronizableTimerClock* found = nullptr;
  for (SynchronizableTimerClock* clock : m_SyncClocks) {
    if (clock->GetId().ToUInt64() == record.m_ClockId) {
      found = clock;
      break;
    }
  }
  if (found == nullptr) {
    ClockLog().Debug("clock time for clock %016llx, which is not shared here: ignored",
                     static_cast<unsigned long long>(record.m_ClockId));
    return false;
  }
  // The host publishes only clocks with time left: an elapsed time far past this clock's end (or
  // past the clock's range) is no time of the host's.
  const KIV::int64 end = found->GetEndTime();
  const bool pastRange = record.m_Elapsed > static_cast<KIV::uint32>(std::numeric_limits<KIV::int32>::max());
  if (pastRange || (end > 0 && static_cast<KIV::int64>(record.m_Elapsed) > end + kElapsedTolerance)) {
    ClockLog().Warning("clock time %u ms for clock %016llx, which ends at %lld ms: refused", record.m_Elapsed,
                       static_cast<unsigned long long>(record.m_ClockId), static_cast<long long>(end));
    return false;
  }
  found->SetElapsed(static_cast<KIV::int32>(record.m_Elapsed));
  return true;
}

bool TimerClockModule::OnClockSynchMessage(const MsgTimerClockSynch& record, KIV::uint64 sender) {
  if (m_pSession == nullptr || m_pSession->IsHost() || sender == 0 || sender != m_pSession->GetHostId()) {
    ClockLog().Warning("clock time from %016llx, which does not host the session: refused",
                       static_cast<unsigned long long>(sender));
    return false;
  }
  return OnClockSynch(record);
}

}  // namespace ONLINE
