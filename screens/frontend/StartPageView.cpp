/*
 * Decodes a packed button press and hands it to the page's controller as an action, or lets the
 * base view treat it.
 */
#include "screens/frontend/StartPageView.h"

#include "widgets/controls/Button.h"

const ClassID& StartPageView::StaticClassId() {
  static const ClassID id("StartPageView", &Widgets::View::StaticClassId());
  return id;
}

// START on pad 2 arrives as 0x1802: the low byte gives pad 2, the next byte gives code 24.
bool StartPageView::OnInputPressed(KIV::int32 input) {
  const int pad = input & 0xFF;
  const int code = (input >> 8) & 0xFF;
  IActionController* controller = GetController();
  if (code == kButtonOk || code == kButtonStart) {
    if (controller != nullptr && FindChildOfClass("BTN_start", Widgets::Button::StaticClassId(), true) != nullptr) {
      KIV::GVariant slot;
      slot.SetInt(pad);
      controller->OnAction(IActionController::ActionName("SELECT_PAD"), slot, CObjectId());
      // Taken: the press goes no further.
      return false;
    }
  } else if (code == kButtonBack && controller != nullptr) {
    // Unlike a taken start press, BACK also continues to the base view after the request.
    KIV::GVariant zero;
    zero.SetInt(0);
    controller->OnAction(IActionController::ActionName("QUIT_REQUEST"), zero, CObjectId());
  }
  return View::OnInputPressed(input);
}
