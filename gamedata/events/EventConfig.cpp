/*
 * Answers the EventConfig row as the class of a plain configuration.
 */
#include "gamedata/events/EventConfig.h"

#include "gamedata/events/ContainerClasses.h"

namespace GameData {

const ClassID& EventConfig::GetClassID() const { return ContainerClass::EventConfig; }

}  // namespace GameData
