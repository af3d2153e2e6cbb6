#include "launcher/LauncherResources.h"

// Generated at build time from resources/StarterStringTables.xml.
extern const unsigned char g_vestibuleStringTables[];
extern const size_t g_vestibuleStringTablesSize;

namespace Vestibule {

const LauncherResourceModule* GetVestibuleModule() {
  static const LauncherResource resources[] = {
      {kResourceTypeHtml, kStringTablesResource, g_vestibuleStringTables, g_vestibuleStringTablesSize},
  };
  static const LauncherResourceModule module = {resources, sizeof resources / sizeof resources[0]};
  return &module;
}

const LauncherResource* FindLauncherResource(const LauncherResourceModule* module, unsigned type,
                                             unsigned number) {
  if (module == nullptr || module->resources == nullptr) return nullptr;
  for (size_t i = 0; i < module->count; ++i) {
    const LauncherResource& resource = module->resources[i];
    if (resource.type == type && resource.number == number) return &resource;
  }
  return nullptr;
}

}  // namespace Vestibule
