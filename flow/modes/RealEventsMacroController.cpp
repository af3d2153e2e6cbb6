/*
 * Runs the mode in which the player rides one event taken from the database. Construction ties the
 * modules to one configuration and builds a table of the usable events; menu labels drive the
 * rest. PRE_START_WEEKEND copies the selected event into the configuration, START_WEEKEND starts
 * its weekend, and EXIT_TO_RACE publishes the in-race results and names the transition. On the way
 * back OnReturnFromRace picks a label and SendReturnLabel sends it. The order matters: StartGame
 * starts no weekend until an event has been applied.
 */
#include "flow/modes/RealEventsMacroController.h"

#include <cinttypes>
#include <cmath>
#include <cstring>
#include <new>

#include "db/CrossLookups.h"
#include "db/DBLookups.h"
#include "db/RaceLookups.h"
#include "db/records/KitRecords.h"
#include "db/records/RaceRecords.h"
#include "flow/macro/BaseRaceMacroController.h"
#include "flow/modes/GameModeSupport.h"
#include "gamedata/GameDataIds.h"
#include "kiv/core/LogContext.h"
#include "modules/ModuleInterfaces.h"

const ClassID RealEventsMacroController::s_ClassID("RealEventsMacroController", &GameModeMacroController::s_ClassID);

namespace {

const KIV::LogContext& RealEventsLog() {
  static const KIV::LogContext log("/GAME/MODES/REAL_EVENTS");
  return log;
}

constexpr const char* kRealEventsFile = "DB_RealEvents.xml";

// The value is matched against m_Value of the difficulty records, not against their index, so the
// values need not be consecutive.
bool IsAiDifficulty(KIV::int32 value) {
  for (int i = 0; i < DB::GetAiDifficultyCount(); ++i) {
    const DB::AiDifficulty* difficulty = DB::GetAiDifficultyAt(static_cast<KIV::uint32>(i));
    if (difficulty != nullptr && difficulty->m_Value == value) return true;
  }
  return false;
}

// What an event needs from the database to be ridden; the first field that fails, or null.
const char* MissingField(const DB::RealEvent& event) {
  if (DB::FindCategory(event.m_Category) == nullptr) return "Category_Key";
  if (DB::FindTrack(event.m_Track) == nullptr) return "Track_Key";
  if (DB::FindOptionWeekendSessionSet(event.m_SessionSet) == nullptr) return "WeekendSession_Key";
  if (DB::FindPilot(event.m_Pilot) == nullptr) return "Pilot_Key";
  // Weather is optional: an empty id passes, and ApplySelectedEvent then leaves the weather option
  // as it is. Only an id that is set but unknown is refused.
  if (!event.m_Weather.IsEmpty() && DB::FindWeatherCondition(event.m_Weather) == nullptr) return "WeatherCondition_Key";
  if (event.m_Kind < DB::RealEvent::kTime || event.m_Kind > DB::RealEvent::kPosition) return "Kind_Val";
  if (event.m_Kind == DB::RealEvent::kOpponent && DB::FindPilot(event.m_Opponent) == nullptr) return "Opponent_Key";
  if (event.m_Laps < 1) return "LapsCount_Val";
  if (!IsAiDifficulty(event.m_AiDifficulty)) return "AiDifficulty_Val";
  static const char* const kTargets[3] = {"GoldTarget_Val", "SilverTarget_Val", "BronzeTarget_Val"};
  for (int i = 0; i < 3; ++i) {
    // NaN fails every comparison, so the sign test alone would let it through; isfinite stops it
    // along with the infinities. A target of 0 is accepted.
    if (!std::isfinite(event.m_Targets[i]) || event.m_Targets[i] < 0.0f) return kTargets[i];
  }
  return nullptr;
}

}  // namespace

// The configuration's records are bound to the modules before those join through AddModule, so the
// modules and this class work on the same data. The saved options, player choice and race option
// contexts are read in before the joining too.
RealEventsMacroController::RealEventsMacroController(DynamicMetadataClass* context) : GameModeMacroController(context) {
  m_PlayerChoices.SetPlayerChoices(&m_Config.m_PlayerChoice);
  m_Weather.SetConditions(&m_Config.m_WeatherConditions);
  m_RaceOptions.SetRaceOptions(&m_Config.m_oRaceOptions);
  m_InRaceResults.SetCreator(std::make_unique<GameModes::InRaceCopyMaker<GameData::QuickRaceConfig>>(m_Config));
  m_InRaceResults.SetNameId(CObjectId("RealEventsContainer"));
  m_pOptions = GameModes::ReadSavedOptions(context);
  m_Config.m_pOptions = m_pOptions;
  GameModes::ReadSavedPlayerChoice(context, m_Config.m_PlayerChoice);
  m_RaceOptions.SelectContext(GameDataIds::kRealEventsContext, GameModes::ReadSavedRaceOptionsContexts(context));
  AddModule(&m_PlayerChoices);
  AddModule(&m_Weather);
  AddModule(&m_RaceOptions);
  AddModule(&m_InRaceResults);
  m_Participants.SetParticipantsList(&m_Config.ParticipantsList_);
  AddModule(&m_Participants);
  AddModule(&m_SkipSessions);
  AddModule(&m_RealEvents);
  PrepareEvents();
  m_PlayerChoices.SetGameMode(GameDataIds::kRealEvents);
  GameModes::SetSoundProviderMode(this, 0);
  if (auto* stats = FindModuleOf<IGameStatsModule>(this)) stats->SetStatsGameMode(GameDataIds::kRealEvents);
  GameModes::MarkStatsGameMode("RealEvents");
  RealEventsLog().Info("real events created");
}

int RealEventsMacroController::PrepareEvents() {
  // The module is given a bare pointer into m_EventTable, and the assign below can move that
  // storage. Detaching first keeps the module from pointing at freed memory when the events are
  // prepared again.
  m_RealEvents.SetTable(nullptr);
  const int available = DB::GetRealEventCount();
  std::vector<RealEventRecord> records;
  for (int i = 0; i < available; ++i) {
    const DB::RealEvent* event = DB::GetRealEventAt(static_cast<KIV::uint32>(i));
    if (event == nullptr) continue;
    if (const char* field = MissingField(*event)) {
      RealEventsLog().Error("%s: real event %d (%016" PRIX64 "): %s is not valid, the event is left out", kRealEventsFile, i,
                            event->m_Key.ToUInt64(), field);
      continue;
    }
    // Records are packed without gaps, so a table position is not a database index: if event 1 of
    // 0, 1 and 2 is left out, event 2 becomes record 1.
    RealEventRecord record;
    record.m_Key = event->m_Key;
    record.m_CategoryId = event->m_Category;
    record.m_TrackId = event->m_Track;
    record.m_SessionSetId = event->m_SessionSet;
    record.m_PilotId = event->m_Pilot;
    record.m_OpponentId = event->m_Opponent;
    record.m_WeatherId = event->m_Weather;
    record.m_SeriesId = event->m_Series;
    record.m_iKind = event->m_Kind;
    std::memcpy(record.m_fTargets, event->m_Targets, sizeof record.m_fTargets);
    record.m_iLaps = event->m_Laps;
    record.m_iAiDifficulty = event->m_AiDifficulty;
    records.push_back(record);
  }
  const size_t bytes = RealEventsModule::kHeaderSize + records.size() * sizeof(RealEventRecord);
  // The byte size is rounded up to whole 64-bit words: 41 bytes give (41 + 7) / 8 = 6 words, or 48
  // bytes, where plain division would give 5 words and lose the last byte. With no records the
  // table still holds its header and a count of 0.
  m_EventTable.assign((bytes + sizeof(KIV::uint64) - 1) / sizeof(KIV::uint64), 0);
  unsigned char* table = reinterpret_cast<unsigned char*>(m_EventTable.data());
  const KIV::int32 count = static_cast<KIV::int32>(records.size());
  std::memcpy(table, &count, sizeof count);
  for (size_t i = 0; i < records.size(); ++i) {
    new (table + RealEventsModule::kHeaderSize + i * sizeof(RealEventRecord)) RealEventRecord(records[i]);
  }
  // Attached last, when the count and the records are complete.
  m_RealEvents.SetTable(table);
  RealEventsLog().Info("%d real event(s) listed", count);
  return count;
}

// Copies the record into the player choice and race options that the modules already point at, so
// they need no further hand-over.
bool RealEventsMacroController::ApplySelectedEvent() {
  const auto* event = static_cast<const RealEventRecord*>(m_RealEvents.GetRealEvent(m_RealEvents.GetSelectedRealEvent()));
  if (event == nullptr) return false;
  GameData::PlayerChoice& choice = m_Config.m_PlayerChoice;
  choice.SetCategoryId(event->m_CategoryId);
  choice.NumPlayers = 1;
  if (const DB::IRoster* roster = DB::FindRosterOfGameModeCategory(GameDataIds::kRealEvents, event->m_CategoryId)) {
    choice.RosterId = roster->GetId();
  }
  choice.SetPilotId(0, event->m_PilotId);
  choice.TrackId = event->m_TrackId;
  m_Config.SelectWeekendOfTrack(event->m_TrackId);
  GameData::RaceOptions& options = m_Config.m_oRaceOptions;
  options.SetWeekendSession(event->m_SessionSetId);
  options.SetLapsCount(event->m_iLaps);
  options.SetAiDifficulty(event->m_iAiDifficulty);
  if (!event->m_WeatherId.IsEmpty()) options.SetWeatherCondition(event->m_WeatherId);
  // StartGame tests this flag, so a weekend cannot start before an event has been copied in.
  m_bEventApplied = true;
  RealEventsLog().Info("real event %d chosen: track %016" PRIX64 ", rider %016" PRIX64 ", %d lap(s)",
                       m_RealEvents.GetSelectedRealEvent(), event->m_TrackId.ToUInt64(), event->m_PilotId.ToUInt64(),
                       event->m_iLaps);
  return true;
}

RealEventsMacroController::~RealEventsMacroController() {
  GameModes::ClearStatsGameMode();
  // The slot is shared between modes, so it is cleared only when it still points into this
  // configuration: left alone it would dangle, and cleared blindly it could wipe a slot set by
  // another controller.
  if (GetCurrentInRaceResultsSlot() == &m_Config.m_pInRaceResults) SetCurrentInRaceResultsSlot(nullptr);
}

// The two exit labels return true when out holds a transition; the other steps answer through
// SendLabel and return false. Labels not matched here go to the base class.
bool RealEventsMacroController::HandleMenuLabel(const char* label, FSMText64& out) {
  using GameModes::LabelIs;
  if (LabelIs(label, "HEADERS_LOADED")) {
    if (auto* headers = FindModuleOf<ISaveHeaderModule>(this)) headers->SetLoadable(false);
    SendLabel("SAVE_GoToNewWeek");
    return false;
  }
  if (LabelIs(label, "RESET_HEADERS")) {
    SendLabel("SAVE_HeadersResetDone");
    return false;
  }
  if (LabelIs(label, "LOADED_WEEK")) {
    SendLabel("SAVE_GoToLoadedWeek");
    return false;
  }
  if (LabelIs(label, "START_WEEKEND")) {
    StartGame();
    return false;
  }
  if (LabelIs(label, "PRE_START_WEEKEND")) {
    // The event is applied before the session set is read below, because the choice between saving
    // and not saving depends on the set this event brings in.
    ApplySelectedEvent();
    if (GetLabelHandler() != nullptr) {
      const bool single = m_Config.m_oRaceOptions.WeekendSession == GameDataIds::kSessionSetSingleRace;
      const char* next = single ? "StartWeekendNoSave" : "StartWeekendSave";
      out.Assign(next);
      SendLabel(next);
    }
    return false;
  }
  if (LabelIs(label, "EXIT_TO_LOAD_WEEKEND")) {
    // ExitToRace leaves out untouched when it finds no transition, so it is emptied first;
    // otherwise old text would pass for a transition.
    out.Clear();
    ExitToRace(out);
    return !out.IsEmpty();
  }
  if (LabelIs(label, "EXIT_TO_RACE")) {
    out.Clear();
    ExitToRace(out);
    if (out.IsEmpty()) {
      // Nothing to race: the menus would wait on their way to the race for ever; the mode is left.
      RealEventsLog().Error("the event has no session to race: back to the main menu");
      SendLabel("Exit_Race");
      return false;
    }
    return true;
  }
  return GameModeMacroController::HandleMenuLabel(label, out);
}

void RealEventsMacroController::StartGame() {
  // The chosen event's weekend starts here (its first session becomes current); without an event
  // there is nothing to start and the way to the race finds no session.
  if (m_bEventApplied && !m_Config.IsStarted) {
    m_Config.StartNew();
    RealEventsLog().Info("weekend started at session %016" PRIX64, m_Config.m_PlayerChoice.CurrentWeekendSessionId.ToUInt64());
  }
  if (GetLabelHandler() != nullptr) {
    SendLabel("WeekendStarted");
    return;
  }
  // With no label handler there is no menu to ask for the exit, so the race is prepared at once
  // and the transition text is dropped.
  FSMText64 scratch;
  ExitToRace(scratch);
}

void RealEventsMacroController::ExitToRace(FSMText64& out) {
  GameModes::PrepareInRaceCopy(m_InRaceResults, m_Config.m_pWeekendContainer);
  SetCurrentInRaceResultsSlot(&m_Config.m_pInRaceResults);
  m_InRaceResults.SetNameId(m_Config.m_PlayerChoice.CurrentWeekendSessionId);
  const char* transition = DB::GetExitToRaceTransition(m_Config.m_PlayerChoice.CurrentWeekendSessionId);
  if (transition == nullptr || transition[0] == '\0') return;
  out.Assign(transition);
  GameModes::MarkStatsInRace();
}

void RealEventsMacroController::SendReturnLabel() {
  // The slot is withdrawn first, so the shared pointer is no longer published while the working
  // copy is dropped.
  SetCurrentInRaceResultsSlot(nullptr);
  m_InRaceResults.DropWorkingCopy();
  if (GetLabelHandler() != nullptr && !m_szReturnLabel.IsEmpty()) SendLabel(m_szReturnLabel.c_str());
}

// Only stores the label; SendReturnLabel sends it later. Anything other than the two forced labels
// counts as a normal finish and leads to the weekend end.
void RealEventsMacroController::OnReturnFromRace(const char* label) {
  if (GameModes::LabelIs(label, "FromRace_Forced")) {
    m_szReturnLabel.Assign("Exit_Race");
  } else if (GameModes::LabelIs(label, "FromRace_ForcedToMain")) {
    m_szReturnLabel.Assign("ExitRace_ForcedToMain");
  } else {
    m_szReturnLabel.Assign("GoToWeekendEnd");
    GameModes::SetMenuResources(this, true);
  }
}
