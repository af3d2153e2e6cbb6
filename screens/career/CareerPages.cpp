/*
 * Gathers the career page controllers in one place and hands each type to the controller factory.
 * Each controller class is a template argument of RegisterPage, which is why the full class
 * headers are included here while the matching header needs only a forward declaration of the
 * factory. Callers therefore depend on one function and not on the pages.
 */
#include "screens/career/CareerPages.h"

#include "screens/career/CareerCalendarController.h"
#include "screens/career/CareerCategoryInfoController.h"
#include "screens/career/CareerChampRidersResultsController.h"
#include "screens/career/CareerDetailsLaptopController.h"
#include "screens/career/CareerEndRaceMainController.h"
#include "screens/career/CareerLaptopController.h"
#include "screens/career/CareerMagazineController.h"
#include "screens/career/CareerMailsController.h"
#include "screens/career/CareerMailsRecapController.h"
#include "screens/career/CareerObjectivesRecapController.h"
#include "screens/career/CareerPreOffersController.h"
#include "screens/career/CareerPreRaceOptionsController.h"
#include "screens/career/CareerRecapController.h"
#include "screens/career/CareerRewardsController.h"
#include "screens/career/CareerSocialNetworkController.h"
#include "screens/career/CareerTeamInterestController.h"
#include "screens/career/CareerTeamOffersController.h"
#include "screens/career/CareerTVChampResultsController.h"
#include "screens/career/CareerTVInfoController.h"
#include "screens/career/CareerTVInfoListController.h"
#include "screens/career/MotorhomeMainController.h"

// With a null factory the call does nothing and reports nothing, so the caller has to make sure
// the factory exists before relying on any of these pages.
void RegisterCareerPageControllers(CFSMFactory* factory) {
  if (factory == nullptr) return;
  // A new career page needs two additions in this file: its header above and its own RegisterPage
  // line here. The calls do not use one another's results; each passes only the factory.
  Screens::RegisterPage<CareerLaptopController>(factory);
  Screens::RegisterPage<CareerDetailsLaptopController>(factory);
  Screens::RegisterPage<CareerMailsController>(factory);
  Screens::RegisterPage<CareerMailsRecapController>(factory);
  Screens::RegisterPage<CareerSocialNetworkController>(factory);
  Screens::RegisterPage<CareerMagazineController>(factory);
  Screens::RegisterPage<CareerRecapController>(factory);
  Screens::RegisterPage<CareerObjectivesRecapController>(factory);
  Screens::RegisterPage<CareerRewardsController>(factory);
  Screens::RegisterPage<CareerCategoryInfoController>(factory);
  Screens::RegisterPage<CareerCalendarController>(factory);
  Screens::RegisterPage<CareerEndRaceMainController>(factory);
  Screens::RegisterPage<MotorhomeMainController>(factory);
  Screens::RegisterPage<CareerPreRaceOptionsController>(factory);
  Screens::RegisterPage<CareerPreOffersController>(factory);
  Screens::RegisterPage<CareerTeamOffersController>(factory);
  Screens::RegisterPage<CareerTeamInterestController>(factory);
  Screens::RegisterPage<CareerChampRidersResultsController>(factory);
  Screens::RegisterPage<CareerTVChampResultsController>(factory);
  Screens::RegisterPage<CareerTVInfoListController>(factory);
  Screens::RegisterPage<CareerTVInfoController>(factory);
}
