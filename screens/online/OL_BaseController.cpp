/*
 * Gives online pages their shared helpers: the session lookup asks afresh on each call, and the
 * please-wait indicator is a flag written into a data view and then committed. HasOnlineSession
 * goes through the virtual GetOnlineSession, so a page that overrides the lookup changes both
 * answers.
 */
#include "screens/online/OL_BaseController.h"

#include "online/SearchManagerBase.h"
#include "screens/common/PageContract.h"
#include "screens/online/OnlinePagesAccess.h"
#include "widgets/dataview/IModel.h"
#include "widgets/dataview/WrappedProperty.h"

const ClassID& OL_BaseController::StaticClassId() {
  static const Screens::PageClassId id("OL_BaseController");
  return id;
}

OL_BaseController::OL_BaseController(const ViewControllerCreationArgs& args) : ViewController(args) {}

OL_BaseController::OL_BaseController(IDataRequester* pageRequester, KIV::MetadataRegistryContext* registryContext,
                                     IFSMTransitionHandler* actionSink, CMacroController* macroController)
    : ViewController(pageRequester, registryContext, actionSink, macroController) {}

OL_BaseController::~OL_BaseController() = default;

ONLINE::OnlineSessionBase* OL_BaseController::GetOnlineSession() const { return Screens::GetCurrentOnlineSession(); }

bool OL_BaseController::HasOnlineSession() const { return GetOnlineSession() != nullptr; }

void OL_BaseController::SendAction(const char* action) { ViewController::SendAction(action); }

void OL_BaseController::ShowPleaseWait(bool visible) {
  Widgets::DataView::IModel* view = Screens::FindDataView(kPleaseWaitDataView);
  if (view == nullptr) return;
  view->SetValueAt<bool>(kPleaseWaitVisible, &visible);
  view->Commit();
}

// The indicator goes up before the search is tried and stays up when this returns false, so
// lowering it then takes a ShowPleaseWait(false) from the caller.
bool OL_BaseController::ShowPleaseWaitAndSearch() {
  ShowPleaseWait(true);
  ONLINE::SearchManagerBase* search = Screens::GetOnlineSearchManager();
  if (search == nullptr) return false;
  return search->StartSearch(false, nullptr);
}
