/*
 * Runs one peer link from handshake to disconnect. Send splits messages into packets and queues
 * them; Flush takes them out under the rate budgets, and WritePacket lays them into the datagram
 * and keeps reliable and ordered data in m_pending until OnAck marks it. Update drives the timers
 * according to m_state, and Receive sorts incoming packets by type. For a routed link WritePacket
 * hands packets to the next hop's connection through Forward and fills no datagram. Handshake
 * packets are stored, so a resend repeats the same packet with the same sequence number.
 */
#include "net/transport/UGNetConnection.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "net/BitStream.h"
#include "net/transport/UGNetworkManager.h"

namespace NET {

namespace {

constexpr KIV::uint64 kHandshakeResendMicros = 400000;  // stored handshake packets: after more than 400 ms
// With more than 400 ms between sends, the first send and 31 resends give the greeting up after
// about 32 x 400 ms = 12.8 s; 21 resends make it about 8.8 s.
constexpr KIV::uint32 kGreetingResends = 31;
constexpr KIV::uint32 kPacketResends = 21;               // greeting answer and request
constexpr KIV::uint32 kMaxResends = 20;                  // reliable packets, before the link counts as lost
constexpr KIV::uint64 kDisconnectResendMicros = 201000;
constexpr KIV::uint32 kDisconnectResends = 4;
constexpr KIV::uint64 kLingerMicros = 700000;
constexpr KIV::uint64 kUrgentStaleMicros = 400000;
constexpr KIV::uint64 kQueuedStaleMicros = 5000000;
constexpr KIV::uint64 kFlushMicros = 500;
constexpr KIV::int64 kSilenceSeconds = 10;
// Code byte, result byte and the sender's 8-byte id; user data follows.
constexpr KIV::uint32 kConnectionHeaderBytes = 10;
constexpr KIV::int32 kSendWindow = 256;
constexpr size_t kPoolHeadroom = 32 * 1024;

// Least significant byte first whatever the host's order: 0x0102 becomes 02 01 and six zero bytes.
void PutUInt64(KIV::uint8* out, KIV::uint64 value) {
  for (int i = 0; i < 8; ++i) out[i] = static_cast<KIV::uint8>(value >> (8 * i));
}


}  // namespace

UGNetConnection::UGNetConnection(AbstractNetworkManager* manager)
    : m_manager(manager), m_handshakeSequence(manager != nullptr ? manager->RandomSequence() : 0) {
  m_clock.Start();
  CreateChannels();
}

UGNetConnection::~UGNetConnection() { DestroyChannels(); }

void UGNetConnection::CreateChannels() {
  DestroyChannels();
  if (m_manager == nullptr) return;
  for (const ChannelDescriptor& descriptor : m_manager->Descriptors()) {
    // Each channel starts at a random sequence number. Reset comes through here too, so the
    // numbers do not carry on across it.
    m_channels.push_back(CreateChannel(descriptor, this, m_manager->RandomSequence()));
  }
}

void UGNetConnection::DestroyChannels() {
  for (NetChannelBase* channel : m_channels) PoolDelete(channel);
  m_channels.clear();
}

void UGNetConnection::ClearQueues() {
  for (auto& queue : m_queues) queue.clear();
  m_urgent.clear();
  m_pending.clear();
}

KIV::uint32 UGNetConnection::QueuedCount() const {
  return static_cast<KIV::uint32>(m_queues[0].size() + m_queues[1].size() + m_queues[2].size() + m_urgent.size());
}

KIV::uint32 UGNetConnection::ChannelKind(KIV::uint32 index) const {
  NetChannelBase* channel = Channel(index);
  // Matches no EChannelKind, so a packet without a channel goes into the main section and is not
  // tracked for resending.
  return channel != nullptr ? channel->Descriptor().kind : 0xFFFFFFFFu;
}

KIV::uint16 UGNetConnection::NextHandshakeSequence() {
  m_handshakeSequence = static_cast<KIV::uint16>((m_handshakeSequence + 1) % kSequenceCount);
  return m_handshakeSequence;
}

bool UGNetConnection::MakeConnectionPacket(NetPacket& packet, KIV::uint8 code, KIV::uint8 result,
                                           const BitStream* data) {
  const KIV::uint32 dataBytes = data != nullptr ? data->GetByteLength() : 0;
  // Connection packets are never fragmented: everything must fit the 10-bit payload length.
  if (kConnectionHeaderBytes + dataBytes > kMaxPayloadLength) return false;
  KIV::uint8 bytes[kMaxPayloadLength];
  bytes[0] = code;
  bytes[1] = result;
  PutUInt64(bytes + 2, m_manager->OwnId());
  if (dataBytes > 0) std::memcpy(bytes + kConnectionHeaderBytes, data->GetData(), dataBytes);
  packet = NetPacket();
  packet.m_type = kPacketConnection;
  packet.m_channelIndex = kConnectionChannel;
  packet.m_sequence = NextHandshakeSequence();
  packet.m_priority = 0;
  packet.m_droppable = false;
  packet.m_madeAt = NowMicros();
  // The bytes live on this stack frame, so the packet must copy them.
  return packet.SetPayload(bytes, kConnectionHeaderBytes + dataBytes, NetPacket::kCopy);
}

void UGNetConnection::MakeControlPacket(NetPacket& packet, const KIV::uint8* bytes, KIV::uint32 length) {
  packet = NetPacket();
  packet.m_type = kPacketControl;
  packet.m_channelIndex = kConnectionChannel;
  packet.m_sequence = NextHandshakeSequence();
  packet.m_priority = 0;
  packet.m_droppable = false;
  packet.m_madeAt = NowMicros();
  packet.SetPayload(bytes, length, NetPacket::kCopy);
}

bool UGNetConnection::SendStored(StoredPacket& stored) {
  // Stamped before the send, even if it then fails; the timers measure the next resend from here.
  stored.lastSend = NowMicros();
  return m_manager->SendPacketNow(stored.packet, *this);
}

bool UGNetConnection::SendControlNow(KIV::uint8 code) {
  NetPacket packet;
  MakeControlPacket(packet, &code, 1);
  return m_manager->SendPacketNow(packet, *this);
}

KIV::int32 UGNetConnection::AttachRouted(const UGNetAddress& address) {
  m_address = address;
  MarkConnected();
  // Has to follow MarkConnected, which clears m_routed.
  m_routed = true;
  return 1;
}

KIV::int32 UGNetConnection::Connect(const UGNetAddress& address, bool routedFallback, const BitStream* userData) {
  // Remembered for the failure case: ReportNoAnswer falls back to a routed link when it is set,
  // while MarkConnected clears it on success.
  m_routed = routedFallback;
  m_address = address;
  m_side = kInitiator;
  m_state = kConnecting;
  m_step = kStepGreetingSent;
  m_request = StoredPacket();
  m_greeting = StoredPacket();
  // The request is built before the greeting goes out, so user data too large for a packet fails
  // before anything is sent. It then waits in m_request until SendRequest, and its sequence number
  // is the lower of the two.
  if (!MakeConnectionPacket(m_request.packet, 2, 0, userData)) {
    m_state = kClosed;
    m_side = kSideIdle;
    m_step = kStepIdle;
    return 0;
  }
  m_request.present = true;
  if (!MakeConnectionPacket(m_greeting.packet, 0, 0, nullptr)) return 0;
  m_greeting.present = true;
  return SendStored(m_greeting) ? 2 : 0;
}

void UGNetConnection::BeginAccepting(const UGNetAddress& address) {
  m_address = address;
  m_side = kAcceptor;
  m_state = kConnecting;
  // HandshakeTimers leaves an acceptor alone until SendGreetingAnswer moves the step on.
  m_step = kStepIdle;
}

bool UGNetConnection::SendGreetingAnswer() {
  m_greetingAnswer = StoredPacket();
  if (!MakeConnectionPacket(m_greetingAnswer.packet, 1, 0, nullptr)) return false;
  m_greetingAnswer.present = true;
  m_step = kStepGreetingAnswered;
  return SendStored(m_greetingAnswer);
}

// Repeats the stored packet under its old sequence number and does not count against
// kPacketResends.
bool UGNetConnection::ResendStoredGreetingAnswer() {
  return m_greetingAnswer.present && SendStored(m_greetingAnswer);
}

bool UGNetConnection::SendRequest() {
  if (!m_request.present) return false;
  m_step = kStepRequestSent;
  m_request.sends = 0;
  return SendStored(m_request);
}

bool UGNetConnection::ResendStoredAnswer() { return m_answer.present && SendStored(m_answer); }

// HandshakeTimers does not repeat the answer; ResendStoredAnswer does, from the packet stored
// here.
bool UGNetConnection::SendAnswer(const BitStream* replyData) {
  m_answer = StoredPacket();
  if (!MakeConnectionPacket(m_answer.packet, 4, kConnectionAccepted, replyData)) return false;
  m_answer.present = true;
  m_step = kStepAnswerSent;
  return SendStored(m_answer);
}

void UGNetConnection::MarkConnected() {
  m_state = kConnected;
  m_step = kStepIdle;
  m_request.sends = m_greeting.sends = m_answer.sends = m_greetingAnswer.sends = m_disconnect.sends = 0;
  m_stats.Reset();
  m_rate.Reset();
  m_routed = false;
}

bool UGNetConnection::Complete(bool initiator, const BitStream* data) {
  // A repeated completion succeeds without a second callback, and a closed connection is not
  // reopened.
  if (m_state == kClosed || m_state == kConnected) return true;
  if ((initiator && m_side != kInitiator) || (!initiator && m_side != kAcceptor)) return false;
  // The state changes before the callback runs, so the owner finds the link connected from inside
  // it.
  MarkConnected();
  const BitStream* passed = initiator && data != nullptr && data->GetRemainingBits() > 0 ? data : nullptr;
  if (m_manager->Callbacks().connectionResult) {
    m_manager->Callbacks().connectionResult(PeerId(), passed, kConnectionAccepted, initiator);
  }
  return true;
}

void UGNetConnection::ReportNoAnswer() {
  m_state = m_routed ? kConnected : kClosed;
  m_step = kStepIdle;
  if (m_manager->Callbacks().connectionResult) {
    m_manager->Callbacks().connectionResult(PeerId(), nullptr, kConnectionNoAnswer, true);
  }
}

void UGNetConnection::CloseAndReport(EDisconnectionReason reason) {
  // An attempt still in its handshake ends as a failed connection, not as the loss of one the
  // owner never had.
  if (m_side == kInitiator && m_state == kConnecting) {
    ReportNoAnswer();
    return;
  }
  if (m_routed) return;
  m_state = kClosed;
  const bool drop = m_manager->Callbacks().disconnection ? m_manager->Callbacks().disconnection(PeerId(), reason) : true;
  if (!drop) {
    // The callback returned false: the peer stays connected, but its traffic now goes through
    // other connections. The queues and m_pending are kept.
    m_state = kConnected;
    m_routed = true;
  }
}

KIV::int32 UGNetConnection::Disconnect(bool immediate) {
  m_linger = kLingerSelf;
  if (immediate) {
    m_state = kClosed;
    SendControlNow(2);
    return 1;
  }
  m_state = kDisconnecting;
  m_disconnect = StoredPacket();
  const KIV::uint8 code = 0;
  // Code 0 asks the peer to disconnect; its OnControl answers with code 2, which closes this side.
  // Without an answer DisconnectTimers repeats the packet 4 times, 201 ms apart, and closes after
  // about 5 x 201 = 1005 ms.
  MakeControlPacket(m_disconnect.packet, &code, 1);
  m_disconnect.present = true;
  return SendStored(m_disconnect) ? 2 : 0;
}

bool UGNetConnection::Send(const BitStream& stream, KIV::uint32 channelIndex, KIV::uint32 priority,
                           KIV::uint32 sendMode, KIV::uint64 destinationId, bool broadcastRelay,
                           KIV::uint64 originId) {
  NetChannelBase* channel = Channel(channelIndex);
  if (channel == nullptr) return false;
  const ChannelDescriptor& descriptor = channel->Descriptor();
  if (sendMode == kSendDefault) sendMode = descriptor.defaultSendMode;
  if (priority == kSendDefault) priority = descriptor.defaultPriority;
  // Checked after the defaults are filled in, since the default marker 4 is itself out of range. A
  // priority above 2 would index past m_queues.
  if (priority > 2 || sendMode > 2) return false;
  const bool urgent = sendMode == kSendUrgent;
  if (urgent) priority = 0;

  NetPacketHeader header;
  header.m_type = kPacketData;
  header.m_channelIndex = static_cast<KIV::uint8>(channelIndex);
  header.m_priority = static_cast<KIV::uint8>(priority);
  const bool relayAllowed = descriptor.noRelay == 0;
  // A destination wins over a broadcast, and a broadcast over an origin. Naming the peer itself as
  // destination needs no relay and falls through to the later cases; noRelay shuts off the first
  // two cases only.
  if (relayAllowed && destinationId != 0 && destinationId != PeerId()) {
    header.m_relayMode = kRelayOne;
    header.m_hasDestination = true;
    header.m_destinationId = destinationId;
  } else if (relayAllowed && broadcastRelay) {
    header.m_relayMode = kRelayBroadcast;
  } else if (originId != 0) {
    header.m_relayMode = kRelayOne;
    header.m_hasOrigin = true;
    header.m_originId = originId;
  }
  if (m_routed) {
    // Not flagged: the routed write uses them to find the way.
    if (!header.m_hasDestination) header.m_destinationId = PeerId();
    if (!header.m_hasOrigin) header.m_originId = m_manager->OwnId();
  }
  // PurgeStale may throw droppable packets away when they get old; reliable, ordered and kept ones
  // stay queued.
  const bool droppable = !(descriptor.kind == kChannelReliable || descriptor.kind == kChannelOrdered ||
                           sendMode == kSendKeep);
  const KIV::uint32 length = stream.GetByteLength();
  const KIV::uint8* bytes = stream.GetData();
  const KIV::uint64 now = NowMicros();
  // Messages leave the pool room for what the links themselves need (acknowledgements, tracking,
  // held and reassembled packets): a new one is refused when that room is gone.
  void* headroom = Alloc(kPoolHeadroom);
  if (headroom == nullptr) return false;
  Free(headroom);
  if (length <= kMaxUnfragmented) {
    NetPacket packet;
    static_cast<NetPacketHeader&>(packet) = header;
    packet.m_sequence = channel->NextSequence();
    packet.m_droppable = droppable;
    packet.m_madeAt = now;
    if (!packet.SetPayload(bytes, length, NetPacket::kCopy)) return false;
    (urgent ? m_urgent : m_queues[priority]).push_back(packet);
    ++m_queued;
    return true;
  }
  // Rounds up: 2000 bytes give (2000 + 945) / 946 = 3 fragments, of 946, 946 and 108 bytes. The
  // largest message is 255 x 946 = 241230 bytes.
  const KIV::uint32 count = (length + kFragmentBytes - 1) / kFragmentBytes;
  if (count > kMaxFragments) return false;
  for (KIV::uint32 index = 0; index < count; ++index) {
    NetPacket packet;
    static_cast<NetPacketHeader&>(packet) = header;
    // The numbers must be consecutive: AddFragment subtracts the index to find the first
    // fragment's number.
    packet.m_sequence = channel->NextSequence();
    packet.m_fragment = true;
    packet.m_fragmentCount = static_cast<KIV::uint8>(count);
    packet.m_fragmentIndex = static_cast<KIV::uint8>(index);
    packet.m_droppable = droppable;
    packet.m_madeAt = now;
    const KIV::uint32 offset = index * kFragmentBytes;
    if (!packet.SetPayload(bytes + offset, std::min(kFragmentBytes, length - offset), NetPacket::kCopy)) return false;
    m_queues[priority].push_back(packet);
    ++m_queued;
  }
  return true;
}

void UGNetConnection::Forward(const NetPacket& packet, KIV::uint64 destination, KIV::uint64 origin) {
  NetPacket copy;
  // The packet may borrow its payload from a received datagram, and the copy waits in a queue
  // beyond that, so it needs bytes of its own.
  copy.AssignDeep(packet);
  const bool wasRelayed = packet.m_relayMode == kRelayRelayed;
  copy.m_relayMode = kRelayRelayed;
  copy.m_originId = origin;
  copy.m_destinationId = destination;
  if (wasRelayed) {
    copy.m_hasOrigin = true;
    // The destination id is left off on the last hop, where the peer is the destination itself.
    // The packet still reads as relayed because the origin id is there.
    copy.m_hasDestination = PeerId() != destination;
  } else {
    // The first relay lets the next peer derive the origin from its sender.
    copy.m_hasOrigin = false;
    copy.m_hasDestination = true;
  }
  copy.m_droppable = packet.m_type != kPacketAck && packet.m_droppable;
  copy.m_madeAt = NowMicros();
  m_queues[packet.m_type == kPacketAck ? 0 : 1].push_back(copy);
  ++m_queued;
}

KIV::int32 UGNetConnection::Update() {
  m_rate.Tick();
  m_stats.Roll();
  switch (m_state) {
    case kConnecting:
      return HandshakeTimers();
    case kConnected:
      if (m_routed) {
        // No direct link exists, so there is no silence to measure and no ping to send; only the
        // age of queued packets matters.
        PurgeStale();
        return 1;
      }
      if (m_stats.SecondsSinceReceipt() >= kSilenceSeconds) {
        CloseAndReport(kDisconnectionLost);
        return 1;
      }
      PurgeStale();
      if (m_stats.PingDue()) SendPing();
      if (m_stats.ReportDue()) QueueStatsReport();
      return 2;
    case kDisconnecting:
      DisconnectTimers();
      return 2;
    case kClosed:
      if (m_routed) PurgeStale();
      return 1;
    default:
      return 1;
  }
}

KIV::int32 UGNetConnection::HandshakeTimers() {
  if (m_state != kConnecting) return 1;
  const KIV::uint64 now = NowMicros();
  if (m_side == kAcceptor && m_step == kStepGreetingAnswered) {
    if (now - m_greetingAnswer.lastSend <= kHandshakeResendMicros) return 2;
    if (m_greetingAnswer.sends < kPacketResends) {
      ++m_greetingAnswer.sends;
      // A failed send falls through and ends the attempt even with resends left.
      if (SendStored(m_greetingAnswer)) return 2;
    }
    m_state = m_routed ? kConnected : kClosed;
    m_step = kStepIdle;
    return 1;
  }
  if (m_side != kInitiator) return 2;
  StoredPacket* stored = nullptr;
  KIV::uint32 limit = 0;
  if (m_step == kStepGreetingSent) {
    stored = &m_greeting;
    limit = kGreetingResends;
  } else if (m_step == kStepRequestSent) {
    stored = &m_request;
    limit = kPacketResends;
  }
  if (stored == nullptr || !stored->present) return 2;
  if (now - stored->lastSend <= kHandshakeResendMicros) return 2;
  if (stored->sends < limit) {
    ++stored->sends;
    if (SendStored(*stored)) return 2;
  }
  ReportNoAnswer();
  return 1;
}

void UGNetConnection::DisconnectTimers() {
  const KIV::uint64 now = NowMicros();
  if (m_linger == kLingerPeer) {
    if (now >= kLingerMicros) CloseAndReport(kDisconnectionClosed);
    return;
  }
  if (!m_disconnect.present || now - m_disconnect.lastSend < kDisconnectResendMicros) return;
  if (m_disconnect.sends < kDisconnectResends) {
    ++m_disconnect.sends;
    SendStored(m_disconnect);
    return;
  }
  CloseAndReport(kDisconnectionClosed);
}

void UGNetConnection::PurgeStale() {
  const KIV::uint64 now = NowMicros();
  // Only the front is tested, as packets are queued in order of age. The purge stops at the first
  // packet that is still fresh or must be kept, and droppable ones behind it wait until it leaves.
  while (!m_urgent.empty() && m_urgent.front().m_droppable && now - m_urgent.front().m_madeAt > kUrgentStaleMicros) {
    m_urgent.pop_front();
    ++m_staleDrops;
    ++m_stats.Front().staleDrops;
  }
  for (auto& queue : m_queues) {
    while (!queue.empty() && queue.front().m_droppable && now - queue.front().m_madeAt > kQueuedStaleMicros) {
      queue.pop_front();
      ++m_staleDrops;
      ++m_stats.Front().staleDrops;
    }
  }
}

void UGNetConnection::SendPing() {
  BitStream stream;
  stream.WriteUInt8(3);
  // These 11 bits stand where a pong carries its sequence number, so both messages have one
  // layout: 8 + 11 + 32 + 32 = 83 bits, padded to 11 bytes.
  stream.WriteUIntBits(0, 8);
  stream.WriteUIntBits(0, 3);
  stream.WriteUInt32(static_cast<KIV::uint32>(m_stats.NowMs()));
  stream.WriteUInt32(m_stats.Totals().datagramsSent);
  stream.AlignWritePosition();
  NetPacket packet;
  MakeControlPacket(packet, stream.GetData(), stream.GetByteLength());
  m_stats.MarkPingSent();
  m_manager->SendPacketNow(packet, *this);
}

// The peer's time goes back unchanged, so the peer subtracts on its own clock and the two clocks
// need not agree.
void UGNetConnection::SendPong(KIV::uint16 sequence, KIV::uint32 echoedTime) {
  BitStream stream;
  stream.WriteUInt8(4);
  stream.WriteUIntBits(sequence, 11);
  stream.WriteUInt32(echoedTime);
  stream.WriteUInt32(0);
  stream.AlignWritePosition();
  NetPacket packet;
  MakeControlPacket(packet, stream.GetData(), stream.GetByteLength());
  m_manager->SendPacketNow(packet, *this);
}

void UGNetConnection::QueueStatsReport() {
  const LinkStatsSample& sample = m_stats.LastCompleteSample();
  KIV::uint8 bytes[1 + LinkStatsSample::kBytes];
  bytes[0] = 5;
  const KIV::uint32 fields[19] = {sample.datagramsSent, sample.bytesSent, sample.datagramsReceived,
                                  sample.bytesReceived, sample.unused16, sample.roundTrip, sample.packetsWaiting,
                                  sample.packetsWritten, sample.acksWritten, sample.resends, sample.packetsReceived,
                                  sample.acksReceived, sample.staleDrops, 0, 0, 0, 0, sample.pendingOrRate, 0};
  for (int i = 0; i < 19; ++i) {
    KIV::uint32 value = fields[i];
    if (i == 17) std::memcpy(&value, &sample.loss, 4);
    for (int b = 0; b < 4; ++b) bytes[1 + i * 4 + b] = static_cast<KIV::uint8>(value >> (8 * b));
  }
  // Fields 17 and 18 are the last two: the shared rate/pending word at offset 64, the loss at 68.
  NetPacket packet;
  MakeControlPacket(packet, bytes, sizeof bytes);
  m_stats.MarkReportQueued();
  m_queues[1].push_back(packet);
  ++m_queued;
}

void UGNetConnection::Receive(NetPacket& packet) {
  // Connection and control packets act on the direct link, so a relayed one must not close or time
  // this connection.
  if (packet.m_relayMode == kRelayRelayed && (packet.m_type == kPacketConnection || packet.m_type == kPacketControl)) {
    return;
  }
  switch (packet.m_type) {
    case kPacketAck:
      OnAck(packet);
      return;
    case kPacketControl: {
      if (packet.m_payloadLength == 0) return;
      const KIV::uint8 code = packet.Payload()[0];
      if (code <= 2) {
        OnControl(code);
      } else if (code <= 4) {
        OnPingPong(packet);
      }
      // Statistics reports (code 5) carry the code byte before their 76 bytes and are not read.
      return;
    }
    case kPacketData: {
      if (!IsUsable()) return;
      ++m_dataReceived;
      m_stats.OnDataReceived(1);
      NetChannelBase* channel = Channel(packet.m_channelIndex);
      if (channel == nullptr) return;
      const NetChannelBase::EReceive result = channel->OnReceive(packet);
      const KIV::uint32 kind = channel->Descriptor().kind;
      // The channel runs first because its verdict decides: a dropped packet stays unacknowledged,
      // so the sender tries it again later.
      if ((kind == kChannelReliable || kind == kChannelOrdered) && result != NetChannelBase::kDropped) {
        EnqueueAck(packet);
      }
      return;
    }
    default:
      return;
  }
}

void UGNetConnection::OnControl(KIV::uint8 code) {
  switch (code) {
    case 0:
      // The peer's request is answered at once, but the owner hears of it later, from
      // DisconnectTimers or a further control packet.
      m_state = kDisconnecting;
      m_linger = kLingerPeer;
      SendControlNow(2);
      return;
    case 1:
      if (m_state == kDisconnecting && m_linger == kLingerSelf) m_state = kClosed;
      CloseAndReport(kDisconnectionClosed);
      return;
    case 2:
      if (m_state == kClosed) return;
      CloseAndReport(kDisconnectionClosed);
      return;
    default:
      return;
  }
}

void UGNetConnection::OnPingPong(const NetPacket& packet) {
  if (m_state != kConnected) return;
  const BitStream stream = BitStream::BitStreamOnBuffer(packet.Payload(), packet.m_payloadLength);
  const KIV::uint8 code = stream.ReadUInt8();
  if (code == 3) {
    stream.ReadUIntBits(8);
    stream.ReadUIntBits(3);
    const KIV::uint32 time = stream.ReadUInt32();
    const KIV::uint32 sent = stream.ReadUInt32();
    if (stream.HasFailed()) return;
    m_stats.OnPing(sent, time);
    SendPong(packet.m_sequence, time);
    return;
  }
  stream.ReadUIntBits(11);
  const KIV::uint32 echoed = stream.ReadUInt32();
  if (stream.HasFailed()) return;
  const KIV::uint64 now = m_stats.NowMs();
  // An echoed time ahead of this clock would wrap to a huge round trip.
  if (now < echoed) return;
  // Capped so that the cast stays positive. An echo of 1000 read at 1045 gives 45 ms.
  OnRoundTrip(static_cast<KIV::int32>(std::min<KIV::uint64>(now - echoed, 0x7FFFFFFF)));
}

void UGNetConnection::OnRoundTrip(KIV::int32 milliseconds) {
  m_stats.AddRoundTrip(milliseconds);
  m_stats.UpdateSmoothedRoundTrip(milliseconds);
  m_manager->Stats().AddRoundTrip(milliseconds);
  m_manager->Stats().UpdateSmoothedRoundTrip(milliseconds);
  // Read after the update above, so the new sample counts. The rate control sees 25 to 200 ms
  // only: a smoothed 10 ms is passed on as 25.
  const KIV::int32 smoothed = std::clamp(static_cast<KIV::int32>(m_stats.SmoothedSeconds() * 1000.0f), 25, 200);
  m_rate.Update(smoothed, m_stats.Loss());
  // Flush writes the number of pending packets into this same field, so the rate stands only until
  // the next Flush.
  m_stats.Front().pendingOrRate = static_cast<KIV::uint32>(m_rate.ByteRate());
}

void UGNetConnection::EnqueueAck(const NetPacket& packet) {
  NetPacket ack;
  ack.m_type = kPacketAck;
  ack.m_payloadLength = 0;
  ack.m_channelIndex = packet.m_channelIndex;
  ack.m_sequence = packet.m_sequence;
  ack.m_hopCount = kStartHopCount;
  ack.m_priority = 0;
  ack.m_droppable = false;
  ack.m_madeAt = NowMicros();
  if (m_routed) {
    // The ids stay local: without their flags WriteHeader does not send them.
    ack.m_destinationId = PeerId();
    ack.m_originId = m_manager->OwnId();
  }
  m_queues[0].push_back(ack);
  ++m_queued;
}

void UGNetConnection::OnAck(const NetPacket& packet) {
  if (Channel(packet.m_channelIndex) == nullptr || packet.m_payloadLength != 0) return;
  ++m_acksReceived;
  ++m_stats.Front().acksReceived;
  // Entries leave only from the front, which keeps the list in send order. With 5, 6 and 7
  // pending, acknowledgements for 6 and 7 free nothing; when the one for 5 arrives, all three
  // leave.
  for (NetPacket& pending : m_pending) {
    if (!pending.m_acknowledged && pending.m_channelIndex == packet.m_channelIndex &&
        pending.m_sequence == packet.m_sequence) {
      pending.m_acknowledged = true;
      break;
    }
  }
  while (!m_pending.empty() && m_pending.front().m_acknowledged) m_pending.pop_front();
}

bool UGNetConnection::InSendWindow(const NetPacket& packet) const {
  if (packet.m_type != kPacketData) return true;
  const KIV::uint32 kind = ChannelKind(packet.m_channelIndex);
  if (kind != kChannelReliable && kind != kChannelOrdered) return true;
  // The receiver drops what lies more than 256 numbers from the newest it took, unacknowledged: a
  // packet goes out only while the channel's oldest unacknowledged one is less than 256 behind it.
  for (const NetPacket& pending : m_pending) {
    if (pending.m_acknowledged || pending.m_channelIndex != packet.m_channelIndex) continue;
    // The first match is the oldest, as m_pending is in send order. With number 100 still open,
    // 355 may go and 356 waits.
    return SequenceDiff(packet.m_sequence, pending.m_sequence) < kSendWindow;
  }
  return true;
}

bool UGNetConnection::TakeNextPacket(KIV::int32 budget, NetPacket& out) {
  const auto fits = [&](const NetPacket& packet) {
    // Only the head of a queue is tried, so one that is too large or outside the window holds back
    // what is behind it, and order within the queue is kept.
    return static_cast<KIV::int32>(packet.DatagramBytes()) <= budget && InSendWindow(packet);
  };
  if (!m_urgent.empty() && fits(m_urgent.front())) {
    out = m_urgent.front();
    m_urgent.pop_front();
    return true;
  }
  int start = 2;
  // For values spread evenly from 0 to 1, queue 0 is tried first with chance 4/7, queue 1 with 3/7
  // x 6/7 = 18/49 and queue 2 with the remaining 3/49. A fixed start at 0 would let a busy queue 0
  // starve the others.
  if (static_cast<int>(m_manager->Random() * 7.0f) < 4) {
    start = 0;
  } else if (static_cast<int>(m_manager->Random() * 7.0f) < 6) {
    start = 1;
  }
  for (int i = 0; i < 3; ++i) {
    auto& queue = m_queues[(start + i) % 3];
    if (!queue.empty() && fits(queue.front())) {
      out = queue.front();
      queue.pop_front();
      return true;
    }
  }
  return false;
}

NetPacket* UGNetConnection::FindDueResend(KIV::int32 budget) {
  const KIV::uint64 now = NowMicros();
  for (NetPacket& packet : m_pending) {
    if (packet.m_acknowledged || static_cast<KIV::int32>(packet.DatagramBytes()) > budget) continue;
    if (now - packet.m_lastSent < packet.m_resendTimeout) continue;
    // Counted before the write. WritePacket then sets a new m_lastSent, without which the same
    // packet would be due again at once.
    ++packet.m_resendCount;
    return &packet;
  }
  return nullptr;
}

bool UGNetConnection::WritePacket(NetPacket& packet, BitStream& main, BitStream& reliableHeaders,
                                  BitStream& reliablePayloads, KIV::int32& budget, bool alreadyPending) {
  const bool isAck = packet.m_type == kPacketAck;
  if (isAck) {
    ++m_acksSent;
    ++m_stats.Front().acksWritten;
    ++m_manager->Stats().Front().acksWritten;
  } else {
    if (packet.m_type == kPacketData) ++m_dataSent;
    ++m_stats.Front().packetsWritten;
    ++m_manager->Stats().Front().packetsWritten;
  }
  const KIV::uint32 kind = ChannelKind(packet.m_channelIndex);
  KIV::uint64 timeout = 5000000;
  if (!m_routed) {
    // Reliable headers and payloads are collected apart because they travel in different sections.
    // Both streams take their entries in the same order, which is how Read pairs them up again.
    if ((packet.m_type == kPacketData || isAck) && kind == kChannelReliable) {
      packet.WriteHeader(reliableHeaders);
      if (packet.m_payloadLength > 0) reliablePayloads.WriteBytes(packet.Payload(), packet.m_payloadLength);
    } else {
      packet.Write(main);
    }
    budget = static_cast<KIV::int32>(kMaxDatagramBytes) -
             static_cast<KIV::int32>(main.GetByteLength() + reliableHeaders.GetByteLength() +
                                     reliablePayloads.GetByteLength());
    // A smoothed round trip of 50 ms with a deviation of 10 ms gives 250 + 40 = 290 ms.
    const float seconds = 5.0f * m_stats.SmoothedSeconds() + 4.0f * m_stats.DeviationSeconds();
    const float ms = std::clamp(seconds * 1000.0f, 100.0f, 5000.0f);
    timeout = static_cast<KIV::uint64>(ms) * 1000;
  } else {
    RouteInfo route;
    bool found = false;
    if (packet.m_relayMode == kRelayRelayed) {
      const KIV::uint64 toward = packet.m_hasDestination ? packet.m_destinationId : PeerId();
      found = m_manager->QueryRoute(toward, packet.m_originId, m_manager->OwnId(), route);
    } else {
      found = m_manager->QueryRoute(PeerId(), m_manager->OwnId(), m_manager->OwnId(), route);
    }
    UGNetConnection* next = found ? m_manager->FindById(route.nextHop) : nullptr;
    // The next hop must be a direct connection other than this one, or the packet would just be
    // passed on again. Without a route nothing goes out now, but a packet that needs tracking
    // still enters m_pending and is tried again after 5 s.
    if (next != nullptr && next != this && !next->IsRouted()) {
      next->Forward(packet, PeerId(), m_manager->OwnId());
      budget -= static_cast<KIV::int32>(packet.WireSize());
    }
  }
  if (packet.m_channelIndex == kConnectionChannel || packet.m_relayMode == kRelayRelayed) return true;
  if (kind != kChannelReliable && kind != kChannelOrdered) return true;
  // The base timeout is worked out afresh at each write, so it doubles from the second resend on
  // but does not keep growing.
  if (packet.m_resendCount > 1) timeout *= 2;
  packet.m_resendTimeout = timeout;
  packet.m_lastSent = NowMicros();
  // On a resend the packet already is an entry of m_pending, and a second entry would be resent on
  // its own.
  if (alreadyPending || isAck) return true;
  try {
    m_pending.push_back(packet);
  } catch (const std::bad_alloc&) {
    // It went out untracked: queued again, it goes out once more when the pool has room.
    try {
      m_queues[packet.m_priority > 2 ? 1 : packet.m_priority].push_front(packet);
    } catch (const std::bad_alloc&) {
    }
    return false;
  }
  return true;
}

bool UGNetConnection::CloseDatagram(BitStream& main, BitStream& reliableHeaders, BitStream& reliablePayloads) {
  if (m_routed) return true;
  main.WriteStreamBits(reliableHeaders);
  // The first 4 bytes, section length and magic, do not count, and the length is taken before the
  // payloads go in. With 100 bytes of packets in main, 20 of reliable headers and 300 of payloads
  // it is 120, and the datagram with its 4-byte checksum is 428.
  const KIV::uint32 headerLength = main.GetByteLength() - 4;
  main.WriteStreamBits(reliablePayloads);
  const KIV::uint32 bytes = main.GetByteLength() + 4;
  if (!m_manager->SendDatagram(main, m_address, headerLength)) return false;
  OnDatagramSent(bytes, 1);
  return true;
}

// Resends come before new packets. Returns 1 when there is nothing to do or the link was lost, 2
// after a normal pass or when the rate leaves no room, and 0 when a datagram cannot be sent.
KIV::int32 UGNetConnection::Flush() {
  const KIV::uint32 queued = QueuedCount();
  m_stats.Front().packetsWaiting = queued;
  m_stats.Front().pendingOrRate = static_cast<KIV::uint32>(m_pending.size());
  if (queued == 0 && m_pending.empty()) return 1;
  if (m_rate.DatagramBudget() <= 0 || m_rate.ByteBudget() <= 0) return 2;
  BitStream& main = m_manager->BeginDatagram();
  BitStream reliableHeaders;
  BitStream reliablePayloads = BitStream::BitStreamSized(1200);
  KIV::int32 budget = static_cast<KIV::int32>(kMaxDatagramBytes) - static_cast<KIV::int32>(main.GetByteLength());
  bool written = false;
  const KIV::uint64 start = NowMicros();
  while (m_rate.DatagramBudget() > 0 && m_rate.ByteBudget() > 0 && NowMicros() - start < kFlushMicros) {
    if (NetPacket* due = FindDueResend(budget)) {
      // FindDueResend has already raised the count, so the 21st time a packet falls due gives the
      // link up. A routed link keeps trying.
      if (due->m_resendCount <= kMaxResends || m_routed) {
        ++m_resends;
        ++m_stats.Front().resends;
        ++m_manager->Stats().Front().resends;
        WritePacket(*due, main, reliableHeaders, reliablePayloads, budget, true);
        written = true;
        continue;
      }
      CloseAndReport(kDisconnectionLost);
      return 1;
    }
    NetPacket next;
    if (TakeNextPacket(budget, next)) {
      written = true;
      // A pool too full to track it: what is written goes, the rest waits.
      if (!WritePacket(next, main, reliableHeaders, reliablePayloads, budget, false)) break;
      continue;
    }
    // Nothing more fits this datagram: send it and start the next one.
    if (!written) break;
    if (!CloseDatagram(main, reliableHeaders, reliablePayloads)) return 0;
    written = false;
    reliableHeaders.Reset();
    reliablePayloads.Reset();
    // The result is not taken, so main must still refer to the stream the manager starts over.
    m_manager->BeginDatagram();
    budget = static_cast<KIV::int32>(kMaxDatagramBytes) - static_cast<KIV::int32>(main.GetByteLength());
  }
  if (written && !CloseDatagram(main, reliableHeaders, reliablePayloads)) return 0;
  // Returns at once unless the handshake is still running.
  HandshakeTimers();
  return 2;
}

// Gives the link fresh channels, empty queues and cleared statistics. m_state, m_routed and the
// stored handshake packets are left as they are.
void UGNetConnection::Reset() {
  m_stats.Reset();
  m_rate.Reset();
  ClearQueues();
  m_side = kSideIdle;
  m_linger = kLingerIdle;
  m_step = kStepIdle;
  CreateChannels();
}

void UGNetConnection::OnDatagramSent(KIV::uint32 bytes, KIV::uint32 datagrams) {
  m_stats.OnDatagramSent(bytes, datagrams);
  // Charges the rate control, whose budgets bound the loop in Flush.
  m_rate.OnSent(bytes, datagrams);
}

void UGNetConnection::OnDatagramReceived(KIV::uint32 bytes, KIV::uint32 datagrams) {
  m_stats.OnBytesReceived(bytes);
  m_stats.OnDatagramReceived(datagrams);
}

}  // namespace NET
