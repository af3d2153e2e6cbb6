#include "screens/online/OL_LobbyLoadMainController.h"

#include "online/OnlineManagerBase.h"
#include "online/session/OnlineSessionBase.h"
#include "screens/common/PageContract.h"
#include "screens/online/OnlinePagesAccess.h"

const ClassID& OL_LobbyLoadMainController::StaticClassId() {
  static const Screens::PageClassId id("OL_LobbyLoadMainController", OL_BaseController::StaticClassId());
  return id;
}

// The manager may report after the page's layer closed: the view is let go with the layer.
OL_LobbyLoadMainController::OL_LobbyLoadMainController(const ViewControllerCreationArgs& args)
    : OL_BaseController(args) {
  SetDetachViewOnRelease(true);
  if (ONLINE::OnlineManagerBase* manager = Screens::GetOnlineManager()) manager->AddObserver(this);
}

OL_LobbyLoadMainController::~OL_LobbyLoadMainController() {
  if (ONLINE::OnlineManagerBase* manager = Screens::GetOnlineManager()) manager->RemoveObserver(this);
}

void OL_LobbyLoadMainController::OnAction(const ActionName& name, const KIV::GVariant& argument) {
  (void)argument;
  if (name.Equals("GO_BACK")) {
    if (m_bLeaving == 0) {
      ONLINE::OnlineManagerBase* manager = Screens::GetOnlineManager();
      if (HasOnlineSession()) {
        if (manager != nullptr) manager->Leave();
      } else if (ONLINE::IOnlineMatchMakerAccess* matchMaker =
                     manager != nullptr ? manager->GetOnlineMatchMaker() : nullptr) {
        matchMaker->Leave();
      }
    }
    m_bLeaving = 1;
  } else if (name.Equals("MATCH_NOT_FOUND")) {
    m_bLeaving = 1;
  }
}

void OL_LobbyLoadMainController::Update(float frameTime) {
  (void)frameTime;
  if (m_bLeaving == 0 || !Screens::IsOnlineMatchMakerIdle()) return;
  m_bLeaving = 0;
  SendAction("GO_BACK");
}

void OL_LobbyLoadMainController::OnNotify(IObject* source, int code, int value) {
  if (!Screens::IsActionableManagerNote(source, code)) return;
  if (code == ONLINE::OnlineManagerBase::kNoteHosting || code == ONLINE::OnlineManagerBase::kNoteJoinedAsClient) {
    if (m_bTransitionRaised != 0 || m_bLeaving != 0) return;
    m_bTransitionRaised = 1;
    ONLINE::OnlineSessionBase* session = GetOnlineSession();
    SendAction(session != nullptr && session->IsLocalSpectator() ? "GOTO_SPECTATOR" : "GT_DECS_AF_LOBBY_LOAD");
  } else if (code == kNoteMatchSearch && value == kMatchNotFound) {
    SendAction("MATCH_NOT_FOUND");
  }
}
