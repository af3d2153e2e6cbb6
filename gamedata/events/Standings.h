#pragma once
// The standings functions of the event containers: each orders an event result from the results
// kept in the container's history rows. A container kind keeps one function object bound to its
// function, sets its three arguments (the history items, the last row to count, the result) and
// invokes it.
#include "kiv/core/GlobalFunctor.h"
#include "kiv/core/GrowableArray.h"

namespace GameData {

class EventHistoryItem;
class EventResult;

using HistoryItems = KIV::CGrowableArray<EventHistoryItem*>;
using StandingsFunctor = KIV::GGlobalFunctor3<HistoryItems*, int, EventResult*>;

// Sorts the result by the quick-race order; items and index are not read.
void QuickRaceStandings(HistoryItems* items, int index, EventResult* result);
// Championship table over rows 0 to index: weekend points merged, then sorted with the countback.
void ChampionshipStandings(HistoryItems* items, int index, EventResult* result);
// Weekend classification over the two races of rows 0 to index.
void WeekendStandings(HistoryItems* items, int index, EventResult* result);
// The championship order with its tie-break on finishing places (rows 0 to index).
void ChampionshipCountback(HistoryItems* items, int index, EventResult* result);

// The kinds' function objects, bound once.
StandingsFunctor& GetQuickRaceStandingsFunctor();
StandingsFunctor& GetChampionshipStandingsFunctor();
StandingsFunctor& GetWeekendStandingsFunctor();

}  // namespace GameData
