#include "screens/online/OL_LobbyMenuController.h"

#include <cstring>

#include "online/OnlineManagerBase.h"
#include "online/session/BaseGameModeSessionModule.h"
#include "online/session/OnlineSessionBase.h"
#include "screens/common/PageContract.h"
#include "screens/online/OnlinePagesAccess.h"
#include "widgets/dataview/IArrayModel.h"
#include "widgets/dataview/IModel.h"

namespace {

Widgets::DataView::IModel* FindStartButton(Widgets::DataView::IModel* view) {
  Widgets::DataView::IArrayModel* buttons = Screens::FindArrayChild(view, "Buttons");
  if (buttons == nullptr) return nullptr;
  for (unsigned i = 0; i < buttons->GetCount(); ++i) {
    Widgets::DataView::IModel* button = buttons->GetItem(i);
    KIV::TString<char> response;
    if (Screens::ReadValueAt(button, "Response", response) && std::strcmp(response.c_str(), "START") == 0) {
      return button;
    }
  }
  return nullptr;
}

}  // namespace

const ClassID& OL_LobbyMenuController::StaticClassId() {
  static const Screens::PageClassId id("OL_LobbyMenuController", OL_BaseController::StaticClassId());
  return id;
}

OL_LobbyMenuController::OL_LobbyMenuController(const ViewControllerCreationArgs& args)
    : OL_BaseController(args), m_JoinSubscription(this) {
  if (ONLINE::OnlineManagerBase* manager = Screens::GetOnlineManager()) manager->AddObserver(this);
  if (ONLINE::OnlineSessionBase* session = GetOnlineSession()) session->AddObserver(this);
}

OL_LobbyMenuController::~OL_LobbyMenuController() {
  if (ONLINE::OnlineManagerBase* manager = Screens::GetOnlineManager()) manager->RemoveObserver(this);
  if (ONLINE::OnlineSessionBase* session = GetOnlineSession()) session->RemoveObserver(this);
}

bool OL_LobbyMenuController::MayStart() const {
  const ONLINE::OnlineSessionBase* session = GetOnlineSession();
  return session != nullptr && session->IsHost() && session->GetPlayerCount() > m_iPlayerThreshold;
}

void OL_LobbyMenuController::SetStartValue(const char* property, bool visible, const char* state) {
  Widgets::DataView::IModel* view = Screens::FindDataView(kDataViewId);
  Widgets::DataView::IModel* button = FindStartButton(view);
  if (button == nullptr) return;
  if (state == nullptr) {
    Screens::SetValue(button, property, visible);
  } else {
    Screens::SetValue(button, property, KIV::TString<char>(state));
  }
  view->Commit();
}

void OL_LobbyMenuController::OnEnter() {
  ONLINE::OnlineSessionBase* session = GetOnlineSession();
  auto* gameMode = session != nullptr ? session->Find<ONLINE::IGameModeSessionModule>() : nullptr;
  if (gameMode != nullptr) gameMode->AddSubscriber(m_JoinSubscription);
  if (gameMode != nullptr && session->IsHost()) {
    SetStartValue("Visible", true, nullptr);
    const auto* modeModule = dynamic_cast<const ONLINE::BaseGameModeSessionModule*>(gameMode);
    if (MayStart() && modeModule != nullptr && modeModule->IsPending()) SetStartValue("State", false, kEnabled);
  }
  if (Widgets::DataView::IModel* view = Screens::FindDataView(kDataViewId)) view->Commit();
  SetDropDownOpen(false);
}

void OL_LobbyMenuController::OnAction(const ActionName& name, const KIV::GVariant& argument) {
  (void)argument;
  if (name.Equals("GO_BACK")) {
    if (m_bDropDownOpen == 0) SendAction("GO_BACK_REQUEST");
    SetDropDownOpen(false);
    return;
  }
  if (name.Equals("INVITE")) {
    SetDropDownOpen(true);
    return;
  }
  if (m_bDropDownOpen != 0) return;
  const char* view = name.Equals("LEFT") ? "VIEW_LEFT" : name.Equals("RIGHT") ? "VIEW_RIGHT" : nullptr;
  if (view == nullptr) return;
  KIV::GVariant zero;
  zero.SetInt(0);
  // The menu's layer forwards the move to the lobby page's root.
  ProcessAction(ActionName(view), zero, CObjectId());
}

void OL_LobbyMenuController::OnNotify(IObject* source, int code, int value) {
  (void)value;
  if (source == nullptr) return;
  if (source == Screens::GetOnlineManager() && code == kNoteRefreshMenu) {
    if (Widgets::DataView::IModel* view = Screens::FindDataView(kDataViewId)) view->Commit();
  } else if (source == GetOnlineSession() && code == ONLINE::kNoteAllAgainInLobby && MayStart()) {
    SetStartValue("State", false, kEnabled);
  }
}

void OL_LobbyMenuController::OnPlayerJoined(KIV::uint64 id) {
  (void)id;
  if (MayStart()) SetStartValue("State", false, kEnabled);
}

void OL_LobbyMenuController::OnPlayerLeft(KIV::uint64 id) {
  (void)id;
  const ONLINE::OnlineSessionBase* session = GetOnlineSession();
  if (session != nullptr && session->IsHost() && session->GetPlayerCount() <= m_iPlayerThreshold) {
    SetStartValue("State", false, kDisabled);
  }
}

void OL_LobbyMenuController::SetDropDownOpen(bool open) {
  if (Widgets::DataView::IModel* view = Screens::FindDataView(kDataViewId)) {
    Screens::SetValue(view, "DropDownEnabled", open);
    view->Commit();
  }
  m_bDropDownOpen = open ? 1 : 0;
}
