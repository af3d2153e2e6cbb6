/*
 * Translates a few named actions into drop-down changes, a back request or view moves, and gives
 * derived columns helpers to find and change a button. The data view is looked up by its id on
 * each use instead of being cached, so a missing view makes the helpers do nothing or return null.
 * m_bDropDownOpen is what OnAction decides by; the view's flag is written from it but not read
 * back here.
 */
#include "screens/online/OL_ButtonColumnController.h"

#include <cstring>

#include "online/OnlineManagerBase.h"
#include "online/session/OnlineSessionBase.h"
#include "screens/common/PageContract.h"
#include "screens/online/OnlinePagesAccess.h"
#include "widgets/dataview/IArrayModel.h"
#include "widgets/dataview/IModel.h"

// Keeps the pointer to the id, not a copy of the text, so the string must outlive the controller.
OL_ButtonColumnController::OL_ButtonColumnController(const ViewControllerCreationArgs& args, const char* dataViewId)
    : OL_BaseController(args), m_DataViewId(dataViewId) {
  if (ONLINE::OnlineManagerBase* manager = Screens::GetOnlineManager()) manager->AddObserver(this);
  if (ONLINE::OnlineSessionBase* session = GetOnlineSession()) session->AddObserver(this);
}

OL_ButtonColumnController::~OL_ButtonColumnController() {
  if (ONLINE::OnlineManagerBase* manager = Screens::GetOnlineManager()) manager->RemoveObserver(this);
  if (ONLINE::OnlineSessionBase* session = GetOnlineSession()) session->RemoveObserver(this);
}

void OL_ButtonColumnController::OnAction(const ActionName& name, const KIV::GVariant& argument) {
  (void)argument;
  if (name.Equals("GO_BACK")) {
    // With the drop-down open, the first GO_BACK only closes it and a second one sends the
    // request.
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
  // The column's layer forwards the move to the page's root.
  ProcessAction(ActionName(view), zero, CObjectId());
}

void OL_ButtonColumnController::SetDropDownOpen(bool open) {
  if (Widgets::DataView::IModel* view = Screens::FindDataView(m_DataViewId)) {
    Screens::SetValue(view, "DropDownEnabled", open);
    view->Commit();
  }
  // Recorded even when the view is not found, so the actions still follow the right state.
  m_bDropDownOpen = open ? 1 : 0;
}

Widgets::DataView::IModel* OL_ButtonColumnController::ButtonAt(unsigned index) const {
  Widgets::DataView::IArrayModel* buttons = Screens::FindArrayChild(Screens::FindDataView(m_DataViewId), "Buttons");
  return buttons != nullptr && index < buttons->GetCount() ? buttons->GetItem(index) : nullptr;
}

// Returns the first match in list order. Buttons without a readable Response are skipped, and
// `response` must not be null because it goes to strcmp.
Widgets::DataView::IModel* OL_ButtonColumnController::ButtonFor(const char* response) const {
  Widgets::DataView::IArrayModel* buttons = Screens::FindArrayChild(Screens::FindDataView(m_DataViewId), "Buttons");
  if (buttons == nullptr) return nullptr;
  for (unsigned i = 0; i < buttons->GetCount(); ++i) {
    Widgets::DataView::IModel* button = buttons->GetItem(i);
    KIV::TString<char> answer;
    if (Screens::ReadValueAt(button, "Response", answer) && std::strcmp(answer.c_str(), response) == 0) return button;
  }
  return nullptr;
}

// Each call commits the whole view, so several changes in a row mean several commits.
void OL_ButtonColumnController::SetButtonState(Widgets::DataView::IModel* button, const char* state) const {
  if (button == nullptr) return;
  Screens::SetValue(button, "State", KIV::TString<char>(state));
  CommitView();
}

void OL_ButtonColumnController::SetButtonFlag(Widgets::DataView::IModel* button, const char* property, bool value) const {
  if (button == nullptr) return;
  Screens::SetValue(button, property, value);
  CommitView();
}

void OL_ButtonColumnController::CommitView() const {
  if (Widgets::DataView::IModel* view = Screens::FindDataView(m_DataViewId)) view->Commit();
}
