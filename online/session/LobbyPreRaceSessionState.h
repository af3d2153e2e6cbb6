#pragma once
// ONLINE::LobbyPreRaceSessionState: the players choose their riders against a shared clock; when it
// runs out the host sends everybody to the race, once per entry.
#include "genericlib/events/SynchronizableTimerClock.h"
#include "online/session/OnlineSessionBase.h"

namespace ONLINE {

class LobbyPreRaceSessionState : public OnlineSessionBase::SessionState {
 public:
  static constexpr const char* kId = "LobbyPreRaceSessionState";
  static constexpr const char* kClockId = "RiderSelectionTimer";

  explicit LobbyPreRaceSessionState(KIV::uint32 riderSelectionMs = 0);
  ~LobbyPreRaceSessionState() override;
  CObjectId GetId() const override { return CObjectId(kId); }
  void Enter() override;
  void Update(float seconds) override;
  void Leave() override;

  void SetRiderSelectionTime(KIV::uint32 milliseconds) { m_RiderSelectionTime = milliseconds; }
  KIV::uint32 GetRiderSelectionTime() const { return m_RiderSelectionTime; }
  SynchronizableTimerClock& GetClock() { return m_Clock; }
  bool IsHandled() const { return m_Handled != 0; }

 private:
  void RemoveClock();

  KIV::uint8 m_Handled = 0;
  KIV::uint32 m_RiderSelectionTime;  // ms
  SynchronizableTimerClock m_Clock;
};

}  // namespace ONLINE
