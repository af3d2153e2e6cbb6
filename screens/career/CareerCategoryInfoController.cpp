/*
 * Chooses the category to show by calling SetCategory up to twice, the season's first and then a
 * stored selection, so the later call wins.
 */
#include "screens/career/CareerCategoryInfoController.h"

#include "modules/ModuleInterfaces.h"
#include "screens/career/CareerPageSupport.h"

const ClassID& CareerCategoryInfoController::StaticClassId() {
  static const Screens::PageClassId id("CareerCategoryInfoController", CategoryInfoController::StaticClassId());
  return id;
}

void CareerCategoryInfoController::ReadCurrentCategory() {
  CMacroController* macro = GetMacroController();
  if (auto* season = Screens::FindPageModule<ICareerSeasonInfoModule>(macro)) SetCategory(season->GetCurrentCategoryId());
  auto* selections = Screens::FindPageModule<IUIPlayerSelectionsModule>(macro);
  KIV::GVariant chosen;
  // A missing selection or one of another type leaves the season's category in place, and GetId is
  // read only from an object id.
  if (selections != nullptr && selections->GetValue(CObjectId("CareerTVResultsCategory"), chosen) &&
      chosen.GetType() == KIV::kVariantObjectId) {
    SetCategory(chosen.GetId());
  }
}
