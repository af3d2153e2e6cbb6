/*
 * Joins a found session a short while after a search has finished. Construct registers the page
 * with the search manager, OnNotify picks a result and starts the timer, and Update waits for it
 * to run out before calling JoinChosen. The chosen index and the pending flag carry the state
 * between these calls, so the join depends on Update being called regularly.
 */
#include "screens/online/OL_SkipJoinPageBase.h"

#include "flow/macro/MacroController.h"
#include "kiv/core/LogContext.h"
#include "online/MatchData.h"
#include "online/OnlineManagerBase.h"
#include "online/SearchManagerBase.h"
#include "screens/online/OnlinePages.h"
#include "screens/online/OnlinePagesAccess.h"

// One string is built on the first call and shared by all callers, so the returned reference stays
// valid.
const std::u16string& OL_SkipJoinPageBase::GetSkipPathPassword() {
  static const std::u16string password(u"Fz7q");
  return password;
}

bool OL_SkipJoinPageBase::SetMatchElement(ONLINE::MatchData& match, const char* key, KIV::uint32 value) {
  KVElement* element = match.FindElement(key);
  if (element == nullptr) {
    OnlinePagesLog().Warning("the match description has no element \"%s\": left unset", key);
    return false;
  }
  element->value.SetUInt(value);
  return true;
}

// Both constructors end in Construct, so the page observes the search manager however it was made.
OL_SkipJoinPageBase::OL_SkipJoinPageBase(const ViewControllerCreationArgs& args) : OL_BaseController(args) {
  Construct();
}

OL_SkipJoinPageBase::OL_SkipJoinPageBase(IDataRequester* pageRequester, KIV::MetadataRegistryContext* registryContext,
                                         IFSMTransitionHandler* actionSink, CMacroController* macroController)
    : OL_BaseController(pageRequester, registryContext, actionSink, macroController) {
  Construct();
}

void OL_SkipJoinPageBase::Construct() {
  // A silver account may neither create nor join: the menu machine reads it to turn the player back.
  const ONLINE::OnlineManagerBase* manager = Screens::GetOnlineManager();
  const bool silver = manager != nullptr && manager->GetLoginLevel() == ONLINE::OnlineManagerBase::kLoggedInSilver;
  // Written as 0 or 1 each time, so a value from an earlier page does not linger. Without an
  // online manager the account counts as not silver.
  if (CMacroController* macro = GetMacroController()) macro->SetFSMParameter("IsSilverAccount", silver ? 1 : 0);
  if (ONLINE::SearchManagerBase* search = Screens::GetOnlineSearchManager()) search->AddObserver(this);
}

// The IObject part leaves the search manager's list as it goes (whichever of the two goes first).
OL_SkipJoinPageBase::~OL_SkipJoinPageBase() = default;

void OL_SkipJoinPageBase::OnNotify(IObject* source, int code, int value) {
  (void)value;
  ONLINE::SearchManagerBase* search = Screens::GetOnlineSearchManager();
  if (search == nullptr || source != search || code != ONLINE::SearchManagerBase::kNoteSearchComplete) return;
  // A negative index means that no session fitted. The wait starts all the same, and JoinChosen
  // then returns without doing anything.
  m_iChosenIndex = search->FindResultIndex(std::u16string());
  m_bJoinPending = 1;
  // A further completed search during the wait replaces the choice and starts the second again:
  // completions at 0.0 and 0.6 seconds lead to one join at about 1.6.
  m_JoinTimer.RestartSeconds(kJoinDelaySeconds);
}

void OL_SkipJoinPageBase::Update(float frameTime) {
  (void)frameTime;
  // Whole seconds would truncate the wait to a frame: the join waits the full second.
  if (m_bJoinPending == 0 || m_JoinTimer.GetRemainingMilliseconds() != 0) return;
  // Cleared before the join, so that one completed search joins once and a notification arriving
  // during the join can set it again without being wiped.
  m_bJoinPending = 0;
  JoinChosen();
}

void OL_SkipJoinPageBase::JoinChosen() {
  if (m_iChosenIndex < 0) return;
  ONLINE::OnlineManagerBase* manager = Screens::GetOnlineManager();
  ONLINE::SearchManagerBase* search = Screens::GetOnlineSearchManager();
  if (manager != nullptr) {
    if (ONLINE::IOnlineMatchMakerAccess* matchMaker = manager->GetOnlineMatchMaker()) {
      // The password has to be in place before JoinSelected below.
      matchMaker->SetSessionPassword(GetSkipPathPassword());
    }
  }
  if (search != nullptr) {
    // JoinSelected takes no index, so the selection must be made first.
    search->SetSelectedIndex(m_iChosenIndex);
    search->JoinSelected();
  }
  // Marks the entry as coming from search results, where the creating page sets kEntryCreated.
  if (manager != nullptr) manager->SetEntryKind(ONLINE::OnlineManagerBase::kEntrySearchResults);
  OnlinePagesLog().Info("skip path: joining found session %d", m_iChosenIndex);
  SendAction(kLobbyAction);
}
