/*
 * Defines the module's class identity, with the race-event interface's identity as parent.
 */
#include "modules/online/BaseRaceEventModule.h"

const ClassID BaseRaceEventModule::s_ClassID("BaseRaceEventModule", &IRaceEventModule::s_ClassID);
