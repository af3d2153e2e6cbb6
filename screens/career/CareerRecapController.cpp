/*
 * Fill runs on entry and pushes one snapshot of the career into the data view, with no state kept
 * between visits. The rider's names come from the profile module, while reputation and team come
 * from the season module. Reputation is read once and used twice, as the fan count and as the key
 * for the title. The pictures are gathered in a local array first, so that the view's array can be
 * sized to the exact number found.
 */
#include "screens/career/CareerRecapController.h"

#include <cstdio>

#include "db/CrossLookups.h"
#include "db/RaceLookups.h"
#include "db/records/RaceRecords.h"
#include "db/records/RiderRecords.h"
#include "modules/ModuleInterfaces.h"
#include "screens/career/CareerPageSupport.h"

const ClassID& CareerRecapController::StaticClassId() {
  static const Screens::PageClassId id("CareerRecapController");
  return id;
}

bool CareerRecapController::Fill() {
  CMacroController* macro = GetMacroController();
  auto* season = Screens::FindPageModule<ICareerSeasonInfoModule>(macro);
  auto* profile = Screens::FindPageModule<IMyZEProfile>(macro);
  Widgets::DataView::IModel* view = Screens::FindDataView(kDataView);
  if (season == nullptr || profile == nullptr || view == nullptr) return false;
  Widgets::DataView::ModelCommitGuard commit(view);
  Screens::SetValue(view, "Name", CareerPages::Literal(profile->GetRiderName()));
  Screens::SetValue(view, "Surname", CareerPages::Literal(profile->GetRiderSurname()));
  Screens::SetValue(view, "Nickname", CareerPages::Literal(profile->GetRiderNickname()));
  const KIV::uint32 reputation = season->GetReputation();
  TextLib::TextEntry fans;
  fans.SetInt(static_cast<KIV::int32>(reputation), 0);
  Screens::SetValue(view, "Fans", fans);
  // No matching title leaves "Skill" unwritten, and the log line below then prints "none".
  const DB::PlayerTitleToReputation* title = DB::FindPlayerTitleForReputation(reputation);
  if (title != nullptr) Screens::SetValue(view, "Skill", title->m_Title);

  KIV::TString<char> images[2];
  int imageCount = 0;
  if (const DB::IPilot* rider = CareerPages::CustomRider()) {
    Screens::SetValue(view, "RiderImg", rider->GetPictureImage());
    // imageCount is both the next free slot and the final size, so the list has no gaps. If the
    // rider's picture fails the IsDdsName test and the logo passes, the logo goes to index 0 and
    // the array is resized to 1.
    if (CareerPages::IsDdsName(rider->GetPictureImage())) images[imageCount++] = rider->GetPictureImage();
  }
  if (const DB::Team* team = DB::FindTeam(season->GetCurrentTeamId())) {
    Screens::SetValue(view, "TeamLogo", team->m_Logo);
    if (CareerPages::IsDdsName(team->m_Logo)) images[imageCount++] = team->m_Logo;
  }
  if (Widgets::DataView::IArrayModel* array = Screens::FindArrayChild(view, "Images")) {
    array->Resize(static_cast<unsigned>(imageCount));
    for (int i = 0; i < imageCount; ++i) {
      array->SetValueAtIndex(static_cast<unsigned>(i), &images[i]);
    }
  }
  CareerPages::Log().Info("career recap: %u fan(s), title %s, %d picture(s)", reputation,
                          title != nullptr ? CareerPages::ForLog(title->m_Title).c_str() : "none", imageCount);
  return true;
}
