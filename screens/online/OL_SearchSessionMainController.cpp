/*
 * Creates an online session as soon as the page is entered, with no input from the player. The
 * match description is completed first, then the password is set, and then the online manager gets
 * the description and creates the session. The lobby action is sent at the end whatever came of
 * these steps. Reacting to finished searches is inherited from OL_SkipJoinPageBase.
 */
#include "screens/online/OL_SearchSessionMainController.h"

#include "kiv/core/LogContext.h"

#include "db/OnlineConfig.h"
#include "db/OnlineLookups.h"
#include "gamedata/online/OLMatchOptions.h"
#include "genericlib/CObjectId.h"
#include "online/MatchData.h"
#include "modules/ModuleInterfaces.h"
#include "online/OnlineManagerBase.h"
#include "screens/common/PageContract.h"
#include "screens/online/OnlinePages.h"
#include "screens/online/OnlinePagesAccess.h"

const ClassID& OL_SearchSessionMainController::StaticClassId() {
  // The registered parent is OL_BaseController, although the C++ base is OL_SkipJoinPageBase,
  // which declares no class id of its own.
  static const Screens::PageClassId id("OL_SearchSessionMainController", OL_BaseController::StaticClassId());
  return id;
}

OL_SearchSessionMainController::~OL_SearchSessionMainController() = default;

void OL_SearchSessionMainController::OnEnter() {
  ONLINE::OnlineManagerBase* manager = Screens::GetOnlineManager();
  // The creation description is the configuration's own, changed in place (the lobby shows it).
  ONLINE::MatchData fallback;
  DB::OnlineConfig* config = DB::GetOnlineConfig();
  // Binding the reference to whichever object exists lets the writes below go without null checks.
  ONLINE::MatchData& create = config != nullptr && config->GetCreateMatchOptions() != nullptr
                                  ? config->GetCreateMatchOptions()->Current
                                  : fallback;
  create.m_ValueA = 1;
  create.m_ValueB = kQuickRaceGameMode;
  // The results of these calls are ignored: an element missing from the description is logged and
  // left unset, and the creation goes on.
  SetMatchElement(create, "track", CObjectId().GetHash());
  SetMatchElement(create, "track_policy", 0);
  SetMatchElement(create, "privacy", 1);
  if (manager != nullptr) {
    if (ONLINE::IOnlineMatchMakerAccess* matchMaker = manager->GetOnlineMatchMaker()) {
      // Set ahead of CreateSession, with the same password that JoinChosen uses when joining.
      matchMaker->SetSessionPassword(GetSkipPathPassword());
    }
  }
  // The module is only tested for presence; the work is done by the manager.
  if (Screens::FindPageModule<IOnlineModule>(GetMacroController()) != nullptr && manager != nullptr) {
    manager->SetMatchData(create);
    if (!manager->CreateSession()) OnlinePagesLog().Warning("skip path: the online manager created no session");
    manager->SetEntryKind(ONLINE::OnlineManagerBase::kEntryCreated);
  }
  SendAction(kLobbyAction);
}
