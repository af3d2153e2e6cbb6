#include "online/session/SyncKickTask.h"

#include <algorithm>

#include "kiv/core/LogContext.h"
#include "online/session/SessionMatchMakerAccess.h"
#include "online/session/SessionMessages.h"

namespace ONLINE {

namespace {

const KIV::LogContext& TaskLog() {
  static const KIV::LogContext log("/GAME/ONLINE/SESSION");
  return log;
}

unsigned long long TaskHex(KIV::uint64 id) { return static_cast<unsigned long long>(id); }

}  // namespace

void SyncKickTask::Init(KIV::uint32 key, KIV::uint32 seconds) {
  m_Key = key;
  m_Timeout = seconds;
  m_Confirmed = 0;
  m_TimeoutWatch.Start();
  m_TimeoutDeadline = static_cast<KIV::uint64>(seconds) * 1000000;
  m_State = kStateRunning;
}

void SyncKickTask::FillPending(bool skipSpectators) {
  ISessionMatchMakerAccess* matchMaker = m_pSession != nullptr ? m_pSession->GetMatchMaker() : nullptr;
  if (matchMaker == nullptr) return;
  std::vector<SessionPlayerEntry*> players;
  matchMaker->GetPlayers(players);
  for (const SessionPlayerEntry* player : players) {
    if (skipSpectators && player->m_Spectator) continue;
    auto at = std::lower_bound(m_Pending.begin(), m_Pending.end(), player->m_Id);
    if (at == m_Pending.end() || *at != player->m_Id) m_Pending.insert(at, player->m_Id);
  }
}

void SyncKickTask::Erase(KIV::uint64 id) {
  auto at = std::lower_bound(m_Pending.begin(), m_Pending.end(), id);
  if (at != m_Pending.end() && *at == id) m_Pending.erase(at);
}

int SyncKickTask::Update() {
  if (m_State != kStateRunning) return m_State;
  const bool host = IsHost();
  if (host && m_TimeoutWatch.ElapsedMicroseconds() / 1000000 >= m_Timeout) {
    KickPending();
    Complete();
  } else if (m_Pending.empty()) {
    Complete();
  } else if (!host && m_Confirmed != 0 && m_ResendWatch.ElapsedMicroseconds() >= m_ResendDeadline) {
    SendConfirmation();
    m_ResendWatch.Start();
    m_ResendDeadline = kResendMicroseconds;
  }
  return m_State;
}

void SyncKickTask::Confirm() {
  if (m_State != kStateRunning) return;
  m_Confirmed = 1;
  if (IsHost()) {
    Erase(m_pSession->GetLocalPeerId());
    return;
  }
  SendConfirmation();
  m_ResendWatch.Start();
  m_ResendDeadline = kResendMicroseconds;
}

void SyncKickTask::OnPlayerLeft(KIV::uint64 id) {
  if (IsHost()) Erase(id);
}

bool SyncKickTask::OnSyncKick(const MsgSyncKick& message, KIV::uint64 sender) {
  if (m_State != kStateRunning || m_pSession == nullptr) {
    TaskLog().Debug("MsgSyncKick for task %u after its end: ignored", m_Key);
    return false;
  }
  if (IsHost()) {
    if (message.m_PlayerId == 0) return false;
    ISessionMatchMakerAccess* matchMaker = m_pSession->GetMatchMaker();
    if (message.m_PlayerId != sender || matchMaker == nullptr || matchMaker->GetEntry(sender) == nullptr) {
      TaskLog().Warning("confirmation of task %u for %016llx sent by %016llx: refused (another player, or one the "
                        "match-maker does not list)",
                        m_Key, TaskHex(message.m_PlayerId), TaskHex(sender));
      return false;
    }
    Erase(message.m_PlayerId);
    return true;
  }
  if (message.m_PlayerId != 0) return false;
  if (sender == 0 || sender != m_pSession->GetHostId()) {
    TaskLog().Warning("completion of task %u from %016llx, which does not host the session: refused", m_Key,
                      TaskHex(sender));
    return false;
  }
  Complete();
  return true;
}

void SyncKickTask::KickPending() {
  ISessionMatchMakerAccess* matchMaker = m_pSession->GetMatchMaker();
  const KIV::uint64 local = m_pSession->GetLocalPeerId();
  for (KIV::uint64 id : m_Pending) {
    if (id == local || matchMaker == nullptr) continue;
    TaskLog().Info("task %u: %016llx did not confirm within %u s: kicked", m_Key, TaskHex(id), m_Timeout);
    matchMaker->Kick(id, 0);
  }
  m_Pending.clear();
}

void SyncKickTask::SendConfirmation() {
  MsgSyncKick message;
  message.m_TaskKey = m_Key;
  message.m_PlayerId = m_pSession->GetLocalPeerId();
  NET::BitStream stream;
  if (message.Write(stream)) m_pSession->SendToPlayer(m_pSession->GetHostId(), stream);
}

void SyncKickTask::Complete() {
  m_pSession->Notify(kNoteSyncTaskFinished, static_cast<int>(m_Key));
  m_State = kStateComplete;
  m_Confirmed = 0;
  m_Pending.clear();
  if (IsHost()) {
    MsgSyncKick message;
    message.m_TaskKey = m_Key;
    message.m_PlayerId = 0;
    NET::BitStream stream;
    if (message.Write(stream)) m_pSession->SendToAll(stream);
  }
}

}  // namespace ONLINE
