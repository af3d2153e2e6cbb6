#include "screens/frontend/FrontendPages.h"

#include "screens/frontend/CategorySelectionControllers.h"
#include "screens/frontend/OfficialRiderSelectionController.h"
#include "screens/frontend/StartPageController.h"
#include "screens/frontend/TeamSelectionController.h"
#include "screens/frontend/TrackSelectionControllers.h"

void RegisterFrontendPageControllers(CFSMFactory* factory) {
  if (factory == nullptr) return;
  Screens::RegisterPage<StartPageController>(factory);
  Screens::RegisterPage<CategorySelectionMainController>(factory);
  Screens::RegisterPage<CategoryInfoController>(factory);
  Screens::RegisterPage<RiderModeSelectionController>(factory);
  Screens::RegisterPage<OL_RiderModeSelectionController>(factory);
  Screens::RegisterPage<OfficialRiderSelectionController>(factory);
  Screens::RegisterPage<TeamSelectionController>(factory);
  Screens::RegisterPage<TrackSelectionController>(factory);
  Screens::RegisterPage<TrackPreviewController>(factory);
}
