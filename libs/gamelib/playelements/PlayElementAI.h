#pragma once
// What the respawn, start and elimination elements ask of a vehicle's AI component (the respawn
// request itself is the flags' one). Without an AI component there is no AI step (the rules timed in
// AI steps never fire), no blocked counter, no spline of the AI, no target speed, and control and
// eliminated marks go nowhere.
#include "genericlib/CObjectId.h"
#include "kiv/core/Types.h"

class CZL_AIComponent;
class CZL_SampledSpline;
class GameObjectComponent;

namespace PlayElementAI {
// Blocked longer than seconds: the blocked counter (consecutive updates of the started race in which
// the vehicle was too slow or not progressing) beyond the whole steps in seconds; never without a step.
bool IsBlockedLongerThan(GameObjectComponent* ai, float seconds);
// These three take a component already found by FlagAI::AsAI (null: none), so the rules of a step
// share one cast. The step length is the AI's update step in seconds.
float GetStepLength(const CZL_AIComponent* ai);
bool IsBlockedLongerThan(const CZL_AIComponent* ai, float seconds);
void ClearBlockedCounter(CZL_AIComponent* ai);
// The blocked check starts a new window from the vehicle's new place.
void RestartBlockedCheck(GameObjectComponent* ai);
const CZL_SampledSpline* FindSpline(GameObjectComponent* ai, const CObjectId& id);
void SelectSpline(GameObjectComponent* ai, const CObjectId& id, bool force);
void TakeControl(GameObjectComponent* ai, float duration);
float GetCurrentTargetSpeed(GameObjectComponent* ai);
void SetEliminated(GameObjectComponent* ai, bool eliminated);
}  // namespace PlayElementAI
