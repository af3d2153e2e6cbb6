#include "net/mesh/P2PMessage.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <new>

#include "net/BitStream.h"

namespace NET {

using KIV::uint16;
using KIV::uint32;
using KIV::uint64;
using KIV::uint8;

namespace {

constexpr uint32 kNodeBits = 64;
constexpr uint16 kFamilyIPv4 = 2;

bool WriteNode(BitStream& stream, uint64 node) {
  uint8 bytes[8];
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8>(node >> (8 * i));
  return stream.WriteBytes(bytes, 8);
}

uint64 ReadNode(const BitStream& stream) {
  uint8 bytes[8];
  stream.ReadBytes(bytes, 8);
  uint64 node = 0;
  for (int i = 0; i < 8; ++i) node |= uint64(bytes[i]) << (8 * i);
  return node;
}

// The identifier byte the dispatcher already read.
bool SkipId(const BitStream& stream, const char* what) {
  stream.ReadUInt8();
  if (!stream.HasFailed()) return true;
  MeshLog().Warning("%s: the message is empty", what);
  return false;
}

bool Short(const char* what) {
  MeshLog().Warning("%s: the message ends before its fields", what);
  return false;
}

bool WriteFailed(const char* what) {
  MeshLog().Warning("%s: the stream has no room for the message", what);
  return false;
}

bool SoundMetric(float value) { return std::isfinite(value) && value >= 0.0f; }

const char* NameOf(uint8 id) {
  switch (id) {
    case kMsgNewConn:
      return "MsgNewConn";
    case kMsgDelConn:
      return "MsgDelConn";
    case kMsgNewNode:
      return "MsgNewNode";
    case kMsgGraphRefresh:
      return "MsgGraphRefresh";
    case kMsgEdgeList:
      return "MsgEdgeList";
    case kMsgNegotiateResponse:
      return "MsgNegotiateResponse";
    default:
      return "mesh message";
  }
}

}  // namespace

const KIV::LogContext& MeshLog() {
  static const KIV::LogContext log("/LIBS/NETWORK/MESH");
  return log;
}

bool IsKnownMeshMessageId(uint8 id) {
  switch (id) {
    case kMsgNewConn:
    case kMsgDelConn:
    case kMsgNewNode:
    case kMsgGraphRefresh:
    case kMsgEdgeList:
    case kMsgNegotiateResponse:
      return true;
    default:
      return false;
  }
}

bool MsgNodePair::Write(BitStream& stream) const {
  stream.WriteUInt8(m_id);
  WriteNode(stream, m_first);
  if (!WriteNode(stream, m_second)) return WriteFailed(NameOf(m_id));
  return true;
}

bool MsgNodePair::Read(const BitStream& stream) {
  const char* what = NameOf(m_id);
  m_first = m_second = 0;
  if (!SkipId(stream, what)) return false;
  if (stream.GetRemainingBits() < 2 * kNodeBits) return Short(what);
  const uint64 first = ReadNode(stream);
  const uint64 second = ReadNode(stream);
  if (first == 0 || second == 0) {
    MeshLog().Warning("%s: node 0 is no node (%llu - %llu)", what, LogId(first),
                      LogId(second));
    return false;
  }
  if (first == second) {
    MeshLog().Warning("%s: node %llu is linked to itself", what, LogId(first));
    return false;
  }
  m_first = first;
  m_second = second;
  return true;
}

bool MsgNewNode::Write(BitStream& stream) const {
  stream.WriteUInt8(kMsgNewNode);
  if (!WriteNode(stream, m_node)) return WriteFailed("MsgNewNode");
  return true;
}

bool MsgNewNode::Read(const BitStream& stream) {
  m_node = 0;
  if (!SkipId(stream, "MsgNewNode")) return false;
  if (stream.GetRemainingBits() < kNodeBits) return Short("MsgNewNode");
  const uint64 node = ReadNode(stream);
  if (node == 0) {
    MeshLog().Warning("MsgNewNode: node 0 is no node");
    return false;
  }
  m_node = node;
  return true;
}

void MsgEdgeList::Clear() {
  m_nodes.clear();
  m_pairs.clear();
}

bool MsgEdgeList::Write(BitStream& stream) const {
  if (m_nodes.size() > kMaxEntries || m_pairs.size() > kMaxEntries) {
    MeshLog().Warning("MsgEdgeList: %zu nodes and %zu pairs do not fit the one-byte counts", m_nodes.size(),
                      m_pairs.size());
    return false;
  }
  stream.WriteUInt8(kMsgEdgeList);
  stream.WriteUInt8(static_cast<uint8>(m_nodes.size()));
  stream.WriteUInt8(static_cast<uint8>(m_pairs.size()));
  for (uint64 node : m_nodes) WriteNode(stream, node);
  for (uint16 pair : m_pairs) {
    const uint8 bytes[2] = {static_cast<uint8>(pair), static_cast<uint8>(pair >> 8)};
    stream.WriteBytes(bytes, 2);
  }
  if (stream.HasFailed()) return WriteFailed("MsgEdgeList");
  return true;
}

bool MsgEdgeList::Read(const BitStream& stream) {
  Clear();
  if (!SkipId(stream, "MsgEdgeList")) return false;
  const uint32 nodeCount = stream.ReadUInt8();
  const uint32 pairCount = stream.ReadUInt8();
  if (stream.HasFailed()) return Short("MsgEdgeList");
  // The counts are checked against what follows before anything is kept for them.
  if (uint64(stream.GetRemainingBits()) < uint64(nodeCount) * kNodeBits + uint64(pairCount) * 16) {
    MeshLog().Warning("MsgEdgeList: %u nodes and %u pairs announced, %u bytes follow", nodeCount, pairCount,
                      stream.GetRemainingBits() / 8);
    return false;
  }
  try {
    m_nodes.reserve(nodeCount);
    m_pairs.reserve(pairCount);
    for (uint32 i = 0; i < nodeCount; ++i) {
      const uint64 node = ReadNode(stream);
      if (node == 0) {
        MeshLog().Warning("MsgEdgeList: entry %u is node 0", i);
        Clear();
        return false;
      }
      for (uint64 known : m_nodes) {
        if (known == node) {
          MeshLog().Warning("MsgEdgeList: node %llu is listed twice", LogId(node));
          Clear();
          return false;
        }
      }
      m_nodes.push_back(node);
    }
    for (uint32 i = 0; i < pairCount; ++i) {
      uint8 bytes[2];
      stream.ReadBytes(bytes, 2);
      if (bytes[0] >= nodeCount || bytes[1] >= nodeCount) {
        MeshLog().Warning("MsgEdgeList: pair %u (%u - %u) names a node past the %u listed", i, bytes[0], bytes[1],
                          nodeCount);
        Clear();
        return false;
      }
      if (bytes[0] == bytes[1]) {
        MeshLog().Warning("MsgEdgeList: pair %u links node %llu to itself", i,
                          LogId(m_nodes[bytes[0]]));
        Clear();
        return false;
      }
      m_pairs.push_back(Pair(bytes[0], bytes[1]));
    }
  } catch (const std::bad_alloc&) {
    MeshLog().Error("MsgEdgeList: the NET pool is exhausted");
    Clear();
    return false;
  }
  return true;
}

void MsgGraphRefresh::Clear() {
  m_sender = 0;
  m_statistics = MeshNodeStatistics();
  m_links.clear();
}

bool MsgGraphRefresh::Write(BitStream& stream) const {
  if (m_links.size() > kMaxLinks) {
    MeshLog().Warning("MsgGraphRefresh: %zu links do not fit the one-byte count", m_links.size());
    return false;
  }
  stream.WriteUInt8(kMsgGraphRefresh);
  WriteNode(stream, m_sender);
  stream.WriteUInt32(m_statistics.m_bytesSent);
  stream.WriteUInt32(m_statistics.m_bytesReceived);
  stream.WriteUInt32(m_statistics.m_datagramsSent);
  stream.WriteUInt32(m_statistics.m_datagramsReceived);
  stream.WriteUInt8(static_cast<uint8>(m_links.size()));
  for (const auto& [neighbour, link] : m_links) {
    WriteNode(stream, neighbour);
    stream.WriteUInt32(std::bit_cast<uint32>(link.m_latency));
    stream.WriteUInt32(std::bit_cast<uint32>(link.m_loss));
    stream.WriteUInt32(link.m_traffic);
  }
  if (stream.HasFailed()) return WriteFailed("MsgGraphRefresh");
  return true;
}

bool MsgGraphRefresh::Read(const BitStream& stream) {
  Clear();
  if (!SkipId(stream, "MsgGraphRefresh")) return false;
  if (stream.GetRemainingBits() < kNodeBits + 4 * 32 + 8) return Short("MsgGraphRefresh");
  const uint64 sender = ReadNode(stream);
  MeshNodeStatistics statistics;
  statistics.m_node = sender;
  statistics.m_bytesSent = stream.ReadUInt32();
  statistics.m_bytesReceived = stream.ReadUInt32();
  statistics.m_datagramsSent = stream.ReadUInt32();
  statistics.m_datagramsReceived = stream.ReadUInt32();
  const uint32 count = stream.ReadUInt8();
  if (sender == 0) {
    MeshLog().Warning("MsgGraphRefresh: node 0 is no sender");
    return false;
  }
  if (stream.GetRemainingBits() < uint64(count) * (kNodeBits + 3 * 32)) {
    MeshLog().Warning("MsgGraphRefresh: %u links announced, %u bytes follow", count, stream.GetRemainingBits() / 8);
    return false;
  }
  try {
    for (uint32 i = 0; i < count; ++i) {
      const uint64 neighbour = ReadNode(stream);
      MeshLinkMetrics link;
      link.m_latency = stream.ReadFloat();
      link.m_loss = stream.ReadFloat();
      link.m_traffic = stream.ReadUInt32();
      if (neighbour == 0 || neighbour == sender) {
        MeshLog().Warning("MsgGraphRefresh: link %u of node %llu leads to %s", i,
                          LogId(sender), neighbour == 0 ? "node 0" : "itself");
        Clear();
        return false;
      }
      if (!SoundMetric(link.m_latency) || !SoundMetric(link.m_loss)) {
        MeshLog().Warning("MsgGraphRefresh: link %llu - %llu has latency %g and loss %g",
                          LogId(sender), LogId(neighbour),
                          static_cast<double>(link.m_latency), static_cast<double>(link.m_loss));
        Clear();
        return false;
      }
      if (!m_links.emplace(neighbour, link).second) {
        MeshLog().Warning("MsgGraphRefresh: neighbour %llu is listed twice", LogId(neighbour));
        Clear();
        return false;
      }
    }
  } catch (const std::bad_alloc&) {
    MeshLog().Error("MsgGraphRefresh: the NET pool is exhausted");
    Clear();
    return false;
  }
  m_sender = sender;
  m_statistics = statistics;
  return true;
}

MsgNegotiateResponse::MsgNegotiateResponse(KIV::int32 code) : m_code(code) {}

bool MsgNegotiateResponse::Write(BitStream& stream) const {
  if (m_code < kNegotiateRequest || m_code > kNegotiateCancel) {
    MeshLog().Warning("MsgNegotiateResponse: %d is no negotiation step", m_code);
    return false;
  }
  stream.WriteUInt8(kMsgNegotiateResponse);
  stream.WriteUInt8(static_cast<uint8>(m_code));
  const uint8 token[4] = {static_cast<uint8>(m_token), static_cast<uint8>(m_token >> 8),
                          static_cast<uint8>(m_token >> 16), static_cast<uint8>(m_token >> 24)};
  stream.WriteBytes(token, 4);
  stream.WriteUInt8(m_hasAddress ? 1 : 0);
  uint8 address[kAddressBytes] = {};
  for (int i = 0; i < 8; ++i) address[8 + i] = static_cast<uint8>(m_address.m_id >> (8 * i));
  address[16] = static_cast<uint8>(m_address.m_family);
  address[17] = static_cast<uint8>(m_address.m_family >> 8);
  // Port and address are held in network order: their bytes in memory are the wire's.
  std::memcpy(address + 18, &m_address.m_port, 2);
  std::memcpy(address + 20, &m_address.m_address, 4);
  if (!stream.WriteBytes(address, kAddressBytes)) return WriteFailed("MsgNegotiateResponse");
  return true;
}

bool MsgNegotiateResponse::Read(const BitStream& stream) {
  *this = MsgNegotiateResponse();
  if (!SkipId(stream, "MsgNegotiateResponse")) return false;
  if (stream.GetRemainingBits() < (kBytes - 1) * 8) return Short("MsgNegotiateResponse");
  const uint8 code = stream.ReadUInt8();
  uint8 token[4];
  stream.ReadBytes(token, 4);
  const bool hasAddress = stream.ReadUInt8() == 1;
  uint8 address[kAddressBytes];
  stream.ReadBytes(address, kAddressBytes);
  if (code > kNegotiateCancel) {
    MeshLog().Warning("MsgNegotiateResponse: %u is no negotiation step", code);
    return false;
  }
  const uint16 family = static_cast<uint16>(address[16] | address[17] << 8);
  if (family != kFamilyIPv4) {
    MeshLog().Warning("MsgNegotiateResponse: address family %u is not IPv4", family);
    return false;
  }
  m_code = code;
  m_token = uint32(token[0]) | uint32(token[1]) << 8 | uint32(token[2]) << 16 | uint32(token[3]) << 24;
  m_hasAddress = hasAddress;
  m_address.m_id = 0;
  for (int i = 0; i < 8; ++i) m_address.m_id |= uint64(address[8 + i]) << (8 * i);
  m_address.m_family = family;
  std::memcpy(&m_address.m_port, address + 18, 2);
  std::memcpy(&m_address.m_address, address + 20, 4);
  return true;
}

}  // namespace NET
