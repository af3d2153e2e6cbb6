#pragma once
// One machine of a lobby (a member of the session) with its players, public ones first. Its header
// and players travel in the join handshake and in the host's member messages.
//
// A member read from a peer is outside input: a header naming more players than the record holds is
// refused (logged in "/LIBS/NETWORK/LOBBY") before any player is read.
#include <cstdint>
#include <vector>

#include "net/lobby/CNetPlayerBase.h"
#include "net/session/INetSessionMember.h"
#include "net/transport/TransportTypes.h"

namespace NET {

class BitStream;

class CNetClientBase : public INetSessionMember {
 public:
  CNetClientBase() = default;
  ~CNetClientBase() override = default;
  CNetClientBase(const CNetClientBase&) = delete;
  CNetClientBase& operator=(const CNetClientBase&) = delete;

  virtual void Reset();
  virtual bool Write(BitStream& stream) const;
  virtual bool Read(const BitStream& stream);
  virtual bool WriteHeader(BitStream& stream) const;
  virtual bool WritePlayers(BitStream& stream) const;
  virtual bool ReadHeader(const BitStream& stream);
  virtual bool ReadPlayers(const BitStream& stream);

  // INetSessionMember
  uint64_t GetNodeId() const override { return m_nodeId; }
  bool IsHostMember() const override { return m_host; }
  bool UsesPrivateSlot() const override { return m_privateSlot; }
  bool IsInGame() const override { return m_inGame; }
  void SetResolvedAddress(const UGNetAddress& address) override {
    m_resolvedAddress = address;
    m_resolved = true;
  }
  const UGNetAddress& GetResolvedAddress() const override { return m_resolvedAddress; }
  bool IsResolved() const override { return m_resolved; }
  int GetPlayerCount() const override { return static_cast<int>(m_players.size()); }
  INetSessionPlayer* GetPlayer(int index) const override;

  CNetPlayerBase* GetFirstPlayer() const { return m_players.empty() ? nullptr : m_players[0]; }
  // The players the header names (public then private), at most the records held.
  uint32_t GetNamedPlayerCount() const;

  void SetNodeId(uint64_t node) { m_nodeId = node; }
  uint8_t GetKind() const { return m_kind; }
  void SetKind(uint8_t kind) { m_kind = kind; }
  uint32_t GetRouteCost() const { return m_routeCost; }
  void SetRouteCost(uint32_t cost) { m_routeCost = cost; }
  int32_t GetMemberIndex() const { return m_memberIndex; }
  void SetMemberIndex(int32_t index) { m_memberIndex = index; }
  bool IsLocal() const { return m_local; }
  void SetLocal(bool on) { m_local = on; }
  void SetHostMember(bool on) { m_host = on; }
  void SetPrivateSlot(bool on) { m_privateSlot = on; }
  bool RequestsPrivateSlot() const { return m_privateSlotRequest; }
  void SetPrivateSlotRequest(bool on) { m_privateSlotRequest = on; }
  void SetInGame(bool on) { m_inGame = on; }
  bool IsInUse() const { return m_inUse; }
  void SetInUse(bool on) { m_inUse = on; }
  uint32_t GetLastKickTime() const { return m_lastKickTime; }
  void SetLastKickTime(uint32_t time) { m_lastKickTime = time; }
  uint32_t GetPublicPlayerCount() const { return m_publicPlayers; }
  uint32_t GetPrivatePlayerCount() const { return m_privatePlayers; }
  void SetPlayerCounts(uint32_t publicCount, uint32_t privateCount) {
    m_publicPlayers = publicCount;
    m_privatePlayers = privateCount;
  }
  int32_t GetSlotWord() const { return m_slotWord; }
  void SetSlotWord(int32_t word) { m_slotWord = word; }

 protected:
  // The records the member holds, owned by the implementation.
  void AddPlayerRecord(CNetPlayerBase* player);

 private:
  uint64_t m_nodeId = 0;
  uint8_t m_kind = 0;
  uint32_t m_routeCost = 0;
  int32_t m_memberIndex = -1;
  bool m_local = false;
  bool m_host = false;
  bool m_privateSlot = false;
  bool m_privateSlotRequest = false;
  bool m_inGame = false;
  bool m_inUse = false;
  uint32_t m_lastKickTime = 0;
  uint32_t m_publicPlayers = 0;
  uint32_t m_privatePlayers = 0;
  uint32_t m_headerWord = 0;
  int32_t m_slotWord = -1;
  std::vector<CNetPlayerBase*> m_players;
  UGNetAddress m_resolvedAddress;
  bool m_resolved = false;
};

}  // namespace NET
