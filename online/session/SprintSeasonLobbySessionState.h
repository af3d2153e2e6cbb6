#pragma once
// ONLINE::SprintSeasonLobbySessionState: the sprint season's lobby. Once a second player is in, a
// shared 90-second clock runs; it stops when the lobby is down to one player again. When it runs out
// the host closes the lobby to joins and starts the track vote, once per run of the clock.
#include "genericlib/events/Subscriber.h"
#include "genericlib/events/SynchronizableTimerClock.h"
#include "online/session/IPlayerJoinObserver.h"
#include "online/session/OnlineSessionBase.h"

namespace ONLINE {

class ITimerClockModule;

class SprintSeasonLobbySessionState : public OnlineSessionBase::SessionState, public IPlayerJoinObserver {
 public:
  static constexpr const char* kId = "SprintSeasonLobbySessionState";
  static constexpr const char* kClockId = "SprintSeasonLobbyTimer";
  static constexpr KIV::uint32 kLobbyTimeMs = 90000;

  SprintSeasonLobbySessionState();
  ~SprintSeasonLobbySessionState() override;
  CObjectId GetId() const override { return CObjectId(kId); }
  void Enter() override;
  void Update(float seconds) override;
  void Leave() override;

  void StartLobbyTimer();
  void StopLobbyTimer();

  // IPlayerJoinObserver
  void OnPlayerJoined(KIV::uint64 id) override;
  void OnPlayerLeft(KIV::uint64 id) override;

  bool IsRunning() const { return m_Running != 0; }
  bool HasExpired() const { return m_Expired != 0; }
  SynchronizableTimerClock& GetClock() { return m_Clock; }

 private:
  ITimerClockModule* GetClockModule() const;

  SynchronizableTimerClock m_Clock;
  SubscriberHelper<IPlayerJoinObserver> m_Subscription;
  KIV::uint8 m_Running = 0;
  // The run of the clock has been acted on.
  KIV::uint8 m_Expired = 0;
};

}  // namespace ONLINE
