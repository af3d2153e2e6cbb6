/*
 * Routes the FlagAI questions to one installed IFlagAIAccess object, held in a file-wide pointer.
 * AccessFor yields that object only when there is also a component to ask about; otherwise the
 * function gives false, null or 0, or re-places the vehicle itself. SetFlagAIAccess has to run
 * before the questions can get other answers.
 */
#include "gamelib/play/flags/FlagAIAccess.h"

#include "vehicle/physics/ZL_PhysicsComponent.h"

namespace {
IFlagAIAccess* g_flagAIAccess = nullptr;

// One null result stands for both cases, no component and no installed access, so callers may
// write *ai once the result is not null.
IFlagAIAccess* AccessFor(GameObjectComponent* ai) { return ai != nullptr ? g_flagAIAccess : nullptr; }
}  // namespace

IFlagAIAccess* GetFlagAIAccess() { return g_flagAIAccess; }
void SetFlagAIAccess(IFlagAIAccess* access) { g_flagAIAccess = access; }

namespace FlagAI {

bool IsInPits(GameObjectComponent* ai) {
  IFlagAIAccess* access = AccessFor(ai);
  return access != nullptr && access->IsInPits(*ai);
}

bool IsInPitLane(GameObjectComponent* ai) {
  IFlagAIAccess* access = AccessFor(ai);
  return access != nullptr && access->IsInPitLane(*ai);
}

void SetInPitLane(GameObjectComponent* ai, bool inPitLane) {
  if (IFlagAIAccess* access = AccessFor(ai)) access->SetInPitLane(*ai, inPitLane);
}

bool MayRespawn(GameObjectComponent* ai) {
  IFlagAIAccess* access = AccessFor(ai);
  return access != nullptr && access->MayRespawn(*ai);
}

bool MayRespawnHere(GameObjectComponent* ai, bool checkFirst, bool checkSecond) {
  IFlagAIAccess* access = AccessFor(ai);
  return access != nullptr && access->MayRespawnHere(*ai, checkFirst, checkSecond);
}

void RequestRespawn(GameObjectComponent* ai, CZL_PhysicsComponent* vehicle, const CZL_SplineInfo* sample,
                    int displacement) {
  if (IFlagAIAccess* access = AccessFor(ai)) {
    access->RequestRespawn(*ai, sample, displacement);
  } else if (vehicle != nullptr) {
    vehicle->RespawnVehicleOnSpline(false, displacement, sample, nullptr);
  }
}

const CZL_CurveFollower* GetFollower(GameObjectComponent* ai) {
  IFlagAIAccess* access = AccessFor(ai);
  return access != nullptr ? access->GetFollower(*ai) : nullptr;
}

float GetVehicleSize(GameObjectComponent* ai) {
  IFlagAIAccess* access = AccessFor(ai);
  return access != nullptr ? access->GetVehicleSize(*ai) : 0.0f;
}

bool GetSpeedProfile(GameObjectComponent* ai, const CZL_SampledSpline& spline, const float*& dry, const float*& wet,
                     int& count) {
  IFlagAIAccess* access = AccessFor(ai);
  // A true answer with a count of 0 or a null row becomes false here. The outputs may have been
  // written even then, so they count only when the result is true.
  return access != nullptr && access->GetSpeedProfile(*ai, spline, dry, wet, count) && dry != nullptr &&
         wet != nullptr && count > 0;
}

}  // namespace FlagAI
