/*
 * Serves the player's event choices from a record owned elsewhere and keeps only the game mode,
 * the second id and two small values itself. Getters read the primary choice, and many setters go
 * through WriteBoth, which repeats the write on the secondary. Choosing a category does more: it
 * also finds the roster for the game mode and gives player 0 a rider if there is none. Set the
 * game mode first, since the roster lookup depends on it. Category and rider choices are passed on
 * to the UI selections module when there is one.
 */
#include "modules/choices/DefaultPlayerChoicesModule.h"

#include "db/CrossLookups.h"
#include "db/RaceLookups.h"
#include "db/records/RiderRecords.h"
#include "gamedata/options/PlayerChoice.h"
#include "gamedata/options/WeekendSessionSets.h"
#include "modules/Module.h"

const ClassID DefaultPlayerChoicesModule::s_ClassID("DefaultPlayerChoicesModule", &IPlayerChoices::s_ClassID);

DefaultPlayerChoicesModule::DefaultPlayerChoicesModule(GameData::PlayerChoice* primary, bool mainMenu)
    : m_pPrimary(primary), m_SecondId(mainMenu ? CObjectId("") : CObjectId()) {}

// Only the pointers are kept, so both records must outlive their use here. Leaving out the
// secondary drops the earlier one.
void DefaultPlayerChoicesModule::SetPlayerChoices(GameData::PlayerChoice* primary, GameData::PlayerChoice* secondary) {
  m_pPrimary = primary;
  m_pSecondary = secondary;
}

// Applies one write to the primary, then to the secondary. Without a primary nothing is written,
// even if a secondary is set; when both pointers name the same record it is written once.
template <class Write>
void DefaultPlayerChoicesModule::WriteBoth(Write write) {
  if (m_pPrimary == nullptr) return;
  write(*m_pPrimary);
  if (m_pSecondary != nullptr && m_pSecondary != m_pPrimary) write(*m_pSecondary);
}

// The id is kept even when neither module is found, so later roster and session lookups work from
// it alone.
void DefaultPlayerChoicesModule::SetGameMode(const CObjectId& gameModeId) {
  m_GameModeId = gameModeId;
  if (IUIPlayerSelectionsModule* selections = FindModuleOf<IUIPlayerSelectionsModule>(handler)) {
    selections->SetCurrentContext(gameModeId);
  }
  if (IMyZEProfile* profile = FindModuleOf<IMyZEProfile>(handler)) profile->SetXPGameMode(gameModeId);
}

// Points into the primary choice, so the value seen through it changes with later writes; copy it
// to keep it.
const CObjectId* DefaultPlayerChoicesModule::GetCategoryId() {
  return m_pPrimary != nullptr ? &m_pPrimary->CategoryId : nullptr;
}

void DefaultPlayerChoicesModule::SetCategoryId(const CObjectId& id) {
  if (m_pPrimary == nullptr) return;
  // The caller may pass a reference into the choice itself, as GetCategoryId hands out, so the id
  // is copied before the record is written.
  const CObjectId category = id;
  WriteBoth([&category](GameData::PlayerChoice& choice) { choice.SetCategoryId(category); });
  IUIPlayerSelectionsModule* selections = FindModuleOf<IUIPlayerSelectionsModule>(handler);
  if (selections != nullptr) selections->SetCategoryId(category);
  const DB::IRoster* roster = DB::FindRosterOfGameModeCategory(m_GameModeId, category);
  // Without a roster for this mode and category, the category stays written but roster and rider
  // are left alone.
  if (roster == nullptr) return;
  m_pPrimary->RosterId = roster->GetId();
  // A rider already chosen is kept; only an empty slot 0 goes on to the search.
  if (m_pPrimary->GetPilotId(0) != CObjectId()) return;
  // Player 0 without a rider: the one remembered for the category, else the roster's first.
  CObjectId rider = selections != nullptr ? selections->GetSelectedPilotId(category) : CObjectId();
  // For example, with nothing remembered and a roster of 20, the rider at index 0 is taken; an
  // empty roster leaves the slot empty.
  if (rider == CObjectId()) {
    const DB::IRosterItem* first = roster->GetCount() > 0 ? roster->GetAt(0) : nullptr;
    if (first == nullptr) return;
    rider = first->GetId();
  }
  // Goes through the normal setter, so the rider also reaches the secondary choice and the UI
  // selections.
  SetPilotId(rider, 0);
}

// Like the other getters that return a reference, this one gives a live view of the primary's
// field, or the shared null id without a primary.
const CObjectId& DefaultPlayerChoicesModule::GetRosterId() {
  return m_pPrimary != nullptr ? m_pPrimary->RosterId : ModuleNullId();
}

bool DefaultPlayerChoicesModule::SetRosterId(const CObjectId& id) {
  if (m_pPrimary != nullptr) m_pPrimary->RosterId = id;
  return true;
}

const CObjectId& DefaultPlayerChoicesModule::GetPilotId(int playerIndex) {
  return m_pPrimary != nullptr ? m_pPrimary->GetPilotId(playerIndex) : ModuleNullId();
}

// An index outside 0 to kLocalPlayers - 1 is ignored. The rider is handed to the UI selections
// under the primary's current category, whichever player it is for, so the category has to be set
// first.
void DefaultPlayerChoicesModule::SetPilotId(const CObjectId& id, int playerIndex) {
  if (m_pPrimary == nullptr || playerIndex < 0 || playerIndex >= GameData::PlayerChoice::kLocalPlayers) return;
  const CObjectId rider = id;
  WriteBoth([&rider, playerIndex](GameData::PlayerChoice& choice) { choice.SetPilotId(playerIndex, rider); });
  if (IUIPlayerSelectionsModule* selections = FindModuleOf<IUIPlayerSelectionsModule>(handler)) {
    selections->SetSelectedPilotId(rider, m_pPrimary->CategoryId);
  }
}

// The UI selections are not told, so a rider remembered there can return through SetCategoryId
// once slot 0 is empty.
void DefaultPlayerChoicesModule::ClearPilots() {
  if (m_pPrimary == nullptr) return;
  for (int i = 0; i < GameData::PlayerChoice::kLocalPlayers; ++i) m_pPrimary->SetPilotId(i, CObjectId());
}

bool DefaultPlayerChoicesModule::HasPilot(const CObjectId& id) {
  if (m_pPrimary == nullptr) return false;
  return m_pPrimary->GetPilotId(0) == id || m_pPrimary->GetPilotId(1) == id;
}

const CObjectId& DefaultPlayerChoicesModule::GetWeekendId() {
  return m_pPrimary != nullptr ? m_pPrimary->WeekendId : ModuleNullId();
}

void DefaultPlayerChoicesModule::SetWeekendId(const CObjectId& id) {
  const CObjectId weekend = id;
  WriteBoth([&weekend](GameData::PlayerChoice& choice) { choice.SetWeekendId(weekend); });
}

// Depends on the game mode only and therefore works without a primary choice.
void DefaultPlayerChoicesModule::GetAvailableRaceSessionSets(KIV::CGrowableArray<CObjectId>* out) {
  if (out == nullptr) return;
  GameData::GetAvailableRaceSessionSets(out, m_GameModeId);
}

const CObjectId& DefaultPlayerChoicesModule::GetTrackId() {
  return m_pPrimary != nullptr ? m_pPrimary->TrackId : ModuleNullId();
}

bool DefaultPlayerChoicesModule::SetTrackId(const CObjectId& id) {
  // Copied because GetTrackId returns a reference to the very field that the first write changes.
  const CObjectId track = id;
  WriteBoth([&track](GameData::PlayerChoice& choice) { choice.TrackId = track; });
  return true;
}

const CObjectId& DefaultPlayerChoicesModule::GetChampionshipId() {
  return m_pPrimary != nullptr ? m_pPrimary->ChampionshipId : ModuleNullId();
}

void DefaultPlayerChoicesModule::SetChampionshipId(const CObjectId& id) {
  const CObjectId championship = id;
  WriteBoth([&championship](GameData::PlayerChoice& choice) { choice.ChampionshipId = championship; });
}

// Replaces the whole content of out; without a primary, out keeps what it had.
void DefaultPlayerChoicesModule::GetIdList(KIV::CGrowableArray<CObjectId>& out) {
  if (m_pPrimary == nullptr) return;
  out = m_pPrimary->m_ChampionshipWeekends;
}

void DefaultPlayerChoicesModule::SetIdList(const KIV::CGrowableArray<CObjectId>& ids) {
  if (&ids == (m_pPrimary != nullptr ? &m_pPrimary->m_ChampionshipWeekends : nullptr)) return;
  WriteBoth([&ids](GameData::PlayerChoice& choice) {
    // The given list may be the secondary's own: the primary then receives a copy and the
    // secondary is skipped.
    if (&choice.m_ChampionshipWeekends != &ids) choice.m_ChampionshipWeekends = ids;
  });
}

const CObjectId& DefaultPlayerChoicesModule::GetCurrentWeather() {
  return m_pPrimary != nullptr ? m_pPrimary->CurrentWeather : ModuleNullId();
}

const CObjectId& DefaultPlayerChoicesModule::GetCurrentWeekendSessionId() {
  return m_pPrimary != nullptr ? m_pPrimary->CurrentWeekendSessionId : ModuleNullId();
}

const CObjectId& DefaultPlayerChoicesModule::GetWeekendSessionSequenceId() {
  return m_pPrimary != nullptr ? m_pPrimary->WeekendSessionSequenceId : ModuleNullId();
}

void DefaultPlayerChoicesModule::SetWeekendSessionSequenceId(const CObjectId& id) {
  const CObjectId sequence = id;
  WriteBoth([&sequence](GameData::PlayerChoice& choice) { choice.SetWeekendSessionSequenceId(sequence); });
}

KIV::int32 DefaultPlayerChoicesModule::GetNumPlayers() { return m_pPrimary != nullptr ? m_pPrimary->NumPlayers : 0; }

void DefaultPlayerChoicesModule::SetNumPlayers(KIV::int32 value) {
  WriteBoth([value](GameData::PlayerChoice& choice) { choice.NumPlayers = value; });
}

void DefaultPlayerChoicesModule::GetGameModeText(TextLib::TextEntry& out) { DB::GetGameModeText(m_GameModeId, out); }

GameData::DynamicPreset* DefaultPlayerChoicesModule::GetPlayerPreset(int playerIndex) {
  return m_pPrimary != nullptr ? m_pPrimary->GetPreset(playerIndex) : nullptr;
}

// Copies the set-up by value into each choice's own preset. A choice without a preset for this
// player is skipped, as is the one that the source belongs to.
void DefaultPlayerChoicesModule::SetPlayerPreset(const GameData::DynamicPreset& preset, int playerIndex) {
  WriteBoth([&preset, playerIndex](GameData::PlayerChoice& choice) {
    GameData::DynamicPreset* own = choice.GetPreset(playerIndex);
    if (own != nullptr && own != &preset) *own = preset;
  });
}
