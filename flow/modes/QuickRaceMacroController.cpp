/*
 * Takes a quick race from the menu to the race and back, around one configuration object whose
 * records the mode's modules work on. The constructor ties the modules to those records, then
 * reads what the menu saved; instant action picks rider and track at random instead. Menu labels
 * drive the rest: StartGame completes the choice and starts the weekend, and ExitToRace publishes
 * the in-race record through a shared slot and names the transition. After the race
 * OnReturnFromRace has to run before SendReturnLabel, because it picks the label that the latter
 * sends. Update polls the answer to the dialog that OnPadDisconnected opens.
 */
#include "flow/modes/QuickRaceMacroController.h"

#include "db/CrossLookups.h"
#include "db/DBLookups.h"
#include "db/RaceLookups.h"
#include "db/records/KitRecords.h"
#include "db/records/OptionRecords.h"
#include "db/records/RiderRecords.h"
#include "flow/dialogs/DialogManager.h"
#include "flow/macro/BaseRaceMacroController.h"
#include "flow/modes/GameModeSupport.h"
#include "gamedata/GameDataIds.h"
#include "kiv/core/LogContext.h"
#include "kiv/core/TString.h"
#include "modules/ModuleInterfaces.h"
#include "savesystem/binders/Binders.h"
#include "savesystem/module/BaseSaveHeader.h"
#include "savesystem/module/SaveSystemModule.h"
#include "screens/common/CommonHelpers.h"

const ClassID QuickRaceMacroController::s_ClassID("QuickRaceMacroController", &GameModeMacroController::s_ClassID);

namespace {

const KIV::LogContext& QuickRaceLog() {
  static const KIV::LogContext log("/GAME/MODES/QUICK_RACE");
  return log;
}

const CObjectId& kGameModeId = GameDataIds::kOfficialQuickRace;
const CObjectId& kSplitScreenGameModeId = GameDataIds::kSplitScreen;
const CObjectId& kRaceOptionsContext = GameDataIds::kOfficialQuickRaceContext;
const CObjectId& kSplitScreenContext = GameDataIds::kSplitScreenContext;
const CObjectId& kSinglePlayerSessionSet = GameDataIds::kSessionSetSingleRace;

// Shared by all instances and kept between them, so a second instant action continues the
// sequence. The flag is separate because 0 is a valid seed.
KIV::uint32 g_uRandomState = 0;
bool g_bRandomSeeded = false;

// Answered: neither waiting nor closing (nor never touched).
bool QuickRaceIsAnswered(const AsyncMessageResponse& response) {
  const CObjectId id = response.GetResponseId();
  return id != CObjectId("WAITING_RESPONSE") && id != CObjectId("CLOSING_RESPONSE") &&
         id != CObjectId("__NO__RESPONSE__") && !id.IsEmpty();
}

}  // namespace

KIV::uint32 QuickRaceMacroController::NextRandom() {
  // Unsigned arithmetic, so the product wraps modulo 2^32 by design. With state 1 the new state is
  // 214013 + 2531011 = 2745024, and its upper half gives 41. Results lie in 0 to 32767.
  g_uRandomState = g_uRandomState * 214013u + 2531011u;
  return (g_uRandomState >> 16) & 0x7FFFu;
}

void QuickRaceMacroController::SeedRandom(KIV::uint32 seed) {
  g_uRandomState = seed;
  g_bRandomSeeded = true;
}

QuickRaceMacroController::QuickRaceMacroController(DynamicMetadataClass* context) : GameModeMacroController(context) {
  // The header describes this mode's own configuration when the save system writes it.
  m_SaveHeader.SetConfig(&m_Config);
  // The save system gets the addresses of the configuration and the header here; the destructor
  // has to release both.
  BindSaves(true);
  m_PlayerChoices.SetPlayerChoices(&m_Config.m_PlayerChoice);
  m_Weather.SetConditions(&m_Config.m_WeatherConditions);
  m_RaceOptions.SetRaceOptions(&m_Config.m_oRaceOptions);
  // The creator keeps a reference to m_Config. That member is declared before the modules, so it
  // is built first and destroyed after them.
  m_InRaceResults.SetCreator(std::make_unique<GameModes::InRaceCopyMaker<GameData::QuickRaceConfig>>(m_Config));
  m_InRaceResults.SetNameId(CObjectId("QuickRaceContainer"));
  m_Results.SetEventContainer(m_Config.m_pWeekendContainer);
  // Comes after the race options module has its record, because reading the data selects a context
  // on that module, and before the player count is tested below.
  ReadSavedData(context);
  AddModule(&m_BikeDamage);
  AddModule(&m_PlayerChoices);
  AddModule(&m_Weather);
  AddModule(&m_RaceOptions);
  AddModule(&m_InRaceResults);
  m_Participants.SetParticipantsList(&m_Config.ParticipantsList_);
  AddModule(&m_Participants);
  AddModule(&m_Results);
  AddModule(&m_SkipSessions);
  // Read only now: ReadSavedData may have copied a saved choice in, and instant action sets the
  // count back to 1.
  const bool split = m_Config.m_PlayerChoice.NumPlayers > 1;
  m_PlayerChoices.SetGameMode(split ? kSplitScreenGameModeId : kGameModeId);
  if (auto* headers = FindModuleOf<ISaveHeaderModule>(this)) {
    headers->SetHeader(&m_SaveHeader);
  }
  GameModes::SetSoundProviderMode(this, 0);
  GameModes::AttachVoiceOver(this, &m_PlayerChoices, &m_InRaceResults, m_TrackPreviewPlugin, m_CutScenePlugin);
  if (auto* stats = FindModuleOf<IGameStatsModule>(this)) stats->SetStatsGameMode(CObjectId("QuickRace"));
  GameModes::MarkStatsGameMode("QuickRace");
  m_PadDisconnected.Bind(this, &QuickRaceMacroController::OnPadDisconnected);
  m_PadDisconnected.Subscribe("Flinx/DisconnectedPadEvent");
  m_bSplitScreenArmed = 1;
  QuickRaceLog().Info("quick race created%s", m_bQuickMode != 0 ? " (instant action)" : "");
}

QuickRaceMacroController::~QuickRaceMacroController() {
  m_PadDisconnected.Leave();
  // The dialog manager may still hold the address of m_DialogResponse from an open dialog, and
  // that member dies with this object.
  if (KIV::TSingleton<DialogManager>::HasInstance()) DialogManager::GetInstance()->ForgetResponse(&m_DialogResponse);
  if (auto* headers = FindModuleOf<ISaveHeaderModule>(this)) {
    // Cleared only while it is still this mode's header, so a header that something else has set
    // in the meantime stays.
    if (headers->GetHeader() == &m_SaveHeader) headers->SetHeader(nullptr);
  }
  BindSaves(false);
  GameModes::ClearStatsGameMode();
  // What the voice-over resolves and reads no longer comes from this mode. (The second player's
  // profile is dropped here once the player profile module exists.)
  GameModes::DetachVoiceOver(this, m_TrackPreviewPlugin, m_CutScenePlugin);
  // The slot holds the address of a member of m_Config, so it must not outlive this object. As
  // with the header, another owner's slot is left alone.
  if (GetCurrentInRaceResultsSlot() == &m_Config.m_pInRaceResults) SetCurrentInRaceResultsSlot(nullptr);
}

void QuickRaceMacroController::BindSaves(bool bind) {
  // Binding and releasing go through the same two calls, so the package and part names always
  // match.
  GameModes::BindSavePackagePart(this, "QuickRace", "Body", &m_Config, GameData::QuickRaceConfig::GetMetadata(), bind);
  GameModes::BindSavePackagePart(this, "QuickRace", "Header", &m_SaveHeader, SaveGame::QuickRaceSaveHeader::GetMetadata(), bind);
}

void QuickRaceMacroController::ReadSavedData(DynamicMetadataClass* context) {
  m_pOptions = GameModes::ReadSavedOptions(context);
  m_Config.m_pOptions = m_pOptions;
  // The result is not needed: without a saved choice the configuration keeps its own. The copy has
  // to precede the context selection, which depends on the number of players.
  GameModes::ReadSavedPlayerChoice(context, m_Config.m_PlayerChoice);
  const bool split = m_Config.m_PlayerChoice.NumPlayers > 1;
  m_RaceOptions.SelectContext(split ? kSplitScreenContext : kRaceOptionsContext,
                              GameModes::ReadSavedRaceOptionsContexts(context));
  const GameData::RaceOptions& rules = m_Config.m_oRaceOptions;
  QuickRaceLog().Info("the quick race's rules: race length %.2f, AI difficulty %d, tyre wear %s, disciplinary flags %s",
                      static_cast<double>(rules.RaceLengthPercentage), static_cast<int>(rules.AiDifficulty),
                      rules.TyreWear ? "on" : "off", rules.DisciplinaryFlags ? "on" : "off");
  const KIV::TString<char> exit(GameModes::ReadSavedExitTransition(context));
  m_bQuickMode = exit.EqualsNoCase("EXIT_TO_INSTANT_ACTION") ? 1 : 0;
  // Comes last because it overwrites the category, rider, track and rules that the steps above
  // have just loaded.
  if (m_bQuickMode != 0) PrepareInstantAction();
}

// Fills in a playable choice without asking the player. Each lookup that finds nothing leaves the
// value that was there, and CompleteChoice later fills the ids that are still empty.
void QuickRaceMacroController::PrepareInstantAction() {
  // The first instant action of the run seeds the generator from the performance counter (the
  // engine's clock under a fixed step).
  if (!g_bRandomSeeded) SeedRandom(static_cast<KIV::uint32>(GetTimeMicroseconds()));
  GameData::PlayerChoice& choice = m_Config.m_PlayerChoice;
  const DB::Category* category = DB::GetCategoryCount() > 0 ? DB::GetCategoryAt(0) : nullptr;
  if (category == nullptr) {
    QuickRaceLog().Warning("instant action: the database has no category");
    return;
  }
  choice.SetCategoryId(category->m_Key);
  choice.NumPlayers = 1;
  const DB::IRoster* roster = DB::FindRosterOfGameModeCategory(kGameModeId, category->m_Key);
  if (roster != nullptr) {
    choice.RosterId = roster->GetId();
    const KIV::uint32 count = roster->GetCount();
    if (count > 0) {
      // The count is tested first because a modulo by zero is undefined.
      const KIV::uint32 start = NextRandom() % count;
      // Every unlocked entry of the walk is taken in turn, so the last one stays (every entry counts
      // as unlocked without the profile module).
      IMyZEProfile* profile = FindModuleOf<IMyZEProfile>(this);
      for (KIV::uint32 i = 0; i < count; ++i) {
        // The walk wraps round and visits each entry once. With 4 entries and start 2 the order is
        // 2, 3, 0, 1: rider 1 stays if unlocked, otherwise rider 0, and so on backwards. If all
        // are locked, the earlier rider is kept.
        const DB::IRosterItem* item = roster->GetAt((start + i) % count);
        if (item == nullptr) continue;
        if (profile == nullptr || profile->IsItemUnlocked(item->GetId())) choice.SetPilotId(0, item->GetId());
      }
    }
  }
  if (const DB::Championship* championship = DB::FindChampionshipOfCategory(category->m_Key)) {
    KIV::CGrowableArray<CObjectId> tracks;
    GameData::CollectChampionshipTracks(tracks, championship->m_Key);
    if (tracks.Count() > 0) choice.TrackId = tracks[static_cast<int>(NextRandom() % static_cast<KIV::uint32>(tracks.Count()))];
  }
  if (const DB::DefaultRaceOptionsContext* context = DB::FindDefaultRaceOptionsContext(kRaceOptionsContext)) {
    // The lap count is taken over as it is, while an empty session set or weather id leaves the
    // current rule standing.
    m_Config.m_oRaceOptions.SetLapsCount(context->m_LapsCount);
    if (!context->m_RaceSessions.IsEmpty()) m_Config.m_oRaceOptions.SetWeekendSession(context->m_RaceSessions);
    if (!context->m_WeatherCondition.IsEmpty()) m_Config.m_oRaceOptions.SetWeatherCondition(context->m_WeatherCondition);
  }
}

void QuickRaceMacroController::SetParameterHandler(IFSMParameterHandler* handler) {
  GameModeMacroController::SetParameterHandler(handler);
  // Set here and not in the constructor, since the parameter needs the handler that the base class
  // has just been given.
  SetFSMParameter("IsQuickMode", m_bQuickMode);
}

void QuickRaceMacroController::ChooseNewOrLoad() {
  // Without a save the header is the mode's fresh one: no weekend was started.
  const bool started = m_SaveHeader.IsStarted;
  // The content test runs only for a started weekend; a fresh header has nothing to resume.
  const bool valid = started && m_SaveHeader.IsValid();
  QuickRaceLog().Info("the saved weekend: %s", !started ? "none in progress" : valid ? "in progress" : "in progress, its content missing");
  // Set before the label goes out, so whatever the menu machine does in answer finds the new
  // value.
  if (auto* headers = FindModuleOf<ISaveHeaderModule>(this)) headers->SetLoadable(started);
  if (started && !valid) {
    SendLabel("GoToMissingSavedDLC");
  } else if (started) {
    SendLabel("GoToNewOrLoadSelection");
  } else {
    SendLabel("GoToNewWeekend");
  }
}

// The branches here return true only when out holds a race transition. Other answers go back
// through SendLabel and return false; labels not known here go to the base class.
bool QuickRaceMacroController::HandleMenuLabel(const char* label, FSMText64& out) {
  using GameModes::LabelIs;
  if (LabelIs(label, "HEADERS_LOADED")) {
    ChooseNewOrLoad();
    return false;
  }
  if (LabelIs(label, "RESET_HEADERS")) {
    m_SaveHeader.IsStarted = false;
    SendLabel("GoToHeadersResetDone");
    return false;
  }
  if (LabelIs(label, "WEEKEND_LOADED")) {
    // The saved weekend stands at the session it was left after: it moves on to the next one.
    for (int guard = m_Config.GetSessionCapacity() + 1; guard > 0; --guard) {
      if (m_Config.AdvanceEvent() != GameData::kAdvanceSkipped) break;
    }
    // ExitToRace leaves out untouched when the session has no transition, so text from before
    // would pass for a valid one.
    out.Clear();
    ExitToRace(out);
    return !out.IsEmpty();
  }
  if (LabelIs(label, "START_WEEKEND")) {
    SendLabel("WeekendStarted");
    return false;
  }
  if (LabelIs(label, "PRE_START_WEEKEND")) {
    // With a label handler present StartGame does not go on to the race; that waits for
    // "EXIT_TO_RACE".
    StartGame();
    if (GetLabelHandler() != nullptr) {
      // A single race has no later session to come back to, so it takes the label without a save.
      const bool single = m_Config.m_oRaceOptions.WeekendSession == kSinglePlayerSessionSet;
      const char* next = single ? "StartWeekendNoSave" : "StartWeekendSave";
      out.Assign(next);
      SendLabel(next);
    }
    return false;
  }
  if (LabelIs(label, "EXIT_TO_RACE")) {
    // A weekend without a session to race stays in the menus.
    out.Clear();
    ExitToRace(out);
    return !out.IsEmpty();
  }
  return GameModeMacroController::HandleMenuLabel(label, out);
}

void QuickRaceMacroController::CompleteChoice() {
  GameData::PlayerChoice& choice = m_Config.m_PlayerChoice;
  // Setting the category to its own value is not idle: the setter also supplies the missing
  // session sequence.
  if (choice.WeekendSessionSequenceId.IsEmpty()) choice.SetCategoryId(choice.CategoryId);
  const DB::IRoster* roster = nullptr;
  if (choice.RosterId.IsEmpty()) {
    roster = DB::FindRosterOfGameModeCategory(kGameModeId, choice.CategoryId);
    if (roster != nullptr) choice.RosterId = roster->GetId();
  }
  if (choice.GetPilotId(0).IsEmpty()) {
    // A roster found for the empty RosterId above is reused; the lookup runs here only when there
    // is none yet.
    if (roster == nullptr) roster = DB::FindRosterOfGameModeCategory(kGameModeId, choice.CategoryId);
    if (const DB::IRosterItem* first = roster != nullptr ? roster->GetAt(0) : nullptr) choice.SetPilotId(0, first->GetId());
  }
  if (choice.TrackId.IsEmpty()) {
    if (const DB::Championship* championship = DB::FindChampionshipOfCategory(choice.CategoryId)) {
      KIV::CGrowableArray<CObjectId> tracks;
      GameData::CollectChampionshipTracks(tracks, championship->m_Key);
      if (tracks.Count() > 0) choice.TrackId = tracks[0];
    }
  }
  // Needs the track, so it follows the track step. A weekend that is already chosen is kept.
  if (choice.WeekendId.IsEmpty() && !choice.TrackId.IsEmpty()) {
    m_Config.SelectWeekendOfTrack(choice.TrackId);
    QuickRaceLog().Info("the weekend of the chosen track is %016llX", static_cast<unsigned long long>(choice.WeekendId.ToUInt64()));
  }
}

void QuickRaceMacroController::StartGame() {
  // The choice has to be complete before StartNew, which sets up the weekend from it.
  CompleteChoice();
  m_Config.StartNew();
  m_SaveHeader.IsStarted = true;
  QuickRaceLog().Info("weekend started at session %016llX",
                      static_cast<unsigned long long>(m_Config.m_PlayerChoice.CurrentWeekendSessionId.ToUInt64()));
  if (GetLabelHandler() == nullptr) {
    // Without a menu machine nobody reads the transition text, so it is dropped. The call matters
    // for what else it does: the working copy, the published slot and the statistics mark.
    FSMText64 scratch;
    ExitToRace(scratch);
  }
}

bool QuickRaceMacroController::WriteSessionTransition(FSMText64& out) const {
  const char* transition = DB::GetExitToRaceTransition(m_Config.m_PlayerChoice.CurrentWeekendSessionId);
  // Both a null and an empty transition count as missing, and out is then not written.
  if (transition == nullptr || transition[0] == '\0') return false;
  out.Assign(transition);
  return true;
}

void QuickRaceMacroController::ExitToRace(FSMText64& out) {
  // The working copy comes first because making it creates the in-race record that the race finds
  // through the slot published next.
  GameModes::PrepareInRaceCopy(m_InRaceResults, m_Config.m_pWeekendContainer);
  SetCurrentInRaceResultsSlot(&m_Config.m_pInRaceResults);
  m_InRaceResults.SetNameId(m_Config.m_PlayerChoice.CurrentWeekendSessionId);
  if (m_Config.m_PlayerChoice.NumPlayers > 1) {
    out.Assign("EXIT_TO_RACE_SPLITSCREEN");
    // From here on OnPadDisconnected ignores the second pad.
    m_bSplitScreenArmed = 0;
  } else if (!WriteSessionTransition(out)) {
    QuickRaceLog().Error("the weekend's session %016llX has no race transition",
                         static_cast<unsigned long long>(m_Config.m_PlayerChoice.CurrentWeekendSessionId.ToUInt64()));
  }
  GameModes::MarkStatsInRace();
  QuickRaceLog().Info("to the race: %s", out.c_str());
}

void QuickRaceMacroController::SendReturnLabel() {
  // The slot is withdrawn before the working copy goes, because dropping the copy frees the record
  // the slot leads to.
  SetCurrentInRaceResultsSlot(nullptr);
  m_InRaceResults.DropWorkingCopy();
  if (GetLabelHandler() != nullptr && !m_szReturnLabel.IsEmpty()) SendLabel(m_szReturnLabel.c_str());
}

// Decides how the weekend goes on and stores the label without sending it. A forced exit abandons
// the event; any other label moves the weekend forward.
void QuickRaceMacroController::OnReturnFromRace(const char* label) {
  using GameModes::LabelIs;
  if (LabelIs(label, "FromRace_Forced")) {
    m_Config.AbandonEvent();
    m_szReturnLabel.Assign("Exit_Race");
  } else if (LabelIs(label, "FromRace_ForcedToMain")) {
    m_Config.AbandonEvent();
    m_szReturnLabel.Assign("ExitRace_ForcedToMain");
  } else {
    int advance = GameData::kAdvanceNoneLeft;
    // Skipped sessions are passed over; a weekend never holds more sessions than its rows.
    for (int guard = m_Config.GetSessionCapacity() + 1; guard > 0; --guard) {
      // Tested before every step, so a finished weekend is not advanced again. If two sessions are
      // skipped and the third is ready, the loop makes three calls and ends with
      // "GoToNextSession".
      if (m_Config.GetEventStatus() == GameData::kEventFinished) {
        advance = GameData::kAdvanceNoneLeft;
        break;
      }
      advance = m_Config.AdvanceEvent();
      if (advance != GameData::kAdvanceSkipped) break;
    }
    // Anything but ready ends the weekend, including a loop that ran out of tries while still
    // skipping.
    if (advance == GameData::kAdvanceReady) {
      m_szReturnLabel.Assign("GoToNextSession");
    } else if (m_Config.m_oRaceOptions.WeekendSession == kSinglePlayerSessionSet) {
      m_szReturnLabel.Assign("GoToWeekendEndGameProgOnly");
    } else {
      // With the flag down, the next "HEADERS_LOADED" leads to a new weekend instead of offering
      // the finished one.
      m_SaveHeader.IsStarted = false;
      m_szReturnLabel.Assign("GoToWeekendEnd");
    }
  }
  // Only the next session's race follows without the menu, so its label alone lets the 3D
  // resources go.
  GameModes::SetMenuResources(this, !LabelIs(m_szReturnLabel.c_str(), "GoToNextSession"));
  QuickRaceLog().Info("back from the race (%s): %s", label != nullptr ? label : "", m_szReturnLabel.c_str());
}

void QuickRaceMacroController::Update(float elapsed) {
  GameModeMacroController::Update(elapsed);
  if (!IsPadDialogOpen() || !QuickRaceIsAnswered(m_DialogResponse)) return;
  const CObjectId answer = m_DialogResponse.GetResponseId();
  // Closed before the label is sent, so the answer is handled once and a later disconnection can
  // open a new dialog. Answers other than "GO_BACK" just close it.
  m_DialogId = DialogRequestId::None();
  if (answer == CObjectId("GO_BACK")) {
    // (The player profile module drops the second player's profile here once it exists.)
    SendLabel("ExitRace_ForcedToMain");
  }
}

void QuickRaceMacroController::OnPadDisconnected(int pad) {
  // Pad indices start at 0, so 1 is the second player's pad. The last test stops repeated events
  // from stacking dialogs.
  if (m_bSplitScreenArmed == 0 || m_Config.m_PlayerChoice.NumPlayers <= 1 || pad != 1 || IsPadDialogOpen()) return;
  DialogManager* dialogs = DialogManager::GetInstance();
  if (dialogs == nullptr) return;
  // Without the reset, Update could take the answer to an earlier dialog for the answer to this
  // one.
  m_DialogResponse.Reset();
  m_DialogId = dialogs->ShowMessageWithResponse(CObjectId("SecondPlayerDisconnection"), &m_DialogResponse, nullptr,
                                                nullptr, nullptr);
  QuickRaceLog().Info("the second pad went: asking the players");
}
