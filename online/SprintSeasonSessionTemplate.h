#pragma once
// ONLINE::SprintSeasonSessionTemplate: the sprint season's session: its game-mode and session-data modules, the pre-race, default and sprint-season lobby states; the match's level and track go to the sprint season's configuration.
#include "online/SessionTemplate.h"

namespace ONLINE {

class SprintSeasonSessionTemplate : public SessionTemplate {
 public:
  OnlineSessionBase* BuildSession(OnlineManagerBase& manager) override;
  void ConfigureFromMatch(OnlineSessionBase& session, const MatchData& match) override;
};

}  // namespace ONLINE
