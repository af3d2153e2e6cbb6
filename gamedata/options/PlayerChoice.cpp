/*
 * Holds the choices for the coming event and keeps dependent ones in step: a category brings its
 * session sequence, a weekend brings its track. The starting grid keeps a fixed number of slots;
 * while tracking is on, an event handler calls RebuildStartingGrid, which refills it through the
 * installed race access. The online variant changes only how the session sequence is chosen.
 */
#include "gamedata/options/PlayerChoice.h"

#include "db/DBLookups.h"
#include "db/RaceLookups.h"
#include "db/records/KitRecords.h"
#include "gamedata/common/RaceLimits.h"
#include "gamedata/options/RaceGridAccess.h"

namespace GameData {

const KIV::TString<char> kHumanPlacedOnGateEvent("Race/HumanPlacedOnGate");

namespace {

// Not owned: it is never deleted here, so whoever installs it must remove it with null before
// destroying it.
IRaceGridAccess* g_pRaceGridAccess = nullptr;

// The first set-up of the combined list: a database set-up, else the player's first slot.
void FillFromFirstSetup(DynamicPreset& preset) {
  // Once the database counts any set-up, the player's slots are not tried, even if the first
  // lookup gives null; the preset then stays as it was.
  if (CountDatabaseSetups() > 0) {
    if (const DB::IIdealSettings* first = GetIdealSettingsAt(0)) preset.AssignFrom(*first);
    return;
  }
  KIV::CGrowableArray<DynamicPreset>* slots = GetPlayerPresets();
  if (slots != nullptr && slots->Count() > 0) preset.Assign((*slots)[0]);
}

}  // namespace

void SetRaceGridAccess(IRaceGridAccess* access) { g_pRaceGridAccess = access; }
IRaceGridAccess* GetRaceGridAccess() { return g_pRaceGridAccess; }

PlayerChoice::PlayerChoice() {
  m_StartingGrid.Resize(GetRaceMemberSlotCount());
  // The member is set directly, so no session sequence is looked up until SetCategoryId is called.
  if (const DB::Category* first = DB::GetCategoryAt(0)) CategoryId = first->m_Key;
  for (DynamicPreset& preset : m_Presets) FillFromFirstSetup(preset);
}

PlayerChoice::~PlayerChoice() {
  // Leaves the event first, because its handler calls back into this object and would refill the
  // grid being freed.
  m_GridHandler.Leave();
  m_StartingGrid.Free();
  m_ChampionshipWeekends.Free();
}

void PlayerChoice::SetCategoryId(const CObjectId& categoryId) {
  CategoryId = categoryId;
  const DB::Championship* championship = DB::FindChampionshipOfCategory(categoryId);
  WeekendSessionSequenceId = championship != nullptr ? championship->m_WeekendSessionsSequence : CObjectId();
}

void PlayerChoice::SetWeekendId(const CObjectId& weekendId) {
  WeekendId = weekendId;
  TrackId = DB::GetWeekendTrackId(weekendId);
}

const CObjectId& PlayerChoice::GetPilotId(int player) const {
  static const CObjectId s_none;
  return player >= 0 && player < kLocalPlayers ? PilotId[player] : s_none;
}

void PlayerChoice::SetPilotId(int player, const CObjectId& pilotId) {
  if (player >= 0 && player < kLocalPlayers) PilotId[player] = pilotId;
}

DynamicPreset* PlayerChoice::GetPreset(int player) {
  return player >= 0 && player < kLocalPlayers ? &m_Presets[player] : nullptr;
}

void PlayerChoice::SetStartingGrid(const StartingGrid& grid) {
  // GetStartingGrid returns a reference to this very grid, so a caller can hand it back; copying
  // it onto itself is skipped.
  if (&grid != &m_StartingGrid) m_StartingGrid = grid;
}

void PlayerChoice::ClearStartingGrid() {
  for (ParticipantStartingPos& slot : m_StartingGrid) slot = ParticipantStartingPos();
}

void PlayerChoice::SetStartingGridTracking(bool track) {
  if (!track) {
    m_GridHandler.Leave();
    return;
  }
  m_GridHandler.Subscribe(kHumanPlacedOnGateEvent.c_str());
  m_GridHandler.BindOwner(this, &PlayerChoice::RebuildStartingGrid);
}

void PlayerChoice::RebuildStartingGrid() {
  // Taken before Clear, which would lose it. With 24 slots, 20 entries leave 4 empty slots at the
  // end, and 30 entries are cut to the first 24.
  const int count = m_StartingGrid.Count();
  m_StartingGrid.Clear();
  KIV::CGrowableArray<CObjectId> entries;
  if (g_pRaceGridAccess != nullptr && g_pRaceGridAccess->GetStartingGrid(entries)) {
    for (int i = 0; i < entries.Count() && i < count; ++i) {
      ParticipantStartingPos slot;
      slot.Partecipant = entries[i];
      // Positions count from 0. An empty slot holds 0 too, so only the null id tells it from the
      // first place.
      slot.Pos = i;
      m_StartingGrid.PushBack(slot);
    }
  }
  if (m_StartingGrid.Count() != count) m_StartingGrid.Resize(count);
}

void OLPlayerChoice::SetCategoryId(const CObjectId& categoryId) {
  // The base call must come first: it writes the championship's sequence, which the next line
  // replaces with the online one.
  PlayerChoice::SetCategoryId(categoryId);
  WeekendSessionSequenceId = CObjectId("OnlineWeekendSessionsSeq");
}

UIPlayerSelections::UIPlayerSelections() { ChampConfig.Resize(kChampionshipEntries); }

}  // namespace GameData
