#include "online/session/TimerModule.h"

#include "kiv/core/LogContext.h"
#include "online/session/OnlineSessionBase.h"
#include "online/session/SessionMatchMakerAccess.h"
#include "online/session/SessionMessages.h"

namespace ONLINE {

namespace {

const KIV::LogContext& TimerLog() {
  static const KIV::LogContext log("/GAME/ONLINE/SESSION");
  return log;
}

}  // namespace

const ClassID TimerModule::s_ClassID("TimerModule", &ITimerModule::s_ClassID);

TimerModule::TimerModule(OnlineSessionBase* session) : ITimerModule(session) {
  RegisterMessage(kMsgLobbyTimer,
                  new NET::CastMsgExecutor<TimerModule, MsgLobbyTimer>(this, &TimerModule::OnLobbyTimerMessage));
}

TimerModule::~TimerModule() = default;

KIV::uint32 TimerModule::MatchTime() const {
  ISessionMatchMakerAccess* matchMaker = m_pSession != nullptr ? m_pSession->GetMatchMaker() : nullptr;
  return matchMaker != nullptr ? matchMaker->GetMatchTime() : 0;
}

bool TimerModule::Acts() const {
  if (m_pSession == nullptr) return false;
  ISessionMatchMakerAccess* matchMaker = m_pSession->GetMatchMaker();
  const KIV::uint32 state = matchMaker != nullptr ? matchMaker->GetState() : kMMIdle;
  return m_pSession->IsInLobby() || state == kMMJoining || state == kMMJoining + 1;
}

void TimerModule::Reset() {
  m_EndTime = 0;
  m_Remaining = 0;
  m_Changed = 0;
  m_Running = 0;
}

void TimerModule::Update(float seconds) {
  (void)seconds;
  ISessionMatchMakerAccess* matchMaker = m_pSession != nullptr ? m_pSession->GetMatchMaker() : nullptr;
  if (matchMaker != nullptr && matchMaker->GetState() == kMMInSession) Tick(matchMaker->GetMatchTime());
}

void TimerModule::Tick(KIV::uint32 now) {
  if (m_Running == 0 || m_pSession == nullptr) return;
  // A lone player waits for company: his countdown holds still.
  if (m_pSession->GetPlayerCount() == 1) return;
  const KIV::uint32 before = m_Remaining;
  m_Remaining = now > m_EndTime ? 0 : m_EndTime - now;
  if (m_Remaining / 1000 != before / 1000) m_Changed = 1;
}

void TimerModule::Restart() {
  m_EndTime = MatchTime() + m_Duration;
  m_Remaining = m_Duration;
  m_Running = 1;
  if (m_pSession != nullptr && m_pSession->IsHost()) {
    MsgLobbyTimer message;
    message.m_EndTime = m_EndTime;
    NET::BitStream stream;
    if (message.Write(stream)) m_pSession->SendToAll(stream);
  }
  m_Changed = 1;
}

KIV::uint32 TimerModule::GetRemaining() const { return m_Duration < m_Remaining ? m_Duration : m_Remaining; }

void TimerModule::WriteState(MsgLobbyTimer& record) const {
  record.m_Running = m_Running != 0 ? 1 : 0;
  record.m_EndTime = m_EndTime;
  record.m_Remaining = GetRemaining();
}

bool TimerModule::OnLobbyTimer(const MsgLobbyTimer& record) {
  if (!Acts()) {
    TimerLog().Debug("lobby timer (end %u) outside the lobby: ignored", record.m_EndTime);
    return false;
  }
  if (record.m_EndTime == 0) {
    Restart();
    // A host without a countdown: the joiner shows the whole time and waits for the host's.
    if (!m_pSession->IsHost()) m_Running = record.m_Running != 0 ? 1 : 0;
    return true;
  }
  const KIV::uint32 now = MatchTime();
  // Signed, so that an end just behind the local match time counts as passed.
  const KIV::int64 ahead = static_cast<KIV::int32>(record.m_EndTime - now);
  if (ahead > static_cast<KIV::int64>(m_Duration) + kEndTimeTolerance) {
    TimerLog().Warning("lobby timer ending at %u, %lld ms after the match time %u with a countdown of %u ms: refused",
                       record.m_EndTime, static_cast<long long>(ahead), now, m_Duration);
    return false;
  }
  m_EndTime = record.m_EndTime;
  // Counted at once rather than at the next tick, so that a late joiner never sees it expired.
  m_Remaining = ahead > 0 ? static_cast<KIV::uint32>(ahead) : 0;
  m_Running = record.m_Running != 0 ? 1 : 0;
  m_Changed = 1;
  return true;
}

bool TimerModule::OnLobbyTimerMessage(const MsgLobbyTimer& record, KIV::uint64 sender) {
  if (m_pSession == nullptr || m_pSession->IsHost() || sender == 0 || sender != m_pSession->GetHostId()) {
    TimerLog().Warning("lobby timer from %016llx, which does not host the session: refused",
                       static_cast<unsigned long long>(sender));
    return false;
  }
  // The host sends it when its countdown starts; the running byte is the welcome stream's only.
  MsgLobbyTimer running = record;
  running.m_Running = 1;
  return OnLobbyTimer(running);
}

}  // namespace ONLINE
