#include "screens/frontend/FrontendPages.h"

#include "screens/frontend/CategorySelectionControllers.h"
#include "screens/frontend/OfficialRiderSelectionController.h"
#include "screens/frontend/StartPageController.h"
#include "screens/frontend/StartPageView.h"
#include "screens/frontend/TeamSelectionController.h"
#include "screens/frontend/TrackSelectionControllers.h"
#include "widgets/descriptors/ClassCreators.h"
#include "widgets/descriptors/PageFactory.h"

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

void RegisterFrontendViews(Widgets::Descriptors::CPageFactory* pages) {
  if (pages == nullptr) return;
  pages->RegisterViewCreator(&Widgets::Descriptors::CreateViewOf<StartPageView>, StartPageView::StaticClassId().GetId());
  pages->AddPropertyClass(StartPageView::StaticClassId());
}
