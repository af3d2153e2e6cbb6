#include "screens/online/OL_LobbyMenuController.h"

#include "online/OnlineManagerBase.h"
#include "online/session/BaseGameModeSessionModule.h"
#include "online/session/OnlineSessionBase.h"
#include "screens/common/PageContract.h"
#include "screens/online/OnlinePagesAccess.h"

const ClassID& OL_LobbyMenuController::StaticClassId() {
  static const Screens::PageClassId id("OL_LobbyMenuController", OL_BaseController::StaticClassId());
  return id;
}

OL_LobbyMenuController::OL_LobbyMenuController(const ViewControllerCreationArgs& args)
    : OL_ButtonColumnController(args, kDataViewId), m_JoinSubscription(this) {}

OL_LobbyMenuController::~OL_LobbyMenuController() = default;

bool OL_LobbyMenuController::MayStart() const {
  const ONLINE::OnlineSessionBase* session = GetOnlineSession();
  return session != nullptr && session->IsHost() && session->GetPlayerCount() > m_iPlayerThreshold;
}

void OL_LobbyMenuController::OnEnter() {
  ONLINE::OnlineSessionBase* session = GetOnlineSession();
  auto* gameMode = session != nullptr ? session->Find<ONLINE::IGameModeSessionModule>() : nullptr;
  if (gameMode != nullptr) gameMode->AddSubscriber(m_JoinSubscription);
  if (gameMode != nullptr && session->IsHost()) {
    SetButtonFlag(ButtonFor("START"), "Visible", true);
    const auto* modeModule = dynamic_cast<const ONLINE::BaseGameModeSessionModule*>(gameMode);
    if (MayStart() && modeModule != nullptr && modeModule->IsPending()) SetStartState(kEnabled);
  }
  CommitView();
  SetDropDownOpen(false);
}

void OL_LobbyMenuController::OnNotify(IObject* source, int code, int value) {
  (void)value;
  if (source == nullptr) return;
  if (source == Screens::GetOnlineManager() && code == kNoteRefreshMenu) {
    CommitView();
  } else if (source == GetOnlineSession() && code == ONLINE::kNoteAllAgainInLobby && MayStart()) {
    SetStartState(kEnabled);
  }
}

void OL_LobbyMenuController::OnPlayerJoined(KIV::uint64 id) {
  (void)id;
  if (MayStart()) SetStartState(kEnabled);
}

void OL_LobbyMenuController::OnPlayerLeft(KIV::uint64 id) {
  (void)id;
  const ONLINE::OnlineSessionBase* session = GetOnlineSession();
  if (session != nullptr && session->IsHost() && session->GetPlayerCount() <= m_iPlayerThreshold) {
    SetStartState(kDisabled);
  }
}
