/*
 * Owns the one back-end object and reads the deployment's network settings. The constructor ties
 * the HTTP connection to the TCP interface as a plugin, and the destructor undoes that in a fixed
 * order. The settings readers need no instance and load the ini file anew on each call, so an
 * edited value counts from the next call.
 */
#include "net/CRN_System.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "genericlib/ini/ZL_IniFile.h"
#include "kiv/core/LogContext.h"
#include "kiv/core/TString.h"
#include "raknet/HTTPConnection2.h"
#include "raknet/RakPeerInterface.h"
#include "raknet/TCPInterface.h"

namespace RakNet {

namespace {

// Null before Create and after Destroy. No lock guards it, so neither may run while another thread
// uses the instance.
CRN_System* g_system = nullptr;

// out must hold kMaxText + 1 characters. strncpy adds no terminator when the text fills the limit,
// hence the explicit one; longer text is cut and null becomes empty.
void CopyText(char* out, const char* text) {
  out[0] = '\0';
  if (text == nullptr) return;
  std::strncpy(out, text, CRN_System::kMaxText);
  out[CRN_System::kMaxText] = '\0';
}

const KIV::LogContext& NetworkLog() {
  static const KIV::LogContext log("/LIBS/NETWORK");
  return log;
}

}  // namespace

// The TCP interface is not started here: the match-maker's session starts it.
CRN_System::CRN_System(const char* gameId, const char* signingKey)
    : m_tcp(new TCPInterface()), m_http(new HTTPConnection2()), m_peer(RakPeerInterface::GetInstance()) {
  CopyText(m_gameId, gameId);
  CopyText(m_signingKey, signingKey);
  m_tcp->AttachPlugin(m_http);
}

CRN_System::~CRN_System() {
  {
    // The inner block releases the lock before the members, the mutex among them, are destroyed.
    // Detaching must precede the delete below, or the TCP interface would keep a pointer to a dead
    // plugin.
    std::lock_guard<std::recursive_mutex> hold(m_httpLock);
    // A pending request is abandoned with its connection.
    if (m_http != nullptr) m_tcp->DetachPlugin(m_http);
  }
  m_peer->Shutdown();
  delete m_http;
  m_tcp->Stop();
  delete m_tcp;
  RakPeerInterface::DestroyInstance(m_peer);
  // The key leaves no copy in freed memory.
  volatile char* key = m_signingKey;
  // Writing through volatile keeps the compiler from dropping these stores to a dying object. The
  // loop covers all 256 characters.
  for (int i = 0; i <= kMaxText; ++i) key[i] = 0;
}

bool CRN_System::Create(const char* gameId, const char* signingKey) {
  if (g_system != nullptr) return false;
  g_system = new (std::nothrow) CRN_System(gameId, signingKey);
  return g_system != nullptr;
}

CRN_System* CRN_System::GetInstance() { return g_system; }

// Harmless without an instance; pointers obtained from GetInstance are dead afterwards.
void CRN_System::Destroy() {
  delete g_system;
  g_system = nullptr;
}

KIV::uint16 CRN_System::LoadPeerPort() {
  CZL_IniFile settings;
  char value[32] = "";
  if (!settings.Load("Data\\BackEnd.ini") || !settings.GetString("BACKEND", "PEER_PORT", value, sizeof value)) {
    return kDefaultPeerPort;
  }
  char* end = nullptr;
  const long port = std::strtol(value, &end, 10);
  // The whole text must be a number: "61111x" stops at the x and is refused, as are "0" and
  // "70000". A number too big for long is clamped by strtol and fails the range test.
  if (end == value || *end != '\0' || port < 1 || port > 65535) {
    NetworkLog().Error("PEER_PORT of Data\\BackEnd.ini is not a port: %s; the peer uses %u", value,
                       unsigned(kDefaultPeerPort));
    return kDefaultPeerPort;
  }
  return static_cast<KIV::uint16>(port);
}

namespace {

// A host name (letters, digits, '-', '.') or an IPv4 address, then optionally ":" and a port.
bool IsHostSetting(const char* text) {
  // Splits at the first colon, so a second one lands in the port text and is refused. The longest
  // accepted setting is 253 + 1 + 5 = 259 characters, within kMaxHost.
  const char* colon = std::strchr(text, ':');
  const size_t nameLength = colon != nullptr ? size_t(colon - text) : std::strlen(text);
  if (nameLength == 0 || nameLength > 253) return false;
  for (size_t i = 0; i < nameLength; ++i) {
    const char c = text[i];
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
    if (!ok) return false;
  }
  if (colon == nullptr) return true;
  const char* port = colon + 1;
  // Five digits at most keep the sum below at 99999 or less, so it cannot overflow before the
  // range test.
  if (*port == '\0' || std::strlen(port) > 5) return false;
  long value = 0;
  for (const char* p = port; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return false;
    value = value * 10 + (*p - '0');
  }
  return value >= 1 && value <= 65535;
}

}  // namespace

bool CRN_System::LoadServiceHost(EServiceHost role, char* out, int outSize) {
  if (out == nullptr || outSize <= 0) return false;
  out[0] = '\0';
  const char* key = role == EServiceHost::kStatistics    ? "STATS_HOST"
                    : role == EServiceHost::kMatchMaking ? "MATCHMAKING_HOST"
                                                         : "NATPUNCH_HOST";
  CZL_IniFile settings;
  // Has room for one character more than kMaxHost, so an over-long value can be told from one that
  // just fits.
  char value[kMaxHost + 2] = "";
  if (!settings.Load("Data\\BackEnd.ini") || !settings.GetString("BACKEND", key, value, sizeof value) ||
      value[0] == '\0') {
    return false;
  }
  if (std::strlen(value) > static_cast<size_t>(kMaxHost) || !IsHostSetting(value)) {
    NetworkLog().Error("%s of Data\\BackEnd.ini is not a host name (host, or host:port)", key);
    return false;
  }
  // Needs a place for the terminator too; a buffer that is too small fails without a log line and
  // leaves out empty.
  if (std::strlen(value) >= static_cast<size_t>(outSize)) return false;
  std::strcpy(out, value);
  return true;
}

}  // namespace RakNet

KIV::TString<char> g_BackEndDevId;
KIV::TString<char> g_BackEndAppId;

// Null is stored as empty text, the same as an id never set.
void SetBackEndDevId(const char* text) { g_BackEndDevId = text != nullptr ? text : ""; }
void SetBackEndAppId(const char* text) { g_BackEndAppId = text != nullptr ? text : ""; }
const char* GetBackEndDevId() { return g_BackEndDevId.c_str(); }
const char* GetBackEndAppId() { return g_BackEndAppId.c_str(); }
