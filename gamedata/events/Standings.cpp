/*
 * Orders an event result in place from the rows of an event history. The championship and weekend
 * functions first seed an empty result with participants, then merge the rows up to the given
 * index, then sort; the quick-race function just sorts what it is given. The sorts compare place i
 * with every later place and swap at once, so the items have to be fetched again for each
 * comparison. The function objects at the end give the containers one shared callable for each
 * table.
 */
#include "gamedata/events/Standings.h"

#include <vector>

#include "gamedata/results/EventHistory.h"

namespace GameData {

namespace {

// Gives null for a row outside the history as well as for an empty one, so the loops may run to an
// index past the last row.
EventHistoryItem* RowItem(const HistoryItems* items, int row) {
  return items != nullptr && row >= 0 && row < items->Count() ? (*items)[row] : nullptr;
}

// Step 1 of the tables: an empty result takes the participants of the first history item.
void SeedParticipants(const HistoryItems* items, EventResult& result) {
  if (result.GetUsedCount() != 0 || items == nullptr || items->Count() == 0) return;
  const EventHistoryItem* first = (*items)[0];
  if (first == nullptr) return;
  const EventResult& seed = first->GetResults();
  for (int i = 0; i < seed.GetUsedCount(); ++i) result.AddParticipantOf(*seed.GetItem(i));
}

// Unsigned index, so that an absent participant counts as the largest.
unsigned PlaceIn(const EventResult& results, const ParticipantId& participant) {
  return static_cast<unsigned>(results.IndexOfParticipant(participant));
}

// True when B must rank before A on equal points (the countback).
bool CountbackPrefersB(const HistoryItems* items, int index, const ParticipantId& a, const ParticipantId& b) {
  // Place counts are sized by the largest row result, so no place can fall outside them.
  int places = 0;
  for (int r = 0; r <= index; ++r) {
    if (const EventHistoryItem* item = RowItem(items, r)) {
      if (item->GetResults().GetUsedCount() > places) places = item->GetResults().GetUsedCount();
    }
  }
  std::vector<unsigned> countA(static_cast<size_t>(places), 0);
  std::vector<unsigned> countB(static_cast<size_t>(places), 0);
  int best = 99999;
  bool bHoldsBest = false;
  int worst = -1;
  for (int r = 0; r <= index; ++r) {
    const EventHistoryItem* item = RowItem(items, r);
    if (item == nullptr) continue;
    const EventResult& results = item->GetResults();
    for (int p = 0; p < results.GetUsedCount(); ++p) {
      const ParticipantId& who = results.GetItem(p)->GetParticipant();
      const bool isA = who == a;
      const bool isB = !isA && who == b;
      if (!isA && !isB) continue;
      ++(isA ? countA : countB)[static_cast<size_t>(p)];
      // Less-or-equal lets a later row take over an equal best place. If A finishes first then
      // second, and B second then first, best stays 0 but bHoldsBest ends true, because B was the
      // last to win.
      if (p <= best) {
        best = p;
        bHoldsBest = isB;
      }
      if (p > worst) worst = p;
    }
  }
  // The better places decide first: one win against none settles it, whatever the lower places
  // say. If neither rider appears in a row, worst is still -1, the loop is skipped and the order
  // stays.
  for (int p = 0; p <= worst; ++p) {
    if (countB[static_cast<size_t>(p)] > countA[static_cast<size_t>(p)]) return true;
    if (countA[static_cast<size_t>(p)] > countB[static_cast<size_t>(p)]) return false;
  }
  return bHoldsBest;
}

}  // namespace

void QuickRaceStandings(HistoryItems*, int, EventResult* result) {
  if (result == nullptr) return;
  const int count = result->GetUsedCount();
  for (int i = 0; i < count; ++i) {
    for (int j = i + 1; j < count; ++j) {
      if (!QuickRaceComesFirst(result->GetItem(i), result->GetItem(j))) result->SwapItems(i, j);
    }
  }
}

void ChampionshipCountback(HistoryItems* items, int index, EventResult* result) {
  if (result == nullptr) return;
  const int count = result->GetUsedCount();
  for (int a = 0; a < count; ++a) {
    for (int b = a + 1; b < count; ++b) {
      const ChampItemResults* itemA = result->GetChampItem(a);
      const ChampItemResults* itemB = result->GetChampItem(b);
      // Items that are not championship items stay where they are.
      if (itemA == nullptr || itemB == nullptr) continue;
      if (itemB->ChampPoints > itemA->ChampPoints) {
        result->SwapItems(a, b);
      } else if (itemB->ChampPoints == itemA->ChampPoints &&
                 CountbackPrefersB(items, index, itemA->GetParticipant(), itemB->GetParticipant())) {
        result->SwapItems(a, b);
      }
    }
  }
}

void ChampionshipStandings(HistoryItems* items, int index, EventResult* result) {
  if (result == nullptr) return;
  SeedParticipants(items, *result);
  // Comes after the seeding and before the merging, so that the table is built up again from the
  // rows.
  result->ResetResults(true);
  for (int r = 0; r <= index; ++r) {
    const EventHistoryItem* item = RowItem(items, r);
    // An exact id match, unlike the IsA test in WeekendStandings: a row that reports another class
    // id adds nothing to the points, though the countback still reads its places.
    if (item != nullptr && item->GetClassID().GetId() == WeekendHistoryItem::s_ClassID.GetId()) {
      result->Merge(item->GetResults());
    }
  }
  ChampionshipCountback(items, index, result);
}

void WeekendStandings(HistoryItems* items, int index, EventResult* result) {
  if (items == nullptr || result == nullptr) return;
  SeedParticipants(items, *result);
  // With no row to count, the result keeps its seeded participants unsorted.
  if (index < 0) return;
  for (int r = 0; r <= index; ++r) {
    const EventHistoryItem* item = RowItem(items, r);
    if (item != nullptr && item->IsA(RaceHistoryItemBase::s_QuickRaceClassID)) result->Merge(item->GetResults());
  }
  const EventHistoryItem* last = RowItem(items, index);
  const bool lastIsRace = last != nullptr && last->IsA(RaceHistoryItemBase::s_QuickRaceClassID);
  const int count = result->GetUsedCount();
  for (int i = 0; i < count; ++i) {
    for (int j = i + 1; j < count; ++j) {
      const WeekendItemResults* a = result->GetWeekendItem(i);
      const WeekendItemResults* b = result->GetWeekendItem(j);
      if (a == nullptr || b == nullptr) continue;
      if (b->GetTotalPoints() > a->GetTotalPoints()) {
        // On equal points the last race decides, if the last row is one. With 41 points each, a at
        // index 2 and b at index 0 of that race, 2 > 0 swaps them. If the last row is no race,
        // ties keep their order.
        result->SwapItems(i, j);
      } else if (b->GetTotalPoints() == a->GetTotalPoints() && lastIsRace &&
                 PlaceIn(last->GetResults(), a->GetParticipant()) > PlaceIn(last->GetResults(), b->GetParticipant())) {
        result->SwapItems(i, j);
      }
    }
  }
}

// The object is shared by all callers and carries its arguments with it, so all three have to be
// set before each invocation.
StandingsFunctor& GetQuickRaceStandingsFunctor() {
  static StandingsFunctor s_functor(&QuickRaceStandings);
  return s_functor;
}
StandingsFunctor& GetChampionshipStandingsFunctor() {
  static StandingsFunctor s_functor(&ChampionshipStandings);
  return s_functor;
}
StandingsFunctor& GetWeekendStandingsFunctor() {
  static StandingsFunctor s_functor(&WeekendStandings);
  return s_functor;
}

}  // namespace GameData
