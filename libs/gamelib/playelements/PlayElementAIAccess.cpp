/*
 * Routes the play elements' AI questions through one installed interface pointer, so this code
 * needs no knowledge of the AI component's class. Each function fetches the access through the
 * same helper and falls back to zero, null or no action when it gets none.
 */
#include "gamelib/playelements/PlayElementAIAccess.h"

namespace {
// One pointer for the whole program, not owned: the installed object must outlive its use or be
// uninstalled first.
IPlayElementAIAccess* g_elementAIAccess = nullptr;

// Joins both reasons for having no answer, a null component and no installed access, in one null
// result. A non-null result therefore also proves that ai may be dereferenced.
IPlayElementAIAccess* ElementAccessFor(GameObjectComponent* ai) { return ai != nullptr ? g_elementAIAccess : nullptr; }
}  // namespace

IPlayElementAIAccess* GetPlayElementAIAccess() { return g_elementAIAccess; }
void SetPlayElementAIAccess(IPlayElementAIAccess* access) { g_elementAIAccess = access; }

namespace PlayElementAI {

float GetStepLength(GameObjectComponent* ai) {
  IPlayElementAIAccess* access = ElementAccessFor(ai);
  return access != nullptr ? access->GetStepLength(*ai) : 0.0f;
}

KIV::uint32 GetBlockedCounter(GameObjectComponent* ai) {
  IPlayElementAIAccess* access = ElementAccessFor(ai);
  return access != nullptr ? access->GetBlockedCounter(*ai) : 0;
}

bool IsBlockedLongerThan(GameObjectComponent* ai, float seconds) {
  const float step = GetStepLength(ai);
  if (!(step > 0.0f)) return false;
  const float steps = seconds / step;
  // Guards the cast below against counts too large for 32 bits, such as a huge waiting time over a
  // tiny step.
  if (!(steps < 4294967295.0f)) return false;
  // Negative seconds count as 0 steps, so a counter of 1 is then enough.
  return GetBlockedCounter(ai) > KIV::uint32(steps > 0.0f ? steps : 0.0f);
}

void ClearBlockedCounter(GameObjectComponent* ai) {
  if (IPlayElementAIAccess* access = ElementAccessFor(ai)) access->ClearBlockedCounter(*ai);
}

const CZL_SampledSpline* FindSpline(GameObjectComponent* ai, const CObjectId& id) {
  IPlayElementAIAccess* access = ElementAccessFor(ai);
  return access != nullptr ? access->FindSpline(*ai, id) : nullptr;
}

void SelectSpline(GameObjectComponent* ai, const CObjectId& id, bool force) {
  if (IPlayElementAIAccess* access = ElementAccessFor(ai)) access->SelectSpline(*ai, id, force);
}

void TakeControl(GameObjectComponent* ai, float duration) {
  if (IPlayElementAIAccess* access = ElementAccessFor(ai)) access->TakeControl(*ai, duration);
}

float GetCurrentTargetSpeed(GameObjectComponent* ai) {
  IPlayElementAIAccess* access = ElementAccessFor(ai);
  return access != nullptr ? access->GetCurrentTargetSpeed(*ai) : 0.0f;
}

void SetEliminated(GameObjectComponent* ai, bool eliminated) {
  if (IPlayElementAIAccess* access = ElementAccessFor(ai)) access->SetEliminated(*ai, eliminated);
}

}  // namespace PlayElementAI
