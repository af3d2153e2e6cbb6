#pragma once
// Data compiled into the library, found by resource type and number as on the original platform.
#include <cstddef>

namespace Vestibule {

inline constexpr unsigned kResourceTypeBitmap = 2;
inline constexpr unsigned kResourceTypeHtml = 23;
inline constexpr unsigned kStringTablesResource = 128;

struct LauncherResource {
  unsigned type;
  unsigned number;
  const unsigned char* bytes;
  size_t size;
};

// A set of resources: the library's own, or one that a test builds.
struct LauncherResourceModule {
  const LauncherResource* resources;
  size_t count;
};

// The library's own resources.
const LauncherResourceModule* GetVestibuleModule();

// Null when the module has no such resource.
const LauncherResource* FindLauncherResource(const LauncherResourceModule* module, unsigned type,
                                             unsigned number);

}  // namespace Vestibule
