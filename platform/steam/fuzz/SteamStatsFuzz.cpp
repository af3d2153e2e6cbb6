// Fuzz target: any bytes as the Steam stand-in's statistics file in the application-data folder.
//
// The file is read, achievements are asked for and set, and what a readable file gave is stored and
// read back: a stored file must read again.
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "steam/SteamApi.h"

namespace {

std::string g_steamStatsPath;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char pattern[] = "/dev/shm/zeph_steam_fuzz_XXXXXX";
  char fallback[] = "/tmp/zeph_steam_fuzz_XXXXXX";
  const char* folder = ::mkdtemp(pattern);
  if (folder == nullptr) folder = ::mkdtemp(fallback);
  if (folder == nullptr) return 0;
  ::setenv("ZEPH_APPDATA", folder, 1);
  g_steamStatsPath = std::string(folder) + "/" + kSteamUserStatsFileName;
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
