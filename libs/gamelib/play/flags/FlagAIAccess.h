#pragma once
// What the vehicle flags and the cut-track detector ask of a vehicle's AI component. Installed by the
// AI side; without an installed access or without an AI component the vehicle is in neither the pits
// nor the pit lane, no respawn is allowed, a respawn request re-places the vehicle at once and there
// is no speed profile.
class CZL_CurveFollower;
class CZL_PhysicsComponent;
class CZL_SampledSpline;
class CZL_SplineInfo;
class GameObjectComponent;

class IFlagAIAccess {
 public:
  virtual ~IFlagAIAccess() = default;
  virtual bool IsInPits(GameObjectComponent& ai) = 0;
  virtual bool IsInPitLane(GameObjectComponent& ai) = 0;
  virtual void SetInPitLane(GameObjectComponent& ai, bool inPitLane) = 0;
  // Whether the vehicle may be respawned now, and whether at its current place.
  virtual bool MayRespawn(GameObjectComponent& ai) = 0;
  virtual bool MayRespawnHere(GameObjectComponent& ai, bool checkFirst, bool checkSecond) = 0;
  virtual void RequestRespawn(GameObjectComponent& ai, const CZL_SplineInfo* sample, int displacement) = 0;
  // The AI's own follower on the spline it rides (null without one).
  virtual const CZL_CurveFollower* GetFollower(GameObjectComponent& ai) = 0;
  // The larger of the vehicle's width and length as the AI keeps them.
  virtual float GetVehicleSize(GameObjectComponent& ai) = 0;
  // The speed profile of spline: a dry and a wet row of count entries; false without one.
  virtual bool GetSpeedProfile(GameObjectComponent& ai, const CZL_SampledSpline& spline, const float*& dry,
                               const float*& wet, int& count) = 0;
};

IFlagAIAccess* GetFlagAIAccess();
// Not owned; null uninstalls.
void SetFlagAIAccess(IFlagAIAccess* access);

// The questions with the answers of a vehicle without AI component.
namespace FlagAI {
bool IsInPits(GameObjectComponent* ai);
bool IsInPitLane(GameObjectComponent* ai);
void SetInPitLane(GameObjectComponent* ai, bool inPitLane);
bool MayRespawn(GameObjectComponent* ai);
bool MayRespawnHere(GameObjectComponent* ai, bool checkFirst, bool checkSecond);
// Without AI: the vehicle re-placed at once on the sample, displacement samples ahead.
void RequestRespawn(GameObjectComponent* ai, CZL_PhysicsComponent* vehicle, const CZL_SplineInfo* sample,
                    int displacement);
const CZL_CurveFollower* GetFollower(GameObjectComponent* ai);
float GetVehicleSize(GameObjectComponent* ai);
bool GetSpeedProfile(GameObjectComponent* ai, const CZL_SampledSpline& spline, const float*& dry, const float*& wet,
                     int& count);
}  // namespace FlagAI
