/*
 * Connects the front end's page controllers and views with the factories that create them. One
 * function hands each controller class to the controller factory and then lets the menu and career
 * groups add their own. The other gives the page factory a creator and a property class for each
 * concrete view. Registration goes by type, so a class added here also needs its header among the
 * includes.
 */
#include "screens/frontend/FrontendPages.h"

#include "screens/career/CareerPages.h"

#include "screens/frontend/CategorySelectionControllers.h"
#include "screens/frontend/CreditsController.h"
#include "screens/frontend/CustomRiderInfoController.h"
#include "screens/frontend/CreditsView.h"
#include "screens/frontend/LevelUpController.h"
#include "screens/frontend/LoadingControllers.h"
#include "screens/frontend/LoadingViews.h"
#include "screens/frontend/MenuPageControllers.h"
#include "screens/frontend/OfficialModeController.h"
#include "screens/frontend/OfficialRiderSelectionController.h"
#include "screens/frontend/PreRaceControllers.h"
#include "screens/frontend/RiderEditController.h"
#include "screens/frontend/SaveHeaderController.h"
#include "screens/frontend/SaveSelectionController.h"
#include "screens/frontend/ShowroomController.h"
#include "screens/frontend/StartPageController.h"
#include "screens/frontend/StartPageView.h"
#include "screens/frontend/TeamSelectionController.h"
#include "screens/frontend/TrackSelectionControllers.h"
#include "screens/frontend/VideoOptionsController.h"
#include "widgets/descriptors/ClassCreators.h"
#include "widgets/descriptors/PageFactory.h"

void RegisterFrontendPageControllers(CFSMFactory* factory) {
  // With no factory the whole registration is skipped, including the two groups called at the end.
  if (factory == nullptr) return;
  Screens::RegisterPage<StartPageController>(factory);
  Screens::RegisterPage<LoadingController>(factory);
  Screens::RegisterPage<TrackLoadingController>(factory);
  Screens::RegisterPage<CategorySelectionMainController>(factory);
  Screens::RegisterPage<CategoryInfoController>(factory);
  Screens::RegisterPage<RiderModeSelectionController>(factory);
  Screens::RegisterPage<OL_RiderModeSelectionController>(factory);
  Screens::RegisterPage<OfficialRiderSelectionController>(factory);
  Screens::RegisterPage<TeamSelectionController>(factory);
  Screens::RegisterPage<TrackSelectionController>(factory);
  Screens::RegisterPage<TrackPreviewController>(factory);
  Screens::RegisterPage<VideoOptionsController>(factory);
  Screens::RegisterPage<PreRaceOptionsController>(factory);
  Screens::RegisterPage<PreRaceOverprintController>(factory);
  Screens::RegisterPage<SaveHeaderController>(factory);
  Screens::RegisterPage<SaveSelectionController>(factory);
  Screens::RegisterPage<CreditsController>(factory);
  Screens::RegisterPage<ShowroomController>(factory);
  Screens::RegisterPage<OfficialModeController>(factory);
  Screens::RegisterPage<RiderEditController>(factory);
  Screens::RegisterPage<CustomRiderInfoController>(factory);
  Screens::RegisterPage<LevelUpController>(factory);
  // These two receive the same factory, so one call of this function covers their pages as well.
  // They stand behind the null check and get a valid pointer.
  RegisterMenuPageControllers(factory);
  RegisterCareerPageControllers(factory);
}

namespace {
// Does for one loading view what is written out by hand for the title and credits views below. The
// type has to offer a static StaticClassId() and be one that CreateViewOf can build.
template <class LoadingView>
void RegisterLoadingView(Widgets::Descriptors::CPageFactory* pages) {
  // The creator is filed under the number of the class identifier, while the property class takes
  // the identifier itself; both come from the same StaticClassId(), so they cannot drift apart.
  pages->RegisterViewCreator(&Widgets::Descriptors::CreateViewOf<LoadingView>, LoadingView::StaticClassId().GetId());
  pages->AddPropertyClass(LoadingView::StaticClassId());
}
}  // namespace

void RegisterFrontendViews(Widgets::Descriptors::CPageFactory* pages) {
  if (pages == nullptr) return;
  // Each concrete view needs both calls: the first makes it creatable, the second brings its class
  // into the property inheritance.
  pages->RegisterViewCreator(&Widgets::Descriptors::CreateViewOf<StartPageView>, StartPageView::StaticClassId().GetId());
  pages->AddPropertyClass(StartPageView::StaticClassId());
  pages->RegisterViewCreator(&Widgets::Descriptors::CreateViewOf<CreditsView>, CreditsView::StaticClassId().GetId());
  pages->AddPropertyClass(CreditsView::StaticClassId());
  // The loading views' base has no creator of its own.
  pages->AddPropertyClass(LoadingBaseView::StaticClassId());
  // The five concrete loading views differ only in their type, so they share the helper.
  RegisterLoadingView<LoadingGenericView>(pages);
  RegisterLoadingView<LoadingTipsView>(pages);
  RegisterLoadingView<LoadingGenericTipsView>(pages);
  RegisterLoadingView<LoadingChallenge>(pages);
  RegisterLoadingView<LoadingLegalsView>(pages);
}
