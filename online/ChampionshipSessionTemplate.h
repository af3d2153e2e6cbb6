#pragma once
// ONLINE::ChampionshipSessionTemplate: the championship's session: its game-mode and session-data modules and the quick race's states; the match's race settings with the number of races and the championship's status go to the championship's configuration.
#include "online/SessionTemplate.h"

namespace ONLINE {

class ChampionshipSessionTemplate : public SessionTemplate {
 public:
  OnlineSessionBase* BuildSession(OnlineManagerBase& manager) override;
  void ConfigureFromMatch(OnlineSessionBase& session, const MatchData& match) override;
};

}  // namespace ONLINE
