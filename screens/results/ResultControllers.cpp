/*
 * Fills the result pages' shared "ResultsDataView" and answers their actions. On entry a page
 * reads its view parameters, picks a session, fetches that session's result from the running event
 * or the results module, lets ResultRows turn it into rows and hands them to WriteRows, which
 * copies them into "Sources". The race page can show the starting grid instead, and its PROCEED
 * decides which flow action follows the race. The lap pages repeat load and fill on each
 * "Race/UpdateResults". Modules are looked up through the macro controller at each use, and a
 * missing one leaves its part of the page unwritten.
 */
#include "screens/results/ResultControllers.h"

#include <cstdio>
#include <cstring>

#include "career/CareerModuleInterfaces.h"
#include "db/DBLookups.h"
#include "db/RaceLookups.h"
#include "db/conditions/Achievements.h"
#include "db/records/KitRecords.h"
#include "db/records/RaceRecords.h"
#include "db/records/RiderRecords.h"
#include "db/records/WeekendRecords.h"
#include "flow/layers/LayerManager.h"
#include "flow/macro/BaseRaceMacroController.h"
#include "gamedata/events/InRaceResults.h"
#include "gamedata/events/RaceEvent.h"
#include "gamedata/common/GameDataQueries.h"
#include "gamedata/common/PilotLookups.h"
#include "gamedata/events/ContainerClasses.h"
#include "gamedata/options/WeekendSessionSets.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/elements/RaceFsm.h"
#include "gamelib/elements/StartingGridRaceElement.h"
#include "gamelib/race/VehicleData.h"
#include "gamelib/race/VehicleResults.h"
#include "gamelib/raceelements/RaceController.h"
#include "genericlib/events/EventRegistry.h"
#include "genericlib/text/TextEntry.h"
#include "genericlib/text/TextLib.h"
#include "genericlib/text/TextsManager.h"
#include "kiv/core/LogContext.h"
#include "modules/ModuleInterfaces.h"
#include "modules/replay/ReplayModules.h"
#include "screens/common/PageContract.h"
#include "screens/common/SmallHelpers.h"
#include "widgets/racing/FormatTimeGapText.h"
#include "widgets/dataview/IArrayModel.h"
#include "widgets/dataview/IModel.h"
#include "widgets/dataview/WrappedProperty.h"

namespace {

const KIV::LogContext& ResultsLog() {
  static const KIV::LogContext log("/UI/RESULTS");
  return log;
}

bool ResultActionIs(const ViewController::ActionName& name, const char* expected) {
  return std::strcmp(name.c_str(), expected) == 0;
}

// A bool view parameter: changed only when it exists and holds a bool.
void ReadBoolParam(const ViewController& controller, const char* name, bool& flag) {
  // A missing parameter or one of another type leaves the caller's flag alone, so the member
  // defaults in the header, such as m_bFrameState = true, act as the parameters' defaults.
  KIV::GVariant value;
  if (controller.GetParam(name, value) && value.GetType() == KIV::kVariantBool) flag = value.GetBool();
}

// Looked up afresh on each call rather than kept, so callers must cope with null when there is no
// layer manager.
Widgets::DataView::IModel* ResultsView() {
  Layers::LayerManager* layers = Layers::g_pLayerManager;
  return layers != nullptr ? layers->FindSharedDataViewOf(CObjectId("ResultsDataView")) : nullptr;
}

TextLib::TextEntry KeyText(const char* key, KIV::uint16 row = 0) {
  TextLib::TextEntry entry;
  entry.SetKeyName(key, row);
  return entry;
}

// The time column as the row's list item shows it: the winner's time, a gap, a laps gap or a key.
bool RowTimeText(const ResultRows::Row& row, TextLib::TextEntry& out) {
  // A false return means the row has no time at all; WriteRows then leaves the item's "Time"
  // untouched. A row two laps down, for example, gets its laps key with "sign" set to "+" and
  // "laps" set to 2.
  switch (row.timeKind) {
    case ResultRows::Row::kTimeValue:
      TextLib::TextEntry::SetTimeSeconds(out, row.time, 3, "TIME_FORMAT_2", 0);
      return true;
    case ResultRows::Row::kTimeGap:
      FormatTimeGapText(out, row.time, 3, false);
      return true;
    case ResultRows::Row::kTimeLapsGap:
      out.SetKeyName(row.timeKey, 0);
      out.SetParamText(u"sign", u"+");
      out.SetParamInt(u"laps", row.lapsBehind);
      return true;
    case ResultRows::Row::kTimeKey:
      // A null key falls back to "EMPTY_STRING", while timeKeyIndex still chooses the row under
      // that key.
      out.SetKeyName(row.timeKey != nullptr ? row.timeKey : "EMPTY_STRING", static_cast<KIV::uint16>(row.timeKeyIndex));
      return true;
    default:
      return false;
  }
}

// What a text entry shows, parameters put in, in UTF-8; empty without texts.
std::string ShownText(const TextLib::TextEntry& entry) {
  // Building works on a copy because BuildText takes a pointer to the entry it works on, while the
  // caller's entry is const and must stay as it was.
  TextLib::TextEntry copy(entry);
  if (TextsManager* texts = TextLib::GetTextsManager()) texts->BuildText(&copy);
  return Screens::ShownTextUtf8(copy);
}

// Reads a field back from the list item. A null item, a missing field and a field that does not
// hold a text entry all give an empty string, so the log line can use the result unchecked.
std::string ShownTextAt(Widgets::DataView::IModel* item, const char* name) {
  Widgets::DataView::IModel* field = item != nullptr ? item->GetChild(CObjectId(name)) : nullptr;
  TextLib::TextEntry entry;
  if (field == nullptr || !Widgets::DataView::GetModelValue<TextLib::TextEntry>(field, &entry)) return std::string();
  return ShownText(entry);
}

// The rider, nation, number and maker of a row's participant.
void WriteRider(Widgets::DataView::IModel* item, const ParticipantId& participant, IParticipantsModule* participants,
                ICareerDynamicQueriesModule* queries) {
  // Without the participants module the id stays empty and goes through the same lookups as an
  // unknown rider. The "IsVersus" flag below depends on the participant and not on the rider, so
  // it is written even when no rider is found.
  const CObjectId riderId = participants != nullptr ? participants->GetRiderId(participant) : CObjectId();
  // A rider the game does not know leaves the rider's fields as the page made them.
  if (const DB::IPilot* rider = GameData::FindPilot(riderId)) {
    Screens::SetValue(item, "Name", rider->GetCompleteName());
    if (const DB::Nation* nation = DB::FindNation(rider->GetNationId())) {
      Screens::SetValue(item, "Nation", nation->m_Name);
      item->SetStringAt("Flag", nation->m_BigImage);
    }
    Screens::SetValue(item, "DriverNum", static_cast<int>(rider->GetNumber()));
  }
  if (queries != nullptr) item->SetBoolAt("IsVersus", queries->IsSpecialOpponent(participant));
  // The maker is looked up from the rider's id separately from the rider record, so either can be
  // found without the other.
  if (const DB::VehiclesConstructor* maker = GameData::FindPilotVehicleConstructor(riderId)) {
    item->SetStringAt("ManufacturerLogo", maker->m_Manufacturer);
  }
}

// The rows into "Sources": one list item each. Each row as its item then reads (place, rider and
// time) is logged.
void WriteRows(const ResultRows::Rows& rows, CMacroController* macro, const char* what) {
  // A null view is passed straight on to FindArrayChild; the single check on the array below
  // covers both a missing view and a missing "Sources".
  Widgets::DataView::IModel* view = ResultsView();
  Widgets::DataView::IArrayModel* sources = Screens::FindArrayChild(view, "Sources");
  if (sources == nullptr) return;
  auto* participants = macro != nullptr ? FindModuleOf<IParticipantsModule>(macro) : nullptr;
  auto* queries = macro != nullptr ? FindModuleOf<ICareerDynamicQueriesModule>(macro) : nullptr;
  // The guard is created before the resize and lives until the function returns, so the resize and
  // all field writes happen while it is held.
  Widgets::DataView::ModelCommitGuard commit(view);
  sources->Resize(static_cast<unsigned>(rows.Count()));
  // Bounded by the array's own count as well as the rows, so no item past the end is asked for if
  // the resize gave fewer items than wanted.
  for (int i = 0; i < rows.Count() && static_cast<unsigned>(i) < sources->GetCount(); ++i) {
    const ResultRows::Row& row = rows[i];
    Widgets::DataView::IModel* item = sources->GetItem(static_cast<unsigned>(i));
    if (item == nullptr) continue;
    // A grid slot without its vehicle stays as the page made it.
    if (row.participant == GetEmptyParticipant() && !row.hasPosition) continue;
    if (row.participant != GetEmptyParticipant()) WriteRider(item, row.participant, participants, queries);
    item->SetStringAt("State", KIV::TString<char>(row.state));
    // A row without a position, such as a disqualified one, leaves the item's "Position" alone.
    // Otherwise a key such as "NC" takes precedence over the number.
    if (row.hasPosition) {
      if (row.positionKey != nullptr) {
        Screens::SetValue(item, "Position", KeyText(row.positionKey));
      } else {
        Screens::SetValue(item, "Position", static_cast<unsigned>(row.position));
      }
    }
    TextLib::TextEntry time;
    if (RowTimeText(row, time)) Screens::SetValue(item, "Time", time);
    // The log texts are read back from the item instead of taken from the row, so the log also
    // shows fields that were left unwritten, for example a "?" where the name is empty.
    const std::string name = ShownTextAt(item, "Name");
    ResultsLog().Info("%s row %d: %s, %s, %s%s", what, i + 1, ShownTextAt(item, "Position").c_str(),
                      name.empty() ? "?" : name.c_str(), ShownTextAt(item, "Time").c_str(),
                      row.player ? ", the player" : "");
  }
}

// The page's title (the session's name) and the weekend's name.
void WriteTitles(Widgets::DataView::IModel* view, const CObjectId& session, CMacroController* macro) {
  // Player choices are required, since they name the weekend. Race options are optional: without
  // them the title is still written, only without its "session" parameter.
  auto* choices = macro != nullptr ? FindModuleOf<IPlayerChoices>(macro) : nullptr;
  auto* raceOptions = macro != nullptr ? FindModuleOf<IRaceOptionsModule>(macro) : nullptr;
  if (choices == nullptr) return;
  TextLib::TextEntry title = KeyText("SESSION_RESULTS_TITLE");
  if (raceOptions != nullptr) {
    title.SetParamEntry(u"session", DB::GetWeekendSessionName(session, raceOptions->GetWeekendSession()));
  }
  Screens::SetValue(view, "Title", title);
  if (const DB::Weekend* weekend = DB::FindWeekend(choices->GetWeekendId())) {
    Screens::SetValue(view, "TrackName", weekend->m_Name);
  }
}

// The participant of local player 0's rider in the running race, or the empty participant.
ParticipantId FirstPlayerParticipant(CMacroController* macro) {
  auto* choices = macro != nullptr ? FindModuleOf<IPlayerChoices>(macro) : nullptr;
  const CAbsRace* race = GetCurrentRace();
  if (choices == nullptr || race == nullptr) return GetEmptyParticipant();
  const CObjectId& pilot = choices->GetPilotId(0);
  for (int i = 0; i < race->GetParticipantCount(); ++i) {
    const CAbsVehicleData* data = race->GetVehicleData(i);
    // The empty check keeps a player without a chosen rider from matching a vehicle whose own
    // rider hash is empty. The first match wins.
    if (data != nullptr && !pilot.IsEmpty() && data->PilotHash == pilot) return data->ParticipantHash;
  }
  return GetEmptyParticipant();
}

// The results of the session the game mode's running event stands at, or null.
const GameData::RaceResult* RunningSessionResult() {
  // The slot is a pointer to the event pointer, and either can be null, as can the current race
  // event. Callers must also check the count, because a result can exist before it has any
  // entries.
  GameData::InRaceResults** slot = GetCurrentInRaceResultsSlot();
  GameData::InRaceResults* event = slot != nullptr ? *slot : nullptr;
  const GameData::RaceEvent* session = event != nullptr ? event->GetCurrentRaceEvent() : nullptr;
  return session != nullptr ? session->m_Data.Results : nullptr;
}

// Whether the participant is driven by a local player: the game mode's participants say so, and
// without them the running race's vehicles do.
bool IsLocalPlayerParticipant(CMacroController* macro, const ParticipantId& participant) {
  // When the participants module exists its answer is final, and the vehicles are not consulted
  // even if it says no. Both tests are needed: the participant must be local and also human.
  if (auto* participants = macro != nullptr ? FindModuleOf<IParticipantsModule>(macro) : nullptr) {
    return participants->IsLocal(participant) && participants->IsHuman(participant);
  }
  const CAbsRace* race = GetCurrentRace();
  if (race == nullptr) return false;
  for (int i = 0; i < race->GetParticipantCount(); ++i) {
    const CAbsVehicleData* data = race->GetVehicleData(i);
    if (data != nullptr && data->ParticipantHash == participant) return data->IsLocalHuman();
  }
  return false;
}

// The running race's starting grid as result rows: one per grid slot, those whose vehicle races
// numbered from 1 in grid order, with an empty time.
void BuildGridRows(CMacroController* macro, ResultRows::Rows& out) {
  // Cleared before the lookups, so each early return leaves an empty list and not the rows of an
  // earlier call.
  out.Clear();
  const CAbsRace* race = GetCurrentRace();
  RaceFsm* fsm = race != nullptr ? race->GetRaceFsm() : nullptr;
  // The element is found by name and then checked by type; a race without a state machine, without
  // that element or with another type under the name gives no grid.
  const auto* grid =
      fsm != nullptr ? dynamic_cast<const StartingGridRaceElement*>(fsm->GetElements().FindElement(CObjectId("StartingGrid")))
                     : nullptr;
  if (grid == nullptr) return;
  KIV::uint32 number = 0;
  for (const StartingGridRaceElement::StartingOrderEntry* entry : grid->GetSlots()) {
    ResultRows::Row row;
    const CAbsVehicleData* vehicle = nullptr;
    // The vehicle is found by comparing participant ids, and the search stops at the first match.
    // A null slot entry skips the loop and so falls through to a blank row.
    for (int i = 0; entry != nullptr && i < race->GetParticipantCount() && vehicle == nullptr; ++i) {
      const CAbsVehicleData* data = race->GetVehicleData(i);
      if (data != nullptr && data->ParticipantHash.GetId() == entry->Participant) vehicle = data;
    }
    if (vehicle != nullptr) {
      row.participant = vehicle->ParticipantHash;
      row.player = IsLocalPlayerParticipant(macro, row.participant);
      // Leading comes from the vehicle's present place (iPos 0), not from its grid slot, so the
      // "First_" state can stand on a row other than number 1.
      const bool leading = vehicle->Results != nullptr && vehicle->Results->iPos == 0;
      row.state = row.player ? (leading ? "P_First_" : "Player_") : (leading ? "First_" : "");
      row.hasPosition = true;
      // Numbers advance only for slots with a vehicle. With vehicles in slots one and three and
      // none in slot two, the rows read 1, blank, 2.
      row.position = ++number;
      row.timeKind = ResultRows::Row::kTimeKey;
      row.timeKey = "EMPTY_STRING";
      row.timeKeyIndex = 6;
    }
    // Slots without a vehicle are pushed too, so row i still stands for slot i; WriteRows skips
    // them because they have neither participant nor position.
    out.PushBack(row);
  }
}

}  // namespace

// The id is a function-local static, so every call returns the same object. The registration at
// the end of the file uses its numeric id, and GetClassID returns it for live controllers.
const ClassID& RaceResultControllerClassId() {
  static const ClassID id("RaceResultController", &ViewControllerClassId());
  return id;
}
const ClassID& QualifyResultControllerClassId() {
  static const ClassID id("QualifyResultController", &ViewControllerClassId());
  return id;
}
const ClassID& FreeRaceResultControllerClassId() {
  static const ClassID id("FreeRaceResultController", &ViewControllerClassId());
  return id;
}

// ---- the race page ---------------------------------------------------------------------------------

RaceResultController::RaceResultController(const ViewControllerCreationArgs& args) : ViewController(args) {}

// The flags must be read first: m_bInBox decides below which session is titled, whether a replay
// is offered and where the rows come from.
void RaceResultController::OnEnter() {
  ReadBoolParam(*this, "IsInBox", m_bInBox);
  ReadBoolParam(*this, "IsQuickRace", m_bQuickRace);
  ReadBoolParam(*this, "IsInChamp", m_bInChamp);
  CMacroController* macro = GetMacroController();
  auto* choices = macro != nullptr ? FindModuleOf<IPlayerChoices>(macro) : nullptr;
  if (m_bInBox) {
    if (auto* selections = macro != nullptr ? FindModuleOf<IUIPlayerSelectionsModule>(macro) : nullptr) {
      KIV::GVariant value;
      // Only an object id is accepted as the selected session. With no such value
      // m_SelectedSession keeps what it held, which is the empty id on a new controller.
      if (selections->GetValue(CObjectId("SESSION_RESULTS_INFO"), value) && value.GetType() == KIV::kVariantObjectId) {
        m_SelectedSession = value.GetId();
      }
      // Removed whether or not it was usable, so the selection serves one entry only; from here on
      // the page relies on m_SelectedSession.
      selections->RemoveValue(CObjectId("SESSION_RESULTS_INFO"));
    }
  }
  const RaceController* race = RaceController::GetInstance();
  if (race != nullptr) {
    const ReplayModule* replay = race->GetReplayModule();
    // A replay is offered only outside the box, with at most one player and at least one recorded
    // frame. Missing player choices count as a single player. OnAction checks this same member
    // before it sends REPLAY.
    m_bReplayAvailable = (choices == nullptr || choices->GetNumPlayers() <= 1) && replay != nullptr &&
                         replay->GetFrameCount() > 0 && !m_bInBox;
  }
  if (Widgets::DataView::IModel* view = ResultsView()) {
    Widgets::DataView::ModelCommitGuard commit(view);
    if (choices != nullptr) {
      const unsigned players = static_cast<unsigned>(choices->GetNumPlayers());
      view->SetValueAt<unsigned>("NumOfPlayers", &players);
      WriteTitles(view, m_bInBox ? m_SelectedSession : choices->GetCurrentWeekendSessionId(), macro);
    }
    // Without a race controller the property keeps the value the page gave it.
    if (race != nullptr) view->SetBoolAt("IsReplayAvailable", m_bReplayAvailable);
  }
  if (!m_bInBox) {
    GameData::EventResult result;
    // The result is set up with room for kMaxRows quick-race entries before the module fills it.
    result.InitQuickRaceResults(ResultRows::kMaxRows);
    auto* results = macro != nullptr ? FindModuleOf<IResultsModule>(macro) : nullptr;
    // Straight after a race its results stand in the game mode's running session, not yet in the
    // results the module answers for.
    if (const GameData::RaceResult* session = RunningSessionResult(); session != nullptr && session->GetUsedCount() > 0) {
      FillRows(*session);
    } else if (results != nullptr && results->IsEventRunningOrCompleted(GameData::ContainerClass::QuickRaceContainer) &&
               results->GetEventResult(GameData::ContainerClass::QuickRaceContainer, &result)) {
      FillRows(result);
    }
    // Runs on each entry outside the box, after the rows are filled and whether or not a result
    // was found.
    DB::CheckAchievements("RACE_FINISHED", false);
  } else {
    FillBoxRows();
  }
}

void RaceResultController::FillBoxRows() {
  CMacroController* macro = GetMacroController();
  auto* choices = macro != nullptr ? FindModuleOf<IPlayerChoices>(macro) : nullptr;
  if (choices == nullptr) return;
  // The running session has no classification yet: the box shows the grid it started from.
  if (m_SelectedSession == choices->GetCurrentWeekendSessionId()) {
    BuildGridRows(macro, m_Rows);
    // A grid has no winner, so the index is set back to -1 here, since this path does not go
    // through FillRows.
    m_iWinningPlayer = -1;
    WriteRows(m_Rows, macro, "starting grid");
    ResultsLog().Info("race results in the box: the starting grid, %d row(s)", m_Rows.Count());
    return;
  }
  // An earlier race of the weekend: its classification as the weekend keeps it.
  auto* results = macro != nullptr ? FindModuleOf<IResultsModule>(macro) : nullptr;
  // The index is the selected session's place among the enabled sessions of the weekend's sequence
  // under "SESSION_SET_FULL". It is negative when the session is not among them, which the check
  // below relies on.
  const int index = GameData::GetEnabledWeekendSessionIndex(choices->GetWeekendSessionSequenceId(),
                                                            CObjectId("SESSION_SET_FULL"), m_SelectedSession);
  GameData::EventResult result;
  result.InitQuickRaceResults(ResultRows::kMaxRows);
  if (results != nullptr && index >= 0) results->GetSessionResult(GameData::ContainerClass::WeekendContainer, &result, index);
  ResultsLog().Info("race results in the box: session %d of the weekend", index);
  // Reached even when nothing was fetched: the freshly set up result is then written, so rows from
  // an earlier fill do not stay on the page.
  FillRows(result);
}

void RaceResultController::FillRows(const GameData::EventResult& result) {
  const ParticipantId player = FirstPlayerParticipant(GetMacroController());
  CMacroController* macro = GetMacroController();
  // The macro controller is captured by value, and the callback is needed only while BuildRaceRows
  // runs.
  ResultRows::BuildRaceRows(result, [macro](const ParticipantId& who) { return IsLocalPlayerParticipant(macro, who); },
                            m_Rows);
  m_iWinningPlayer = -1;
  // Row 0 counts as the winner. The empty check is needed because a blank first row carries the
  // empty participant and would otherwise equal a player who was not found.
  if (m_Rows.Count() > 0 && player != GetEmptyParticipant() && m_Rows[0].participant == player) m_iWinningPlayer = 0;
  WriteRows(m_Rows, GetMacroController(), "race results");
  ResultsLog().Info("race results: %d row(s)", m_Rows.Count());
}

void RaceResultController::OnAction(const ActionName& name, const KIV::GVariant& argument) {
  (void)argument;
  if (ResultActionIs(name, "REPLAY")) {
    // The page's replay choice: taken only when the page offers it.
    if (m_bReplayAvailable) SendAction("REPLAY");
    return;
  }
  // Actions other than REPLAY and PROCEED end here without effect.
  if (!ResultActionIs(name, "PROCEED")) return;
  CMacroController* macro = GetMacroController();
  auto* choices = macro != nullptr ? FindModuleOf<IPlayerChoices>(macro) : nullptr;
  auto* raceOptions = macro != nullptr ? FindModuleOf<IRaceOptionsModule>(macro) : nullptr;
  auto* stats = macro != nullptr ? FindModuleOf<IGameStatsModule>(macro) : nullptr;
  // The statistics hear the race once it is left; the flag is set unless local player 0 won it.
  if (!m_bInBox && stats != nullptr && choices != nullptr) stats->OnRaceWon(choices->GetTrackId(), m_iWinningPlayer != 0);
  bool severalRaces = false;
  if (m_bQuickRace && choices != nullptr && raceOptions != nullptr) {
    // Only enabled race sessions count. A quick weekend with two races gives 2 and leads to
    // GP_RESULTS; one with a single race gives 1 and leads to PROCEED_XP.
    severalRaces = GameData::CountEnabledRaceSessions(choices->GetWeekendSessionSequenceId(), raceOptions->GetWeekendSession()) > 1;
  }
  if (m_bInChamp || severalRaces) {
    // The championship is tested first, so it also decides when a quick race of several sessions
    // is flagged as part of one.
    SendAction(m_bInChamp ? "PROCEED" : "GP_RESULTS");
  } else {
    SendAction("PROCEED_XP");
  }
}

// ---- the qualifying and free-practice pages -------------------------------------------------------

LapResultController::LapResultController(const ViewControllerCreationArgs& args, bool qualifying)
    : ViewController(args), m_bQualifying(qualifying) {
  // Bound before subscribing, so the handler already has its target when the first event can
  // arrive.
  m_UpdateHandler.Bind(this, &LapResultController::OnUpdateResults);
  m_UpdateHandler.Subscribe("Race/UpdateResults");
}

LapResultController::~LapResultController() {
  // The subscription is left before the participants are freed, since OnUpdateResults reads that
  // list through FillRows.
  m_UpdateHandler.Leave();
  m_Participants.Free();
}

// Loads m_Result either from the page's own container (current) or from the weekend's container by
// m_SelectedSession. The result is set up anew first, so a return without a fetch leaves a fresh
// result and not the previous session's times.
void LapResultController::LoadResult(bool current) {
  if (m_bQualifying) {
    m_Result.InitUniqueQualifyingResults(ResultRows::kMaxRows);
  } else {
    m_Result.InitFreePracticeResults(ResultRows::kMaxRows);
  }
  CMacroController* macro = GetMacroController();
  auto* results = macro != nullptr ? FindModuleOf<IResultsModule>(macro) : nullptr;
  auto* choices = macro != nullptr ? FindModuleOf<IPlayerChoices>(macro) : nullptr;
  if (results == nullptr) return;
  // The own container needs no session index, so this path works without the player choices.
  if (current) {
    const ClassID& own = m_bQualifying ? GameData::ContainerClass::UniqueQualifyingContainer
                                       : GameData::ContainerClass::FreePracticeContainer;
    results->GetEventResult(own, &m_Result);
    return;
  }
  if (choices == nullptr) return;
  const int index = GameData::GetEnabledWeekendSessionIndex(choices->GetWeekendSessionSequenceId(),
                                                            CObjectId("SESSION_SET_FULL"), m_SelectedSession);
  if (index >= 0) results->GetSessionResult(GameData::ContainerClass::WeekendContainer, &m_Result, index);
}

void LapResultController::OnEnter() {
  CMacroController* macro = GetMacroController();
  auto* choices = macro != nullptr ? FindModuleOf<IPlayerChoices>(macro) : nullptr;
  const CObjectId current = choices != nullptr ? choices->GetCurrentWeekendSessionId() : CObjectId();
  // The current session is the default; a selection left by another page replaces it below. Unlike
  // on the race page, the stored value is removed only when it was an object id.
  m_SelectedSession = current;
  if (auto* selections = macro != nullptr ? FindModuleOf<IUIPlayerSelectionsModule>(macro) : nullptr) {
    KIV::GVariant value;
    if (selections->GetValue(CObjectId("SESSION_RESULTS_INFO"), value) && value.GetType() == KIV::kVariantObjectId) {
      m_SelectedSession = value.GetId();
      selections->RemoveValue(CObjectId("SESSION_RESULTS_INFO"));
    }
  }
  ReadBoolParam(*this, "UseFrameState", m_bFrameState);
  // Only the qualifying page has use for the flag, which keeps PROCEED in the box from raising the
  // pole event.
  if (m_bQualifying) ReadBoolParam(*this, "IsInBox", m_bInBox);
  // This list sets the number of rows in FillRows and answers which riders are in the race. It is
  // gathered on entry only, so later timing updates work with the same participants. Vehicles
  // without data are left out, which can make it shorter than the race's own count.
  m_Participants.Clear();
  if (const CAbsRace* race = GetCurrentRace()) {
    for (int i = 0; i < race->GetParticipantCount(); ++i) {
      if (const CAbsVehicleData* data = race->GetVehicleData(i)) m_Participants.PushBack(data->ParticipantHash);
    }
  }
  // Must follow the selection above: the comparison chooses between the page's own container and
  // the weekend's.
  LoadResult(m_SelectedSession == current);
  FillRows();
}

void LapResultController::FillRows() {
  const ParticipantId player = FirstPlayerParticipant(GetMacroController());
  // A plain search through the participants gathered on entry; BuildLapRows uses it to tell a
  // rider who has no lap yet from one who is not taking part.
  auto inRace = [this](const ParticipantId& participant) {
    for (const ParticipantId& id : m_Participants) {
      if (id == participant) return true;
    }
    return false;
  };
  CMacroController* macro = GetMacroController();
  ResultRows::BuildLapRows(m_Result, m_Participants.Count(), m_bFrameState,
                           [macro](const ParticipantId& who) { return IsLocalPlayerParticipant(macro, who); }, inRace,
                           m_Rows);
  // Worked out again on every fill, so during live timing the pole can be gained and lost. It
  // stays false on the practice page.
  m_bPole = m_bQualifying && m_Rows.Count() > 0 && player != GetEmptyParticipant() && m_Rows[0].participant == player;
  WriteRows(m_Rows, GetMacroController(), "lap results");
}

void LapResultController::OnUpdateResults() {
  // The live timing of the running session.
  CMacroController* macro = GetMacroController();
  auto* choices = macro != nullptr ? FindModuleOf<IPlayerChoices>(macro) : nullptr;
  if (choices != nullptr) {
    const CObjectId selected = m_SelectedSession;
    // LoadResult(false) finds its session through m_SelectedSession, so the running session is put
    // there for the call and the page's selection is restored afterwards. Without the restore, the
    // first update would overwrite what the page was opened for.
    m_SelectedSession = choices->GetCurrentWeekendSessionId();
    LoadResult(false);
    m_SelectedSession = selected;
  }
  // Runs even without player choices; the rows are then rebuilt from the result already loaded.
  FillRows();
}

void LapResultController::OnAction(const ActionName& name, const KIV::GVariant& argument) {
  (void)argument;
  if (ResultActionIs(name, "GO_BACK")) {
    SendAction("BACK");
    return;
  }
  // PROCEED sends no flow action from here; it only raises the event, which carries no arguments.
  if (m_bQualifying && ResultActionIs(name, "PROCEED") && m_bPole && !m_bInBox) {
    if (EventRegistry* events = EventRegistry::GetInstance()) events->RaiseEvent("RaceAchievement/PolePosition", nullptr, nullptr);
  }
}

void RegisterResultScreenControllers(CFSMFactory* factory) {
  if (factory == nullptr) return;
  // Each controller is registered under its class id's number together with the function that
  // creates it.
  factory->RegisterViewController(&ViewController::Create<RaceResultController>, RaceResultControllerClassId().GetId());
  factory->RegisterViewController(&ViewController::Create<QualifyResultController>,
                                  QualifyResultControllerClassId().GetId());
  factory->RegisterViewController(&ViewController::Create<FreeRaceResultController>,
                                  FreeRaceResultControllerClassId().GetId());
}
