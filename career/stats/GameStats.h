#pragma once
// The older family of statistics records (GameStats), shaped for rally stages: per-category totals
// over tracks, riders, vehicles and rallies, best times per track, a race record and achievement
// counters. The profile creates, saves and loads them and registers the container and the tracks'
// record lists with the statistics registry while it lives (the race's end finds them there).
// HVRRallyStats and HVRChampStats are the profile's two small companions of the family.
#include "db/statistics/StatisticsRegistry.h"
#include "genericlib/CObjectId.h"
#include "kiv/core/GrowableArray.h"
#include "kiv/core/Hash.h"
#include "kiv/meta/BasicTypes.h"

namespace KIV {
namespace Metadata {
class Class;
}
}  // namespace KIV

namespace GameStats {

inline constexpr KIV::uint64 kPilotStatsId = KIV::Hash64("PilotStats");
inline constexpr KIV::uint64 kVehicleStatsId = KIV::Hash64("VehicleStats");
inline constexpr KIV::uint64 kTrackRecordId = KIV::Hash64("TrackRecord");
inline constexpr KIV::uint64 kTracksRecordStatsId = KIV::Hash64("TracksRecordStats");
inline constexpr KIV::uint64 kSingleTrackRecordStatsId = KIV::Hash64("SingleTrackRecordStats");
inline constexpr KIV::uint64 kTrackStatsId = KIV::Hash64("TrackStats");
inline constexpr KIV::uint64 kRallyStatsId = KIV::Hash64("RallyStats");
inline constexpr KIV::uint64 kSinglePlayerExtendedStatsId = KIV::Hash64("SinglePlayerExtendedStats");
inline constexpr KIV::uint64 kGenericStatsId = KIV::Hash64("GenericStats");
inline constexpr KIV::uint64 kRaceStatsId = KIV::Hash64("RaceStats");
inline constexpr KIV::uint64 kCategoryStatsId = KIV::Hash64("CategoryStats");
inline constexpr KIV::uint64 kGlobalStatsId = KIV::Hash64("GlobalStats");
inline constexpr KIV::uint64 kStatsContainerId = KIV::Hash64("StatsContainer");

inline constexpr int kNameChars = 19;
inline constexpr int kTeamNameChars = 128;
inline constexpr int kGateSelectionRows = 22;

// The null identifier as a stored number.
inline constexpr KIV::uint64 kNullId = KIV::kEmptyNameHash64;

#define GAMESTATS_STATISTIC(Id)                                     \
  const KIV::uint64* GetId() const override { return &Id; }         \
  static KIV::Metadata::Class* GetMetadata()

struct PilotStats : dblib::Statistic {
  GAMESTATS_STATISTIC(kPilotStatsId);
  KIV::GUInt64 Id = 0;
  KIV::GInt RacedTimes = 0;
  KIV::GInt Won = 0;
  KIV::GReal DistanceRun = 0.0f;
};

struct VehicleStats : dblib::Statistic {
  GAMESTATS_STATISTIC(kVehicleStatsId);
  KIV::GUInt64 Id = 0;
  KIV::GInt RacedTimes = 0;
  KIV::GInt Won = 0;
  KIV::GReal DistanceRun = 0.0f;
};

struct TrackRecord : dblib::Statistic {
  GAMESTATS_STATISTIC(kTrackRecordId);
  KIV::GChar PlayerName[kNameChars] = {};
  KIV::GUInt64 UsedCar = 0;
  KIV::GReal RecordTime = -1.0f;
};

struct TrackStats : dblib::Statistic {
  GAMESTATS_STATISTIC(kTrackStatsId);
  CObjectId Id;
  KIV::GInt RacedTimes = 0;
  KIV::GInt Won = 0;
  KIV::GInt Second = 0;
  KIV::GInt Third = 0;
  KIV::GInt PolePositionsGP = 0;
  KIV::GInt PolePositionsCH = 0;
  KIV::GInt PolePositions = 0;
};

struct RallyStats : dblib::Statistic {
  GAMESTATS_STATISTIC(kRallyStatsId);
  CObjectId Id;
  KIV::GInt RacedTimes = 0;
  KIV::GInt Won = 0;
  KIV::GInt StagesRaced = 0;
};

struct SingleTrackRecordStats : dblib::Statistic {
  GAMESTATS_STATISTIC(kSingleTrackRecordStatsId);
  KIV::GUInt64 Id = 0;
  KIV::CGrowableArray<TrackRecord> Records;
};

struct TracksRecordStats : dblib::Statistic {
  GAMESTATS_STATISTIC(kTracksRecordStatsId);
  KIV::CGrowableArray<SingleTrackRecordStats> TrackRecords;
};

// Plain records without the statistics base.
struct AchTrackStats {
  static KIV::Metadata::Class* GetMetadata();
  CObjectId trackId;
  KIV::GBool m_bCompleted = false;
  KIV::GBool m_bOfficial = false;
};

struct AchGateStats {
  // One null entry per track record of the database.
  AchGateStats();
  static KIV::Metadata::Class* GetMetadata();
  KIV::CGrowableArray<CObjectId> m_aTracks;
  KIV::GInt m_TracksCount = 0;
};

struct GenericStats : dblib::Statistic {
  GAMESTATS_STATISTIC(kGenericStatsId);
  KIV::GInt StageInARowWithoutDamage = 0;
  KIV::GInt StageWonInARow = 0;
  KIV::GInt DistanceRun = 0;
  KIV::GReal WheelieTime = 0.0f;
  KIV::GReal StoppieTime = 0.0f;
  KIV::GReal JumpTime = 0.0f;
  KIV::GInt RacedTime = 0;
  KIV::GReal LongestSkid = 0.0f;
  KIV::GReal LongestJump = 0.0f;
  KIV::GReal HighestJump = 0.0f;
  KIV::GInt GreenSectors = 0;
  KIV::GInt UsedRespawns = 0;
  KIV::CGrowableArray<TrackStats> Tracks;
  KIV::CGrowableArray<PilotStats> Pilots;
  KIV::CGrowableArray<VehicleStats> Vehicles;
  KIV::GInt RacedStages = 0;
  KIV::GInt WonStages = 0;
  KIV::GInt SecondPositionStages = 0;
  KIV::GInt ThirdPositionStages = 0;
  KIV::GInt DifferentRacedStages = 0;
  KIV::GReal StageVictoryPercentage = 0.0f;
  KIV::GUInt64 FavouriteStage = kNullId;
  KIV::GUInt64 FavouriteCar = kNullId;
  KIV::GUInt64 FavouriteDriver = kNullId;
  KIV::GUInt64 FavouriteSurface = kNullId;
  KIV::GInt TotalPolePositions = 0;
};

struct SinglePlayerExtendedStats : dblib::Statistic {
  GAMESTATS_STATISTIC(kSinglePlayerExtendedStatsId);
  KIV::GInt RallyWonInARow = 0;
  KIV::GInt CompletedChamps = 0;
  KIV::GInt ChampsWon = 0;
  KIV::GInt ChampsPoints = 0;
  KIV::CGrowableArray<RallyStats> Rallies;
  KIV::GInt RacedRallies = 0;
  KIV::GInt WonRallies = 0;
  KIV::GInt DifferentRacedRallies = 0;
  KIV::GReal RallyVictoryPercentage = 0.0f;
  KIV::GUInt64 FavouriteRally = kNullId;
};

struct CategoryStats : dblib::Statistic {
  CategoryStats() : CategoryStats(CObjectId()) {}
  // Totals 0 and one "Tracks" row per championship track, keyed by the track's database record.
  explicit CategoryStats(const CObjectId& categoryId);
  GAMESTATS_STATISTIC(kCategoryStatsId);
  CObjectId Id;
  GenericStats General;
  SinglePlayerExtendedStats SinglePlayerOnlyStats;
};

struct GlobalStats : dblib::Statistic {
  // The categories "MX1", "MX2", "MX1_ELITE" and "Any", in this order.
  GlobalStats();
  GAMESTATS_STATISTIC(kGlobalStatsId);
  KIV::CGrowableArray<CategoryStats> CategoriesStats;
  KIV::GInt NumOfWonStars = 0;
};

struct RaceStats : dblib::Statistic {
  RaceStats() { Reset(); }
  GAMESTATS_STATISTIC(kRaceStatsId);
  void Reset();

  KIV::GUInt64 Pilot = 0;
  KIV::GUInt64 Track = 0;
  KIV::GUInt64 Vehicle = 0;
  TrackRecord TrackTime;
  KIV::GBool PlayerFinished = false;
  CObjectId GameMode;
  KIV::GBool IsAloneOnline = false;
  KIV::GBool HasCrossedFinishLine = false;
  KIV::GBool HasCrossedBeforeBeingAlone = false;
  KIV::GBool HumanHasBestLap = false;
  KIV::GBool IsOnline = false;
  KIV::GInt HumanStartPosition = -1;
  KIV::GInt HumanStartPositionReverse = -1;
  KIV::GInt Checkpoints = 0;
  KIV::GInt Position = 0;
  KIV::GInt MaxPosition = 0;
  KIV::GReal LapTime = 0.0f;
  KIV::uint32 m_uiUnreflected = 0;
  KIV::GReal DistanceRun = 0.0f;
  KIV::GReal LongestSkid = 0.0f;
  KIV::GReal LongestJump = 0.0f;
  KIV::GReal HighestJump = 0.0f;
  KIV::GReal WheelieTime = 0.0f;
  KIV::GReal StoppieTime = 0.0f;
  KIV::GReal JumpTime = 0.0f;
  KIV::GReal RanDistance = 0.0f;
  KIV::GBool VehicleDamaged = false;
  KIV::GInt Scrubs = 0;
  KIV::GInt Holeshots = 0;
  KIV::GInt Laps = 0;
  KIV::GInt Falls = 0;
  KIV::GReal MaxVelocity = 0.0f;
  KIV::GUInt64 Category = 0;
};

struct AchievementStats {
  // Counters 0, texts empty, kGateSelectionRows gate-selection rows.
  AchievementStats();
  static KIV::Metadata::Class* GetMetadata();

  KIV::GBool m_bIsCustomChamp = false;
  KIV::GInt m_uiHvrAccademyCompletedChallenges = 0;
  KIV::GInt m_uiCompletedRaces = 0;
  KIV::GInt m_uiEndedLaps = 0;
  KIV::GReal m_fTotalPlayedTime = 0.0f;
  KIV::GReal m_fTotalRacedKilometers = 0.0f;
  KIV::GInt m_uiTotalStartPressed = 0;
  KIV::GInt m_uiTotalCheckpoints = 0;
  KIV::GInt m_uiTotalFalls = 0;
  KIV::GInt m_uiTotalScrubs = 0;
  KIV::GInt m_uiTotalHolesShots = 0;
  KIV::GInt m_uiTotalBurningStarts = 0;
  KIV::GInt m_uiCompletedSingleStages = 0;
  KIV::GInt m_uiCompletedSameChampRallies = 0;
  KIV::GInt m_uiCompletedOfficialHvrChamps = 0;
  KIV::GInt m_uiWonOfficialHvrChamps = 0;
  KIV::GInt m_uiCareerTeamTargetCount = 0;
  KIV::GInt m_uiCareerCrewTargetCount = 0;
  KIV::GInt m_uiSingleStagePartyCompleted = 0;
  KIV::GUInt64 m_uiModeHash = 0;
  KIV::GUInt64 m_uiRaceTypeHash = 0;
  KIV::GInt m_iOpponentsSkill = 0;
  KIV::GUInt64 m_durationPreset = 0;
  KIV::CGrowableArray<AchTrackStats> m_aTrackStats;
  KIV::CGrowableArray<AchGateStats> m_GateSelectionStats;
  KIV::CGrowableArray<KIV::GInt16> m_a_TA_TrackRecords;
  KIV::GInt m_ui_TA_TrackRecords_Count = 0;
  KIV::CGrowableArray<KIV::GBool> m_aUnlockedLevels;
  KIV::GChar m_szCustomTeamName[kTeamNameChars] = {};
  KIV::GInt m_iCareerEventToComplete = 0;
  KIV::GInt m_iOnlineRankLevel = 0;
  KIV::GInt m_iOnlineRaceExperience = 0;
  KIV::GInt m_iOnlineRaces = 0;
  KIV::GInt m_iPlayerCount = 0;
  KIV::GInt m_iLeadingPlayerCount = 0;
};

struct CareerStats {
  // "iLastUpdateEventIndex" -1, counters 0, one zeroed row per championship track.
  CareerStats();
  static KIV::Metadata::Class* GetMetadata();

  KIV::GInt iLastUpdateEventIndex = -1;
  KIV::GInt uiTarvexAllCatsWonCount = 0;
  KIV::GInt uiTarvexChampWonCount = 0;
  KIV::GInt uiTarvex2ChampWonCount = 0;
  KIV::GInt uiTarvex3ChampWonCount = 0;
  KIV::GInt uiSeasonEndedCount = 0;
  KIV::GInt uiTeamObjectiveWonCount = 0;
  KIV::GInt uiTeamObjectiveLostCount = 0;
  KIV::GInt uiPersonalObjectiveWonCount = 0;
  KIV::GInt uiPersonalObjectiveLostCount = 0;
  KIV::GInt uiRaceFirstPosCount = 0;
  KIV::GInt uiRaceSecondPosCount = 0;
  KIV::GInt uiRaceThirdPosCount = 0;
  KIV::GInt uiFalls = 0;
  KIV::uint32 m_uiUnreflected = 0;
  KIV::CGrowableArray<TrackStats> aoTracks;
};

struct StatsContainer : dblib::Statistic {
  GAMESTATS_STATISTIC(kStatsContainerId);
  TrackStats* FindCareerTrack(const CObjectId& trackId);

  RaceStats Race;
  AchievementStats m_oAchievementStats;
  GlobalStats m_GameStats;
  CareerStats m_oCareerStats;
};

#undef GAMESTATS_STATISTIC

// The family's container in the statistics registry, or null (no profile lives).
StatsContainer* FindStatsContainer();

}  // namespace GameStats

// The profile's rally-statistics companion: after each load it refreshes the family's summaries,
// which needs the registered container.
class HVRRallyStats {
 public:
  virtual ~HVRRallyStats() = default;
  // The summary members of every category from its rows; nothing without a registered container.
  virtual void RecomputeAll();

 private:
  KIV::uint32 m_uiRefreshes = 0;
};

// The profile's championship-statistics companion; its load hook has nothing to do.
class HVRChampStats {
 public:
  virtual ~HVRChampStats() = default;
  virtual void OnPostLoad() {}
};
