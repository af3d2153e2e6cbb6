#pragma once
// Whether the machine can reach beyond its own networks: its IPv4 routing table holds a default
// route (an entry whose destination is 0.0.0.0 and that is up). The table is the kernel's
// "/proc/net/route", or the file given (tests hand their own table).
namespace os {

inline constexpr const char* kRouteTableFile = "/proc/net/route";

// False when the table cannot be read or has no default route.
bool HasDefaultRoute(const char* routeTable = kRouteTableFile);

}  // namespace os
