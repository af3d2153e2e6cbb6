#pragma once
// ONLINE::QuickRaceSessionDataSessionModule: the session-data module of an online quick race.
#include "online/session/SessionDataSessionModule.h"

namespace ONLINE {

class QuickRaceSessionDataSessionModule : public TSessionDataSessionModule<OLQuickRaceSessionData> {
 public:
  static const ClassID s_ClassID;  // "QuickRaceSessionDataSessionModule" over SessionDataSessionModule

  explicit QuickRaceSessionDataSessionModule(OnlineSessionBase* session, UIPlayerSelectionsModule* selections = nullptr);
  const ClassID& GetClassID() const override { return s_ClassID; }

};

}  // namespace ONLINE
