#include "online/race/GameOnlineManagerBase.h"

#include "gamelib/race/RaceSettings.h"
#include "online/OnlineManagerBase.h"
#include "online/race/NetRaceAccess.h"
#include "online/session/OnlineSessionBase.h"

namespace ONLINE {

GameOnlineManagerBase::GameOnlineManagerBase(OnlineManagerBase* onlineManager, INetRaceOnlineAccess* race)
    : m_pOnlineManager(onlineManager), m_pRace(race) {}

GameOnlineManagerBase::GameOnlineManagerBase(OnlineSessionBase* session, INetRaceOnlineAccess* race)
    : m_pFixedSession(session), m_pRace(race) {}

GameOnlineManagerBase::~GameOnlineManagerBase() = default;

OnlineSessionBase* GameOnlineManagerBase::GetSession() const {
  if (m_pOnlineManager != nullptr) return m_pOnlineManager->GetSession();
  return m_pFixedSession;
}

void GameOnlineManagerBase::Start(const CAbsRaceSettings& settings) {
  if (m_bStarted) {
    DeactivateAbsentParticipants();
    return;
  }
  OnlineSessionBase* session = GetSession();
  m_bIsHost = session != nullptr && session->IsHost();
  SetupParticipants(settings);
  RegisterHandlers(settings);
  if (m_pRace != nullptr && m_pRace->GetRaceObject() != nullptr) m_pRace->GetRaceObject()->AddObserver(this);
  if (session != nullptr) session->AddObserver(this);
  if (m_pOnlineManager != nullptr) m_pOnlineManager->AddObserver(this);
  m_bStarted = true;
}

bool GameOnlineManagerBase::Broadcast(NET::BitStream& stream, int mode) {
  OnlineSessionBase* session = GetSession();
  return session != nullptr && session->SendToAll(stream, mode);
}

bool GameOnlineManagerBase::SendToParticipant(NET::BitStream& stream, int entry, int mode) {
  OnlineSessionBase* session = GetSession();
  const Entry* target = GetEntry(entry);
  return session != nullptr && target != nullptr && session->SendToPlayer(target->m_Id.m_PlayerId, stream, mode);
}

bool GameOnlineManagerBase::SendToHost(NET::BitStream& stream, int mode) {
  OnlineSessionBase* session = GetSession();
  return session != nullptr && m_HostId != 0 && session->SendToPlayer(m_HostId, stream, mode);
}

bool GameOnlineManagerBase::SendControl(KIV::uint8 id, int mode) {
  NET::BitStream stream;
  stream.WriteUInt8(id);
  return Broadcast(stream, mode);
}

}  // namespace ONLINE
