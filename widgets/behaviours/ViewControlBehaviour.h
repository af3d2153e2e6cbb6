#pragma once
// ViewControlBehaviour: "ActiveNavigation" and "DesactiveNavigation" switch the pad navigation of
// its view's movie on and off, answered by "ActiveNavigationFinish" and "DesactiveNavigationFinish".
#include "widgets/behaviours/Behaviour.h"
#include "widgets/views/View.h"

namespace Widgets {

const ClassID& ViewControlBehaviourClassId();

class ViewControlBehaviour : public TBehaviour<View> {
 public:
  ViewControlBehaviour(const char* name, View* ownerView) : TBehaviour(name, ownerView) {}

  const ClassID& GetClassID() const override { return ViewControlBehaviourClassId(); }
  bool HandleAction(const CObjectId& action, const KIV::GVariant& value, const CObjectId& sender) override;
};

}  // namespace Widgets
