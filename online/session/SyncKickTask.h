#pragma once
// ONLINE::SyncKickTask: a barrier of the session. Every peer confirms the task by its key; the host
// collects the confirmations and, when the time-out expires, kicks the players that have not
// confirmed; then it tells everyone that the task is complete (MsgSyncKick with player id 0). A
// client re-sends its confirmation every 2 seconds until the host's completion arrives.
//
// The game's session creates it: Init, AddSyncTask under its key, then FillPending. The session
// steps it every frame and deletes it once complete.
//
// Confirmations come from other machines: one that names another player than its sender, or a
// player the match-maker does not list, and a completion from anyone but the host, are refused with
// a log line and change nothing.
//
// Main thread only.
#include <vector>

#include "online/Stopwatch.h"
#include "online/session/OnlineSessionBase.h"

namespace ONLINE {

class SyncKickTask : public ISessionSyncTask {
 public:
  enum State : int { kStateNew = 0, kStateRunning = 1, kStateComplete = 2 };
  static constexpr KIV::uint64 kResendMicroseconds = 2000000;

  explicit SyncKickTask(OnlineSessionBase* session) : m_pSession(session) {}
  ~SyncKickTask() override = default;

  // Key and time-out set, not confirmed, the time-out counted from now; running.
  void Init(KIV::uint32 key, KIV::uint32 seconds);
  // Every player of the match-maker's list (but the spectators when asked) is waited for.
  void FillPending(bool skipSpectators);

  KIV::uint32 GetKey() const override { return m_Key; }
  int Update() override;
  void OnPlayerRemoved(KIV::uint64 id) override { (void)id; }
  void OnPlayerLeft(KIV::uint64 id) override;
  bool OnSyncKick(const MsgSyncKick& message, KIV::uint64 sender) override;
  void Confirm() override;

  int GetState() const { return m_State; }
  bool IsConfirmed() const { return m_Confirmed != 0; }
  KIV::uint32 GetTimeout() const { return m_Timeout; }
  // Sorted by id.
  const std::vector<KIV::uint64>& GetPending() const { return m_Pending; }

 private:
  bool IsHost() const { return m_pSession != nullptr && m_pSession->IsHost(); }
  void Erase(KIV::uint64 id);
  void KickPending();
  void SendConfirmation();
  void Complete();

  OnlineSessionBase* m_pSession;
  int m_State = kStateNew;
  KIV::uint32 m_Key = 0;
  KIV::uint32 m_Timeout = 0;  // s
  Stopwatch m_TimeoutWatch;
  KIV::uint64 m_TimeoutDeadline = 0;  // us
  std::vector<KIV::uint64> m_Pending;
  KIV::uint8 m_Confirmed = 0;
  Stopwatch m_ResendWatch;
  KIV::uint64 m_ResendDeadline = kResendMicroseconds;  // us
};

}  // namespace ONLINE
