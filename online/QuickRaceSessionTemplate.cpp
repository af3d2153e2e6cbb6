/*
 * Assembles the session from a mode module, a data module and the shared race states, and turns a
 * match into settings for the owner.
 */
#include "online/QuickRaceSessionTemplate.h"

#include <new>

#include "gamedata/GameDataIds.h"
#include "online/SessionTemplateOwnerAccess.h"
#include "online/session/QuickRaceSessionDataSessionModule.h"
#include "online/session/QuickRaceSessionModule.h"
#include "online/session/OnlineSession.h"

namespace ONLINE {

OnlineSessionBase* QuickRaceSessionTemplate::BuildSession(OnlineManagerBase& manager) {
  OnlineSession* session = NewSession(manager);
  // Without a session there is nothing to attach modules or states to.
  if (session == nullptr) return nullptr;
  auto* mode = new (std::nothrow) QuickRaceSessionModule(session, ModeConfiguration());
  auto* data = new (std::nothrow) QuickRaceSessionDataSessionModule(session, LobbySelections());
  AddModeModules(*session, mode, data);
  RegisterRaceStates(*session);
  return session;
}

void QuickRaceSessionTemplate::ConfigureFromMatch(OnlineSessionBase& session, const MatchData& match) {
  RaceMatchSettings settings;
  ReadRaceSettings(session, match, settings);
  // Without an owner the settings just read are dropped, but the configuration is still finished.
  if (m_pOwner != nullptr) m_pOwner->ApplyMatchSettings(settings);
  FinishConfiguration(session, match, GameDataIds::kOnlineQuickRace, false);
}

}  // namespace ONLINE
