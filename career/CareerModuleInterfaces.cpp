/*
 * Defines the class identifiers of the eight career module interfaces, each naming its interface
 * and linked to IModule's identifier by address. Modules are found through these objects, so every
 * interface needs exactly one definition, kept here.
 */
#include "career/CareerModuleInterfaces.h"

const ClassID ICareerSeasonInfoModule::s_ClassID("ICareerSeasonInfoModule", &IModule::s_ClassID);
const ClassID ICareerDynamicQueriesModule::s_ClassID("ICareerDynamicQueriesModule", &IModule::s_ClassID);
const ClassID ICareerTeamsModule::s_ClassID("ICareerTeamsModule", &IModule::s_ClassID);
const ClassID ICareerRewardsModule::s_ClassID("ICareerRewardsModule", &IModule::s_ClassID);
const ClassID ICareerSaveModule::s_ClassID("ICareerSaveModule", &IModule::s_ClassID);
const ClassID ICareerSocialNetworkModule::s_ClassID("ICareerSocialNetworkModule", &IModule::s_ClassID);
const ClassID ICareerMagazineModule::s_ClassID("ICareerMagazineModule", &IModule::s_ClassID);
const ClassID ICareerMailsModule::s_ClassID("ICareerMailsModule", &IModule::s_ClassID);
