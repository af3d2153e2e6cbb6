// The application's graphic resource manager.
#include "app/ZL_App.h"

#include <mutex>

#include "gamelibs/resources/GraphicResourceManagerBase.h"
#include "gclib/resources/GameGraphicResourceManager.h"
#include "genericlib/MemoryHelpers.h"

ResourceManagement::GraphicResourceManagerBase* CZL_App::GetGraphicResourceManager() {
  // Made once and never destroyed: resources and work items may refer to it until the process ends.
  // The game layer's manager: the particle-system type and the graphic commands come with it.
  static ResourceManagement::GraphicResourceManagerBase* manager = MemNew<ResourceManagement::IGameGraphicResourceManager>();
  return manager;
}
