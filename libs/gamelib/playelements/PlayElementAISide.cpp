/*
 * Implements the access interface on top of the real AI component. Each method casts the component
 * it is given with FlagAISide::AsAI and forwards the call; if the cast finds no AI component, it
 * returns zero or null or does nothing. The object holds no data, so one instance serves all
 * vehicles.
 */
#include "gamelib/playelements/PlayElementAISide.h"

#include "ai/AIComponent.h"
#include "gamelib/play/flags/FlagAISide.h"


PlayElementAISide& PlayElementAISide::Instance() {
  // Built on the first call and alive until the program ends, so the pointer handed over by
  // Install stays valid during play.
  static PlayElementAISide s_instance;
  return s_instance;
}

// Replaces whatever access was set before; calling it again just sets the same pointer.
void PlayElementAISide::Install() { SetPlayElementAIAccess(&Instance()); }

float PlayElementAISide::GetStepLength(GameObjectComponent& ai) {
  const CZL_AIComponent* component = FlagAISide::AsAI(ai);
  // The reference is never null, but the component behind it may be of another kind, hence the
  // check.
  return component != nullptr ? component->GetDt() : 0.0f;
}

KIV::uint32 PlayElementAISide::GetBlockedCounter(GameObjectComponent& ai) {
  const CZL_AIComponent* component = FlagAISide::AsAI(ai);
  return component != nullptr ? component->GetBlockedCounter() : 0;
}

void PlayElementAISide::ClearBlockedCounter(GameObjectComponent& ai) {
  if (CZL_AIComponent* component = FlagAISide::AsAI(ai)) component->ClearBlockedCounter();
}

const CZL_SampledSpline* PlayElementAISide::FindSpline(GameObjectComponent& ai, const CObjectId& id) {
  const CZL_AIComponent* component = FlagAISide::AsAI(ai);
  return component != nullptr ? component->FindSpline(id) : nullptr;
}

void PlayElementAISide::SelectSpline(GameObjectComponent& ai, const CObjectId& id, bool force) {
  if (CZL_AIComponent* component = FlagAISide::AsAI(ai)) component->SelectSpline(id, force);
}

void PlayElementAISide::TakeControl(GameObjectComponent& ai, float duration) {
  if (CZL_AIComponent* component = FlagAISide::AsAI(ai)) component->TakeControl(duration);
}

float PlayElementAISide::GetCurrentTargetSpeed(GameObjectComponent& ai) {
  const CZL_AIComponent* component = FlagAISide::AsAI(ai);
  return component != nullptr ? component->GetCurrentTargetSpeed() : 0.0f;
}

void PlayElementAISide::SetEliminated(GameObjectComponent& ai, bool eliminated) {
  if (CZL_AIComponent* component = FlagAISide::AsAI(ai)) component->SetEliminated(eliminated);
}
