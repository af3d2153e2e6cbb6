#pragma once
// The rows of the session result pages: one row per rider with its state name (the list item's movie
// switches on it), its position (a number or a text key) and its time (a time, a gap to the first, a
// laps gap or a text key). The race page reads race items (total time, laps, retired), the
// qualifying and free-practice pages best laps; the items come in classification order and are never
// sorted here.
#include <functional>

#include "gamelib/race/ParticipantId.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"

namespace GameData {
class EventResult;
}

namespace ResultRows {

// The largest result a page shows.
constexpr int kMaxRows = 32;

struct Row {
  enum TimeKind : KIV::uint8 {
    kTimeNone = 0,  // nothing written
    kTimeValue,     // `time` with "TIME_FORMAT_2"
    kTimeGap,       // `time` as a signed gap, 3 decimals
    kTimeLapsGap,   // `timeKey` with "sign" "+" and "laps" `lapsBehind`
    kTimeKey,       // `timeKey` (with `timeKeyIndex` for "EMPTY_STRING")
  };
  ParticipantId participant = GetEmptyParticipant();
  bool player = false;
  const char* state = "";
  // A position is written either as a number (1 for the first) or as a text key; or not at all.
  bool hasPosition = false;
  KIV::uint32 position = 0;
  const char* positionKey = nullptr;
  TimeKind timeKind = kTimeNone;
  float time = 0.0f;
  const char* timeKey = nullptr;
  KIV::int32 timeKeyIndex = 0;
  KIV::int32 lapsBehind = 0;
};
using Rows = KIV::CGrowableArray<Row>;

// Whether the participant is the rider of a local player.
using PlayerTest = std::function<bool(const ParticipantId&)>;
// Whether the participant still takes part in the running session.
using PresenceTest = std::function<bool(const ParticipantId&)>;

// The state name of a row. `firstSet` chooses "P_First_"/"Player_"/... over "State_PlayerFirst"/...
// (in the second set an out rider takes the name of its row kind).
const char* RowStateName(bool player, bool out, bool first, bool firstSet);

// The race classification: as many rows as there are items with a valid time or retired, showing
// the first items in result order. Items of another kind than the race's are left without content.
void BuildRaceRows(const GameData::EventResult& result, const PlayerTest& isPlayer, Rows& out);

// The qualifying and free-practice rows: `rowCount` rows (the session's participants; at most
// kMaxRows), row i showing item i (best lap of row 0, gaps to it below).
void BuildLapRows(const GameData::EventResult& result, int rowCount, bool firstSet, const PlayerTest& isPlayer,
                  const PresenceTest& inRace, Rows& out);

}  // namespace ResultRows
