/*
 * Moves the lobby page's focus by raising pairs of named events, toggles the information pop-up
 * through a shared data view, and sends the local player's data after a delay. OnEnter restarts
 * that delay and opens on the menu, Update polls the timer, and OnAction maps action names to the
 * view methods.
 */
#include "screens/online/OL_BaseLobbyMainController.h"

#include "flow/layers/LayerManager.h"
#include "genericlib/events/EventRegistry.h"
#include "online/session/OnlineSessionBase.h"
#include "screens/common/PageContract.h"
#include "widgets/dataview/IModel.h"

namespace {

// The events go out in argument order and carry no data; when menu and table swap, the old view's
// deactivation is passed first.
void Raise(const char* first, const char* second) {
  EventRegistry* events = EventRegistry::GetInstance();
  events->RaiseEvent(first, nullptr, nullptr);
  events->RaiseEvent(second, nullptr, nullptr);
}

}  // namespace

const ClassID& OL_BaseLobbyMainController::StaticClassId() {
  static const Screens::PageClassId id("OL_BaseLobbyMainController", OL_BaseController::StaticClassId());
  return id;
}

OL_BaseLobbyMainController::OL_BaseLobbyMainController(const ViewControllerCreationArgs& args)
    : OL_BaseController(args) {
  m_Timer.Start(0);
}

OL_BaseLobbyMainController::~OL_BaseLobbyMainController() = default;

void OL_BaseLobbyMainController::OnEnter() {
  m_bPlayerDataSent = 0;
  m_Timer.Start(kPlayerDataDelayMicroseconds);
  // Called without testing m_bTableViewActive, which starts at 1, so the menu's events are raised
  // on each entry.
  ActivateMenuView();
}

void OL_BaseLobbyMainController::Update(float frameTime) {
  (void)frameTime;
  // The whole delay, not its whole seconds: those run out a second early.
  if (m_bPlayerDataSent != 0 || m_Timer.GetRemainingMilliseconds() != 0) return;
  // Set before the send and whether or not a session exists, which limits each entry to one
  // attempt.
  m_bPlayerDataSent = 1;
  if (ONLINE::OnlineSessionBase* session = GetOnlineSession()) session->BroadcastLocalPlayerData(false);
}

void OL_BaseLobbyMainController::OnAction(const ActionName& name, const KIV::GVariant& argument) {
  (void)argument;
  if (name.Equals("LOBBY_INFO")) {
    ShowLobbyInfo(true);
  } else if (name.Equals("HIDE_LOBBY_INFO")) {
    ShowLobbyInfo(false);
  } else if (name.Equals("VIEW_LEFT")) {
    // Acts just when the table is active, so a repeated VIEW_LEFT raises no events.
    if (m_bTableViewActive != 0) ActivateMenuView();
  } else if (name.Equals("VIEW_RIGHT")) {
    if (m_bTableViewActive == 0) ActivateTableView();
  }
}

void OL_BaseLobbyMainController::ActivateMenuView() {
  Raise("DeactivateTableView", "ActivateMenuView");
  m_bTableViewActive = 0;
}

void OL_BaseLobbyMainController::ActivateTableView() {
  Raise("DeactivateMenuView", "ActivateTableView");
  m_bTableViewActive = 1;
}

void OL_BaseLobbyMainController::ShowLobbyInfo(bool show) {
  if (show) {
    Raise("ActivateFocusOnInfo", "DeactivateMenuView");
  } else {
    Raise("DeactivateFocusOnInfo", "ActivateMenuView");
  }
  // The focus events above are raised even when the pop-up's data view cannot be found.
  Layers::LayerManager* layers = Layers::g_pLayerManager;
  Widgets::DataView::IModel* view =
      layers != nullptr ? layers->FindSharedDataView(CObjectId(kInfoViewId), CObjectId(kInfoDataViewId)) : nullptr;
  if (view == nullptr) return;
  Screens::SetValue(view, "ShowLobbyInfo", show);
  view->Commit();
}
