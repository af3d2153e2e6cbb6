#include "net/ZL_PCProfileMng.h"

#include <jansson.h>

#include "kiv/core/LogContext.h"
#include "net/CRN_System.h"
#include "net/ZL_PCProfile.h"
#include "raknet/TCPInterface.h"

namespace {

const KIV::LogContext& ProfileLog() {
  static const KIV::LogContext log("/GAME/ONLINE/PROFILE");
  return log;
}

const char* ReplyName(uint32_t code) {
  switch (code) {
    case CZL_ProfileMng::kEventUploadAccepted: return "accepted";
    case CZL_ProfileMng::kEventBadRequest: return "refused: bad request (400)";
    case CZL_ProfileMng::kEventNotFound: return "refused: not found (404)";
    case CZL_ProfileMng::kEventServerError: return "refused: server error (500)";
    default: return "failed: no connection, no reply or an unexpected reply";
  }
}

}  // namespace

CZL_PCProfileMng::CZL_PCProfileMng() {
  m_pTitleStorage = std::make_unique<PC_TitleStorage>(&m_TaskQueue, this);
}

CZL_PCProfileMng::~CZL_PCProfileMng() {
  // A reply that comes later is the next poller's.
  if (m_bUploadPending) m_Upload.Abandon();
}

void CZL_PCProfileMng::Init(uint32_t a, uint32_t b) {
  for (auto& profile : m_pProfiles) profile = std::make_unique<CZL_PCProfile>();
  CZL_ProfileMng::Init(a, b);
  m_pProfiles[0]->Refresh();
}

CZL_PCProfile* CZL_PCProfileMng::GetPCProfile() const { return static_cast<CZL_PCProfile*>(m_pProfiles[0].get()); }

bool CZL_PCProfileMng::BuildUploadBody(const CZL_PCProfile& profile, const char* signingKey, std::string& out) {
  out.clear();
  json_t* body = json_object();
  if (body == nullptr) return false;
  NET::OnlineServiceRequest::AddIdentity(body);
  bool ok = json_object_set_new(body, "__customTableId", json_integer(kProfileTableId)) == 0;
  // A text that is not UTF-8 would be left out of the body: the row would be written without it.
  ok = ok && NET::OnlineServiceRequest::SetText(body, "__userId", profile.GetUserId());
  ok = ok && NET::OnlineServiceRequest::SetText(body, "__userPw", profile.GetPassword());
  ok = ok && json_object_set_new(body, "__timeToLiveSec", json_integer(0)) == 0;
  ok = ok && json_object_set_new(body, "__timeToIdleSec", json_integer(kTimeToIdleSeconds)) == 0;
  ok = ok && NET::OnlineServiceRequest::SetText(body, "__key", profile.GetUserId());
  ok = ok && NET::OnlineServiceRequest::SetText(body, "fake", profile.GetUserId());
  ok = ok && NET::OnlineServiceRequest::SetText(body, "__mergeMode", "OVERWRITE_EXISTING");
  ok = ok && json_object_set_new(body, "__protocol", json_integer(0)) == 0;
  ok = ok && NET::OnlineServiceRequest::SetText(body, "__fieldMetadata", "");
  ok = ok && NET::OnlineServiceRequest::SignAndSerialize(body, signingKey, out);
  json_decref(body);
  if (!ok) out.clear();
  return ok;
}

void CZL_PCProfileMng::StartUpload() {
  if (m_bUploadPending) return;
  CZL_PCProfile* profile = GetPCProfile();
  if (profile == nullptr) return;
  profile->SetOnline();
  RakNet::CRN_System* system = RakNet::CRN_System::GetInstance();
  if (system == nullptr || system->GetTCPInterface() == nullptr) {
    ProfileLog().Error("profile upload not sent: the back-end system does not exist");
    FinishUpload(kEventNoReply);
    return;
  }
  RakNet::TCPInterface* tcp = system->GetTCPInterface();
  tcp->HasCompletedConnectionAttempt();
  while (RakNet::Packet* packet = tcp->Receive()) tcp->DeallocatePacket(packet);
  if (RakNet::IsAssigned(tcp->HasFailedConnectionAttempt())) {
    ProfileLog().Error("profile upload not sent: a connection attempt to the online service failed");
    FinishUpload(kEventNoReply);
    return;
  }
  tcp->HasLostConnection();
  if (profile->GetUserId()[0] == '\0') {
    ProfileLog().Error("profile upload not sent: no online account is set");
    FinishUpload(kEventNoReply);
    return;
  }
  std::string body;
  if (!BuildUploadBody(*profile, system->GetSigningKey(), body)) {
    ProfileLog().Error("profile upload not sent: its body cannot be made (account texts not UTF-8, or no signing key)");
    FinishUpload(kEventNoReply);
    return;
  }
  char host[RakNet::CRN_System::kMaxHost + 1] = "";
  if (!RakNet::CRN_System::LoadServiceHost(RakNet::CRN_System::EServiceHost::kStatistics, host, sizeof host)) {
    ProfileLog().Error("profile upload not sent: Data\\BackEnd.ini names no statistics host (STATS_HOST)");
    FinishUpload(kEventNoReply);
    return;
  }
  // The oldest reply of the connection is the upload's: nothing else waits for one while it runs.
  // Its own reply only: the session row and the statistics share the connection.
  if (!m_Upload.Transmit(host, kUploadPath, body, NET::OnlineServiceRequest::kProfileUploadTimeout)) {
    ProfileLog().Error("profile upload to %s not sent: the request could not be handed to the connection", host);
    FinishUpload(kEventNoReply);
    return;
  }
  m_bUploadPending = true;
  ProfileLog().Info("profile upload of \"%s\" sent to %s", profile->GetUserId(), host);
}

void CZL_PCProfileMng::Update() {
  CZL_ProfileMng::Update();
  if (m_bUploadPending) PollUpload();
}

void CZL_PCProfileMng::PollUpload() {
  if (m_Upload.Poll() == NET::OnlineServiceRequest::kRunning) return;
  FinishUpload(m_Upload.GetReplyCode());
}

void CZL_PCProfileMng::FinishUpload(uint32_t code) {
  m_bUploadPending = false;
  if (code == kEventUploadAccepted) {
    ProfileLog().Info("profile upload accepted");
  } else {
    ProfileLog().Error("profile upload %s", ReplyName(code));
  }
  Notify(code, -1);
}
