#pragma once
// The transport's packets and datagram frame.
//
// Datagram: header-section length H (16 bits, raw), magic 0x5547, the header section (packets, each a
// header and its payload, except that the payloads of reliable-channel packets travel in the payload
// section after it), then a checksum of everything before it. Each packet header is 32 bits (payload
// length 10, channel 3, sequence 11, hop count 2, relay, has destination, has origin, fragment, type
// 2), then the origin and destination ids, the fragment count and index, byte-aligned.
#include "kiv/core/Types.h"
#include "net/ConnectionRef.h"
#include "net/transport/TransportTypes.h"
#include "online/Stopwatch.h"

namespace NET {

class BitStream;

constexpr KIV::uint16 kTransportMagic = 0x5547;
constexpr KIV::uint32 kMaxDatagramBytes = 1192;   // before the checksum
constexpr KIV::uint32 kMaxUnfragmented = 1012;    // payload bytes of one unfragmented message
constexpr KIV::uint32 kFragmentBytes = 946;
constexpr KIV::uint32 kMaxFragments = 255;
constexpr KIV::uint32 kMaxPayloadLength = 1023;   // the 10-bit field
constexpr KIV::uint8 kConnectionChannel = 7;      // connection and control packets
constexpr KIV::uint8 kStartHopCount = 3;
constexpr KIV::uint32 kSequenceCount = 2048;

enum EPacketType : KIV::uint8 {
  kPacketData = 0,
  kPacketAck = 1,
  kPacketConnection = 2,
  kPacketControl = 3,
  kPacketUnset = 4,
};

// Relay modes (in memory; on the wire the relay flag and the two id flags).
enum ERelayMode : KIV::uint8 {
  kRelayNone = 0,       // for the receiving peer itself
  kRelayOne = 1,        // one id: forward to the destination / on behalf of the origin
  kRelayBroadcast = 2,  // take it and forward it to every other connection
  kRelayRelayed = 3,    // relayed by an intermediate peer, ids attached
};

// Two sums over the bytes taken as signed 8-bit values: A += byte, B += A (mod 65536); B x 65536 + A.
KIV::uint32 TransportChecksum(const KIV::uint8* bytes, KIV::uint32 count);

// The header record copied from packet to packet.
struct NetPacketHeader {
  KIV::uint32 m_payloadLength = 0;  // a reassembled message may exceed the 10-bit field
  KIV::uint16 m_sequence = 0;
  KIV::uint8 m_channelIndex = 0;
  KIV::uint8 m_type = kPacketUnset;
  KIV::uint8 m_priority = 1;  // send queue; not transmitted
  bool m_fragment = false;
  bool m_reassembled = false;
  KIV::uint8 m_relayMode = kRelayNone;
  bool m_hasOrigin = false;
  bool m_hasDestination = false;
  KIV::uint8 m_fragmentIndex = 0;
  KIV::uint8 m_fragmentCount = 0;
  KIV::uint32 m_bytesReceived = 0;
  KIV::uint64 m_originId = 0;
  KIV::uint64 m_destinationId = 0;
  KIV::uint8 m_hopCount = kStartHopCount;
};

class NetPacket : public NetPacketHeader {
 public:
  enum EPayloadMode { kBorrow = 0, kCopy = 1, kAdopt = 2 };
  enum EAddFragment { kFragmentRejected = 0, kFragmentAdded = 1, kMessageComplete = 2 };

  NetPacket() = default;
  // Copies share the payload.
  NetPacket(const NetPacket& other);
  NetPacket& operator=(const NetPacket& other);
  ~NetPacket();

  // A copy with a payload of its own.
  void AssignDeep(const NetPacket& other);
  // Builds a packet of the header record and the stream's bytes.
  bool FromStream(const NetPacketHeader& header, const BitStream& stream, EPayloadMode mode);
  // Borrow (mode 0), copy into a new shared buffer (1; null bytes give an empty payload) or adopt a
  // buffer of AllocAligned (2). The payload length becomes `length`. False when a copy cannot be had.
  bool SetPayload(const KIV::uint8* bytes, KIV::uint32 length, EPayloadMode mode);
  void ReleasePayload();
  const KIV::uint8* Payload() const { return m_payload; }

  // Header fields, aligned; Write adds the payload bytes.
  bool WriteHeader(BitStream& stream) const;
  bool Write(BitStream& stream) const;
  // Reads a header at the stream's position (which must stay before headerEnd, in bytes).
  bool ReadHeader(const BitStream& stream, KIV::uint32 headerEnd);
  // Reads a packet and borrows its payload from the datagram: for a data or acknowledgement packet
  // of a reliable channel at payloadOffset (which advances; the payload section ends at payloadEnd),
  // otherwise at the aligned position (which must not pass headerEnd). False for a packet that does
  // not lie inside its sections.
  bool Read(const BitStream& stream, KIV::uint32 headerEnd, KIV::uint32& payloadOffset, KIV::uint32 payloadEnd,
            const ChannelDescriptor* channels, KIV::uint32 channelCount);

  // Header 4 bytes, + 8 with a destination, + 8 with an origin, + the payload (the fragment bytes are
  // not counted).
  KIV::uint32 WireSize() const;
  // The bytes the packet takes in a datagram.
  KIV::uint32 DatagramBytes() const { return WireSize() + (m_fragment ? 2u : 0u); }

  // Adds a fragment of a message to this packet being reassembled. Fragments that do not belong to
  // it (count 0 or different, index out of range, a size other than 946 bytes for all but the last,
  // more than 946 for the last) are rejected.
  EAddFragment AddFragment(const NetPacket& fragment);

  // Sending bookkeeping (microseconds on the connection's clock).
  KIV::uint64 m_madeAt = 0;
  KIV::uint64 m_lastSent = 0;
  KIV::uint64 m_resendTimeout = 0;
  KIV::uint32 m_resendCount = 0;
  bool m_droppable = true;
  bool m_acknowledged = false;

 private:
  void SharePayload(const NetPacket& other);

  const KIV::uint8* m_payload = nullptr;
  KIV::uint8* m_buffer = nullptr;      // owned through the counter; null for a borrowed payload
  RefCounter* m_counter = nullptr;
  KIV::uint64 m_fragmentsSeen[4] = {0, 0, 0, 0};  // reassembly: the fragment indices added
};

}  // namespace NET
