#pragma once
// ONLINE::OnlineSprintSeasonStatsRow: a row of the sprint-season medal table. The service keeps one
// packed 64-bit value per player: bronzes in bits 0-15, silvers 16-31, golds 32-47, championships
// 48-63, so its descending order ranks players by championships, then golds, silvers, bronzes.
#include "kiv/core/Types.h"
#include "online/records/LeaderboardFilter.h"
#include "online/records/OnlineStatsRowBase.h"

namespace ONLINE {

KIV::uint64 PackSprintSeasonValue(KIV::uint16 champs, KIV::uint16 golds, KIV::uint16 silvers, KIV::uint16 bronzes);

class OnlineSprintSeasonStatsRow : public OnlineStatsRowBase {
 public:
  OnlineSprintSeasonStatsRow() = default;
  OnlineSprintSeasonStatsRow(const OnlineSprintSeasonStatsRow& other) = default;
  OnlineSprintSeasonStatsRow& operator=(const OnlineSprintSeasonStatsRow& other) {
    Assign(other);
    return *this;
  }
  ~OnlineSprintSeasonStatsRow() override;

  // The medal table's binding ("Sprint_Season"); kNoLeaderboardTable without one. The filter is not
  // read: there is one medal table.
  static KIV::uint32 FindSprintSeasonTable(const LeaderboardFilter& filter);

  // Defaults, then the medals (so an all-zero value is an invalid row).
  static OnlineSprintSeasonStatsRow OnlineSprintSeasonStatsRowFromKey(KIV::uint32 low, KIV::uint32 high);

  void Assign(const OnlineSprintSeasonStatsRow& other);
  void ResetToDefaults() override;
  // An empty column at the index, or one that holds no integer, makes the row invalid; a zero value
  // read from the service keeps it valid.
  void ReadAttributes(const NET::StatsReadResults::Row& row, int attribute) override;
  // Valid when any medal is counted; all zero leaves the mark as it was.
  void SetMedals(KIV::uint32 low, KIV::uint32 high);

  KIV::uint16 GetBronzes() const { return Bronzes; }
  KIV::uint16 GetSilvers() const { return Silvers; }
  KIV::uint16 GetGolds() const { return Golds; }
  KIV::uint16 GetChamps() const { return Champs; }

  KIV::uint16 Bronzes = 0;
  KIV::uint16 Silvers = 0;
  KIV::uint16 Golds = 0;
  KIV::uint16 Champs = 0;
};

}  // namespace ONLINE
