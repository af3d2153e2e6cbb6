/*
 * Defines the championship session-data module's class id and its constructor.
 */
#include "online/session/ChampionshipSessionDataSessionModule.h"

namespace ONLINE {

const ClassID ChampionshipSessionDataSessionModule::s_ClassID("ChampionshipSessionDataSessionModule",
                                                      &SessionDataSessionModule::s_ClassID);

ChampionshipSessionDataSessionModule::ChampionshipSessionDataSessionModule(OnlineSessionBase* session,
                                                         UIPlayerSelectionsModule* selections)
    : TSessionDataSessionModule(session, selections) {
  // From this body on, virtual calls reach this class's overrides, which they do not during base
  // construction.
  Init();
}

}  // namespace ONLINE
