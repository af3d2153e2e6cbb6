/*
 * Builds the sprint season's session from its own two modules and three states, then applies the
 * match's level and track. The shared wiring and the host's closing steps come from the base
 * class. The states are registered here because the lobby state differs and no race state is
 * added.
 */
#include "online/SprintSeasonSessionTemplate.h"

#include <memory>
#include <new>

#include "gamedata/GameDataIds.h"
#include "kiv/meta/GVariant.h"
#include "online/MatchData.h"
#include "online/SessionTemplateOwnerAccess.h"
#include "online/session/DefaultSessionState.h"
#include "online/session/LobbyPreRaceSessionState.h"
#include "online/session/OnlineSession.h"
#include "online/session/SprintSeasonLobbySessionState.h"
#include "online/session/SprintSeasonSessionDataSessionModule.h"
#include "online/session/SprintSeasonSessionModule.h"

namespace ONLINE {

OnlineSessionBase* SprintSeasonSessionTemplate::BuildSession(OnlineManagerBase& manager) {
  // Done before the session is made, so the old event and participants are gone even if null is
  // returned.
  if (m_pOwner != nullptr) m_pOwner->ClearEventAndParticipants();
  OnlineSession* session = NewSession(manager);
  if (session == nullptr) return nullptr;
  auto* mode = new (std::nothrow) SprintSeasonSessionModule(session, ModeConfiguration());
  auto* data = new (std::nothrow) SprintSeasonSessionDataSessionModule(session, LobbySelections());
  // The session owns both modules from here on.
  AddModeModules(*session, mode, data);
  using State = OnlineSessionBase::SessionState;
  // A state that could not be made is left out.
  session->AdoptState(std::unique_ptr<State>(new (std::nothrow) LobbyPreRaceSessionState(kRiderSelectionMs)));
  session->AdoptState(std::unique_ptr<State>(new (std::nothrow) DefaultSessionState()));
  session->AdoptState(std::unique_ptr<State>(new (std::nothrow) SprintSeasonLobbySessionState()));
  session->RequestState(CObjectId(DefaultSessionState::kId));
  return session;
}

void SprintSeasonSessionTemplate::ConfigureFromMatch(OnlineSessionBase& session, const MatchData& match) {
  const KVElement* level = match.FindElement("ss_level");
  // The match stores the level 5 above its value; a level the match lacks is level 0.
  const KIV::int32 value = level != nullptr && !level->value.IsEmpty() ? static_cast<KIV::int32>(level->value.GetUInt()) - 5 : 0;
  if (m_pOwner != nullptr) m_pOwner->ApplySprintSeasonSettings(value, RecordOf("track", match));
  // The last argument makes the team check use the custom pilot instead of the menu's selection.
  FinishConfiguration(session, match, GameDataIds::kOnlineSeason, true);
}

}  // namespace ONLINE
