#pragma once
// The class identifiers of the event containers and of their configuration. Every container kind
// answers its row here from GetClassID; containers test each other's kind against these rows.
#include "genericlib/ClassID.h"

namespace GameData::ContainerClass {

extern const ClassID EventContainer;
extern const ClassID RaceEventContainer;
extern const ClassID ChampionshipContainer;
extern const ClassID WeekendContainer;
extern const ClassID BaseQuickRaceContainer;
extern const ClassID BaseQualifyingContainer;
extern const ClassID BaseFreeRaceContainer;
extern const ClassID TimeAttackContainer;
extern const ClassID QuickRaceContainer;
extern const ClassID OnlineQuickRaceContainer;
extern const ClassID Race1Container;
extern const ClassID Race2Container;
extern const ClassID SprintSeasonRaceContainer;
extern const ClassID UniqueQualifyingContainer;
extern const ClassID OLUniqueQualifyingContainer;
extern const ClassID FreePracticeContainer;
extern const ClassID EventConfig;

}  // namespace GameData::ContainerClass
