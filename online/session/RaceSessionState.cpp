/*
 * Entering the state writes one match property, the hash of the race value, and only on the host.
 */
#include "online/session/RaceSessionState.h"

#include "online/session/LobbySessionState.h"

namespace ONLINE {

void RaceSessionState::Enter() {
  OnlineSessionBase* session = GetSession();
  if (session == nullptr || !session->IsHost()) return;
  session->SetMatchProperty(LobbySessionState::kRaceInfo, CObjectId(kRaceInfoValue).GetHash(), true);
}

}  // namespace ONLINE
