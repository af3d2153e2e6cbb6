/*
 * Fills the pre-race summary once, on entering the page, from the player's choices, the race
 * options, the general options and the lobby configuration. The identifiers held there are looked
 * up in the database, and the names, texts and pictures found are written to the data view. A
 * record that is not found leaves its cells as they were.
 */
#include "screens/online/OL_PreRaceOptionsController.h"

#include "db/DBLookups.h"
#include "db/RaceLookups.h"
#include "db/records/KitRecords.h"
#include "db/records/RaceRecords.h"
#include "db/records/RiderRecords.h"
#include "gamedata/GameDataIds.h"
#include "gamedata/common/PilotLookups.h"
#include "genericlib/text/TextEntry.h"
#include "modules/ModuleInterfaces.h"
#include "screens/common/PageContract.h"
#include "screens/online/OnlineLobbyAccess.h"

const ClassID& OL_PreRaceOptionsController::StaticClassId() {
  static const Screens::PageClassId id("OL_PreRaceOptionsController");
  return id;
}

void OL_PreRaceOptionsController::OnEnter() {
  // The position in this table is the difficulty's number, so the order must not change.
  static const char* const kDifficultyKeys[] = {"AI_DIFFICULTY_EASY", "AI_DIFFICULTY_MEDIUM", "AI_DIFFICULTY_HARD",
                                                "AI_DIFFICULTY_REALISTIC"};
  auto* choices = Screens::FindPageModule<IPlayerChoices>(m_pMacroController);
  auto* raceOptions = Screens::FindPageModule<IRaceOptionsModule>(m_pMacroController);
  auto* options = Screens::FindPageModule<IOptionsModule>(m_pMacroController);
  const Screens::OnlineLobbyConfiguration* lobby = Screens::GetOnlineLobbyConfiguration(m_pMacroController);
  Widgets::DataView::IModel* view = Screens::FindDataView(kDataView);
  // The general options are left out of this check because only the simulation text needs them;
  // that part tests for them itself. Nothing is written to the view if one of the other four is
  // missing.
  if (choices == nullptr || raceOptions == nullptr || lobby == nullptr || view == nullptr) return;
  // Stands after the checks because it needs a view, and before the first write so that it spans
  // them all.
  Widgets::DataView::ModelCommitGuard commit(view);

  // The category identifier comes as a pointer that may be null, so it is tested before it is used
  // for the lookup.
  const CObjectId* categoryId = choices->GetCategoryId();
  if (const DB::Category* category = categoryId != nullptr ? DB::FindCategory(*categoryId) : nullptr) {
    Screens::SetValue(view, "CatogoryImg", category->m_Logo);
  }
  if (const DB::Track* track = DB::FindTrack(choices->GetTrackId())) {
    Screens::SetValue(view, "TrackImg", track->m_Icon);
    Screens::SetValue(view, "SelectedTrackName", track->m_Name);
  }
  const CObjectId riderId = choices->GetPilotId(0);
  if (const DB::IPilot* rider = GameData::FindPilot(riderId)) {
    Screens::SetValue(view, "BikeImg", rider->GetBikeImage());
    Screens::SetValue(view, "RiderImg", rider->GetPictureImage());
    Screens::SetValue(view, "SelectedRiderName", rider->GetCompleteName());
    // The bike's name is reached through the rider, so without a rider neither the name nor the
    // pictures are written.
    if (const DB::Vehicle* vehicle = DB::FindVehicle(rider->GetVehicleId())) {
      Screens::SetValue(view, "SelectedBikeName", vehicle->m_Name);
    }
    // The custom rider's pictures are made by the game: the view loads them as textures.
    if (riderId == GameDataIds::kCustomPilot) {
      Screens::LoadTextureDirectly(*this, rider->GetPictureImage());
      Screens::LoadTextureDirectly(*this, rider->GetBikeImage());
    }
  }
  if (options != nullptr) {
    if (const DB::SimulationLevel* level = DB::FindSimulationLevel(options->GetSimulationLevelId())) {
      Screens::SetValue(view, "Simulation", level->m_Text);
    }
  }
  const KIV::int32 difficulty = raceOptions->GetAiDifficulty();
  // The lobby's rider count is tested first: with no AI riders the cell says "NO_AI" whatever
  // difficulty is set. Otherwise 2, for example, picks "AI_DIFFICULTY_HARD". A negative difficulty
  // matches no branch and leaves the cell unchanged.
  if (lobby->m_NumAIRiders == 0) {
    Screens::SetValue(view, "Difficulty", TextLib::TextEntry::FromKey("NO_AI", 0));
  } else if (difficulty >= 0 && difficulty < 4) {
    Screens::SetValue(view, "Difficulty", TextLib::TextEntry::FromKey(kDifficultyKeys[difficulty], 0));
  } else if (difficulty > 3) {
    Screens::SetValue(view, "Difficulty", TextLib::TextEntry::FromKey("EMPTY_STRING", 5));
  }
  if (const DB::WeekendSession* session = DB::FindWeekendSession(lobby->m_WeekendSessionId)) {
    Screens::SetValue(view, "Session", session->m_Name);
  }
  // The length is written as the lobby's plain number, without a lookup or a text key.
  Screens::SetValue(view, "Length", lobby->m_RaceLength);
}
