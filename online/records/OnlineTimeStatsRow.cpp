/*
 * Converts lap times to and from the packed leaderboard value, finds the table for a track and
 * category, and keeps local best times in the profile's statistics. PackTimeStatsValue and
 * DecodeValue are the two directions and must agree on the bit layout. A row from the service is
 * decoded in ReadAttributes and then checked by IsValidLeaderboardTime; the local table holds the
 * raw packed values, reached through LocalTableIndex.
 */
#include "online/records/OnlineTimeStatsRow.h"

#include <cmath>

#include "career/stats/ZEPHStats.h"
#include "db/RaceLookups.h"
#include "db/records/RaceRecords.h"
#include "kiv/core/LogContext.h"

namespace ONLINE {

namespace {

const KIV::LogContext& StatsLog() {
  static const KIV::LogContext log("/GAME/ONLINE/STATS");
  return log;
}

constexpr int kTableValues = ZEPHStats::OnlineStats::kTrackRows * 6;

// The place of the track and category in the local table; -1 when it has none.
int LocalTableIndex(const CObjectId& track, const CObjectId& category) {
  const int slot = ClassSlotOfCategory(category);
  if (slot < 0) return -1;
  const int trackIndex = DB::FindTrack(track) != nullptr ? DB::GetTrackIndex(track) : -1;
  if (trackIndex < 0) return -1;
  // The index runs over the whole table as one flat array, seven slots per track, while the
  // storage is cut into rows of six values. MX2 on track 3 gives 3 * 7 + 1 = 22, which the
  // accessors turn into row 3, value 4. Reading and writing must use the same split.
  const long index = static_cast<long>(trackIndex) * kClassSlotsPerTrack + slot;
  if (index >= kTableValues) {
    StatsLog().Warning("local best times: track %d has no place in the table of %d values", trackIndex, kTableValues);
    return -1;
  }
  return static_cast<int>(index);
}

}  // namespace

KIV::uint32 OnlineTimeStatsRow::FindTableByCatTrack(const LeaderboardFilter& filter) {
  const CObjectId* category = filter.Find(CObjectId("Category"));
  const CObjectId* track = filter.Find(CObjectId("Track"));
  if (category == nullptr || track == nullptr) return kNoLeaderboardTable;
  const DB::OLLeaderboardBinding* binding = DB::FindOLLeaderboardBinding(*track, *category);
  return binding != nullptr ? static_cast<KIV::uint32>(binding->m_RakNetId) : kNoLeaderboardTable;
}

KIV::int64 SecondsToMilliseconds(float seconds) {
  // The half millisecond turns the later truncation into rounding, so a time stored slightly below
  // its decimal value does not lose a millisecond.
  const float rounded = seconds + 0.0005f;
  const double ms = static_cast<double>(rounded) * 1000.0;
  // A damaged time (NaN, infinite, huge) must not reach the conversion, which it would leave undefined.
  if (std::isnan(ms)) return 0;
  // The cap lies below the largest int64, about 9.22e18, so the cast stays defined.
  if (ms >= 9.0e18) return static_cast<KIV::int64>(9.0e18);
  if (ms <= -9.0e18) return static_cast<KIV::int64>(-9.0e18);
  return static_cast<KIV::int64>(ms);
}

float MillisecondsToSeconds(KIV::uint32 milliseconds) { return static_cast<float>(milliseconds) / 1000.0f; }

KIV::uint64 PackTimeStatsValue(float seconds, const DB::Vehicle* vehicle, const DB::SimulationLevel* level) {
  const KIV::uint64 number =
      vehicle != nullptr ? static_cast<KIV::uint64>(static_cast<KIV::uint32>(vehicle->m_XLastId) & 0x7F) : kNoVehicleNumber;
  const int levelIndex = level != nullptr ? DB::GetSimulationLevelIndex(level->m_Key) : 0;
  // An unknown level counts as level 0, and the mask keeps the index inside its two bits so it
  // cannot spill into its neighbours.
  const KIV::uint64 levelBits = static_cast<KIV::uint64>(static_cast<KIV::uint32>(levelIndex < 0 ? 0 : levelIndex) & 3);
  const KIV::uint64 ms = static_cast<KIV::uint64>(SecondsToMilliseconds(seconds)) & kPackedTimeLimit;
  // Storing the distance to the limit makes a shorter time a larger value. 83.456 s is 83456 ms,
  // stored as 16777215 - 83456 = 16693759; TimeOfPackedValue subtracts again to get 83456 back.
  // Bits 9 to 38 stay zero.
  return number | (levelBits << 7) | (static_cast<KIV::uint64>(kPackedTimeLimit - ms) << 39);
}

float TimeOfPackedValue(KIV::uint64 value) {
  const auto field = static_cast<KIV::uint32>((value >> 39) & kPackedTimeLimit);
  return MillisecondsToSeconds(kPackedTimeLimit - field);
}

bool IsValidLeaderboardTime(float seconds) {
  // Also false for NaN: a damaged value never reaches a table.
  if (!(seconds > 0.0f)) return false;
  // The largest time that passes is 16776214 ms, since 16776214 + 1000 is just under 16777215.
  return SecondsToMilliseconds(seconds) + 1000 < static_cast<KIV::int64>(kPackedTimeLimit);
}

int ClassSlotOfCategory(const CObjectId& category) {
  if (category == ZEPHStats::MX1CategoryId()) return 0;
  if (category == ZEPHStats::MX2CategoryId()) return 1;
  return -1;
}

bool ReadLocalBestTime(const ZEPHStats::StatsContainer& stats, const CObjectId& track, const CObjectId& category,
                       KIV::uint64& value) {
  const int index = LocalTableIndex(track, category);
  if (index < 0) return false;
  value = stats.m_oOnlineStats.m_aTracks[index / 6].m_Values[index % 6];
  return true;
}

bool WriteLocalBestTime(ZEPHStats::StatsContainer& stats, const CObjectId& track, const CObjectId& category,
                        KIV::uint64 value) {
  const int index = LocalTableIndex(track, category);
  if (index < 0) return false;
  stats.m_oOnlineStats.m_aTracks[index / 6].m_Values[index % 6] = value;
  return true;
}

OnlineTimeStatsRow::~OnlineTimeStatsRow() = default;

OnlineTimeStatsRow OnlineTimeStatsRow::OnlineTimeStatsRowFromKey(KIV::uint32 low, KIV::uint32 high) {
  OnlineTimeStatsRow row;
  row.DecodeValue(low, high);
  // A looser test than the one in ReadAttributes: an all-zero key decodes to about 16777 s and is
  // valid here.
  row.IsValid = row.Time > 0.0f;
  return row;
}

void OnlineTimeStatsRow::Assign(const OnlineTimeStatsRow& other) {
  OnlineStatsRowBase::Assign(other);
  Time = other.Time;
  Vehicle = other.Vehicle;
  SimulationLevel = other.SimulationLevel;
}

void OnlineTimeStatsRow::ResetToDefaults() {
  ResetBase();
  Time = 0.0f;
  Vehicle = nullptr;
  SimulationLevel = 0;
}

void OnlineTimeStatsRow::ReadAttributes(const NET::StatsReadResults::Row& row, int attribute) {
  KIV::uint64 value = 0;
  if (!ReadPackedColumn(row, attribute, "best-time", value)) {
    IsValid = false;
    return;
  }
  DecodeValue(static_cast<KIV::uint32>(value), static_cast<KIV::uint32>(value >> 32));
  // This also drops a row without columns: its value reads as 0, and the time that gives is past
  // the limit.
  if (!IsValidLeaderboardTime(Time)) IsValid = false;
}

void OnlineTimeStatsRow::DecodeValue(KIV::uint32 low, KIV::uint32 high) {
  const KIV::uint64 value = (static_cast<KIV::uint64>(high) << 32) | low;
  SimulationLevel = static_cast<KIV::uint8>((value >> 7) & 3);
  Time = TimeOfPackedValue(value);
  KIV::uint32 number = static_cast<KIV::uint32>(value & 0x7F);
  // The marker for no vehicle is looked up as number 0 instead of 127.
  if (number == kNoVehicleNumber) number = 0;
  Vehicle = DB::FindVehicleByNumber(number);
}

const DB::SimulationLevel* OnlineTimeStatsRow::GetSimulationLevel() const {
  return DB::GetSimulationLevelAt(SimulationLevel);
}

}  // namespace ONLINE
