/*
 * Holds one pointer to the installed race side and forwards two queries to it. The pointer is
 * tested at each call, so callers may ask outside an online race and get null.
 */
#include "screens/online/OnlineRaceHudAccess.h"

namespace Screens {

namespace {
IOnlineRaceHudAccess* g_pOnlineRaceHudAccess = nullptr;
}  // namespace

void SetOnlineRaceHudAccess(IOnlineRaceHudAccess* access) { g_pOnlineRaceHudAccess = access; }
IOnlineRaceHudAccess* GetOnlineRaceHudAccess() { return g_pOnlineRaceHudAccess; }

ONLINE::NetRaceMng* GetCurrentNetRaceManager() {
  return g_pOnlineRaceHudAccess != nullptr ? g_pOnlineRaceHudAccess->GetNetRaceManager() : nullptr;
}

const OnlineBestSectors* GetCurrentBestSectors() {
  return g_pOnlineRaceHudAccess != nullptr ? g_pOnlineRaceHudAccess->GetBestSectors() : nullptr;
}

}  // namespace Screens
