#pragma once
// ONLINE::SprintSeasonSessionDataSessionModule: the session-data module of an online sprint season.
#include "online/session/SessionDataSessionModule.h"

namespace ONLINE {

class SprintSeasonSessionDataSessionModule : public TSessionDataSessionModule<OLSprintSeasonSessionData> {
 public:
  static const ClassID s_ClassID;  // "SprintSeasonSessionDataSessionModule" over SessionDataSessionModule

  explicit SprintSeasonSessionDataSessionModule(OnlineSessionBase* session, UIPlayerSelectionsModule* selections = nullptr);
  const ClassID& GetClassID() const override { return s_ClassID; }

};

}  // namespace ONLINE
