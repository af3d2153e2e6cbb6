#pragma once
// What the vehicle flags, the cut-track detector and the play elements ask of a vehicle's AI
// component. Without an AI component (null, or a component of another kind) the vehicle is in neither
// the pits nor the pit lane, no respawn is allowed, a respawn request re-places the vehicle at once and
// there is no speed profile.
class CZL_AIComponent;
class CZL_CurveFollower;
class CZL_PhysicsComponent;
class CZL_SampledSpline;
class CZL_SplineInfo;
class GameObjectComponent;

namespace FlagAI {
// The component as an AI component, or null when it is none.
CZL_AIComponent* AsAI(GameObjectComponent* component);
bool IsInPits(GameObjectComponent* ai);
bool IsInPitLane(GameObjectComponent* ai);
// The same for a component already cast (AsAI).
bool IsInPitLane(const CZL_AIComponent* ai);
void SetInPitLane(GameObjectComponent* ai, bool inPitLane);
// Whether the vehicle may be respawned now, and whether at its current place.
bool MayRespawn(GameObjectComponent* ai);
bool MayRespawnHere(GameObjectComponent* ai, bool checkFirst, bool checkSecond);
// Without AI: the vehicle re-placed at once on the sample, displacement samples ahead.
void RequestRespawn(GameObjectComponent* ai, CZL_PhysicsComponent* vehicle, const CZL_SplineInfo* sample,
                    int displacement);
// The AI's own follower on the spline it rides (null without one).
const CZL_CurveFollower* GetFollower(GameObjectComponent* ai);
const CZL_CurveFollower* GetFollower(const CZL_AIComponent* ai);
// The larger of the vehicle's width and length as the AI keeps them.
float GetVehicleSize(GameObjectComponent* ai);
// The speed profile of spline: a dry and a wet row of count entries; false without one.
bool GetSpeedProfile(GameObjectComponent* ai, const CZL_SampledSpline& spline, const float*& dry, const float*& wet,
                     int& count);
}  // namespace FlagAI
