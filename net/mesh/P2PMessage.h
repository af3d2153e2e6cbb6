#pragma once
// The control messages the peers of a mesh exchange to keep one picture of the mesh and to negotiate
// direct connections between members.
//
// Every message is a contract on the wire: an identifier byte, then its fields, each written through
// the bit stream's own encodings (a node identifier as 8 bytes, least significant first). They come
// from other machines, so a reader takes nothing on trust: a message that is short, names node 0,
// links a node to itself, counts more entries than follow or carries a value no sound writer sends is
// refused with a log line and a false return, and the message is left empty.
#include <functional>
#include <map>

#include "kiv/core/LogContext.h"
#include "kiv/core/Types.h"
#include "net/transport/PoolAllocator.h"
#include "net/transport/TransportTypes.h"

namespace NET {

class BitStream;

// The first payload byte of a mesh message.
enum EMeshMessageId : KIV::uint8 {
  kMsgNewConn = 32,
  kMsgDelConn = 33,
  kMsgNewNode = 34,
  kMsgGraphRefresh = 36,
  kMsgEdgeList = 37,
  kMsgNegotiateResponse = 43,
};

// The range the mesh keeps for itself: on a mesh channel a datagram starting with one of these bytes
// is mesh traffic, even where no message uses the value (it is then dropped).
constexpr KIV::uint8 kMeshMessageFirst = 32;
constexpr KIV::uint8 kMeshMessageLast = 44;
inline bool IsMeshMessageId(KIV::uint8 id) { return id >= kMeshMessageFirst && id <= kMeshMessageLast; }
// True for the values of the range that a message has.
bool IsKnownMeshMessageId(KIV::uint8 id);

// The log of the mesh ("/LIBS/NETWORK/MESH"): refused messages and graph changes that fail.
const KIV::LogContext& MeshLog();
// A node identifier as the log prints it.
inline unsigned long long LogId(KIV::uint64 id) { return static_cast<unsigned long long>(id); }

template <class K, class V>
using PoolMap = std::map<K, V, std::less<K>, PoolAllocator<std::pair<const K, V>>>;

// A node's traffic per second as the transport measured it over its last whole second.
struct MeshNodeStatistics {
  KIV::uint64 m_node = 0;
  KIV::uint32 m_bytesSent = 0;
  KIV::uint32 m_bytesReceived = 0;
  KIV::uint32 m_datagramsSent = 0;
  KIV::uint32 m_datagramsReceived = 0;
};

struct P2PMessage {
  virtual ~P2PMessage() = default;
  // The identifier byte, then the fields. False (with a log line) when the stream has no room or a
  // field cannot be sent; what was written then is not a message.
  virtual bool Write(BitStream& stream) const = 0;
  // Skips the identifier byte (the dispatcher has read it), then reads the fields.
  virtual bool Read(const BitStream& stream) = 0;
};

// The two connection messages share their layout: the sender, then the node at the other end.
struct MsgNodePair : P2PMessage {
  KIV::uint64 m_first = 0;
  KIV::uint64 m_second = 0;

  bool Write(BitStream& stream) const override;
  bool Read(const BitStream& stream) override;

 protected:
  MsgNodePair(EMeshMessageId id, KIV::uint64 first, KIV::uint64 second) : m_first(first), m_second(second), m_id(id) {}

 private:
  EMeshMessageId m_id;
};

// A direct connection now exists between the two nodes.
struct MsgNewConn : MsgNodePair {
  MsgNewConn(KIV::uint64 first = 0, KIV::uint64 second = 0) : MsgNodePair(kMsgNewConn, first, second) {}
};

// The direct connection between the two nodes is gone.
struct MsgDelConn : MsgNodePair {
  MsgDelConn(KIV::uint64 first = 0, KIV::uint64 second = 0) : MsgNodePair(kMsgDelConn, first, second) {}
};

// A node has joined the mesh.
struct MsgNewNode : P2PMessage {
  explicit MsgNewNode(KIV::uint64 node = 0) : m_node(node) {}
  bool Write(BitStream& stream) const override;
  bool Read(const BitStream& stream) override;

  KIV::uint64 m_node = 0;
};

// A whole graph. Each pair holds the index (into the node list) of one end in its low byte and of the
// other end in its high byte; the counts travel as single bytes.
struct MsgEdgeList : P2PMessage {
  static constexpr KIV::uint32 kMaxEntries = 255;

  bool Write(BitStream& stream) const override;
  // Refuses a pair that names an index past the node list or the same index twice, and a node list
  // with node 0 or a node twice: merged, such a list would link nodes nobody named.
  bool Read(const BitStream& stream) override;
  void Clear();
  static KIV::uint16 Pair(KIV::uint8 first, KIV::uint8 second) { return KIV::uint16(first | second << 8); }

  PoolVector<KIV::uint64> m_nodes;
  PoolVector<KIV::uint16> m_pairs;
};

// The measurements of one link of the sender, as the sender last took them.
struct MeshLinkMetrics {
  float m_latency = 0.0f;   // ms
  float m_loss = 0.0f;      // lost packets per second
  KIV::uint32 m_traffic = 0;  // bytes per second, both ways
};

// The sender's statistics and the metrics of its links, by neighbour.
struct MsgGraphRefresh : P2PMessage {
  static constexpr KIV::uint32 kMaxLinks = 255;

  bool Write(BitStream& stream) const override;
  // Refuses node 0 as sender or neighbour, the sender as its own neighbour, a neighbour listed twice
  // and a metric that is negative or not a finite number (the routes are sums of them).
  bool Read(const BitStream& stream) override;
  void Clear();

  KIV::uint64 m_sender = 0;
  MeshNodeStatistics m_statistics;  // its node is the sender's
  PoolMap<KIV::uint64, MeshLinkMetrics> m_links;
};

// The steps of a negotiation of a direct connection.
enum ENegotiationCode : KIV::int32 {
  kNegotiateRequest = 0,
  kNegotiateAccept = 1,
  kNegotiateNewToken = 2,
  kNegotiateCancel = 3,
};

// A step of the negotiation of a direct connection. Always 39 bytes.
struct MsgNegotiateResponse : P2PMessage {
  static constexpr KIV::uint32 kBytes = 39;
  static constexpr KIV::uint32 kAddressBytes = 32;

  explicit MsgNegotiateResponse(KIV::int32 code = kNegotiateRequest);
  bool Write(BitStream& stream) const override;
  // Refuses a code outside the four steps and an address of another family than IPv4.
  bool Read(const BitStream& stream) override;

  KIV::int32 m_code = kNegotiateRequest;
  KIV::uint32 m_token = 0;
  UGNetAddress m_address;
  bool m_hasAddress = false;
};

}  // namespace NET
