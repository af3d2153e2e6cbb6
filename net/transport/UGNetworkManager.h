#pragma once
// The peer-to-peer transport of online play: the connections to the other peers, datagram framing
// and checks, relaying for peers that cannot reach each other, and the owner's callbacks.
//
// Datagrams go out and come in on the UDP socket of a RakNet peer (by default the one of the
// back-end system object). The peer's receive thread runs only the receive hook, which copies
// transport datagrams into the datagram queue; everything else runs on the main thread: Update
// pumps the queue and updates the connections, FlushAll lets each connection send.
#include <deque>
#include <mutex>

#include "kiv/core/Types.h"
#include "net/BitStream.h"
#include "net/ConnectionRef.h"
#include "net/transport/LinkStats.h"
#include "net/transport/NetPacket.h"
#include "net/transport/PoolAllocator.h"
#include "net/transport/TransportTypes.h"
#include "online/Stopwatch.h"

namespace RakNet {
class RakPeerInterface;
struct RNS2RecvStruct;
}  // namespace RakNet

namespace NET {

class UGNetConnection;
class NetChannelBase;

// Received datagrams waiting for the main thread. The hook appends under the outer lock and then the
// inner one; the main thread reads and removes under the inner lock.
class DatagramQueue {
 public:
  // Bounds what a flood can make us hold.
  static constexpr size_t kMaxRecords = 4096;
  DatagramQueue() = default;
  ~DatagramQueue();
  // Takes ownership of the record; false (and the record freed) when the queue is full.
  bool Push(RakNet::RNS2RecvStruct* record);
  RakNet::RNS2RecvStruct* Front();
  void PopFront();
  size_t Count();
  void Clear();

 private:
  std::recursive_mutex m_outer;
  std::recursive_mutex m_inner;
  std::deque<RakNet::RNS2RecvStruct*> m_records;
};

// The borrowed socket.
struct SharedSocket {
  enum EState : KIV::uint32 { kFailed = 0, kUnbound = 1, kBound = 2 };
  int m_handle = -1;
  RefCounter* m_counter = nullptr;
  EState m_state = kUnbound;
  RakNet::RakPeerInterface* m_peer = nullptr;

  // Takes the native handle of the peer's last socket.
  bool Bind(RakNet::RakPeerInterface* peer);
  void Unbind();
};

class AbstractNetworkManager {
 public:
  enum EState : KIV::uint32 { kError = 0, kConfigured = 1, kInitialised = 2, kStopping = 3, kRunning = 4 };
  struct Limits {
    KIV::uint32 totalBandwidth = 29696;
    KIV::uint32 reservedBandwidth = 7168;
    KIV::uint32 receiveBudgetMicros = 750;
  };

  AbstractNetworkManager();
  virtual ~AbstractNetworkManager();
  AbstractNetworkManager(const AbstractNetworkManager&) = delete;
  AbstractNetworkManager& operator=(const AbstractNetworkManager&) = delete;

  virtual bool Initialise() { return true; }
  virtual bool Deinitialise() { return true; }
  virtual bool Bind() = 0;
  virtual KIV::int32 DisconnectAll(bool immediate);
  virtual KIV::int32 PumpReceived() = 0;
  virtual void Unbind() = 0;
  virtual const LinkStatsSample* CurrentStats() const = 0;
  virtual const std::deque<LinkStatsSample>* StatsHistory() const = 0;
  virtual KIV::int32 Reserved1() { return 0; }
  virtual bool Rebind() = 0;
  virtual bool Reserved2() { return false; }

  bool Configure(const TransportCallbacks& callbacks, const ChannelDescriptor* descriptors, KIV::uint32 count,
                 const Limits* limits);
  bool Start(KIV::uint32 connectionLimit, KIV::uint16 port, KIV::uint64 ownId);
  // 0 failed, 1 connected, 2 connecting. Kind 0 direct, 1 direct with routed fallback, 2 routed.
  KIV::int32 Connect(const UGNetAddress& address, const BitStream* userData, KIV::uint32 kind);
  bool Send(KIV::uint64 destinationId, const BitStream& stream, KIV::uint32 channelIndex, KIV::uint32 priority,
            KIV::uint32 sendMode, KIV::uint64 viaId);
  bool Broadcast(const BitStream& stream, KIV::uint32 channelIndex, KIV::uint32 priority, KIV::uint32 sendMode,
                 KIV::uint64 viaId);
  bool SendToAll(const BitStream& stream, KIV::uint32 channelIndex, KIV::uint32 priority, KIV::uint32 sendMode,
                 KIV::uint64 originId);
  // 0 failed, 1 closed, 2 closing.
  KIV::int32 Disconnect(KIV::uint64 peerId, bool immediate);
  // The connection's state (0 unknown) and whether it is direct; 0 unless running or stopping.
  KIV::uint32 GetConnectionState(KIV::uint64 peerId, bool* direct) const;
  KIV::uint32 TotalBandwidthFor(float seconds) const;
  KIV::uint32 ReservedBandwidthFor(float seconds) const;
  KIV::int32 FreeBandwidthFor(float seconds) const;
  const LinkStatsSample* GetLinkStats(KIV::uint64 peerId) const;
  KIV::int32 Update();
  KIV::int32 FlushAll();
  KIV::int32 Shutdown(float seconds);
  KIV::int32 Stop(float seconds);
  bool Restart();

  // Frames, checks and processes one received datagram (the pump calls it; so do tests and fuzzers).
  void ProcessDatagram(const KIV::uint8* bytes, KIV::uint32 count, const UGNetAddress& sender);

  // For the connections and channels.
  KIV::uint64 OwnId() const { return m_ownAddress.m_id; }
  const UGNetAddress& OwnAddress() const { return m_ownAddress; }
  const TransportCallbacks& Callbacks() const { return m_callbacks; }
  const PoolVector<ChannelDescriptor>& Descriptors() const { return m_descriptors; }
  EState State() const { return m_state; }
  KIV::uint32 LastError() const { return m_lastError; }
  void ClearError() { m_lastError = kNetErrorNone; }
  void SetError(KIV::uint32 code) { m_lastError = code; }
  size_t ConnectionCount() const { return m_connections.size(); }
  UGNetConnection* FindById(KIV::uint64 peerId) const;
  UGNetConnection* FindByAddress(const UGNetAddress& address) const;
  bool QueryRoute(KIV::uint64 destination, KIV::uint64 origin, KIV::uint64 sender, RouteInfo& route) const;
  void DispatchMessage(UGNetConnection& connection, const ChannelDescriptor& descriptor, const NetPacket& packet,
                       const BitStream& message);
  // A uniform draw in [0, 1) of the manager's generator.
  float Random();
  void SetRandomSeed(KIV::int32 seed) { m_random = seed; }
  KIV::uint16 RandomSequence();
  LinkStats& Stats() { return m_stats; }

  virtual BitStream& BeginDatagram() = 0;
  // Writes the header-section length, appends the checksum and sends. False on a socket error.
  virtual bool SendDatagram(BitStream& stream, const UGNetAddress& destination, KIV::uint32 headerLength) = 0;
  // One datagram holding the packet, counted on the connection.
  bool SendPacketNow(const NetPacket& packet, UGNetConnection& connection);
  // One datagram holding the packet, straight to an address (answers to unknown peers).
  bool SendPacketTo(const NetPacket& packet, const UGNetAddress& address);

 protected:
  KIV::int32 ConnectImpl(const UGNetAddress& address, const BitStream* userData, KIV::uint32 kind);
  bool SendImpl(KIV::uint64 destinationId, const BitStream& stream, KIV::uint32 channelIndex, KIV::uint32 priority,
                KIV::uint32 sendMode, KIV::uint64 viaId);
  KIV::int32 UpdateImpl();
  KIV::int32 FlushAllImpl();
  void ProcessDatagramImpl(const KIV::uint8* bytes, KIV::uint32 count, const UGNetAddress& sender);
  void ProcessPacket(NetPacket& packet, const UGNetAddress& sender, UGNetConnection* connection);
  void ProcessConnectionPacket(NetPacket& packet, const UGNetAddress& sender, UGNetConnection* connection);
  void OnGreeting(KIV::uint64 id, const UGNetAddress& sender, UGNetConnection* connection);
  void OnConnectionRequest(UGNetConnection& connection, const NetPacket& packet);
  void OnConnectionAnswer(UGNetConnection& connection, KIV::uint64 id, KIV::uint8 result, const BitStream* data);
  void OnDiscovery(const NetPacket& packet, const UGNetAddress& sender);
  KIV::int32 FinishStop(bool immediate);
  void DropAllConnections();
  void CheckCriticalSituation();
  UGNetConnection* NewConnection();
  KIV::int32 ShutdownTo(EState target, float seconds);

  PoolVector<ConnectionRef> m_connections;
  PoolVector<ChannelDescriptor> m_descriptors;
  TransportCallbacks m_callbacks;
  Limits m_limits;
  EState m_state = kConfigured;
  EState m_stopTarget = kConfigured;
  UGNetAddress m_ownAddress;
  Stopwatch m_stopClock;
  KIV::uint64 m_graceMs = 0;
  KIV::uint32 m_connectionLimit = 0;
  bool m_updatesEnabled = true;
  bool m_sendsEnabled = true;
  KIV::uint32 m_lastError = kNetErrorNone;
  KIV::int32 m_random = 1;
  LinkStats m_stats;
  Stopwatch m_clock;
  KIV::uint64 m_criticalMarkMs = 0;
  bool m_discoveryAnswers = true;
};

class UGNetworkManager : public AbstractNetworkManager {
 public:
  // A manager in the NET pool; null when the pool is exhausted.
  static UGNetworkManager* Create();
  static void Destroy(UGNetworkManager* manager);

  UGNetworkManager();
  ~UGNetworkManager() override;

  // The peer whose socket is borrowed; by default the back-end system object's. Set before Start.
  void SetRakPeer(RakNet::RakPeerInterface* peer) { m_rakPeer = peer; }
  RakNet::RakPeerInterface* GetRakPeer() const { return m_rakPeer; }

  bool Bind() override;
  KIV::int32 PumpReceived() override;
  void Unbind() override;
  const LinkStatsSample* CurrentStats() const override { return &m_stats.LastCompleteSample(); }
  const std::deque<LinkStatsSample>* StatsHistory() const override { return &m_stats.History(); }
  bool Rebind() override;
  BitStream& BeginDatagram() override;
  bool SendDatagram(BitStream& stream, const UGNetAddress& destination, KIV::uint32 headerLength) override;

  // The receive hook (RakNet's receive thread).
  static bool OnIncomingDatagram(RakNet::RNS2RecvStruct* record, void* manager);
  DatagramQueue& Queue() { return m_queue; }
  KIV::uint64 DatagramsSent() const { return m_datagramsSent; }
  int SocketHandle() const { return m_socket.m_handle; }

 private:
  DatagramQueue m_queue;
  SharedSocket m_socket;
  BitStream m_sendStream;
  KIV::uint64 m_datagramsSent = 0;
  KIV::uint64 m_bytesSent = 0;
  RakNet::RakPeerInterface* m_rakPeer = nullptr;
};

}  // namespace NET
