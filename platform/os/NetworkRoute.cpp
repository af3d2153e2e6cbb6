/*
 * Scans a routing table in the kernel's text format and stops at the first default route that is
 * up.
 */
#include "os/NetworkRoute.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace os {

bool HasDefaultRoute(const char* routeTable) {
  if (routeTable == nullptr) return false;
  std::FILE* file = std::fopen(routeTable, "r");
  if (file == nullptr) return false;
  constexpr unsigned long kRouteUp = 0x1;
  char line[512];
  bool found = false;
  bool header = true;
  while (!found && std::fgets(line, sizeof line, file) != nullptr) {
    // The first line names the columns: interface, destination, gateway, flags, ...
    if (header) {
      header = false;
      continue;
    }
    char name[64];
    char destination[16];
    char gateway[16];
    char flags[16];
    if (std::sscanf(line, "%63s %15s %15s %15s", name, destination, gateway, flags) != 4) continue;
    char* end = nullptr;
    // The columns are hexadecimal text: "00000000" gives 0 and goes on to the flags. A field with
    // anything left after its digits is no number, and its line is skipped.
    const unsigned long address = std::strtoul(destination, &end, 16);
    if (end == destination || *end != '\0' || address != 0) continue;
    const unsigned long bits = std::strtoul(flags, &end, 16);
    if (end == flags || *end != '\0') continue;
    // Flags "0003" have the up bit set; "0002" do not, and the search goes on.
    found = (bits & kRouteUp) != 0;
  }
  std::fclose(file);
  return found;
}

}  // namespace os
