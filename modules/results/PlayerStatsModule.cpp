/*
 * Gives the module its class identifier, with the interface's identifier as parent.
 */
#include "modules/results/PlayerStatsModule.h"

const ClassID PlayerStatsModule::s_ClassID("PlayerStatsModule", &IPlayerStatsModule::s_ClassID);
