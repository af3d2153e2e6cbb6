#include "gamelib/playelements/PlayElementAI.h"

#include "ai/AIComponent.h"
#include "gamelib/play/flags/FlagAI.h"

namespace PlayElementAI {

using FlagAI::AsAI;

namespace {

// The component's step length, 0 without one.
float StepOf(const CZL_AIComponent* component) { return component != nullptr ? component->GetDt() : 0.0f; }

}  // namespace

float GetStepLength(GameObjectComponent* ai) { return StepOf(AsAI(ai)); }

KIV::uint32 GetBlockedCounter(GameObjectComponent* ai) {
  const CZL_AIComponent* component = AsAI(ai);
  return component != nullptr ? component->GetBlockedCounter() : 0;
}

bool IsBlockedLongerThan(GameObjectComponent* ai, float seconds) {
  // GetStepLength and GetBlockedCounter with the component looked up once.
  const CZL_AIComponent* component = AsAI(ai);
  const float step = StepOf(component);
  if (!(step > 0.0f)) return false;
  const float steps = seconds / step;
  if (!(steps < 4294967295.0f)) return false;
  return component->GetBlockedCounter() > KIV::uint32(steps > 0.0f ? steps : 0.0f);
}

void ClearBlockedCounter(GameObjectComponent* ai) {
  if (CZL_AIComponent* component = AsAI(ai)) component->ClearBlockedCounter();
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
