/*
 * Supplies the sprint season's class id and constructor on top of the shared session-data module.
 */
#include "online/session/SprintSeasonSessionDataSessionModule.h"

namespace ONLINE {

const ClassID SprintSeasonSessionDataSessionModule::s_ClassID("SprintSeasonSessionDataSessionModule",
                                                      &SessionDataSessionModule::s_ClassID);

SprintSeasonSessionDataSessionModule::SprintSeasonSessionDataSessionModule(OnlineSessionBase* session,
                                                         UIPlayerSelectionsModule* selections)
    : TSessionDataSessionModule(session, selections) {
  // Called once the base is built, so virtual calls made inside it reach this class's overrides.
  Init();
}

}  // namespace ONLINE
