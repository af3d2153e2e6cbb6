#pragma once
// ONLINE::OnlineTimeStatsRow: a row of a best-time leaderboard (one table per track and class). The
// service keeps one packed 64-bit value per player in column 0:
//   bits 0-6   the vehicle's number (127: none)      bits 7-8  the simulation level
//   bits 39-62 16777215 minus the time in milliseconds
// so the service's descending order of the value is the ascending order of the times.
//
// The profile's statistics keep the same packed value per track and class (the local best times),
// seven slots per track of which MX1 and MX2 use the first two.
#include "genericlib/CObjectId.h"
#include "kiv/core/Types.h"
#include "online/records/LeaderboardFilter.h"
#include "online/records/OnlineStatsRowBase.h"

namespace DB {
struct SimulationLevel;
struct Vehicle;
}  // namespace DB

namespace ZEPHStats {
struct StatsContainer;
}

namespace ONLINE {

inline constexpr KIV::uint32 kPackedTimeLimit = 0xFFFFFF;
inline constexpr KIV::uint32 kNoVehicleNumber = 127;
inline constexpr int kClassSlotsPerTrack = 7;

// (seconds + 0.0005) in single precision, times 1000 in double precision, truncated toward zero.
KIV::int64 SecondsToMilliseconds(float seconds);
float MillisecondsToSeconds(KIV::uint32 milliseconds);
KIV::uint64 PackTimeStatsValue(float seconds, const DB::Vehicle* vehicle, const DB::SimulationLevel* level);
// An all-zero value reads as 16777.215 s.
float TimeOfPackedValue(KIV::uint64 value);
// Above zero and far enough under the packed limit to keep a second of room.
bool IsValidLeaderboardTime(float seconds);
// 0 for "MX1", 1 for "MX2", -1 for any other category.
int ClassSlotOfCategory(const CObjectId& category);

// The local best time of a track and category. False, leaving the value alone, without a DB track,
// for another class than MX1 or MX2, or for a track past the table's rows (said in the log).
bool ReadLocalBestTime(const ZEPHStats::StatsContainer& stats, const CObjectId& track, const CObjectId& category,
                       KIV::uint64& value);
bool WriteLocalBestTime(ZEPHStats::StatsContainer& stats, const CObjectId& track, const CObjectId& category,
                        KIV::uint64 value);

class OnlineTimeStatsRow : public OnlineStatsRowBase {
 public:
  OnlineTimeStatsRow() = default;
  OnlineTimeStatsRow(const OnlineTimeStatsRow& other) = default;
  OnlineTimeStatsRow& operator=(const OnlineTimeStatsRow& other) {
    Assign(other);
    return *this;
  }
  ~OnlineTimeStatsRow() override;

  // The table of the filter's "Category" and "Track": the database's leaderboard binding of the two;
  // kNoLeaderboardTable without either value or without a binding.
  static KIV::uint32 FindTableByCatTrack(const LeaderboardFilter& filter);

  // Defaults, then the packed value; valid when the time is above zero.
  static OnlineTimeStatsRow OnlineTimeStatsRowFromKey(KIV::uint32 low, KIV::uint32 high);

  void Assign(const OnlineTimeStatsRow& other);
  void ResetToDefaults() override;
  // Column 0's packed value; the row stays valid only for a time the leaderboard can hold. An
  // empty column at the index, or one that holds no integer, makes the row invalid.
  void ReadAttributes(const NET::StatsReadResults::Row& row, int attribute) override;
  // Never fails: a vehicle number without a record gives no vehicle.
  void DecodeValue(KIV::uint32 low, KIV::uint32 high);

  // The simulation-level record at the row's index; null without one.
  const DB::SimulationLevel* GetSimulationLevel() const;

  float Time = 0.0f;
  const DB::Vehicle* Vehicle = nullptr;
  KIV::uint8 SimulationLevel = 0;
};

}  // namespace ONLINE
