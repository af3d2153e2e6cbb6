#include "net/CRN_System.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "genericlib/ini/ZL_IniFile.h"
#include "kiv/core/LogContext.h"
#include "raknet/RakPeerInterface.h"

namespace RakNet {

namespace {

CRN_System* g_system = nullptr;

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

CRN_System::CRN_System(const char* gameId, const char* signingKey) : m_peer(RakPeerInterface::GetInstance()) {
  CopyText(m_gameId, gameId);
  CopyText(m_signingKey, signingKey);
}

CRN_System::~CRN_System() {
  RakPeerInterface::DestroyInstance(m_peer);
  // The key leaves no copy in freed memory.
  volatile char* key = m_signingKey;
  for (int i = 0; i <= kMaxText; ++i) key[i] = 0;
}

bool CRN_System::Create(const char* gameId, const char* signingKey) {
  if (g_system != nullptr) return false;
  g_system = new (std::nothrow) CRN_System(gameId, signingKey);
  return g_system != nullptr;
}

CRN_System* CRN_System::GetInstance() { return g_system; }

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
  if (end == value || *end != '\0' || port < 1 || port > 65535) {
    NetworkLog().Error("PEER_PORT of Data\\BackEnd.ini is not a port: %s; the peer uses %u", value,
                       unsigned(kDefaultPeerPort));
    return kDefaultPeerPort;
  }
  return static_cast<KIV::uint16>(port);
}

}  // namespace RakNet
