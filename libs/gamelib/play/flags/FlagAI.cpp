/*
 * Answers questions about a vehicle's AI by casting the given component and forwarding the call to
 * it. The cast may give null, and then the answer is fixed: false, null or 0. Nothing is kept
 * between calls. RequestRespawn differs from the rest, since without an AI it acts on the physics
 * component instead.
 */
#include "gamelib/play/flags/FlagAI.h"

#include <algorithm>

#include "ai/AIComponent.h"
#include "physics/splines/SampledSpline.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace FlagAI {

CZL_AIComponent* AsAI(GameObjectComponent* component) { return CZL_AIComponent::Of(component); }

bool IsInPits(GameObjectComponent* ai) {
  const CZL_AIComponent* component = AsAI(ai);
  return component != nullptr && component->IsInBox();
}

bool IsInPitLane(GameObjectComponent* ai) { return IsInPitLane(AsAI(ai)); }

bool IsInPitLane(const CZL_AIComponent* ai) { return ai != nullptr && ai->IsInPitLane(); }

void SetInPitLane(GameObjectComponent* ai, bool inPitLane) {
  if (CZL_AIComponent* component = AsAI(ai)) component->SetInPitLane(inPitLane);
}

bool MayRespawn(GameObjectComponent* ai) {
  const CZL_AIComponent* component = AsAI(ai);
  return component != nullptr && component->MayRespawn();
}

bool MayRespawnHere(GameObjectComponent* ai, bool checkFirst, bool checkSecond) {
  const CZL_AIComponent* component = AsAI(ai);
  return component != nullptr && component->MayRespawnHere(checkFirst, checkSecond);
}

void RequestRespawn(GameObjectComponent* ai, CZL_PhysicsComponent* vehicle, const CZL_SplineInfo* sample,
                    int displacement) {
  // One request takes one path: the physics component is moved from here only when there is no AI
  // to take the request.
  if (CZL_AIComponent* component = AsAI(ai)) {
    component->RequestRespawn(sample, displacement);
  } else if (vehicle != nullptr) {
    vehicle->RespawnVehicleOnSpline(false, displacement, sample, nullptr);
  }
}

const CZL_CurveFollower* GetFollower(GameObjectComponent* ai) { return GetFollower(AsAI(ai)); }

const CZL_CurveFollower* GetFollower(const CZL_AIComponent* ai) { return ai != nullptr ? &ai->GetFollower() : nullptr; }

float GetVehicleSize(GameObjectComponent* ai) {
  const CZL_AIComponent* component = AsAI(ai);
  // The y extent is left out: a box of x 0.8, y 1.5 and z 2.1 gives 2.1.
  return component != nullptr ? std::max(component->GetBoxSize().x, component->GetBoxSize().z) : 0.0f;
}

bool GetSpeedProfile(GameObjectComponent* ai, const CZL_SampledSpline& spline, const float*& dry, const float*& wet,
                     int& count) {
  const CZL_AIComponent* component = AsAI(ai);
  const CZL_AIComponent::SpeedTable* table = component != nullptr ? component->FindParamsById(spline.Id) : nullptr;
  // The outputs are written only after this test, so on false the caller's pointers and count keep
  // their old values.
  if (table == nullptr || table->values == nullptr || table->count <= 0 || table->computed == 0) return false;
  dry = table->Row(0);
  wet = table->Row(1);
  count = table->count;
  return true;
}

}  // namespace FlagAI
