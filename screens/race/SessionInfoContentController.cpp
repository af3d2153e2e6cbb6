/*
 * Fills the recap page for the weekend session that has the focus in the session list. FillHeader
 * loads the track texts, the enabled sessions and the current index; list events record the
 * focused index, and the UPDATE_RECAP action or a results broadcast then has the recap written.
 * FillRecap picks the result source from the session's event container, one of two collectors
 * turns it into rows, and WriteRows puts them in the data view. Both indices count within
 * m_Sessions, so the list and the current index have to come from the same session set.
 */
#include "screens/race/SessionInfoContentController.h"

#include <cmath>
#include <cstring>
#include <string>

#include "career/CareerModuleInterfaces.h"
#include "db/RaceLookups.h"
#include "db/records/RaceRecords.h"
#include "db/records/RiderRecords.h"
#include "gamedata/common/PilotLookups.h"
#include "gamedata/events/ContainerClasses.h"
#include "gamedata/options/WeekendSessionSets.h"
#include "gamedata/results/EventResult.h"
#include "gamedata/results/ItemResults.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/elements/StartingGridRaceElement.h"
#include "gamelib/race/VehicleData.h"
#include "genericlib/text/TextEntry.h"
#include "kiv/core/LogContext.h"
#include "modules/ModuleInterfaces.h"
#include "screens/common/SmallHelpers.h"
#include "screens/race/StartingGridController.h"
#include "widgets/dataview/IArrayModel.h"
#include "widgets/dataview/IModel.h"
#include "widgets/racing/FormatTimeGapText.h"

namespace {

const KIV::LogContext& SessionRecapLog() {
  static const KIV::LogContext log("/UI/Controller/SessionInfo");
  return log;
}

constexpr int kRecapItems = 32;
// FillRecap looks up stored results by their index in this set, so the index does not depend on
// which sessions the race options enable.
const CObjectId kFullSessionSet("SESSION_SET_FULL");

TextLib::TextEntry RecapKeyText(const char* key, KIV::uint16 index = 0) {
  TextLib::TextEntry entry;
  entry.SetKeyName(key, index);
  return entry;
}

// The best lap and black flag of a free-practice or qualifying item; false for another kind.
bool TimedValues(const GameData::ItemResults& item, float& bestLap, bool& blackFlag) {
  if (const auto* qualifying = dynamic_cast<const GameData::BaseQualifyingItemResults*>(&item)) {
    bestLap = qualifying->BestLapTime;
    blackFlag = qualifying->BlackFlag;
    return true;
  }
  if (const auto* practice = dynamic_cast<const GameData::BaseFreeRaceItemResults*>(&item)) {
    bestLap = practice->m_fBestLapTime;
    blackFlag = practice->BlackFlag;
    return true;
  }
  return false;
}

}  // namespace

const ClassID& SessionInfoContentController::StaticClassId() {
  static const Screens::PageClassId id("SessionInfoContentController");
  return id;
}

// Both broadcasts can arrive before OnEnter has found the modules. The module pointers start as
// null, and FillHeader and FillRecap check them, so such an early call does no harm.
SessionInfoContentController::SessionInfoContentController(const ViewControllerCreationArgs& args)
    : ViewController(args) {
  m_OptionsHandler.Bind(this, &SessionInfoContentController::OnOptionsChanged);
  m_OptionsHandler.Subscribe("UI/Options/Changed");
  m_ResultsHandler.Bind(this, &SessionInfoContentController::OnUpdateResults);
  m_ResultsHandler.Subscribe("Race/UpdateResults");
}

SessionInfoContentController::~SessionInfoContentController() {
  // The handlers leave before the session list is freed, so no event can reach an object that is
  // half torn down.
  m_ListHandler.Leave();
  m_OptionsHandler.Leave();
  m_ResultsHandler.Leave();
  m_Sessions.Free();
}

void SessionInfoContentController::OnEnter() {
  Screens::SubscribeListEvent(m_ListHandler, this, Screens::kListItemChanged, &SessionInfoContentController::OnListChanged);
  CMacroController* macro = GetMacroController();
  m_pChoices = Screens::FindPageModule<IPlayerChoices>(macro);
  m_pResults = Screens::FindPageModule<IResultsModule>(macro);
  m_pParticipants = Screens::FindPageModule<IParticipantsModule>(macro);
  m_pRaceOptions = Screens::FindPageModule<IRaceOptionsModule>(macro);
  m_pOptions = Screens::FindPageModule<IOptionsModule>(macro);
  m_pInRaceResults = Screens::FindPageModule<IInRaceResults>(macro);
  m_pQueries = Screens::FindPageModule<ICareerDynamicQueriesModule>(macro);
  FillHeader();
}

void SessionInfoContentController::FillHeader() {
  if (m_pChoices != nullptr && m_pRaceOptions != nullptr) {
    // The current index needs two modules, so it is brought up to date before the wider check
    // below, which can end the method early.
    m_iCurrentIndex = GameData::GetEnabledWeekendSessionIndex(m_pChoices->GetWeekendSessionSequenceId(),
                                                              m_pRaceOptions->GetWeekendSession(),
                                                              m_pChoices->GetCurrentWeekendSessionId());
  }
  if (m_pChoices == nullptr || m_pRaceOptions == nullptr || m_pParticipants == nullptr || m_pOptions == nullptr) return;
  if (Widgets::DataView::IModel* view = Screens::FindDataView(kDataView)) {
    Widgets::DataView::ModelCommitGuard commit(view);
    if (const DB::Track* track = DB::FindTrack(m_pChoices->GetTrackId())) {
      Screens::SetValue(view, "TrackName", track->m_Name);
      view->SetStringAt("TrackImg", track->m_Picture);
      if (const DB::Nation* nation = DB::FindNation(track->m_Nation)) {
        Screens::SetValue(view, "Nation", nation->m_Name);
        view->SetStringAt("TrackNation", nation->m_BigImage);
      }
    }
  }
  // This runs even when the page has no data view, because OnAction and FillRecap check the
  // focused index against the count of m_Sessions.
  GameData::GetEnabledWeekendSessions(m_Sessions, m_pChoices->GetWeekendSessionSequenceId(), m_pRaceOptions->GetWeekendSession());
  SessionRecapLog().Info("session recap: %d session(s), the current one %d", m_Sessions.Count(), m_iCurrentIndex);
}

void SessionInfoContentController::OnListChanged(Widgets::ListEventParam& event) {
  if (!Screens::IsListEventFor(event.m_szName, kList)) return;
  // The index is stored unchecked and nothing is drawn yet. OnAction and FillRecap test it against
  // m_Sessions before they use it.
  m_iFocusedIndex = event.m_iItem;
}

void SessionInfoContentController::OnOptionsChanged() { FillHeader(); }

void SessionInfoContentController::OnUpdateResults() { FillRecap(); }

void SessionInfoContentController::OnAction(const ActionName& name, const KIV::GVariant& argument) {
  (void)argument;
  if (std::strcmp(name.c_str(), "UPDATE_RECAP") != 0 || !Screens::IsRowOf(m_iFocusedIndex, m_Sessions.Count())) return;
  Widgets::DataView::IModel* view = Screens::FindDataView(kDataView);
  // A session after the current one has no results, so it gets a fixed text and FillRecap is not
  // called.
  if (m_iFocusedIndex > m_iCurrentIndex) {
    if (view == nullptr) return;
    Widgets::DataView::ModelCommitGuard commit(view);
    view->SetStringAt("Session", KIV::TString<char>("Next"));
    Screens::SetValue(view, "SessionText", RecapKeyText("FUTURE_SESSION"));
    SessionRecapLog().Info("session recap: session %d is still to come", m_iFocusedIndex);
    return;
  }
  if (view != nullptr) {
    Widgets::DataView::ModelCommitGuard commit(view);
    // The current session is marked "Prev" as well, since it has a recap to show. The guard's
    // scope ends here, before WriteRows opens its own on the same view.
    view->SetStringAt("Session", KIV::TString<char>("Prev"));
  }
  FillRecap();
}

// The index is the 0-based place in the result or on the grid, so places 0 to 2 are shown whoever
// holds them. Further down, a participant has to be human or the special opponent; a module that
// was not found simply adds nobody.
bool SessionInfoContentController::IsShown(const GameData::ItemResults& item, int index) const {
  if (index < 3) return true;
  const ParticipantId& participant = item.GetParticipant();
  if (m_pParticipants != nullptr && m_pParticipants->IsHuman(participant)) return true;
  return m_pQueries != nullptr && m_pQueries->IsSpecialOpponent(participant);
}

void SessionInfoContentController::CollectResultRows(const GameData::EventResult& result,
                                                     KIV::CGrowableArray<RecapRow>& rows) const {
  for (int i = 0; i < result.GetUsedCount(); ++i) {
    const GameData::ItemResults* item = result.GetItem(i);
    // The position comes from the place in the result, not from the number of rows so far. With a
    // single player in eighth place, the rows are numbered 1, 2, 3 and 8.
    if (item != nullptr && IsShown(*item, i)) rows.PushBack(RecapRow(i + 1, item));
  }
}

// Builds the rows in starting-grid order. A slot holds just a participant id, so the vehicle with
// that id is looked up first, and its full participant hash then finds the item in the result. A
// slot that fails at any step is left out, but the slots after it keep their own numbers.
void SessionInfoContentController::CollectGridRows(const GameData::EventResult& result,
                                                   KIV::CGrowableArray<RecapRow>& rows) const {
  CAbsRace* race = GetCurrentRace();
  const StartingGridRaceElement* grid = StartingGridController::FindGrid(race);
  if (race == nullptr || grid == nullptr) return;
  for (int s = 0; s < grid->GetSlots().Count(); ++s) {
    const StartingGridRaceElement::StartingOrderEntry* entry = grid->GetSlots()[s];
    if (entry == nullptr) continue;
    const CAbsVehicleData* vehicle = nullptr;
    // The vehicle test in the loop condition ends the search at the first match.
    for (int i = 0; i < race->GetParticipantCount() && vehicle == nullptr; ++i) {
      const CAbsVehicleData* data = race->GetVehicleData(i);
      if (data != nullptr && data->ParticipantHash.GetId() == entry->Participant) vehicle = data;
    }
    if (vehicle == nullptr) continue;
    // The cast gives null both for a participant missing from the result and for an item of
    // another kind, so the check below covers the two cases.
    const auto* item = dynamic_cast<const GameData::QuickRaceItemResults*>(result.FindParticipant(vehicle->ParticipantHash));
    if (item != nullptr && IsShown(*item, s)) rows.PushBack(RecapRow(s + 1, item));
  }
}

void SessionInfoContentController::FillRecap() {
  if (m_pChoices == nullptr || m_pRaceOptions == nullptr || (m_pResults == nullptr && m_pInRaceResults == nullptr)) return;
  // OnUpdateResults comes here without any check of its own, so the focus is tested again, and a
  // results broadcast cannot draw a recap over a session still to come.
  if (!Screens::IsRowOf(m_iFocusedIndex, m_Sessions.Count()) || m_iFocusedIndex > m_iCurrentIndex) return;
  const CObjectId& focused = m_Sessions[m_iFocusedIndex];
  const DB::WeekendSession* session = DB::FindWeekendSession(focused);
  if (session == nullptr) return;
  using namespace GameData::ContainerClass;
  const CObjectId& container = session->m_EventContainer;
  const bool current = m_iFocusedIndex == m_iCurrentIndex;
  const CObjectId& sequence = m_pChoices->GetWeekendSessionSequenceId();
  // Each branch first sets this up for its kind of session and then has a module fill it. The kind
  // matters later, because the collectors and WriteRows cast the items to find their times.
  GameData::EventResult result;
  KIV::CGrowableArray<RecapRow> rows;
  // A weekend session's stored results, by its place among all the weekend's sessions.
  auto weekendSession = [&](const char* name) {
    const int index = GameData::GetEnabledWeekendSessionIndex(sequence, kFullSessionSet, CObjectId(name));
    return m_pResults != nullptr && m_pResults->GetSessionResult(WeekendContainer, &result, index);
  };
  // The container decides the source, the row order and the kind of time. A container not named in
  // this chain writes nothing, and neither does a failed request, so the page then keeps the rows
  // it had.
  if (container == OnlineQuickRaceContainer.GetId()) {
    result.InitQuickRaceResults(kRecapItems);
    if (m_pInRaceResults == nullptr || !m_pInRaceResults->GetEventResult(OnlineQuickRaceContainer, &result, false)) return;
    CollectGridRows(result, rows);
    WriteRows(rows, Fill::kRace, true);
  } else if (container == OLUniqueQualifyingContainer.GetId()) {
    result.InitUniqueQualifyingResults(kRecapItems);
    if (m_pInRaceResults == nullptr) return;
    // Once the online race is the current session, qualifying is read as session 0; until then it
    // is read as the event's own result.
    const bool got = m_pChoices->GetCurrentWeekendSessionId() == CObjectId("Online_Race")
                         ? m_pInRaceResults->GetSessionResult(OLUniqueQualifyingContainer, &result, 0, false)
                         : m_pInRaceResults->GetEventResult(OLUniqueQualifyingContainer, &result, false);
    if (!got) return;
    CollectResultRows(result, rows);
    WriteRows(rows, Fill::kTimed, false);
  } else if (container == FreePracticeContainer.GetId() || container == UniqueQualifyingContainer.GetId()) {
    const bool practice = container == FreePracticeContainer.GetId();
    if (practice) {
      result.InitFreePracticeResults(kRecapItems);
    } else {
      result.InitUniqueQualifyingResults(kRecapItems);
    }
    if (!weekendSession(practice ? "FreePractice" : "Qualifying")) return;
    CollectResultRows(result, rows);
    WriteRows(rows, Fill::kTimed, false);
  } else if (container == Race1Container.GetId() || container == Race2Container.GetId()) {
    result.InitQuickRaceResults(kRecapItems);
    if (!weekendSession(container == Race1Container.GetId() ? "Race1" : "Race2")) return;
    // The race of the current session is listed by grid slot and written as live, without times.
    // An earlier race is listed in the order of its result, with times and gaps.
    if (current) {
      CollectGridRows(result, rows);
    } else {
      CollectResultRows(result, rows);
    }
    WriteRows(rows, Fill::kRace, current);
  }
  rows.Free();
}

void SessionInfoContentController::WriteRows(const KIV::CGrowableArray<RecapRow>& rows, Fill fill, bool live) {
  // Stored before the view is looked up, so the count is right even when no page is there to show
  // the rows.
  m_iRecapRows = rows.Count();
  SessionRecapLog().Info("session recap: session %d, %d row(s)%s", m_iFocusedIndex, rows.Count(), live ? ", live" : "");
  Widgets::DataView::IModel* view = Screens::FindDataView(kDataView);
  Widgets::DataView::IArrayModel* sources = Screens::FindArrayChild(view, "Sources");
  if (sources == nullptr) return;
  Widgets::DataView::ModelCommitGuard commit(view);
  sources->Resize(0);
  sources->Resize(static_cast<unsigned>(rows.Count()));
  // Row 0 sets this to the leader's time and the later rows show their gap to it, so the rows must
  // be written in order.
  float reference = 0.0f;
  for (int r = 0; r < rows.Count() && static_cast<unsigned>(r) < sources->GetCount(); ++r) {
    Widgets::DataView::IModel* item = sources->GetItem(static_cast<unsigned>(r));
    const GameData::ItemResults* result = rows[r].second;
    if (item == nullptr || result == nullptr) continue;
    const ParticipantId& participant = result->GetParticipant();
    const CObjectId riderId = m_pParticipants != nullptr ? m_pParticipants->GetRiderId(participant) : CObjectId();
    std::string shownName = "?";
    if (const DB::IPilot* rider = GameData::FindPilot(riderId)) {
      Screens::SetValue(item, "Name", rider->GetCompleteName());
      shownName = Screens::ShownTextUtf8(rider->GetCompleteName());
      if (const DB::Nation* nation = DB::FindNation(rider->GetNationId())) {
        Screens::SetValue(item, "Nation", nation->m_Name);
        item->SetStringAt("Flag", nation->m_BigImage);
      }
    }
    const bool player = m_pParticipants != nullptr && m_pParticipants->IsHuman(participant);
    // The first row has its own look, and so does a human player, which makes four states.
    const char* state = player ? (r == 0 ? "State_PlayerFirst" : "State_Player") : (r == 0 ? "State_DefaultFirst" : "State_Default");
    item->SetStringAt("State", KIV::TString<char>(state));
    item->SetBoolAt("IsVersus", m_pQueries != nullptr && m_pQueries->IsSpecialOpponent(participant));

    TextLib::TextEntry time;
    bool unclassified = false;
    if (fill == Fill::kRace) {
      const auto* race = dynamic_cast<const GameData::QuickRaceItemResults*>(result);
      if (race == nullptr) continue;
      // The black flag is tested first, so it hides a time even when that time is valid.
      if (race->BlackFlag) {
        time = RecapKeyText("DS");
      } else if (race->IsTimeValid && std::isfinite(race->TotalTime)) {
        if (live) {
          time = RecapKeyText("EMPTY_STRING", 6);
        } else if (r == 0) {
          // The leader's time is rounded to the three decimals shown, so that the gaps agree with
          // the time on the page. A leader at 95.4326 shows as 95.433, and a rider at 96.000 then
          // gets a gap of 0.567 instead of 0.5674.
          reference = std::round(race->TotalTime * 1000.0f) / 1000.0f;
          TextLib::TextEntry::SetTimeSeconds(time, reference, 3, "TIME_FORMAT_2", 0);
        } else {
          FormatTimeGapText(time, race->TotalTime - reference, 3, false);
        }
      } else {
        time = RecapKeyText("EMPTY_STRING", live ? 6 : 5);
        // A missing time makes a rider unclassified when the race is an earlier one. In a live
        // race it is normal, and the grid position stays.
        unclassified = !live;
      }
    } else {
      // Any value that is not above zero counts as no lap set, so this default leads to the empty
      // text.
      float bestLap = -1.0f;
      bool blackFlag = false;
      if (!TimedValues(*result, bestLap, blackFlag)) continue;
      if (blackFlag) {
        time = RecapKeyText("DS");
      } else if (bestLap > 0.0f && std::isfinite(bestLap)) {
        if (r == 0) {
          // For laps the reference is kept unrounded: a best lap of 92.5 and a second one of 92.75
          // give a gap of 0.25.
          reference = bestLap;
          TextLib::TextEntry::SetTimeSeconds(time, bestLap, 3, "TIME_FORMAT_2", 0);
        } else {
          FormatTimeGapText(time, bestLap - reference, 3, false);
        }
      } else {
        time = RecapKeyText("EMPTY_STRING", 6);
      }
    }
    Screens::SetValue(item, "Time", time);
    if (unclassified) {
      // An unclassified rider gets this text in place of the number, although the row stays where
      // the result put it.
      Screens::SetValue(item, "Position", RecapKeyText("NC"));
    } else {
      Screens::SetValue(item, "Position", static_cast<unsigned>(rows[r].first));
    }
    SessionRecapLog().Info("session recap row %d: %s, %s%s", r + 1,
                           unclassified ? "NC" : std::to_string(rows[r].first).c_str(), shownName.c_str(),
                           player ? ", the player" : "");
  }
}
