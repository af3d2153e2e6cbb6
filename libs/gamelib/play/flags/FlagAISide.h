#pragma once
// The flags' questions answered by the vehicles' AI components. The AI components keep no respawn
// queries of their own: the answers are the motocross AI's (a respawn is allowed, but at the rider's
// place only inside respawn zones, which no track defines), so the flags use the AI's respawn request.
#include "gamelib/play/flags/FlagAIAccess.h"

class CZL_AIComponent;

class FlagAISide : public IFlagAIAccess {
 public:
  static FlagAISide& Instance();
  static void Install();
  // The component as an AI component, or null when it is none.
  static CZL_AIComponent* AsAI(GameObjectComponent& component);

  bool IsInPits(GameObjectComponent& ai) override;
  bool IsInPitLane(GameObjectComponent& ai) override;
  void SetInPitLane(GameObjectComponent& ai, bool inPitLane) override;
  bool MayRespawn(GameObjectComponent& ai) override;
  bool MayRespawnHere(GameObjectComponent& ai, bool checkFirst, bool checkSecond) override;
  void RequestRespawn(GameObjectComponent& ai, const CZL_SplineInfo* sample, int displacement) override;
  const CZL_CurveFollower* GetFollower(GameObjectComponent& ai) override;
  float GetVehicleSize(GameObjectComponent& ai) override;
  bool GetSpeedProfile(GameObjectComponent& ai, const CZL_SampledSpline& spline, const float*& dry, const float*& wet,
                       int& count) override;

 private:
  FlagAISide() = default;
};
