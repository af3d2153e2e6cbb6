/*
 * Runs timed laps on one track around a single configuration. START_TIME_ATTACK fills the gaps in
 * the player's choice, starts the session and loads the saved record as the time to beat;
 * ExitToRace then publishes the in-race results slot and names the transition. After the race
 * OnReturnFromRace records or abandons the session and stores a label, which SendReturnLabel sends
 * after clearing the slot and dropping the working copy.
 */
#include "flow/modes/TimeAttackMacroController.h"

#include "db/CrossLookups.h"
#include "db/DBLookups.h"
#include "db/RaceLookups.h"
#include "db/records/KitRecords.h"
#include "db/records/RiderRecords.h"
#include "flow/macro/BaseRaceMacroController.h"
#include "flow/modes/GameModeSupport.h"
#include "gamedata/GameDataIds.h"
#include "kiv/core/LogContext.h"

const ClassID TimeAttackMacroController::s_ClassID("TimeAttackMacroController", &GameModeMacroController::s_ClassID);

namespace {

const KIV::LogContext& TimeAttackLog() {
  static const KIV::LogContext log("/GAME/MODES/TIME_ATTACK");
  return log;
}

}  // namespace

TimeAttackMacroController::TimeAttackMacroController(DynamicMetadataClass* context) : GameModeMacroController(context) {
  m_PlayerChoices.SetPlayerChoices(&m_Config.m_PlayerChoice);
  m_RaceOptions.SetRaceOptions(&m_Config.m_oRaceOptions);
  m_Weather.SetConditions(&m_Config.m_WeatherConditions);
  m_InRaceResults.SetCreator(std::make_unique<GameModes::InRaceCopyMaker<GameData::TimeAttackConfig>>(m_Config));
  m_pOptions = GameModes::ReadSavedOptions(context);
  m_Config.m_pOptions = m_pOptions;
  GameModes::ReadSavedPlayerChoice(context, m_Config.m_PlayerChoice);
  m_RaceOptions.SelectContext(GameDataIds::kTimeAttackContext, GameModes::ReadSavedRaceOptionsContexts(context));
  AddModule(&m_PlayerChoices);
  AddModule(&m_RaceOptions);
  AddModule(&m_InRaceResults);
  m_Participants.SetParticipantsList(&m_Config.ParticipantsList_);
  AddModule(&m_Participants);
  AddModule(&m_TimeAttackResults);
  AddModule(&m_Weather);
  m_PlayerChoices.SetGameMode(GameDataIds::kTimeAttack);
  if (auto* stats = FindModuleOf<IGameStatsModule>(this)) stats->SetStatsGameMode(GameDataIds::kTimeAttack);
  GameModes::MarkStatsGameMode("TimeAttack");
  TimeAttackLog().Info("time attack created");
}

TimeAttackMacroController::~TimeAttackMacroController() {
  GameModes::ClearStatsGameMode();
  // Cleared only if the slot still refers to this configuration, which is about to be destroyed; a
  // slot set by another controller is left alone.
  if (GetCurrentInRaceResultsSlot() == &m_Config.m_pInRaceResults) SetCurrentInRaceResultsSlot(nullptr);
}

bool TimeAttackMacroController::HandleMenuLabel(const char* label, FSMText64& out) {
  if (GameModes::LabelIs(label, "START_TIME_ATTACK")) {
    StartGame();
    // Sent after StartGame returns, so the menus move on with the choice filled in and the record
    // looked up.
    SendLabel("TimeAttackStarted");
    return false;
  }
  return GameModeMacroController::HandleMenuLabel(label, out);
}

// The order matters: the default roster and the championship are looked up from the category, and
// the weekend from the track, so each gap is filled before a later step depends on it. Values
// already chosen are kept.
void TimeAttackMacroController::CompleteChoice() {
  GameData::PlayerChoice& choice = m_Config.m_PlayerChoice;
  if (choice.CategoryId.IsEmpty()) {
    if (const DB::Category* first = DB::GetCategoryCount() > 0 ? DB::GetCategoryAt(0) : nullptr) {
      choice.SetCategoryId(first->m_Key);
    }
  }
  if (choice.GetPilotId(0).IsEmpty()) {
    const DB::IRoster* roster = DB::FindRoster(choice.RosterId);
    // The roster already chosen wins; the category's default is used only when RosterId finds
    // none.
    if (roster == nullptr) roster = DB::FindDefaultModeCategoryRoster(choice.CategoryId);
    if (const DB::IRosterItem* first = roster != nullptr ? roster->GetAt(0) : nullptr) choice.SetPilotId(0, first->GetId());
  }
  if (choice.TrackId.IsEmpty()) {
    if (const DB::Championship* championship = DB::FindChampionshipOfCategory(choice.CategoryId)) {
      KIV::CGrowableArray<CObjectId> tracks;
      GameData::CollectChampionshipTracks(tracks, championship->m_Key);
      if (tracks.Count() > 0) choice.TrackId = tracks[0];
    }
  }
  if (choice.WeekendId.IsEmpty() && !choice.TrackId.IsEmpty()) {
    choice.SetWeekendId(GameData::FindLastWeekendOfTrack(choice.TrackId));
  }
  if (choice.GetPilotId(0).IsEmpty() || choice.TrackId.IsEmpty()) {
    // The warning does not stop StartGame. When both are missing, the track is the one named.
    TimeAttackLog().Warning("the time attack has no %s to race", choice.TrackId.IsEmpty() ? "track" : "rider");
  }
}

void TimeAttackMacroController::StartGame() {
  // Must come first: TakeStoredRecord looks up the record by the track and files it under the
  // rider settled here.
  CompleteChoice();
  const int code = m_Config.StartTimeAttack();
  TimeAttackLog().Info("time attack started (%d)", code);
  TakeStoredRecord();
}

void TimeAttackMacroController::TakeStoredRecord() {
  // The player's best on the track is the saved record until a lap of this time attack beats it;
  // a faster lap already ridden here (with its sectors) is kept.
  float time = 0.0f;
  CObjectId vehicle;
  const CObjectId& track = m_Config.m_PlayerChoice.TrackId;
  if (!GameModes::FindStoredTrackRecord(track, time, vehicle)) return;
  const TimeAttackLap* best = m_TimeAttackResults.GetBestLap();
  // A tie keeps the lap held: with a best of 92.5 s, a saved 92.5 or 93.1 changes nothing, while
  // 91.8 replaces it. A best that is not valid gives way to any saved time.
  if (best->Valid && !(time < best->LapTime)) return;
  TimeAttackLap record;
  // Only validity and time are filled in, since the lookup supplies no sector times.
  record.Valid = true;
  record.LapTime = time;
  m_TimeAttackResults.SetBest(m_Config.m_PlayerChoice.GetPilotId(0), vehicle, record);
  TimeAttackLog().Info("the player's best on the track: %.3f s, from the saved records", static_cast<double>(time));
}

void TimeAttackMacroController::ExitToRace(FSMText64& out) {
  GameModes::PrepareInRaceCopy(m_InRaceResults, &m_Config.m_Container);
  SetCurrentInRaceResultsSlot(&m_Config.m_pInRaceResults);
  out.Assign("EXIT_TO_TIME_ATTACK");
}

void TimeAttackMacroController::SendReturnLabel() {
  SetCurrentInRaceResultsSlot(nullptr);
  m_InRaceResults.DropWorkingCopy();
  if (GetLabelHandler() != nullptr && !m_szReturnLabel.IsEmpty()) SendLabel(m_szReturnLabel.c_str());
}

void TimeAttackMacroController::OnReturnFromRace(const char* label) {
  if (GameModes::LabelIs(label, "FromRace_Forced")) {
    // Both forced exits abandon the event, so RecordSession is not called for them; they differ
    // only in the label that SendReturnLabel will send.
    m_Config.AbandonEvent();
    m_szReturnLabel.Assign("Exit_Race");
  } else if (GameModes::LabelIs(label, "FromRace_ForcedToMain")) {
    m_Config.AbandonEvent();
    m_szReturnLabel.Assign("ExitRace_ForcedToMain");
  } else {
    m_Config.RecordSession();
    m_szReturnLabel.Assign("GoToTimeAttackEnd");
  }
  GameModes::SetMenuResources(this, true);
}
