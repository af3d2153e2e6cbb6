#include "net/mesh/JoinPayload.h"

#include "net/BitStream.h"
#include "net/mesh/P2PMessage.h"

namespace NET {

using KIV::uint32;
using KIV::uint8;

bool JoinRequest::Write(BitStream& stream, const BitStream* ownerData) const {
  stream.WriteUInt32(m_protocol);
  const uint8 mask[4] = {static_cast<uint8>(m_features), static_cast<uint8>(m_features >> 8),
                         static_cast<uint8>(m_features >> 16), static_cast<uint8>(m_features >> 24)};
  stream.WriteBytes(mask, 4);
  stream.WriteBit(m_isHost);
  if (ownerData != nullptr) stream.WriteStreamBits(*ownerData);
  if (stream.HasFailed()) {
    MeshLog().Warning("join request: the stream has no room for the request");
    return false;
  }
  return true;
}

bool JoinRequest::Read(const BitStream& stream) {
  *this = JoinRequest();
  if (stream.GetRemainingBits() < 32 + 32 + 1) {
    MeshLog().Warning("join request: %u bits are too few for a request", stream.GetRemainingBits());
    return false;
  }
  m_protocol = stream.ReadUInt32();
  uint8 mask[4];
  stream.ReadBytes(mask, 4);
  m_features = uint32(mask[0]) | uint32(mask[1]) << 8 | uint32(mask[2]) << 16 | uint32(mask[3]) << 24;
  m_isHost = stream.ReadBit();
  return true;
}

EJoinResult JoinRequest::Admission(uint32 protocol, uint32 requiredFeatures) const {
  if (m_protocol != protocol) return kJoinWrongProtocol;
  if ((requiredFeatures & ~m_features) != 0) return kJoinMissingFeature;
  return kJoinAccepted;
}

bool JoinReply::Write(BitStream& stream, const MsgEdgeList* graph, const BitStream* ownerData) const {
  stream.WriteUInt32(m_protocol);
  stream.WriteBit(m_isHost);
  if (m_isHost) {
    if (graph != nullptr && !graph->Write(stream)) return false;
    if (ownerData != nullptr) stream.WriteStreamBits(*ownerData);
  }
  if (stream.HasFailed()) {
    MeshLog().Warning("join reply: the stream has no room for the reply");
    return false;
  }
  return true;
}

bool JoinReply::Read(const BitStream& stream) {
  *this = JoinReply();
  if (stream.GetRemainingBits() < 32 + 1) {
    MeshLog().Warning("join reply: %u bits are too few for a reply", stream.GetRemainingBits());
    return false;
  }
  m_protocol = stream.ReadUInt32();
  m_isHost = stream.ReadBit();
  return true;
}

}  // namespace NET
