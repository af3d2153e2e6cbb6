/*
 * Prepares the page that opens a transfer window, in two stages. The first writes the names of the
 * player, his team and the managers from the profile; the second uses the career modules to choose
 * the message and decide whether he may stay. Each record in the first stage is optional and is
 * skipped on its own when it is not found.
 */
#include "screens/career/CareerPreOffersController.h"

#include "db/CareerLookups.h"
#include "db/ProfileLookups.h"
#include "db/RaceLookups.h"
#include "db/records/CareerRecords.h"
#include "db/records/ProfileRecords.h"
#include "db/records/RaceRecords.h"
#include "modules/ModuleInterfaces.h"
#include "screens/career/CareerPageSupport.h"

const ClassID& CareerPreOffersController::StaticClassId() {
  static const Screens::PageClassId id("CareerPreOffersController");
  return id;
}

bool CareerPreOffersController::Fill() {
  CMacroController* macro = GetMacroController();
  Widgets::DataView::IModel* view = Screens::FindDataView(kDataView);
  if (view == nullptr) return false;
  Widgets::DataView::ModelCommitGuard commit(view);
  if (auto* profile = Screens::FindPageModule<IMyZEProfile>(macro)) {
    Screens::SetValue(view, "PlayerName", CareerPages::Literal(profile->GetRiderName()));
    Screens::SetValue(view, "PlayedSurname", CareerPages::Literal(profile->GetRiderSurname()));
    // One team id serves two lookups, the team record and the manager record, and either can
    // succeed without the other.
    const CObjectId teamId = profile->GetRiderTeam();
    if (const DB::Team* team = DB::FindTeam(teamId)) Screens::SetValue(view, "CurrTeamName", team->m_Name);
    if (const DB::CareerTeamManager* manager = DB::FindCareerTeamManager(teamId)) {
      Screens::SetValue(view, "CurrTeamManagerName", manager->m_Name);
      Screens::SetValue(view, "CurrTeamManagerSurname", manager->m_Surname);
    }
    if (const DB::PersonalManager* manager = DB::FindPersonalManager(profile->GetRiderManager())) {
      Screens::SetValue(view, "PersonalManagerName", manager->m_Name);
      Screens::SetValue(view, "PersonalManagerSurname", manager->m_Surname);
      Screens::SetValue(view, "PersonalManagerImg", manager->m_Picture);
    }
  }
  auto* queries = Screens::FindPageModule<ICareerDynamicQueriesModule>(macro);
  auto* season = Screens::FindPageModule<ICareerSeasonInfoModule>(macro);
  auto* teams = Screens::FindPageModule<ICareerTeamsModule>(macro);
  // Without all three career modules the page keeps the names written so far and still counts as
  // filled; "ContentText" and "CanRemainInCurrentTeam" are then not written.
  if (queries == nullptr || season == nullptr || teams == nullptr) return true;
  bool fired = false;
  CObjectId windowId;
  if (season->GetCurrentTransferWindow(windowId)) {
    if (const DB::CareerTransferWindow* window = DB::FindCareerTransferWindow(windowId)) {
      // The dismissal is asked for only inside an open transfer window that has a record;
      // otherwise fired stays false.
      fired = teams->IsFiredByCurrentTeam();
      TextLib::TextEntry content = window->m_Presentation;
      // The window's presentation is the default message. For a fired rider, content is handed to
      // a read of the view's own "Fired_TxtId", so the dismissal text comes from the page and not
      // from the database.
      if (fired) Screens::ReadValueAt(view, "Fired_TxtId", content);
      Screens::SetValue(view, "ContentText", content);
    }
  }
  // A rider new to the career has no seasons with his team to stand on.
  const bool canRemain = !fired && !(queries->IsDebutSeason() || season->GetCompletedSeasonCount() < 1);
  Screens::SetValue(view, "CanRemainInCurrentTeam", canRemain);
  CareerPages::Log().Info("pre-offers: %s, %s", fired ? "fired by the current team" : "not fired",
                          canRemain ? "may remain in the current team" : "may not remain in the current team");
  return true;
}
