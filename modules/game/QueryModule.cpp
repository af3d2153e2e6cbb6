#include "modules/game/QueryModule.h"

#include "db/conditions/ConditionActions.h"

const ClassID QueryModule::s_ClassID("QueryModule", &IQueryModule::s_ClassID);

const DB::OverprintConfigurationList* QueryModule::FindOverprintConfiguration(const CObjectId& id) const {
  return DB::FindOverprintConfiguration(id);
}
