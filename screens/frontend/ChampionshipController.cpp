/*
 * Entering the page runs one fill, which follows ids from the player's category to its
 * championship and from each weekend to its track, and writes what it finds into a shared data
 * view. A missing category or championship ends the fill at that point, while a missing weekend or
 * track only costs its own row. The weekend list and the shown count are reset first, so after an
 * early end they read empty and zero instead of keeping the last visit's values.
 */
#include "screens/frontend/ChampionshipController.h"

#include <cstdio>
#include <string>

#include "db/DBLookups.h"
#include "db/RaceLookups.h"
#include "db/records/KitRecords.h"
#include "db/records/RaceRecords.h"
#include "db/records/WeekendRecords.h"
#include "kiv/core/LogContext.h"
#include "modules/ModuleInterfaces.h"
#include "screens/common/PageContract.h"
#include "screens/common/SmallHelpers.h"

namespace {

const KIV::LogContext& CalendarLog() {
  static const KIV::LogContext log("/UI/SCREENS/CHAMPIONSHIP");
  return log;
}

// "ContentData/<row>/<field>": a row the view does not have is not written.
std::string RowPath(int row, const char* field) {
  // The longest path used here, such as "ContentData/12/NationFlagImageName", takes 34 characters,
  // so the buffer has ample room for any row number.
  char path[96];
  std::snprintf(path, sizeof path, "%s/%d/%s", "ContentData", row, field);
  return path;
}

}  // namespace

const ClassID& ChampionshipController::StaticClassId() {
  static const Screens::PageClassId id("ChampionshipController");
  return id;
}

void ChampionshipController::OnEnter() {
  m_pChoices = Screens::FindPageModule<IPlayerChoices>(GetMacroController());
  m_pSelections = Screens::FindPageModule<IUIPlayerSelectionsModule>(GetMacroController());
  Fill();
}

void ChampionshipController::Fill() {
  m_Weekends.Clear();
  m_Shown = 0;
  Widgets::DataView::IModel* view = Screens::FindDataView("ChampionshipSelectionContentData");
  if (view == nullptr || m_pChoices == nullptr) return;
  const CObjectId* categoryId = m_pChoices->GetCategoryId();
  const DB::Category* category = categoryId != nullptr ? DB::FindCategory(*categoryId) : nullptr;
  if (category == nullptr) return;
  // The guard lives until the method returns, so the logo and the rows share one commit scope, and
  // the logo is still written when the championship is not found below.
  Widgets::DataView::ModelCommitGuard commit(view);
  view->SetStringAt("ClassLogoImageName", category->m_LogoSmall);
  const DB::Championship* championship = DB::FindChampionship(category->m_Championship);
  if (championship == nullptr) return;
  DB::GetChampionshipEntryIds(m_Weekends, championship->m_Key);
  // Both calls come before the loop, so a weekend that gets no row for want of a track still
  // belongs to the player's choice.
  m_pChoices->SetIdList(m_Weekends);
  m_pChoices->SetChampionshipId(championship->m_Key);
  std::string tracks;
  for (int i = 0; i < m_Weekends.Count(); ++i) {
    const DB::Weekend* weekend = DB::FindWeekend(m_Weekends[i]);
    const DB::Track* track = weekend != nullptr ? DB::FindTrack(weekend->m_Track) : nullptr;
    // An unknown weekend or track leaves its row as the view made it; the next keeps its own row.
    if (track == nullptr) continue;
    // A calendar longer than the view's rows is handed whole to the choice but shown as far as it fits.
    if (view->FindByPath(RowPath(i, "State").c_str()) == nullptr) continue;
    view->SetStringAt(RowPath(i, "State").c_str(), KIV::TString<char>("State_Default"));
    view->SetStringAt(RowPath(i, "NationFlagImageName").c_str(), track->m_NationPicture);
    Screens::SetValue(view, RowPath(i, "TrackName").c_str(), track->m_Name);
    ++m_Shown;
    const std::string name = Screens::ShownTextUtf8(track->m_Name);
    // An unnamed track adds "?", so the list is never empty after the first row and the separator
    // test holds: "A" and then an unnamed track give "A, ?".
    tracks += (tracks.empty() ? "" : ", ") + (name.empty() ? std::string("?") : name);
  }
  const std::string title = Screens::ShownTextUtf8(championship->m_Name);
  CalendarLog().Info("championship calendar \"%s\": %d weekend(s), %d shown: %s", title.c_str(), m_Weekends.Count(),
                     m_Shown, tracks.c_str());
}
