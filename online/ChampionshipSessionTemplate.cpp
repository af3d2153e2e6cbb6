#include "online/ChampionshipSessionTemplate.h"

#include "gamedata/GameDataIds.h"
#include "kiv/meta/GVariant.h"
#include "online/MatchData.h"
#include "online/SessionTemplateOwnerAccess.h"
#include "online/session/OnlineSession.h"

namespace ONLINE {

namespace {
KIV::uint32 StoredValue(const MatchData& match, const char* key) {
  const KVElement* element = match.FindElement(key);
  return element != nullptr && !element->value.IsEmpty() ? element->value.GetUInt() : 0xffffffffu;
}
}  // namespace

OnlineSessionBase* ChampionshipSessionTemplate::BuildSession(OnlineManagerBase& manager) {
  OnlineSession* session = BuildBaseSession(manager);
  RegisterRaceStates(*session);
  return session;
}

void ChampionshipSessionTemplate::ConfigureFromMatch(OnlineSessionBase& session, const MatchData& match) {
  RaceMatchSettings settings;
  ReadRaceSettings(session, match, settings);
  settings.m_ChampionshipStatus = StoredValue(match, "champstatus");
  settings.m_NumRaces = StoredValue(match, "numraces");
  if (m_pOwner != nullptr) m_pOwner->ApplyMatchSettings(settings);
  FinishConfiguration(session, match, GameDataIds::kOnlineChampionship, false);
}

}  // namespace ONLINE
