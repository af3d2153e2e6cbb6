// The application's graphic resource manager.
#include "app/ZL_App.h"

#include <mutex>

#include "gamelibs/resources/GraphicResourceManagerBase.h"
#include "gamelibs/loading/ZE_GraphicResourceManager.h"
#include "genericlib/MemoryHelpers.h"

ResourceManagement::GraphicResourceManagerBase* CZL_App::GetGraphicResourceManager() {
  // The game's own manager (made once, never destroyed): the game layer's graphic commands and the
  // tracks', riders', bikes' and textures' constructors come with it.
  return ResourceManagement::ZE_GraphicResourceManager::GetInstance();
}
