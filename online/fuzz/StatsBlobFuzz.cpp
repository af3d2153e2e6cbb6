// Fuzz target of the "playerstats.dat" blob as the online user storage hands it back: any bytes
// loaded into the profile's statistics. Checks: only a blob of version 3 holding the whole
// statistics is taken, and then the statistics write it back bit for bit; anything else leaves
// them as they were.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "career/stats/ZEPHStats.h"
#include "db/statistics/StatisticsRegistry.h"
#include "net/BitStream.h"
#include "online/stats/OL_StatsDownloadFromTUSBehaviour.h"

namespace {

void FuzzCheck(bool ok) {
  if (!ok) std::abort();
}

ZEPHStats::StatsContainer& Registered() {
  static ZEPHStats::StatsContainer* stats = [] {
    auto* made = new ZEPHStats::StatsContainer();
    dblib::GetStatisticsRegistry().Register(ZEPHStats::kStatsContainerName, made, ZEPHStats::StatsContainer::GetMetadata());
    return made;
  }();
  return *stats;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1024) return 0;
  ZEPHStats::StatsContainer& stats = Registered();
  stats.m_oOnlineStats = ZEPHStats::OnlineStats();
  stats.m_oOnlineStats.Falls = 77;
  stats.m_oOnlineStats.m_aTracks[3].m_Values[1] = 5;
  constexpr size_t kWhole = 4 + ZEPHStats::OnlineStats::kSerializedBits / 8;
  const bool taken = OL_StatsDownloadFromTUSBehaviour::LoadStatsBlob(data, static_cast<KIV::uint32>(size));
  const bool expected = size >= kWhole && data[0] == 3 && data[1] == 0 && data[2] == 0 && data[3] == 0;
  FuzzCheck(taken == expected);
  if (!taken) {
    FuzzCheck(stats.m_oOnlineStats.Falls == 77 && stats.m_oOnlineStats.m_aTracks[3].m_Values[1] == 5);
    return 0;
  }
  NET::BitStream written;
  stats.Serialize(written);
  FuzzCheck(written.GetByteLength() == kWhole - 4);
  FuzzCheck(std::memcmp(written.GetData(), data + 4, kWhole - 4) == 0);
  return 0;
}
