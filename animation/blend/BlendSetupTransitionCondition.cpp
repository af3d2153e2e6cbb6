/*
 * Keeps a condition registered with its blend setup for as long as it lives, and turns a changed
 * test result into one call to the event manager.
 */
#include "animation/blend/BlendSetupTransitionCondition.h"

#include "animation/blend/BlendSetup.h"
#include "animation/motion/EventManager.h"

namespace AnimKit {

BlendSetupTransitionCondition::BlendSetupTransitionCondition(BlendSetup* blendSetup) : BlendSetupObject(blendSetup) {
  if (blendSetup) {
    blendSetup->AddObject(this);
  }
}

BlendSetupTransitionCondition::~BlendSetupTransitionCondition() {
  if (BlendSetup* setup = GetBlendSetup()) {
    setup->RemoveObject(this);
    SetBlendSetup(nullptr);
  }
}

bool BlendSetupTransitionCondition::SetTestResult(BlendSetupInstance* instance, bool result) {
  bool answer = false;
  if (result != GetLastTestResult()) {
    EventManager* events = GetEventManager();
    answer = events ? events->OnConditionChanged(instance, this) : false;
  }
  // Stored after the event call, so GetLastTestResult() still gives the old result while
  // OnConditionChanged runs.
  m_lastTestResult = result ? 1 : 0;
  return answer;
}

}  // namespace AnimKit
