/*
 * Keeps track of whether the rider table or the menu has the focus and announces changes through
 * global events. It does not touch the views: those subscribed to the events react, among them
 * OL_SpectatorBodyController for the table.
 */
#include "screens/online/OL_SpectatorMainController.h"

#include "genericlib/events/EventRegistry.h"
#include "screens/common/PageContract.h"

namespace {

void Raise(const char* first, const char* second) {
  EventRegistry* events = EventRegistry::GetInstance();
  // The view losing the focus is told first, so the two are not both active in between.
  events->RaiseEvent(first, nullptr, nullptr);
  events->RaiseEvent(second, nullptr, nullptr);
}

}  // namespace

const ClassID& OL_SpectatorMainController::StaticClassId() {
  static const Screens::PageClassId id("OL_SpectatorMainController", OL_BaseController::StaticClassId());
  return id;
}

OL_SpectatorMainController::~OL_SpectatorMainController() = default;

// Called without testing the flag, which starts as if the table were active, so the events go out
// on entry and bring both views to a known state.
void OL_SpectatorMainController::OnEnter() { ActivateMenuView(); }

void OL_SpectatorMainController::OnAction(const ActionName& name, const KIV::GVariant& argument) {
  (void)argument;
  if (name.Equals("VIEW_LEFT")) {
    // A move towards the side already active raises no events.
    if (m_bTableViewActive != 0) ActivateMenuView();
  } else if (name.Equals("VIEW_RIGHT")) {
    if (m_bTableViewActive == 0) ActivateTableView();
  }
}

void OL_SpectatorMainController::ActivateMenuView() {
  Raise("Online/UI/Spectator/DeactivateTableView", "Online/UI/Spectator/ActivateMenuView");
  m_bTableViewActive = 0;
}

void OL_SpectatorMainController::ActivateTableView() {
  Raise("Online/UI/Spectator/DeactivateMenuView", "Online/UI/Spectator/ActivateTableView");
  m_bTableViewActive = 1;
}
