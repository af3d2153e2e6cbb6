#pragma once
// The back-end system object: the game's identity towards the online service, the request-signing
// key, and the connection objects every online exchange goes through (the TCP interface with its
// HTTP connection, and the RakNet peer whose UDP socket the transport borrows). One instance, made
// once by the application at start-up.
//
// The developer and application ids are two texts outside the object, set by the application before
// it creates the object.
#include <mutex>

#include "kiv/core/TString.h"
#include "kiv/core/Types.h"

namespace RakNet {

class HTTPConnection2;
class NatPunchthroughClient;
class RakPeerInterface;
class TCPInterface;

class CRN_System {
 public:
  static constexpr int kMaxText = 255;
  static constexpr int kMaxHost = 260;
  static constexpr KIV::uint16 kDefaultPeerPort = 61111;

  // The hosts of the online service, by role.
  enum class EServiceHost { kStatistics, kMatchMaking, kPunchthrough };

  // Makes the global object (once; a second call keeps the first object and returns false).
  static bool Create(const char* gameId, const char* signingKey);
  static CRN_System* GetInstance();
  static void Destroy();

  const char* GetGameId() const { return m_gameId; }
  // Never logged, shown or sent.
  const char* GetSigningKey() const { return m_signingKey; }
  TCPInterface* GetTCPInterface() const { return m_tcp; }
  HTTPConnection2* GetHTTPConnection() const { return m_http; }
  RakPeerInterface* GetRakPeer() const { return m_peer; }
  // Replaces the connection pointer; the caller has detached and destroyed the old one. The object
  // owns the new one.
  void SetHTTPConnection(HTTPConnection2* connection) { m_http = connection; }
  // Not owned.
  void SetPunchthroughClient(NatPunchthroughClient* client) { m_punchthrough = client; }
  NatPunchthroughClient* GetPunchthroughClient() const { return m_punchthrough; }
  // Held by whoever transmits on the HTTP connection from another thread than the main one, and by
  // whoever replaces the connection, so that a transmission never meets a connection being replaced.
  std::recursive_mutex& GetHTTPConnectionLock() { return m_httpLock; }

  // PEER_PORT of section BACKEND of "Data\BackEnd.ini": the UDP port of the peer, so that two
  // programs can share a machine. 61111 when the file or the key is missing or the value is not a
  // port.
  static KIV::uint16 LoadPeerPort();
  // The host of the role from section BACKEND of "Data\BackEnd.ini" (STATS_HOST, MATCHMAKING_HOST,
  // NATPUNCH_HOST: the NAT punch-through server, UDP): a
  // host name or IPv4 address, optionally followed by ":" and a port (80 without). False, with out
  // empty, when the file or the key is missing, the value is empty (the deployment sets no service),
  // or it is not a host name (logged naming the key).
  static bool LoadServiceHost(EServiceHost role, char* out, int outSize);

  ~CRN_System();
  CRN_System(const CRN_System&) = delete;
  CRN_System& operator=(const CRN_System&) = delete;

 private:
  CRN_System(const char* gameId, const char* signingKey);

  char m_gameId[kMaxText + 1];
  char m_signingKey[kMaxText + 1];
  NatPunchthroughClient* m_punchthrough = nullptr;
  TCPInterface* m_tcp;
  HTTPConnection2* m_http;
  RakPeerInterface* m_peer;
  std::recursive_mutex m_httpLock;
};

}  // namespace RakNet

// The ids sent as "__devId" and "__appId" in the online service's requests; empty until the
// application sets them.
extern KIV::TString<char> g_BackEndDevId;
extern KIV::TString<char> g_BackEndAppId;
void SetBackEndDevId(const char* text);
void SetBackEndAppId(const char* text);
const char* GetBackEndDevId();
const char* GetBackEndAppId();
