/*
 * Connects save binders with the game objects they read and write, and creates and deletes those
 * binders. Lookups go through the save-system module on the handler's chain.
 */
#include "modules/saves/SaveBinderHelpers.h"

#include "gamedata/profile/MainMenuConfig.h"
#include "genericlib/MemoryHelpers.h"
#include "modules/Module.h"
#include "savesystem/module/SaveSystemModule.h"

namespace SaveBinders {

SaveSystem::MetadataTargetBinder* FindMetadataBinder(IModuleHandler* handler, const CObjectId& package,
                                                     const CObjectId& part) {
  ISaveSystemModule* saves = FindModuleOf<ISaveSystemModule>(handler);
  SaveSystem::BaseTargetBinder* binder = saves != nullptr ? saves->GetBinder(package, part) : nullptr;
  // The class check must precede the downcast, since a part may be registered with another kind of
  // binder, such as a raw buffer one.
  if (binder == nullptr || !binder->GetClassID().IsA(SaveSystem::MetadataTargetBinder::s_ClassID)) return nullptr;
  return static_cast<SaveSystem::MetadataTargetBinder*>(binder);
}

void ReleaseObject(IModuleHandler* handler, const CObjectId& package, const CObjectId& part) {
  SaveSystem::MetadataTargetBinder* binder = FindMetadataBinder(handler, package, part);
  if (binder == nullptr) return;
  binder->ReleaseObject();
  // Clearing object and metadata together leaves the binder no pointer to an object its owner may
  // delete next.
  binder->SetObject(nullptr, nullptr, false);
}

SaveSystem::MetadataTargetBinder* CreateMetadataBinder() { return MemNew<SaveSystem::MetadataTargetBinder>(); }

SaveSystem::RawBufferTargetBinder* CreateRawBufferBinder() { return MemNew<SaveSystem::RawBufferTargetBinder>(); }

// Counterpart of the two creators above: what MemNew made has to go back through MemDelete.
void DeleteBinder(SaveSystem::BaseTargetBinder* binder) { MemDelete(binder); }

// The binder may be null, and the caller's own pointer is reset through the reference.
void DeleteMainMenuConfig(GameData::MainMenuConfig*& config, SaveSystem::BaseTargetBinder* binder) {
  if (binder != nullptr) binder->ReleaseObject();
  MemDelete(config);
  config = nullptr;
}

}  // namespace SaveBinders
