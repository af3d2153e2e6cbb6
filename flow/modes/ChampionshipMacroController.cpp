/*
 * Runs a championship season as a loop between menus and races. Menu labels reach HandleMenuLabel,
 * which starts, resumes or continues the season held in m_Config and names the race transition;
 * after the race OnReturnFromRace moves the season on and stores the label that SendReturnLabel
 * sends. The modules work on parts of m_Config through raw pointers, so config and modules share
 * one state. The save header and its m_SavedSeason snapshot describe the stored season, and the
 * slot adapter keeps them in step with the slot picked for saving or loading.
 */
#include "flow/modes/ChampionshipMacroController.h"

#include "db/CrossLookups.h"
#include "db/DBLookups.h"
#include "db/RaceLookups.h"
#include "db/records/KitRecords.h"
#include "db/records/OptionRecords.h"
#include "db/records/RiderRecords.h"
#include "flow/modes/ChampionshipSlotConverter.h"
#include "flow/modes/GameModeSupport.h"
#include "gamedata/GameDataIds.h"
#include "gamedata/events/ContainerClasses.h"
#include "gamedata/options/WeekendSessionSets.h"
#include "gamedata/results/ItemResults.h"
#include "kiv/core/LogContext.h"
#include "kiv/core/TString.h"
#include "modules/ModuleInterfaces.h"
#include "savesystem/binders/Binders.h"
#include "savesystem/layer/SaveSystemLayer.h"
#include "savesystem/module/SaveSystemModule.h"

const ClassID ChampionshipMacroController::s_ClassID("ChampionshipMacroController", &GameModeMacroController::s_ClassID);

namespace {

// The log context is built on the first call, so it is ready whenever it is used, whatever the
// order in which static objects are initialised.
const KIV::LogContext& ChampLog() {
  static const KIV::LogContext log("/GAME/MODES/CHAMPIONSHIP");
  return log;
}

// These two are references, not copies: binding them reads nothing from the IDs, so it does not
// matter whether those have been initialised yet.
const CObjectId& kChampGameModeId = GameDataIds::kOfficialChampionship;
const CObjectId& kChampRaceOptionsContext = GameDataIds::kChampionshipContext;
const CObjectId kChampSlotAdapter("ChampionshipSlot");
const CObjectId kChampPackage("Championship");
const CObjectId kChooseSlot("Choose");
const CObjectId kLoadSlot("Load");

}  // namespace

// Wires the modules to their parts of m_Config first and adds them afterwards, so a module already
// has its data when it joins the mode. The raw pointers to members handed out here are taken back
// in the destructor.
ChampionshipMacroController::ChampionshipMacroController(DynamicMetadataClass* context) : GameModeMacroController(context) {
  m_SaveHeader.SetConfig(&m_Config);
  BindSaves(true);
  m_PlayerChoices.SetPlayerChoices(&m_Config.m_PlayerChoice);
  m_Weather.SetConditions(&m_Config.m_WeatherConditions);
  m_RaceOptions.SetRaceOptions(&m_Config.m_oRaceOptions);
  m_InRaceResults.SetCreator(std::make_unique<GameModes::InRaceCopyMaker<GameData::ChampionshipConfig>>(m_Config));
  m_InRaceResults.SetNameId(CObjectId("ChampionshipContainer"));
  m_Results.SetEventContainer(m_Config.m_pChampionshipContainer);
  // Has to follow SetRaceOptions above, because it selects the championship's context on
  // m_RaceOptions.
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
  m_PlayerChoices.SetGameMode(kChampGameModeId);
  if (auto* headers = FindModuleOf<ISaveHeaderModule>(this)) headers->SetHeader(&m_SaveHeader);
  if (auto* saves = FindModuleOf<ISaveSystemModule>(this)) saves->RegisterAdapter(kChampSlotAdapter, &m_SlotAdapter);
  ChampionshipSlotConverter::SetSavedSeason(&m_SavedSeason);
  GameModes::SetSoundProviderMode(this, 4);
  GameModes::AttachVoiceOver(this, &m_PlayerChoices, &m_InRaceResults, m_TrackPreviewPlugin, m_CutScenePlugin);
  if (auto* stats = FindModuleOf<IGameStatsModule>(this)) stats->SetStatsGameMode(CObjectId("Championship"));
  GameModes::MarkStatsGameMode("Championship");
  ChampLog().Info("championship created");
}

// Takes back the pointers to members that the constructor and ExitToRace handed out. The header,
// the saved season and the in-race slot are cleared only while they still point into this object,
// so a registration made since by another owner survives.
ChampionshipMacroController::~ChampionshipMacroController() {
  if (auto* headers = FindModuleOf<ISaveHeaderModule>(this)) {
    if (headers->GetHeader() == &m_SaveHeader) headers->SetHeader(nullptr);
  }
  if (auto* saves = FindModuleOf<ISaveSystemModule>(this)) saves->UnregisterAdapter(kChampSlotAdapter);
  if (ChampionshipSlotConverter::GetSavedSeason() == &m_SavedSeason) ChampionshipSlotConverter::SetSavedSeason(nullptr);
  BindSaves(false);
  GameModes::ClearStatsGameMode();
  GameModes::DetachVoiceOver(this, m_TrackPreviewPlugin, m_CutScenePlugin);
  if (GetCurrentInRaceResultsSlot() == &m_Config.m_pInRaceResults) SetCurrentInRaceResultsSlot(nullptr);
}

// Binds or releases both parts of the package with one routine, so the constructor and the
// destructor cannot drift apart: the season itself is the "Body", the header the "Header".
void ChampionshipMacroController::BindSaves(bool bind) {
  GameModes::BindSavePackagePart(this, "Championship", "Body", &m_Config, GameData::ChampionshipConfig::GetMetadata(), bind);
  GameModes::BindSavePackagePart(this, "Championship", "Header", &m_SaveHeader, SaveGame::ChampSaveHeader::GetMetadata(), bind);
}

// The options are shared with m_Config by pointer, while the player's choice is copied into it.
// Without a saved choice m_Config keeps the one it has.
void ChampionshipMacroController::ReadSavedData(DynamicMetadataClass* context) {
  m_pOptions = GameModes::ReadSavedOptions(context);
  m_Config.m_pOptions = m_pOptions;
  GameModes::ReadSavedPlayerChoice(context, m_Config.m_PlayerChoice);
  m_RaceOptions.SelectContext(kChampRaceOptionsContext, GameModes::ReadSavedRaceOptionsContexts(context));
}

// Picks the menu's way in from the header. The snapshot is taken first, so the slot page shows the
// header as it was read, not as later menu steps change it.
void ChampionshipMacroController::ChooseNewOrLoad() {
  m_SavedSeason.Take(m_SaveHeader);
  const bool started = m_SaveHeader.IsStarted;
  // IsValid is asked only for a started season; without one the answer would not matter, since the
  // menu goes to a new championship anyway.
  const bool valid = started && m_SaveHeader.IsValid();
  ChampLog().Info("the saved championship: %s (header of slot %d)",
                  !started ? "none in progress" : valid ? "in progress" : "in progress, its content missing",
                  m_SaveHeader.Slot + 1);
  if (auto* headers = FindModuleOf<ISaveHeaderModule>(this)) headers->SetLoadable(started);
  if (started && !valid) {
    SendLabel("GoToMissingSavedDLC");
  } else if (started) {
    SendLabel("GoToNewOrLoadSelection");
  } else {
    SendLabel("GoToNewChampionship");
  }
}

// With 10 weekends, index 9 gives 9 >= 9 and the parameter is 1, while index 8 gives 0. The signed
// 64-bit count lets a season without weekends yield a limit of -1 instead of wrapping round. Call
// it after each step that can change the current weekend.
void ChampionshipMacroController::UpdateLastWeekend() {
  const int index = m_Config.GetCurrentEventIndex();
  const KIV::int64 count = static_cast<KIV::int64>(m_Config.GetWeekendCount());
  SetFSMParameter("IsLastWeekend", static_cast<KIV::int64>(index) >= count - 1 ? 1 : 0);
}

// Returns true with a transition in out only when a race can be entered. Labels answered by
// sending another label return false, and labels not known here go to the base class.
bool ChampionshipMacroController::HandleMenuLabel(const char* label, FSMText64& out) {
  using GameModes::LabelIs;
  out.Assign(label != nullptr ? label : "");
  if (LabelIs(label, "HEADERS_LOADED")) {
    ChooseNewOrLoad();
    return false;
  }
  // Only the header in memory changes. m_SavedSeason is not taken again, so the slot page goes on
  // showing what was last read or written.
  if (LabelIs(label, "RESET_HEADERS")) {
    m_SaveHeader.IsStarted = false;
    SendLabel("GoToHeadersResetDone");
    return false;
  }
  if (LabelIs(label, "CHAMPIONSHIP_LOADED")) {
    // The order matters: the header has to describe the weekend the season was saved on, so it is
    // refreshed before AdvanceEvent moves on, and the last-weekend parameter is set only after
    // that move.
    TakeLoadedSeason();
    SetFSMParameter("IsFirstSessionLoadInChamp", 1);
    m_Config.AdvanceEvent();
    UpdateLastWeekend();
    out.Clear();
    ExitToRace(out);
    return !out.IsEmpty();
  }
  if (LabelIs(label, "EXIT_TO_RACE_CHAMPIONSHIP") || LabelIs(label, "EXIT_TO_START_CHAMPIONSHIP")) {
    // A season without a session to race stays in the menus.
    out.Clear();
    ExitToRace(out);
    return !out.IsEmpty();
  }
  if (LabelIs(label, "PRE_START_CHAMPIONSHIP")) {
    // The season is started before the label goes out, so a save that follows it finds the new
    // season and a header marked as started.
    StartGame();
    out.Assign("SaveBeforeStartChamp");
    SendLabel("SaveBeforeStartChamp");
    return false;
  }
  return GameModeMacroController::HandleMenuLabel(label, out);
}

// On retirement the rest of the weekend is played out here, and the notification then still
// travels along the chain through the base class.
int ChampionshipMacroController::PassAlongChain(const FSMText32Notification& name, bool towardsOlder) {
  if (GameModes::LabelIs(name.c_str(), "RetiredFromWeekend")) {
    // The weekend's remaining sessions are decided without the player, up to the weekend's end. The
    // walk is bounded: a tree with nothing left to play answers neither the end nor a session.
    int answer = -1;
    // The starting -1 lets the first pass in. After that only a skipped session keeps the loop
    // going: a finished event or a session that wants a player ends it.
    for (int guard = m_Config.GetSessionCapacity(); guard > 0 && (answer == -1 || answer == GameData::kAdvanceSkipped);
         --guard) {
      m_Config.ReadEventStatus();
      answer = m_Config.ReadEventStatus();
      if (answer == GameData::kEventFinished) {
        m_Config.ReadEventStatus();
      } else {
        answer = m_Config.AdvanceEvent();
      }
    }
    // Makes OnReturnFromRace treat the weekend as finished without asking the config. It is reset
    // when the next weekend is set up or a new season starts.
    m_bRetired = 1;
    m_Results.SetWeekendRetired(true);
    SetFSMParameter("IsPlayerRetired", 1);
    ChampLog().Info("the player retired from the weekend");
  }
  return GameModeMacroController::PassAlongChain(name, towardsOlder);
}

// Fills only what is still empty, so whatever the player picked stays. The category comes first
// because the roster, the rider and the championship are all looked up by it.
void ChampionshipMacroController::CompleteChoice() {
  GameData::PlayerChoice& choice = m_Config.m_PlayerChoice;
  if (choice.CategoryId.IsEmpty() && DB::GetCategoryCount() > 0) {
    if (const DB::Category* first = DB::GetCategoryAt(0)) choice.SetCategoryId(first->m_Key);
  }
  // Setting the same category again is intended: it is the call relied on to supply the session
  // sequence that belongs to the category.
  if (choice.WeekendSessionSequenceId.IsEmpty()) choice.SetCategoryId(choice.CategoryId);
  if (choice.NumPlayers < 1) choice.NumPlayers = 1;
  const DB::IRoster* roster = nullptr;
  if (choice.RosterId.IsEmpty()) {
    roster = DB::FindRosterOfGameModeCategory(kChampGameModeId, choice.CategoryId);
    if (roster != nullptr) choice.RosterId = roster->GetId();
  }
  if (choice.GetPilotId(0).IsEmpty()) {
    // The roster is still null here when the choice already had a roster ID or the first lookup
    // found none.
    if (roster == nullptr) roster = DB::FindRosterOfGameModeCategory(kChampGameModeId, choice.CategoryId);
    if (const DB::IRosterItem* first = roster != nullptr ? roster->GetAt(0) : nullptr) choice.SetPilotId(0, first->GetId());
  }
  // No calendar of his own: the category's championship, every weekend in its order.
  const DB::Championship* championship = DB::FindChampionshipOfCategory(choice.CategoryId);
  if (championship != nullptr && choice.ChampionshipId.IsEmpty()) choice.ChampionshipId = championship->m_Key;
  // A calendar the player put together is left alone. Null entries are passed over, so the list
  // can be shorter than the championship's own.
  if (championship != nullptr && choice.m_ChampionshipWeekends.Count() == 0) {
    for (const DB::WeekendConf* conf : championship->m_Weekends) {
      if (conf != nullptr) choice.m_ChampionshipWeekends.PushBack(conf->m_Key);
    }
  }
}

// Completes the choice before StartNew, which builds the season from m_Config, and clears any
// retirement left from an earlier season, which would otherwise end the first weekend at once.
void ChampionshipMacroController::StartGame() {
  CompleteChoice();
  m_bRetired = 0;
  m_Results.SetWeekendRetired(false);
  m_Config.StartNew();
  m_SaveHeader.IsStarted = true;
  ChampLog().Info("championship started: %u weekend(s), weekend %d, session %016llX", m_Config.GetWeekendCount(),
                  m_Config.GetCurrentEventIndex(),
                  static_cast<unsigned long long>(m_Config.m_PlayerChoice.CurrentWeekendSessionId.ToUInt64()));
}

// Prepares the in-race copy and writes the transition to out. An empty out tells HandleMenuLabel
// that there is no race to go to.
void ChampionshipMacroController::ExitToRace(FSMText64& out) {
  GameModes::PrepareInRaceCopy(m_InRaceResults, m_Config.m_pChampionshipContainer);
  // Publishes the address of the config's own pointer, so it must not outlive m_Config:
  // SendReturnLabel clears it after the race, and the destructor does if the mode ends first.
  SetCurrentInRaceResultsSlot(&m_Config.m_pInRaceResults);
  const CObjectId& session = m_Config.m_PlayerChoice.CurrentWeekendSessionId;
  // Replaces the general container name given in the constructor with the session about to be
  // raced.
  m_InRaceResults.SetNameId(session);
  out.Assign("EXIT_TO_RACE_CHAMPIONSHIP");
  const char* transition = DB::GetExitToRaceTransition(session);
  // The race key is the session's transition plus a suffix: a transition "X" becomes "X_CHAMP".
  if (transition != nullptr && transition[0] != '\0') {
    out.Assign(transition);
    out.Append("_CHAMP");
  } else {
    // The championship's own race key has no race machine: the season stays in the menus.
    ChampLog().Error("the season's session %016llX has no race transition", static_cast<unsigned long long>(session.ToUInt64()));
    out.Clear();
  }
  GameModes::MarkStatsInRace();
  SetFSMParameter("IsGPLastRace", m_Config.IsLastRaceOfWeekend() ? 1 : 0);
  ChampLog().Info("to the race of weekend %d: %s", m_Config.GetCurrentEventIndex(), out.c_str());
}

// The race's slot and working copy go before the label is sent, so the menus it opens no longer
// meet the race's data.
void ChampionshipMacroController::SendReturnLabel() {
  SetCurrentInRaceResultsSlot(nullptr);
  m_InRaceResults.DropWorkingCopy();
  if (GetLabelHandler() != nullptr && !m_szReturnLabel.IsEmpty()) SendLabel(m_szReturnLabel.c_str());
}

// Moves the season on and stores the label in m_szReturnLabel; nothing is sent until
// SendReturnLabel runs.
void ChampionshipMacroController::OnReturnFromRace(const char* label) {
  using GameModes::LabelIs;
  // Becomes false only when the next stop is a session. SetMenuResources below still gets true if
  // a new weekend began on the way.
  bool menuResources = true;
  bool newWeekend = false;
  if (LabelIs(label, "FromRace_ForcedToMain")) {
    m_Config.AbandonEvent();
    m_szReturnLabel.Assign("ExitRace_ForcedToMain");
  } else {
    // Each pass moves the season on by one session or one weekend; simulated sessions are passed
    // over, and no season holds more of them than the bound.
    for (int guard = m_Config.GetSessionCapacity(); guard > 0; --guard) {
      // The code relies on a second ReadEventStatus being able to answer differently from the
      // first: finished and then unfinished leads to the next session, finished twice leads on to
      // the end of the weekend. The calls therefore cannot be merged into one.
      int status = m_bRetired != 0 ? GameData::kEventFinished : m_Config.ReadEventStatus();
      if (status != GameData::kEventFinished) break;
      if (m_bRetired == 0) {
        status = m_Config.ReadEventStatus();
        if (status != GameData::kEventFinished) {
          if (m_Config.AdvanceEvent() == GameData::kAdvanceSkipped) continue;
          // A weekend that began on this pass and opened on simulated sessions is still a new
          // weekend to the menus (its title check and its pages come first).
          m_szReturnLabel.Assign(newWeekend ? "GoToNextWeekend" : "GoToNextSession");
          menuResources = false;
          break;
        }
        m_Config.ReadEventStatus();
      }
      // Reached when the weekend is over, by its results or by retirement. Clearing IsStarted
      // keeps ChooseNewOrLoad from offering an ended season to be resumed.
      if (m_Config.GetChampionshipState() == GameData::FSM_END) {
        m_SaveHeader.IsStarted = false;
        m_szReturnLabel.Assign("GoToEndChampionship");
        break;
      }
      m_Config.SetUpNextWeekend();
      // Has to be cleared before the loop can continue: with the flag still set, the next pass
      // would count the new weekend as finished too.
      m_bRetired = 0;
      m_Results.SetWeekendRetired(false);
      m_Config.AdvanceEvent();
      const int advance = m_Config.AdvanceEvent();
      newWeekend = true;
      if (advance == GameData::kAdvanceSkipped) continue;
      m_szReturnLabel.Assign("GoToNextWeekend");
      break;
    }
    UpdateLastWeekend();
  }
  // Set to 1 when a season is loaded, the parameter holds only up to the first return from a race.
  if (GetParameterHandler() != nullptr) SetFSMParameter("IsFirstSessionLoadInChamp", 0);
  GameModes::SetMenuResources(this, menuResources || newWeekend);
  ChampLog().Info("back from the race (%s): %s, weekend %d of %u", label != nullptr ? label : "", m_szReturnLabel.c_str(),
                  m_Config.GetCurrentEventIndex() + 1, m_Config.GetWeekendCount());
}

// Compares the leader's margin with the most a rival can still score: weekends left, times the
// points for a win, times races a weekend. Say a win gives 25 points, a weekend has 2 races and
// index 8 of 10 weekends was the last one played. One weekend is left, so a lead above 50 decides
// the title. A lead of exactly 50 does not, as the rival could still draw level.
int ChampionshipMacroController::CheckChampionshipWon() {
  const ClassID& champ = GameData::ContainerClass::ChampionshipContainer;
  auto* results = FindModuleOf<IResultsModule>(this);
  if (results == nullptr) return -1;
  GameData::EventResult current;
  current.InitForChampionship(GameData::ChampionshipConfig::kMaxParticipants);
  if (!results->GetEventResult(champ, &current)) return -1;
  // Races a weekend: the race sessions among those the options let the weekend play.
  KIV::uint32 races = 1;
  auto* choices = FindModuleOf<IPlayerChoices>(this);
  auto* options = FindModuleOf<IRaceOptionsModule>(this);
  if (choices != nullptr && options != nullptr) {
    KIV::CGrowableArray<CObjectId> enabled;
    GameData::GetEnabledWeekendSessions(enabled, choices->GetWeekendSessionSequenceId(), options->GetWeekendSession());
    races = 0;
    for (const CObjectId& session : enabled) races += DB::IsARaceSession(session) ? 1u : 0u;
    enabled.Free();
  }
  const KIV::uint32 win = DB::GetPointsForPosition(0);
  // The standings hold the weekends played: between weekends the season already points at the
  // coming one, whose points are not in yet, so the last weekend counted is the one before it.
  int index = results->GetCurrentEventIndex(champ);
  // If the season points at index 3 and that weekend has not ended, the standings cover up to
  // index 2. During the first weekend this gives -1, and there is nothing to judge yet.
  if (results->GetSessionState(GameData::ContainerClass::WeekendContainer) != GameData::FSM_END) --index;
  if (index < 0) return -1;
  int events = results->GetEventValue(champ);
  if (choices != nullptr) {
    KIV::CGrowableArray<CObjectId> chosen;
    choices->GetIdList(chosen);
    // An empty list means the player made no calendar, so the length comes from the category's
    // championship. If there is none, 0 events lead to the -1 below.
    if (chosen.Count() == 0) {
      const CObjectId* category = choices->GetCategoryId();
      const DB::Championship* championship = category != nullptr ? DB::FindChampionshipOfCategory(*category) : nullptr;
      events = championship != nullptr ? championship->m_Weekends.Count() : 0;
    }
    chosen.Free();
  }
  // A calendar with fewer weekends than were played leaves none to count down.
  if (events <= index) return -1;
  const KIV::uint32 left = static_cast<KIV::uint32>(events - index - 1);
  const auto lead = [](const GameData::EventResult& standings, KIV::uint32& out) {
    if (standings.GetUsedCount() <= 2) return false;
    const GameData::ChampItemResults* first = standings.GetChampItem(0);
    const GameData::ChampItemResults* second = standings.GetChampItem(1);
    if (first == nullptr || second == nullptr) return false;
    // Needs standings sorted by points. A second place with more points than the first would wrap
    // into a huge unsigned lead.
    out = first->ChampPoints - second->ChampPoints;
    return true;
  };
  KIV::uint32 gap = 0;
  // Looks one weekend back, when one more was still to come, hence left + 1; in the example the
  // lead then had to exceed 100. It is tested first because a title won early usually still passes
  // the later test, which would report 1 instead of 2. The first weekend has nothing before it.
  if (index != 0) {
    GameData::EventResult before;
    before.InitForChampionship(GameData::ChampionshipConfig::kMaxParticipants);
    if (results->GenerateEventResults(champ, &before, index - 1) && lead(before, gap) && gap > (left + 1u) * win * races) {
      return 2;
    }
  }
  if (lead(current, gap) && gap > left * win * races) return 1;
  return -1;
}

// Opens a save operation; any argument other than the two known ones means a plain save to the
// header's slot. End closes it and returns to plain mode.
void ChampionshipMacroController::SlotAdapter::Begin(const CObjectId& argumentId) {
  m_eMode = argumentId == kChooseSlot ? kChoose : argumentId == kLoadSlot ? kLoad : kPlain;
}

// A header that names no slot yet is saved to slot 0.
KIV::int32 ChampionshipMacroController::SlotAdapter::GetSlot() {
  if (m_eMode != kPlain) return -1;
  return m_Header.Slot >= 0 ? m_Header.Slot : 0;
}

void ChampionshipMacroController::SlotAdapter::End() {
  const EMode mode = m_eMode;
  // Reset before any of the returns below, so the next operation cannot inherit this one's mode.
  m_eMode = kPlain;
  // A save wrote the header, a load read it: the rows read it so from now on. A slot chosen to save
  // in changes nothing stored yet.
  if (mode != kChoose) m_Saved.Take(m_Header);
  if (mode == kPlain) return;
  SaveSystem::SaveSystemLayer* layer = SaveSystem::SaveSystemLayer::GetInstance();
  const KIV::int32 chosen = layer != nullptr ? layer->GetSelectedSlot(kChampPackage) : -1;
  // Stored even when it is -1, so a load without a selection wipes the slot remembered from an
  // earlier one.
  if (mode == kLoad) m_iLoadedSlot = chosen;
  if (chosen < 0) return;
  // A load left on the slot page keeps the header as it was: the mode takes the slot only once the
  // season it holds has been read.
  if (mode == kChoose) m_Header.Slot = chosen;
  ChampLog().Info("the season's save slot: %d", chosen);
}

// Hands the slot over once: a second call gives -1 until another load has been chosen.
KIV::int32 ChampionshipMacroController::SlotAdapter::TakeLoadedSlot() {
  const KIV::int32 slot = m_iLoadedSlot;
  m_iLoadedSlot = -1;
  return slot;
}

// Fits the shared header to the loaded season, in a fixed order: slot and started flag first, then
// OnPreSave for the rest, and the snapshot last so the slot page sees the finished header. Without
// a remembered slot the header keeps its own.
void ChampionshipMacroController::TakeLoadedSeason() {
  const KIV::int32 slot = m_SlotAdapter.TakeLoadedSlot();
  if (slot >= 0) m_SaveHeader.Slot = slot;
  // As the next save would write it; the season's weekend is the one it was saved on.
  m_SaveHeader.IsStarted = m_Config.GetChampionshipState() != GameData::FSM_END;
  m_SaveHeader.OnPreSave();
  m_SavedSeason.Take(m_SaveHeader);
  ChampLog().Info("the header describes the season loaded from slot %d: weekend %d of %d", m_SaveHeader.Slot + 1,
                  m_SaveHeader.CurrentWeekendIndex + 1, m_SaveHeader.NumWeekends);
}
