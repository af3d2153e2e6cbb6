/*
 * On entering the lobby the host publishes the lobby value as a match property and clears the vote
 * stages; clients return at once.
 */
#include "online/session/LobbySessionState.h"

#include "online/session/VotingModule.h"

namespace ONLINE {

void LobbySessionState::Enter() {
  OnlineSessionBase* session = GetSession();
  if (session == nullptr || !session->IsHost()) return;
  session->SetMatchProperty(kRaceInfo, CObjectId(kRaceInfoValue).GetHash(), true);
  if (IVotingModule* votes = session->Find<IVotingModule>()) votes->ClearStages();
}

}  // namespace ONLINE
