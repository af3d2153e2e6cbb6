#pragma once
// What the match-maker reports to its owner (the online manager): the lobby data a host writes for
// a new member, members added, ready and removed, every state change, errors and kicks, and the
// outcome of a statistics write; and, for a search, the hosts found.
#include <cstdint>

namespace NET {

class BitStream;
class CNetHostListBase;
class CNetPlayerBase;

class CNetMatchMakingCallback {
 public:
  virtual ~CNetMatchMakingCallback() = default;
  // Host: the game data for a member that just joined goes into the stream.
  virtual void OnLobbyDataRequested(CNetPlayerBase& player, BitStream& stream) = 0;
  virtual void OnMemberReady(CNetPlayerBase& player) = 0;
  virtual void OnMemberReadyFinal(CNetPlayerBase& player) = 0;
  virtual void OnMemberAdded(CNetPlayerBase& player) = 0;
  virtual void OnMemberRemoved(CNetPlayerBase& player) = 0;
  virtual void OnStateChanged(int32_t state) = 0;
  virtual void OnError(uint32_t code, uint32_t detail) = 0;
  virtual void OnKicked(uint32_t code, uint32_t detail) = 0;
  virtual void OnStatsResult(bool success) { (void)success; }
};

class CNetSearchCompleteCallback {
 public:
  virtual ~CNetSearchCompleteCallback() = default;
  // Cancelled: count 0 and no list. Otherwise the receiver owns the list and its hosts.
  virtual void OnSearchComplete(bool cancelled, int32_t count, CNetHostListBase* hosts) = 0;
};

}  // namespace NET
