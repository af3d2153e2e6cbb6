/*
 * Fills the introduction panel from the career's current position. Entry and the refresh action
 * both lead to Fill, which reads the modules afresh and keeps nothing between calls.
 */
#include "screens/frontend/MotorhomeIntroController.h"

#include "career/CareerModuleInterfaces.h"
#include "db/RaceLookups.h"
#include "db/records/RaceRecords.h"
#include "db/records/WeekendRecords.h"
#include "flow/macro/MacroController.h"
#include "genericlib/text/TextEntry.h"
#include "modules/Module.h"
#include "modules/ModuleInterfaces.h"

const ClassID& MotorhomeIntroController::StaticClassId() {
  static const Screens::PageClassId id("MotorhomeIntroController");
  return id;
}

void MotorhomeIntroController::OnAction(const ActionName& name, const KIV::GVariant& argument) {
  (void)argument;
  if (name.Equals("REFRESH_DATA")) Fill();
}

bool MotorhomeIntroController::Fill() {
  Widgets::DataView::IModel* view = Screens::FindDataView(kDataView);
  if (view == nullptr) return false;
  Widgets::DataView::ModelCommitGuard commit(view);
  CMacroController* macro = GetMacroController();
  auto* queries = FindModuleOf<ICareerDynamicQueriesModule>(macro);
  auto* season = FindModuleOf<ICareerSeasonInfoModule>(macro);
  // The player choices are only tested for presence; no value is read from them.
  if (queries == nullptr || season == nullptr || FindModuleOf<IPlayerChoices>(macro) == nullptr) return false;
  const int round = season->GetCurrentEventIndex();
  const int completed = queries->GetLastEndedEventIndex();
  // The event counts as raced once the last ended index equals the current one. With current 2 and
  // last ended 1 the panel says "PRE_RACE"; when both are 2 it says "POST_RACE".
  const bool before = completed != round;
  Screens::SetValue(view, "IsNewSesson", round == 0 && before);
  Screens::SetValue(view, "CurrentRaceText", TextLib::TextEntry::FromKey(before ? "PRE_RACE" : "POST_RACE", 0));
  TextLib::TextEntry roundText = TextLib::TextEntry::FromKey("ROUND_NUMBER", 0);
  // Events are indexed from 0 but shown from 1, so index 2 reads as round 3.
  roundText.SetParamInt(TextLib::TextEntry::ParamName(u"param"), round + 1);
  Screens::SetValue(view, "RoundText", roundText);
  // If the weekend or track is not found, "TrackName" is not written, yet the fill still succeeds.
  if (const DB::Weekend* weekend = DB::FindWeekend(season->GetCurrentEventWeekendId())) {
    if (const DB::Track* track = DB::FindTrack(weekend->m_Track)) Screens::SetValue(view, "TrackName", track->m_Name);
  }
  return true;
}
