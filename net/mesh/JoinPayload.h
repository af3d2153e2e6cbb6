#pragma once
// What a peer attaches to the transport's connection handshake when it joins another peer, and what
// the answering peer attaches to its answer.
//
// Request: UInt32 protocol identifier, Bytes 4 feature mask (least significant first), Bit "is the
// host of its mesh", then the owner's own request data bit for bit.
// Reply: UInt32 protocol identifier echoed, Bit "is the host"; from a host that accepted, a whole
// MsgEdgeList of its graph; from a host, then the owner's own reply data bit for bit.
#include "kiv/core/Types.h"

namespace NET {

class BitStream;
struct MsgEdgeList;

// The answer codes of a join (the first byte of the transport's ConnectionResponse) that the mesh
// gives itself; any other nonzero code is the transport's own result, handed back unchanged.
enum EJoinResult : KIV::uint8 {
  kJoinAccepted = 0,
  kJoinNoRequest = 1,        // the handshake carried no request payload
  kJoinWrongProtocol = 5,    // the protocol identifier differs
  kJoinMissingFeature = 6,   // the requester lacks a feature bit the host requires
  kJoinRefusedByOwner = 8,   // the host's owner refused
};

struct JoinRequest {
  // The request payload, then the owner's data (none when null or empty).
  bool Write(BitStream& stream, const BitStream* ownerData) const;
  // The mesh part; the stream is left at the owner's data. False (with a log line) when it is short.
  bool Read(const BitStream& stream);
  // What the host answers: a differing protocol first, then any required feature bit missing.
  EJoinResult Admission(KIV::uint32 protocol, KIV::uint32 requiredFeatures) const;

  KIV::uint32 m_protocol = 0;
  KIV::uint32 m_features = 0;
  bool m_isHost = false;
};

struct JoinReply {
  // The reply payload: the graph only with m_isHost set, the owner's data only from the host.
  bool Write(BitStream& stream, const MsgEdgeList* graph, const BitStream* ownerData) const;
  // The protocol and the host bit; the stream is left at what follows them (the host's edge list).
  bool Read(const BitStream& stream);

  KIV::uint32 m_protocol = 0;
  bool m_isHost = false;
};

}  // namespace NET
