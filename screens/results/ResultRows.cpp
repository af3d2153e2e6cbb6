/*
 * Turns an event result into display rows that hold keys, numbers and states but no finished text.
 * BuildRaceRows makes a race classification with gaps to the winner; BuildLapRows makes a list of
 * best laps with gaps to the first row. Both clear the output, then walk the items in their stored
 * order without sorting, so the result must already be ranked. An item of an unexpected type
 * becomes a blank row, which keeps row and item indices equal.
 */
#include "screens/results/ResultRows.h"

#include <cmath>
#include <cstdlib>

#include "gamedata/results/EventResult.h"
#include "gamedata/results/ItemResults.h"
#include "gamelib/race/VehicleResults.h"

namespace ResultRows {

namespace {

// Rounded to three decimals; a value that is not a number or out of any race's range stays as it is
// (the rounding would overflow) and is shown as it comes.
float RowsRound3(float value) {
  if (!std::isfinite(value) || std::fabs(value) > 1.0e6f) return value;
  float rounded = value;
  RoundToDecimals(value, &rounded, 3);
  return rounded;
}

// An empty callback counts as no, since calling an empty std::function would throw.
bool RowsTest(const PlayerTest& test, const ParticipantId& participant) { return test ? test(participant) : false; }

}  // namespace

// In the first set being out outranks being first, so a retired player in place 0 gets "P_Out_"
// and not "P_First_". The second set has no names for being out and ignores that argument.
const char* RowStateName(bool player, bool out, bool first, bool firstSet) {
  if (firstSet) {
    if (player) return out ? "P_Out_" : (first ? "P_First_" : "Player_");
    return out ? "Out_" : (first ? "First_" : "");
  }
  if (player) return first ? "State_PlayerFirst" : "State_Player";
  return first ? "State_DefaultFirst" : "State_Default";
}

void BuildRaceRows(const GameData::EventResult& result, const PlayerTest& isPlayer, Rows& out) {
  out.Clear();
  const int used = result.GetUsedCount();
  int count = 0;
  for (int i = 0; i < used; ++i) {
    const auto* item = dynamic_cast<const GameData::QuickRaceItemResults*>(result.GetItem(i));
    // An entry counts when it has a valid time or is retired. The count then limits the loop
    // below, which reads from index 0, so counted entries are expected at the front.
    if (item != nullptr && (item->IsTimeValid || item->Retired)) ++count;
  }
  if (count > kMaxRows) count = kMaxRows;
  KIV::int32 winnerLaps = 0;
  float winnerTime = 0.0f;
  for (int i = 0; i < count; ++i) {
    Row row;
    const GameData::ItemResults* base = result.GetItem(i);
    const auto* item = dynamic_cast<const GameData::QuickRaceItemResults*>(base);
    if (item == nullptr) {
      out.PushBack(row);
      continue;
    }
    row.participant = item->GetParticipant();
    row.player = RowsTest(isPlayer, row.participant);
    const bool outOfRace = item->Retired || item->m_DidNotFinish;
    row.state = RowStateName(row.player, outOfRace, item->Position == 0, true);
    if (!item->IsTimeValid) {
      row.hasPosition = true;
      // Without a valid time a retired rider is shown as "NC" and any other as "NS". This branch
      // ends the row early, so no gap is worked out from a time that does not count.
      row.positionKey = item->Retired ? "NC" : "NS";
      row.timeKind = Row::kTimeKey;
      row.timeKey = "EMPTY_STRING";
      row.timeKeyIndex = 5;
      out.PushBack(row);
      continue;
    }
    row.hasPosition = true;
    if (outOfRace) {
      row.positionKey = "NC";
    } else {
      // A position outside the field's range is shown as the row it stands in.
      const bool sane = item->Position >= 0 && item->Position < GameData::EventResult::kMaxItems;
      // Places are stored from 0 and shown from 1: Position 2 becomes 3.
      row.position = static_cast<KIV::uint32>(sane ? item->Position : i) + 1;
    }
    if (item->Position == 0) {
      row.timeKind = Row::kTimeValue;
      row.time = RowsRound3(item->TotalTime);
      // The winner's laps and time are kept for the rows after it, so the item with Position 0 has
      // to come before those measured against it.
      winnerLaps = item->LapsDone;
      winnerTime = row.time;
    } else {
      // Equal laps give a time gap, other counts a laps gap. If the winner did 20 laps in 1800.5
      // s, a rider with 20 laps in 1803.75 s shows 3.25, and one with 19 laps is 1 lap behind. The
      // 64-bit subtraction cannot overflow.
      const KIV::int64 behind = static_cast<KIV::int64>(winnerLaps) - static_cast<KIV::int64>(item->LapsDone);
      if (behind == 0) {
        row.timeKind = Row::kTimeGap;
        row.time = item->TotalTime > 0.0f && winnerTime > 0.0f ? RowsRound3(item->TotalTime - winnerTime) : 0.0f;
      } else {
        // The size of the difference is used whichever way it goes; one lap takes the singular
        // key, and the amount is capped to fit 32 bits.
        const KIV::int64 laps = behind < 0 ? -behind : behind;
        row.timeKind = Row::kTimeLapsGap;
        row.timeKey = laps < 2 ? "FORMAT_SIGN_LAP_GAP" : "FORMAT_SIGN_LAPS_GAP";
        row.lapsBehind = laps > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<KIV::int32>(laps);
      }
    }
    out.PushBack(row);
  }
}

void BuildLapRows(const GameData::EventResult& result, int rowCount, bool firstSet, const PlayerTest& isPlayer,
                  const PresenceTest& inRace, Rows& out) {
  out.Clear();
  // The row count comes from the caller's participants and not from the result, so it is brought
  // into 0 to kMaxRows here.
  if (rowCount < 0) rowCount = 0;
  if (rowCount > kMaxRows) rowCount = kMaxRows;
  float recorded = 0.0f;
  for (int i = 0; i < rowCount; ++i) {
    Row row;
    const GameData::ItemResults* item = result.GetItem(i);
    float best = -1.0f;
    bool blackFlag = false;
    // The two result kinds keep their best lap under different names; from here on both go through
    // the same steps.
    if (const auto* qualifying = dynamic_cast<const GameData::BaseQualifyingItemResults*>(item)) {
      best = qualifying->BestLapTime;
      blackFlag = qualifying->BlackFlag;
    } else if (const auto* practice = dynamic_cast<const GameData::BaseFreeRaceItemResults*>(item)) {
      best = practice->m_fBestLapTime;
      blackFlag = practice->BlackFlag;
    } else {
      out.PushBack(row);
      continue;
    }
    row.participant = item->GetParticipant();
    row.player = RowsTest(isPlayer, row.participant);
    row.state = RowStateName(row.player, blackFlag, i == 0, firstSet);
    // The black flag is tested before the lap time, so a disqualified rider shows "DS" and no
    // position even with a lap set.
    if (blackFlag) {
      row.timeKind = Row::kTimeKey;
      row.timeKey = "DS";
    } else if (best > 0.0f) {
      row.hasPosition = true;
      row.position = static_cast<KIV::uint32>(i) + 1;
      if (i == 0) {
        row.timeKind = Row::kTimeValue;
        row.time = RowsRound3(best);
        recorded = row.time;
      } else {
        row.timeKind = Row::kTimeGap;
        // With 90.5 s in the first row, a best lap of 91.25 s shows a gap of 0.75.
        row.time = RowsRound3(best - recorded);
      }
    } else if (inRace && inRace(row.participant)) {
      row.hasPosition = true;
      row.position = static_cast<KIV::uint32>(i) + 1;
      row.timeKind = Row::kTimeKey;
      row.timeKey = "EMPTY_STRING";
      row.timeKeyIndex = 2;
    } else {
      row.timeKind = Row::kTimeKey;
      row.timeKey = "NS";
    }
    out.PushBack(row);
  }
}

}  // namespace ResultRows
