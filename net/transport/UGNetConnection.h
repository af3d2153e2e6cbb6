#pragma once
// The link to one remote peer: handshake and disconnect exchange, messages cut into packets on its
// channels, datagrams built under the send budget, resends until acknowledged, pings and round trip.
// A connection is direct (datagrams to the peer's address) or routed (its packets are forwarded by
// other peers of the mesh).
#include "kiv/core/Types.h"
#include "net/transport/LinkStats.h"
#include "net/transport/NetChannel.h"
#include "net/transport/NetPacket.h"
#include "net/transport/PoolAllocator.h"
#include "net/transport/TransportTypes.h"
#include "online/Stopwatch.h"

namespace NET {

class AbstractNetworkManager;
class BitStream;

class AbstractNetConnection {
 public:
  virtual ~AbstractNetConnection() = default;
  virtual KIV::int32 AttachRouted(const UGNetAddress& address) = 0;
  virtual KIV::int32 Connect(const UGNetAddress& address, bool routedFallback, const BitStream* userData) = 0;
  virtual KIV::int32 Disconnect(bool immediate) = 0;
  virtual bool Send(const BitStream& stream, KIV::uint32 channelIndex, KIV::uint32 priority, KIV::uint32 sendMode,
                    KIV::uint64 destinationId, bool broadcastRelay, KIV::uint64 originId) = 0;
  virtual const LinkStatsSample& GetTotals() const = 0;
  virtual KIV::int32 Update() { return 1; }
  virtual KIV::int32 Flush() { return 1; }
  virtual void Reset() {}
};

class UGNetConnection : public AbstractNetConnection {
 public:
  enum EState : KIV::uint32 { kNone = 0, kClosed = 1, kConnecting = 2, kConnected = 3, kDisconnecting = 4 };
  enum EStep : KIV::uint8 { kStepGreetingSent = 0, kStepGreetingAnswered = 1, kStepRequestSent = 2,
                            kStepAnswerSent = 3, kStepIdle = 4 };
  enum ESide : KIV::uint8 { kInitiator = 0, kAcceptor = 1, kSideIdle = 2 };
  enum ELinger : KIV::uint8 { kLingerSelf = 0, kLingerPeer = 1, kLingerIdle = 2 };

  explicit UGNetConnection(AbstractNetworkManager* manager);
  ~UGNetConnection() override;
  UGNetConnection(const UGNetConnection&) = delete;
  UGNetConnection& operator=(const UGNetConnection&) = delete;

  KIV::int32 AttachRouted(const UGNetAddress& address) override;
  // 2 when the greeting went out, else 0 (also for user data that would not fit a connection packet).
  KIV::int32 Connect(const UGNetAddress& address, bool routedFallback, const BitStream* userData) override;
  KIV::int32 Disconnect(bool immediate) override;
  bool Send(const BitStream& stream, KIV::uint32 channelIndex, KIV::uint32 priority, KIV::uint32 sendMode,
            KIV::uint64 destinationId, bool broadcastRelay, KIV::uint64 originId) override;
  const LinkStatsSample& GetTotals() const override { return m_stats.Totals(); }
  KIV::int32 Update() override;
  KIV::int32 Flush() override;
  void Reset() override;
  virtual const LinkStatsSample& GetCurrentStats() const { return m_stats.LastCompleteSample(); }

  // Every packet of this peer, from the manager.
  void Receive(NetPacket& packet);
  // Queues a relay copy of a packet toward `destination` on behalf of `origin`.
  void Forward(const NetPacket& packet, KIV::uint64 destination, KIV::uint64 origin);

  // The accepting side's steps (the manager runs them for greetings and requests).
  void BeginAccepting(const UGNetAddress& address);
  bool SendGreetingAnswer();
  bool ResendStoredGreetingAnswer();
  bool SendRequest();
  bool ResendStoredAnswer();
  bool SendAnswer(const BitStream* replyData);
  // Finishes the handshake on the given side; false on the wrong side.
  bool Complete(bool initiator, const BitStream* data);
  void CloseAndReport(EDisconnectionReason reason);
  void SetAddress(const UGNetAddress& address) { m_address = address; }
  void AdoptId(KIV::uint64 id) { m_address.m_id = id; }
  void SetRouted(bool routed) { m_routed = routed; }

  EState State() const { return m_state; }
  void SetState(EState state) { m_state = state; }
  bool IsRouted() const { return m_routed; }
  bool IsUsable() const { return m_state == kConnected || (m_routed && m_state >= kConnecting); }
  ESide Side() const { return m_side; }
  EStep Step() const { return m_step; }
  const UGNetAddress& Address() const { return m_address; }
  KIV::uint64 PeerId() const { return m_address.m_id; }
  AbstractNetworkManager* Manager() const { return m_manager; }
  LinkStats& Stats() { return m_stats; }
  const LinkStats& Stats() const { return m_stats; }
  RateController& Rate() { return m_rate; }
  KIV::uint32 QueuedCount() const;
  size_t PendingCount() const { return m_pending.size(); }
  KIV::uint32 Resends() const { return m_resends; }
  KIV::uint32 StaleDrops() const { return m_staleDrops; }
  NetChannelBase* Channel(KIV::uint32 index) const { return index < m_channels.size() ? m_channels[index] : nullptr; }
  void OnDatagramSent(KIV::uint32 bytes, KIV::uint32 datagrams);
  void OnDatagramReceived(KIV::uint32 bytes, KIV::uint32 datagrams);
  void OnRoundTrip(KIV::int32 milliseconds);
  KIV::uint64 NowMicros() const { return m_clock.ElapsedMicroseconds(); }

 private:
  struct StoredPacket {
    NetPacket packet;
    KIV::uint32 sends = 0;  // sends after the first
    KIV::uint64 lastSend = 0;
    bool present = false;
  };

  void CreateChannels();
  void DestroyChannels();
  void ClearQueues();
  KIV::uint16 NextHandshakeSequence();
  // A connection packet (code, result, own id, data); false when it would pass the 10-bit length.
  bool MakeConnectionPacket(NetPacket& packet, KIV::uint8 code, KIV::uint8 result, const BitStream* data);
  void MakeControlPacket(NetPacket& packet, const KIV::uint8* bytes, KIV::uint32 length);
  bool SendStored(StoredPacket& stored);
  bool SendControlNow(KIV::uint8 code);
  void MarkConnected();
  KIV::int32 HandshakeTimers();
  void DisconnectTimers();
  void ReportNoAnswer();
  void PurgeStale();
  void SendPing();
  void SendPong(KIV::uint16 sequence, KIV::uint32 echoedTime);
  void QueueStatsReport();
  void OnControl(KIV::uint8 code);
  void OnPingPong(const NetPacket& packet);
  void OnAck(const NetPacket& packet);
  void EnqueueAck(const NetPacket& packet);
  bool TakeNextPacket(KIV::int32 budget, NetPacket& out);
  bool InSendWindow(const NetPacket& packet) const;
  NetPacket* FindDueResend(KIV::int32 budget);
  // False when the packet could not be tracked (it was queued again).
  bool WritePacket(NetPacket& packet, BitStream& main, BitStream& reliableHeaders, BitStream& reliablePayloads,
                   KIV::int32& budget, bool alreadyPending);
  bool CloseDatagram(BitStream& main, BitStream& reliableHeaders, BitStream& reliablePayloads);
  KIV::uint32 ChannelKind(KIV::uint32 index) const;

  EState m_state = kClosed;
  bool m_routed = false;
  UGNetAddress m_address;
  AbstractNetworkManager* m_manager;
  PoolDeque<NetPacket> m_queues[3];
  PoolDeque<NetPacket> m_urgent;
  PoolDeque<NetPacket> m_pending;
  PoolVector<NetChannelBase*> m_channels;
  LinkStats m_stats;
  KIV::uint32 m_queued = 0;
  KIV::uint32 m_resends = 0;
  KIV::uint32 m_staleDrops = 0;
  KIV::uint32 m_acksSent = 0;
  KIV::uint32 m_acksReceived = 0;
  KIV::uint32 m_dataSent = 0;
  KIV::uint32 m_dataReceived = 0;
  RateController m_rate;
  KIV::uint16 m_handshakeSequence;
  EStep m_step = kStepIdle;
  ESide m_side = kSideIdle;
  ELinger m_linger = kLingerIdle;
  StoredPacket m_request;     // code 2
  StoredPacket m_greeting;    // code 0
  StoredPacket m_answer;      // code 4
  StoredPacket m_greetingAnswer;  // code 1
  StoredPacket m_disconnect;  // control 0
  Stopwatch m_clock;
  KIV::uint32 m_queueWeights = 7;
};

}  // namespace NET
