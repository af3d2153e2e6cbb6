// Fuzz target of the results' wire form: any bytes read as an event result of one of the item kinds
// (set up for a count the input chooses), or as a weekend or a championship history with their pools,
// with or without a participant key table installed. What was read is then looked up, sorted as the
// standings sort it and written again. Nothing may crash or read out of bounds.
#include <cstddef>
#include <cstdint>

#include "gamedata/events/Standings.h"
#include "gamedata/results/EventHistory.h"
#include "gamedata/results/ParticipantTables.h"
#include "net/BitStream.h"

namespace {

using namespace GameData;

void FuzzResult(EventResult& result, const NET::BitStream& stream) {
  result.Deserialize(stream);
  for (int i = 0; i <= result.GetUsedCount(); ++i) {
    if (const ItemResults* item = result.GetItem(i)) result.IndexOfParticipant(item->GetParticipant());
  }
  QuickRaceStandings(nullptr, 0, &result);
  NET::BitStream out;
  result.Serialize(out);
}

void FuzzHistory(EventHistory& history, int index, const NET::BitStream& stream) {
  history.Deserialize(stream);
  HistoryItems items;
  history.GetItems(items);
  EventResult table;
  if (history.GetRowCount() == 22) {
    table.InitForChampionship(32);
    ChampionshipStandings(&items, index % 22, &table);
  } else {
    table.InitForWeekend(32);
    WeekendStandings(&items, index % 5 - 1, &table);
  }
  NET::BitStream out = NET::BitStream::BitStreamSized(8192);
  history.Serialize(out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > (1u << 16)) return 0;
  const uint8_t choice = data[0];
  const int count = data[1];
  ParticipantKeyTable keys;
  for (KIV::uint64 key = 1; key <= 12; ++key) keys.Add(key * 0x1111);
  if (choice & 0x80) InstallParticipantKeyTable(&keys);
  const NET::BitStream stream = NET::BitStream::BitStreamOnBuffer(data + 2, static_cast<KIV::uint32>(size - 2));
  switch (choice % 9) {
    case 7: {
      EventHistory weekend(5);
      weekend.RegisterItemPool<FreePracticeHistoryItem>(CObjectId("FreePracticeContainer"), 1);
      weekend.RegisterItemPool<UniqueQualifyingHistoryItem>(CObjectId("UniqueQualifyingContainer"), 1);
      weekend.RegisterItemPool<OLUniqueQualifyingHistoryItem>(CObjectId("OLUniqueQualifyingContainer"), 1);
      weekend.RegisterItemPool<Race1HistoryItem>(CObjectId("Race1Container"), 1);
      weekend.RegisterItemPool<Race2HistoryItem>(CObjectId("Race2Container"), 1);
      weekend.RegisterItemPool<OnlineQuickRaceHistoryItem>(CObjectId("OnlineQuickRaceContainer"), 1);
      FuzzHistory(weekend, count, stream);
      break;
    }
    case 8: {
      EventHistory championship(22);
      championship.RegisterItemPool<WeekendHistoryItem>(CObjectId("WeekendContainer"), 22);
      FuzzHistory(championship, count, stream);
      break;
    }
    default: {
      RaceResult result;
      switch (choice % 9) {
        case 0: result.InitFreePracticeResults(count); break;
        case 1: result.InitUniqueQualifyingResults(count); break;
        case 2: result.InitQuickRaceResults(count); break;
        case 3: result.InitRace1Results(count); break;
        case 4: result.InitRace2Results(count); break;
        case 5: result.InitForWeekend(count); break;
        default: result.InitForChampionship(count); break;
      }
      FuzzResult(result, stream);
      break;
    }
  }
  InstallParticipantKeyTable(nullptr);
  return 0;
}
