/*
 * Fills the magazine page with news texts, a cover and an issue number taken from the magazine and
 * season modules. The player's photo texture takes another path: the constructor requests it once,
 * and Fill, which runs on each entry, does not touch it.
 */
#include "screens/career/CareerMagazineController.h"

#include "screens/career/CareerPageSupport.h"

const ClassID& CareerMagazineController::StaticClassId() {
  static const Screens::PageClassId id("CareerMagazineController");
  return id;
}

CareerMagazineController::CareerMagazineController(const ViewControllerCreationArgs& args) : ViewController(args) {
  // Without the magazine module the handle keeps its initial 0, the same value that stands for no
  // photo.
  if (auto* magazine = Screens::FindPageModule<ICareerMagazineModule>(GetMacroController())) {
    m_uiPhotoTexture = magazine->CreateCustomPhotoTexture();
  }
  if (m_uiPhotoTexture == 0) CareerPages::Log().Info("magazine: no photo of the player's own");
}

bool CareerMagazineController::Fill() {
  CMacroController* macro = GetMacroController();
  auto* magazine = Screens::FindPageModule<ICareerMagazineModule>(macro);
  auto* season = Screens::FindPageModule<ICareerSeasonInfoModule>(macro);
  Widgets::DataView::IModel* view = Screens::FindDataView(kDataView);
  if (magazine == nullptr || season == nullptr || view == nullptr) return false;
  Widgets::DataView::ModelCommitGuard commit(view);
  TextLib::TextEntry texts[4];
  magazine->GetNewsOneMainText(texts[0]);
  magazine->GetNewsOneSubText(texts[1]);
  magazine->GetNewsTwoText(texts[2]);
  magazine->GetNewsThreeText(texts[3]);
  // The names run parallel to texts: names[i] is the field that receives texts[i], so both orders
  // must change together.
  const char* const names[4] = {"NewsOneMain", "NewsOneSub", "NewsTwo", "NewsThree"};
  for (int i = 0; i < 4; ++i) {
    Screens::SetValue(view, names[i], texts[i]);
    CareerPages::Log().Info("magazine %s: %s", names[i], CareerPages::ForLog(texts[i]).c_str());
  }
  const KIV::TString<char> cover(magazine->GetCoverImage());
  Screens::SetValue(view, "Cover", cover);
  // The event index counts from zero and the issue from one: index 0 gives magazine number 1.
  const int number = season->GetCurrentEventIndex() + 1;
  Screens::SetValue(view, "MagazineNumber", number);
  CareerPages::Log().Info("magazine number %d, cover \"%s\"", number, cover.c_str());
  return true;
}
