/*
 * Gives both interfaces their runtime identity, each directly under IModule.
 */
#include "modules/OnlineSaveModules.h"

const ClassID IInviteModule::s_ClassID("IInviteModule", &IModule::s_ClassID);
const ClassID IOnlineSaveSupport::s_ClassID("IOnlineSaveSupport", &IModule::s_ClassID);
