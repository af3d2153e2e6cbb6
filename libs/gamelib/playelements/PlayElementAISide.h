/*
 * Declares the single, stateless object that connects the play elements' access interface to the
 * AI components; Install has to run before the elements get real answers through that interface.
 */
#pragma once
// The play elements' questions answered by the vehicles' AI components.
#include "gamelib/playelements/PlayElementAIAccess.h"

class PlayElementAISide : public IPlayElementAIAccess {
 public:
  static PlayElementAISide& Instance();
  static void Install();

  // The AI's last update step.
  float GetStepLength(GameObjectComponent& ai) override;
  KIV::uint32 GetBlockedCounter(GameObjectComponent& ai) override;
  void ClearBlockedCounter(GameObjectComponent& ai) override;
  const CZL_SampledSpline* FindSpline(GameObjectComponent& ai, const CObjectId& id) override;
  void SelectSpline(GameObjectComponent& ai, const CObjectId& id, bool force) override;
  void TakeControl(GameObjectComponent& ai, float duration) override;
  float GetCurrentTargetSpeed(GameObjectComponent& ai) override;
  void SetEliminated(GameObjectComponent& ai, bool eliminated) override;

 private:
  // Private, so that Instance is the only place that creates the object.
  PlayElementAISide() = default;
};
