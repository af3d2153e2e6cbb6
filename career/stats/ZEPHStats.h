#pragma once
// The player's statistics of the profile (ZEPHStats): the race in progress, the totals per race
// category and of the career, each with one row per championship track, the achievement progress
// flags and the online counters, all in one container that the profile saves.
//
// Totals that are sums over track rows are derived: the recompute operations refresh them after every
// change and after every load, so a stored value is never trusted. Row i of the career and row i of
// every category describe the same track (both are built from the championship track list).
#include "db/statistics/StatisticsRegistry.h"
#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Hash.h"
#include "kiv/meta/BasicTypes.h"
#include "net/SerializableInterface.h"

namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV

namespace ZEPHStats {

// The class identifiers of the records: the hash of the class name (not always the metadata name).
inline constexpr KIV::uint64 kOnlineStatsId = KIV::Hash64("ZEPHStats::OnlineStats");
inline constexpr KIV::uint64 kTrackStatsId = KIV::Hash64("ZEPHStats::TrackStats");
inline constexpr KIV::uint64 kCategoryStatsId = KIV::Hash64("ZEPHStats::CategoryStats");
inline constexpr KIV::uint64 kCareerStatsId = KIV::Hash64("ZEPHStats::CareerStats");
inline constexpr KIV::uint64 kAllGameModesStatsId = KIV::Hash64("ZEPHStats::AllGameModesStats");
inline constexpr KIV::uint64 kSinglePlayerStatsId = KIV::Hash64("ZEPHStats::SinglePlayerStats");
inline constexpr KIV::uint64 kAchievementUnlockableItemStatsId = KIV::Hash64("ZEPHStats::AchievementUnlockableItemStats");
inline constexpr KIV::uint64 kAchievementRaceWonStatsId = KIV::Hash64("ZEPHStats::AchievementRaceWonStats");
inline constexpr KIV::uint64 kAchievementStatsId = KIV::Hash64("ZEPHStats::AchievementStats");
inline constexpr KIV::uint64 kRaceStatsId = KIV::Hash64("ZEPHStats::RaceStats");
inline constexpr KIV::uint64 kStatsContainerId = KIV::Hash64("ZEPHStats::StatsContainer");
// The name the container is published under in the metadata registry.
inline constexpr const char* kStatsContainerName = "ZEPHStats::StatsContainer";

// The identifiers of the three category records, in their order.
const CObjectId& AnyCategoryId();
const CObjectId& MX1CategoryId();
const CObjectId& MX2CategoryId();

// The player's results on one track.
struct TrackStats : dblib::Statistic {
  const KIV::uint64* GetId() const override { return &kTrackStatsId; }
  static KIV::Metadata::Class* GetMetadata();

  CObjectId m_oTrackId;
  KIV::GInt m_uiRacedTimes = 0;
  KIV::GInt m_uiRaceWon = 0;
  KIV::GInt m_uiRaceSecond = 0;
  KIV::GInt m_uiRaceThird = 0;
  KIV::GInt m_uiGPWon = 0;
  KIV::GInt m_uiGPSecond = 0;
  KIV::GInt m_uiGPThird = 0;
  KIV::GInt m_uiPolePositions = 0;
};

using TrackRows = KIV::CGrowableArray<TrackStats>;

// Sizes rows to the championship track list (every track of every championship of the database, once
// each, in the order met) and sets row i's track to track i; new rows start empty.
void FillTrackRows(TrackRows& rows);
// The first row of that track, or null.
TrackStats* FindTrackRow(TrackRows& rows, const CObjectId& trackId);
// The row at index, or null past the end.
TrackStats* GetTrackRowAt(TrackRows& rows, int index);

// The player's totals in one race category.
struct CategoryStats : dblib::Statistic {
  // The null category, with one empty row per championship track.
  CategoryStats() : CategoryStats(CObjectId()) {}
  explicit CategoryStats(const CObjectId& categoryId);
  const KIV::uint64* GetId() const override { return &kCategoryStatsId; }
  static KIV::Metadata::Class* GetMetadata();

  TrackStats* FindTrack(const CObjectId& trackId) { return FindTrackRow(m_aoTrackStats, trackId); }
  TrackStats* GetTrackAt(int index) { return GetTrackRowAt(m_aoTrackStats, index); }
  void RecomputeRacedTimes();
  void RecomputePolePositions();
  void RecomputeRacePlacings();
  void RecomputeGPPlacings();

  CObjectId m_oCategoryId;
  KIV::GInt m_uiRaceWon = 0;
  KIV::GInt m_uiRaceSecond = 0;
  KIV::GInt m_uiRaceThird = 0;
  KIV::GInt m_uiGPWon = 0;
  KIV::GInt m_uiGPSecond = 0;
  KIV::GInt m_uiGPThird = 0;
  KIV::GInt m_uiFalls = 0;
  KIV::GInt m_uiPolePositions = 0;
  KIV::GReal m_fRacedTime = 0.0f;
  KIV::GInt m_uiRacedTimes = 0;
  KIV::GInt m_uiDistanceRun = 0;
  KIV::GReal m_fWheelieTime = 0.0f;
  KIV::GReal m_fStoppieTime = 0.0f;
  KIV::GReal m_fLongestSkid = 0.0f;
  KIV::GReal m_fLongestJump = 0.0f;
  KIV::GReal m_fHighestJump = 0.0f;
  TrackRows m_aoTrackStats;
};

// The player's career totals.
struct CareerStats : dblib::Statistic {
  CareerStats();
  const KIV::uint64* GetId() const override { return &kCareerStatsId; }
  static KIV::Metadata::Class* GetMetadata();

  TrackStats* FindTrack(const CObjectId& trackId) { return FindTrackRow(m_aoTrackStats, trackId); }
  TrackStats* GetTrackAt(int index) { return GetTrackRowAt(m_aoTrackStats, index); }
  void RecomputeRacedTimes();
  void RecomputeRacePlacings();
  void RecomputeGPPlacings();
  void RecomputePolePositions();

  KIV::GInt m_uiRaceWon = 0;
  KIV::GInt m_uiRaceSecond = 0;
  KIV::GInt m_uiRaceThird = 0;
  KIV::GInt m_uiGPWon = 0;
  KIV::GInt m_uiGPSecond = 0;
  KIV::GInt m_uiGPThird = 0;
  KIV::GInt m_uiFalls = 0;
  KIV::GInt m_uiPolePositions = 0;
  KIV::GInt m_uiRacedTimes = 0;
  KIV::GInt m_uiHoleshots = 0;
  KIV::GInt m_uiRaceObjectiveWon = 0;
  KIV::GInt m_uiRaceObjectiveLost = 0;
  KIV::GInt m_uiSpecialOpponentWon = 0;
  KIV::GInt m_uiSpecialOpponentLost = 0;
  KIV::GInt m_uiSeasonsEnded = 0;
  KIV::GInt m_uiMX1WonChampionships = 0;
  KIV::GInt m_uiMX2WonChampionships = 0;
  KIV::GInt m_uiTeamDismisses = 0;
  KIV::GInt m_uiTeamChanges = 0;
  TrackRows m_aoTrackStats;
};

// The totals of every game mode, one record per category: "Any" (every race), "MX1", "MX2".
struct AllGameModesStats : dblib::Statistic {
  AllGameModesStats();
  const KIV::uint64* GetId() const override { return &kAllGameModesStatsId; }
  static KIV::Metadata::Class* GetMetadata();

  // Appends a copy; false when it cannot be stored.
  bool AddCategory(const CategoryStats& category) { return m_aoCategoryStats.PushBack(category); }
  // Null when none.
  CategoryStats* FindCategory(const CObjectId& categoryId);
  CategoryStats* GetCategoryAt(int index);

  KIV::CGrowableArray<CategoryStats> m_aoCategoryStats;
};

struct SinglePlayerStats : dblib::Statistic {
  const KIV::uint64* GetId() const override { return &kSinglePlayerStatsId; }
  static KIV::Metadata::Class* GetMetadata();

  CareerStats m_oCareerStats;
  AllGameModesStats m_oAllGameModesStats;
};

// The race in progress, rewritten every race. The four overall totals run over all offline races.
struct RaceStats : dblib::Statistic {
  RaceStats() { Reset(); }
  const KIV::uint64* GetId() const override { return &kRaceStatsId; }
  static KIV::Metadata::Class* GetMetadata();

  // Clears the per-race values; the game mode, the online flag and the overall totals stay.
  void Reset();

  KIV::GUInt64 m_uiPilot = 0;
  KIV::GUInt64 m_uiTrack = 0;
  KIV::GUInt64 m_uiVehicle = 0;
  KIV::GBool m_bPlayerFinished = false;
  CObjectId m_oGameMode;
  KIV::GBool m_bIsAloneOnline = false;
  KIV::GBool m_bHasCrossedFinishLine = false;
  KIV::GBool m_bHasCrossedBeforeBeingAlone = false;
  KIV::GBool m_bHumanHasBestLap = false;
  KIV::GBool m_bIsOnline = false;
  KIV::GInt m_iHumanStartPosition = -1;
  KIV::GInt m_iHumanStartPositionReverse = -1;
  KIV::GInt m_iCheckpoints = 0;
  KIV::GInt m_iPosition = 0;
  KIV::GInt m_iMaxPosition = 0;
  KIV::GReal m_fLapTime = 0.0f;
  KIV::GReal m_fRacedTime = 0.0f;
  KIV::GReal m_fDistanceRun = 0.0f;
  KIV::GReal m_fLongestSkid = 0.0f;
  KIV::GReal m_fLongestJump = 0.0f;
  KIV::GReal m_fHighestJump = 0.0f;
  KIV::GReal m_fWheelieTime = 0.0f;
  KIV::GReal m_fStoppieTime = 0.0f;
  KIV::GReal m_fJumpTime = 0.0f;
  KIV::GReal m_fRanDistance = 0.0f;
  KIV::GBool m_bVehicleDamaged = false;
  KIV::GInt m_uiScrubs = 0;
  KIV::GInt m_uiHoleshots = 0;
  KIV::GInt m_uiLaps = 0;
  KIV::GInt m_iFalls = 0;
  KIV::GReal m_fMaxVelocity = 0.0f;
  KIV::GUInt64 m_uiCategory = 0;
  KIV::GReal m_fTotalRacedKMs = 0.0f;
  KIV::GReal m_fOverallTotalRacedKMs = 0.0f;
  KIV::GReal m_fOverallJumpTime = 0.0f;
  KIV::GReal m_fOverallRaceTime = 0.0f;
  KIV::GInt m_uiOverallHoleshots = 0;
};

// Plain rows of the achievement record.
struct AchievementRaceWonStats {
  static KIV::Metadata::Class* GetMetadata();
  CObjectId m_oTrackId;
  KIV::GBool m_bRaceWonAchieved = false;
};
struct AchievementUnlockableItemStats {
  static KIV::Metadata::Class* GetMetadata();
  CObjectId m_oUnlockableTypeId;
  KIV::GBool m_bUnlockAchieved = false;
};

// The progress the achievements are checked against.
struct AchievementStats {
  // One race-won row per championship track, one row per unlockable type of the database.
  AchievementStats();
  static KIV::Metadata::Class* GetMetadata();

  // The row of that id (the last one when several match), or null.
  AchievementRaceWonStats* FindRaceWonTrack(const CObjectId& trackId);
  AchievementUnlockableItemStats* FindUnlockableItem(const CObjectId& typeId);

  KIV::GBool m_bRacedKilometersAchieved = false;
  KIV::GBool m_bTimeInAirAchieved = false;
  KIV::CGrowableArray<AchievementRaceWonStats> m_aoRaceWonTracks;
  KIV::CGrowableArray<AchievementUnlockableItemStats> m_aoUnlockableItems;
};

// One track row of the online blob; its meaning belongs to the online modes.
struct OnlineStatsTrack {
  KIV::uint64 m_Values[6] = {};
};

// The player's online counters. Only the reflected ones are saved with the profile; the two leading
// values and the track rows travel only in the network form.
struct OnlineStats : dblib::Statistic, NET::SerializableInterface {
  static constexpr int kTrackRows = 18;
  // 480 bits of counters, then 18 rows of six 64-bit values: 924 bytes.
  static constexpr KIV::uint32 kSerializedBits = 480 + kTrackRows * 6 * 64;
  static constexpr int kPackedCounterLimit = 15000;

  const KIV::uint64* GetId() const override { return &kOnlineStatsId; }
  static KIV::Metadata::Class* GetMetadata();

  // Field by field in member order, the track rows last.
  void Serialize(NET::BitStream& stream) const override;
  // A stream holding less than the whole form marks the stream failed and changes nothing.
  void Deserialize(const NET::BitStream& stream) override;

  // The 16-bit halves of the two packed words, each stopping at 15000.
  void IncrementSafevar1High();
  void IncrementSafevar2Low();
  void IncrementSafevar2High();

  KIV::uint32 m_uiHeader0 = 0;
  KIV::uint32 m_uiHeader1 = 0;
  KIV::GInt16 EndedRaces = 0;
  KIV::GInt16 RaceVictories = 0;
  KIV::GInt16 PolePositions = 0;
  KIV::GInt16 BestLaps = 0;
  KIV::GInt16 EndedChamp = 0;
  KIV::GInt16 ChampVictories = 0;
  KIV::GInt16 CompletedLaps = 0;
  KIV::GInt CoveredMeters = 0;
  KIV::GInt16 Falls = 0;
  KIV::GInt SecondsPlayed = 0;
  KIV::GInt DefeatedPlayers = 0;
  KIV::GInt16 SSRaces = 0;
  KIV::GInt16 SSRaceWins = 0;
  KIV::GInt16 SSCompletedChamps = 0;
  KIV::GInt16 SSClimbedDivisions = 0;
  KIV::GInt16 SSRetroDivisions = 0;
  KIV::GUInt8 SS_evo_Division = 0;
  KIV::GUInt8 SS_evo_Races = 0;
  KIV::GInt SS_evo_Points = 0;
  KIV::GInt SS_evo_safevar1 = 0;
  KIV::GInt SS_evo_safevar2 = 0;
  OnlineStatsTrack m_aTracks[kTrackRows];
};

// The whole statistics record of the profile; owns its members.
struct StatsContainer : dblib::Statistic {
  const KIV::uint64* GetId() const override { return &kStatsContainerId; }
  static KIV::Metadata::Class* GetMetadata();

  // The network form of the statistics (the online record's), as the online storage keeps it.
  void Serialize(NET::BitStream& stream) const { m_oOnlineStats.Serialize(stream); }
  // All or nothing, as the online record reads.
  void Deserialize(const NET::BitStream& stream) { m_oOnlineStats.Deserialize(stream); }

  OnlineStats m_oOnlineStats;
  RaceStats m_oRaceStats;
  SinglePlayerStats m_oSinglePlayerStats;
  AchievementStats m_oAchievementStats;

  // Not saved: the game mode that runs (the hash of its name, 0 in the menus), set while one of its
  // races runs, and the word after them; the game modes clear all three when they end.
  KIV::uint64 m_uGameMode = 0;
  KIV::uint8 m_bInRace = 0;
  KIV::uint32 m_uGameModeWord = 0;
};

// The registered container, or null (no profile).
StatsContainer* FindStatsContainer();

}  // namespace ZEPHStats
