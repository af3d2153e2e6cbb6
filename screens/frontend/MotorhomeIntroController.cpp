#include "screens/frontend/MotorhomeIntroController.h"

#include "db/RaceLookups.h"
#include "db/records/RaceRecords.h"
#include "db/records/WeekendRecords.h"
#include "genericlib/text/TextEntry.h"

namespace {

IMotorhomeIntroCareer* g_pMotorhomeIntroCareer = nullptr;

}  // namespace

const ClassID& MotorhomeIntroController::StaticClassId() {
  static const Screens::PageClassId id("MotorhomeIntroController");
  return id;
}

void MotorhomeIntroController::SetCareerSource(IMotorhomeIntroCareer* source) { g_pMotorhomeIntroCareer = source; }

void MotorhomeIntroController::OnAction(const ActionName& name, const KIV::GVariant& argument) {
  (void)argument;
  if (name.Equals("REFRESH_DATA")) Fill();
}

bool MotorhomeIntroController::Fill() {
  Widgets::DataView::IModel* view = Screens::FindDataView(kDataView);
  if (view == nullptr) return false;
  Widgets::DataView::ModelCommitGuard commit(view);
  IMotorhomeIntroCareer* career = g_pMotorhomeIntroCareer;
  if (career == nullptr) return false;
  const int round = career->GetCurrentRound();
  const int completed = career->GetLastCompletedRound();
  const bool before = completed != round;
  Screens::SetValue(view, "IsNewSesson", round == 0 && before);
  Screens::SetValue(view, "CurrentRaceText", TextLib::TextEntry::FromKey(before ? "PRE_RACE" : "POST_RACE", 0));
  TextLib::TextEntry roundText = TextLib::TextEntry::FromKey("ROUND_NUMBER", 0);
  roundText.SetParamInt(TextLib::TextEntry::ParamName(u"param"), round + 1);
  Screens::SetValue(view, "RoundText", roundText);
  if (const DB::Weekend* weekend = DB::FindWeekend(career->GetCurrentWeekendId())) {
    if (const DB::Track* track = DB::FindTrack(weekend->m_Track)) Screens::SetValue(view, "TrackName", track->m_Name);
  }
  return true;
}
