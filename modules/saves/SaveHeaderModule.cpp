/*
 * Defines the module's class identifier as a child of its interface's.
 */
#include "modules/saves/SaveHeaderModule.h"

const ClassID SaveHeaderModule::s_ClassID("SaveHeaderModule", &ISaveHeaderModule::s_ClassID);
