/*
 * Packs four medal counts into one sortable 64-bit value and unpacks such a value into a row.
 * Leaderboard rows arrive through the base's FillFromResult, which calls ReadAttributes here; rows
 * built from a key start at the defaults. Both paths end in SetMedals, which splits the two 32-bit
 * halves into counts.
 */
#include "online/records/OnlineSprintSeasonStatsRow.h"

#include "db/OnlineLookups.h"
#include "db/records/RaceRecords.h"

namespace ONLINE {

KIV::uint64 PackSprintSeasonValue(KIV::uint16 champs, KIV::uint16 golds, KIV::uint16 silvers, KIV::uint16 bronzes) {
  // Each count is widened before its shift, so a high top bit cannot overflow a signed int. Champs
  // 1, golds 2, silvers 3 and bronzes 4 give low 0x00030004, high 0x00010002 and the value
  // 0x0001000200030004.
  const KIV::uint32 low = static_cast<KIV::uint32>(bronzes) | (static_cast<KIV::uint32>(silvers) << 16);
  const KIV::uint32 high = static_cast<KIV::uint32>(golds) | (static_cast<KIV::uint32>(champs) << 16);
  return (static_cast<KIV::uint64>(high) << 32) | low;
}

OnlineSprintSeasonStatsRow::~OnlineSprintSeasonStatsRow() = default;

KIV::uint32 OnlineSprintSeasonStatsRow::FindSprintSeasonTable(const LeaderboardFilter& filter) {
  (void)filter;
  const DB::OLLeaderboardBinding* binding = DB::FindSprintSeasonLeaderboardBinding();
  return binding != nullptr ? static_cast<KIV::uint32>(binding->m_RakNetId) : kNoLeaderboardTable;
}

OnlineSprintSeasonStatsRow OnlineSprintSeasonStatsRow::OnlineSprintSeasonStatsRowFromKey(KIV::uint32 low,
                                                                                         KIV::uint32 high) {
  OnlineSprintSeasonStatsRow row;
  row.SetMedals(low, high);
  return row;
}

void OnlineSprintSeasonStatsRow::Assign(const OnlineSprintSeasonStatsRow& other) {
  OnlineStatsRowBase::Assign(other);
  Bronzes = other.Bronzes;
  Silvers = other.Silvers;
  Golds = other.Golds;
  Champs = other.Champs;
}

void OnlineSprintSeasonStatsRow::ResetToDefaults() {
  ResetBase();
  Bronzes = Silvers = Golds = Champs = 0;
}

void OnlineSprintSeasonStatsRow::ReadAttributes(const NET::StatsReadResults::Row& row, int attribute) {
  KIV::uint64 value = 0;
  if (!ReadPackedColumn(row, attribute, "sprint-season", value)) {
    IsValid = false;
    return;
  }
  SetMedals(static_cast<KIV::uint32>(value), static_cast<KIV::uint32>(value >> 32));
}

void OnlineSprintSeasonStatsRow::SetMedals(KIV::uint32 low, KIV::uint32 high) {
  Bronzes = static_cast<KIV::uint16>(low & 0xFFFF);
  Silvers = static_cast<KIV::uint16>(low >> 16);
  Golds = static_cast<KIV::uint16>(high & 0xFFFF);
  Champs = static_cast<KIV::uint16>(high >> 16);
  // This only raises the mark: an all-zero key stays invalid from the defaults, while a zero row
  // from the service keeps the true that FillFromResult set.
  if (static_cast<KIV::uint32>(Bronzes) + Silvers + Golds + Champs != 0) IsValid = true;
}

}  // namespace ONLINE
