/*
 * Defines the class ids that chain each session module interface to its parent, and the base
 * module's destructor.
 */
#include "online/session/ISessionModule.h"

namespace ONLINE {

const ClassID ISessionModule::s_ClassID("ISessionModule", &IModule::s_ClassID);
const ClassID IGameModeSessionModule::s_ClassID("IGameModeSessionModule", &ISessionModule::s_ClassID);
const ClassID ITimerModule::s_ClassID("ITimerModule", &ISessionModule::s_ClassID);
ISessionModule::~ISessionModule() = default;

}  // namespace ONLINE
