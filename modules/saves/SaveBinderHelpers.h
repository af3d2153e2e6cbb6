#pragma once
// Pointing the save binders of a package's parts ("Header", "Body") at the game objects they save
// and read: the save header and configuration of a game mode, the main-menu configuration.
#include "genericlib/CObjectId.h"
#include "genericlib/modules/IModule.h"
#include "savesystem/binders/Binders.h"

namespace GameData {
class MainMenuConfig;
}

namespace SaveBinders {

// The metadata binder registered for (package, part) with the save-system module the handler
// finds; null when there is none or it binds something else.
SaveSystem::MetadataTargetBinder* FindMetadataBinder(IModuleHandler* handler, const CObjectId& package,
                                                     const CObjectId& part);

// The binder saves and reads the object from now on (T: a save header, a game-mode configuration or
// the main-menu configuration); false when the package's part has no metadata binder.
template <class T>
bool BindObject(IModuleHandler* handler, const CObjectId& package, const CObjectId& part, T* object) {
  SaveSystem::MetadataTargetBinder* binder = FindMetadataBinder(handler, package, part);
  if (binder == nullptr) return false;
  binder->SetObject(object, T::GetMetadata(), false);
  return true;
}

// The binder lets go of its object (before the object goes).
void ReleaseObject(IModuleHandler* handler, const CObjectId& package, const CObjectId& part);

SaveSystem::MetadataTargetBinder* CreateMetadataBinder();
SaveSystem::RawBufferTargetBinder* CreateRawBufferBinder();
void DeleteBinder(SaveSystem::BaseTargetBinder* binder);

// The binder lets go first, then the configuration is deleted; config becomes null.
void DeleteMainMenuConfig(GameData::MainMenuConfig*& config, SaveSystem::BaseTargetBinder* binder);

}  // namespace SaveBinders
