#pragma once
// The base of the conditions on state transitions: a transition fires when the test of every
// condition holds. Each change of a condition's result is reported to the event manager.
#include <cstdint>

#include "animation/blend/BlendSetupObject.h"

namespace AnimKit {

class BlendSetupTransitionCondition : public BlendSetupObject {
 public:
  // Added to the blend setup when one is given; destruction takes it out again.
  explicit BlendSetupTransitionCondition(BlendSetup* blendSetup);
  ~BlendSetupTransitionCondition() override;

  uint32_t GetBaseType() const final { return BASETYPE_CONDITION; }
  // True when the condition holds in the instance.
  virtual bool TestCondition(BlendSetupInstance* instance) = 0;
  // Runs after the test of the condition.
  virtual void PostTestCondition(BlendSetupInstance*) {}
  // Back to the start in the instance (a transition resets its conditions when its source state
  // is entered).
  virtual void Reset(BlendSetupInstance*) {}

  // Stores the result; on a change, tells the event manager and returns its answer (else false).
  bool SetTestResult(BlendSetupInstance* instance, bool result);
  bool GetLastTestResult() const { return m_lastTestResult != 0; }

 private:
  uint8_t m_lastTestResult = 0;
};

}  // namespace AnimKit
