#pragma once
// What the online race HUD asks of the online race, which is not built yet: its in-race network
// manager and the best time of each sector that the race keeps over every rider. The online race
// installs its side while it runs; with nothing installed there is no online manager (absent riders
// stay) and no best-sector record (every split shows as the best, without a gap).
//
// Main thread only.
namespace ONLINE {
class NetRaceMng;
}

namespace Screens {

// Three checkpoints and the finish line.
constexpr int kOnlineRaceSectors = 4;

struct OnlineBestSectors {
  // Seconds; 0 or less while nobody has set the sector.
  float time[kOnlineRaceSectors] = {0.0f, 0.0f, 0.0f, 0.0f};
};

class IOnlineRaceHudAccess {
 public:
  virtual ~IOnlineRaceHudAccess() = default;
  // The current race's online manager; null outside an online race.
  virtual ONLINE::NetRaceMng* GetNetRaceManager() = 0;
  // The current race's record; null when it keeps none.
  virtual const OnlineBestSectors* GetBestSectors() = 0;
};

// Not owned; null uninstalls.
void SetOnlineRaceHudAccess(IOnlineRaceHudAccess* access);
IOnlineRaceHudAccess* GetOnlineRaceHudAccess();

ONLINE::NetRaceMng* GetCurrentNetRaceManager();
const OnlineBestSectors* GetCurrentBestSectors();

}  // namespace Screens
