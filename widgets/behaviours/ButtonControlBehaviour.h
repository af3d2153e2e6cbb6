#pragma once
// ButtonControlBehaviour: drives the button it is attached to from descriptor actions. "Focus" gives
// it the pad focus, "Press" presses it and "Release" releases it; each then tells the button's
// behaviours "FocusFinished", "PressFinished" or "ReleaseFinished". Only Button and FrameButton
// targets are driven.
#include "widgets/behaviours/Behaviour.h"
#include "widgets/core/FastWidget.h"

namespace Widgets {

class ButtonControlBehaviour : public TBehaviour<FastWidget> {
 public:
  ButtonControlBehaviour(const char* name, View* ownerView) : TBehaviour(name, ownerView) {}

  const ClassID& GetClassID() const override;
  bool HandleAction(const CObjectId& action, const KIV::GVariant& value, const CObjectId& sender) override;
};

const ClassID& ButtonControlBehaviourClassId();

}  // namespace Widgets
