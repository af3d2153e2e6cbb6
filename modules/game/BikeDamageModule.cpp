#include "modules/game/BikeDamageModule.h"

#include "gamelib/AbsRace/AbsRace.h"
#include "vehicle/ZL_BaseVehicle.h"
#include "vehicle/ZL_BaseVehicleManager.h"
#include "vehicle/dirt/DirtComponent.h"

const ClassID BikeDamageModule::s_ClassID("BikeDamageModule", &IBikeDamageModule::s_ClassID);

namespace {
constexpr int kParts = DirtComponent::kSlotCount;
constexpr int kLevels = DirtyPart::kLevelCount;

DirtComponent* DirtOf(CAbsRace* race, int place) {
  CZL_BaseVehicleManager* vehicles = race != nullptr ? race->GetVehicleManager() : nullptr;
  if (vehicles == nullptr || place >= vehicles->GetVehicleCount()) return nullptr;
  CZL_BaseVehicle* vehicle = vehicles->GetItem(place);
  return vehicle != nullptr ? vehicle->GetDirtComponent() : nullptr;
}
}  // namespace

CAbsRace* BikeDamageModule::Race() const { return m_pRace != nullptr ? m_pRace : GetCurrentRace(); }

void BikeDamageModule::SaveDamage() {
  CAbsRace* race = Race();
  if (race == nullptr) return;
  for (int v = 0; v < kVehicles; ++v) {
    DirtComponent* dirt = DirtOf(race, v);
    if (dirt == nullptr) continue;
    Snapshot& snapshot = m_Snapshots[v];
    snapshot.levels.assign(static_cast<size_t>(kParts) * kLevels, 0.0f);
    snapshot.parts = 0;
    for (int p = 0; p < kParts; ++p) {
      const DirtyPart* part = dirt->GetPart(p);
      if (part == nullptr) continue;
      for (int l = 0; l < kLevels; ++l) snapshot.levels[static_cast<size_t>(p) * kLevels + l] = part->GetLevel(l);
      ++snapshot.parts;
    }
    ++snapshot.saves;
  }
}

void BikeDamageModule::RestoreDamage() {
  CAbsRace* race = Race();
  if (race == nullptr) return;
  for (int v = 0; v < kVehicles; ++v) {
    DirtComponent* dirt = DirtOf(race, v);
    const Snapshot& snapshot = m_Snapshots[v];
    // Nothing saved (or cleared since): the bike keeps the dirt it has.
    if (dirt == nullptr || snapshot.saves == 0 || snapshot.levels.size() != static_cast<size_t>(kParts) * kLevels) {
      continue;
    }
    for (int p = 0; p < kParts; ++p) {
      DirtyPart* part = dirt->GetPart(p);
      if (part == nullptr) continue;
      for (int l = 0; l < kLevels; ++l) part->SetLevel(l, snapshot.levels[static_cast<size_t>(p) * kLevels + l]);
    }
  }
}

void BikeDamageModule::ClearDamage() {
  for (Snapshot& snapshot : m_Snapshots) {
    snapshot.parts = 0;
    snapshot.saves = 0;
  }
}
