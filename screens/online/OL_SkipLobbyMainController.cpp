/*
 * Takes a fast-path lobby on to the race without input from the player. OnEnter confirms the lobby
 * step, begins observing the session and raises "READY" itself. After that Update looks at the
 * session each time it is called, until the host has started the race; on other machines it
 * changes nothing.
 */
#include "screens/online/OL_SkipLobbyMainController.h"

#include "online/session/OnlineSessionBase.h"
#include "screens/common/PageContract.h"
#include "screens/online/OnlinePages.h"
#include "kiv/core/LogContext.h"

const ClassID& OL_SkipLobbyMainController::StaticClassId() {
  static const Screens::PageClassId id("OL_SkipLobbyMainController", OL_BaseController::StaticClassId());
  return id;
}

// The IObject part leaves the session's observers as it goes, also when the session went first.
OL_SkipLobbyMainController::~OL_SkipLobbyMainController() {
  if (ONLINE::OnlineSessionBase* session = GetOnlineSession()) session->RemoveObserver(this);
}

void OL_SkipLobbyMainController::OnEnter() {
  if (ONLINE::OnlineSessionBase* session = GetOnlineSession()) {
    session->LeaveAfterEnd();
    session->ConfirmSyncTask(kLobbySyncKey);
    session->AddObserver(this);
  }
  HandleAction(ActionName("READY"), KIV::GVariant(), CObjectId());
}

void OL_SkipLobbyMainController::OnAction(const ActionName& name, const KIV::GVariant& argument) {
  (void)argument;
  if (!name.Equals("READY")) return;
  ONLINE::OnlineSessionBase* session = GetOnlineSession();
  // A player alone in the session is not set ready: a count of 1 returns here, a count of 2 goes
  // on.
  if (session == nullptr || session->GetPlayerCount() < 2) return;
  session->SetReady(true);
}

void OL_SkipLobbyMainController::Update(float frameTime) {
  (void)frameTime;
  // Nothing in the class resets this flag, so one page object starts the race at most once.
  if (m_bRaceStarted != 0) return;
  ONLINE::OnlineSessionBase* session = GetOnlineSession();
  // The comparison is strict and the threshold 0: an empty session keeps waiting, one player is
  // enough.
  if (session == nullptr || !session->IsHost() || session->GetPlayerCount() <= m_iPlayerThreshold) return;
  OnlinePagesLog().Info("skip path: the host starts the race with %d players", session->GetPlayerCount());
  session->GoToRace();
  m_bRaceStarted = 1;
}
