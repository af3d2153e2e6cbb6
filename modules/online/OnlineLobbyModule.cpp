/*
 * Defines the class identity, whose name string differs from the class name.
 */
#include "modules/online/OnlineLobbyModule.h"

const ClassID OnlineLobbyModule::s_ClassID("OnlineSessionModule", &IOnlineLobbyModule::s_ClassID);
