#pragma once
// ONLINE::TimerModule: the lobby countdown. The host fixes an end time on the match-maker's match
// time and tells the clients with MsgLobbyTimer; every peer counts down to it on the same clock, so
// all of them see the same seconds. A joining player gets the host's timer in the welcome stream.
//
// The countdown runs from a Restart, or from an accepted record of the host; its owner may stop it.
// It advances only in the lobby, and holds still while the local player is alone in the session.
//
// What the record carries comes from another machine: a record from anyone but the host, or an end
// time further ahead than the duration allows, is refused with a log line and changes nothing.
//
// Main thread only.
#include "online/session/ISessionModule.h"

namespace ONLINE {

struct MsgLobbyTimer;

class TimerModule : public ITimerModule {
 public:
  static const ClassID s_ClassID;  // "TimerModule" over ITimerModule
  // How far an end time may lie past the duration (the peers' match times differ by a round trip).
  static constexpr KIV::uint32 kEndTimeTolerance = 5000;  // ms
  static constexpr KIV::uint32 kExpiredBelow = 1000;      // ms

  explicit TimerModule(OnlineSessionBase* session);
  ~TimerModule() override;
  const ClassID& GetClassID() const override { return s_ClassID; }

  void OnGameEnded() override { Reset(); }
  void OnLobbyReset() override { Reset(); }
  // Ticks with the match time while the match-maker is in the session's lobby.
  void Update(float seconds) override;
  bool OnLobbyTimer(const MsgLobbyTimer& record) override;
  // End := match time + duration; the host tells every client.
  void Restart() override;
  // The smaller of the duration and the remaining time.
  KIV::uint32 GetRemaining() const override;
  bool IsExpired() const override { return m_Remaining < kExpiredBelow; }
  void SetDuration(KIV::uint32 milliseconds) override { m_Duration = milliseconds; }
  void WriteState(MsgLobbyTimer& record) const override;

  // End time, remaining time and changed flag to 0; the countdown stops.
  void Reset();
  void Tick(KIV::uint32 now);
  void SetRunning(bool running) { m_Running = running ? 1 : 0; }
  bool IsRunning() const { return m_Running != 0; }
  // Set whenever the shown whole seconds may have changed; the reader clears it.
  bool HasChanged() const { return m_Changed != 0; }
  void ClearChanged() { m_Changed = 0; }
  KIV::uint32 GetDuration() const { return m_Duration; }
  KIV::uint32 GetEndTime() const { return m_EndTime; }

  // MsgLobbyTimer as it arrives: only the host's is followed.
  bool OnLobbyTimerMessage(const MsgLobbyTimer& record, KIV::uint64 sender);

 private:
  bool Acts() const;
  KIV::uint32 MatchTime() const;

  KIV::uint32 m_Duration = 0;
  KIV::uint32 m_Remaining = 0;
  KIV::uint32 m_EndTime = 0;
  KIV::uint8 m_Changed = 0;
  KIV::uint8 m_Running = 0;
};

}  // namespace ONLINE
