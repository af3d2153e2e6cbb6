// The hosted session's row (posted, confirmed, kept, removed) against the loopback HTTP server, its
// refusals of bad replies, the peer's connections, the NAT paths and verified join through a
// loopback punch-through server, and the port mapping on a machine without a router.
#include <gtest/gtest.h>
#include <jansson.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "genericlib/files/FileLayer.h"
#include "genericlib/files/MixerFileSystem.h"
#include "net/CRN_System.h"
#include "net/session/CRN_NetHost.h"
#include "net/session/CRN_Session.h"
#include "net/session/INetSessionMember.h"
#include "net/tests/LogCapture.h"
#include "net/tests/LoopbackServer.h"
#include "net/tests/PunchthroughServer.h"
#include "raknet/FullyConnectedMesh2.h"
#include "raknet/HTTPConnection2.h"
#include "raknet/NatPunchthroughClient.h"
#include "raknet/RakPeerInterface.h"
#include "raknet/TCPInterface.h"

namespace SessionRowTests {

using NET::CRN_NetSessionCreateFormat;
using NET::CRN_Session;
using NET::NetAttribute;
using NetTests::LoopbackServer;

struct NetworkLogCapture : NetTests::LogCapture {
  NetworkLogCapture() : LogCapture("/LIBS/NETWORK") {}
};

json_t* Parse(const std::string& text) {
  json_error_t error;
  json_t* value = json_loads(text.c_str(), JSON_REJECT_DUPLICATES, &error);
  EXPECT_NE(value, nullptr) << text << ": " << error.text;
  return value;
}

std::string Body(const std::string& request) {
  const size_t end = request.find("\r\n\r\n");
  return end == std::string::npos ? std::string() : request.substr(end + 4);
}

// Polls the condition every 5 ms, at most the time; true once it holds.
bool Within(std::chrono::milliseconds limit, const std::function<bool()>& condition) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

uint16_t FreeUdpPort() {
  const int s = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
  close(s);
  return ntohs(address.sin_port);
}

class FakeMember : public NET::INetSessionMember {
 public:
  FakeMember(uint64_t id, bool host, bool privateSlot) : m_id(id), m_host(host), m_private(privateSlot) {}
  uint64_t GetNodeId() const override { return m_id; }
  bool IsHostMember() const override { return m_host; }
  bool UsesPrivateSlot() const override { return m_private; }
  bool IsInGame() const override { return false; }
  void SetResolvedAddress(const NET::UGNetAddress& address) override {
    m_address = address;
    m_resolved = true;
  }
  const NET::UGNetAddress& GetResolvedAddress() const override { return m_address; }
  bool IsResolved() const override { return m_resolved; }
  int GetPlayerCount() const override { return 0; }
  NET::INetSessionPlayer* GetPlayer(int) const override { return nullptr; }

 private:
  uint64_t m_id;
  bool m_host;
  bool m_private;
  NET::UGNetAddress m_address;
  bool m_resolved = false;
};

CRN_NetSessionCreateFormat Format() {
  CRN_NetSessionCreateFormat format;
  format.m_matchType = -3;
  format.m_gameMode = 7;
  format.m_totalPublic = 10;
  format.m_totalPrivate = 2;
  format.m_joinInProgress = 1;
  format.m_secondCreateFlag = 1;
  return format;
}

TEST(SessionRowBody, HoldsTheFixedMembersThenThePublishableAttributes) {
  const std::string plain = CRN_Session::FormRowBody("Trelmo", 0xF000000000000001ull, true, -3, 0xFFFFFFF0u, 10, 2,
                                                     4, 1, nullptr);
  json_t* row = Parse(plain);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(json_object_size(row), 11u);
  EXPECT_STREQ(json_string_value(json_object_get(row, "__gameId")), "Trelmo");
  EXPECT_EQ(json_integer_value(json_object_get(row, "__clientReqId")), 0);
  EXPECT_EQ(static_cast<uint64_t>(json_integer_value(json_object_get(row, "__rowId"))), 0xF000000000000001ull);
  EXPECT_EQ(json_integer_value(json_object_get(row, "__timeoutSec")), 25);
  EXPECT_TRUE(json_is_true(json_object_get(row, "m_bStarted")));
  EXPECT_EQ(json_integer_value(json_object_get(row, "mi_eSessionMatchType")), -3);  // sign-extended
  EXPECT_EQ(json_integer_value(json_object_get(row, "mi_uiGameMode")), 0xFFFFFFF0ll);  // unsigned
  EXPECT_EQ(json_integer_value(json_object_get(row, "TOTALPUBLIC")), 10);
  EXPECT_EQ(json_integer_value(json_object_get(row, "TOTALPRIVATE")), 2);
  EXPECT_EQ(json_integer_value(json_object_get(row, "FILLEDPUBLIC")), 4);
  EXPECT_EQ(json_integer_value(json_object_get(row, "FILLEDPRIVATE")), 1);
  json_decref(row);

  CRN_NetSessionCreateFormat format;
  format.AddAttribute("custom", NetAttribute(int32_t(4)));
  NetAttribute wide;
  wide.SetInt64(0x123456789ll);
  format.AddAttribute("wide", wide);
  NetAttribute map;
  map.SetText("Dunes");
  format.AddAttribute("GS_SYS_KEY_MAPNAME", map);
  format.AddAttribute("speed", NetAttribute(1.5f));
  const unsigned char bytes[3] = {1, 2, 3};
  format.AddAttribute("blob", NetAttribute(bytes, 3, false));
  format.AddAttribute("empty", NetAttribute());
  format.AddAttribute("custom", NetAttribute(int32_t(9)));  // a newer value of the same name
  row = Parse(CRN_Session::FormRowBody("G", 1, false, 0, 0, 0, 0, 0, 0, &format));
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(json_object_size(row), 14u);
  EXPECT_EQ(json_integer_value(json_object_get(row, "custom")), 9);
  EXPECT_EQ(json_integer_value(json_object_get(row, "wide")), 0x123456789ll);
  EXPECT_STREQ(json_string_value(json_object_get(row, "GS_SYS_KEY_MAPNAME")), "Dunes");
  for (const char* left : {"speed", "blob", "empty"}) EXPECT_EQ(json_object_get(row, left), nullptr) << left;
  json_decref(row);
}

TEST(SessionRowRequests, DeleteNamesTheRowAndClosesTheConnection) {
  EXPECT_EQ(CRN_Session::FormDeleteRequestText("mm.host", "Trelmo", 18446744073709551615ull),
            "DELETE /testServer?__gameId=Trelmo&__rowId=18446744073709551615 HTTP/1.1\r\nContent-Length: 0\r\n"
            "Host: mm.host\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(CRN_Session::FormDeleteRequestText("", "G", 1), "");
}

TEST(SessionRowRequests, OnlyAnObjectLedByPostConfirms) {
  struct Case {
    const char* body;
    bool confirms;
  };
  const Case cases[] = {
      {R"({"POST":{"__rowId":1}})", true},
      {R"({"post":0,"GET":[]})", true},
      {R"({"GET":[],"POST":{}})", false},
      {R"({})", false},
      {R"(["POST"])", false},
      {R"("POST")", false},
      {R"({"POST":1,"POST":2})", false},
      {R"({"POST":)", false},
      {"", false},
  };
  for (const Case& c : cases) {
    std::string why;
    EXPECT_EQ(CRN_Session::IsConfirmation(c.body, why), c.confirms) << c.body;
    if (!c.confirms) {
      EXPECT_FALSE(why.empty()) << c.body;
    }
  }
}

// A back-end system in a folder whose "Data/BackEnd.ini" names the loopback servers, and the peer on
// a free port of its own.
class SessionExchange : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(CMixerFileSystem::Create(), nullptr);
    SetDefaultFileDevice(kFileDeviceFolders);
    m_old = std::filesystem::current_path();
    m_dir = std::filesystem::temp_directory_path() / ("zeph_srow_" + std::to_string(::getpid()));
    std::filesystem::create_directories(m_dir / "Data");
    std::filesystem::current_path(m_dir);
    ASSERT_TRUE(RakNet::CRN_System::Create("Trelmo", "key"));
    // Discovery waits several seconds for routers; only the test of the mapping itself does.
    CRN_Session::SetPortMapper([](uint16_t, std::string& why) {
      why = "no router in the tests";
      return false;
    });
  }
  void TearDown() override {
    CRN_Session::SetPortMapper(nullptr);
    RakNet::CRN_System::Destroy();
    std::filesystem::current_path(m_old);
    std::filesystem::remove_all(m_dir);
  }
  void UseHosts(const std::string& matchMaking, const std::string& punchthrough = "") {
    std::ofstream(m_dir / "Data" / "BackEnd.ini") << "[BACKEND]\nMATCHMAKING_HOST = " << matchMaking
                                                   << "\nNATPUNCH_HOST = " << punchthrough
                                                   << "\nPEER_PORT = " << FreeUdpPort() << "\n";
  }
  // Updates the session every 5 ms until the condition holds (at most the time).
  static bool Pump(CRN_Session& session, std::chrono::milliseconds limit, const std::function<bool()>& condition) {
    return Within(limit, [&] {
      session.Update();
      return condition();
    });
  }
  static LoopbackServer::Answer Confirm() {
    return [](int s, const std::string& request) {
      const std::string body = request.rfind("POST ", 0) == 0 ? R"({"POST":{"ok":1}})" : "";
      LoopbackServer::Write(s, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
      return true;
    };
  }
  std::filesystem::path m_old;
  std::filesystem::path m_dir;
};

TEST_F(SessionExchange, RowIsPostedConfirmedRepostedOnChangeAndRemovedOnce) {
  LoopbackServer server(Confirm());
  UseHosts(server.Host());
  CRN_Session session;
  ASSERT_EQ(session.GetState(), CRN_Session::kIdle);
  EXPECT_EQ(session.Create(Format()), 0);
  EXPECT_TRUE(session.IsBusy());
  EXPECT_TRUE(session.AllowsJoinInProgress());
  EXPECT_TRUE(session.GetSecondCreateFlag());
  ASSERT_TRUE(Pump(session, std::chrono::seconds(5), [&] { return session.IsReady(); }));
  const uint64_t rowId = RakNet::CRN_System::GetInstance()->GetRakPeer()->GetMyGUID().g;
  EXPECT_EQ(session.GetRowId(), rowId);
  std::vector<std::string> requests = server.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].rfind("POST /testServer HTTP/1.1\r\n", 0), 0u) << requests[0];
  EXPECT_NE(requests[0].find("Content-Type: text/plain; charset=UTF-8\r\n"), std::string::npos);
  EXPECT_EQ(requests[0].find("__devId"), std::string::npos);  // session rows are not signed
  json_t* row = Parse(Body(requests[0]));
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(json_object_size(row), 11u);
  EXPECT_EQ(static_cast<uint64_t>(json_integer_value(json_object_get(row, "__rowId"))), rowId);
  EXPECT_EQ(json_integer_value(json_object_get(row, "mi_eSessionMatchType")), -3);
  json_decref(row);

  // The row a searcher reads back is a host.
  row = Parse(Body(requests[0]));
  std::string why;
  EXPECT_TRUE(NET::CRN_NetHost::CheckRow(row, why)) << why;
  json_decref(row);

  // A change goes out at once, with the newer attribute and the player counted.
  NetAttribute map;
  map.SetText("Dunes");
  session.SetAttribute("GS_SYS_KEY_MAPNAME", map);
  FakeMember joiner(77, false, true);
  session.AddMember(&joiner);
  EXPECT_EQ(session.GetFilledPrivate(), 1);
  EXPECT_EQ(session.GetMemberCount(), 0u);  // the host keeps no member list
  ASSERT_TRUE(Pump(session, std::chrono::seconds(5), [&] {
    const auto all = server.Requests();
    return !all.empty() && all.back().find("\"FILLEDPRIVATE\": 1") != std::string::npos;
  }));
  EXPECT_NE(server.Requests().back().find("\"GS_SYS_KEY_MAPNAME\": \"Dunes\""), std::string::npos);

  session.RemoveRow();
  EXPECT_EQ(session.GetState(), CRN_Session::kDeleting);
  ASSERT_TRUE(Pump(session, std::chrono::seconds(5), [&] { return session.GetState() == CRN_Session::kIdle; }));
  EXPECT_EQ(session.GetRowId(), 0u);
  // Let a second removal show itself if there were one.
  Pump(session, std::chrono::milliseconds(200), [] { return false; });
  requests = server.Requests();
  int deletes = 0;
  for (const std::string& r : requests) deletes += r.rfind("DELETE ", 0) == 0 ? 1 : 0;
  EXPECT_EQ(deletes, 1);
  EXPECT_EQ(requests.back().rfind("DELETE /testServer?__gameId=Trelmo&__rowId=" + std::to_string(rowId) + " HTTP/1.1", 0),
            0u)
      << requests.back();
}

TEST_F(SessionExchange, AConfirmedRowIsRepostedUnchangedEachKeepAlivePeriod) {
  LoopbackServer server(Confirm());
  UseHosts(server.Host());
  CRN_Session::SetKeepAliveInterval(150);
  {
    CRN_Session session;
    session.Create(Format());
    ASSERT_TRUE(Pump(session, std::chrono::seconds(5), [&] { return session.IsReady(); }));
    Pump(session, std::chrono::milliseconds(1000), [] { return false; });
    const std::vector<std::string> requests = server.Requests();
    // About one a period: neither silent nor sent in a loop.
    EXPECT_GE(requests.size(), 3u);
    EXPECT_LE(requests.size(), 12u);
    for (const std::string& r : requests) EXPECT_EQ(r, requests.front());
    EXPECT_TRUE(session.IsReady());
  }
  CRN_Session::SetKeepAliveInterval(0);
}

TEST_F(SessionExchange, HostileOrMissingConfirmationsLeaveTheRowUnconfirmed) {
  struct Case {
    const char* name;
    std::string reply;  // empty: the connection is held open past the exchange limit
  };
  const Case cases[] = {
      {"not JSON", "HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nnot json!"},
      {"another first key", "HTTP/1.1 200 OK\r\nContent-Length: 20\r\n\r\n{\"GET\":[],\"POST\":1}"},
      {"no body", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"},
      {"a lying length", "HTTP/1.1 200 OK\r\nContent-Length: 99999999\r\n\r\n{}"},
      {"no answer", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LoopbackServer server([&](int s, const std::string&) {
      if (c.reply.empty()) return false;
      LoopbackServer::Write(s, c.reply);
      return true;
    });
    UseHosts(server.Host());
    NetworkLogCapture log;
    {
      CRN_Session session;
      RakNet::CRN_System::GetInstance()->GetHTTPConnection()->SetExchangeLimitMs(400);
      session.Create(Format());
      // The exchange ends (its reply read, or given up) and the row stays unconfirmed.
      Pump(session, std::chrono::milliseconds(1500), [] { return false; });
      EXPECT_EQ(session.GetState(), CRN_Session::kCreating);
      EXPECT_FALSE(session.IsReady());
      // A removal still completes: every sent request is answered or given up.
      session.RemoveRow();
      EXPECT_TRUE(Pump(session, std::chrono::seconds(3), [&] { return session.GetState() == CRN_Session::kIdle; }));
    }
    EXPECT_NE(log.Stop().find("session row not confirmed"), std::string::npos);
  }
}

TEST_F(SessionExchange, WithoutAMatchMakingHostNothingIsSentAndTheRowWaits) {
  UseHosts("");
  NetworkLogCapture log;
  {
    CRN_Session session;
    session.Create(Format());
    Pump(session, std::chrono::milliseconds(100), [] { return false; });
    EXPECT_EQ(session.GetState(), CRN_Session::kCreating);
  }
  const std::string text = log.Stop();
  EXPECT_NE(text.find("no match-making host set (MATCHMAKING_HOST)"), std::string::npos) << text;
  EXPECT_NE(text.find("no NAT punch-through server set"), std::string::npos) << text;
}

TEST_F(SessionExchange, NoRouterMeansNoMappingAndTheSessionGoesOn) {
  std::string why;
  const auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE(CRN_Session::MapPortByUpnp(FreeUdpPort(), why));
  EXPECT_FALSE(why.empty());
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));

  // The mapping runs after the first connection to the punch-through server.
  CRN_Session::SetPortMapper(nullptr);
  LoopbackServer rows(Confirm());
  NetTests::PunchthroughServer punch;
  UseHosts(rows.Host(), punch.Host());
  CRN_Session session;
  ASSERT_TRUE(Pump(session, std::chrono::seconds(3), [&] { return RakNet::IsAssigned(session.GetServerAddress()); }));
  EXPECT_EQ(ntohs(session.GetServerAddress().port), punch.Port());
  bool mapped = true;
  ASSERT_TRUE(Pump(session, std::chrono::seconds(20), [&] { return session.PortMappingDone(&mapped); }));
  EXPECT_FALSE(mapped);
  session.Create(Format());
  EXPECT_TRUE(Pump(session, std::chrono::seconds(5), [&] { return session.IsReady(); }));
}

// A peer and the packets it handed out, with their senders' GUIDs and addresses.
struct PumpedPeer {
  RakNet::RakPeerInterface peer;
  std::vector<RakNet::Packet> packets;  // data not kept: the id is in `ids`
  std::vector<uint8_t> ids;
  void Pump() {
    while (RakNet::Packet* packet = peer.Receive()) {
      ids.push_back(packet->data[0]);
      packets.push_back(*packet);
      packets.back().data = nullptr;
      peer.DeallocatePacket(packet);
    }
  }
  // The last packet of the id, or null.
  const RakNet::Packet* Last(uint8_t id) const {
    for (size_t i = ids.size(); i-- > 0;) {
      if (ids[i] == id) return &packets[i];
    }
    return nullptr;
  }
};

// Pumps both peers until a has handed out a packet of the id (at most 2 s).
bool Until(PumpedPeer& a, PumpedPeer& b, uint8_t id) {
  return Within(std::chrono::seconds(2), [&] {
    a.Pump();
    b.Pump();
    return a.Last(id) != nullptr;
  });
}

TEST(PeerConnections, AreAcceptedRefusedClosedAndLost) {
  const RakNet::SocketDescriptor local(0, "127.0.0.1");
  PumpedPeer a;
  PumpedPeer b;
  ASSERT_EQ(a.peer.Startup(4, &local, 1), RakNet::RAKNET_STARTED);
  ASSERT_EQ(b.peer.Startup(4, &local, 1), RakNet::RAKNET_STARTED);
  const uint16_t port = b.peer.GetBoundPort();

  // b takes no incoming connections yet.
  ASSERT_EQ(a.peer.Connect("127.0.0.1", port, nullptr, 0, nullptr, 0, 3, 50), RakNet::CONNECTION_ATTEMPT_STARTED);
  EXPECT_TRUE(Until(a, b, RakNet::ID_NO_FREE_INCOMING_CONNECTIONS));

  b.peer.SetMaximumIncomingConnections(1);
  ASSERT_EQ(a.peer.Connect("127.0.0.1", port, nullptr, 0, nullptr, 0, 3, 50, 300), RakNet::CONNECTION_ATTEMPT_STARTED);
  EXPECT_EQ(a.peer.Connect("127.0.0.1", port, nullptr, 0), RakNet::CONNECTION_ATTEMPT_ALREADY_IN_PROGRESS);
  ASSERT_TRUE(Until(a, b, RakNet::ID_CONNECTION_REQUEST_ACCEPTED));
  ASSERT_TRUE(Until(b, a, RakNet::ID_NEW_INCOMING_CONNECTION));
  const RakNet::SystemAddress toB = a.Last(RakNet::ID_CONNECTION_REQUEST_ACCEPTED)->systemAddress;
  EXPECT_EQ(a.Last(RakNet::ID_CONNECTION_REQUEST_ACCEPTED)->guid.g, b.peer.GetMyGUID().g);
  EXPECT_EQ(b.Last(RakNet::ID_NEW_INCOMING_CONNECTION)->guid.g, a.peer.GetMyGUID().g);
  EXPECT_EQ(a.peer.Connect("127.0.0.1", port, nullptr, 0), RakNet::ALREADY_CONNECTED_TO_ENDPOINT);
  EXPECT_TRUE(RakNet::IsSameAddress(a.peer.GetSystemAddressFromGuid(b.peer.GetMyGUID()), toB));

  // A user message arrives; one that does not fit a datagram is not sent.
  const char message[] = {static_cast<char>(RakNet::ID_USER_PACKET_ENUM), 'h', 'i'};
  EXPECT_TRUE(a.peer.Send(message, 3, RakNet::HIGH_PRIORITY, RakNet::RELIABLE, 0, toB));
  EXPECT_TRUE(Until(b, a, RakNet::ID_USER_PACKET_ENUM));
  EXPECT_EQ(b.Last(RakNet::ID_USER_PACKET_ENUM)->length, 3u);
  const std::string huge(RakNet::RakPeerInterface::kMaxFrameData + 1, 'x');
  EXPECT_FALSE(a.peer.Send(huge.c_str(), static_cast<int>(huge.size()), RakNet::HIGH_PRIORITY, RakNet::RELIABLE, 0, toB));

  // Closed with a notice: the other side is told.
  a.peer.CloseConnection(toB, true);
  EXPECT_TRUE(Until(b, a, RakNet::ID_DISCONNECTION_NOTIFICATION));
  EXPECT_EQ(b.peer.GetConnectionCount(), 0u);

  // Connected again, then b goes away: a loses the connection after its time-out.
  ASSERT_EQ(a.peer.Connect("127.0.0.1", port, nullptr, 0, nullptr, 0, 3, 50, 300), RakNet::CONNECTION_ATTEMPT_STARTED);
  a.ids.clear();
  a.packets.clear();
  ASSERT_TRUE(Until(a, b, RakNet::ID_CONNECTION_REQUEST_ACCEPTED));
  b.peer.Shutdown();
  EXPECT_TRUE(Until(a, b, RakNet::ID_CONNECTION_LOST));

  // Nobody there: every attempt goes unanswered.
  ASSERT_EQ(a.peer.Connect("127.0.0.1", port, nullptr, 0, nullptr, 0, 3, 30), RakNet::CONNECTION_ATTEMPT_STARTED);
  EXPECT_TRUE(Until(a, b, RakNet::ID_CONNECTION_ATTEMPT_FAILED));
  EXPECT_EQ(a.peer.Connect("no.such.host.invalid", 5, nullptr, 0), RakNet::CANNOT_RESOLVE_DOMAIN_NAME);
}

// The other machine: a peer of its own with the punch-through client and the mesh plug-in.
struct RemoteMachine {
  RemoteMachine() {
    const RakNet::SocketDescriptor socket(0, "127.0.0.1");
    EXPECT_EQ(peer.Startup(8, &socket, 1), RakNet::RAKNET_STARTED);
    peer.SetMaximumIncomingConnections(8);
    peer.AttachPlugin(&mesh);
    peer.AttachPlugin(&punch);
  }
  ~RemoteMachine() {
    peer.DetachPlugin(&mesh);
    peer.DetachPlugin(&punch);
    peer.Shutdown();
  }
  // Reads its packets; true when one of the id came.
  bool Pump(uint8_t wanted) {
    bool seen = false;
    while (RakNet::Packet* packet = peer.Receive()) {
      if (packet->data[0] == wanted) seen = true;
      // As the host's session does.
      if (packet->data[0] == RakNet::ID_NEW_INCOMING_CONNECTION && mesh.IsHostSystem()) mesh.StartVerifiedJoin(packet->guid);
      if (packet->data[0] == RakNet::ID_FCM2_VERIFIED_JOIN_CAPABLE) mesh.RespondOnVerifiedJoinCapable(packet, true, nullptr);
      peer.DeallocatePacket(packet);
    }
    return seen;
  }
  RakNet::RakPeerInterface peer;
  RakNet::FullyConnectedMesh2 mesh;
  RakNet::NatPunchthroughClient punch;
};

class FoundHost : public NET::INetHost {
 public:
  explicit FoundHost(uint64_t rowId) : m_rowId(rowId) {}
  int32_t GetTotalPublic() const override { return 6; }
  int32_t GetTotalPrivate() const override { return 1; }
  int32_t GetFreePublic() const override { return 6; }
  int32_t GetFreePrivate() const override { return 1; }
  int32_t GetFilledPrivate() const override { return 0; }
  int32_t GetFilledPublic() const override { return 0; }
  int32_t GetFilledTotal() const override { return 0; }
  void GetAttribute(NetAttribute& out, const char*) const override { out = NetAttribute(); }
  const char16_t* GetName(int& length) const override {
    length = 0;
    return u"";
  }
  int32_t GetMatchType() const override { return 2; }
  int32_t GetGameMode() const override { return 5; }
  int32_t GetExtraInfo() const override { return 0; }
  bool IsStarted() const override { return false; }
  int32_t GetAttributeInt32(const char*) const override { return 0; }
  int64_t GetAttributeInt64(const char*) const override { return 0; }
  int32_t GetAttributeFlag(const char*) const override { return 0; }
  uint64_t GetRowId() const override { return m_rowId; }

 private:
  uint64_t m_rowId;
};

TEST_F(SessionExchange, JoinOpensANatPathToTheHostThroughTheServer) {
  LoopbackServer rows(Confirm());
  NetTests::PunchthroughServer server;
  UseHosts(rows.Host(), server.Host());
  RemoteMachine host;
  ASSERT_EQ(host.peer.Connect("127.0.0.1", server.Port(), nullptr, 0), RakNet::CONNECTION_ATTEMPT_STARTED);
  ASSERT_TRUE(Within(std::chrono::seconds(3), [&] { return host.Pump(RakNet::ID_CONNECTION_REQUEST_ACCEPTED); }));
  CRN_Session session;
  ASSERT_TRUE(Pump(session, std::chrono::seconds(3), [&] { return RakNet::IsAssigned(session.GetServerAddress()); }));

  // A host the server does not know: the path fails and the join keeps waiting (its task times out).
  EXPECT_EQ(session.Join(FoundHost(0x1234)), 0);
  EXPECT_EQ(session.GetState(), CRN_Session::kJoining);
  Pump(session, std::chrono::milliseconds(300), [] { return false; });
  EXPECT_EQ(session.GetState(), CRN_Session::kJoining);

  EXPECT_EQ(session.Join(FoundHost(host.peer.GetMyGUID().g)), 0);
  EXPECT_EQ(session.GetTotalPublic(), 6);
  ASSERT_TRUE(Pump(session, std::chrono::seconds(5), [&] {
    host.Pump(0);
    return session.IsReady();
  }));
  EXPECT_EQ(session.GetHostAddress().m_id, host.peer.GetMyGUID().g);
  EXPECT_EQ(ntohs(session.GetHostAddress().m_port), host.peer.GetBoundPort());
  // The joiner connects to the host it reached; the host, as the mesh's host, verifies the join.
  ASSERT_TRUE(Pump(session, std::chrono::seconds(5), [&] {
    host.Pump(0);
    return host.mesh.GetParticipantCount() == 1;
  }));
  EXPECT_TRUE(host.mesh.IsHostSystem());
  EXPECT_TRUE(Pump(session, std::chrono::seconds(3), [&] {
    host.Pump(0);
    return !session.GetMesh()->IsHostSystem();
  }));
  EXPECT_EQ(session.GetMesh()->GetHostSystem().g, host.peer.GetMyGUID().g);

  EXPECT_EQ(host.mesh.GetParticipantCount(), 1u);

  // Leaving as a non-host closes the connection to the host.
  session.RemoveRow();
  EXPECT_TRUE(Pump(session, std::chrono::seconds(3), [&] { return session.GetState() == CRN_Session::kIdle; }));
}

TEST_F(SessionExchange, AHostingSessionVerifiesTheJoinOfANewConnection) {
  LoopbackServer rows(Confirm());
  UseHosts(rows.Host());
  CRN_Session session;
  session.Create(Format());
  RemoteMachine joiner;
  const uint16_t port = RakNet::CRN_System::GetInstance()->GetRakPeer()->GetBoundPort();
  ASSERT_EQ(joiner.peer.Connect("127.0.0.1", port, nullptr, 0), RakNet::CONNECTION_ATTEMPT_STARTED);
  ASSERT_TRUE(Pump(session, std::chrono::seconds(5), [&] {
    joiner.Pump(0);
    return !joiner.mesh.IsHostSystem();
  }));
  EXPECT_EQ(joiner.mesh.GetHostSystem().g, session.GetRowId());
  EXPECT_EQ(joiner.mesh.GetParticipantCount(), 1u);
  EXPECT_TRUE(session.GetMesh()->IsHostSystem());
  EXPECT_EQ(session.GetMesh()->GetParticipantCount(), 1u);
}

TEST_F(SessionExchange, PunchesToMembersResolveThemAndUnknownOnesOnlyLeaveTheList) {
  LoopbackServer rows(Confirm());
  NetTests::PunchthroughServer server;
  UseHosts(rows.Host(), server.Host());
  RemoteMachine other;
  ASSERT_EQ(other.peer.Connect("127.0.0.1", server.Port(), nullptr, 0), RakNet::CONNECTION_ATTEMPT_STARTED);
  ASSERT_TRUE(Within(std::chrono::seconds(3), [&] { return other.Pump(RakNet::ID_CONNECTION_REQUEST_ACCEPTED); }));
  CRN_Session session;
  ASSERT_TRUE(Pump(session, std::chrono::seconds(3), [&] { return RakNet::IsAssigned(session.GetServerAddress()); }));
  session.Reset();  // not hosting

  const uint64_t otherId = other.peer.GetMyGUID().g;
  FakeMember member(otherId, false, false);
  FakeMember stranger(0x5151, false, false);
  session.AddMember(&member);
  session.AddMember(&stranger);
  EXPECT_EQ(session.GetMemberCount(), 2u);
  EXPECT_EQ(session.GetFilledPublic(), 2);
  session.OpenNATTo(otherId);
  session.OpenNATTo(otherId);  // asked once
  EXPECT_EQ(session.GetPendingPunchCount(), 1u);
  ASSERT_TRUE(Pump(session, std::chrono::seconds(5), [&] {
    other.Pump(0);
    return member.IsResolved();
  }));
  EXPECT_EQ(server.Requests(), 1);
  EXPECT_EQ(ntohs(member.GetResolvedAddress().m_port), other.peer.GetBoundPort());
  EXPECT_FALSE(stranger.IsResolved());
  EXPECT_EQ(session.GetPendingPunchCount(), 0u);

  // A GUID the server does not know fails and leaves the list.
  session.OpenNATTo(0x5151);
  EXPECT_EQ(session.GetPendingPunchCount(), 1u);
  EXPECT_TRUE(Pump(session, std::chrono::seconds(3), [&] { return session.GetPendingPunchCount() == 0; }));

  session.RemoveMember(&member);
  EXPECT_EQ(session.GetMemberCount(), 1u);
  EXPECT_EQ(session.GetFilledPublic(), 1);
}

TEST_F(SessionExchange, DamagedServerMessagesAndStrayDatagramsAreDroppedWithALogLine) {
  LoopbackServer rows(Confirm());
  NetTests::PunchthroughServer server;
  UseHosts(rows.Host(), server.Host());
  NetworkLogCapture log;
  {
    CRN_Session session;
    ASSERT_TRUE(Pump(session, std::chrono::seconds(3), [&] { return RakNet::IsAssigned(session.GetServerAddress()); }));
    server.AnswerDamaged();
    session.OpenNATTo(0x99);
    const uint16_t port = RakNet::CRN_System::GetInstance()->GetRakPeer()->GetBoundPort();
    const int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const char junk[] = "\xA7\x5C\x63 not a frame";
    sendto(s, junk, sizeof junk, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    close(s);
    // A machine that connects and sends mesh messages that lie about their list, or answer a join
    // nobody started.
    RemoteMachine liar;
    ASSERT_EQ(liar.peer.Connect("127.0.0.1", port, nullptr, 0), RakNet::CONNECTION_ATTEMPT_STARTED);
    ASSERT_TRUE(Pump(session, std::chrono::seconds(3), [&] { return liar.Pump(RakNet::ID_CONNECTION_REQUEST_ACCEPTED); }));
    const RakNet::SystemAddress toSession =
        liar.peer.GetSystemAddressFromGuid(RakNet::CRN_System::GetInstance()->GetRakPeer()->GetMyGUID());
    const char start[2] = {static_cast<char>(RakNet::ID_FCM2_VERIFIED_JOIN_START), 5};  // five entries, none there
    liar.peer.Send(start, 2, RakNet::HIGH_PRIORITY, RakNet::RELIABLE, 0, toSession);
    const char capable[1] = {static_cast<char>(RakNet::ID_FCM2_VERIFIED_JOIN_CAPABLE)};
    liar.peer.DetachPlugin(&liar.mesh);  // so that it answers nothing itself
    // Fixed spells, long enough for a loaded machine: the lines they should bring are read at the end.
    Pump(session, std::chrono::milliseconds(500), [&] { return liar.Pump(0); });
    liar.peer.Send(capable, 1, RakNet::HIGH_PRIORITY, RakNet::RELIABLE, 0, toSession);
    liar.peer.Send(capable, 1, RakNet::HIGH_PRIORITY, RakNet::RELIABLE, 0, toSession);
    Pump(session, std::chrono::milliseconds(1500), [&] {
      liar.Pump(0);
      return false;
    });
    // The session still works after the hostile input.
    EXPECT_EQ(session.GetPendingPunchCount(), 1u);
    session.Create(Format());
    EXPECT_TRUE(Pump(session, std::chrono::seconds(5), [&] { return session.IsReady(); }));
  }
  const std::string text = log.Stop();
  EXPECT_NE(text.find("punch-through: message"), std::string::npos) << text;
  EXPECT_NE(text.find("is no frame of ours"), std::string::npos) << text;
  EXPECT_NE(text.find("does not hold its list"), std::string::npos) << text;
  EXPECT_NE(text.find("a join answer from"), std::string::npos) << text;
}

TEST_F(SessionExchange, LosingThePunchthroughServerIsReportedOnceAndRefusesConfirmations) {
  LoopbackServer rows(Confirm());
  auto server = std::make_unique<NetTests::PunchthroughServer>();
  UseHosts(rows.Host(), server->Host());
  CRN_Session::SetDefaultRouteTest([] { return false; });
  {
    CRN_Session session;
    ASSERT_TRUE(Pump(session, std::chrono::seconds(3), [&] { return RakNet::IsAssigned(session.GetServerAddress()); }));
    server->GoSilent();
    int lost = 0;
    ASSERT_TRUE(Within(std::chrono::seconds(15), [&] {
      lost += session.Update() == -1 ? 1 : 0;
      return lost > 0;
    }));
    EXPECT_TRUE(session.IsServerLost());
    session.Create(Format());
    Pump(session, std::chrono::milliseconds(500), [] { return false; });
    EXPECT_EQ(session.GetState(), CRN_Session::kCreating);
    EXPECT_EQ(lost, 1);
  }
  CRN_Session::SetDefaultRouteTest(nullptr);
}

}  // namespace SessionRowTests
