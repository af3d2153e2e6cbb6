#pragma once
// What the online session asks of the match-maker, until the match-maker of the network layer is
// built: its state, its players, the host and local entries, the match clock, sending to one player
// or to all, the welcome stream of a join, the start, end and return-to-lobby requests, and the
// host's kick. The match-maker installs its side through the session's owner (ISessionOwnerAccess::GetMatchMaker);
// with none, the session sends nothing and knows no player.
#include <string>
#include <vector>

#include "kiv/core/Types.h"

namespace NET {
class BitStream;
}

namespace ONLINE {

// Match-maker states the session tests.
enum MatchMakerState : KIV::uint32 {
  kMMIdle = 0,
  kMMSearching = 1,
  kMMCreating = 2,
  kMMJoining = 3,
  kMMQuickJoining = 4,
  kMMQuickJoinCreating = 5,
  kMMInSession = 6,
  kMMInSession2 = 7,
  kMMLeaveRequested = 8,
  kMMReset = 9,
  kMMStarting = 11,
  kMMStartSent = 12,
  kMMInGame = 13,
  kMMEnding = 14,
  kMMEnded = 15,
  kMMLeaving = 16,
  kMMFailed = 17,
};

// The match-maker's record of one player, as far as the session reads and writes it.
struct SessionPlayerEntry {
  KIV::uint64 m_Id = 0;
  std::u16string m_Name;
  bool m_Spectator = false;
  // The four connection flags, in the order the lobby state tests them (the third is "ready").
  bool m_ConnectionFlag1 = false;
  bool m_ConnectionFlag2 = false;
  bool m_Ready = false;
  bool m_ConnectionFlag4 = false;
  // A muted or blocked player's chat lines are dropped.
  bool m_Muted = false;
  bool m_Blocked = false;
  KIV::uint32 m_RoundTripMs = 0;
  // The figure the peer mesh keeps for the player's network address (larger: a better link).
  KIV::int32 m_LinkFigure = 0;
  // Written by the session when the game starts.
  KIV::int32 m_GridNumber = -1;
  KIV::uint32 m_EntryState = 0;
};

class ISessionMatchMakerAccess {
 public:
  virtual ~ISessionMatchMakerAccess() = default;
  virtual KIV::uint32 GetState() const = 0;
  // The session's players in list order.
  virtual void GetPlayers(std::vector<SessionPlayerEntry*>& out) = 0;
  virtual SessionPlayerEntry* GetHostEntry() = 0;
  virtual SessionPlayerEntry* GetLocalEntry() = 0;
  // Null when the match-maker does not list the id.
  virtual SessionPlayerEntry* GetEntry(KIV::uint64 id) = 0;
  virtual bool IsHost() const = 0;
  virtual bool GetSessionFlag() const = 0;
  virtual KIV::uint32 GetMatchTime() const = 0;  // ms
  virtual int GetPlayerCount() const = 0;
  virtual int GetActivePlayerCount() const = 0;
  // Both align the stream to a byte first. False when nothing was sent.
  virtual bool SendToPlayer(const SessionPlayerEntry& entry, NET::BitStream& stream, int mode, int a, int b) = 0;
  virtual bool SendToAll(NET::BitStream& stream, int mode, int a, int b) = 0;
  // The host's welcome stream received when joining (null or empty when none), and its release.
  virtual const NET::BitStream* GetWelcomeStream() = 0;
  virtual void ReleaseWelcomeStream() = 0;
  virtual void StartGame() = 0;
  virtual void EndGame() = 0;
  virtual void ReturnToLobby() = 0;
  // Host only: removes the player from the session (unless already leaving). False when refused.
  virtual bool Kick(KIV::uint64 id, KIV::uint32 reason) = 0;
  // The synchronisation of the match clock with the host's: started again, and whether it is done.
  virtual void RestartClockSync() = 0;
  virtual bool IsClockSyncComplete() const = 0;
  // The round-trip time to the host, in ms.
  virtual KIV::uint32 GetHostRoundTrip() const = 0;
  // Gives the running match up.
  virtual void RequestStop() = 0;
};

}  // namespace ONLINE
