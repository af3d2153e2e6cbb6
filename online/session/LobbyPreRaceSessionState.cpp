/*
 * Runs the rider choice against a clock handed to the session's clock module: entering resets and
 * registers it, updating lets the host test it, and leaving or destruction withdraws it.
 */
#include "online/session/LobbyPreRaceSessionState.h"

#include "online/session/TimerClockModule.h"

namespace ONLINE {

LobbyPreRaceSessionState::LobbyPreRaceSessionState(KIV::uint32 riderSelectionMs)
    : m_RiderSelectionTime(riderSelectionMs), m_Clock(CObjectId(kClockId), kClockId) {}

LobbyPreRaceSessionState::~LobbyPreRaceSessionState() { RemoveClock(); }

// The clock module was given the address of a member, so the destructor comes through here as well
// as Leave.
void LobbyPreRaceSessionState::RemoveClock() {
  OnlineSessionBase* session = GetSession();
  if (session == nullptr) return;
  if (ITimerClockModule* clocks = session->Find<ITimerClockModule>()) clocks->RemoveSyncClock(&m_Clock);
}

void LobbyPreRaceSessionState::Enter() {
  m_Handled = 0;
  m_Clock.SetElapsed(0);
  m_Clock.SetDuration(m_RiderSelectionTime);
  OnlineSessionBase* session = GetSession();
  ITimerClockModule* clocks = session != nullptr ? session->Find<ITimerClockModule>() : nullptr;
  if (clocks == nullptr) return;
  clocks->AddSyncClock(&m_Clock);
  m_Clock.Start();
}

void LobbyPreRaceSessionState::Update(float seconds) {
  (void)seconds;
  OnlineSessionBase* session = GetSession();
  if (session == nullptr || !session->IsHost() || m_Handled != 0 || m_Clock.GetRemaining() != 0) return;
  // Set before the call, so an Update reached from within GoToRace cannot send everybody twice.
  m_Handled = 1;
  session->GoToRace();
}

void LobbyPreRaceSessionState::Leave() {
  RemoveClock();
  m_Handled = 0;
}

}  // namespace ONLINE
