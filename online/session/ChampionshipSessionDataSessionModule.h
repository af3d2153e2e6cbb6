#pragma once
// ONLINE::ChampionshipSessionDataSessionModule: the session-data module of an online championship.
// Its join data also carries the two championship selections; a host without selections or record
// writes none.
#include "online/session/SessionDataSessionModule.h"

namespace ONLINE {

class ChampionshipSessionDataSessionModule : public TSessionDataSessionModule<OLChampionshipSessionData> {
 public:
  static const ClassID s_ClassID;  // "ChampionshipSessionDataSessionModule" over SessionDataSessionModule

  explicit ChampionshipSessionDataSessionModule(OnlineSessionBase* session, UIPlayerSelectionsModule* selections = nullptr);
  const ClassID& GetClassID() const override { return s_ClassID; }

 protected:
  bool HasChampSelections() const override { return true; }
  bool WritesWithoutSelections() const override { return false; }
};

}  // namespace ONLINE
