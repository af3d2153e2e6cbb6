#include "modules/game/SkipSessionsModule.h"

const ClassID SkipSessionsModule::s_ClassID("SkipSessionsModule", &ISkipSessionsModule::s_ClassID);
