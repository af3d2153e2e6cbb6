#pragma once
// The transport's configuration, its owner's callbacks, addresses and results.
#include <functional>

#include "kiv/core/Types.h"

namespace NET {

class BitStream;

enum EConnectionResult : KIV::uint8 {
  kConnectionAccepted = 0,
  kConnectionNoAnswer = 1,    // the handshake was never answered
  kConnectionNotRunning = 2,  // the other side's transport is not running
  kConnectionRefused = 3,     // the other side's owner refused
  kConnectionLimit = 4,       // the other side has all the connections it takes
};

enum EDisconnectionReason : KIV::uint8 {
  kDisconnectionLost = 0,    // silence, or a reliable packet never acknowledged
  kDisconnectionClosed = 1,  // the disconnect exchange
};

enum ECriticalSituation : KIV::uint8 {
  kCriticalNoTraffic = 0,  // connections, but no transport datagram for 5 s
};

// The connection request responder's answer: a first byte of 0 accepts, anything else is the refusal
// result sent back.
struct ConnectionResponse {
  KIV::uint8 code = kConnectionAccepted;
};

struct RouteInfo {
  KIV::uint64 nextHop = 0;
  KIV::int64 metric = 666;  // the route's cost; negative when the destination is unreachable
};

class AbstractNetAddress {
 public:
  virtual ~AbstractNetAddress() = default;
};

// A peer id and an IPv4 socket address (address and port in network order).
class UGNetAddress : public AbstractNetAddress {
 public:
  UGNetAddress() = default;
  UGNetAddress(KIV::uint64 id, KIV::uint32 address, KIV::uint16 port) : m_id(id), m_address(address), m_port(port) {}
  UGNetAddress(const UGNetAddress&) = default;
  UGNetAddress& operator=(const UGNetAddress&) = default;

  virtual KIV::uint16 GetPort() const;  // host order
  // Equal IPv4 endpoints when both addresses are set; otherwise equal peer ids.
  bool Equals(const UGNetAddress& other) const;
  static const UGNetAddress Any;

  KIV::uint64 m_id = 0;
  KIV::uint16 m_family = 2;
  KIV::uint32 m_address = 0;  // network order
  KIV::uint16 m_port = 0;     // network order
};

struct ChannelDescriptor {
  KIV::uint32 defaultPriority = 1;  // queue 0-2, used for a priority of 4
  KIV::uint32 defaultSendMode = 0;  // 0 normal, 1 urgent, 2 keep; used for a send mode of 4
  KIV::uint32 channelId = 0;        // equals the descriptor's position in the list
  KIV::uint32 noRelay = 0;          // 1: never asks a peer to relay
  KIV::uint32 kind = 0;             // 0 unreliable, 1 reliable, 2 sequential, 3 ordered
};

enum EChannelKind : KIV::uint32 {
  kChannelUnreliable = 0,
  kChannelReliable = 1,
  kChannelSequential = 2,
  kChannelOrdered = 3,
};

enum ESendMode : KIV::uint32 {
  kSendNormal = 0,
  kSendUrgent = 1,
  kSendKeep = 2,
  kSendDefault = 4,  // also the default priority
};

// The owner's callbacks, called on the main thread. The discovery handlers, the raw datagram handler
// and the route query may be absent.
struct TransportCallbacks {
  std::function<ConnectionResponse(KIV::uint64 peerId, EConnectionResult proposed, const BitStream* userData,
                                   BitStream* reply)>
      connectionRequest;
  std::function<void(KIV::uint64 peerId, const BitStream* data, EConnectionResult result, bool initiator)>
      connectionResult;
  // True drops the peer; false keeps it as a routed peer.
  std::function<bool(KIV::uint64 peerId, EDisconnectionReason reason)> disconnection;
  std::function<void(KIV::uint64 senderId, KIV::uint32 channelId, const BitStream& message)> receive;
  std::function<bool(const UGNetAddress& sender, const BitStream* data, BitStream* reply)> discoveryRequest;
  std::function<void(const UGNetAddress& sender, const BitStream* data)> discoveryReply;
  std::function<void(const UGNetAddress& sender, const KIV::uint8* bytes, KIV::uint32 length)> rawDatagram;
  std::function<void(KIV::uint64 destination, KIV::uint64 origin, KIV::uint64 sender, RouteInfo& route)> routeQuery;
  std::function<void(ECriticalSituation situation)> criticalSituation;
};

// The manager's last error codes.
enum ENetError : KIV::uint32 {
  kNetErrorNone = 0,
  kNetErrorMixedDisconnect = 4,
  kNetErrorNoConnection = 5,
  kNetErrorConnectionLimit = 6,
  kNetErrorBadPacket = 11,
  kNetErrorSocket = 17,
  kNetErrorState = 19,
};

}  // namespace NET
