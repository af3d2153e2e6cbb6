#pragma once
// The record of "data\ComponentsConfiguration.xml": which components a vehicle gets, by vehicle,
// rider and team. Each configuration names the three identifiers it applies to ("default" for any)
// and owns the component objects read with it.
#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Types.h"

namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV

class GameObjectComponent;

inline constexpr const char* kComponentsConfigurationFile = "data\\ComponentsConfiguration.xml";

class ComponentsConfiguration {
 public:
  ComponentsConfiguration();
  // Deletes its components, last first.
  ~ComponentsConfiguration();
  ComponentsConfiguration(const ComponentsConfiguration&) = delete;
  ComponentsConfiguration& operator=(const ComponentsConfiguration&) = delete;

  // 0 to 3: one for each identifier named exactly, none for "default"; -1 when any identifier names
  // someone else (the configuration does not apply).
  int MatchScore(const CObjectId& vehicle, const CObjectId& pilot, const CObjectId& team) const;
  // The first component whose class, or a reflected ancestor of it, has the kind's identifier.
  GameObjectComponent* FindComponent(const CObjectId& kind) const;

  static KIV::Metadata::Class* GetMetadata();

  CObjectId vehicleID;
  CObjectId pilotID;
  CObjectId teamID;
  KIV::CGrowableArray<GameObjectComponent*> Component;  // owned
};

class ComponentsManager {
 public:
  ComponentsManager() = default;
  ~ComponentsManager();
  ComponentsManager(const ComponentsManager&) = delete;
  ComponentsManager& operator=(const ComponentsManager&) = delete;

  // The kind's component of the best-matching configuration (the first of equal scores), or null.
  GameObjectComponent* FindComponent(const CObjectId& vehicle, const CObjectId& pilot, const CObjectId& team,
                                     const CObjectId& kind) const;
  // The configuration that applies with the highest score (the first of equal scores), or null.
  const ComponentsConfiguration* FindConfiguration(const CObjectId& vehicle, const CObjectId& pilot,
                                                   const CObjectId& team) const;

  // A new record read from the file, owned by the caller (DestroyComponentsManager); null when the
  // file cannot be read.
  static ComponentsManager* Load(const char* path = kComponentsConfigurationFile);

  static KIV::Metadata::Class* GetMetadata();

  KIV::CGrowableArray<ComponentsConfiguration*> Configuration;  // owned, file order
};

void DestroyComponentsManager(ComponentsManager* manager);
