#include "gamelib/play/RacePlaySide.h"

#include <algorithm>

#include "gamelib/AbsRace/AbsRace.h"
#include "gamelib/elements/RaceFsm.h"
#include "gamelib/play/PlayComponent.h"
#include "gamelib/play/PlayManager.h"
#include "gamelib/play/flags/FlagAISide.h"
#include "gamelib/play/flags/VehicleFlag.h"
#include "gamelib/playelements/PlayElementAISide.h"
#include "gamelib/race/RaceSettings.h"
#include "gamelib/raceelements/RaceFlag.h"
#include "gamelib/race/VehicleData.h"
#include "gamelib/race/VehicleResults.h"
#include "gamelib/track/Markers.h"
#include "physics/splines/SampledSpline.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "vehicle/physics/ZL_PhysicsComponent.h"

RacePlaySide& RacePlaySide::Instance() {
  static RacePlaySide s_instance;
  return s_instance;
}

void RacePlaySide::Install() {
  VehicleServices::SetPlayAccess(&Instance());
  RaceServices::SetRacePlayAccess(&Instance());
  SetChallengePlayAccess(&Instance());
  FlagAISide::Install();
  PlayElementAISide::Install();
}

// ---- vehicles

void RacePlaySide::Update(CZL_BaseVehicleManager& manager, float period, float accumulatedTime) {
  CZL_PlayManager* play = CZL_PlayManager::Of(manager);
  if (play == nullptr) return;
  const CAbsRace* race = manager.GetRace();
  play->Update(period, race != nullptr ? race->RaceTime : accumulatedTime);
}

bool RacePlaySide::GetStandings(CZL_BaseVehicleManager& manager, int* positions, int count) {
  const CZL_PlayManager* play = CZL_PlayManager::Existing(manager);
  if (play == nullptr || play->GetStandingsCount() == 0 || play->GetStandingsCount() > count) return false;
  play->GetPositions(positions);
  return true;
}

int RacePlaySide::GetLapCounter(CZL_BaseVehicle& vehicle) {
  const CZL_PlayComponent* component = CZL_PlayComponent::Of(vehicle);
  return component != nullptr ? component->GetLap() : 0;
}

bool RacePlaySide::IsWrongWayRaised(const CZL_PlayComponent& component) {
  const VehicleFlag* flag = component.GetWrongWayFlag();
  return flag != nullptr && flag->IsRaised();
}

void RacePlaySide::SetFinishLineCount(CZL_BaseVehicleManager& manager, int count) {
  if (CZL_PlayManager* play = CZL_PlayManager::Of(manager)) play->SetFinishLineCount(count);
}

void RacePlaySide::SetFinishLine(CZL_BaseVehicleManager& manager, int index, const Marker& line) {
  if (CZL_PlayManager* play = CZL_PlayManager::Of(manager)) play->SetFinishLine(line.Position, index);
}

int RacePlaySide::GetCheckpointDistances(CZL_BaseVehicleManager& manager, float* out, int capacity) {
  const CZL_PlayManager* play = CZL_PlayManager::Of(manager);
  const float* distances = play != nullptr ? play->GetCheckpointDistances() : nullptr;
  if (distances == nullptr || out == nullptr) return 0;
  const int count = std::min(static_cast<int>(play->GetCheckpointCount()), capacity);
  for (int i = 0; i < count; ++i) out[i] = distances[i];
  return count < 0 ? 0 : count;
}

const CZL_SampledSpline* RacePlaySide::GetTrackSpline(CZL_BaseVehicleManager& manager, int index) {
  const CZL_PlayManager* play = CZL_PlayManager::Of(manager);
  return play != nullptr ? play->GetSpline(index) : nullptr;
}

bool RacePlaySide::IsChequeredFlagRaised(CAbsRace& race) {
  const RaceFsm* fsm = race.GetRaceFsm();
  if (fsm == nullptr) return false;
  const auto* flag = dynamic_cast<const ChequeredFlag*>(fsm->GetElements().FindElement(CObjectId("ChequeredFlag")));
  return flag != nullptr && flag->IsRaised();
}

void RacePlaySide::ApplyGridPosition(CZL_BaseVehicle& vehicle, const KIV::GVector3& position) {
  CZL_PlayComponent* component = CZL_PlayComponent::Of(vehicle);
  CZL_PhysicsComponent* physics = vehicle.GetPhysicsComponent();
  KIV::GVector3 direction = physics != nullptr ? physics->GetStartDirection() : KIV::GVector3{0.0f, 0.0f, 1.0f};
  if (component != nullptr) {
    // The grid faces along the spline the rider starts on.
    const CZL_SampledSpline* spline = component->GetFollower().GetSpline();
    if (spline == nullptr) spline = component->GetMainSpline();
    if (const CZL_SplineInfo* sample = spline != nullptr ? spline->FindNearestSample(position) : nullptr) {
      direction = sample->GetTangent(*spline);
    }
    component->StartPosition = position;
    component->StartingPosition = position;
    component->StartSight = direction;
  }
  if (physics != nullptr) physics->SetStartPosition(position, direction);
}

// ---- the race

void RacePlaySide::FinishPlayComponent(CZL_BaseVehicle& vehicle) {
  CZL_PlayComponent* component = CZL_PlayComponent::Of(vehicle);
  if (component == nullptr) return;
  component->FinishChallenge();
  component->FinalizeResults();
  component->NotifyLapTimesRecorded();
}

// ---- the race elements

bool RacePlaySide::GetLapCounters(CZL_BaseVehicle& vehicle, int& counter, int& highest) {
  const CZL_PlayComponent* component = CZL_PlayComponent::Of(vehicle);
  if (component == nullptr) return false;
  counter = component->GetLap();
  highest = component->GetHighestLap();
  return true;
}

void RacePlaySide::SetLapCounters(CZL_BaseVehicle& vehicle, int counter, int highest) {
  if (CZL_PlayComponent* component = CZL_PlayComponent::Of(vehicle)) component->SetLaps(counter, highest);
}

float RacePlaySide::GetRaceDistance(CZL_BaseVehicle& vehicle) {
  CZL_PlayComponent* component = CZL_PlayComponent::Of(vehicle);
  return component != nullptr ? component->GetRaceDistance() : 0.0f;
}

float RacePlaySide::GetDistanceFromFinishLine(CZL_BaseVehicle& vehicle) {
  const CZL_PlayComponent* component = CZL_PlayComponent::Of(vehicle);
  return component != nullptr ? component->DistanceFromFinishLine : 0.0f;
}

float RacePlaySide::GetMainSplineLength(CAbsRace& race) {
  const CZL_PlayManager* play = CZL_PlayManager::OfRace(race);
  const CZL_SampledSpline* spline = play != nullptr ? play->GetSpline(0) : nullptr;
  // A cleared spline keeps -1 as its length.
  return spline != nullptr && spline->Length > 0.0f ? spline->Length : 0.0f;
}

void RacePlaySide::SetStartingPosition(CZL_BaseVehicle& vehicle, const KIV::GVector3& position) {
  CZL_PlayComponent* component = CZL_PlayComponent::Of(vehicle);
  if (component == nullptr) return;
  component->StartingPosition = position;
  component->UpdateStartDistances();
}

