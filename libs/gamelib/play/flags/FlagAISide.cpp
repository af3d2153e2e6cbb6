/*
 * Implements the flags' AI questions on top of CZL_AIComponent, as a single shared object that
 * Install hands to SetFlagAIAccess. The questions about pits, follower, size and speed first pass
 * the component through AsAI and give false, null or 0 when it is of another kind. The two respawn
 * permissions skip that cast and are answered from the component's kind or with a constant.
 */
#include "gamelib/play/flags/FlagAISide.h"

#include <algorithm>

#include "ai/AIComponent.h"
#include "ai/MotoXAIComponent.h"
#include "physics/splines/SampledSpline.h"

// The kind test has to come first, because static_cast checks nothing at run time.
CZL_AIComponent* FlagAISide::AsAI(GameObjectComponent& component) {
  return component.IsOfKind(CZL_AIComponent::GetStaticClassID()) ? static_cast<CZL_AIComponent*>(&component)
                                                                  : nullptr;
}

FlagAISide& FlagAISide::Instance() {
  // Built on the first call and kept until the program ends, so the pointer given to
  // SetFlagAIAccess stays valid while the game runs.
  static FlagAISide s_instance;
  return s_instance;
}

// Calling this again changes nothing, since it installs the same object.
void FlagAISide::Install() { SetFlagAIAccess(&Instance()); }

bool FlagAISide::IsInPits(GameObjectComponent& ai) {
  const CZL_AIComponent* component = AsAI(ai);
  return component != nullptr && component->IsInBox();
}

bool FlagAISide::IsInPitLane(GameObjectComponent& ai) {
  const CZL_AIComponent* component = AsAI(ai);
  return component != nullptr && component->IsInPitLane();
}

void FlagAISide::SetInPitLane(GameObjectComponent& ai, bool inPitLane) {
  if (CZL_AIComponent* component = AsAI(ai)) component->SetInPitLane(inPitLane);
}

// The motocross AI always allows a respawn; other AI components do not.
bool FlagAISide::MayRespawn(GameObjectComponent& ai) { return ai.IsOfKind(MotoXBaseAIComponent::GetStaticClassID()); }

// The motocross AI allows one where the rider is only inside the track's respawn zones, and the
// track data defines none; the generic bike AI never does.
bool FlagAISide::MayRespawnHere(GameObjectComponent&, bool, bool) { return false; }

void FlagAISide::RequestRespawn(GameObjectComponent& ai, const CZL_SplineInfo* sample, int displacement) {
  if (CZL_AIComponent* component = AsAI(ai)) component->RequestRespawn(sample, displacement);
}

const CZL_CurveFollower* FlagAISide::GetFollower(GameObjectComponent& ai) {
  const CZL_AIComponent* component = AsAI(ai);
  return component != nullptr ? &component->GetFollower() : nullptr;
}

float FlagAISide::GetVehicleSize(GameObjectComponent& ai) {
  const CZL_AIComponent* component = AsAI(ai);
  return component != nullptr ? std::max(component->GetBoxSize().x, component->GetBoxSize().z) : 0.0f;
}

bool FlagAISide::GetSpeedProfile(GameObjectComponent& ai, const CZL_SampledSpline& spline, const float*& dry,
                                 const float*& wet, int& count) {
  const CZL_AIComponent* component = AsAI(ai);
  const CZL_AIComponent::SpeedTable* table = component != nullptr ? component->FindParamsById(spline.Id) : nullptr;
  // An uncomputed or empty table counts as no profile, and the outputs stay untouched in that
  // case.
  if (table == nullptr || table->values == nullptr || table->count <= 0 || table->computed == 0) return false;
  dry = table->Row(0);
  wet = table->Row(1);
  count = table->count;
  return true;
}
