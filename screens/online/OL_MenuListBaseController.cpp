/*
 * Gives the online menu pages a shared class identifier and two static helpers, one that tests the
 * account's login level and one that greys out items of the common button list.
 */
#include "screens/online/OL_MenuListBaseController.h"

#include <cstring>

#include "online/OnlineManagerBase.h"
#include "screens/common/PageContract.h"
#include "screens/online/OnlinePagesAccess.h"
#include "widgets/dataview/IArrayModel.h"
#include "widgets/dataview/IModel.h"

const ClassID& OL_MenuListBaseController::StaticClassId() {
  static const Screens::PageClassId id("OL_MenuListBaseController", OL_BaseController::StaticClassId());
  return id;
}

OL_MenuListBaseController::~OL_MenuListBaseController() = default;

// Without an online manager the answer is false, so false does not prove that a player is logged
// in.
bool OL_MenuListBaseController::IsSilverAccount() {
  const ONLINE::OnlineManagerBase* manager = Screens::GetOnlineManager();
  return manager != nullptr && manager->GetLoginLevel() == ONLINE::OnlineManagerBase::kLoggedInSilver;
}

void OL_MenuListBaseController::DisableItems(std::initializer_list<const char*> responses, const char* focusResponse) {
  Widgets::DataView::IModel* view = Screens::FindDataView("CommonButtonListDataView");
  Widgets::DataView::IArrayModel* buttons = Screens::FindArrayChild(view, "Buttons");
  if (buttons == nullptr) return;
  for (unsigned i = 0; i < buttons->GetCount(); ++i) {
    KIV::TString<char> response;
    // An item without a readable response is left alone, and the index still counts it.
    if (!Screens::ReadValueAt(buttons->GetItem(i), "Response", response)) continue;
    for (const char* disabled : responses) {
      if (std::strcmp(response.c_str(), disabled) == 0) {
        Screens::SetValue(buttons->GetItem(i), "State", KIV::TString<char>("State_Dis"));
      }
    }
    // The focus test is separate from the disabling, so an item may get both. If several items
    // share the focus response, the last one wins.
    if (std::strcmp(response.c_str(), focusResponse) == 0) Screens::SetValue(view, "CurrentIndex", static_cast<int>(i));
  }
  // One commit after the loop covers both the states and the cursor.
  view->Commit();
}
