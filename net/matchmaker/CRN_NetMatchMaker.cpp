#include "net/matchmaker/CRN_NetMatchMaker.h"

#include <string>

#include "kiv/core/Hash.h"
#include "kiv/core/LogContext.h"
#include "net/CRN_System.h"
#include "net/ZL_Profile.h"
#include "net/matchmaker/CNetMatchMakingCallback.h"
#include "net/session/CRN_Session.h"
#include "net/voice/Null_NetVoice.h"

namespace NET {

CRN_NetMatchMaker::CRN_NetMatchMaker()
    : m_serviceSession(std::make_unique<CRN_Session>()), m_nullVoice(std::make_unique<Null_NetVoice>()) {
  SetSession(m_serviceSession.get());
  SetVoice(m_nullVoice.get());
  ReadOwnGuid();
}

CRN_NetMatchMaker::~CRN_NetMatchMaker() {
  Shutdown();
  // The session and the voice object go first: the peer's transport borrows the session's socket.
  SetSession(nullptr);
  SetVoice(nullptr);
  m_serviceSession.reset();
  m_nullVoice.reset();
}

void CRN_NetMatchMaker::ReadOwnGuid() {
  RakNet::CRN_System* system = RakNet::CRN_System::GetInstance();
  RakNet::RakPeerInterface* peer = system != nullptr ? system->GetRakPeer() : nullptr;
  m_ownGuid = peer != nullptr ? peer->GetMyGUID().g : 0;
}

void CRN_NetMatchMaker::Update(float seconds) {
  if (m_statsResult == kStatsSucceeded || m_statsResult == kStatsFailed) {
    const bool succeeded = m_statsResult == kStatsSucceeded;
    m_statsResult = kStatsNone;
    if (GetCallback() != nullptr) GetCallback()->OnStatsResult(succeeded);
  }
  NetMatchMakerBase::Update(seconds);
}

void CRN_NetMatchMaker::RunTasks(float seconds) {
  if (GetState() == kState9) return;
  NetMatchMakerBase::RunTasks(seconds);
}

void CRN_NetMatchMaker::ResetState() {
  if (Peer* peer = GetPeer()) {
    peer->DisconnectAll(true);
    peer->Stop(0);
  }
  NetMatchMakerBase::ResetState();
}

int CRN_NetMatchMaker::SetLocalProfile(CZL_Profile* profile) {
  if (GetProfile() == nullptr) {
    // Only a player signed in online takes part in sessions.
    if (profile == nullptr || static_cast<int32_t>(profile->m_uSignInState) >= 0) return -1;
    ReadOwnGuid();
    return NetMatchMakerBase::SetLocalProfile(profile);
  }
  if (profile == GetProfile()) return 0;
  return profile != nullptr && KIV::Hash64(profile->GetUserId()) == KIV::Hash64(GetProfile()->GetUserId()) ? 0 : -1;
}

void CRN_NetMatchMaker::InitLocalPlayer() {
  const CZL_Profile* profile = GetProfile();
  if (profile == nullptr) return;
  std::u16string name;
  for (const char* at = profile->GetUserId(); *at != '\0' && name.size() < kMaxNameChars; ++at) {
    name.push_back(static_cast<char16_t>(static_cast<unsigned char>(*at)));
  }
  GetLobby().SetLocalIdentity(m_ownGuid, KIV::Hash64(profile->GetUserId()), name.c_str());
  GetLocalPlayer()->SetSlotNumber(profile->m_iUserIndex);
  GetLocalPlayer()->SetHasDetails(true);
}

void CRN_NetMatchMaker::GetSessionInfo(SessionInfo& out) const {
  out = SessionInfo();
  const CNetClientBase* host = GetLobby().GetHostMember();
  if (host == nullptr || GetState() < kLobby || GetState() > kEnded) return;
  out.hostNode = host->GetNodeId();
  out.rowId = m_serviceSession->GetRowId();
  out.sessionId = GetSessionId();
}

void CRN_NetMatchMaker::WriteSessionStats(const StatsWriteSet* writeSet) {
  m_serviceSession->WriteStats(writeSet, &m_statsResult);
}

}  // namespace NET
