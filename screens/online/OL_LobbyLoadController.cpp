#include "screens/online/OL_LobbyLoadController.h"

#include "online/OnlineManagerBase.h"
#include "online/session/OnlineSessionBase.h"
#include "screens/common/PageContract.h"
#include "screens/online/OnlinePages.h"
#include "screens/online/OnlinePagesAccess.h"

const ClassID& OL_LobbyLoadController::StaticClassId() {
  static const Screens::PageClassId id("OL_LobbyLoadController", ViewControllerClassId());
  return id;
}

OL_LobbyLoadController::OL_LobbyLoadController(const ViewControllerCreationArgs& args) : ViewController(args) {
  SetDetachViewOnRelease(true);
  if (ONLINE::OnlineManagerBase* manager = Screens::GetOnlineManager()) manager->AddObserver(this);
}

OL_LobbyLoadController::~OL_LobbyLoadController() {
  if (ONLINE::OnlineManagerBase* manager = Screens::GetOnlineManager()) manager->RemoveObserver(this);
}

void OL_LobbyLoadController::OnAction(const ActionName& name, const KIV::GVariant& argument) {
  (void)argument;
  if (name.Equals("GO_BACK")) {
    if (ONLINE::OnlineSessionBase* session = Screens::GetCurrentOnlineSession()) {
      session->ResetLobby();
    } else if (ONLINE::OnlineManagerBase* manager = Screens::GetOnlineManager();
               manager != nullptr && manager->GetOnlineMatchMaker() != nullptr) {
      manager->GetOnlineMatchMaker()->Leave();
    }
    if (m_bLeaving == 0) OnlinePagesLog().Info("lobby loading: the match is given up");
    m_bLeaving = 1;
  } else if (name.Equals("MATCH_NOT_FOUND")) {
    m_bLeaving = 1;
  }
}

void OL_LobbyLoadController::Update(float frameTime) {
  (void)frameTime;
  if (m_bLeaving != 0 && Screens::IsOnlineMatchMakerIdle()) {
    m_bLeaving = 0;
    ONLINE::OnlineManagerBase* manager = Screens::GetOnlineManager();
    switch (manager != nullptr ? manager->GetEntryKind() : ONLINE::OnlineManagerBase::kEntryNone) {
      case ONLINE::OnlineManagerBase::kEntrySearchResults: SendAction("GOTO_SEARCH"); break;
      case ONLINE::OnlineManagerBase::kEntryCreated: SendAction("GOTO_CREATE"); break;
      case ONLINE::OnlineManagerBase::kEntryFriends: SendAction("GOTO_FRIENDS"); break;
      default: SendAction("GOTO_MAIN"); break;
    }
    return;
  }
  if (Screens::GetCurrentOnlineSession() == nullptr || m_bTransitionRaised != 0 || m_bLeaving != 0) return;
  m_bTransitionRaised = 1;
  SendAction("GT_LOBBY_AF_IN");
}

void OL_LobbyLoadController::OnNotify(IObject* source, int code, int value) {
  if (!Screens::IsActionableManagerNote(source, code)) return;
  if (code == kNoteMatchSearch && value == kMatchNotFound) SendAction("MATCH_NOT_FOUND");
}
