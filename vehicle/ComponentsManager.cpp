/*
 * Picks the components for a vehicle, pilot and team out of a record read from a file. Load
 * creates the manager through its reflected class and lets the file reader fill the configurations
 * and their components. A lookup first scores every configuration, then searches only the winner
 * for the wanted kind. Ownership runs downwards: the manager deletes its configurations, and each
 * of those deletes its components.
 */
#include "vehicle/ComponentsManager.h"

#include <cstddef>

#include "genericlib/MemoryHelpers.h"
#include "genericlib/meta/DescribeClass.h"
#include "kiv/meta/Class.h"
#include "vehicle/GameObjectComponent.h"
#include "vehicle/VehicleSetupFiles.h"

namespace {
const CObjectId kDefaultId("default");

// 1 for the exact identifier, 0 for "default", -1 for anyone else.
int MatchOne(const CObjectId& named, const CObjectId& wanted) {
  // The exact test comes first, so asking for "default" itself scores 1 against a configuration
  // that names "default".
  if (named == wanted) return 1;
  return named == kDefaultId ? 0 : -1;
}
}  // namespace

// An identifier the file leaves out stays "default", so a configuration that names none applies to
// everyone with score 0.
ComponentsConfiguration::ComponentsConfiguration() : vehicleID(kDefaultId), pilotID(kDefaultId), teamID(kDefaultId) {}

ComponentsConfiguration::~ComponentsConfiguration() {
  for (int i = Component.Count() - 1; i >= 0; --i) MemDelete(Component[i]);
  Component.Free();
}

int ComponentsConfiguration::MatchScore(const CObjectId& vehicle, const CObjectId& pilot, const CObjectId& team) const {
  const int scores[] = {MatchOne(vehicleID, vehicle), MatchOne(pilotID, pilot), MatchOne(teamID, team)};
  int total = 0;
  for (int score : scores) {
    // One mismatch rules the configuration out whatever the others scored: exact vehicle, exact
    // pilot and a different team give -1, not 2. With a "default" team the same pair gives 2.
    if (score < 0) return -1;
    total += score;
  }
  return total;
}

GameObjectComponent* ComponentsConfiguration::FindComponent(const CObjectId& kind) const {
  for (GameObjectComponent* component : Component) {
    if (component != nullptr && component->IsOfKind(kind.ToUInt64())) return component;
  }
  return nullptr;
}

KIV::Metadata::Class* ComponentsConfiguration::GetMetadata() {
  using C = ComponentsConfiguration;
  return DescribeClass<C, 4>({"ComponentsConfiguration"}, [](ClassProperties& p) {
    p.Add<CObjectId>("vehicleID", offsetof(C, vehicleID), sizeof(CObjectId));
    p.Add<CObjectId>("pilotID", offsetof(C, pilotID), sizeof(CObjectId));
    p.Add<CObjectId>("teamID", offsetof(C, teamID), sizeof(CObjectId));
    // Marked as owned because the destructor deletes these objects; the same holds for the
    // manager's "Configuration" array.
    p.AddArray<GameObjectComponent*>("Component", offsetof(C, Component), sizeof(C::Component))
        .SetFlag(KIV::Metadata::kPropertyOwned, true);
  });
}

ComponentsManager::~ComponentsManager() {
  for (ComponentsConfiguration* configuration : Configuration) MemDelete(configuration);
  Configuration.Free();
}

const ComponentsConfiguration* ComponentsManager::FindConfiguration(const CObjectId& vehicle, const CObjectId& pilot,
                                                                    const CObjectId& team) const {
  const ComponentsConfiguration* best = nullptr;
  // Starting at -1 with a strict comparison does two jobs: configurations that do not apply are
  // never chosen, and a later equal score does not replace an earlier one. Scores -1, 1, 2, 2
  // select the third entry.
  int bestScore = -1;
  for (const ComponentsConfiguration* configuration : Configuration) {
    if (configuration == nullptr) continue;
    const int score = configuration->MatchScore(vehicle, pilot, team);
    if (score > bestScore) {
      best = configuration;
      bestScore = score;
    }
  }
  return best;
}

GameObjectComponent* ComponentsManager::FindComponent(const CObjectId& vehicle, const CObjectId& pilot,
                                                      const CObjectId& team, const CObjectId& kind) const {
  // There is no fallback: if the best configuration lacks the kind, the result is null even when a
  // lower-scoring one has it.
  const ComponentsConfiguration* configuration = FindConfiguration(vehicle, pilot, team);
  return configuration != nullptr ? configuration->FindComponent(kind) : nullptr;
}

ComponentsManager* ComponentsManager::Load(const char* path) {
  if (path == nullptr) return nullptr;
  const KIV::Metadata::Class* cls = GetMetadata();
  auto* manager = static_cast<ComponentsManager*>(cls->CreateInstance());
  if (manager == nullptr) return nullptr;
  // A failed read may leave the record partly filled, so it is destroyed whole and the caller gets
  // null.
  if (VehicleSetupFiles::ReadFile(path, manager, cls) == nullptr) {
    DestroyComponentsManager(manager);
    return nullptr;
  }
  return manager;
}

KIV::Metadata::Class* ComponentsManager::GetMetadata() {
  using M = ComponentsManager;
  return DescribeClass<M, 1>({"ComponentsManager"}, [](ClassProperties& p) {
    p.AddArray<ComponentsConfiguration*>("Configuration", offsetof(M, Configuration), sizeof(M::Configuration))
        .SetFlag(KIV::Metadata::kPropertyOwned, true);
  });
}

// Load obtains the record from the reflected class, so it goes back through that class's instancer
// and not through a plain delete. Null is accepted and ignored.
void DestroyComponentsManager(ComponentsManager* manager) {
  if (manager != nullptr) ComponentsManager::GetMetadata()->GetInstancer()->Destroy(manager);
}
