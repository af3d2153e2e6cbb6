/*
 * Defines the class identifiers that link the registry module to its interface.
 */
#include "genericlib/modules/DataRegistryModule.h"

const ClassID IDataRegistryModule::s_ClassID("IDataRegistryModule", &IModule::s_ClassID);
const ClassID DataRegistyModule::s_ClassID("DataRegistryModule", &IDataRegistryModule::s_ClassID);
