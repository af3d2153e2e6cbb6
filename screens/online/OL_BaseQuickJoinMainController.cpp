/*
 * Starts a quick match on entry and polls it each frame until the page can move on to a lobby or
 * must go back. OnEnter prepares the search and creation descriptions and hands both to the online
 * manager. Update waits for the match-maker, then picks the game mode from the found session or
 * from the page's own creation description. m_bDone ends the polling once either way out has been
 * taken.
 */
#include "screens/online/OL_BaseQuickJoinMainController.h"

#include "kiv/core/LogContext.h"
#include "online/OnlineManagerBase.h"
#include "online/OnlineMatchMakerAccess.h"
#include "screens/common/PageContract.h"
#include "screens/online/OnlinePages.h"
#include "screens/online/OnlinePagesAccess.h"

namespace {

// A quick join counts as running both while it searches and while it creates a session of its own.
bool IsQuickJoining(KIV::uint32 state) {
  return state == ONLINE::kMMQuickJoining || state == ONLINE::kMMQuickJoinCreating;
}

}  // namespace

const ClassID& OL_BaseQuickJoinMainController::StaticClassId() {
  static const Screens::PageClassId id("OL_BaseQuickJoinMainController", OL_BaseController::StaticClassId());
  return id;
}

OL_BaseQuickJoinMainController::OL_BaseQuickJoinMainController(const ViewControllerCreationArgs& args)
    : OL_BaseController(args) {}

OL_BaseQuickJoinMainController::~OL_BaseQuickJoinMainController() {
  // The manager may have gone with the online state: only the live one is left.
  if (m_pObserved != nullptr && m_pObserved == Screens::GetOnlineManager()) m_pObserved->RemoveObserver(this);
}

void OL_BaseQuickJoinMainController::OnEnter() {
  // Comes first because QuickMatch below reads both descriptions.
  PrepareMatchData();
  ONLINE::OnlineManagerBase* manager = Screens::GetOnlineManager();
  if (manager == nullptr) return;
  if (m_pObserved != manager) {
    if (m_pObserved != nullptr && m_pObserved == Screens::GetOnlineManager()) m_pObserved->RemoveObserver(this);
    manager->AddObserver(this);
    m_pObserved = manager;
  }
  ONLINE::IOnlineMatchMakerAccess* matchMaker = manager->GetOnlineMatchMaker();
  // Entering again while a quick join runs waits for that one.
  if (matchMaker == nullptr || IsQuickJoining(matchMaker->GetState())) return;
  // Forgets the game mode read for an earlier session, so that Update reads the next found
  // session's description.
  m_iFoundGameMode = kUnread;
  if (manager->QuickMatch(nullptr, m_SearchMatch, m_CreateMatch)) {
    OnlinePagesLog().Info("quick match: looking for an open session, else making one of game mode %d",
                          static_cast<int>(m_CreateMatch.m_ValueB));
  } else {
    OnlinePagesLog().Warning("quick match: the online manager started no quick join");
  }
  ShowPleaseWait(true);
}

void OL_BaseQuickJoinMainController::Update(float frameTime) {
  (void)frameTime;
  if (m_bDone != 0) return;
  ONLINE::OnlineManagerBase* manager = Screens::GetOnlineManager();
  ONLINE::IOnlineMatchMakerAccess* matchMaker = manager != nullptr ? manager->GetOnlineMatchMaker() : nullptr;
  if (matchMaker == nullptr || !matchMaker->IsQuickJoinWaiting()) return;
  // The match-maker is waiting for the page but has left both quick join states, which counts as a
  // failure.
  if (!IsQuickJoining(matchMaker->GetState())) m_bFailed = 1;
  if (m_bFailed != 0) {
    SendAction("BACK");
    // Keeps BACK from being sent again on the next frame.
    m_bDone = 1;
    return;
  }
  manager->SetEntryKind(ONLINE::OnlineManagerBase::kEntryQuickMatch);
  // The page's own creation mode applies unless a session was found, whose mode then replaces it.
  KIV::int32 gameMode = m_CreateMatch.m_ValueB;
  if (manager->HasQuickJoinSession()) {
    // Read once per search: kUnread means not tried yet, -1 means the description did not read,
    // and another value is the session's game mode.
    if (m_iFoundGameMode == kUnread) {
      ONLINE::MatchData found;
      found.Assign(m_SearchMatch);
      // A found session whose description does not read names no lobby: the page keeps waiting
      // (and the refusal is logged once, not every frame).
      m_iFoundGameMode = manager->GetPendingSessionMatch(found) ? found.m_ValueB : -1;
    }
    gameMode = m_iFoundGameMode;
  }
  // While GoToLobby returns false, the next Update tries again.
  if (GoToLobby(gameMode)) m_bDone = 1;
}
