/*
 * Turns the page's actions into a created session. "PROCEED" stores the switches and goes straight
 * to CreateMatch for an open match, while a private one waits for the password dialog, whose
 * answer comes back as a later action. The flag m_bPasswordRequested spans that wait and is
 * cleared by either answer. CreateMatch completes the shared description, checks login level and
 * track policy, and only then hands a copy to the online manager.
 */
#include "screens/online/OL_CreateMatchMainController.h"

#include "kiv/core/LogContext.h"
#include "db/OnlineConfig.h"
#include "db/OnlineLookups.h"
#include "db/RaceLookups.h"
#include "db/records/RaceRecords.h"
#include "flow/dialogs/DialogManager.h"
#include "modules/ModuleInterfaces.h"
#include "online/MatchData.h"
#include "online/OnlineManagerBase.h"
#include "screens/common/PageContract.h"
#include "screens/online/OL_SkipJoinPageBase.h"
#include "screens/online/OnlinePages.h"
#include "screens/online/OnlinePagesAccess.h"

const ClassID& OL_CreateMatchMainController::StaticClassId() {
  static const Screens::PageClassId id("OL_CreateMatchMainController", OL_MatchParamsMainController::StaticClassId());
  return id;
}

OL_CreateMatchMainController::~OL_CreateMatchMainController() = default;

bool OL_CreateMatchMainController::HandlePageAction(const Screens::ActionWords& words) {
  if (words.action == "PROCEED") {
    ONLINE::MatchData* create = WriteSwitchesToMatchData();
    // While the password dialog is pending, a second "PROCEED" is consumed without effect, so the
    // dialog is not requested twice.
    if (create == nullptr || m_bPasswordRequested != 0) return true;
    // An absent "privacy" element reads as 0 and counts as an open match.
    if (create->GetIntValue("privacy", 0) == 1) {
      SendAction("CREATE_PWD");
      m_bPasswordRequested = 1;
    } else {
      CreateMatch();
    }
    return true;
  }
  if (words.action == "OL_PASS_GOT_TEXT") {
    // Cleared before the text is checked, so that after a refusal "PROCEED" can ask for the
    // password again.
    m_bPasswordRequested = 0;
    std::u16string password;
    if (!words.hasArgument) {
      SendAction("EMPTY_PWD");
      return true;
    }
    // A password the action's room may have cut, or that is not plain text, would lock the match
    // with something other than what was typed.
    if (words.maybeCut || !Screens::ReadTypedPassword(words.argument, password)) {
      OnlinePagesLog().Warning("match creation: the typed password was refused (at most %d characters of text)",
                               Screens::kMaxPasswordLength);
      SendAction("EMPTY_PWD");
      return true;
    }
    m_Password = password;
    // The password must reach the match-maker before CreateMatch runs, because the description
    // passed on there does not carry it. Without a manager or match-maker it is only kept in
    // m_Password.
    if (ONLINE::OnlineManagerBase* manager = Screens::GetOnlineManager()) {
      if (ONLINE::IOnlineMatchMakerAccess* matchMaker = manager->GetOnlineMatchMaker()) {
        matchMaker->SetSessionPassword(m_Password);
      }
    }
    CreateMatch();
    return true;
  }
  if (words.action == "OL_PASS_CANCEL") {
    m_Password.clear();
    m_bPasswordRequested = 0;
    return true;
  }
  return false;
}

// Gives up without sending an action when there is no description, the login is silver, the track
// policy does not fit, or a service is absent. The page then stays where it is.
void OL_CreateMatchMainController::CreateMatch() {
  IOnlineMatchParamsModule* module = Screens::FindPageModule<IOnlineMatchParamsModule>(GetMacroController());
  ONLINE::MatchData* create = module != nullptr ? module->GetMatchData() : nullptr;
  if (create == nullptr) return;
  ONLINE::OnlineManagerBase* manager = Screens::GetOnlineManager();
  // Checked before anything is written, so a refused player leaves the description and the session
  // values as they were.
  if (manager != nullptr && manager->GetLoginLevel() == ONLINE::OnlineManagerBase::kLoggedInSilver) {
    DialogManager::GetInstance()->ShowMessage(CObjectId("ONLINE_NO_GAME_PRIVILEGE"), nullptr, nullptr);
    return;
  }
  IOnlineModule* online = Screens::FindPageModule<IOnlineModule>(GetMacroController());
  DB::OnlineConfig* config = DB::GetOnlineConfig();
  if (online != nullptr && config != nullptr) config->m_SessionValues.Value = create->m_ValueB;

  OL_SkipJoinPageBase::SetMatchElement(*create, "champstatus", 0);
  const bool qualifying = create->GetIntValue("qualifying", 0) == 1;
  // The starting session follows from the options: "qualifying" equal to 1 gives the hash of
  // "Online_Qualifying", while 0 or an absent element gives that of "Online_Race".
  OL_SkipJoinPageBase::SetMatchElement(*create, "current_session",
                                       CObjectId(qualifying ? "Online_Qualifying" : "Online_Race").GetHash());
  OL_SkipJoinPageBase::SetMatchElement(*create, "track", CObjectId("RANDOM_TRACK").GetHash());
  // The copy is taken after the shared elements are set, so it carries them too. The player limit
  // goes into the copy alone and leaves the page's own description unchanged.
  ONLINE::MatchData copy;
  copy.Assign(*create);
  OL_SkipJoinPageBase::SetMatchElement(copy, "maxplayers", static_cast<KIV::uint32>(kMaxPlayers));

  // An absent "track_policy" reads as -1, which the cast turns into 4294967295 for the lookup. A
  // lookup that finds nothing is handled like an unsupported policy.
  const DB::NamedDescribed* policy =
      DB::FindOLStageSelectionPolicyByNumber(static_cast<KIV::uint32>(create->GetIntValue("track_policy", -1)));
  if (policy == nullptr || (policy->m_Key != CObjectId("Voting") && policy->m_Key != CObjectId("Random"))) {
    OnlinePagesLog().Warning("match creation: the track selection policy is neither voting nor random, nothing created");
    return;
  }
  if (online == nullptr || manager == nullptr) {
    // Headless there is no online module nor match-maker: nothing to create the match with.
    OnlinePagesLog().Warning("match creation: no online module or online manager, nothing created");
    return;
  }
  // The manager needs the description before CreateSession is called.
  manager->SetMatchData(copy);
  if (manager->CreateSession()) {
    OnlinePagesLog().Info("match creation: the session of game mode %d is being created", create->m_ValueB);
  } else {
    OnlinePagesLog().Warning("match creation: the online manager created no session");
  }
  manager->SetEntryKind(ONLINE::OnlineManagerBase::kEntryCreated);
  // The game mode number picks the lobby: 101 sends "GOTO_LOBBY_QR" and 102 sends "GOTO_LOBBY_CH".
  // Another number sends no action.
  if (create->m_ValueB == 101) {
    SendAction("GOTO_LOBBY_QR");
  } else if (create->m_ValueB == 102) {
    SendAction("GOTO_LOBBY_CH");
  }
}
