/*
 * Starts a search for a private quick race as soon as the page is entered. The request begins with
 * the configured match options, if there are some, and then has its privacy and game mode
 * overridden. The page sends no menu action here.
 */
#include "screens/online/OL_SkipMenuMainController.h"

#include "db/OnlineConfig.h"
#include "db/OnlineLookups.h"
#include "gamedata/online/OLMatchOptions.h"
#include "online/MatchData.h"
#include "online/SearchManagerBase.h"
#include "screens/common/PageContract.h"
#include "screens/online/OnlinePagesAccess.h"

const ClassID& OL_SkipMenuMainController::StaticClassId() {
  static const Screens::PageClassId id("OL_SkipMenuMainController", OL_BaseController::StaticClassId());
  return id;
}

OL_SkipMenuMainController::~OL_SkipMenuMainController() = default;

void OL_SkipMenuMainController::OnEnter() {
  ONLINE::MatchData request;
  const DB::OnlineConfig* config = DB::GetOnlineConfig();
  // The options go into a request of their own, whereas the creating page edits its configured
  // description in place.
  if (config != nullptr && config->GetMatchOptions() != nullptr) request.Assign(config->GetMatchOptions()->Current);
  request.m_ValueA = 1;
  SetMatchElement(request, "privacy", 1);
  request.m_ValueB = kQuickRaceGameMode;
  ONLINE::SearchManagerBase* search = Screens::GetOnlineSearchManager();
  if (search == nullptr) return;
  // NewSearch has to come first, because StartSearch is not given the request.
  search->NewSearch(request, kSkipSearchParameter);
  search->StartSearch(false, nullptr);
}
