// Fuzz target: any bytes as result records of a session (each record: its kind, position, laps,
// times, flags and a participant index) into the result pages' row builders: the race
// classification and the qualifying and free-practice lap lists, with the players and the riders
// still in the race drawn from the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "gamedata/results/EventResult.h"
#include "gamedata/results/ItemResults.h"
#include "screens/results/ResultRows.h"

namespace {

// Reads values off the front of the input. Past the end each byte is 0, so a record cut short is
// completed with zeros instead of being refused.
class RowsInput {
 public:
  RowsInput(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  bool Empty() const { return m_at >= m_size; }
  uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
  // Builds the value lowest byte first, whatever the machine's byte order: 01 02 00 00 gives 513.
  // The copy keeps the bits, so the top bit makes negative numbers.
  int32_t Int() {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(Byte()) << (8 * i);
    int32_t out;
    std::memcpy(&out, &value, sizeof out);
    return out;
  }
  // Any bit pattern passes, so the times can be negative, infinite or not a number.
  float Float() {
    const int32_t bits = Int();
    float out;
    std::memcpy(&out, &bits, sizeof out);
    return out;
  }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_at = 0;
};

// Equal indices give the same identifier, so a repeated byte names the same rider again. The
// longest name, "RIDER_255", fits the buffer with its terminator.
ParticipantId RowsParticipant(uint8_t index) {
  char name[16];
  std::snprintf(name, sizeof name, "RIDER_%u", static_cast<unsigned>(index));
  return ParticipantId::ParticipantIdFromId(CObjectId(name));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RowsInput in(data, size);
  const uint8_t kind = in.Byte() % 3;
  // Read as signed, so the requested row count runs from -128 to 127 and the builder also meets
  // negative counts.
  const int rowCount = static_cast<int8_t>(in.Byte());
  const uint8_t playerMask = in.Byte();
  GameData::EventResult result;
  if (kind == 0) {
    result.InitQuickRaceResults(GameData::EventResult::kMaxItems);
  } else if (kind == 1) {
    result.InitUniqueQualifyingResults(GameData::EventResult::kMaxItems);
  } else {
    result.InitFreePracticeResults(GameData::EventResult::kMaxItems);
  }
  int records = 0;
  // The cap exceeds the 256 possible indices, so one input can name every rider and still repeat
  // some.
  while (!in.Empty() && records < 300) {
    ++records;
    const uint8_t index = in.Byte();
    const ParticipantId participant = RowsParticipant(index);
    result.AddParticipant(participant);
    GameData::ItemResults* item = result.FindParticipant(participant);
    const uint8_t flags = in.Byte();
    const int32_t position = in.Int();
    const int32_t laps = in.Int();
    const float total = in.Float();
    const float best = in.Float();
    // Tested only after the whole record is read, so a record takes 18 bytes whether or not its
    // participant was found, and the following ones stay aligned.
    if (item == nullptr) continue;
    item->m_DidNotFinish = (flags & 1) != 0;
    if (auto* race = dynamic_cast<GameData::QuickRaceItemResults*>(item)) {
      race->Position = position;
      race->LapsDone = laps;
      race->TotalTime = total;
      race->BestLapTime = best;
      race->IsTimeValid = (flags & 2) != 0;
      race->Retired = (flags & 4) != 0;
      race->BlackFlag = (flags & 8) != 0;
    } else if (auto* qualifying = dynamic_cast<GameData::BaseQualifyingItemResults*>(item)) {
      qualifying->BestLapTime = best;
      qualifying->BlackFlag = (flags & 8) != 0;
    } else if (auto* practice = dynamic_cast<GameData::BaseFreeRaceItemResults*>(item)) {
      practice->m_fBestLapTime = best;
      practice->BlackFlag = (flags & 8) != 0;
    }
  }
  // The mask's low three bits pick the players: a mask ending in 101 takes the participants whose
  // key ends in 101. Bit 3 selects those still in the race in the same way.
  auto isPlayer = [playerMask](const ParticipantId& id) { return (id.GetKey() & 7u) == (playerMask & 7u); };
  auto inRace = [playerMask](const ParticipantId& id) { return ((id.GetKey() >> 3) & 1u) == ((playerMask >> 3) & 1u); };
  ResultRows::Rows rows;
  // Both builders run for every kind of result, so each also meets records of a type it does not
  // list. The second is handed the rows the first one filled.
  ResultRows::BuildRaceRows(result, isPlayer, rows);
  if (rows.Count() > ResultRows::kMaxRows) __builtin_trap();
  ResultRows::BuildLapRows(result, rowCount, (playerMask & 0x80) != 0, isPlayer, inRace, rows);
  if (rows.Count() > ResultRows::kMaxRows) __builtin_trap();
  for (const ResultRows::Row& row : rows) {
    if (row.state == nullptr) __builtin_trap();
  }
  rows.Free();
  return 0;
}
