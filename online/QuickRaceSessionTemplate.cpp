#include "online/QuickRaceSessionTemplate.h"

#include "gamedata/GameDataIds.h"
#include "online/SessionTemplateOwnerAccess.h"
#include "online/session/OnlineSession.h"

namespace ONLINE {

OnlineSessionBase* QuickRaceSessionTemplate::BuildSession(OnlineManagerBase& manager) {
  OnlineSession* session = BuildBaseSession(manager);
  RegisterRaceStates(*session);
  return session;
}

void QuickRaceSessionTemplate::ConfigureFromMatch(OnlineSessionBase& session, const MatchData& match) {
  RaceMatchSettings settings;
  ReadRaceSettings(session, match, settings);
  if (m_pOwner != nullptr) m_pOwner->ApplyMatchSettings(settings);
  FinishConfiguration(session, match, GameDataIds::kOnlineQuickRace, false);
}

}  // namespace ONLINE
