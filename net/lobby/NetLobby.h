#pragma once
// The lobby side of the match-maker: the member list, the join handshake's data at both ends, the
// match-making messages between the members and the host's relaying of member data, over the
// match-maker's peer. The match-maker owns one, drives it with its peer's events and installs its
// own side (ILobbyMatchMakerAccess).
//
// Everything a peer sends is outside input: a short message, a member naming more players than its
// record holds, an unknown sender or node, a joiner whose member claims another node, a host-only
// message from anybody but the host member, and messages of members not yet active are refused with
// a line in "/LIBS/NETWORK/LOBBY"; the member list never holds more than its capacity.
#include <cstdint>
#include <map>
#include <vector>

#include "net/BitStream.h"
#include "net/lobby/LobbyMessages.h"
#include "net/lobby/NetMemberList.h"
#include "net/transport/TransportTypes.h"

namespace NET {

class CNetVoiceBase;
class ILobbyMatchMakerAccess;
class NetSession;
class Peer;
struct PeerEvent;

class NetLobby {
 public:
  // The match-maker's states the lobby tests.
  enum EState : int32_t {
    kStateIdle = 0,
    kStateJoining = 3,
    kStateQuickJoining = 4,
    kStateLobby = 6,
    kStateLobbyInGame = 7,
    kStateSet8 = 8,
    kStateReset = 9,
    kStateReady = 10,
    kStateStarting = 11,
    kStateStartSent = 12,
    kStateInGame = 13,
    kStateEnding = 14,
    kStateEnded = 15,
    kStateLeaving = 16,
    kStateFailed = 17,
  };
  static constexpr uint32_t kMatchChannel = 1;
  static constexpr uint32_t kMessageBytes = 10240;

  struct SlotBook {
    bool active = false;
    int32_t totalPublic = 0;
    int32_t totalPrivate = 0;
    int32_t filledPublic = 0;
    int32_t filledPrivate = 0;
  };

  NetLobby();
  NetLobby(const NetLobby&) = delete;
  NetLobby& operator=(const NetLobby&) = delete;

  // Each may be null: what needs it is skipped.
  void Attach(Peer* peer, NetSession* session, CNetVoiceBase* voice, ILobbyMatchMakerAccess* access);
  // The local member's machine and its one public player (resolved: its own address needs no
  // punch-through).
  void SetLocalIdentity(uint64_t node, uint64_t playerId, const char16_t* name);
  void SetSlotTotals(int32_t totalPublic, int32_t totalPrivate);
  // Totals and filled counts 0.
  void ResetSlots(bool active) {
    m_slots = SlotBook();
    m_slots.active = active;
  }

  // The joiner's request data: 16 bytes, then the local member.
  bool WriteJoinRequest(BitStream& stream, bool quickJoin) const;
  // The host's decision on a join (the peer's accept-connection callback).
  bool OnJoinRequest(uint64_t node, EConnectionResult result, const BitStream* request, BitStream* reply);
  // Peer events: join results, lost members and messages; other kinds are the match-maker's.
  void HandleEvent(const PeerEvent& event);
  void OnJoinResult(uint64_t node, uint32_t result, const BitStream* data);
  void OnMemberLost(uint64_t node);
  void OnMessage(uint64_t sender, uint32_t channel, const BitStream& payload);
  // The peer's approve-node callback.
  bool IsKnownMember(uint64_t node) const { return m_members.FindActive(node) != nullptr; }

  void AddLocalMember();
  // False when the node is already known or the lobby is full (the record is then reset).
  bool AddMember(CNetClientBase* member, bool isHost);
  void RemoveMember(CNetClientBase* member);

  // The joiner's messages to the host member.
  bool SendInGameFlag(bool inGame);
  bool SendJoined();
  bool SendLobbyLoaded();
  // The host's messages.
  bool SendKick(CNetClientBase& member, uint32_t reason);
  bool SendStart();
  bool SendInGameState(CNetClientBase& member, bool inGame);

  // Members reset, no host member, join counter 0, slots cleared, relay maps emptied.
  void Reset();

  NetMemberList& Members() { return m_members; }
  const NetMemberList& Members() const { return m_members; }
  CNetClientBase* GetHostMember() const { return m_hostMember; }
  int32_t GetJoinCounter() const { return m_joinCounter; }
  const SlotBook& GetSlots() const { return m_slots; }
  size_t GetRelayEntryCount() const { return m_sentTo.size() + m_received.size(); }

 private:
  using RelayMap = std::map<uint64_t, std::vector<uint64_t>>;

  int32_t State() const;
  bool Hosting() const;
  uint32_t DecideJoin(uint64_t node, const JoinRequestData& request, const CNetClientBase& joiner) const;
  void ReadJoinReply(uint64_t node, const BitStream& data);
  void OnHostMessage(CNetClientBase& sender, const uint8_t* bytes, uint32_t count);
  void OnMatchMessage(CNetClientBase& sender, const uint8_t* bytes, uint32_t count);
  void OnMemberMessage(const uint8_t* bytes, uint32_t count);
  void OnKick(const uint8_t* bytes, uint32_t count);
  void OnStart();
  void OnInGameState(bool inGame);
  void CountSlot(const CNetClientBase& member, int32_t delta);
  bool SendToMember(const CNetClientBase& member, const BitStream& stream, uint32_t priority = 4);
  bool SendMatch(const CNetClientBase& to, uint8_t id);
  // Message 5 of `member` to `to`.
  bool SendMemberData(const CNetClientBase& member, const CNetClientBase& to);
  void RelayOnInGameFlag(CNetClientBase& joiner);
  void RelayOnJoined(CNetClientBase& joiner);
  void RelayOnLoaded(CNetClientBase& joiner);
  void DropFromReceived(uint64_t node);
  static bool Lists(const std::vector<uint64_t>& list, uint64_t node);

  NetMemberList m_members;
  Peer* m_peer = nullptr;
  NetSession* m_session = nullptr;
  CNetVoiceBase* m_voice = nullptr;
  ILobbyMatchMakerAccess* m_access = nullptr;
  CNetClientBase* m_hostMember = nullptr;
  SlotBook m_slots;
  int32_t m_joinCounter = 0;
  RelayMap m_sentTo;
  RelayMap m_received;
  BitStream m_message;
};

}  // namespace NET
