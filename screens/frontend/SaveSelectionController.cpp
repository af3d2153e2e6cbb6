/*
 * Passes the page's four actions on to the view that is open at that moment. The view is looked up
 * again for each action and never stored, so an action that arrives with no view open does
 * nothing.
 */
#include "screens/frontend/SaveSelectionController.h"

#include "screens/frontend/SaveSelectionPageProvider.h"
#include "screens/frontend/SaveSelectionPageView.h"

const ClassID& SaveSelectionController::StaticClassId() {
  static const Screens::PageClassId id("SaveSelectionController");
  return id;
}

void SaveSelectionController::OnAction(const ActionName& name, const KIV::GVariant& /*argument*/) {
  SaveSelectionPageView* view = SaveSelectionPageProvider::GetOpenView();
  if (view == nullptr) return;
  if (name.Equals("UP")) {
    view->MoveFocus(-1);
  } else if (name.Equals("DOWN")) {
    view->MoveFocus(1);
  } else if (name.Equals("ACCEPT")) {
    view->Accept();
  } else if (name.Equals("BACK")) {
    view->Back();
  }
}
