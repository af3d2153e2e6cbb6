/*
 * Passes the race's questions and orders on to a vehicle's AI component and keeps no state of its
 * own. Every other method looks the component up through ComponentOf on each call, so nothing is
 * cached between calls. Without a component an order does nothing and a query returns false or
 * null. Queries that fill reference arguments write them only on the path that returns true, so
 * callers must test the result before reading them.
 */
#include "ai/RaceAISide.h"

#include "ai/AIComponent.h"
#include "ai/AIConfig.h"
#include "ai/AIParameters.h"
#include "gamelib/GameFSM.h"
#include "vehicle/ZL_BaseVehicle.h"

CZL_AIComponent* RaceAISide::ComponentOf(CZL_BaseVehicle& vehicle) {
  return CZL_AIComponent::Of(vehicle.GetAIComponent());
}

bool RaceAISide::HasAIComponent(CZL_BaseVehicle& vehicle) { return ComponentOf(vehicle) != nullptr; }

bool RaceAISide::GetStartFlag(CZL_BaseVehicle& vehicle) {
  const CZL_AIComponent* ai = ComponentOf(vehicle);
  return ai != nullptr && ai->GetStartFlag();
}

void RaceAISide::SetStartMode(CZL_BaseVehicle& vehicle, int mode) {
  if (CZL_AIComponent* ai = ComponentOf(vehicle)) ai->SetStartMode(mode);
}

void RaceAISide::OnBox(CZL_BaseVehicle& vehicle) {
  if (CZL_AIComponent* ai = ComponentOf(vehicle)) ai->EnterBox();
}

void RaceAISide::SetTrackAIConfig(CZL_BaseVehicle& vehicle) {
  CZL_AIComponent* ai = ComponentOf(vehicle);
  AIConfig* store = AIConfig::GetInstance();
  // With either the component or the store absent, the component keeps the parameters it had.
  if (ai != nullptr && store != nullptr) ai->m_poAIParams = store->GetParams();
}

bool RaceAISide::IsInBox(CZL_BaseVehicle& vehicle) {
  const CZL_AIComponent* ai = ComponentOf(vehicle);
  return ai != nullptr && ai->IsInBox();
}

bool RaceAISide::IsInBoxOrPitLane(CZL_BaseVehicle& vehicle) {
  const CZL_AIComponent* ai = ComponentOf(vehicle);
  return ai != nullptr && (ai->IsInBox() || ai->IsInPitLane());
}

void RaceAISide::SendToBox(CZL_BaseVehicle& vehicle) {
  if (CZL_AIComponent* ai = ComponentOf(vehicle)) ai->RequestStateByName("InBox");
}

bool RaceAISide::GetQualifyingTimesOnTrack(CZL_BaseVehicle& vehicle, float& minTime, float& maxTime) {
  const CZL_AIComponent* ai = ComponentOf(vehicle);
  const AI_Parameters* params = ai != nullptr ? ai->GetParams() : nullptr;
  // One test covers both a vehicle without a component and a component without parameters.
  if (params == nullptr) return false;
  minTime = params->QualifyingBehaviour.MinTimeOnTrackToGenerateTime;
  maxTime = params->QualifyingBehaviour.MaxTimeOnTrackToGenerateTime;
  return true;
}

bool RaceAISide::GetCurrentState(CZL_BaseVehicle& vehicle, CObjectId& state) {
  const CZL_AIComponent* ai = ComponentOf(vehicle);
  const GameFSMState* current = ai != nullptr ? ai->GetFSM().GetCurrentState() : nullptr;
  if (current == nullptr) return false;
  state = current->GetNameId();
  return true;
}

void RaceAISide::RequestState(CZL_BaseVehicle& vehicle, const CObjectId& state) {
  if (CZL_AIComponent* ai = ComponentOf(vehicle)) ai->RequestState(state);
}

void RaceAISide::SetSpeedMultiplier(CZL_BaseVehicle& vehicle, float multiplier) {
  if (CZL_AIComponent* ai = ComponentOf(vehicle)) ai->SetSpeedMultiplier(multiplier);
}

const CZL_SplineInfo* RaceAISide::GetCurrentSample(CZL_BaseVehicle& vehicle) {
  const CZL_AIComponent* ai = ComponentOf(vehicle);
  return ai != nullptr ? ai->GetFollower().GetCurrentSample() : nullptr;
}

bool RaceAISide::GetIdealSpeeds(CZL_BaseVehicle& vehicle, const CObjectId& splineId, const float*& speeds,
                                int& count) {
  const CZL_AIComponent* ai = ComponentOf(vehicle);
  // A table may exist for another spline, but only the one being followed now is answered for.
  if (ai == nullptr || ai->GetCurrentSplineId() != splineId) return false;
  const CZL_AIComponent::SpeedTable* table = ai->FindParamsById(splineId);
  // An empty table counts as a missing one, so on success count is at least 1.
  if (table == nullptr || table->values == nullptr || table->count <= 0) return false;
  speeds = table->Row(0);
  count = table->count;
  return true;
}

bool RaceAISide::GetIdealSpeedFactor(CZL_BaseVehicle& vehicle, bool wet, float& factor) {
  const CZL_AIComponent* ai = ComponentOf(vehicle);
  const AI_Parameters* params = ai != nullptr ? ai->GetParams() : nullptr;
  if (params == nullptr) return false;
  // The wet value applies only when above zero: with 0.9 dry and 0.8 wet, a wet track gives 0.8,
  // but a wet value of 0 falls back to 0.9.
  const float reduction = wet && params->SpeedReductionWet > 0.0f ? params->SpeedReductionWet : params->SpeedReduction;
  // A non-null params implies a non-null ai, so no second test is needed here.
  const AutoBrakePars& help = ai->IsAIDriven() ? params->AIBrakeHelp : params->PlayerBrakeHelp;
  // For example, a reduction of 0.8 and a brake-help multiplier of 1.1 give 0.88.
  factor = reduction * help.IdealSpeedMultiplier;
  return true;
}
