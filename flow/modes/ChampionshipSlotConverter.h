#pragma once
// ChampionshipSlotConverter: the rows of the championship's save slots on the save-slot selection
// page. The package's slots share one header, which describes the season of one slot only: that
// slot reads as the season in progress (or ended), another used slot as a saved season, an unused
// one as empty. The rows read the header as it was last read or written (the mode that keeps it
// hands that over while it runs), not the season being set up.
//
// Row keys (parameter "slot", counted from 1): "SAVESLOT_EMPTY", "SAVESLOT_SAVED", "SAVESLOT_ENDED",
// "SAVESLOT_IN_PROGRESS" (also "weekend", from 1, "weekends" and the rider's name "rider").
#include "savesystem/selection/SaveItemSelectionUI.h"

#include "genericlib/CObjectId.h"

namespace SaveGame {
class ChampSaveHeader;
}

class ChampionshipSlotConverter : public SaveGame::IItemUIConverter {
 public:
  static constexpr const char* kId = "ChampionshipSlotConverter";

  // What the stored header says.
  struct SavedSeason {
    KIV::int32 m_iSlot = -1;
    bool m_bStarted = false;
    CObjectId m_PilotHash;
    KIV::int32 m_iWeekend = 0;
    KIV::int32 m_iWeekends = 0;
    void Take(const SaveGame::ChampSaveHeader& header);
  };

  // The season the rows read; null when no championship runs (used slots then read as saved).
  static void SetSavedSeason(const SavedSeason* season);
  static const SavedSeason* GetSavedSeason();
  // Files the creator in the converters' registry under kId.
  static void Register();

  int ConvertRow(TextLib::TextEntry& text, const SaveSystem::SaveListEntry* entry) override;
  // "Slot" and "State" (the row's text), and for the season the header describes "Rider".
  int ConvertDetails(SaveGame::SaveDetailTexts& details, const SaveSystem::SaveListEntry* entry) override;
};
