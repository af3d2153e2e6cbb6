/*
 * Turns the page's "PROCEED" into a new search request followed by a menu transition. The request
 * is filed before the transition is sent, and the search itself is not started here. Other actions
 * are returned as not handled.
 */
#include "screens/online/OL_SearchMatchMainController.h"

#include "kiv/core/LogContext.h"
#include "online/MatchData.h"
#include "online/SearchManagerBase.h"
#include "screens/common/PageContract.h"
#include "screens/online/OnlinePages.h"
#include "screens/online/OnlinePagesAccess.h"

const ClassID& OL_SearchMatchMainController::StaticClassId() {
  static const Screens::PageClassId id("OL_SearchMatchMainController", OL_MatchParamsMainController::StaticClassId());
  return id;
}

OL_SearchMatchMainController::~OL_SearchMatchMainController() = default;

bool OL_SearchMatchMainController::HandlePageAction(const Screens::ActionWords& words) {
  if (words.action != "PROCEED") return false;
  ONLINE::MatchData* search = WriteSwitchesToMatchData();
  // Without a description the action still counts as handled, but the page stays where it is
  // because no transition is sent.
  if (search == nullptr) return true;
  if (ONLINE::SearchManagerBase* manager = Screens::GetOnlineSearchManager()) {
    OnlinePagesLog().Info("match search: looking for matches of game mode %d", static_cast<int>(search->m_ValueB));
    manager->NewSearch(*search, kSearchParameter);
  } else {
    // A missing manager costs just the search: the transition below is sent either way.
    OnlinePagesLog().Warning("match search: no session search manager, nothing searched");
  }
  SendAction("GOTO_MATCH_LIST");
  return true;
}
