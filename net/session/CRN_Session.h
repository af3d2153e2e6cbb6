#pragma once
// The session on the online service. It advertises a hosted session as a row on the match-making
// host (POST "testServer" to create and keep it alive, DELETE to remove it, sent by a worker thread
// of its own), keeps the back-end system's RakNet peer connected to the NAT punch-through server,
// opens NAT paths to other peers by GUID, maps the peer's port on the home router by UPnP, and
// answers the mesh's verified join. One per match-maker; it embeds the statistics manager.
//
// Replies and packets are outside input: only replies to this session's own requests are read, a
// confirmation that is not a JSON object whose first member is "POST" confirms nothing (logged), and
// every request is bounded by the HTTP connection's exchange limit. The hosts come from
// "Data\BackEnd.ini" (MATCHMAKING_HOST, NATPUNCH_HOST); without one its part is skipped, logged.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/CRN_NetStatsManager.h"
#include "net/session/CRN_NetSessionCreateFormat.h"
#include "net/session/NetSession.h"
#include "net/transport/TransportTypes.h"
#include "raknet/RakPeerInterface.h"

namespace RakNet {
class FullyConnectedMesh2;
class NatPunchthroughClient;
}  // namespace RakNet

namespace NET {

class CRN_Session : public NetSession {
 public:
  enum EState : int32_t { kIdle = 0, kCreating = 1, kReady = 2, kJoining = 3, kDeleting = 4 };
  static constexpr const char* kPath = "testServer";
  static constexpr int32_t kRowTimeoutSec = 25;
  static constexpr unsigned kKeepAliveMs = 25000;
  static constexpr unsigned short kPunchthroughPort = 61111;
  static constexpr unsigned kMaxConnections = 1024;
  static constexpr int kUpnpDiscoverMs = 2000;
  static constexpr unsigned kReconnectWaitMs = 10000;

  // Whether the online manager has an HTTP exchange of its own in progress; the session reads no
  // reply while it says so. Nothing installed: never.
  using BusyTest = bool (*)();
  static void SetOnlineManagerBusyTest(BusyTest test);
  // The routing test of the reconnect thread (tests replace it; null restores the system's).
  using RouteTest = bool (*)();
  static void SetDefaultRouteTest(RouteTest test);

  // The row's JSON body for the create format and the counts (the text the POST carries).
  static std::string FormRowBody(const char* gameId, uint64_t rowId, bool started, int32_t matchType,
                                 uint32_t gameMode, int32_t totalPublic, int32_t totalPrivate, int32_t filledPublic,
                                 int32_t filledPrivate, const CRN_NetSessionCreateFormat* createFormat);
  // The DELETE request text of the row on the host.
  static std::string FormDeleteRequestText(const char* host, const char* gameId, uint64_t rowId);
  // Whether a reply body confirms a created row: a JSON object whose first member's key is "POST",
  // in any case. why names the fault otherwise.
  static bool IsConfirmation(const std::string& body, std::string& why);
  // Maps the UDP port on the router found by UPnP (external = internal = port, to this machine's LAN
  // address, no lease end); when the router refuses, asks whether the mapping already exists. False,
  // with why set, when no router answers, none is connected or the mapping cannot be made.
  static bool MapPortByUpnp(uint16_t port, std::string& why);
  // The keep-alive period of a hosted row (tests shorten it; 0 restores kKeepAliveMs).
  static void SetKeepAliveInterval(unsigned milliseconds);
  // What the port-mapping thread calls (tests replace it; null restores MapPortByUpnp).
  using PortMapper = bool (*)(uint16_t port, std::string& why);
  static void SetPortMapper(PortMapper mapper);

  CRN_Session();
  ~CRN_Session() override;
  CRN_Session(const CRN_Session&) = delete;
  CRN_Session& operator=(const CRN_Session&) = delete;

  uint32_t GetStatus() const override { return m_status; }
  int32_t GetTotalPublic() const override { return m_totalPublic; }
  int32_t GetFilledPublic() const override { return m_filledPublic; }
  int32_t GetTotalPrivate() const override { return m_totalPrivate; }
  int32_t GetFilledPrivate() const override { return m_filledPrivate; }
  int32_t GetSessionMode() const override { return 1; }
  bool AllowsJoinInProgress() const override { return m_joinInProgress; }
  bool GetSecondCreateFlag() const override { return m_secondCreateFlag; }
  void Reset() override;
  void Reserved() override {}
  int Create(const CRN_NetSessionCreateFormat& createFormat) override;
  int Join(const INetHost& host) override;
  void JoinByInvite(const void* inviteRecord) override { (void)inviteRecord; }
  void RemoveRow() override;
  void SetStarted() override;
  void ClearStarted() override;
  void CountPlayer(const INetSessionMember& member) override;
  void AddMember(INetSessionMember* member) override;
  void RemoveMember(INetSessionMember* member) override;
  void SetAttribute(const char* name, const NetAttribute& attribute) override;
  int Update() override;
  bool IsBusy() const override;
  bool IsStarted() const override { return m_started; }
  bool IsReady() const override { return m_state == kReady; }
  bool IsNotStarted() const override { return !m_started; }
  void WriteStats(const StatsWriteSet* writeSet, int32_t* completionSlot) override;
  bool PrepareJoin(int32_t matchType, uint32_t gameMode, int32_t totalPublic, int32_t totalPrivate,
                   bool flag) override;

  // Asks the punch-through server for a path to the GUID unless one is already asked for.
  void OpenNATTo(uint64_t guid);

  EState GetState() const { return static_cast<EState>(m_state.load()); }
  bool IsHosting() const { return m_hosting; }
  uint64_t GetRowId() const { return m_rowId; }
  const UGNetAddress& GetHostAddress() const override { return m_hostAddress; }
  const RakNet::SystemAddress& GetServerAddress() const { return m_serverAddress; }
  bool IsServerLost() const { return m_lostServer; }
  size_t GetMemberCount() const;
  size_t GetPendingPunchCount() const;
  CRN_NetStatsManager& GetStatsManager() { return m_stats; }
  // The port-mapping thread ran and ended; mapped tells how.
  bool PortMappingDone(bool* mapped) const;
  RakNet::FullyConnectedMesh2* GetMesh() const { return m_mesh; }

 private:
  void WorkerLoop();
  void PortMappingLoop();
  void ReconnectLoop();
  // The worker's send of the request text; false when nothing was sent.
  bool SendRequest();
  void RebuildRow();
  void SetRequestText(std::string text);
  void Wake();
  // Waits for the wake event at most the time; false when it timed out.
  bool WaitWake(unsigned milliseconds);
  void ReadReplies();
  void HandlePacket(RakNet::Packet* packet, int& result);
  void ConnectToServer();
  static void Pin(std::thread& thread);

  struct Worker {
    std::thread thread;
    std::atomic<bool> running{false};
  };
  Worker m_worker;
  Worker m_portMapping;
  Worker m_reconnect;

  RakNet::SystemAddress m_serverAddress = RakNet::UNASSIGNED_SYSTEM_ADDRESS;
  RakNet::RakNetGUID m_targetGuid = RakNet::UNASSIGNED_RAKNET_GUID;
  RakNet::NatPunchthroughClient* m_punchthrough = nullptr;
  RakNet::FullyConnectedMesh2* m_mesh = nullptr;
  std::atomic<int32_t> m_state{kIdle};
  std::atomic<bool> m_hosting{false};
  UGNetAddress m_hostAddress;
  std::vector<INetSessionMember*> m_members;
  int32_t m_matchType = 0;
  uint32_t m_gameMode = 0;
  std::unique_ptr<CRN_NetSessionCreateFormat> m_createFormat;
  std::atomic<uint64_t> m_rowId{0};
  bool m_started = false;
  std::atomic<bool> m_deleteSent{false};
  bool m_joinInProgress = false;
  bool m_secondCreateFlag = false;
  uint32_t m_status = 0;
  int32_t m_totalPublic = 0;
  int32_t m_totalPrivate = 0;
  int32_t m_filledPublic = 0;
  int32_t m_filledPrivate = 0;
  CRN_NetStatsManager m_stats;
  std::mutex m_wakeLock;
  std::condition_variable m_wakeSignal;
  bool m_woken = false;
  std::mutex m_requestLock;
  std::string m_requestText;
  std::atomic<bool> m_quit{false};
  RakNet::RakPeerInterface* m_peer = nullptr;
  std::atomic<bool> m_lostServer{false};
  bool m_firstConnection = true;
  bool m_busyGate = false;
  RakNet::SystemAddress m_hostSystemAddress = RakNet::UNASSIGNED_SYSTEM_ADDRESS;
  mutable std::recursive_mutex m_memberLock;
  std::vector<uint64_t> m_pendingPunches;

  // The settings read at construction.
  std::string m_matchMakingSetting;  // "name" or "name:port"
  std::string m_matchMakingHost;     // name only
  unsigned short m_matchMakingPort = 80;
  std::string m_punchthroughHost;
  unsigned short m_punchthroughPort = kPunchthroughPort;
  // The texts the worker sent whose replies are not read yet (the HTTP connection answers every
  // exchange, an empty reply for a failed one, so the list always drains).
  mutable std::mutex m_sentLock;
  std::deque<std::string> m_sent;
  std::string m_lastConfirmationFault;
  std::atomic<bool> m_portMappingDone{false};
  std::atomic<bool> m_portMapped{false};
};

}  // namespace NET
