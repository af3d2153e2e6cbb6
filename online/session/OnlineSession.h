#pragma once
// ONLINE::OnlineSession: the game's session of one match. Over the session core it embeds the
// player game data, the lobby timer and the spectator data tracker, fetches for a player who joins a running lobby the other players' data, the host's join
// data and the short statistics (messages 101 to 106, each reply to the requester only), and on the
// host sends the spectators a snapshot of the race every 1.5 s (message 90).
//
// The race's standings are reached through online/session/GameSessionAccess.h; with nothing
// installed no snapshot is sent. The game mode is the session's game-mode module when it has one,
// the session data its session-data module's.
//
// Every reply and snapshot comes from another machine: one from anyone but the host, one that runs
// short or whose count passes its data is refused with a log line before anything is applied.
//
// Main thread only.
#include <memory>
#include <vector>

#include "online/session/OnlineSessionBase.h"
#include "online/session/PlayerGameDataSessionModule.h"
#include "online/session/SpectatorDataTrackerSessionModule.h"
#include "online/session/TimerModule.h"

namespace ONLINE {

class BaseGameModeSessionModule;
class ISpectatorRaceAccess;

class OnlineSession : public OnlineSessionBase {
 public:
  static constexpr KIV::uint32 kSnapshotIntervalMs = 1500;
  static constexpr KIV::uint32 kForcedSnapshotMs = 3000;
  static constexpr KIV::uint32 kShortStatsCapacity = 10240;  // bytes
  static constexpr KIV::uint32 kGoToRaceTask = 2;
  static constexpr KIV::uint32 kGoToLobbyTask = 3;
  static constexpr int kNoteSpectatorPlayback = 29;
  static constexpr int kNoteGameEndedInRace = 35;

  // The "Disconnections" time-outs of "Data\OLConfig.xml" (ms), copied by every construction.
  static KIV::uint32 s_GoToRaceTimeout;
  static KIV::uint32 s_GoToLobbyTimeout;
  static KIV::uint32 s_BoxTimeout;

  explicit OnlineSession(ISessionOwnerAccess* owner);
  ~OnlineSession() override;

  // The session core's identifier: the module framework knows the session by it.
  const ClassID& GetClassID() const override;

  void RaiseGameEnded() override;
  void HostGameStep(KIV::uint32 matchTimeMs) override;
  void HandlePlayerLost(const SessionPlayerEntry* player) override;
  bool WantsSessionEnd() override { return false; }
  void Update(float seconds) override;
  void OnWelcomeStreamRead() override;
  void SendJoinDataRequest() override;
  void SendShortStatsRequest() override;
  bool FillPlayerDataReply(KIV::uint64 requester, NET::BitStream& stream) override;
  void OnJoinFinished() override;
  void OnLobbyReached() override;
  void OnRaceStarting() override;
  void OnGameInitEnded() override;
  void OnRaceRunning() override;
  void OnRaceEnded() override;
  void WriteJoinData(const SessionPlayerEntry* player, NET::BitStream& stream) override;
  bool ReadJoinData(const NET::BitStream& stream) override;
  // The host's own join data, after the reply's id byte.
  virtual void FillJoinDataReply(NET::BitStream& stream);

  // Starts the synchronised go-to-race confirmation unless one runs.
  void StartGoToRaceTask();

  // The session keeps what its template built for it and destroys it with itself: a state is
  // registered (null when its identifier is taken, the state destroyed), a module added as a game
  // module (null when refused, the module destroyed).
  SessionState* AdoptState(std::unique_ptr<SessionState> state);
  ISessionModule* AdoptGameModule(std::unique_ptr<ISessionModule> module);

  void SetSpectatorRace(ISpectatorRaceAccess* access) { m_pSpectatorRace = access; }
  TimerModule& GetTimerModule() { return m_TimerModule; }
  PlayerGameDataSessionModule& GetPlayerGameDataModule() { return m_PlayerGameData; }
  SpectatorDataTrackerSessionModule& GetSpectatorTracker() { return m_SpectatorTracker; }
  bool IsSpectatorFeedOn() const { return m_SpectatorFeed != 0; }
  KIV::uint32 GetLastSnapshotTime() const { return m_LastSnapshotTime; }

  // Message handlers.
  bool OnIgnoredMessage(const NET::BitStream& stream, KIV::uint64 sender);
  bool OnSpectatorInfo(const NET::BitStream& stream, KIV::uint64 sender);
  bool OnRaceResultsMessage(const NET::BitStream& stream, KIV::uint64 sender);
  bool OnRaceSetupMessage(const NET::BitStream& stream, KIV::uint64 sender);
  bool OnPlayerDataRequest(KIV::uint64 sender);
  bool OnPlayerDataReply(const NET::BitStream& stream, KIV::uint64 sender);
  bool OnJoinDataRequest(KIV::uint64 sender);
  bool OnJoinDataReply(const NET::BitStream& stream, KIV::uint64 sender);
  bool OnShortStatsRequest(KIV::uint64 sender);
  bool OnShortStatsReply(const NET::BitStream& stream, KIV::uint64 sender);

 private:
  BaseGameModeSessionModule* GetMode();
  bool SendRequest(KIV::uint8 id);
  bool HostRequest(KIV::uint64 sender, const char* message) const;
  void StartSyncTask(KIV::uint32 key, KIV::uint32 timeoutMs);

  PlayerGameDataSessionModule m_PlayerGameData;
  TimerModule m_TimerModule;
  std::vector<std::unique_ptr<SessionState>> m_OwnedStates;
  std::vector<std::unique_ptr<ISessionModule>> m_OwnedModules;
  SpectatorDataTrackerSessionModule m_SpectatorTracker;
  ISpectatorRaceAccess* m_pSpectatorRace = nullptr;
  KIV::uint32 m_LastSnapshotTime = 0;  // match time, ms
  KIV::uint8 m_SpectatorFeed = 0;
};

}  // namespace ONLINE
