#pragma once
// The named actions every view offers (its action table), which behaviours and some screens send to
// a view by identifier.
#include "genericlib/CObjectId.h"

namespace Widgets {

enum ViewAction {
  kSetInputEnabledAction,
  kSetResetAllAction,
  kSetVisibleAction,
  kDisableFocusAction,
  kEnableFocusAction,
  kSetFocusOnWidgetAction,
  kPlayAction,
  kStopAction,
  kGoToLabelAction,
  kGoToFrameAction,
  kDirectLoadTextureLib,
  kDirectLoadTexture,
  kDirectUnloadTexture,
  kEnableCyclicFocusAction,
  kSetExitAnimationAction,
  kPressButtonAction,
  kSendBehaviourAction,
  kEnableProfileInput,
  kViewActionCount
};

// The action's name and its identifier (built before the program runs).
const char* ViewActionName(ViewAction action);
const CObjectId& ViewActionId(ViewAction action);

}  // namespace Widgets
