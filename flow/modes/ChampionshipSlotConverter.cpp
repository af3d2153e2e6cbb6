/*
 * Turns the entries of the championship's save list into texts for the slot page. The running
 * championship mode publishes a snapshot of its save header through SetSavedSeason, and each row
 * compares its slot with the one in that snapshot. ConvertDetails builds on ConvertRow, so both
 * describe a slot in the same way.
 */
#include "flow/modes/ChampionshipSlotConverter.h"

#include <atomic>

#include "db/records/RiderRecords.h"
#include "gamedata/common/PilotLookups.h"
#include "genericlib/MemoryHelpers.h"
#include "modules/saves/SaveHeaders.h"
#include "savesystem/core/Enumeration.h"

namespace {

// Not owned: it points into the championship controller, which clears it on destruction. Null is a
// normal state.
std::atomic<const ChampionshipSlotConverter::SavedSeason*> g_pSeason{nullptr};

// The selection UI gives its converters back through the engine allocator.
SaveGame::IItemUIConverter* CreateChampionshipSlotConverter() { return MemNew<ChampionshipSlotConverter>(); }

// The season the header describes is the slot's when the header names that slot.
const ChampionshipSlotConverter::SavedSeason* HeaderOfSlot(KIV::int32 slot) {
  // Loaded once into a local, so the null test and the slot test look at the same season.
  const ChampionshipSlotConverter::SavedSeason* season = g_pSeason.load();
  return season != nullptr && season->m_iSlot == slot ? season : nullptr;
}

}  // namespace

// Copies values, so later changes to the header stay out of the rows until it is taken again.
void ChampionshipSlotConverter::SavedSeason::Take(const SaveGame::ChampSaveHeader& header) {
  m_iSlot = header.Slot;
  m_bStarted = header.IsStarted;
  m_PilotHash = header.PilotHash;
  m_iWeekend = header.CurrentWeekendIndex;
  m_iWeekends = header.NumWeekends;
}

void ChampionshipSlotConverter::SetSavedSeason(const SavedSeason* season) { g_pSeason.store(season); }

const ChampionshipSlotConverter::SavedSeason* ChampionshipSlotConverter::GetSavedSeason() { return g_pSeason.load(); }

void ChampionshipSlotConverter::Register() {
  SaveGame::ItemUIConverterRegistry::Instance().Register(CObjectId(kId).ToUInt64(), &CreateChampionshipSlotConverter);
}

int ChampionshipSlotConverter::ConvertRow(TextLib::TextEntry& text, const SaveSystem::SaveListEntry* entry) {
  // The text is left untouched here; the caller has to look at the result before using it.
  if (entry == nullptr || entry->m_iState == SaveSystem::SaveListEntry::kDamaged) return kCorrupted;
  const KIV::int32 slot = entry->GetSlot();
  if (entry->m_iState != SaveSystem::SaveListEntry::kValid) {
    text.SetKeyName("SAVESLOT_EMPTY", 0);
  } else if (const SavedSeason* season = HeaderOfSlot(slot)) {
    if (season->m_bStarted) {
      text.SetKeyName("SAVESLOT_IN_PROGRESS", 0);
      // The stored index counts from 0: index 2 of 10 weekends reads as weekend 3 of 10.
      text.SetParamInt(u"weekend", season->m_iWeekend + 1);
      text.SetParamInt(u"weekends", season->m_iWeekends);
      // If the rider is no longer found, the row goes out without that parameter.
      if (const DB::IPilot* rider = GameData::FindPilot(season->m_PilotHash)) {
        text.SetParamEntry(u"rider", rider->GetCompleteName());
      }
    } else {
      text.SetKeyName("SAVESLOT_ENDED", 0);
    }
  } else {
    text.SetKeyName("SAVESLOT_SAVED", 0);
  }
  text.SetParamInt(u"slot", slot + 1);
  return kFine;
}

int ChampionshipSlotConverter::ConvertDetails(SaveGame::SaveDetailTexts& details,
                                              const SaveSystem::SaveListEntry* entry) {
  TextLib::TextEntry row;
  // Runs first because it turns away null and damaged entries; only after that may entry be
  // dereferenced.
  const int result = ConvertRow(row, entry);
  if (result != kFine) return result;
  TextLib::TextEntry slot;
  slot.SetInt(entry->GetSlot() + 1, 0);
  details.PushBack(SaveGame::SaveDetailText{CObjectId("Slot"), slot});
  details.PushBack(SaveGame::SaveDetailText{CObjectId("State"), row});
  const SavedSeason* season = HeaderOfSlot(entry->GetSlot());
  // The valid state is tested as well, because the header can name a slot whose entry is empty.
  if (entry->m_iState == SaveSystem::SaveListEntry::kValid && season != nullptr && season->m_bStarted) {
    if (const DB::IPilot* rider = GameData::FindPilot(season->m_PilotHash)) {
      details.PushBack(SaveGame::SaveDetailText{CObjectId("Rider"), rider->GetCompleteName()});
    }
  }
  return kFine;
}
