/*
 * Translates three named actions into calls on the first target, which must be one of two button
 * classes, and reports each call back to that target under a matching "finished" name.
 */
#include "widgets/behaviours/ButtonControlBehaviour.h"

#include "widgets/controls/Button.h"

namespace Widgets {

const ClassID& ButtonControlBehaviourClassId() {
  static const ClassID s_id("ButtonControlBehaviour", &BehaviourClassId());
  return s_id;
}
const ClassID& ButtonControlBehaviour::GetClassID() const { return ButtonControlBehaviourClassId(); }

bool ButtonControlBehaviour::HandleAction(const CObjectId& action, const KIV::GVariant& /*value*/,
                                          const CObjectId& /*sender*/) {
  static const CObjectId s_focus("Focus"), s_press("Press"), s_release("Release");
  static const CObjectId s_focusDone("FocusFinished"), s_pressDone("PressFinished"), s_releaseDone("ReleaseFinished");
  FastWidget* target = GetTarget(0);
  if (target == nullptr) return false;
  // The two classes are tested and cast separately because the target is only known to be a
  // FastWidget; a target of neither class ends the method below.
  Button* button = target->IsA(ButtonClassId()) ? static_cast<Button*>(target) : nullptr;
  FrameButton* frame = target->IsA(FrameButtonClassId()) ? static_cast<FrameButton*>(target) : nullptr;
  if (button == nullptr && frame == nullptr) return false;
  // Doubles as the flag for a recognised action: it stays null for other names, and then nothing
  // is notified.
  const CObjectId* done = nullptr;
  if (action == s_focus) {
    if (button != nullptr) button->RequestFocus();
    if (frame != nullptr) frame->RequestFocus();
    done = &s_focusDone;
  } else if (action == s_press) {
    if (button != nullptr) button->Press();
    if (frame != nullptr) frame->Press();
    done = &s_pressDone;
  } else if (action == s_release) {
    if (button != nullptr) button->Release();
    if (frame != nullptr) frame->Release();
    done = &s_releaseDone;
  }
  if (done == nullptr) return false;
  // Sent after the button call has returned, without checking whether the button changed state.
  target->Notify(*done, KIV::GVariant());
  // The action goes on to the button's later behaviours too.
  return false;
}

namespace {
// Builds the class id during static initialisation.
[[maybe_unused]] const bool g_buttonControlIdBuilt = (ButtonControlBehaviourClassId(), true);
}

}  // namespace Widgets
