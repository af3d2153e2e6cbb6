#include "net/session/CRN_Session.h"

#include <arpa/inet.h>
#include <jansson.h>
#include <miniupnpc/miniupnpc.h>
#include <miniupnpc/upnpcommands.h>
#include <pthread.h>
#include <sched.h>
#include <strings.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "kiv/core/LogContext.h"
#include "kiv/threads/Thread.h"
#include "net/CRN_System.h"
#include "net/OnlineServiceRequest.h"
#include "net/session/INetHost.h"
#include "net/session/INetSessionMember.h"
#include "os/NetworkRoute.h"
#include "raknet/FullyConnectedMesh2.h"
#include "raknet/HTTPConnection2.h"
#include "raknet/MessageIdentifiers.h"
#include "raknet/NatPunchthroughClient.h"
#include "raknet/Rand.h"
#include "raknet/RakString.h"
#include "raknet/TCPInterface.h"

namespace NET {

namespace {

const KIV::LogContext& SessionLog() {
  static const KIV::LogContext log("/LIBS/NETWORK");
  return log;
}

std::atomic<CRN_Session::BusyTest> g_busyTest{nullptr};
std::atomic<CRN_Session::RouteTest> g_routeTest{nullptr};
std::atomic<CRN_Session::PortMapper> g_portMapper{nullptr};
std::atomic<unsigned> g_keepAliveMs{CRN_Session::kKeepAliveMs};

bool OnlineManagerBusyTest() {
  const CRN_Session::BusyTest test = g_busyTest.load();
  return test != nullptr && test();
}

bool DefaultRoute() {
  const CRN_Session::RouteTest test = g_routeTest.load();
  return test != nullptr ? test() : os::HasDefaultRoute();
}

// "name:port" into its parts, with the port when there is none.
void SplitHost(const char* text, unsigned short fallbackPort, std::string& name, unsigned short& port) {
  name = text;
  port = fallbackPort;
  const size_t colon = name.find(':');
  if (colon == std::string::npos) return;
  const long value = std::strtol(name.c_str() + colon + 1, nullptr, 10);
  if (value >= 1 && value <= 65535) port = static_cast<unsigned short>(value);
  name.resize(colon);
}

std::string AddressText(uint32_t address) {
  char text[INET_ADDRSTRLEN] = "";
  in_addr in{};
  in.s_addr = address;
  inet_ntop(AF_INET, &in, text, sizeof text);
  return text;
}

void JoinThread(std::thread& thread) {
  if (thread.joinable()) thread.join();
}

}  // namespace

void CRN_Session::SetOnlineManagerBusyTest(BusyTest test) { g_busyTest = test; }
void CRN_Session::SetDefaultRouteTest(RouteTest test) { g_routeTest = test; }
void CRN_Session::SetPortMapper(PortMapper mapper) { g_portMapper = mapper; }
void CRN_Session::SetKeepAliveInterval(unsigned milliseconds) {
  g_keepAliveMs = milliseconds != 0 ? milliseconds : kKeepAliveMs;
}

std::string CRN_Session::FormRowBody(const char* gameId, uint64_t rowId, bool started, int32_t matchType,
                                     uint32_t gameMode, int32_t totalPublic, int32_t totalPrivate,
                                     int32_t filledPublic, int32_t filledPrivate,
                                     const CRN_NetSessionCreateFormat* createFormat) {
  json_t* row = json_object();
  if (row == nullptr) return std::string();
  OnlineServiceRequest::SetText(row, "__gameId", gameId != nullptr ? gameId : "");
  json_object_set_new(row, "__clientReqId", json_integer(0));
  json_object_set_new(row, "__rowId", json_integer(static_cast<json_int_t>(rowId)));
  json_object_set_new(row, "__timeoutSec", json_integer(kRowTimeoutSec));
  json_object_set_new(row, "m_bStarted", json_boolean(started));
  json_object_set_new(row, "mi_eSessionMatchType", json_integer(matchType));
  json_object_set_new(row, "mi_uiGameMode", json_integer(static_cast<json_int_t>(gameMode)));
  json_object_set_new(row, "TOTALPUBLIC", json_integer(totalPublic));
  json_object_set_new(row, "TOTALPRIVATE", json_integer(totalPrivate));
  json_object_set_new(row, "FILLEDPUBLIC", json_integer(filledPublic));
  json_object_set_new(row, "FILLEDPRIVATE", json_integer(filledPrivate));
  if (createFormat != nullptr) {
    for (int i = 0; i < createFormat->GetCount(); ++i) {
      const auto& entry = createFormat->GetEntry(i);
      const NetAttribute& value = entry.attribute;
      const char* key = entry.key.c_str();
      // The first entry of a name is published; a later one of the same name is a newer value
      // and replaces it in the row.
      switch (value.GetType()) {
        case NetAttribute::kInt32: json_object_set_new(row, key, json_integer(value.GetInt32Value())); break;
        case NetAttribute::kInt64: json_object_set_new(row, key, json_integer(value.GetInt64Value())); break;
        case NetAttribute::kBytes:
          if (value.GetText() != nullptr) OnlineServiceRequest::SetText(row, key, value.GetText());
          break;
        default: break;
      }
    }
  }
  char* text = json_dumps(row, 0);
  json_decref(row);
  if (text == nullptr) return std::string();
  std::string body = text;
  std::free(text);
  return body;
}

std::string CRN_Session::FormDeleteRequestText(const char* host, const char* gameId, uint64_t rowId) {
  if (host == nullptr || host[0] == '\0') return std::string();
  char query[400];
  std::snprintf(query, sizeof query, "?__gameId=%s&__rowId=%llu", gameId != nullptr ? gameId : "",
                static_cast<unsigned long long>(rowId));
  std::string url = host;
  url += '/';
  url += kPath;
  url += query;
  return RakNet::RakString::FormatForDELETE(url.c_str(), "").Text();
}

bool CRN_Session::IsConfirmation(const std::string& body, std::string& why) {
  json_error_t error;
  json_t* reply = json_loadb(body.data(), body.size(), JSON_REJECT_DUPLICATES, &error);
  if (reply == nullptr) {
    why = std::string("not JSON: ") + error.text;
    return false;
  }
  bool confirmed = false;
  if (!json_is_object(reply)) {
    why = "not a JSON object";
  } else {
    void* first = json_object_iter(reply);
    const char* key = first != nullptr ? json_object_iter_key(first) : nullptr;
    confirmed = key != nullptr && strcasecmp(key, "POST") == 0;
    if (!confirmed) why = key != nullptr ? std::string("its first member is \"") + key + "\", not \"POST\"" : "empty";
  }
  json_decref(reply);
  return confirmed;
}

bool CRN_Session::MapPortByUpnp(uint16_t port, std::string& why) {
  int error = 0;
  UPNPDev* devices = upnpDiscover(kUpnpDiscoverMs, nullptr, nullptr, 0, 0, 2, &error);
  if (devices == nullptr) {
    why = "no UPnP router answered";
    return false;
  }
  UPNPUrls urls{};
  IGDdatas data{};
  char lanAddress[64] = "";
  const int found = UPNP_GetValidIGD(devices, &urls, &data, lanAddress, sizeof lanAddress);
  freeUPNPDevlist(devices);
  if (found != 1) {
    if (found != 0) FreeUPNPUrls(&urls);
    why = "no connected UPnP router";
    return false;
  }
  char portText[8];
  std::snprintf(portText, sizeof portText, "%u", unsigned(port));
  bool mapped = UPNP_AddPortMapping(urls.controlURL, data.first.servicetype, portText, portText, lanAddress, nullptr,
                                    "UDP", nullptr, "0") == UPNPCOMMAND_SUCCESS;
  if (!mapped) {
    char client[16] = "";
    char clientPort[6] = "";
    char description[80] = "";
    char enabled[4] = "";
    char lease[16] = "";
    mapped = UPNP_GetSpecificPortMappingEntry(urls.controlURL, data.first.servicetype, portText, "UDP", nullptr, client,
                                              clientPort, description, enabled, lease) == UPNPCOMMAND_SUCCESS;
    if (!mapped) why = "the router refused the mapping";
  }
  FreeUPNPUrls(&urls);
  return mapped;
}

void CRN_Session::Pin(std::thread& thread) {
  const KIV::SProcessorsInfo& info = KIV::CThread::GetProcessorsInfo();
  if (info.processorCount == 0 || (info.availableMask & 1u) == 0) return;
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(0, &set);
  pthread_setaffinity_np(thread.native_handle(), sizeof set, &set);
}

CRN_Session::CRN_Session() {
  RakNet::seedMT(static_cast<uint32_t>(std::time(nullptr)));
  char host[RakNet::CRN_System::kMaxHost + 1] = "";
  if (RakNet::CRN_System::LoadServiceHost(RakNet::CRN_System::EServiceHost::kMatchMaking, host, sizeof host)) {
    m_matchMakingSetting = host;
    SplitHost(host, OnlineServiceRequest::kDefaultPort, m_matchMakingHost, m_matchMakingPort);
  }
  if (RakNet::CRN_System::LoadServiceHost(RakNet::CRN_System::EServiceHost::kPunchthrough, host, sizeof host)) {
    SplitHost(host, kPunchthroughPort, m_punchthroughHost, m_punchthroughPort);
  }
  m_punchthrough = new RakNet::NatPunchthroughClient();
  m_mesh = new RakNet::FullyConnectedMesh2();
  RakNet::CRN_System* system = RakNet::CRN_System::GetInstance();
  if (system != nullptr) {
    system->SetPunchthroughClient(m_punchthrough);
    m_peer = system->GetRakPeer();
  } else {
    SessionLog().Error("session: no back-end system; the session has no peer");
  }
  if (m_peer != nullptr) {
    const RakNet::SocketDescriptor socket(RakNet::CRN_System::LoadPeerPort(), nullptr);
    const RakNet::StartupResult started = m_peer->Startup(kMaxConnections, &socket, 1, 2);
    if (started != RakNet::RAKNET_STARTED && started != RakNet::RAKNET_ALREADY_STARTED) {
      SessionLog().Error("session: the peer cannot open UDP port %u; NAT paths and joins are not possible",
                         unsigned(socket.port));
    }
    m_peer->SetMaximumIncomingConnections(kMaxConnections);
    m_peer->AttachPlugin(m_mesh);
    m_peer->AttachPlugin(m_punchthrough);
  }
  m_members.reserve(16);
  m_worker.running = true;
  m_worker.thread = std::thread([this] { WorkerLoop(); });
  Pin(m_worker.thread);
  m_mesh->Clear();
  m_mesh->SetConnectOnNewRemoteConnection(false, "");
  m_mesh->SetAutoparticipateConnections(false);
  ConnectToServer();
  if (system != nullptr && !system->GetTCPInterface()->Start(0, 16, 32, -99999, AF_INET, nullptr)) {
    SessionLog().Error("session: the TCP interface does not start; no session row can be posted");
  }
}

CRN_Session::~CRN_Session() {
  RakNet::CRN_System* system = RakNet::CRN_System::GetInstance();
  if (system != nullptr) system->GetTCPInterface()->Stop();
  m_quit = true;
  m_lostServer = false;
  Wake();
  JoinThread(m_worker.thread);
  JoinThread(m_portMapping.thread);
  JoinThread(m_reconnect.thread);
  if (m_peer != nullptr) {
    m_peer->DetachPlugin(m_mesh);
    m_peer->DetachPlugin(m_punchthrough);
  }
  if (system != nullptr && system->GetPunchthroughClient() == m_punchthrough) system->SetPunchthroughClient(nullptr);
  delete m_mesh;
  delete m_punchthrough;
}

void CRN_Session::ConnectToServer() {
  if (m_peer == nullptr) return;
  if (m_punchthroughHost.empty()) {
    SessionLog().Info("session: no NAT punch-through server set (NATPUNCH_HOST); peers are reached directly only");
    return;
  }
  const RakNet::ConnectionAttemptResult result =
      m_peer->Connect(m_punchthroughHost.c_str(), m_punchthroughPort, nullptr, 0, nullptr, 0, 12, 500, 0);
  if (result != RakNet::CONNECTION_ATTEMPT_STARTED && result != RakNet::CONNECTION_ATTEMPT_ALREADY_IN_PROGRESS) {
    SessionLog().Error("session: no connection to the punch-through server %s:%u (attempt refused: %d)",
                       m_punchthroughHost.c_str(), unsigned(m_punchthroughPort), int(result));
  }
}

void CRN_Session::Wake() {
  {
    std::lock_guard<std::mutex> hold(m_wakeLock);
    m_woken = true;
  }
  m_wakeSignal.notify_all();
}

bool CRN_Session::WaitWake(unsigned milliseconds) {
  std::unique_lock<std::mutex> hold(m_wakeLock);
  const bool woken = m_wakeSignal.wait_for(hold, std::chrono::milliseconds(milliseconds),
                                           [this] { return m_woken || m_quit.load(); });
  m_woken = false;
  return woken;
}

void CRN_Session::SetRequestText(std::string text) {
  std::lock_guard<std::mutex> hold(m_requestLock);
  m_requestText = std::move(text);
}

bool CRN_Session::SendRequest() {
  std::string text;
  {
    std::lock_guard<std::mutex> hold(m_requestLock);
    text = m_requestText;
  }
  if (text.empty()) return false;
  RakNet::CRN_System* system = RakNet::CRN_System::GetInstance();
  if (system == nullptr || m_matchMakingHost.empty()) {
    SessionLog().Error("session row not sent: %s", system == nullptr ? "no back-end system" : "no match-making host set");
    return false;
  }
  std::lock_guard<std::mutex> sent(m_sentLock);
  // The statistics manager's reset replaces the connection under this lock.
  std::lock_guard<std::recursive_mutex> hold(system->GetHTTPConnectionLock());
  RakNet::HTTPConnection2* http = system->GetHTTPConnection();
  if (http == nullptr || !http->TransmitRequest(text.c_str(), m_matchMakingHost.c_str(), m_matchMakingPort, false, 4,
                                                RakNet::UNASSIGNED_SYSTEM_ADDRESS)) {
    SessionLog().Error("session row not sent to %s: the HTTP connection refused the request", m_matchMakingHost.c_str());
    return false;
  }
  m_sent.push_back(std::move(text));
  return true;
}

void CRN_Session::WorkerLoop() {
  while (!m_quit) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (m_quit) break;
    const int32_t state = m_state;
    if (state != kCreating && state != kReady && state != kDeleting) continue;
    for (;;) {
      WaitWake(g_keepAliveMs.load());
      if (m_quit) break;
      const int32_t now = m_state;
      if (now == kDeleting && !m_deleteSent) {
        if (m_hosting) {
          RakNet::CRN_System* system = RakNet::CRN_System::GetInstance();
          const std::string text = FormDeleteRequestText(m_matchMakingSetting.c_str(),
                                                         system != nullptr ? system->GetGameId() : "", m_rowId);
          SetRequestText(text);
          {
            std::lock_guard<std::mutex> sent(m_sentLock);
            m_deleteSent = true;
          }
          SendRequest();
          continue;
        }
        if (m_peer != nullptr) m_peer->CloseConnection(m_hostSystemAddress, false, 0, RakNet::LOW_PRIORITY);
        m_state = kIdle;
        m_deleteSent = false;
        continue;
      }
      if (now == kCreating || (now == kReady && m_hosting)) {
        SendRequest();
        continue;
      }
      break;
    }
  }
  m_worker.running = false;
}

void CRN_Session::PortMappingLoop() {
  std::vector<RakNet::RakNetSocket2*> sockets;
  uint16_t port = 0;
  if (m_peer != nullptr) {
    m_peer->GetSockets(sockets);
    if (!sockets.empty()) port = m_peer->GetBoundPort();
    m_peer->ReleaseSockets(sockets);
  }
  std::string why = "the peer has no socket";
  const PortMapper mapper = g_portMapper.load();
  const bool mapped = port != 0 && (mapper != nullptr ? mapper(port, why) : MapPortByUpnp(port, why));
  if (mapped) {
    SessionLog().Info("session: UDP port %u mapped on the router", unsigned(port));
  } else {
    SessionLog().Info("session: UDP port %u not mapped by UPnP (%s); peers behind other routers need a punch-through",
                      unsigned(port), why.c_str());
  }
  m_portMapped = mapped;
  m_portMappingDone = true;
  m_portMapping.running = false;
}

void CRN_Session::ReconnectLoop() {
  while (m_lostServer && !m_quit) {
    {
      std::unique_lock<std::mutex> hold(m_wakeLock);
      m_wakeSignal.wait_for(hold, std::chrono::milliseconds(kReconnectWaitMs),
                            [this] { return m_quit.load() || !m_lostServer.load(); });
    }
    if (!m_lostServer || m_quit) break;
    if (DefaultRoute()) ConnectToServer();
  }
  m_reconnect.running = false;
}

bool CRN_Session::PortMappingDone(bool* mapped) const {
  if (mapped != nullptr) *mapped = m_portMapped;
  return m_portMappingDone;
}

int CRN_Session::Create(const CRN_NetSessionCreateFormat& createFormat) {
  m_state = kCreating;
  m_mesh->ResetHostCalculation();
  m_hosting = true;
  m_joinInProgress = createFormat.m_joinInProgress != 0;
  m_secondCreateFlag = createFormat.m_secondCreateFlag != 0;
  m_matchType = createFormat.m_matchType;
  m_gameMode = static_cast<uint32_t>(createFormat.m_gameMode);
  m_totalPublic = createFormat.m_totalPublic;
  m_totalPrivate = createFormat.m_totalPrivate;
  m_filledPublic = m_filledPrivate = 0;
  m_rowId = m_peer != nullptr ? m_peer->GetMyGUID().g : 0;
  m_createFormat = std::make_unique<CRN_NetSessionCreateFormat>(createFormat);
  RebuildRow();
  return 0;
}

void CRN_Session::RebuildRow() {
  RakNet::CRN_System* system = RakNet::CRN_System::GetInstance();
  const std::string body = FormRowBody(system != nullptr ? system->GetGameId() : "", m_rowId, m_started, m_matchType,
                                       m_gameMode, m_totalPublic, m_totalPrivate, m_filledPublic, m_filledPrivate,
                                       m_createFormat.get());
  SetRequestText(m_matchMakingHost.empty() ? std::string()
                                           : OnlineServiceRequest::FormRequestText(m_matchMakingSetting.c_str(), kPath, body));
  if (m_matchMakingHost.empty()) SessionLog().Error("session row not posted: no match-making host set (MATCHMAKING_HOST)");
  Wake();
}

int CRN_Session::Join(const INetHost& host) {
  m_state = kJoining;
  m_mesh->ResetHostCalculation();
  m_hosting = false;
  m_targetGuid.g = host.GetRowId();
  m_targetGuid.systemIndex = 0xFFFF;
  return PrepareJoin(host.GetMatchType(), static_cast<uint32_t>(host.GetGameMode()), host.GetTotalPublic(),
                     host.GetTotalPrivate(), false)
             ? 0
             : -1;
}

bool CRN_Session::PrepareJoin(int32_t matchType, uint32_t gameMode, int32_t totalPublic, int32_t totalPrivate,
                              bool flag) {
  m_totalPublic = totalPublic;
  m_totalPrivate = totalPrivate;
  m_filledPublic = m_filledPrivate = 0;
  m_rowId = m_peer != nullptr ? m_peer->GetMyGUID().g : 0;
  m_joinInProgress = flag;
  m_matchType = matchType;
  m_gameMode = gameMode;
  const bool opened = m_punchthrough->OpenNAT(m_targetGuid, m_serverAddress);
  if (!opened) SessionLog().Error("session: no NAT path asked for the host: not connected to the punch-through server");
  return opened;
}

void CRN_Session::RemoveRow() {
  m_state = kDeleting;
  Wake();
}

// A searcher must see at once that the session started.
void CRN_Session::SetStarted() {
  m_started = true;
  if (m_hosting && m_createFormat != nullptr) RebuildRow();
}

void CRN_Session::ClearStarted() {
  m_started = false;
  if (m_hosting && m_createFormat != nullptr) RebuildRow();
}

void CRN_Session::CountPlayer(const INetSessionMember& member) {
  if (member.UsesPrivateSlot()) {
    ++m_filledPrivate;
  } else {
    ++m_filledPublic;
  }
  // A searcher must not see free slots that are taken.
  if (m_hosting && m_createFormat != nullptr) RebuildRow();
}

void CRN_Session::AddMember(INetSessionMember* member) {
  if (member == nullptr) return;
  CountPlayer(*member);
  if (m_hosting || member->IsHostMember()) return;
  std::lock_guard<std::recursive_mutex> hold(m_memberLock);
  m_members.push_back(member);
}

void CRN_Session::RemoveMember(INetSessionMember* member) {
  if (member == nullptr) return;
  if (member->UsesPrivateSlot()) {
    --m_filledPrivate;
  } else {
    --m_filledPublic;
  }
  if (m_hosting && m_createFormat != nullptr) RebuildRow();
  if (m_hosting || member->IsHostMember()) return;
  std::lock_guard<std::recursive_mutex> hold(m_memberLock);
  for (auto at = m_members.begin(); at != m_members.end(); ++at) {
    if (*at != member) continue;
    m_members.erase(at);
    if (m_peer != nullptr && member->IsResolved()) {
      const UGNetAddress& address = member->GetResolvedAddress();
      m_peer->CloseConnection(RakNet::SystemAddress{address.m_address, address.m_port}, false, 0, RakNet::LOW_PRIORITY);
    }
    break;
  }
}

void CRN_Session::SetAttribute(const char* name, const NetAttribute& attribute) {
  if (m_createFormat == nullptr) return;
  if (!m_createFormat->AddAttribute(name, attribute)) {
    SessionLog().Error("session: attribute \"%s\" not published: the row holds %d attributes or the name is not usable",
                       name != nullptr ? name : "", int(NetAttributeContainer<NetAttributeKey, NetAttribute>::kMaxEntries));
    return;
  }
  if (m_hosting) RebuildRow();
}

bool CRN_Session::IsBusy() const {
  const int32_t state = m_state;
  return state == kCreating || state == kJoining || state == kDeleting;
}

void CRN_Session::WriteStats(const StatsWriteSet* writeSet, int32_t* completionSlot) {
  m_stats.WriteStats(writeSet, completionSlot);
}

void CRN_Session::Reset() {
  RakNet::seedMT(static_cast<uint32_t>(std::time(nullptr)));
  m_totalPublic = m_totalPrivate = m_filledPublic = m_filledPrivate = 0;
  m_started = false;
  m_hosting = false;
  m_joinInProgress = false;
  m_secondCreateFlag = false;
  m_status = 0;
  std::lock_guard<std::recursive_mutex> hold(m_memberLock);
  m_members.clear();
  m_mesh->ResetHostCalculation();
  m_mesh->Clear();
  m_pendingPunches.clear();
}

void CRN_Session::OpenNATTo(uint64_t guid) {
  std::lock_guard<std::recursive_mutex> hold(m_memberLock);
  for (uint64_t pending : m_pendingPunches) {
    if (pending == guid) return;
  }
  RakNet::RakNetGUID target;
  target.g = guid;
  target.systemIndex = 0xFFFF;
  if (!m_punchthrough->OpenNAT(target, m_serverAddress)) {
    SessionLog().Error("session: no NAT path asked for %016llx: not connected to the punch-through server",
                       static_cast<unsigned long long>(guid));
  }
  m_pendingPunches.push_back(guid);
}

size_t CRN_Session::GetMemberCount() const {
  std::lock_guard<std::recursive_mutex> hold(m_memberLock);
  return m_members.size();
}

size_t CRN_Session::GetPendingPunchCount() const {
  std::lock_guard<std::recursive_mutex> hold(m_memberLock);
  return m_pendingPunches.size();
}

void CRN_Session::ReadReplies() {
  RakNet::CRN_System* system = RakNet::CRN_System::GetInstance();
  if (system == nullptr) return;
  RakNet::TCPInterface* tcp = system->GetTCPInterface();
  tcp->HasNewIncomingConnection();
  while (RakNet::Packet* packet = tcp->Receive()) tcp->DeallocatePacket(packet);
  tcp->HasLostConnection();
  tcp->HasCompletedConnectionAttempt();
  std::lock_guard<std::mutex> sent(m_sentLock);
  std::lock_guard<std::recursive_mutex> hold(system->GetHTTPConnectionLock());
  RakNet::HTTPConnection2* http = system->GetHTTPConnection();
  if (http == nullptr) return;
  for (size_t i = 0; i < m_sent.size();) {
    RakNet::RakString reply;
    int offset = -1;
    if (!http->GetResponseTo(RakNet::RakString(m_sent[i].c_str()), reply, offset)) {
      ++i;
      continue;
    }
    const bool post = m_sent[i].compare(0, 5, "POST ") == 0;
    m_sent.erase(m_sent.begin() + static_cast<long>(i));
    if (!post || !m_hosting || m_state != kCreating) continue;
    std::string why;
    if (offset < 0 || static_cast<size_t>(offset) >= reply.GetLength()) {
      why = reply.IsEmpty() ? "no reply" : "a reply without a body";
    } else if (IsConfirmation(reply.Text().substr(static_cast<size_t>(offset)), why)) {
      if (m_lostServer) {
        why = "the punch-through server is lost";
      } else {
        m_state = kReady;
        continue;
      }
    }
    SessionLog().Error("session row not confirmed by %s: %s", m_matchMakingHost.c_str(), why.c_str());
  }
  // The removal is complete once its reply and every earlier one is in.
  if (m_state == kDeleting && m_deleteSent && m_sent.empty()) {
    m_rowId = 0;
    m_state = kIdle;
    m_deleteSent = false;
  }
}

int CRN_Session::Update() {
  if (m_stats.IsBusy()) m_stats.Update();
  m_busyGate = OnlineManagerBusyTest();
  if (!m_busyGate) ReadReplies();
  int result = 0;
  if (m_peer == nullptr) return result;
  while (RakNet::Packet* packet = m_peer->Receive()) {
    HandlePacket(packet, result);
    m_peer->DeallocatePacket(packet);
    if (result != 0) break;
  }
  return result;
}

void CRN_Session::HandlePacket(RakNet::Packet* packet, int& result) {
  if (packet->length == 0) return;
  const RakNet::SystemAddress& from = packet->systemAddress;
  switch (packet->data[0]) {
    case RakNet::ID_CONNECTION_REQUEST_ACCEPTED:
      if (RakNet::IsSameAddress(from, m_hostSystemAddress)) m_mesh->ResetHostCalculation();
      if (m_lostServer) {
        m_lostServer = false;
        m_wakeSignal.notify_all();
        m_serverAddress = from;
        m_state = kIdle;
      } else if (m_firstConnection) {
        m_serverAddress = from;
        JoinThread(m_portMapping.thread);
        m_portMapping.running = true;
        m_portMapping.thread = std::thread([this] { PortMappingLoop(); });
        Pin(m_portMapping.thread);
        m_punchthrough->FindRouterPortStride(m_serverAddress);
        m_firstConnection = false;
        m_state = kIdle;
      }
      return;
    case RakNet::ID_ALREADY_CONNECTED:
      if (m_state == kJoining && !m_lostServer) {
        m_hostAddress = UGNetAddress(packet->guid.g, from.address, from.port);
        m_state = kReady;
      }
      return;
    case RakNet::ID_NEW_INCOMING_CONNECTION:
      if (m_mesh->IsHostSystem()) m_mesh->StartVerifiedJoin(packet->guid);
      return;
    case RakNet::ID_CONNECTION_LOST:
      if (!RakNet::IsSameAddress(from, m_serverAddress)) return;
      SessionLog().Error("session: the connection to the punch-through server is lost; reconnecting every %u s",
                         kReconnectWaitMs / 1000);
      m_lostServer = true;
      if (!m_reconnect.running) {
        JoinThread(m_reconnect.thread);
        m_reconnect.running = true;
        m_reconnect.thread = std::thread([this] { ReconnectLoop(); });
        Pin(m_reconnect.thread);
      }
      result = -1;
      return;
    case RakNet::ID_NAT_PUNCHTHROUGH_FAILED: {
      std::lock_guard<std::recursive_mutex> hold(m_memberLock);
      std::erase(m_pendingPunches, packet->guid.g);
      return;
    }
    case RakNet::ID_NAT_PUNCHTHROUGH_SUCCEEDED: {
      const std::string address = AddressText(from.address);
      const unsigned short port = ntohs(from.port);
      if (m_state == kJoining) {
        m_hostSystemAddress = from;
        m_peer->Connect(address.c_str(), port, nullptr, 0, nullptr, 0, 12, 500, 0);
        m_hostAddress = UGNetAddress(packet->guid.g, from.address, from.port);
        m_state = kReady;
        return;
      }
      if (m_hosting) return;
      m_peer->Connect(address.c_str(), port, nullptr, 0, nullptr, 0, 12, 500, 0);
      std::lock_guard<std::recursive_mutex> hold(m_memberLock);
      std::erase(m_pendingPunches, packet->guid.g);
      for (INetSessionMember* member : m_members) {
        if (member->GetNodeId() == packet->guid.g) member->SetResolvedAddress(UGNetAddress(packet->guid.g, from.address, from.port));
      }
      return;
    }
    case RakNet::ID_FCM2_VERIFIED_JOIN_START: {
      std::vector<RakNet::SystemAddress> addresses;
      std::vector<RakNet::RakNetGUID> guids;
      m_mesh->GetVerifiedJoinRequiredProcessingList(packet->guid, addresses, guids);
      return;
    }
    case RakNet::ID_FCM2_VERIFIED_JOIN_CAPABLE: m_mesh->RespondOnVerifiedJoinCapable(packet, true, nullptr); return;
    default: return;
  }
}

}  // namespace NET
