#include "launcher/LauncherResources.h"

#include <vector>

// Generated at build time from resources/StarterStringTables.xml.
extern const unsigned char g_vestibuleStringTables[];
extern const size_t g_vestibuleStringTablesSize;
// Generated at build time from resources/skin/*.png.
struct VestibuleBitmapData {
  unsigned number;
  const unsigned char* bytes;
  size_t size;
};
extern const VestibuleBitmapData g_vestibuleBitmaps[];
extern const size_t g_vestibuleBitmapCount;

namespace Vestibule {

const LauncherResourceModule* GetVestibuleModule() {
  static const std::vector<LauncherResource> resources = [] {
    std::vector<LauncherResource> list;
    list.push_back({kResourceTypeHtml, kStringTablesResource, g_vestibuleStringTables, g_vestibuleStringTablesSize});
    for (size_t i = 0; i < g_vestibuleBitmapCount; ++i) {
      const VestibuleBitmapData& bitmap = g_vestibuleBitmaps[i];
      list.push_back({kResourceTypeBitmap, bitmap.number, bitmap.bytes, bitmap.size});
    }
    return list;
  }();
  static const LauncherResourceModule module = {resources.data(), resources.size()};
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
