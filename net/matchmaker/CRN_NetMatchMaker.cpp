/*
 * Supplies the base match-maker with the session, the address resolver and the voice object that
 * this class owns, and builds the local player's identity. SetLocalProfile accepts the first
 * profile that is signed in online and reads the peer's GUID, which InitLocalPlayer later joins
 * with a freshly hashed player id. Statistics run beside this through one result word:
 * WriteSessionStats hands its address to the session, and Update polls it and reports to the
 * callback.
 */
#include "net/matchmaker/CRN_NetMatchMaker.h"

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <string>

#include "kiv/core/Hash.h"
#include "kiv/core/LogContext.h"
#include "net/CRN_System.h"
#include "net/ZL_Profile.h"
#include "net/matchmaker/CNetMatchMakingCallback.h"
#include "net/session/CRN_Session.h"
#include "net/voice/Null_NetVoice.h"

namespace NET {

// Members are initialised in the order the class declares them, so the session must stay declared
// ahead of the resolver, which takes its pointer here.
CRN_NetMatchMaker::CRN_NetMatchMaker()
    : m_serviceSession(std::make_unique<CRN_Session>()),
      m_resolver(m_serviceSession.get()),
      m_nullVoice(std::make_unique<Null_NetVoice>()) {
  SetSession(m_serviceSession.get());
  SetAddressResolver(&m_resolver);
  SetVoice(m_nullVoice.get());
  ReadOwnGuid();
}

CRN_NetMatchMaker::~CRN_NetMatchMaker() {
  Shutdown();
  // The session and the voice object go first: the peer's transport borrows the session's socket.
  SetSession(nullptr);
  // The base part is destroyed after this body, so its pointers are cleared before the objects
  // behind them go.
  SetVoice(nullptr);
  m_serviceSession.reset();
  m_nullVoice.reset();
}

void CRN_NetMatchMaker::ReadOwnGuid() {
  RakNet::CRN_System* system = RakNet::CRN_System::GetInstance();
  RakNet::RakPeerInterface* peer = system != nullptr ? system->GetRakPeer() : nullptr;
  // A GUID of 0 stands for no system or no peer.
  m_ownGuid = peer != nullptr ? peer->GetMyGUID().g : 0;
}

int CRN_NetMatchMaker::Init(CNetMatchMakingCallback* callback, int32_t reserved, int32_t protocolId) {
  const int result = NetMatchMakerBase::Init(callback, reserved, protocolId);
  // Without a successful start the resolver has no match-maker and answers kImpossible.
  m_resolver.SetMatchMaker(result == 1 ? this : nullptr);
  return result;
}

std::string CRN_NetMatchMaker::IdentityText(const uint8_t* adapterAddress, int32_t random) {
  // Negating as unsigned keeps even the smallest value defined: -5 gives 5 and -2147483648 gives
  // 2147483648.
  const unsigned magnitude = random < 0 ? 0u - static_cast<unsigned>(random) : static_cast<unsigned>(random);
  const std::string decimal = std::to_string(magnitude);
  if (adapterAddress == nullptr) return decimal;
  // The longest text is 12 hexadecimal digits, the underscore and 20 decimal digits, 33
  // characters, so 64 bytes hold it with its terminator.
  char text[64];
  std::snprintf(text, sizeof text, "%02X%02X%02X%02X%02X%02X_%llu", adapterAddress[0], adapterAddress[1],
                adapterAddress[2], adapterAddress[3], adapterAddress[4], adapterAddress[5],
                static_cast<unsigned long long>(KIV::Hash64(decimal.c_str())));
  return text;
}

bool CRN_NetMatchMaker::ReadAdapterAddress(uint8_t (&address)[6]) {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return false;
  bool found = false;
  for (const ifaddrs* at = list; at != nullptr && !found; at = at->ifa_next) {
    // An interface can be listed without an address, hence the null test before the family is
    // read.
    if (at->ifa_addr == nullptr || at->ifa_addr->sa_family != AF_PACKET || (at->ifa_flags & IFF_LOOPBACK) != 0) continue;
    const auto* link = reinterpret_cast<const sockaddr_ll*>(at->ifa_addr);
    if (link->sll_halen != 6) continue;
    for (int i = 0; i < 6; ++i) address[i] = link->sll_addr[i];
    found = true;
  }
  freeifaddrs(list);
  return found;
}

void CRN_NetMatchMaker::Update(float seconds) {
  if (m_statsResult == kStatsSucceeded || m_statsResult == kStatsFailed) {
    const bool succeeded = m_statsResult == kStatsSucceeded;
    // The word is cleared before the callback runs, so a write started from inside the callback
    // does not have its result wiped afterwards. Without a callback the result is dropped.
    m_statsResult = kStatsNone;
    if (GetCallback() != nullptr) GetCallback()->OnStatsResult(succeeded);
  }
  NetMatchMakerBase::Update(seconds);
}

void CRN_NetMatchMaker::RunTasks(float seconds) {
  if (GetState() == kState9) return;
  NetMatchMakerBase::RunTasks(seconds);
}

// Connections are closed and the peer is stopped first, and the base state is reset last.
void CRN_NetMatchMaker::ResetState() {
  if (Peer* peer = GetPeer()) {
    peer->DisconnectAll(true);
    peer->Stop(0);
  }
  NetMatchMakerBase::ResetState();
}

// Only the first profile is taken over. After that the call changes nothing: it returns 0 for the
// same object or one whose user id has the same hash, and -1 for null or another user.
int CRN_NetMatchMaker::SetLocalProfile(CZL_Profile* profile) {
  if (GetProfile() == nullptr) {
    // Only a player signed in online takes part in sessions.
    if (profile == nullptr || static_cast<int32_t>(profile->m_uSignInState) >= 0) return -1;
    // The peer may not have existed when the constructor read the GUID, so it is read again before
    // the base class takes the profile.
    ReadOwnGuid();
    return NetMatchMakerBase::SetLocalProfile(profile);
  }
  if (profile == GetProfile()) return 0;
  return profile != nullptr && KIV::Hash64(profile->GetUserId()) == KIV::Hash64(GetProfile()->GetUserId()) ? 0 : -1;
}

int32_t CRN_NetMatchMaker::IdentityNumber(int64_t clockSeconds, uint32_t processId) {
  // A generator of its own: seeding the run-time library's would move every other user of rand().
  std::seed_seq seed{static_cast<uint32_t>(clockSeconds), static_cast<uint32_t>(static_cast<uint64_t>(clockSeconds) >> 32),
                     processId};
  std::mt19937 random(seed);
  // Clearing the top bit keeps the number between 0 and 2147483647.
  return static_cast<int32_t>(random() & 0x7FFFFFFF);
}

void CRN_NetMatchMaker::InitLocalPlayer() {
  const CZL_Profile* profile = GetProfile();
  if (profile == nullptr) return;
  std::u16string name;
  for (const char* at = profile->GetUserId(); *at != '\0' && name.size() < kMaxNameChars; ++at) {
    // The detour through unsigned char prevents sign extension where char is signed: byte 0xE9
    // becomes 0x00E9 and not 0xFFE9. Each byte makes one character, up to kMaxNameChars.
    name.push_back(static_cast<char16_t>(static_cast<unsigned char>(*at)));
  }
  uint8_t adapter[6] = {};
  const bool hasAdapter = ReadAdapterAddress(adapter);
  const int32_t drawn = IdentityNumber(static_cast<int64_t>(std::time(nullptr)), static_cast<uint32_t>(::getpid()));
  const std::string identity = IdentityText(hasAdapter ? adapter : nullptr, drawn);
  GetLobby().SetLocalIdentity(m_ownGuid, KIV::Hash64(identity.c_str()), name.c_str());
  GetLocalPlayer()->SetSlotNumber(profile->m_iUserIndex);
  GetLocalPlayer()->SetHasDetails(true);
}

void CRN_NetMatchMaker::GetSessionInfo(SessionInfo& out) const {
  out = SessionInfo();
  const CNetClientBase* host = GetLobby().GetHostMember();
  // The range test relies on the order of the state values: the states that have a session must
  // stay between kLobby and kEnded.
  if (host == nullptr || GetState() < kLobby || GetState() > kEnded) return;
  out.hostNode = host->GetNodeId();
  out.rowId = m_serviceSession->GetRowId();
  out.sessionId = GetSessionId();
}

void CRN_NetMatchMaker::WriteSessionStats(const StatsWriteSet* writeSet) {
  m_serviceSession->WriteStats(writeSet, &m_statsResult);
}

}  // namespace NET
