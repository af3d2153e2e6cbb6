// Fuzz target: any bytes as the Steam stand-in's statistics file in the application-data folder.
//
// The file is read, achievements are asked for and set, and what a readable file gave is stored and
// read back: a stored file must read again.
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "genericlib/fuzz/FuzzSupport.h"
#include "steam/SteamApi.h"

namespace {

std::string g_steamStatsPath;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Removed again when the process ends.
  const std::string& folder = fuzzsupport::ProcessTempFolder("zeph_steam_fuzz");
  if (folder.empty()) return 0;
  ::setenv("ZEPH_APPDATA", folder.c_str(), 1);
  g_steamStatsPath = folder + "/" + kSteamUserStatsFileName;
  SteamAPI_Init();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16) || g_steamStatsPath.empty()) return 0;
  if (std::FILE* f = std::fopen(g_steamStatsPath.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  ISteamUserStats* stats = SteamUserStats();
  if (stats == nullptr) return 0;
  const bool readable = stats->RequestCurrentStats();
  bool achieved = false;
  for (const char* name : {"ACH_FIRST_RACE", "a", "", "A_1"}) stats->GetAchievement(name, &achieved);
  if (readable) {
    stats->SetAchievement("ACH_FIRST_RACE");
    if (stats->StoreStats() && !stats->RequestCurrentStats()) {
      std::fprintf(stderr, "the statistics file written from a readable one does not read again\n");
      std::abort();
    }
  }
  return 0;
}
