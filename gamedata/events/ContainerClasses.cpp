/*
 * Builds the tree of class identifiers against which containers are tested. Each row names its
 * parent, so a kind also counts as every kind above it: Race1Container leads through
 * QuickRaceContainer, BaseQuickRaceContainer and RaceEventContainer to EventContainer.
 */
#include "gamedata/events/ContainerClasses.h"

namespace GameData::ContainerClass {

// A row holds its parent by address, so the order of these definitions does not matter.
const ClassID EventContainer("EventContainer", nullptr);
const ClassID RaceEventContainer("RaceEventContainer", &EventContainer);
const ClassID ChampionshipContainer("ChampionshipContainer", &EventContainer);
const ClassID WeekendContainer("WeekendContainer", &EventContainer);
const ClassID BaseQuickRaceContainer("BaseQuickRaceContainer", &RaceEventContainer);
const ClassID BaseQualifyingContainer("BaseQualifyingContainer", &RaceEventContainer);
const ClassID BaseFreeRaceContainer("BaseFreeRaceContainer", &RaceEventContainer);
const ClassID TimeAttackContainer("TimeAttackContainer", &RaceEventContainer);
const ClassID QuickRaceContainer("QuickRaceContainer", &BaseQuickRaceContainer);
const ClassID OnlineQuickRaceContainer("OnlineQuickRaceContainer", &BaseQuickRaceContainer);
const ClassID Race1Container("Race1Container", &QuickRaceContainer);
const ClassID Race2Container("Race2Container", &QuickRaceContainer);
// Hangs below the online quick race, so a test for QuickRaceContainer does not match it, while one
// for BaseQuickRaceContainer does.
const ClassID SprintSeasonRaceContainer("SprintSeasonRaceContainer", &OnlineQuickRaceContainer);
const ClassID UniqueQualifyingContainer("UniqueQualifyingContainer", &BaseQualifyingContainer);
const ClassID OLUniqueQualifyingContainer("OLUniqueQualifyingContainer", &UniqueQualifyingContainer);
const ClassID FreePracticeContainer("FreePracticeContainer", &BaseFreeRaceContainer);
// A second root: configurations share no ancestor with the containers.
const ClassID EventConfig("EventConfig", nullptr);

}  // namespace GameData::ContainerClass
