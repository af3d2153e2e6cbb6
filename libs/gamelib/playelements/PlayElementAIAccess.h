#pragma once
// What the respawn, start and elimination elements ask of a vehicle's AI component (the respawn
// request itself goes through the flags' access). Installed by the AI side; without an installed
// access or without an AI component there is no AI step (the rules timed in AI steps never fire), no
// blocked counter, no spline of the AI, no target speed, and control and eliminated marks go nowhere.
#include "genericlib/CObjectId.h"
#include "kiv/core/Types.h"

class CZL_SampledSpline;
class GameObjectComponent;

class IPlayElementAIAccess {
 public:
  virtual ~IPlayElementAIAccess() = default;
  // The length of the AI's update step in seconds.
  virtual float GetStepLength(GameObjectComponent& ai) = 0;
  // Consecutive updates of the started race in which the vehicle was too slow or not progressing.
  virtual KIV::uint32 GetBlockedCounter(GameObjectComponent& ai) = 0;
  virtual void ClearBlockedCounter(GameObjectComponent& ai) = 0;
  virtual const CZL_SampledSpline* FindSpline(GameObjectComponent& ai, const CObjectId& id) = 0;
  virtual void SelectSpline(GameObjectComponent& ai, const CObjectId& id, bool force) = 0;
  virtual void TakeControl(GameObjectComponent& ai, float duration) = 0;
  virtual float GetCurrentTargetSpeed(GameObjectComponent& ai) = 0;
  virtual void SetEliminated(GameObjectComponent& ai, bool eliminated) = 0;
};

IPlayElementAIAccess* GetPlayElementAIAccess();
// Not owned; null uninstalls.
void SetPlayElementAIAccess(IPlayElementAIAccess* access);

// The questions with the answers of a vehicle without AI component.
namespace PlayElementAI {
float GetStepLength(GameObjectComponent* ai);
KIV::uint32 GetBlockedCounter(GameObjectComponent* ai);
// Blocked longer than seconds: the counter beyond the whole steps in seconds; never without a step.
bool IsBlockedLongerThan(GameObjectComponent* ai, float seconds);
void ClearBlockedCounter(GameObjectComponent* ai);
const CZL_SampledSpline* FindSpline(GameObjectComponent* ai, const CObjectId& id);
void SelectSpline(GameObjectComponent* ai, const CObjectId& id, bool force);
void TakeControl(GameObjectComponent* ai, float duration);
float GetCurrentTargetSpeed(GameObjectComponent* ai);
void SetEliminated(GameObjectComponent* ai, bool eliminated);
}  // namespace PlayElementAI
