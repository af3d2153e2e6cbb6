/*
 * Fills the laptop's rider card from two page modules: the season module gives the team id and the
 * fan count, the profile module the portrait and the names. Fill looks everything up again on each
 * entry, so the controller keeps no copy that could go stale.
 */
#include "screens/career/CareerDetailsLaptopController.h"

#include "db/ProfileLookups.h"
#include "db/RaceLookups.h"
#include "db/records/ProfileRecords.h"
#include "db/records/RaceRecords.h"
#include "modules/ModuleInterfaces.h"
#include "screens/career/CareerPageSupport.h"

const ClassID& CareerDetailsLaptopController::StaticClassId() {
  static const Screens::PageClassId id("CareerDetailsLaptopController");
  return id;
}

bool CareerDetailsLaptopController::Fill() {
  auto* season = Screens::FindPageModule<ICareerSeasonInfoModule>(GetMacroController());
  auto* profile = Screens::FindPageModule<IMyZEProfile>(GetMacroController());
  const DB::Team* team = season != nullptr ? DB::FindTeam(season->GetCurrentTeamId()) : nullptr;
  Widgets::DataView::IModel* view = Screens::FindDataView(kDataView);
  // A missing season module leaves team null, so this test also covers season, which is used
  // further down without a check of its own. Returning here, before the first write, leaves the
  // card as it was.
  if (team == nullptr || profile == nullptr || view == nullptr) return false;
  Widgets::DataView::ModelCommitGuard commit(view);
  Screens::SetValue(view, "TeamLogo", team->m_Logo);
  // The portrait is optional: when the lookup finds none, the field is not written and the rest of
  // the card is still filled.
  if (const DB::NamedImage* portrait = DB::FindRiderPortrait(profile->GetRiderPortrait())) {
    Screens::SetValue(view, "CustomRiderAvatar", portrait->m_Image);
  }
  Screens::SetValue(view, "Name", CareerPages::Literal(profile->GetRiderName()));
  Screens::SetValue(view, "Surname", CareerPages::Literal(profile->GetRiderSurname()));
  Screens::SetValue(view, "Nickname", CareerPages::Literal(profile->GetRiderNickname()));
  const unsigned fans = season->GetReputation();
  Screens::SetValue(view, "NumberOfFans", fans);
  CareerPages::Log().Info("laptop rider card: team \"%s\", %u fan(s)", CareerPages::ForLog(team->m_Name).c_str(), fans);
  return true;
}
