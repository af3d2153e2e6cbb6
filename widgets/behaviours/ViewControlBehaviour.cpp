/*
 * Acts on two of the ids held in one shared table: each sets the navigation flag of the target
 * view and is answered with the matching finish event.
 */
#include "widgets/behaviours/ViewControlBehaviour.h"

namespace Widgets {

namespace {
struct ViewControlNames {
  CObjectId on{"ActiveNavigation"}, off{"DesactiveNavigation"}, onDone{"ActiveNavigationFinish"},
      offDone{"DesactiveNavigationFinish"};
};
const ViewControlNames& ViewControlN() {
  static const ViewControlNames s_names;
  return s_names;
}
[[maybe_unused]] const bool g_viewControlIdsBuilt = (ViewControlBehaviourClassId(), ViewControlN(), true);
}  // namespace

const ClassID& ViewControlBehaviourClassId() {
  static const ClassID s_id("ViewControlBehaviour", &BehaviourClassId());
  return s_id;
}

bool ViewControlBehaviour::HandleAction(const CObjectId& action, const KIV::GVariant&, const CObjectId&) {
  const ViewControlNames& n = ViewControlN();
  View* view = GetTarget(0);
  if (view == nullptr || (action != n.on && action != n.off)) return false;
  const bool on = action == n.on;
  view->SetNavigationEnabled(on);
  SendEvent(on ? n.onDone : n.offDone, NoValue());
  // Handled actions return false too, so a caller can't tell from the result whether the switch
  // happened.
  return false;
}

}  // namespace Widgets
