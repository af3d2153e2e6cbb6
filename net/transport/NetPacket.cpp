/*
 * Puts packets into a bit stream and reads them back, shares payload buffers between packets and
 * rebuilds fragmented messages. A payload is either borrowed, a bare pointer without a counter, or
 * held through a reference counter, so copying a packet copies no payload bytes and the last
 * holder frees the buffer. Write sends a header and its payload; Read leaves the payload pointing
 * into the datagram, and AddFragment collects the pieces of a longer message. A packet kept beyond
 * its datagram needs AssignDeep or a kCopy payload.
 */
#include "net/transport/NetPacket.h"

#include <cstring>

#include "net/BitStream.h"

namespace NET {

KIV::uint32 TransportChecksum(const KIV::uint8* bytes, KIV::uint32 count) {
  KIV::uint32 a = 0;
  KIV::uint32 b = 0;
  for (KIV::uint32 i = 0; i < count; ++i) {
    // Sign extension makes the byte 0xFF count as -1, so it adds 0xFFFF under the mask and not
    // 0x00FF. For the bytes 1, 2 the sums run a = 1, b = 1, then a = 3, b = 4, and the result is
    // 0x00040003.
    a = (a + static_cast<KIV::uint32>(static_cast<KIV::int32>(static_cast<KIV::int8>(bytes[i])))) & 0xFFFFu;
    b = (b + a) & 0xFFFFu;
  }
  return (b << 16) | a;
}

NetPacket::NetPacket(const NetPacket& other)
    : NetPacketHeader(other),
      m_madeAt(other.m_madeAt),
      m_lastSent(other.m_lastSent),
      m_resendTimeout(other.m_resendTimeout),
      m_resendCount(other.m_resendCount),
      m_droppable(other.m_droppable),
      m_acknowledged(other.m_acknowledged) {
  std::memcpy(m_fragmentsSeen, other.m_fragmentsSeen, sizeof m_fragmentsSeen);
  // A borrowed payload is shared as a bare pointer, so the copy is good only as long as the bytes
  // the original borrowed.
  SharePayload(other);
}

NetPacket& NetPacket::operator=(const NetPacket& other) {
  if (this == &other) return *this;
  static_cast<NetPacketHeader&>(*this) = other;
  m_madeAt = other.m_madeAt;
  m_lastSent = other.m_lastSent;
  m_resendTimeout = other.m_resendTimeout;
  m_resendCount = other.m_resendCount;
  m_droppable = other.m_droppable;
  m_acknowledged = other.m_acknowledged;
  std::memcpy(m_fragmentsSeen, other.m_fragmentsSeen, sizeof m_fragmentsSeen);
  // Take the other's reference before dropping ours: the two may share a buffer.
  const KIV::uint8* payload = other.m_payload;
  KIV::uint8* buffer = other.m_buffer;
  RefCounter* counter = other.m_counter;
  if (counter != nullptr) counter->fetch_add(1, std::memory_order_relaxed);
  ReleasePayload();
  m_payload = payload;
  m_buffer = buffer;
  m_counter = counter;
  return *this;
}

NetPacket::~NetPacket() { ReleasePayload(); }

void NetPacket::SharePayload(const NetPacket& other) {
  m_payload = other.m_payload;
  m_buffer = other.m_buffer;
  m_counter = other.m_counter;
  if (m_counter != nullptr) m_counter->fetch_add(1, std::memory_order_relaxed);
}

void NetPacket::ReleasePayload() {
  // The holder that takes the count from 1 to 0 frees. Acquire-release order makes the other
  // holders' accesses finish before the buffer goes; a borrowed payload has no counter and is only
  // forgotten.
  if (m_counter != nullptr && m_counter->fetch_sub(1, std::memory_order_acq_rel) == 1) {
    FreeRefCounter(m_counter);
    FreeAligned(m_buffer);
  }
  m_counter = nullptr;
  m_buffer = nullptr;
  m_payload = nullptr;
}

void NetPacket::AssignDeep(const NetPacket& other) {
  *this = other;
  if (m_counter != nullptr || m_payload != nullptr) {
    // After the assignment above this packet holds a reference too, so counted bytes stay alive
    // while SetPayload copies them and then gives that reference up.
    const KIV::uint8* bytes = other.m_payload;
    SetPayload(bytes, other.m_payloadLength, kCopy);
  }
}

bool NetPacket::FromStream(const NetPacketHeader& header, const BitStream& stream, EPayloadMode mode) {
  static_cast<NetPacketHeader&>(*this) = header;
  return SetPayload(stream.GetData(), stream.GetByteLength(), mode);
}

bool NetPacket::SetPayload(const KIV::uint8* bytes, KIV::uint32 length, EPayloadMode mode) {
  if (mode == kBorrow) {
    ReleasePayload();
    m_payload = bytes;
    m_payloadLength = length;
    return true;
  }
  if (mode == kAdopt) {
    ReleasePayload();
    m_counter = NewRefCounter();
    if (m_counter == nullptr) {
      // Ownership passed with the call, so the buffer is freed here on failure and the caller must
      // not free it again.
      FreeAligned(const_cast<KIV::uint8*>(bytes));
      m_payloadLength = 0;
      return false;
    }
    m_buffer = const_cast<KIV::uint8*>(bytes);
    m_payload = m_buffer;
    m_payloadLength = length;
    return true;
  }
  if (bytes == nullptr || length == 0) {
    ReleasePayload();
    m_payloadLength = 0;
    return true;
  }
  auto* buffer = static_cast<KIV::uint8*>(AllocAligned(length, 8));
  RefCounter* counter = buffer != nullptr ? NewRefCounter() : nullptr;
  if (counter == nullptr) {
    FreeAligned(buffer);
    // A failed copy leaves an empty packet, not the previous payload.
    ReleasePayload();
    m_payloadLength = 0;
    return false;
  }
  std::memcpy(buffer, bytes, length);  // before the release: the bytes may be our own
  ReleasePayload();
  m_buffer = buffer;
  m_counter = counter;
  m_payload = buffer;
  m_payloadLength = length;
  return true;
}

bool NetPacket::WriteHeader(BitStream& stream) const {
  // The relayed mode travels as ids without the relay flag, and ReadHeader recognises it that way.
  const bool relayFlag = m_relayMode == kRelayOne || m_relayMode == kRelayBroadcast;
  stream.WriteUIntBits(m_payloadLength, 10);
  stream.WriteUIntBits(m_channelIndex, 3);
  stream.WriteUIntBits(m_sequence, 11);
  stream.WriteUIntBits(m_hopCount, 2);
  stream.WriteBit(relayFlag);
  stream.WriteBit(m_hasDestination);
  stream.WriteBit(m_hasOrigin);
  stream.WriteBit(m_fragment);
  // Two bits hold types 0 to 3. kPacketUnset (4) would go out as 0, a data packet, so the type
  // must be set before writing.
  stream.WriteUIntBits(m_type & 3u, 2);
  if (m_hasOrigin) stream.WriteUInt64(m_originId);
  if (m_hasDestination) stream.WriteUInt64(m_destinationId);
  if (m_fragment) {
    stream.WriteUInt8(m_fragmentCount);
    stream.WriteUInt8(m_fragmentIndex);
  }
  stream.AlignWritePosition();
  return !stream.HasFailed();
}

bool NetPacket::Write(BitStream& stream) const {
  if (!WriteHeader(stream)) return false;
  if (m_payloadLength > 0 && m_payload != nullptr) stream.WriteBytes(m_payload, m_payloadLength);
  return !stream.HasFailed();
}

bool NetPacket::ReadHeader(const BitStream& stream, KIV::uint32 headerEnd) {
  const KIV::uint64 end = KIV::uint64(headerEnd) * 8;
  // The fixed part is checked before it is read, and the optional part again once the flags are
  // known: both ids and a fragment need 64 + 64 + 16 = 144 bits more.
  if (stream.GetPosition() + 32ull > end) return false;
  m_payloadLength = stream.ReadUIntBits(10);
  m_channelIndex = static_cast<KIV::uint8>(stream.ReadUIntBits(3));
  m_sequence = static_cast<KIV::uint16>(stream.ReadUIntBits(11));
  m_hopCount = static_cast<KIV::uint8>(stream.ReadUIntBits(2));
  const bool relayFlag = stream.ReadBit();
  m_hasDestination = stream.ReadBit();
  m_hasOrigin = stream.ReadBit();
  m_fragment = stream.ReadBit();
  m_type = static_cast<KIV::uint8>(stream.ReadUIntBits(2));
  const KIV::uint32 extra = (m_hasOrigin ? 64u : 0u) + (m_hasDestination ? 64u : 0u) + (m_fragment ? 16u : 0u);
  if (stream.GetPosition() + KIV::uint64(extra) > end) return false;
  m_originId = m_hasOrigin ? stream.ReadUInt64() : 0;
  m_destinationId = m_hasDestination ? stream.ReadUInt64() : 0;
  if (m_fragment) {
    m_fragmentCount = stream.ReadUInt8();
    m_fragmentIndex = stream.ReadUInt8();
  } else {
    m_fragmentCount = 0;
    m_fragmentIndex = 0;
  }
  stream.AlignReadPosition();
  const bool anyId = m_hasOrigin || m_hasDestination;
  if (!relayFlag) {
    m_relayMode = anyId ? kRelayRelayed : kRelayNone;
  } else if (!anyId) {
    m_relayMode = kRelayBroadcast;
  } else {
    // Both ids with the relay flag is never sent; it is read as a relayed packet.
    m_relayMode = (m_hasOrigin && m_hasDestination) ? kRelayRelayed : kRelayOne;
  }
  // These fields are not on the wire, so a packet object that is used again must not keep the
  // values of its last packet.
  m_reassembled = false;
  m_bytesReceived = 0;
  m_priority = 1;
  return !stream.HasFailed();
}

bool NetPacket::Read(const BitStream& stream, KIV::uint32 headerEnd, KIV::uint32& payloadOffset,
                     KIV::uint32 payloadEnd, const ChannelDescriptor* channels, KIV::uint32 channelCount) {
  if (!ReadHeader(stream, headerEnd)) return false;
  const bool inPayloadSection = (m_type == kPacketData || m_type == kPacketAck) && m_channelIndex < channelCount &&
                                channels != nullptr && channels[m_channelIndex].kind == kChannelReliable;
  if (inPayloadSection) {
    // The 64-bit sum cannot wrap, so a large offset still fails the test. A length of 0 leaves the
    // offset where it was.
    if (KIV::uint64(payloadOffset) + m_payloadLength > payloadEnd) return false;
    SetPayload(stream.GetData() + payloadOffset, m_payloadLength, kBorrow);
    payloadOffset += m_payloadLength;
    return true;
  }
  const KIV::uint32 at = stream.GetPosition() / 8;
  if (KIV::uint64(at) + m_payloadLength > headerEnd) return false;
  SetPayload(stream.GetData() + at, m_payloadLength, kBorrow);
  return stream.SetPosition((at + m_payloadLength) * 8);
}

KIV::uint32 NetPacket::WireSize() const {
  return 4u + (m_hasDestination ? 8u : 0u) + (m_hasOrigin ? 8u : 0u) + m_payloadLength;
}

NetPacket::EAddFragment NetPacket::AddFragment(const NetPacket& fragment) {
  const KIV::uint32 count = fragment.m_fragmentCount;
  const KIV::uint32 index = fragment.m_fragmentIndex;
  const bool last = index + 1 == count;
  if (!fragment.m_fragment || count == 0 || index >= count) return kFragmentRejected;
  if (fragment.m_payloadLength > kFragmentBytes || (!last && fragment.m_payloadLength != kFragmentBytes)) {
    return kFragmentRejected;
  }
  if (!m_reassembled) {
    static_cast<NetPacketHeader&>(*this) = fragment;
    m_reassembled = true;
    // Fragments carry consecutive numbers, so the message takes that of its first fragment
    // whichever arrives first: index 3 with sequence 1 gives (1 + 2048 - 3) % 2048 = 2046.
    m_sequence = static_cast<KIV::uint16>((fragment.m_sequence + kSequenceCount - index) % kSequenceCount);
    m_bytesReceived = 0;
    std::memset(m_fragmentsSeen, 0, sizeof m_fragmentsSeen);
    auto* buffer = static_cast<KIV::uint8*>(AllocAligned(count * kFragmentBytes, 8));
    if (buffer == nullptr || !SetPayload(buffer, count * kFragmentBytes, kAdopt)) {
      m_reassembled = false;
      return kFragmentRejected;
    }
    // SetPayload set the length to the full capacity; it stays 0 until the real size is known.
    m_payloadLength = 0;
  } else if (count != m_fragmentCount) {
    return kFragmentRejected;
  }
  KIV::uint64& seen = m_fragmentsSeen[index / 64];
  const KIV::uint64 bit = KIV::uint64(1) << (index % 64);
  // A repeated fragment is reported as added but not counted, since counting it twice could
  // complete the message too early.
  if ((seen & bit) != 0) return kFragmentAdded;
  seen |= bit;
  if (fragment.m_payloadLength > 0) std::memcpy(m_buffer + index * kFragmentBytes, fragment.m_payload, fragment.m_payloadLength);
  m_bytesReceived += fragment.m_payloadLength;
  // Every fragment but the last is full, so the total passes this mark only when none is missing.
  // With 3 fragments the mark is 1892: two full ones reach it exactly, and a last one of 100 bytes
  // makes 1992.
  if (m_bytesReceived > (count - 1) * kFragmentBytes) {
    m_payloadLength = m_bytesReceived;
    m_fragment = false;
    return kMessageComplete;
  }
  return kFragmentAdded;
}

}  // namespace NET
