#pragma once
// ONLINE::QuickRaceSessionTemplate: the quick race's session: its game-mode and session-data modules, the lobby, pre-race, race and default states; the match's race settings go to the quick race's configuration.
#include "online/SessionTemplate.h"

namespace ONLINE {

class QuickRaceSessionTemplate : public SessionTemplate {
 public:
  OnlineSessionBase* BuildSession(OnlineManagerBase& manager) override;
  void ConfigureFromMatch(OnlineSessionBase& session, const MatchData& match) override;
};

}  // namespace ONLINE
