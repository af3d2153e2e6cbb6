/*
 * Binds the session-data template to the quick race's data and gives it a class id; Init runs in
 * the constructor, once the base is built.
 */
#include "online/session/QuickRaceSessionDataSessionModule.h"

namespace ONLINE {

const ClassID QuickRaceSessionDataSessionModule::s_ClassID("QuickRaceSessionDataSessionModule",
                                                      &SessionDataSessionModule::s_ClassID);

QuickRaceSessionDataSessionModule::QuickRaceSessionDataSessionModule(OnlineSessionBase* session,
                                                         UIPlayerSelectionsModule* selections)
    : TSessionDataSessionModule(session, selections) {
  Init();
}

}  // namespace ONLINE
