/*
 * Fills the list of weekend sessions and acts on the button the player selects. OnEnter reads the
 * enabled sessions and the current index, and FillButtons draws one button per session when there
 * are several. Selecting an earlier or the current session leads to its results; selecting a later
 * one starts a skip, which OnAction carries through in two steps, the check and then the skip
 * itself. m_iSkipTarget carries the chosen session between those steps.
 */
#include "screens/race/SessionInfoController.h"

#include <cstring>

#include "db/RaceLookups.h"
#include "db/records/RaceRecords.h"
#include "gamedata/options/WeekendSessionSets.h"
#include "gamelib/AbsRace/AbsRace.h"
#include "kiv/core/LogContext.h"
#include "kiv/meta/GVariant.h"
#include "modules/ModuleInterfaces.h"
#include "screens/common/SmallHelpers.h"
#include "widgets/dataview/IArrayModel.h"
#include "widgets/dataview/IModel.h"

namespace {

const KIV::LogContext& SessionInfoLog() {
  static const KIV::LogContext log("/UI/Controller/SessionInfo");
  return log;
}

bool SessionActionIs(const ViewController::ActionName& name, const char* expected) {
  return std::strcmp(name.c_str(), expected) == 0;
}

// Keys in the player selections module. OnListSelected writes both, and FillButtons reads the
// focus and removes it.
const CObjectId kFocusValue("SESSION_INFO_FOCUS");
const CObjectId kResultsValue("SESSION_RESULTS_INFO");

}  // namespace

const ClassID& SessionInfoController::StaticClassId() {
  static const Screens::PageClassId id("SessionInfoController");
  return id;
}

SessionInfoController::SessionInfoController(const ViewControllerCreationArgs& args) : ViewController(args) {}

SessionInfoController::~SessionInfoController() {
  m_SelectHandler.Leave();
  m_Sessions.Free();
}

const CObjectId& SessionInfoController::SequenceId() const {
  // The method returns a reference, so the case without a choices module needs an empty id that
  // outlives the call.
  static const CObjectId s_none;
  return m_pChoices != nullptr ? m_pChoices->GetWeekendSessionSequenceId() : s_none;
}

void SessionInfoController::OnEnter() {
  Screens::SubscribeListEvent(m_SelectHandler, this, Screens::kListItemSelected, &SessionInfoController::OnListSelected);
  m_pChoices = Screens::FindPageModule<IPlayerChoices>(GetMacroController());
  m_pRaceOptions = Screens::FindPageModule<IRaceOptionsModule>(GetMacroController());
  if (m_pChoices != nullptr && m_pRaceOptions != nullptr) {
    const CObjectId& set = m_pRaceOptions->GetWeekendSession();
    m_CurrentSession = m_pChoices->GetCurrentWeekendSessionId();
    // The index and the list below are taken from the same sequence and set, so the index points
    // into m_Sessions.
    m_iCurrentIndex = GameData::GetEnabledWeekendSessionIndex(SequenceId(), set, m_CurrentSession);
    GameData::GetEnabledWeekendSessions(m_Sessions, SequenceId(), set);
  }
  FillButtons();
}

void SessionInfoController::FillButtons() {
  Widgets::DataView::IModel* view = Screens::FindDataView(kDataView);
  SessionInfoLog().Info("session list: %d session(s), the current one %d%s", m_Sessions.Count(), m_iCurrentIndex,
                        view != nullptr ? "" : " (no session page shown)");
  if (view == nullptr) return;
  Widgets::DataView::ModelCommitGuard commit(view);
  // Written first as the default; a focus kept from a results visit replaces it at the end of this
  // method.
  Screens::SetValue(view, "CurrentIndex", m_iCurrentIndex);
  Widgets::DataView::IArrayModel* buttons = Screens::FindArrayChild(view, "Buttons");
  if (buttons != nullptr) buttons->Resize(static_cast<unsigned>(m_Sessions.Count()));
  // One session has no buttons to tell apart: the row stays as the page made it.
  if (buttons != nullptr && m_Sessions.Count() > 1) {
    for (int i = 0; i < m_Sessions.Count(); ++i) {
      Widgets::DataView::IModel* item = buttons->GetItem(static_cast<unsigned>(i));
      const DB::WeekendSession* session = DB::FindWeekendSession(m_Sessions[i]);
      if (item == nullptr || session == nullptr) continue;
      const DB::WeekendSessionConf* entry = DB::FindSessionInSequence(SequenceId(), m_Sessions[i]);
      const bool skippable = entry != nullptr && entry->m_SkipEnabled;
      // With four sessions and the current one at index 1, button 0 is "Prev", 1 is "Current", and
      // 2 and 3 are "Next". The last two are locked unless their entry in the sequence allows
      // skipping.
      const bool later = i > m_iCurrentIndex;
      item->SetStringAt("State", KIV::TString<char>(!later || skippable ? "State_Default" : "State_Lock"));
      Screens::SetValue(item, "Text", later && skippable ? session->m_NameToSkip : session->m_Name);
      item->SetStringAt("Session", KIV::TString<char>(i == m_iCurrentIndex ? "Current" : (later ? "Next" : "Prev")));
      // Locked buttons are enabled too: the lock shows in State, and OnListSelected ignores the
      // selection.
      item->SetBoolAt("IsEnabled", true);
      SessionInfoLog().Info("session button %d: %s, %s%s", i + 1,
                            Screens::ShownTextUtf8(later && skippable ? session->m_NameToSkip : session->m_Name).c_str(),
                            i == m_iCurrentIndex ? "current" : (later ? "to come" : "earlier"),
                            !later || skippable ? "" : ", locked");
    }
  }
  // Back from a session's results, the focus returns to that session's button.
  auto* selections = Screens::FindPageModule<IUIPlayerSelectionsModule>(GetMacroController());
  KIV::GVariant focus;
  if (selections != nullptr && selections->GetValue(kFocusValue, focus) && focus.GetType() == KIV::kVariantInt) {
    Screens::SetValue(view, "CurrentIndex", static_cast<int>(focus.GetInt()));
    // Removed once used, so the next visit starts on the current session again.
    selections->RemoveValue(kFocusValue);
    SessionInfoLog().Info("session list: the focus back on session %d", static_cast<int>(focus.GetInt()));
  }
}

void SessionInfoController::OnListSelected(Widgets::ListEventParam& event) {
  if (!Screens::IsListEventFor(event.m_szName, kList) || !Screens::IsRowOf(event.m_iItem, m_Sessions.Count())) return;
  const int k = event.m_iItem;
  const DB::WeekendSessionConf* entry = DB::FindSessionInSequence(SequenceId(), m_Sessions[k]);
  if (entry == nullptr) return;
  if (k > m_iCurrentIndex) {
    if (!entry->m_SkipEnabled) return;
    // The target is stored before the check is sent, as SKIP_RACE later reads the session from
    // here.
    m_iSkipTarget = k;
    KIV::GVariant none;
    none.SetInt(0);
    ProcessAction(ActionName("CHECK_SKIP_SESSION"), none, CObjectId());
    return;
  }
  const DB::WeekendSession* session = DB::FindWeekendSession(m_Sessions[k]);
  if (session == nullptr) return;
  if (auto* selections = Screens::FindPageModule<IUIPlayerSelectionsModule>(GetMacroController())) {
    KIV::GVariant id;
    id.SetId(m_Sessions[k]);
    // Both values are stored before the transition is sent, so they are in place for the page it
    // opens.
    selections->SetValue(kResultsValue, id);
    KIV::GVariant index;
    index.SetInt(k);
    selections->SetValue(kFocusValue, index);
  }
  SessionInfoLog().Info("session list: the results of session %d", k);
  SendAction(session->m_SessionInfoTransition.c_str());
}

void SessionInfoController::OnAction(const ActionName& name, const KIV::GVariant& argument) {
  (void)argument;
  if (SessionActionIs(name, "SKIP_RACE")) {
    auto* skip = Screens::FindPageModule<ISkipSessionsModule>(GetMacroController());
    // Without a chosen later session there is nothing to skip to.
    if (skip == nullptr || GetCurrentRace() == nullptr || !Screens::IsRowOf(m_iSkipTarget, m_Sessions.Count())) return;
    EndCurrentRace();
    skip->SkipSessions(m_Sessions[m_iSkipTarget]);
    SessionInfoLog().Info("session list: skipping to session %d", m_iSkipTarget);
    // Clearing the target makes a repeated SKIP_RACE do nothing until a later session is selected
    // again.
    m_iSkipTarget = -1;
    SendAction("GO_TO_SKIP_RACE");
  } else if (SessionActionIs(name, "RESET_FOCUS")) {
    if (Widgets::DataView::IModel* view = Screens::FindDataView(kDataView)) {
      Widgets::DataView::ModelCommitGuard commit(view);
      Screens::SetValue(view, "CurrentIndex", m_iCurrentIndex);
    }
  } else if (SessionActionIs(name, "CHECK_SKIP_SESSION")) {
    const CAbsRace* race = GetCurrentRace();
    // A race that has ended, by either flag, leads to the warning; otherwise, or with no race at
    // all, the skip goes ahead. The target stays stored in both cases.
    SendAction(race != nullptr && (race->EndRace || race->EndRaceInBox) ? "WARNING_SKIP_SESSION" : "Skip");
  }
}
