#pragma once
// The flags' questions answered by the vehicles' AI components. The AI component keeps no respawn
// permission yet: neither respawn query allows one, so the flags use the AI's respawn request only.
#include "gamelib/play/flags/FlagAIAccess.h"

class FlagAISide : public IFlagAIAccess {
 public:
  static FlagAISide& Instance();
  static void Install();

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
