#include "screens/online/OL_SpectatorMenuController.h"

#include "online/OnlineManagerBase.h"
#include "online/session/OnlineSessionBase.h"
#include "screens/common/PageContract.h"
#include "screens/online/OnlinePagesAccess.h"
#include "widgets/dataview/IArrayModel.h"
#include "widgets/dataview/IModel.h"

const ClassID& OL_SpectatorMenuController::StaticClassId() {
  static const Screens::PageClassId id("OL_SpectatorMenuController", OL_BaseController::StaticClassId());
  return id;
}

OL_SpectatorMenuController::OL_SpectatorMenuController(const ViewControllerCreationArgs& args)
    : OL_BaseController(args) {
  if (ONLINE::OnlineManagerBase* manager = Screens::GetOnlineManager()) manager->AddObserver(this);
  if (ONLINE::OnlineSessionBase* session = GetOnlineSession()) session->AddObserver(this);
}

OL_SpectatorMenuController::~OL_SpectatorMenuController() {
  if (ONLINE::OnlineManagerBase* manager = Screens::GetOnlineManager()) manager->RemoveObserver(this);
  if (ONLINE::OnlineSessionBase* session = GetOnlineSession()) session->RemoveObserver(this);
}

void OL_SpectatorMenuController::DisableSecondButton() {
  Widgets::DataView::IModel* view = Screens::FindDataView(kDataViewId);
  Widgets::DataView::IArrayModel* buttons = Screens::FindArrayChild(view, "Buttons");
  Widgets::DataView::IModel* second = buttons != nullptr ? buttons->GetItem(1) : nullptr;
  if (second == nullptr) return;
  Screens::SetValue(second, "State", KIV::TString<char>("State_Dis"));
  view->Commit();
}

void OL_SpectatorMenuController::OnEnter() {
  DisableSecondButton();
  SetDropDownOpen(false);
}

void OL_SpectatorMenuController::OnAction(const ActionName& name, const KIV::GVariant& argument) {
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
  // The menu's layer forwards the move to the page's root.
  ProcessAction(ActionName(view), zero, CObjectId());
}

void OL_SpectatorMenuController::OnNotify(IObject* source, int code, int value) {
  (void)value;
  if (source != nullptr && source == Screens::GetOnlineManager() && code == kNoteRefreshMenu) DisableSecondButton();
}

void OL_SpectatorMenuController::SetDropDownOpen(bool open) {
  if (Widgets::DataView::IModel* view = Screens::FindDataView(kDataViewId)) {
    Screens::SetValue(view, "DropDownEnabled", open);
    view->Commit();
  }
  m_bDropDownOpen = open ? 1 : 0;
}
