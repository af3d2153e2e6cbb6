/*
 * Builds the championship's session from its two modules and the shared race states, and later
 * copies a match's settings to the template's owner. BuildSession answers null when no session can
 * be made.
 */
#include "online/ChampionshipSessionTemplate.h"

#include <new>

#include "gamedata/GameDataIds.h"
#include "kiv/meta/GVariant.h"
#include "online/MatchData.h"
#include "online/SessionTemplateOwnerAccess.h"
#include "online/session/ChampionshipSessionDataSessionModule.h"
#include "online/session/ChampionshipSessionModule.h"
#include "online/session/OnlineSession.h"

namespace ONLINE {

namespace {
// All ones stands for a missing or empty element, which keeps it apart from a stored 0.
KIV::uint32 StoredValue(const MatchData& match, const char* key) {
  const KVElement* element = match.FindElement(key);
  return element != nullptr && !element->value.IsEmpty() ? element->value.GetUInt() : 0xffffffffu;
}
}  // namespace

OnlineSessionBase* ChampionshipSessionTemplate::BuildSession(OnlineManagerBase& manager) {
  OnlineSession* session = NewSession(manager);
  if (session == nullptr) return nullptr;
  auto* mode = new (std::nothrow) ChampionshipSessionModule(session, ModeConfiguration());
  auto* data = new (std::nothrow) ChampionshipSessionDataSessionModule(session, LobbySelections());
  AddModeModules(*session, mode, data);
  RegisterRaceStates(*session);
  return session;
}

void ChampionshipSessionTemplate::ConfigureFromMatch(OnlineSessionBase& session, const MatchData& match) {
  RaceMatchSettings settings;
  // Fills the common race settings first; the two championship values are then added to the same
  // record before the owner gets it.
  ReadRaceSettings(session, match, settings);
  settings.m_ChampionshipStatus = StoredValue(match, "champstatus");
  settings.m_NumRaces = StoredValue(match, "numraces");
  if (m_pOwner != nullptr) m_pOwner->ApplyMatchSettings(settings);
  // Runs even without an owner, when the settings just read go nowhere.
  FinishConfiguration(session, match, GameDataIds::kOnlineChampionship, false);
}

}  // namespace ONLINE
