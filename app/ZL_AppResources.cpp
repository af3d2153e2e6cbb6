// The application's graphic resource manager.
#include "app/ZL_App.h"

#include <mutex>

#include "gamelibs/resources/GraphicResourceManagerBase.h"
#include "genericlib/MemoryHelpers.h"

ResourceManagement::GraphicResourceManagerBase* CZL_App::GetGraphicResourceManager() {
  // Made once and never destroyed: resources and work items may refer to it until the process ends.
  static ResourceManagement::GraphicResourceManagerBase* manager = MemNew<ResourceManagement::GraphicResourceManagerBase>();
  return manager;
}
