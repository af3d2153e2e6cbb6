/*
 * Passes the play elements' questions and orders on to a vehicle's AI component, found by casting
 * the generic component with AsAI. When the cast yields null, questions get a neutral answer and
 * orders are dropped, so callers need no check of their own.
 */
#include "gamelib/playelements/PlayElementAI.h"

#include "ai/AIComponent.h"
#include "gamelib/play/flags/FlagAI.h"

namespace PlayElementAI {

using FlagAI::AsAI;

float GetStepLength(const CZL_AIComponent* ai) { return ai != nullptr ? ai->GetDt() : 0.0f; }

bool IsBlockedLongerThan(const CZL_AIComponent* ai, float seconds) {
  // GetStepLength and GetBlockedCounter of the one component.
  const float step = GetStepLength(ai);
  // Also covers a null component, whose step is 0, so the dereference at the end is never reached
  // with null.
  if (!(step > 0.0f)) return false;
  const float steps = seconds / step;
  // Keeps the conversion to a 32-bit count in range and rejects a result that is not a number.
  if (!(steps < 4294967295.0f)) return false;
  // The fraction is cut off and the comparison is strict: 2 seconds at a step of 0.5 make 4 steps,
  // so the counter must reach 5.
  return ai->GetBlockedCounter() > KIV::uint32(steps > 0.0f ? steps : 0.0f);
}

bool IsBlockedLongerThan(GameObjectComponent* ai, float seconds) { return IsBlockedLongerThan(AsAI(ai), seconds); }

void ClearBlockedCounter(CZL_AIComponent* ai) {
  if (ai != nullptr) ai->ClearBlockedCounter();
}

void RestartBlockedCheck(GameObjectComponent* ai) {
  if (CZL_AIComponent* component = AsAI(ai)) component->RestartBlockedCheck();
}

const CZL_SampledSpline* FindSpline(GameObjectComponent* ai, const CObjectId& id) {
  const CZL_AIComponent* component = AsAI(ai);
  return component != nullptr ? component->FindSpline(id) : nullptr;
}

void SelectSpline(GameObjectComponent* ai, const CObjectId& id, bool force) {
  if (CZL_AIComponent* component = AsAI(ai)) component->SelectSpline(id, force);
}

void TakeControl(GameObjectComponent* ai, float duration) {
  if (CZL_AIComponent* component = AsAI(ai)) component->TakeControl(duration);
}

float GetCurrentTargetSpeed(GameObjectComponent* ai) {
  const CZL_AIComponent* component = AsAI(ai);
  return component != nullptr ? component->GetCurrentTargetSpeed() : 0.0f;
}

void SetEliminated(GameObjectComponent* ai, bool eliminated) {
  if (CZL_AIComponent* component = AsAI(ai)) component->SetEliminated(eliminated);
}

}  // namespace PlayElementAI
