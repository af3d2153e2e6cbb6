/*
 * Runs the lobby's shared countdown from the number of players present. Enter and the join and
 * leave callbacks start or stop the clock, which is registered with the session's timer clock
 * module while it counts. Update watches for zero and, on the host, marks the run as expired.
 * m_Expired stays set until the next start or Enter, so one run is handled once.
 */
#include "online/session/SprintSeasonLobbySessionState.h"

#include "kiv/core/LogContext.h"
#include "online/session/TimerClockModule.h"

namespace ONLINE {

namespace {
const KIV::LogContext& StateLog() {
  static const KIV::LogContext log("/GAME/ONLINE/SESSION");
  return log;
}
}  // namespace

SprintSeasonLobbySessionState::SprintSeasonLobbySessionState()
    : m_Clock(CObjectId(kClockId), kClockId), m_Subscription(this) {}

SprintSeasonLobbySessionState::~SprintSeasonLobbySessionState() {
  // The module was given a pointer to the member clock, so it has to be withdrawn before the clock
  // is destroyed.
  if (ITimerClockModule* clocks = GetClockModule()) clocks->RemoveSyncClock(&m_Clock);
}

ITimerClockModule* SprintSeasonLobbySessionState::GetClockModule() const {
  OnlineSessionBase* session = GetSession();
  return session != nullptr ? session->Find<ITimerClockModule>() : nullptr;
}

void SprintSeasonLobbySessionState::Enter() {
  m_Running = 0;
  m_Expired = 0;
  OnlineSessionBase* session = GetSession();
  if (session == nullptr) return;
  if (IGameModeSessionModule* mode = session->Find<IGameModeSessionModule>()) mode->AddSubscriber(m_Subscription);
  // Players already present when the state is entered may bring no further join callback, so the
  // count is also checked here.
  if (session->GetPlayerCount() > 1) StartLobbyTimer();
}

void SprintSeasonLobbySessionState::Leave() {
  StopLobbyTimer();
  // Joins after the lobby must not start its clock for the next visit.
  m_Subscription.UnsubscribeAll();
}

void SprintSeasonLobbySessionState::StartLobbyTimer() {
  ITimerClockModule* clocks = GetClockModule();
  // A clock already running is left alone: a third player joining with 40 seconds left does not
  // put it back to 90.
  if (m_Clock.IsRunning() || clocks == nullptr) return;
  clocks->AddSyncClock(&m_Clock);
  m_Clock.SetElapsed(0);
  m_Clock.SetDuration(kLobbyTimeMs);
  m_Clock.Start();
  m_Running = 1;
  m_Expired = 0;
}

void SprintSeasonLobbySessionState::StopLobbyTimer() {
  if (ITimerClockModule* clocks = GetClockModule()) clocks->RemoveSyncClock(&m_Clock);
  m_Clock.Stop();
  m_Running = 0;
}

void SprintSeasonLobbySessionState::OnPlayerJoined(KIV::uint64 id) {
  (void)id;
  OnlineSessionBase* session = GetSession();
  if (session != nullptr && session->GetPlayerCount() > 1) StartLobbyTimer();
}

void SprintSeasonLobbySessionState::OnPlayerLeft(KIV::uint64 id) {
  (void)id;
  OnlineSessionBase* session = GetSession();
  if (session != nullptr && session->GetPlayerCount() <= 1) StopLobbyTimer();
}

void SprintSeasonLobbySessionState::Update(float seconds) {
  (void)seconds;
  OnlineSessionBase* session = GetSession();
  // The host test is repeated on each call and m_Expired is set only past it, so a peer that
  // becomes host after zero can still act on the expiry.
  if (m_Running != 1 || m_Expired != 0 || m_Clock.GetRemaining() != 0 || session == nullptr || !session->IsHost()) return;
  m_Expired = 1;
  // Closing the match to joins and writing the track vote's lobby state into the game-mode session
  // data wait for the match-maker's state operation and the session-data module.
  StateLog().Info("sprint season lobby: the lobby clock ran out with %d players", session->GetPlayerCount());
}

}  // namespace ONLINE
